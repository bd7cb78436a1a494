// cmake --install into a temporary prefix: the program folder, the command
// that leads to it and the desktop entry with its icon and project file type;
// then the installed program opens a project given to it, and a second copy
// started with another project (as a file manager does) hands it over.
#include <QtTest>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "model/objekty.h"
#include "tests/fixture/fixture.h"
#include "tests/fixture/programcopy.h"

namespace
{

QString readText(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A project of card types the card package knows.
bool writeProject(const QString &name)
{
    auto cfg = fixture::BuildFixture();
    for (int s = 2; s <= 4; ++s)
        cfg->SlotyDosiek[s].Meno.clear();
    cfg->Pulty[1]->Dosky[2].reset();
    cfg->SaveToFile(name);
    return QFileInfo::exists(name);
}

using TCopy = fixture::TProgramCopy;

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir prefix_;

private slots:
    void initTestCase()
    {
        fixture::LoadLanguage();
        QVERIFY(prefix_.isValid());
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(KELVARA_CMAKE),
                      {"--install", QStringLiteral(KELVARA_BUILD_DIR), "--prefix", prefix_.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    }

    void filesInPlace()
    {
        const QString folder = prefix_.filePath("lib/kelvara");
        for (const char *name : {"kelvara", "libmovika.so", "LANG.DLL", "help/index.html", "History.txt"})
            QVERIFY2(QFileInfo::exists(folder + u'/' + QLatin1String(name)), name);
        QVERIFY(QFileInfo(folder + "/kelvara").isExecutable());
        const QFileInfo command(prefix_.filePath("bin/kelvara"));
        QVERIFY(command.isSymLink());
        QCOMPARE(command.canonicalFilePath(), QFileInfo(folder + "/kelvara").canonicalFilePath());
        QVERIFY(QFileInfo::exists(prefix_.filePath("share/icons/hicolor/scalable/apps/kelvara.svg")));
        QVERIFY(QFileInfo::exists(prefix_.filePath("share/mime/packages/kelvara.xml")));
    }

    // The entry passes the desktop's own check, starts the installed program
    // with the file and opens project files by their type.
    void desktopEntry()
    {
        const QString entry = prefix_.filePath("share/applications/kelvara.desktop");
        const QString text = readText(entry);
        QVERIFY(!text.isEmpty());
        const QString program = prefix_.filePath("bin/kelvara");
        QVERIFY2(text.contains(QStringLiteral("\nExec=%1 %f\n").arg(program)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\nIcon=kelvara\n")));
        const auto mime = QRegularExpression(QStringLiteral("\nMimeType=([^;\n]+);")).match(text);
        QVERIFY(mime.hasMatch());
        const QString types = readText(prefix_.filePath("share/mime/packages/kelvara.xml"));
        QVERIFY(types.contains(QStringLiteral("type=\"%1\"").arg(mime.captured(1))));
        QVERIFY(types.contains(QStringLiteral("<glob pattern=\"*.orv\"/>")));

        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate (package desktop-file-utils) is missing");
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, {entry});
        QVERIFY(validate.waitForFinished(30000));
        const QByteArray said = validate.readAll();
        QVERIFY2(validate.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());
    }

    void installedProgramOpensAProject()
    {
        QTemporaryDir runtime, work;
        const QString first = work.filePath("station.orv");
        const QString second = work.filePath("depot.orv");
        QVERIFY(writeProject(first));
        QVERIFY(writeProject(second));
        const QString program = prefix_.filePath("bin/kelvara");

        TCopy running(program, runtime.path(), {first}, work.path());
        QVERIFY2(running.waitFor("title: station.orv - Kelvara"), qPrintable(running.err));
        QVERIFY2(!running.err.contains("PROMPT "), qPrintable(running.err));

        // Opened from the file manager: the desktop entry runs a second copy.
        TCopy opened(program, runtime.path(), {second}, work.path());
        QVERIFY(opened.process.waitForFinished(30000));
        QCOMPARE(opened.process.exitCode(), 0);
        QVERIFY2(running.waitFor(QStringLiteral("handed over: %1").arg(second)), qPrintable(running.err));
        QVERIFY2(running.waitFor("title: depot.orv - Kelvara"), qPrintable(running.err));
        QVERIFY(running.process.state() == QProcess::Running);
        // Its files go beside it, where it runs from.
        QVERIFY(QFileInfo::exists(prefix_.filePath("lib/kelvara/cfg.ini")));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
