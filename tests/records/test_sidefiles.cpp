// The console side files of a project: a PC console written and read back
// through its files, a second save over the read-only file, damaged files
// that change nothing, the open dialog, boards taken from a record and the
// values taken when a project is opened.
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "cardpack/karty.h"
#include "model/cardset.h"
#include "model/conversions.h"
#include "model/objekty.h"
#include "records/modeltoimage.h"
#include "records/pcrecord.h"
#include "records/sidefiles.h"
#include "records/systemimage.h"
#include "records/unitable.h"
#include "tests/fixture/fixture.h"
#include "tests/image/imagefixture.h"
#include "tests/image/roundtripfixture.h"

namespace
{

class ScriptedHost : public TSideFileHost
{
public:
    bool ChooseFile(const QString &title, const QString &defaultExtension, const QString &filter,
                    QString &fileName) override
    {
        questions << title + QLatin1Char('|') + defaultExtension + QLatin1Char('|') + filter;
        if (!answer)
            return false;
        fileName = *answer;
        return true;
    }
    void SetInterfaceLocked(bool locked) override { locks << locked; }

    std::optional<QString> answer;
    QStringList questions;
    QList<bool> locks;
};

QByteArray ReadAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &name, const QByteArray &bytes)
{
    QFile::setPermissions(name, QFile::permissions(name) | QFileDevice::WriteOwner);
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The file's mode bits (the "user" permissions of Qt depend on who asks).
bool WritableByAnyone(const QString &name)
{
    struct stat st {
    };
    // A failed stat counts as writable, so a missing file never passes a read-only check; 0222
    // tests the owner, group and other write bits together.
    return ::stat(QFile::encodeName(name).constData(), &st) != 0 || (st.st_mode & 0222) != 0;
}

QString FileText(const QString &name, int reason)
{
    // Builds the expected report for a file: string 1, the quoted file name, then the string for
    // the reason, each joined by one space.
    return LoadStrDll(1) + QStringLiteral(" \"") + name + QStringLiteral("\" ") + LoadStrDll(reason);
}

// Holds everything one side-file session needs: the configuration, image, both record buffers,
// board-type list, cards, log, host, project name and quiet flag, all owned by one rig so that a
// test can inspect each of them after a call.
struct Rig {
    QString folder;
    std::unique_ptr<TAPult> config;
    std::unique_ptr<TSystemImage> image = std::make_unique<TSystemImage>();
    std::unique_ptr<TPcRecord> pc = std::make_unique<TPcRecord>();
    std::unique_ptr<TUniRecord> uni = std::make_unique<TUniRecord>();
    TZOZ zoz;
    // Points at the rig's own list by default; a test may point it at a list of its own, which
    // must then outlive the rig.
    TZoznam *list = &zoz;
    TCardSet cards;
    RecordingLog log;
    ScriptedHost host;
    QString project;
    bool quiet = false;

    explicit Rig(const QString &folder) : folder(folder), project(folder + QStringLiteral("/stanica.orv")) {}

    TSideFileContext Context()
    {
        // The context refers to the rig's members rather than copies, so a call through it changes
        // the rig's buffers, image, configuration and project name directly.
        return TSideFileContext{config,
                                *image,
                                *pc,
                                *uni,
                                *list,
                                cards,
                                log,
                                host,
                                project,
                                quiet,
                                QStringLiteral("/prog/kelvara")};
    }
    // The project file may differ from the rig's project name; the side file names are always
    // derived from this argument.
    bool Save(int console, const QString &projectFile)
    {
        TSideFileContext ctx = Context();
        return SaveToPC(ctx, console, projectFile);
    }
    // With asked true by default no open dialog is shown; the rejected-board text and the
    // unconfigured count are dropped here.
    bool Load(int console, bool &failed, bool fromSystem = true, bool asked = true)
    {
        TSideFileContext ctx = Context();
        QString rejected;
        int unconfigured = 0;
        return LoadPcPultFile(ctx, asked, failed, console, fromSystem, rejected, unconfigured);
    }
    // The fixture with both consoles as PC consoles.
    void Fixture()
    {
        // Type 1 makes each console a PC console; the image's console type and screen count are
        // set to match the configuration so that the save sees both agree.
        config = roundtrip::ConsistentFixture(cards);
        for (int c = 0; c < ConsoleCount; ++c) {
            config->Pulty[c]->TypPultu = 1;
            image->ConsoleType(c) = 1;
            image->ScreenCount(c) = config->Pulty[c]->PocetObrazoviek;
        }
    }
    // A configuration as a read from the system starts it, before the PC
    // consoles are loaded.
    void FreshFrom(const TAPult &source)
    {
        // Starts a configuration shaped like the source, with its cards placed and the image
        // marking each console as a PC console with the source's screen count, so that the load
        // has something to fill.
        config = roundtrip::FreshLike(source);
        roundtrip::PlaceCards(cards, source);
        for (int c = 0; c < ConsoleCount; ++c) {
            image->ConsoleType(c) = 1;
            image->ScreenCount(c) = source.Pulty[c]->PocetObrazoviek;
        }
    }
};

} // namespace

class TestSideFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        LoadShippedLanguage();
        QVERIFY(dir.isValid());
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("console1");
        QTest::addColumn<QString>("uni");
        // The rows show the naming rule: only the extension of the file name itself is dropped, in
        // any letter case, and "_N.cfg" or ".uni" is added; "/p/x.tar.orv" gives "/p/x.tar_1.cfg",
        // while a dot in the folder is left alone.
        QTest::newRow("plain") << "/p/abc.orv"
                               << "/p/abc_1.cfg"
                               << "/p/abc.uni";
        QTest::newRow("two dots") << "/p/x.tar.orv"
                                  << "/p/x.tar_1.cfg"
                                  << "/p/x.tar.uni";
        QTest::newRow("dot in the folder") << "/p.q/abc"
                                           << "/p.q/abc_1.cfg"
                                           << "/p.q/abc.uni";
        QTest::newRow("no folder") << "abc.ORV"
                                   << "abc_1.cfg"
                                   << "abc.uni";
    }

    void fileNames()
    {
        QFETCH(QString, project);
        QFETCH(QString, console1);
        QFETCH(QString, uni);
        QCOMPARE(PcConsoleFileName(project, 1), console1);
        QCOMPARE(UniFileName(project), uni);
    }

    // Both consoles written, read back into a new configuration and written
    // again: the same bytes, the same keys with their hints.
    void roundTrip()
    {
        Rig first(dir.path());
        first.Fixture();
        for (int c = 0; c < ConsoleCount; ++c)
            QVERIFY(first.Save(c, first.project));
        for (int c = 0; c < ConsoleCount; ++c) {
            const QString name = PcConsoleFileName(first.project, c);
            QCOMPARE(first.log.boxes[c].kind, TReportKind::Information);
            // String 222 carries a %s that the save replaces with the file name; one information
            // box is expected per console.
            QCOMPARE(first.log.boxes[c].text, LoadStrDll(222).replace(QStringLiteral("%s"), name));
            QCOMPARE(QFileInfo(name).size(), qint64(pcrec::Size));
            // Every console file is exactly one record long and is left without write permission
            // for anyone.
            QVERIFY(!WritableByAnyone(name));
        }
        // Two boxes in total: the UNI file adds no box of its own on success.
        QCOMPARE(first.log.boxes.size(), std::size_t(2));
        const QString uniName = UniFileName(first.project);
        QCOMPARE(QFileInfo(uniName).size(), qint64(unirec::Size));
        QCOMPARE(ReadAll(uniName), first.uni->ToBytes());
        // The PC buffer still holds the last console saved, console 1, so its bytes equal that
        // console's file.
        QCOMPARE(ReadAll(PcConsoleFileName(first.project, 1)), first.pc->ToBytes());

        Rig second(dir.path());
        second.FreshFrom(*first.config);
        for (int c = 0; c < ConsoleCount; ++c) {
            bool failed = true;
            QVERIFY(second.Load(c, failed));
            QVERIFY(!failed);
        }
        // No box, no log entry and no question: the load was clean and asked was already true.
        QVERIFY(second.log.boxes.empty());
        QVERIFY(second.log.entries.empty());
        QVERIFY(second.host.questions.isEmpty());

        // The saves left the configuration as the conversion makes it.
        TAPult &expected = *first.config;
        for (int c = 0; c < ConsoleCount; ++c) {
            // The expected configuration is first brought to what the record can hold, then each
            // key of both consoles is compared dump by dump.
            roundtrip::ToPcRecordForm(expected, c);
            const TPult &want = *expected.Pulty[c];
            const TPult &got = *second.config->Pulty[c];
            for (int k = 0; k < KeyCount; ++k)
                COMPARE_DUMPS(QStringLiteral("%1/%2: ").arg(c).arg(k) + fixture::DumpKey(*want.Klavesy[k]),
                              QStringLiteral("%1/%2: ").arg(c).arg(k) + fixture::DumpKey(*got.Klavesy[k]));
        }
        const TPult &p0 = *second.config->Pulty[0];
        // Spot checks on fixture values that must come back intact, such as a hint with diacritics
        // and a negative text color.
        QCOMPARE(p0.Klavesy[0]->HintKlavesy, QStringLiteral("Hlavná linka žst. Čierna"));
        QCOMPARE(p0.Klavesy[1]->TextColor, -16777201);
        QCOMPARE(p0.Klavesy[1]->Volba, Byte(0xA1));
        QCOMPARE(p0.Klavesy[3]->PozicRLinky, Byte(10));

        const QString again = dir.path() + QStringLiteral("/znova.orv");
        for (int c = 0; c < ConsoleCount; ++c) {
            // Saving the read-back configuration under another project name gives byte-identical
            // files, so the conversion is stable after the first save.
            QVERIFY(second.Save(c, again));
            QCOMPARE(ReadAll(PcConsoleFileName(again, c)), ReadAll(PcConsoleFileName(first.project, c)));
        }
        QCOMPARE(ReadAll(UniFileName(again)), ReadAll(uniName));
    }

    // A second save replaces the read-only file and leaves it read-only; the
    // old file is replaced whole, never rewritten in place.
    void secondSave()
    {
        Rig rig(dir.path());
        rig.project = dir.path() + QStringLiteral("/druhy.orv");
        rig.Fixture();
        QVERIFY(rig.Save(0, rig.project));
        const QString name = PcConsoleFileName(rig.project, 0);
        const QByteArray before = ReadAll(name);
        QVERIFY(!WritableByAnyone(name));
        const QString kept = name + QStringLiteral(".link");
        // A hard link keeps the old file's inode; had the save rewritten the file in place, the
        // link would show the new bytes too.
        QCOMPARE(::link(QFile::encodeName(name).constData(), QFile::encodeName(kept).constData()), 0);

        // A changed name makes the second save's bytes differ from the first.
        rig.config->Pulty[0]->Klavesy[0]->MenoKlavesy = QStringLiteral("Nové meno");
        QVERIFY(rig.Save(0, rig.project));
        const QByteArray after = ReadAll(name);
        QCOMPARE(after.size(), pcrec::Size);
        QVERIFY(after != before);
        auto record = std::make_unique<TPcRecord>();
        // The new file must still parse as a whole record carrying the new name.
        QCOMPARE(record->FromBytes(after), RecordResult::Ok);
        QCOMPARE(record->NameText(KeyAddress(0)), QStringLiteral("Nové meno"));
        QVERIFY(!WritableByAnyone(name));
        // The link still holds the first save's bytes, so the new file is a new inode.
        QCOMPARE(ReadAll(kept), before);
        QVERIFY(QFileInfo(name).permissions() & QFileDevice::ReadOwner);
        // One information box per save.
        QCOMPARE(rig.log.boxes.size(), std::size_t(2));
    }

    void writeFailure()
    {
        Rig rig(dir.path());
        rig.Fixture();
        // The folder "chyba" does not exist, so both the console file and the UNI file fail to
        // write.
        const QString project = dir.path() + QStringLiteral("/chyba/projekt.orv");
        QVERIFY(!rig.Save(0, project));
        QCOMPARE(rig.log.boxes.size(), std::size_t(2));
        for (const auto &box : rig.log.boxes) {
            QCOMPARE(box.kind, TReportKind::Error);
            QVERIFY2(box.text.contains(LoadStrDll(284)), qPrintable(box.text));
        }
        // The console file is reported first, then the UNI file; each error is both a box and a
        // log entry.
        QVERIFY(rig.log.boxes[0].text.contains(PcConsoleFileName(project, 0)));
        QVERIFY(rig.log.boxes[1].text.contains(UniFileName(project)));
        QCOMPARE(rig.log.entries.size(), std::size_t(2));

        // Quiet: logged only.
        rig.log = RecordingLog();
        rig.quiet = true;
        QVERIFY(!rig.Save(0, project));
        QVERIFY(rig.log.boxes.empty());
        QCOMPARE(rig.log.entries.size(), std::size_t(2));
        // A successful quiet save still logs its information, only as an entry.
        QVERIFY(rig.Save(0, rig.project));
        QVERIFY(rig.log.boxes.empty());
        QCOMPARE(rig.log.entries.back().kind, TReportKind::Information);
    }

    void damagedFile_data()
    {
        // Each row names the file to damage, the damage, and the number of the reason string the
        // report must carry.
        QTest::addColumn<QString>("file"); // "cfg" or "uni"
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("reason");
        QTest::newRow("missing") << "cfg"
                                 << "missing" << 16;
        QTest::newRow("empty") << "cfg"
                               << "empty" << 280;
        QTest::newRow("short") << "cfg"
                               << "short" << 280;
        QTest::newRow("one byte short") << "cfg"
                                        << "one byte short" << 280;
        QTest::newRow("wrong magic") << "cfg"
                                     << "wrong magic" << 281;
        QTest::newRow("old record") << "cfg"
                                    << "old magic" << 281;
        QTest::newRow("a folder") << "cfg"
                                  << "folder" << 16;
        QTest::newRow("UNI missing") << "uni"
                                     << "missing" << 16;
        QTest::newRow("UNI short") << "uni"
                                   << "short" << 280;
        QTest::newRow("UNI wrong magic") << "uni"
                                         << "wrong magic" << 282;
    }

    // A damaged file fails the load with its name and reason and changes
    // neither the buffers nor the image nor the configuration.
    void damagedFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, damage);
        QFETCH(int, reason);
        QTemporaryDir here;
        Rig rig(here.path());
        rig.Fixture();
        QVERIFY(rig.Save(0, rig.project));
        const QString name =
            file == QLatin1String("cfg") ? PcConsoleFileName(rig.project, 0) : UniFileName(rig.project);
        QByteArray bytes = ReadAll(name);
        if (damage == QLatin1String("missing") || damage == QLatin1String("folder")) {
            // The saved file is read-only, so its permissions are reset before it is removed.
            QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QVERIFY(QFile::remove(name));
            // "folder" puts a directory where the file was; it must give the same reason as a
            // missing file.
            if (damage == QLatin1String("folder"))
                QVERIFY(QDir().mkdir(name));
        } else if (damage == QLatin1String("empty")) {
            WriteAll(name, QByteArray());
        } else if (damage == QLatin1String("short")) {
            // 1000 bytes is far below a record; "one byte short" checks that the exact size is
            // required, not just a rough one.
            WriteAll(name, bytes.left(1000));
        } else if (damage == QLatin1String("one byte short")) {
            WriteAll(name, bytes.left(bytes.size() - 1));
        } else if (damage == QLatin1String("wrong magic")) {
            // Changing byte 2 spoils the header; "old magic" puts a different six-byte header over
            // the first six bytes and must give the same reason.
            bytes[2] = 'X';
            WriteAll(name, bytes);
        } else if (damage == QLatin1String("old magic")) {
            bytes.replace(0, 6, QByteArray("\x04KAV2W", 6));
            WriteAll(name, bytes);
        }

        // The buffers hold something else before the load.
        rig.config->Pulty[0]->Klavesy[0]->MenoKlavesy = QStringLiteral("Pred");
        {
            TRecordContext ctx{rig.config, *rig.image, rig.list, rig.cards, QString()};
            QVERIFY(ModelToPcRecord(ctx, 1, *rig.pc, *rig.uni));
        }
        const QByteArray pcBefore = rig.pc->ToBytes();
        const QByteArray uniBefore = rig.uni->ToBytes();
        const QByteArray imageBefore = rig.image->ToBytes();
        const QString modelBefore = fixture::DumpFields(*rig.config);
        // The log is reset so that only the load's reports count.
        rig.log = RecordingLog();

        bool failed = false;
        // The call still returns true; the damage is told only through the failed flag and the
        // report.
        QVERIFY(rig.Load(0, failed));
        QVERIFY(failed);
        const QString text = FileText(name, reason);
        QCOMPARE(rig.log.boxes.size(), std::size_t(1));
        QCOMPARE(rig.log.boxes[0].kind, TReportKind::Error);
        // For reason 16 the text must match exactly; other reasons may add detail after the
        // expected text, so only its start is compared.
        if (reason == 16)
            QCOMPARE(rig.log.boxes[0].text, text);
        else
            QCOMPARE(rig.log.boxes[0].text.left(text.size()), text);
        // The same text is traced once and logged as one entry, beside the one box.
        QCOMPARE(rig.log.traces, QStringList{rig.log.boxes[0].text});
        QCOMPARE(rig.log.entries.size(), std::size_t(1));
        QCOMPARE(rig.pc->ToBytes(), pcBefore);
        QCOMPARE(rig.uni->ToBytes(), uniBefore);
        QCOMPARE(rig.image->ToBytes(), imageBefore);
        COMPARE_DUMPS(modelBefore, fixture::DumpFields(*rig.config));
        // The project name stays as it was; a failed load does not rename it.
        QCOMPARE(rig.project, here.path() + QStringLiteral("/stanica.orv"));
    }

    // A board-type list that keeps one file per console reads no UNI file.
    void perConsoleFiles()
    {
        QTemporaryDir here;
        Rig rig(here.path());
        // With this list the console file is the only file the load reads.
        TestList list{5, 1};
        rig.list = &list;
        rig.Fixture();
        QVERIFY(rig.Save(0, rig.project));
        // The UNI file is removed, so a load that tried to read it would fail.
        QVERIFY(QFile::remove(UniFileName(rig.project)));
        Rig load(here.path());
        load.list = &list;
        load.FreshFrom(*rig.config);
        bool failed = true;
        QVERIFY(load.Load(0, failed));
        QVERIFY(!failed);
        QCOMPARE(load.config->Pulty[0]->Klavesy[0]->MenoKlavesy, QStringLiteral("Dispečer Ľubo"));
        // The UNI record stays at its defaults.
        auto defaults = std::make_unique<TUniRecord>();
        // The UNI buffer equals a freshly initialized record, so nothing was read into it.
        InitUniRecord(*defaults);
        QCOMPARE(load.uni->ToBytes(), defaults->ToBytes());
    }

    // The open dialog when the session has not asked yet.
    void chooseFile()
    {
        QTemporaryDir here;
        Rig saved(here.path());
        saved.Fixture();
        // This save writes vyber_1.cfg and vyber.uni in the folder.
        QVERIFY(saved.Save(1, here.path() + QStringLiteral("/vyber.orv")));

        Rig rig(here.path());
        rig.FreshFrom(*saved.config);
        // The project name is the text of string 2, and with asked false the load must ask for the
        // file.
        rig.project = LoadStrDll(2);
        // The host answers the dialog with the UNI file.
        rig.host.answer = here.path() + QStringLiteral("/vyber.uni");
        bool asked = false;
        bool failed = true;
        QString rejected;
        int unconfigured = 0;
        TSideFileContext ctx = rig.Context();
        QVERIFY(LoadPcPultFile(ctx, asked, failed, 1, true, rejected, unconfigured));
        // The dialog sets asked, and the chosen file becomes the project name, UNI extension and
        // all.
        QVERIFY(asked);
        QVERIFY(!failed);
        QCOMPARE(rig.host.questions, QStringList{LoadStrDll(200) + QStringLiteral(" UNI ") + LoadStrDll(201) +
                                                 QStringLiteral("|uni|*.uni|*.uni")});
        // The interface lock is set to false and then back to true, in that order, around the
        // dialog.
        QCOMPARE(rig.host.locks, (QList<bool>{false, true}));
        QCOMPARE(rig.project, here.path() + QStringLiteral("/vyber.uni"));
        QCOMPARE(rig.config->Pulty[1]->Klavesy[100]->MenoKlavesy, QStringLiteral("HLS Ťahač"));

        // Asked already: no dialog.
        QVERIFY(LoadPcPultFile(ctx, asked, failed, 1, true, rejected, unconfigured));
        // Still one question: the second call neither asks nor changes the first answer.
        QCOMPARE(rig.host.questions.size(), 1);

        // Cancel: failed, nothing read.
        Rig cancel(here.path());
        // This rig's host has no answer, so ChooseFile returns false as a cancel would.
        cancel.FreshFrom(*saved.config);
        const QString modelBefore = fixture::DumpFields(*cancel.config);
        const QString projectBefore = cancel.project;
        TSideFileContext cctx = cancel.Context();
        asked = false;
        QVERIFY(LoadPcPultFile(cctx, asked, failed, 1, true, rejected, unconfigured));
        // On cancel failed is set, asked stays false so the next load asks again, and the project,
        // model and log stay untouched.
        QVERIFY(failed);
        QVERIFY(!asked);
        QCOMPARE(cancel.project, projectBefore);
        COMPARE_DUMPS(modelBefore, fixture::DumpFields(*cancel.config));
        QVERIFY(cancel.log.boxes.empty());
    }

    // A console file chosen directly is read itself, and names the project.
    void chooseConsoleFile()
    {
        QTemporaryDir here;
        Rig saved(here.path());
        TestList list{5, 1};
        saved.list = &list;
        saved.Fixture();
        QVERIFY(saved.Save(0, here.path() + QStringLiteral("/zdroj.orv")));
        const QString chosen = here.path() + QStringLiteral("/PULT.CFG");
        // Console 0's file is copied under an upper-case name unrelated to any project.
        QVERIFY(QFile::copy(PcConsoleFileName(here.path() + QStringLiteral("/zdroj.orv"), 0), chosen));

        Rig rig(here.path());
        rig.list = &list;
        rig.FreshFrom(*saved.config);
        rig.host.answer = chosen;
        bool failed = true;
        // asked is false, so the dialog comes up for console 1 and offers cfg files.
        QVERIFY(rig.Load(1, failed, true, false));
        QVERIFY(!failed);
        QCOMPARE(rig.host.questions, QStringList{LoadStrDll(200) + QStringLiteral(" 1. CFG ") +
                                                 LoadStrDll(201) + QStringLiteral("|cfg|*.cfg|*.cfg")});
        // The project takes the chosen file's base name with ".orv", whatever the case of its
        // extension.
        QCOMPARE(rig.project, here.path() + QStringLiteral("/PULT.orv"));
        // The PC buffer holds the chosen file's bytes as they are.
        QCOMPARE(rig.pc->ToBytes(), ReadAll(chosen));
        // Console 1 takes block 1 of the file (console 0 has no key 100).
        QCOMPARE(rig.config->Pulty[1]->Klavesy[100]->bitovyByte, Byte(5));
        // The key's service comes out equal to what the saving configuration had for the same key.
        QCOMPARE(rig.config->Pulty[1]->Klavesy[100]->ObsluhaKlavesy,
                 saved.config->Pulty[1]->Klavesy[100]->ObsluhaKlavesy);
    }

    // Not from the system: the record's boards go into the project's slots
    // when the card package knows them; the others are listed.
    void boardsFromRecord()
    {
        QTemporaryDir here;
        Rig rig(here.path());
        rig.project = here.path() + QStringLiteral("/dosky.orv");
        auto record = std::make_unique<TPcRecord>();
        // A fresh record with board codes in slots 0, 1, 3 and 5 and in slot 14.
        InitPcRecord(*record);
        record->BoardCode(0) = 71;
        record->BoardCode(1) = 0x95;
        record->BoardCode(3) = 0x5A;
        record->BoardCode(5) = 0x5B;
        record->BoardCode(14) = 71; // not a slot of this system
        auto uni = std::make_unique<TUniRecord>();
        InitUniRecord(*uni);
        QString error;
        QVERIFY(WriteRecordFile(PcConsoleFileName(rig.project, 0), record->ToBytes(), true, error));
        QVERIFY(WriteRecordFile(UniFileName(rig.project), uni->ToBytes(), false, error));
        // An empty configuration with one console, marked as a PC console with two screens in the
        // image.
        rig.config = std::make_unique<TAPult>();
        rig.config->PocetPultov = 1;
        rig.image->ConsoleType(0) = 1;
        rig.image->ScreenCount(0) = 2;

        TSideFileContext ctx = rig.Context();
        bool asked = true;
        bool failed = true;
        // The rejected list already holds one board; the load adds to it with ", " and does not
        // repeat E0-L3.
        QString rejected = QStringLiteral("E0-L3 ($5A)");
        int unconfigured = 0;
        QVERIFY(LoadPcPultFile(ctx, asked, failed, 0, false, rejected, unconfigured));
        QVERIFY(!failed);
        // The board in a slot this system cannot have is said, not dropped.
        const QString slot14 =
            LoadStrDll(127) + QStringLiteral(" 14 (") + LinePosName(14) + QStringLiteral(" [$47])");
        QCOMPARE(rejected, QStringLiteral("E0-L3 ($5A), E0-L5 ($5B), ") + slot14);
        // Two traces: a fixed pair of strings, then string 134 with the console number and the
        // whole rejected list.
        QCOMPARE(rig.log.traces,
                 (QStringList{LoadStrDll(18) + QLatin1Char(' ') + LoadStrDll(74),
                              LoadStrDll(134) + QStringLiteral("(0. pult): E0-L3 ($5A), E0-L5 ($5B), ") +
                                  slot14}));
        const TAPult &cfg = *rig.config;
        // Known boards become named slots: code 71 is TUL10, and code 0x95 (149) is stored as 148
        // named T4W5.
        QCOMPARE(cfg.SlotyDosiek[0].Meno, QStringLiteral("TUL10"));
        QCOMPARE(cfg.SlotyDosiek[0].Kod, Byte(71));
        QCOMPARE(cfg.SlotyDosiek[1].Meno, QStringLiteral("T4W5"));
        QCOMPARE(cfg.SlotyDosiek[1].Kod, Byte(148));
        // Boards that are not taken, in slot 3 and in slot 14, leave their slots at code 255, and
        // slot 14 gets no card.
        QCOMPARE(cfg.SlotyDosiek[3].Kod, Byte(255));
        QCOMPARE(cfg.SlotyDosiek[14].Kod, Byte(255));
        QVERIFY(rig.cards.CardOfSlot(0));
        QVERIFY(!rig.cards.CardOfSlot(14));
        const TPult &pult = *cfg.Pulty[0];
        QCOMPARE(pult.TypPultu, Byte(1));
        // Board objects are made for the taken slots with their line counts, 10 and 5; slot 3 has
        // none.
        QCOMPARE(pult.Dosky[0]->CisloDosky, Byte(71));
        QCOMPARE(pult.Dosky[0]->PocetLiniek, Byte(10));
        QCOMPARE(pult.Dosky[1]->PocetLiniek, Byte(5));
        QVERIFY(!pult.Dosky[3]);
    }

    // A record holds no function number and no line flags. Open from UNI
    // must not take them from whatever the image held before (the console or
    // the project converted last); a read with a PC console takes them from
    // the system's answers, which are in the image.
    void functionNumbersAndFlagsOfTheImageBefore_data()
    {
        QTest::addColumn<bool>("fromSystem");
        QTest::addColumn<QString>("function");
        QTest::addColumn<Byte>("flag");
        // Open from UNI must give an empty function number and zero flags; a read from the system
        // must give "1234" and the 0x5A flags put into the image.
        QTest::newRow("Open from UNI") << false << QString() << Byte(0);
        QTest::newRow("read with a PC console") << true << QStringLiteral("1234") << Byte(0x5A);
    }
    void functionNumbersAndFlagsOfTheImageBefore()
    {
        QFETCH(bool, fromSystem);
        QFETCH(QString, function);
        QFETCH(Byte, flag);
        QTemporaryDir here;
        Rig first(here.path());
        first.Fixture();
        for (int c = 0; c < ConsoleCount; ++c)
            QVERIFY(first.Save(c, first.project));

        Rig second(here.path());
        second.FreshFrom(*first.config);
        for (int c = 0; c < ConsoleCount; ++c) {
            auto fn = second.image->GsmrFunction(c);
            // Each console's function bytes are set to 0xFF with 0x12 and 0x34 first; "1234" is
            // what a read from the system should make of them.
            std::ranges::fill(fn, Byte(0xFF));
            fn[0] = 0x12;
            fn[1] = 0x34;
        }
        auto flags = second.image->Table(ImageTable::LineFlags);
        // Every line flag in the image is set to 0x5A before the loads.
        std::fill(flags.begin(), flags.end(), Byte(0x5A));
        for (int c = 0; c < ConsoleCount; ++c) {
            bool failed = true;
            QVERIFY(second.Load(c, failed, fromSystem));
            QVERIFY(!failed);
            QCOMPARE(second.config->Pulty[c]->FNGSMR, function);
        }
        const TFlagRecord &last = second.config->TabulkaPriznakov[FlagRecordCount - 1];
        // Only the last flag record is checked, byte by byte, against the expected flag.
        QVERIFY(std::ranges::all_of(last, [flag](Byte b) { return b == flag; }));
    }

    // Opening a project takes from its side files only what a PC console
    // changed after the project was saved: from a file written later than
    // the project, agreeing with it, onto the keys it configures, and never a
    // name or hint that is the project's own cut to the record's length.
    void valuesOnOpen()
    {
        QTemporaryDir here;
        Rig rig(here.path());
        rig.Fixture();
        // The name is longer than the 20 characters a record keeps.
        const QString longName = QStringLiteral("Dispečer Ľubo, hlavná budova");
        rig.config->Pulty[0]->Klavesy[0]->MenoKlavesy = longName;
        // Line numbers as a save leaves them in the project.
        BuildUniTable(rig.config.get(), *rig.image, rig.list);
        QVERIFY(rig.Save(0, rig.project));
        const QString side = PcConsoleFileName(rig.project, 0);
        // The PC console renames key 1, gives key 2 a new hint and names the
        // unconfigured key 20.
        {
            TPcRecord record;
            QString error;
            QVERIFY(ReadPcRecordFile(side, record, error));
            // The record keeps only the first 20 characters of the long name.
            QCOMPARE(record.NameText(KeyAddress(0)), longName.left(20));
            record.SetNameText(KeyAddress(1), QStringLiteral("Výhybňa Sever"));
            record.SetHintText(KeyAddress(2), QStringLiteral("nová nápoveda"));
            record.SetNameText(KeyAddress(20), QStringLiteral("Voľná"));
            // Key 1 renamed, key 2 given a new hint and the unconfigured key 20 named, then the
            // file written back.
            QVERIFY(WriteRecordFile(side, record.ToBytes(), true, error));
        }
        // The side file's time is the reference; each call passes a project time relative to it.
        const QDateTime sideTime = QFileInfo(side).lastModified();
        auto buffer = std::make_unique<TPcRecord>();

        // Rebuilds the project as it would be opened: the fixture, the long name on key 0 and a
        // hint of its own on key 9.
        const auto project = [&] {
            TCardSet cards;
            auto cfg = roundtrip::ConsistentFixture(cards);
            cfg->Pulty[0]->Klavesy[0]->MenoKlavesy = longName;
            // Edited after the write and saved: the project's own work.
            cfg->Pulty[0]->Klavesy[9]->HintKlavesy = QStringLiteral("iná");
            TSystemImage image;
            BuildUniTable(cfg.get(), image, rig.list);
            return cfg;
        };

        // Saved after the side file: the project stays as its file holds it.
        {
            auto cfg = project();
            const QString before = fixture::DumpFields(*cfg);
            RecordingLog log;
            QVERIFY(
                TakeSideFileValues(*cfg, rig.project, sideTime.addSecs(1), *buffer, log, false).isEmpty());
            QVERIFY(TakeSideFileValues(*cfg, rig.project, sideTime, *buffer, log, false).isEmpty());
            QCOMPARE(fixture::DumpFields(*cfg), before);
            QVERIFY(log.entries.empty() && log.boxes.empty());
        }

        // Written by the PC console after the save: its changes, no more.
        {
            auto cfg = project();
            RecordingLog log;
            const QList<TSideFileTaken> taken =
                TakeSideFileValues(*cfg, rig.project, sideTime.addSecs(-1), *buffer, log, false);
            QVERIFY2(taken.size() == 1, log.entries.empty() ? "" : qPrintable(log.entries[0].text));
            QCOMPARE(taken[0].File, side);
            QCOMPARE(taken[0].Console, 0);
            QCOMPARE(taken[0].NameKeys, QList<int>{1});
            // Key 9's hint comes from the file as well, replacing the project's "iná", so keys 2
            // and 9 are listed.
            QCOMPARE(taken[0].HintKeys, (QList<int>{2, 9}));
            const TPult &p0 = *cfg->Pulty[0];
            // Key 0 keeps the long name, since the file holds only its 20-character cut; key 20
            // stays empty, since it is not configured.
            QCOMPARE(p0.Klavesy[0]->MenoKlavesy, longName);
            QCOMPARE(p0.Klavesy[1]->MenoKlavesy, QStringLiteral("Výhybňa Sever"));
            QCOMPARE(p0.Klavesy[2]->HintKlavesy, QStringLiteral("nová nápoveda"));
            QCOMPARE(p0.Klavesy[9]->HintKlavesy, QStringLiteral("Konferencia"));
            QCOMPARE(p0.Klavesy[9]->MenoKlavesy, QStringLiteral(" "));
            QCOMPARE(p0.Klavesy[10]->HintKlavesy, QStringLiteral("Riadok 1\r\nRiadok 2\nRiadok 3\r"));
            QVERIFY(p0.Klavesy[20]->MenoKlavesy.isEmpty());
            // The buffer ends up holding the side file's bytes.
            QCOMPARE(buffer->ToBytes(), ReadAll(side));
            QVERIFY(log.entries.empty() && log.boxes.empty());
            const QString text = SideFileTakenText(taken);
            // The text names the file, string 352 with the name keys and string 353 with the hint
            // keys.
            QVERIFY2(text.contains(side) && text.contains(LoadStrDll(352) + QStringLiteral(" 1")) &&
                         text.contains(LoadStrDll(353) + QStringLiteral(" 2, 9")),
                     qPrintable(text));
            // Taken once: the same file again changes nothing.
            QVERIFY(
                TakeSideFileValues(*cfg, rig.project, sideTime.addSecs(-1), *buffer, log, false).isEmpty());
        }

        // A newer file that does not agree with the project gives nothing
        // and is logged.
        const auto disagree = [&](const std::function<void(TAPult &)> &change) {
            auto cfg = project();
            change(*cfg);
            const QString before = fixture::DumpFields(*cfg);
            RecordingLog log;
            QVERIFY(
                TakeSideFileValues(*cfg, rig.project, sideTime.addSecs(-1), *buffer, log, false).isEmpty());
            QCOMPARE(fixture::DumpFields(*cfg), before);
            QCOMPARE(log.entries.size(), std::size_t(1));
            QCOMPARE(log.entries[0].kind, TReportKind::Warning);
            QVERIFY(log.entries[0].text.contains(side));
            QVERIFY(log.boxes.empty());
        };
        // Slot 1 with code 149, against the 148 read back; then a key's bit byte, then a key's
        // line number.
        disagree([](TAPult &cfg) { cfg.SlotyDosiek[1].Kod = 149; });
        disagree([](TAPult &cfg) { cfg.Pulty[0]->Klavesy[2]->bitovyByte = 1; });
        disagree([](TAPult &cfg) { cfg.Pulty[0]->Klavesy[1]->NumLin = 9; });

        // A damaged newer file is reported and passed over; a missing one is no error.
        WriteAll(side, QByteArray("\x05KAVSW", 6));
        auto cfg = project();
        RecordingLog log;
        // A project time of zero makes any file newer, so the damaged file is read and reported in
        // a box with reason 280.
        QVERIFY(TakeSideFileValues(*cfg, rig.project, QDateTime::fromSecsSinceEpoch(0), *buffer, log, false)
                    .isEmpty());
        QCOMPARE(log.boxes.size(), std::size_t(1));
        QCOMPARE(log.boxes[0].text, FileText(side, 280));
        // With the last argument true the second report goes only to the log: still one box, now
        // two entries.
        QVERIFY(TakeSideFileValues(*cfg, rig.project, QDateTime::fromSecsSinceEpoch(0), *buffer, log, true)
                    .isEmpty());
        QCOMPARE(log.boxes.size(), std::size_t(1));
        QCOMPARE(log.entries.size(), std::size_t(2));
        // A project with no side files gives nothing and logs nothing.
        QVERIFY(TakeSideFileValues(*cfg, here.path() + QStringLiteral("/iny.orv"),
                                   QDateTime::fromSecsSinceEpoch(0), *buffer, log, false)
                    .isEmpty());
        QCOMPARE(log.entries.size(), std::size_t(2));
    }
};

QTEST_GUILESS_MAIN(TestSideFiles)
#include "test_sidefiles.moc"
