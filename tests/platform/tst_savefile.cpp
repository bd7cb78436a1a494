// The program's one file writer on a disk that fills up: the old file stays
// whole, the reason is the system's own, nothing is left beside it; links
// stay links and a file keeps its permissions.
#include <QTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#include "platform/savefile.h"
#include "tests/fixture/fulldisk.h"

namespace
{

QByteArray ReadAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestSaveFile : public QObject
{
    Q_OBJECT

private slots:
    // Small and large contents (within and beyond any write buffer), over a
    // file that is there: the full disk refuses them with its own reason.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("small") << 100;
        QTest::newRow("large") << 300 * 1024;
    }

    void fullDiskKeepsTheOldFile()
    {
        QFETCH(int, size);
        TFullDisk disk;
        QVERIFY(disk.IsValid());
        const QString name = disk.FilePath(QStringLiteral("projekt.orv"));
        const QByteArray old("ORV ver2.6\r\nold contents\r\n");
        Write(name, old);
        const QStringList before = QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden);
        disk.Fill();

        QString reason;
        QVERIFY(!platform::ReplaceFile(name, QByteArray(size, 'n'), reason));
        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QCOMPARE(ReadAll(name), old);
        QStringList after = QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden);
        after.removeAll(QStringLiteral(".fill"));
        QCOMPARE(after, before);

        // With room again the same write goes through.
        disk.Free();
        QVERIFY2(platform::ReplaceFile(name, QByteArray(100, 'n'), reason), qPrintable(reason));
        QCOMPARE(ReadAll(name), QByteArray(100, 'n'));
    }

    // A read-only file is replaced and keeps its mode; a link stays a link
    // and its file takes the bytes.
    void permissionsAndLinks()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("a.cfg"));
        Write(name, "old");
        const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(name, readOnly));
        QString reason;
        QVERIFY2(platform::ReplaceFile(name, "new", reason), qPrintable(reason));
        QCOMPARE(ReadAll(name), QByteArray("new"));
        QCOMPARE(QFile::permissions(name) &
                     ~QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser |
                                               QFileDevice::ExeUser),
                 readOnly);

        const QString link = dir.filePath(QStringLiteral("link.orv"));
        QVERIFY(QFile::link(name, link));
        QVERIFY2(platform::ReplaceFile(link, "through", reason), qPrintable(reason));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(ReadAll(name), QByteArray("through"));
    }

    // A folder that is not there: the system's reason, nothing made.
    void missingFolder()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("missing/a.orv"));
        QString reason;
        QVERIFY(!platform::ReplaceFile(name, "x", reason));
        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    }
};

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
