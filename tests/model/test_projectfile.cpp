/*
 * Tests how TAPult writes and reads its project text file through SaveToFile, LoadFromFile and
 * ProjectText: exact bytes and codepage, round trips, backups, upgrades of older layouts,
 * tolerance of short lines, refusal of malformed files, permissions, symbolic links and speed. All
 * tests share one temporary directory, which init() empties before every test; it also points the
 * program folder at its "prog" subfolder, where backups are expected under "prog/backup". The
 * helpers below edit the text one line at a time, finding a line by the comment after its ";", so
 * a test can change one field of a file built by fixture::BuildFixture. Results are compared as
 * DumpFields listings, and a RecordingReporter counts the reports each load raises.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "cardpack/dll_load.h"
#include "model/objekty.h"
#include "platform/codepage.h"
#include "platform/programfolder.h"
#include "platform/savefile.h"
#include "tests/fixture/fixture.h"
#include "tests/fixture/oldfiles.h"

using fixture::DumpFields;

// Line lists, so a failure names the first field that differs.
#define COMPARE_DUMPS(a, b) QCOMPARE(QString(a).split(u'\n'), QString(b).split(u'\n'))
using fixture::DumpScope;

namespace {

// Gives the whole file, or the marker "<missing>" when it cannot be opened, so a missing file
// never compares equal to expected empty content.
QByteArray readAll(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// QVERIFY and QCOMPARE return only from this helper on failure, so the calling test goes on after
// a failed write; the failure is still recorded and marks the test failed.
void writeAll(const QString &name, const QByteArray &data)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// Entries come sorted by name, which is why the expected lists put "prog" before "projekt.orv" but
// after "kratke.orv".
QStringList filesIn(const QString &folder)
{
    // Broken links too.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Replaces the value of the n-th line with this comment.
QByteArray withValue(const QByteArray &text, const QByteArray &comment, int occurrence, const QByteArray &value)
{
    // Splitting on '\n' leaves the '\r' on each line, so only lines ending in CR LF can match
    // "comment\r"; the last line of a text with no final line end never matches.
    QList<QByteArray> lines = text.split('\n');
    int seen = 0;
    // seen++ == occurrence compares before counting, so occurrence 0 is the first matching line
    // and 1 the second; withValue(text, "jej uzivatelsky hint", 1, "hint   ") rewrites the hint of
    // the second key block.
    for (QByteArray &line : lines) {
        if (line.endsWith(";" + comment + "\r") && seen++ == occurrence) {
            // The comment and the '\r' are kept, so the edited line is still found by later calls
            // and the line ends of the text stay as they were.
            line = value + ";" + comment + "\r";
            return lines.join('\n');
        }
    }
    // A comment that is not in the text stops the whole run at once, since a data row built on it
    // would describe the wrong file.
    qFatal("no line %s #%d", comment.constData(), occurrence);
}

// The place of the n-th line with this comment.
int lineIndex(const QByteArray &text, const QByteArray &comment, int occurrence)
{
    // Matches lines the same way as withValue and gives the 0-based index in the '\n' split;
    // together with firstLines it cuts a text just after a chosen line.
    const QList<QByteArray> lines = text.split('\n');
    int seen = 0;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].endsWith(";" + comment + "\r") && seen++ == occurrence)
            return i;
    qFatal("no line %s #%d", comment.constData(), occurrence);
}

// join drops the separator after the last kept line, so one '\n' is added back; each kept line
// still holds its '\r', so the result ends in CR LF. A count of 0 gives an empty array, and a
// count beyond the text keeps all of it.
QByteArray firstLines(const QByteArray &text, int count)
{
    QList<QByteArray> lines = text.split('\n');
    return lines.mid(0, count).join('\n') + (count > 0 ? "\n" : "");
}

int lineCount(const QByteArray &text)
{
    // For text whose every line ends in a line end this is the number of lines; firstLines(good,
    // lineCount(good) - 1) then drops exactly the last line.
    return int(text.count('\n'));
}

// Keeps the permission bits with the set-id and sticky bits (07777) and gives -1 when stat fails;
// stat follows links, so a link path reports its target's mode.
int modeOf(const QString &name)
{
    struct stat st;
    if (::stat(QFile::encodeName(name).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// A configuration with every place filled, the largest the file can hold.
std::unique_ptr<TAPult> fullProject()
{
    // Every count is set to its limit and every array slot is filled, so the saved file is as long
    // as the layout allows; savingIsFast times this.
    auto cfg = std::make_unique<TAPult>();
    cfg->PocetPultov = 2;
    for (int s = 0; s < BoardCount; ++s)
        cfg->SlotyDosiek[s] = {QStringLiteral("T4W5"), 148};
    for (auto &p : cfg->Pulty) {
        p = std::make_unique<TPult>();
        p->TypPultu = 1;
        p->PocetObrazoviek = 3;
        for (auto &d : p->Dosky) {
            d = std::make_unique<TDoska>();
            d->MenoDosky = QStringLiteral("4W5");
            d->CisloDosky = 148;
            d->PocetLiniek = LineCount;
            for (auto &l : d->Linky) {
                l = std::make_unique<TLinka>();
                l->MenoLinky = QStringLiteral("MD");
                l->PocetRLiniek = ExtLineCount;
                for (int e = 0; e < ExtLineCount; ++e) {
                    l->RLinky[e] = std::make_unique<TRLinka>();
                    // arg(e) gives each extended line its own name, so a swap of two entries would
                    // show in the dump comparison.
                    l->RLinky[e]->MenoRLinky = QStringLiteral("Pr. %1").arg(e);
                }
            }
        }
        for (int k = 0; k < KeyCount; ++k)
            p->Klavesy[k] = fixture::BoundKey(QStringLiteral("Kľúč %1").arg(k), 1, 0, Byte(k), 148, Byte(k % 80));
        for (int t = 0; t < PhoneCount; ++t) {
            p->TelZoznam[t] = std::make_unique<TTelZoznam>();
            p->TelZoznam[t]->Meno = QStringLiteral("Meno %1").arg(t);
            // 100000 + t gives each entry a distinct six-digit number.
            p->TelZoznam[t]->Cislo = QString::number(100000 + t);
        }
    }
    return cfg;
}

} // namespace

// Each slot is a test that Qt runs in declaration order, with init() before each one; the _data
// slots fill the rows their namesake runs once per row.
class TestProjectFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // All test files live directly in the temporary directory, beside the "prog" folder that
    // init() creates.
    QString path(const QString &name) const { return dir.path() + u'/' + name; }
    // The folder the tests expect SaveToFile to keep its dated backup copies in, under the program
    // folder set in init().
    QString backupFolder() const { return dir.path() + QStringLiteral("/prog/backup"); }

private slots:
    // The language texts are loaded once before any test compares report text, and the temporary
    // directory must exist or every path below would point nowhere.
    void initTestCase()
    {
        fixture::LoadLanguage();
        QVERIFY(dir.isValid());
    }

    // Links and files are removed with QFile::remove and folders recursively; QVERIFY stops the
    // test if any entry remains, since later list comparisons expect an empty folder.
    void init()
    {
        // Each test gets an empty project folder and an empty program folder.
        for (const QString &f : filesIn(dir.path()))
            QVERIFY(QFileInfo(path(f)).isDir() ? QDir(path(f)).removeRecursively() : QFile::remove(path(f)));
        // The program folder is created again after the wipe and set for every test, so backups
        // always go into this run's own "prog/backup".
        QDir().mkpath(path(QStringLiteral("prog")));
        platform::SetProgramFolder(path(QStringLiteral("prog")));
    }

    // Cleared so nothing after the tests refers to the temporary directory, which goes away with
    // the test object.
    void cleanupTestCase() { platform::SetProgramFolder(QString()); }

    void roundTrip()
    {
        // The reporter collects every report raised while it exists; a clean load is expected to
        // raise none.
        fixture::RecordingReporter reporter;
        auto cfg = fixture::BuildFixture();
        const QString file = path(QStringLiteral("projekt.orv"));
        cfg->SaveToFile(file);
        // The first save had no older file to keep, so the backup folder is either absent or
        // empty.
        QVERIFY(!QFileInfo::exists(backupFolder()) || filesIn(backupFolder()).isEmpty());

        // The configuration is built with a program path, and the load must return 0 with all
        // stored fields equal to the saved ones.
        TAPult back(QStringLiteral("/opt/kelvara/kelvara"));
        QCOMPARE(back.LoadFromFile(file), 0);
        COMPARE_DUMPS(DumpFields(back, DumpScope::Stored), DumpFields(*cfg, DumpScope::Stored));
        QVERIFY(reporter.reports.isEmpty());

        // The awkward texts come back as they were.
        QCOMPARE(back.Pulty[0]->Klavesy[8]->MenoKlavesy, QStringLiteral("null"));
        QCOMPARE(back.Pulty[0]->Klavesy[10]->MenoKlavesy, QStringLiteral("A;B;jej meno"));
        QCOMPARE(back.Pulty[0]->Klavesy[10]->HintKlavesy, QStringLiteral("Riadok 1\r\nRiadok 2\nRiadok 3\r"));
        QCOMPARE(back.Pulty[0]->Klavesy[9]->MenoKlavesy, QStringLiteral(" "));

        // Line breaks and ";" in the other texts of the file.
        cfg->SlotyDosiek[9] = {QStringLiteral("T;X\r\nY"), 1};
        cfg->Pulty[0]->Dosky[0]->MenoDosky = QStringLiteral("U\nL;10");
        cfg->Pulty[0]->Dosky[0]->Linky[1]->MenoLinky = QStringLiteral("U;B\r\n");
        cfg->Pulty[0]->Dosky[1]->Linky[0]->RLinky[4]->MenoRLinky = QStringLiteral("\nPr.;04");
        cfg->Pulty[0]->FNGSMR = QStringLiteral("12;\n");
        cfg->Pulty[0]->TelZoznam[0]->Meno = QStringLiteral("Meno;\r\nriadok");
        cfg->Pulty[0]->TelZoznam[0]->Cislo = QStringLiteral("1;2\n");
        const QString odd = path(QStringLiteral("zvlastne.orv"));
        cfg->SaveToFile(odd);
        TAPult oddBack;
        QCOMPARE(oddBack.LoadFromFile(odd), 0);
        COMPARE_DUMPS(DumpFields(oddBack, DumpScope::Stored), DumpFields(*cfg, DumpScope::Stored));
        QVERIFY(QFile::remove(odd));
        // cfg is rebuilt so it holds the fixture again after the odd texts.
        cfg = fixture::BuildFixture();

        // Write, read, write again: the same bytes; nothing was rewritten by the read.
        const QByteArray first = readAll(file);
        QCOMPARE(back.ProjectText(), first);
        QCOMPARE(filesIn(dir.path()), QStringList({QStringLiteral("prog"), QStringLiteral("projekt.orv")}));
    }

    void textIsWindows1250WithCrLf()
    {
        auto cfg = fixture::BuildFixture();
        const QByteArray text = cfg->ProjectText();
        // The file starts with the version header and the header fields, each written as a value,
        // ";" and a comment, then the 32 slot names.
        QVERIFY(text.startsWith("ORV ver2.6\r\n1;typ systemu\r\n5;cas ukoncenia vyzvanania\r\n2;rezim DORST\r\n"
                                "2;pocet pultov\r\n1;typ dosiek\r\nTUL10;0. doska\r\nT4W5;1. doska\r\n"));
        // Every '\n' in the text belongs to a CR LF pair: no bare LF is written.
        QCOMPARE(text.count('\n'), text.count("\r\n"));
        // Dispečer Ľubo in Windows-1250.
        QVERIFY(text.contains("Dispe\xE8" "er \xBC" "ubo;uzivatelske meno klavesy\r\n"));
        QVERIFY(text.contains("\xDAstred\xF2" "a \x8Eilina;meno\r\n0415123456;cislo\r\n"));
        // The last line is flag row 79, with its line end.
        QVERIFY(text.endsWith("4FCF00FFEDB0;79 [4FH]\r\n"));
    }

    void exactLayout()
    {
        // A sparse configuration built by hand, whose whole text is compared byte for byte at the
        // end.
        TAPult a;
        a.PocetPultov = 2; // console 1 missing
        a.TypDosiek = 1;
        a.SlotyDosiek[0] = {QStringLiteral("TUL10"), 71};
        // Only flag rows 1 and 79 are set; every other row must be written as twelve zeros.
        a.TabulkaPriznakov[1] = {0xAB, 1, 2, 3, 4, 5};
        a.TabulkaPriznakov[79] = {1, 2, 3, 4, 5, 6};
        a.Pulty[0] = std::make_unique<TPult>();
        // Console 0 gets board 0 with one line and one extended line, an empty board 1, key 0 and
        // two phone entries; the rest stays unset.
        TPult &p = *a.Pulty[0];
        p.TypPultu = 1;
        p.PocetObrazoviek = 3;
        p.FNGSMR = QStringLiteral("99");
        p.Dosky[0] = std::make_unique<TDoska>();
        p.Dosky[0]->MenoDosky = QStringLiteral("UL10");
        p.Dosky[0]->CisloDosky = 71;
        p.Dosky[0]->PocetLiniek = 2;
        p.Dosky[0]->Linky[0] = std::make_unique<TLinka>();
        p.Dosky[0]->Linky[0]->MenoLinky = QStringLiteral("MB");
        p.Dosky[0]->Linky[0]->CisloLinky = 0;
        p.Dosky[0]->Linky[0]->Klavesa = 0;
        p.Dosky[0]->Linky[0]->PocetRLiniek = 2;
        p.Dosky[0]->Linky[0]->RLinky[0] = std::make_unique<TRLinka>();
        p.Dosky[0]->Linky[0]->RLinky[0]->MenoRLinky = QStringLiteral("Linka/GV");
        p.Dosky[0]->Linky[0]->RLinky[0]->CisloRLinky = 0;
        p.Dosky[1] = std::make_unique<TDoska>(); // no lines
        p.Klavesy[0] = std::make_unique<TKlavesa>();
        p.Klavesy[0]->MenoKlavesy = QStringLiteral("Ab");
        p.Klavesy[0]->TextColor = -5;
        p.Klavesy[0]->SkratenaVolba[0] = 0x1F;
        p.TelZoznam[0] = std::make_unique<TTelZoznam>();
        p.TelZoznam[0]->Meno = QStringLiteral("\u017Dilina");
        p.TelZoznam[0]->Cislo = QStringLiteral("12");
        p.TelZoznam[1] = std::make_unique<TTelZoznam>();
        p.TelZoznam[1]->Meno = QStringLiteral("bez cisla");

        // The header fields left at 0 are written as 0.
        QByteArray e = "ORV ver2.6\r\n0;typ systemu\r\n0;cas ukoncenia vyzvanania\r\n0;rezim DORST\r\n"
                       "2;pocet pultov\r\n1;typ dosiek\r\n";
        // The 32 slot names come first and the 32 slot codes after them; an empty slot writes an
        // empty name and the code 255.
        e += "TUL10;0. doska\r\n";
        for (int i = 1; i < 32; ++i)
            e += ";" + QByteArray::number(i) + ". doska\r\n";
        e += "71;0. doska\r\n";
        for (int i = 1; i < 32; ++i)
            e += "255;" + QByteArray::number(i) + ". doska\r\n";
        e += "0;poradie pultu\r\n3;pocet obrazoviek\r\n1;typ pultu\r\n99;FN GSMR\r\n"
             "0;poradie dosky\r\nUL10;jej meno\r\n71;jej cislo\r\n2;jej pocet liniek\r\n"
             "0;poradie linky\r\nMB;jej meno\r\n0;jej cislo\r\n0;priradena klavesa\r\n2;pocet rozsirenych "
             "liniek\r\n"
             "0;poradie rozsirenej linky\r\nLinka/GV;jej meno\r\n0;jej cislo\r\n255;priradena klavesa\r\n"
             "null;nema definovanu rozsirenu linku\r\n"
             "null;nema definovanu linku\r\n"
             "1;poradie dosky\r\n;jej meno\r\n255;jej cislo\r\n0;jej pocet liniek\r\n";
        // Boards 2 to 31 do not exist and each is written as a "null" line.
        for (int b = 2; b < 32; ++b)
            e += "null;nema definovanu dosku\r\n";
        // Key 0's unset byte fields appear as 255. The speed dial is 27 bytes as 54 hex digits,
        // the set first byte 1F then 26 bytes of FF; the MSN number is 12 bytes of FF and its
        // flags 3 zero bytes; the colour -5 is written signed.
        e +=
            "Ab;uzivatelske meno klavesy\r\n;jej uzivatelsky hint\r\nnekonf;meno klavesy\r\n255;typ linky\r\n"
            "255;HW pozicia dosky\r\n255;pozicia priradenej linky\r\n255;pozicia priradenej rozsirenej "
            "linky\r\n"
            "255;NumLin priradenej rozsirenej linky\r\n255;Ledka priradenej rozsirenej linky\r\n"
            "255;Cislo ucastnika priradenej rozsirenej linky\r\n7;bitovy byte\r\n255;kod dosky\r\n"
            "1;obsluha klavesy\r\n160;typ volby\r\n1F" +
            QByteArray(52, 'F') + ";skratena volba\r\n" + QByteArray(24, 'F') +
            ";MSN cislo\r\n000000;MSN priznaky\r\n-5;farba klavesy\r\n";
        // Keys 1 to 223 are unset, 224 key lines per console in all.
        for (int k = 1; k < 224; ++k)
            e += "null;nepriradena klavesa\r\n";
        // TelZoznam[1] has a name but no number, yet the count is 1 and only entry 0 is written:
        // an entry without a number is left out. The name is written in the single-byte codepage.
        e += "1;pocet poloziek telefonneho zoznamu\r\n\x8Eilina;meno\r\n12;cislo\r\n";
        e += "null;nedefinovany pult\r\n";
        // Row 00 carries its own comment; rows 01 to 78 carry the index in decimal and in
        // upper-case hex, so r = 10 gives "10 [0AH]". Each row is six bytes as twelve upper-case
        // hex digits.
        e += "000000000000;00: tabulka priznakov\r\n";
        e += "AB0102030405;01 [01H]\r\n";
        for (int r = 2; r < 79; ++r)
            e += "000000000000;" + QByteArray::number(r).rightJustified(2, '0') + " ["
                 + QByteArray::number(r, 16).toUpper().rightJustified(2, '0') + "H]\r\n";
        e += "010203040506;79 [4FH]\r\n";
        QCOMPARE(a.ProjectText(), e);
    }

    void backups()
    {
        auto cfg = fixture::BuildFixture();
        const QString file = path(QStringLiteral("stanica.orv"));
        // The first save, whose bytes the later saves are compared with.
        cfg->SaveToFile(file);
        const QByteArray first = readAll(file);

        // Unchanged: the old file equals the new one, so no backup stays.
        cfg->SaveToFile(file);
        QVERIFY(filesIn(backupFolder()).isEmpty());
        QCOMPARE(readAll(file), first);

        // Changed: exactly one dated backup, equal to the previous file.
        cfg->Pulty[0]->Klavesy[0]->MenoKlavesy = QStringLiteral("Iné meno");
        cfg->SaveToFile(file);
        const QStringList backups = filesIn(backupFolder());
        QCOMPARE(backups.size(), 1);
        // The backup is named after the project with date and time and ".bak"; its content is the
        // file as it was before this save.
        QVERIFY2(QRegularExpression(QStringLiteral("^stanica_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.bak$"))
                     .match(backups[0])
                     .hasMatch(),
                 qPrintable(backups[0]));
        QCOMPARE(readAll(backupFolder() + u'/' + backups[0]), first);
        QVERIFY(readAll(file) != first);
        // The backup goes only into the program's backup folder; beside the project nothing but
        // the file remains.
        QCOMPARE(filesIn(dir.path()), QStringList({QStringLiteral("prog"), QStringLiteral("stanica.orv")}));
    }

    void failedWriteLeavesOldFile()
    {
        auto cfg = fixture::BuildFixture();
        const QString file = path(QStringLiteral("pevny.orv"));
        cfg->SaveToFile(file);
        const QByteArray before = readAll(file);
        cfg->Pulty[0]->Klavesy[0]->MenoKlavesy = QStringLiteral("zmena");

        // The disk takes no more: the system's reason, the old file whole,
        // no backup and nothing left beside it.
        platform::InjectWriteFault(file, ENOSPC);
        QString reason;
        // reason stays empty unless EFileError is thrown, so the comparison below also fails when
        // the save does not throw.
        try {
            cfg->SaveToFile(file);
        } catch (const EFileError &e) {
            reason = e.Reason;
        }
        // The fault is cleared before any comparison, because a failing QCOMPARE returns at once
        // and would leave the fault in place for later tests.
        platform::InjectWriteFault(QString(), 0);
        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QCOMPARE(readAll(file), before);
        QVERIFY(filesIn(backupFolder()).isEmpty());
        // No temporary file named after the project remains beside it.
        QCOMPARE(filesIn(QFileInfo(file).absolutePath()).filter(QStringLiteral("pevny")),
                 QStringList{QStringLiteral("pevny.orv")});

        // A folder that does not exist.
        QVERIFY_THROWS_EXCEPTION(EFileError, cfg->SaveToFile(path(QStringLiteral("nie/je.orv"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("nie"))));
    }

    void upgradeCopiesArePruned()
    {
        const QString file = path(QStringLiteral("proj.orv"));
        // All copies are dated three days back, one minute apart, so copy 0 is the oldest by
        // modification time.
        const QDateTime base = QDateTime::currentDateTime().addDays(-3);
        QStringList copies;
        // Time-of-day names: by name 23.00 sorts last, but it is the oldest copy.
        const char *const names[] = {"23.00.00.000", "08.00.00.000", "08.30.00.000", "09.00.00.000",
                                     "09.30.00.000", "10.00.00.000", "10.30.00.000", "11.00.00.000",
                                     "11.30.00.000", "12.00.00.000", "12.30.00.000"};
        // Eleven copies in the time-of-day name form; after the save only the oldest by
        // modification time is gone, so pruning goes by age and not by name.
        for (int i = 0; i < 11; ++i) {
            const QString c = path(QStringLiteral("proj_%1.bak").arg(QLatin1String(names[i])));
            writeAll(c, "x");
            QFile f(c);
            // setFileTime needs an open file, hence the file is opened again after writing.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(base.addSecs(60 * i), QFileDevice::FileModificationTime));
            copies << QFileInfo(c).fileName();
        }
        // Files of other projects and other names stay whatever their age.
        const QStringList strangers = {QStringLiteral("proj_old.bak"), QStringLiteral("proj2_01.00.00.000.bak"),
                                       QStringLiteral("projX01.00.00.000.bak"), QStringLiteral("proj_01.00.00.000.bak.txt")};
        for (const QString &s : strangers) {
            writeAll(path(s), "y");
            QFile f(path(s));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(base.addDays(-10), QFileDevice::FileModificationTime));
        }

        // The project file does not exist yet; saving it is what prunes the copies.
        fixture::BuildFixture()->SaveToFile(file);
        QVERIFY(!QFileInfo::exists(path(copies[0])));
        for (int i = 1; i < 11; ++i)
            QVERIFY2(QFileInfo::exists(path(copies[i])), qPrintable(copies[i]));
        for (const QString &s : strangers)
            QVERIFY2(QFileInfo::exists(path(s)), qPrintable(s));
    }

    void lineEnds()
    {
        // Lines ended by LF alone, or by CR alone, read the same.
        auto cfg = fixture::BuildFixture();
        // Key 10's hint holds line breaks of its own; clearing it leaves the replacement below to
        // change only the line ends of the file.
        cfg->Pulty[0]->Klavesy[10]->HintKlavesy.clear();
        const QByteArray crlf = cfg->ProjectText();
        // The same text is read once with LF-only and once with CR-only line ends; each must load
        // as the CR LF text would.
        for (const QByteArray &end : {QByteArray("\n"), QByteArray("\r")}) {
            QByteArray text = crlf;
            text.replace("\r\n", end);
            const QString file = path(QStringLiteral("konce.orv"));
            writeAll(file, text);
            TAPult back;
            QCOMPARE(back.LoadFromFile(file), 0);
            COMPARE_DUMPS(DumpFields(back, DumpScope::Stored), DumpFields(*cfg, DumpScope::Stored));
            // Reading does not rewrite a file whose only difference is its line ends.
            QCOMPARE(readAll(file), text);
        }
    }

    void nullConsole()
    {
        auto cfg = fixture::BuildFixture();
        // Console 1 is removed; the file writes one "null" line for it, followed directly by flag
        // row 00.
        cfg->Pulty[1].reset();
        const QString file = path(QStringLiteral("jeden.orv"));
        cfg->SaveToFile(file);
        QVERIFY(readAll(file).contains("\r\nnull;nedefinovany pult\r\n008000FF00FF;00: tabulka priznakov\r\n"));
        TAPult back;
        QCOMPARE(back.LoadFromFile(file), 0);
        QVERIFY(back.Pulty[0]);
        QVERIFY(!back.Pulty[1]);
        COMPARE_DUMPS(DumpFields(back, DumpScope::Stored), DumpFields(*cfg, DumpScope::Stored));
    }

    void nullTextsOfConsole()
    {
        // "null" as the GSM-R function number is a text, not a missing value.
        auto cfg = fixture::BuildFixture();
        // Only the GSM-R number is set to the text "null"; the file must still load with result 0
        // and keep it.
        cfg->Pulty[0]->FNGSMR = QStringLiteral("null");
        const QString file = path(QStringLiteral("gsmr.orv"));
        cfg->SaveToFile(file);
        TAPult back;
        QCOMPARE(back.LoadFromFile(file), 0);
        QCOMPARE(back.Pulty[0]->FNGSMR, QStringLiteral("null"));
    }

    void readsLinesAsTheOriginalWriterLeftThem()
    {
        // A file of the original writer: "null" without a blank is no key, a ";"
        // in a value cuts the comment off, blanks before ";" go, a blank name comes back.
        fixture::RecordingReporter reporter;
        auto cfg = fixture::BuildFixture();
        QByteArray text = cfg->ProjectText();
        // A bare "null" as key 0's user name makes the reader take the key as missing, so its
        // remaining lines are out of place and the load fails with one report and no console 0.
        text = withValue(text, "uzivatelske meno klavesy", 0, "null");
        // The second hint line gets trailing blanks, which the reader must drop.
        text = withValue(text, "jej uzivatelsky hint", 1, "hint   ");
        const QString file = path(QStringLiteral("povodny.orv"));
        writeAll(file, text);
        TAPult back;
        QCOMPARE(back.LoadFromFile(file), 1); // the rest of key 0's block no longer fits
        QVERIFY(!back.Pulty[0]);
        QCOMPARE(reporter.reports.size(), 1);

        text = cfg->ProjectText();
        text = withValue(text, "jej uzivatelsky hint", 1, "hint   ");
        // The seventh user-name line of the file, the one of key 9 of console 0 as checked below,
        // is left empty; it reads back as one blank.
        text = withValue(text, "uzivatelske meno klavesy", 6, "");
        writeAll(file, text);
        QCOMPARE(back.LoadFromFile(file), 0);
        QCOMPARE(back.Pulty[0]->Klavesy[1]->HintKlavesy, QStringLiteral("hint"));
        QCOMPARE(back.Pulty[0]->Klavesy[9]->MenoKlavesy, QStringLiteral(" "));
        // The file was not rewritten on reading: same size and same bytes.
        const QByteArray now = readAll(file);
        QCOMPARE(now.size(), text.size());
        QCOMPARE(now, text);
    }

    // Lines as the original program's writers left them: short hex lines and
    // a flag table cut short are read, not refused.
    void shortLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        // The fixture text every row starts from, with its line count for the rows that cut it
        // short.
        const auto source = fixture::BuildFixture();
        const QByteArray good = source->ProjectText();
        const int lines = lineCount(good);
        // Key 0's speed dial as 54 hex digits; appending pairs to it gives a line longer than the
        // 27 bytes the field holds.
        const QByteArray speedDialOfKey0 =
            BytesToHex(source->Pulty[0]->Klavesy[0]->SkratenaVolba.data(), 27).toLatin1();
        // Key 0 of console 0 holds the first key block of the file.
        auto expect = [](auto change) {
            auto cfg = fixture::BuildFixture();
            change(*cfg, *cfg->Pulty[0]->Klavesy[0]);
            return DumpFields(*cfg, DumpScope::Stored);
        };
        using B = std::array<Byte, 12>;
        // MSN pairs past the end of the line leave their bytes at 255: "ABCD" sets two bytes, the
        // other ten stay 255.
        QTest::newRow("MSN of two pairs")
            << withValue(good, "MSN cislo", 0, "ABCD") << expect([](TAPult &, TKlavesa &k) {
                   k.MSNcislo = B{0xAB, 0xCD, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
               });
        // For the MSN number a lone last digit is dropped: "ABC" gives only 0xAB, unlike the speed
        // dial below.
        QTest::newRow("MSN with a half pair")
            << withValue(good, "MSN cislo", 0, "ABC") << expect([](TAPult &, TKlavesa &k) {
                   k.MSNcislo = B{0xAB, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
               });
        QTest::newRow("MSN empty") << withValue(good, "MSN cislo", 0, "")
                                   << expect([](TAPult &, TKlavesa &k) { k.MSNcislo.fill(255); });
        // Fourteen pairs are given; only the first twelve fit and the rest is ignored.
        QTest::newRow("MSN longer") << withValue(good, "MSN cislo", 0, "0102030405060708090A0B0C0D0E")
                                    << expect([](TAPult &, TKlavesa &k) {
                                           k.MSNcislo = B{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
                                       });
        // Missing flag pairs become 0: "07" gives 7, 0, 0.
        QTest::newRow("MSN flags of one pair")
            << withValue(good, "MSN priznaky", 0, "07") << expect([](TAPult &, TKlavesa &k) {
                   k.MSNpriznak = {7, 0, 0};
               });
        QTest::newRow("MSN flags with a half pair")
            << withValue(good, "MSN priznaky", 0, "01020") << expect([](TAPult &, TKlavesa &k) {
                   k.MSNpriznak = {1, 2, 0};
               });
        QTest::newRow("MSN flags empty")
            << withValue(good, "MSN priznaky", 0, "") << expect([](TAPult &, TKlavesa &k) {
                   k.MSNpriznak = {0, 0, 0};
               });
        // Speed dial: 27 pairs; a pair past the end is the empty text, 0; a lone digit is its own value.
        QTest::newRow("speed dial of two pairs")
            << withValue(good, "skratena volba", 0, "1F2F") << expect([](TAPult &, TKlavesa &k) {
                   k.SkratenaVolba.fill(0);
                   k.SkratenaVolba[0] = 0x1F;
                   k.SkratenaVolba[1] = 0x2F;
               });
        QTest::newRow("speed dial with a half pair")
            << withValue(good, "skratena volba", 0, "1F2") << expect([](TAPult &, TKlavesa &k) {
                   k.SkratenaVolba.fill(0);
                   k.SkratenaVolba[0] = 0x1F;
                   k.SkratenaVolba[1] = 0x02;
               });
        QTest::newRow("speed dial empty") << withValue(good, "skratena volba", 0, "")
                                          << expect([](TAPult &, TKlavesa &k) { k.SkratenaVolba.fill(0); });
        // Pairs past 27 bytes are ignored, so the key reads as the unchanged fixture.
        QTest::newRow("speed dial longer") << withValue(good, "skratena volba", 0, speedDialOfKey0 + "2F2F")
                                           << expect([](TAPult &, TKlavesa &) {});
        // Dropping the last line loses only flag row 79, which reads as zeros.
        QTest::newRow("last flag line missing")
            << firstLines(good, lines - 1)
            << expect([](TAPult &a, TKlavesa &) { a.TabulkaPriznakov[79].fill(0); });
        // chopped(2) removes the final CR LF; the last line still reads whole.
        QTest::newRow("last line without its line end")
            << good.chopped(2) << expect([](TAPult &, TKlavesa &) {});
        // Cutting ten lines loses rows 70 to 79.
        QTest::newRow("flag table cut short")
            << firstLines(good, lines - 10) << expect([](TAPult &a, TKlavesa &) {
                   for (int r = 70; r < 80; ++r)
                       a.TabulkaPriznakov[r].fill(0);
               });
        // The last 80 lines are the 80 flag rows, row 00 included; without them all rows read as
        // zeros.
        QTest::newRow("no flag lines") << firstLines(good, lines - 80) << expect([](TAPult &a, TKlavesa &) {
            for (auto &r : a.TabulkaPriznakov)
                r.fill(0);
        });
        // "AB0" in row 05 gives 0xAB and zeros for the rest of the row.
        QTest::newRow("short flag line")
            << withValue(good, "05 [05H]", 0, "AB0")
            << expect([](TAPult &a, TKlavesa &) { a.TabulkaPriznakov[5] = {0xAB, 0, 0, 0, 0, 0}; });
    }

    void shortLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        fixture::RecordingReporter reporter;
        const QString file = path(QStringLiteral("kratke.orv"));
        writeAll(file, content);
        // Every short form must load with 0, give the expected fields and raise no report.
        TAPult back(QStringLiteral("/opt/kelvara/kelvara"));
        QCOMPARE(back.LoadFromFile(file), 0);
        COMPARE_DUMPS(DumpFields(back, DumpScope::Stored), expected);
        QVERIFY(reporter.reports.isEmpty());
        // Nothing had to be converted: the file stays as it is.
        QCOMPARE(readAll(file), content);
        QCOMPARE(filesIn(dir.path()), QStringList({QStringLiteral("kratke.orv"), QStringLiteral("prog")}));
    }

    // The writer writes a configuration without consoles with the count 0; it reads back.
    void consoleCountZero_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("result");
        // Only the 1.0 row expects 2 from LoadFromFile; that file is also the one rewritten below.
        QTest::newRow("2.6") << "2.6" << 0;
        QTest::newRow("2.3") << "2.3" << 0;
        QTest::newRow("1.0") << "1.0" << 2;
    }

    void consoleCountZero()
    {
        QFETCH(QString, version);
        QFETCH(int, result);
        fixture::RecordingReporter reporter;
        // A configuration without consoles, with header fields, two slots and two flag rows set so
        // their loss would show.
        TAPult empty;
        empty.TypSystemu = 1;
        empty.CasUkonceniaVyzvanania = 3;
        empty.TypDosiek = 2;
        empty.SlotyDosiek[0] = {QStringLiteral("TUL10"), 71};
        empty.SlotyDosiek[31] = {QStringLiteral("T4W5"), 148};
        empty.TabulkaPriznakov[0] = {1, 2, 3, 4, 5, 6};
        empty.TabulkaPriznakov[79] = {0xFF, 0, 0, 0, 0, 0xEE};
        const QByteArray text =
            version == "2.6" ? empty.ProjectText() : OldProjectText(empty, version, false);
        QVERIFY(text.contains("0;pocet pultov\r\n"));
        const QString file = path(QStringLiteral("prazdny.orv"));
        writeAll(file, text);

        // The expected configuration is reduced to what the chosen version holds; its ProjectText
        // is then what a rewritten file must contain.
        StripToVersion(empty, version);
        // Loaded into a configuration that held consoles: none stay.
        auto back = fixture::BuildFixture();
        QCOMPARE(back->LoadFromFile(file), result);
        QCOMPARE(back->PocetPultov, 0);
        QVERIFY(!back->Pulty[0] && !back->Pulty[1]);
        COMPARE_DUMPS(DumpFields(*back, DumpScope::Stored), DumpFields(empty, DumpScope::Stored));
        QVERIFY(reporter.reports.isEmpty());
        // The 1.0 file is rewritten in the current layout of the reduced configuration; the others
        // stay as written.
        QCOMPARE(readAll(file), version == "1.0" ? empty.ProjectText() : text);
    }

    // "ORV ver2.3 " is version 2.3: the blanks at the end of the header do not count.
    void headerWithTrailingBlanks_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QByteArray>("blanks");
        QTest::newRow("2.0") << "2.0" << QByteArray(" ");
        QTest::newRow("2.2") << "2.2" << QByteArray("   ");
        QTest::newRow("2.3") << "2.3" << QByteArray(" ");
        QTest::newRow("2.5") << "2.5" << QByteArray("  ");
        QTest::newRow("2.6") << "2.6" << QByteArray(" ");
    }

    void headerWithTrailingBlanks()
    {
        QFETCH(QString, version);
        QFETCH(QByteArray, blanks);
        fixture::RecordingReporter reporter;
        auto source = fixture::BuildFixture();
        QByteArray text = OldProjectText(*source, version, false);
        const QByteArray header = "ORV ver" + version.toLatin1() + "\r\n";
        QVERIFY(text.startsWith(header));
        // mid(header.size() - 2) keeps the header's CR LF, so the blanks land just before it: "ORV
        // ver2.3" + " " + "\r\n" and the rest.
        text = "ORV ver" + version.toLatin1() + blanks + text.mid(header.size() - 2);
        const QString file = path(QStringLiteral("hlavicka.orv"));
        writeAll(file, text);

        // The expected fields are the fixture reduced to the version, as though the header had no
        // blanks.
        auto expected = fixture::BuildFixture();
        StripToVersion(*expected, version);
        TAPult back(QStringLiteral("/opt/kelvara/kelvara"));
        QCOMPARE(back.LoadFromFile(file), 0);
        COMPARE_DUMPS(DumpFields(back, DumpScope::Stored), DumpFields(*expected, DumpScope::Stored));
        QVERIFY(reporter.reports.isEmpty());
        // For every row the file stays as it is, blanks and all.
        QCOMPARE(readAll(file), text);
    }

    // A configuration that held another file reads the next one as a new configuration would.
    void reloadIntoUsedConfiguration_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("result");
        // One console with one board in slot 7 and one bound key, far smaller than the fixture, so
        // fields of the fixture or the first file that survive a load would show.
        TAPult small;
        small.PocetPultov = 1;
        small.SlotyDosiek[7] = {QStringLiteral("TMB5"), 0};
        small.Pulty[0] = std::make_unique<TPult>();
        small.Pulty[0]->TypPultu = 2;
        small.Pulty[0]->PocetObrazoviek = 1;
        small.Pulty[0]->Dosky[7] = std::make_unique<TDoska>();
        small.Pulty[0]->Dosky[7]->MenoDosky = QStringLiteral("MB5");
        small.Pulty[0]->Dosky[7]->CisloDosky = 0;
        small.Pulty[0]->Klavesy[3] = fixture::BoundKey(QStringLiteral("MB"), 7, 0, 255, 0, 0);
        QTest::newRow("current layout") << small.ProjectText() << 0;
        // Without the line flags and the system type in the file, nothing of the old file may show through.
        QTest::newRow("version 2.0") << OldProjectText(small, QStringLiteral("2.0"), false) << 0;
        QTest::newRow("version 1.0") << OldProjectText(small, QStringLiteral("1.0"), false) << 2;
        TAPult none;
        none.SlotyDosiek[3] = {QStringLiteral("TAUT3"), 16};
        // A file with a slot but no consoles.
        QTest::newRow("no consoles") << none.ProjectText() << 0;
        // The only board is in slot 7, so a board index of 8 does not fit and the load fails.
        QTest::newRow("faulty after the header")
            << withValue(small.ProjectText(), "poradie dosky", 0, "8") << 1;
        // A console count that is not a number makes the load fail right after the header.
        QTest::newRow("faulty console count")
            << withValue(small.ProjectText(), "pocet pultov", 0, "jeden") << 1;
    }

    void reloadIntoUsedConfiguration()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, result);
        const QString program = QStringLiteral("/opt/kelvara/kelvara");
        const QString first = path(QStringLiteral("prvy.orv"));
        const QString second = path(QStringLiteral("druhy.orv"));
        // The first file holds the full fixture, loaded into the used configuration before the
        // second file.
        fixture::BuildFixture(program)->SaveToFile(first);

        // Fresh: the file read into a new configuration.
        writeAll(second, content);
        // A new configuration sets the expected state for this file, whether the load succeeds or
        // fails.
        TAPult fresh(program);
        QCOMPARE(fresh.LoadFromFile(second), result);
        // The file is written again so the second load reads the same input as the first.
        writeAll(second, content); // an upgrade rewrote it

        // Used: the fixture in memory (with the fields no file holds), then the first file, then the second.
        auto used = fixture::BuildFixture(program);
        QCOMPARE(used->LoadFromFile(first), 0);
        // The used configuration must differ from the fresh one before the second load, or the
        // final comparison would prove nothing.
        QVERIFY(DumpFields(*used) != DumpFields(fresh));
        QCOMPARE(used->LoadFromFile(second), result);
        // DumpScope::All also covers fields no file holds, so these too must end as a new
        // configuration leaves them.
        COMPARE_DUMPS(DumpFields(*used, DumpScope::All), DumpFields(fresh, DumpScope::All));
    }

    // Names and hints that end in blanks: the file holds them without the
    // blanks the reader would drop, so save -> load -> save writes the same bytes.
    void trailingBlanksRoundTrip()
    {
        fixture::RecordingReporter reporter;
        auto cfg = fixture::BuildFixture();
        auto expected = fixture::BuildFixture();
        // Each change is applied to cfg with trailing blanks and to expected without them; saving
        // cfg must give expected's text.
        auto both = [&](auto change) {
            change(*cfg, true);
            change(*expected, false);
        };
        // Each change sets a value with blanks, and the expected value without them.
        both([](TAPult &a, bool blanks) {
            const QString b = blanks ? QStringLiteral("  ") : QString();
            TPult &p = *a.Pulty[0];
            a.SlotyDosiek[2].Meno = QStringLiteral("TMB5") + b;
            a.SlotyDosiek[6].Meno = blanks ? QStringLiteral("   ") : QString();
            p.FNGSMR = QStringLiteral("12345678") + b;
            p.Dosky[0]->MenoDosky = QStringLiteral("UL10") + b;
            p.Dosky[0]->Linky[0]->MenoLinky = QStringLiteral("MB") + b;
            p.Dosky[1]->Linky[0]->RLinky[1]->MenoRLinky = QStringLiteral("Pr. 01") + b;
            p.Klavesy[0]->MenoKlavesy = QStringLiteral("Dispečer Ľubo") + b;
            p.Klavesy[0]->HintKlavesy = QStringLiteral("Hlavná linka") + b;
            // The line of the key has no name.
            p.Klavesy[3]->MenoLinky = blanks ? QStringLiteral("E0-L3 - ") : QStringLiteral("E0-L3 -");
            p.Klavesy[4]->MenoLinky = QStringLiteral("E1-H7 - MM") + b;
            p.Klavesy[4]->MenoKlavesy = blanks ? QStringLiteral("null  ") : QStringLiteral("null");
            p.Klavesy[10]->HintKlavesy = QStringLiteral("Riadok 1 \r\nRiadok 2") + b;
            // A configured key whose name is blanks comes back with one blank, as the writer's blank name
            // does.
            p.Klavesy[9]->MenoKlavesy = blanks ? QStringLiteral("   ") : QStringLiteral(" ");
            // An unconfigured key's blank name comes back empty.
            p.Klavesy[20]->MenoKlavesy = blanks ? QStringLiteral("  ") : QString();
            p.Klavesy[21]->HintKlavesy = b;
            p.TelZoznam[0]->Meno = QStringLiteral("Ústredňa Žilina") + b;
            p.TelZoznam[0]->Cislo = QStringLiteral("0415123456") + b;
            // Blanks alone are no name: the entry is empty, as the reader would make it.
            p.TelZoznam[1]->Meno = blanks ? QStringLiteral("   ") : QString();
            a.Pulty[1]->Klavesy[100]->MenoKlavesy = QStringLiteral("HLS Ťahač") + b;
        });

        const QString file = path(QStringLiteral("medzery.orv"));
        cfg->SaveToFile(file);
        const QByteArray first = readAll(file);
        // Trailing blanks are not written: the file of cfg equals the text of the blank-free
        // configuration.
        QCOMPARE(first, expected->ProjectText());
        // No value ends in a blank but the "null" that is a name and the one
        // blank of a configured key's blank name, written as the original
        // program writes it.
        int blankNames = 0;
        // The value is the part before the last ";" of each line.
        for (const QByteArray &line : first.split('\n')) {
            const QByteArray value = line.left(line.lastIndexOf(';'));
            if (line == " ;uzivatelske meno klavesy\r")
                ++blankNames;
            else
                QVERIFY2(!value.endsWith(' ') || value == "null ", line.constData());
        }
        // Exactly one line holds a user name of one blank: configured key 9.
        QCOMPARE(blankNames, 1);

        TAPult back(QStringLiteral("/opt/kelvara/kelvara"));
        QCOMPARE(back.LoadFromFile(file), 0);
        COMPARE_DUMPS(DumpFields(back, DumpScope::Stored), DumpFields(*expected, DumpScope::Stored));
        // A key line name that ends in " - " keeps only the part up to the dash.
        QCOMPARE(back.Pulty[0]->Klavesy[3]->MenoLinky, QStringLiteral("E0-L3 -"));
        QCOMPARE(back.Pulty[0]->Klavesy[9]->MenoKlavesy, QStringLiteral(" "));
        QCOMPARE(back.Pulty[0]->Klavesy[4]->MenoKlavesy, QStringLiteral("null"));
        QCOMPARE(readAll(file), first); // nothing was converted on reading

        // Saving the loaded configuration writes the same bytes, and since nothing changed no
        // backup stays.
        back.SaveToFile(file);
        QCOMPARE(readAll(file), first);
        TAPult again;
        QCOMPARE(again.LoadFromFile(file), 0);
        COMPARE_DUMPS(DumpFields(again, DumpScope::Stored), DumpFields(back, DumpScope::Stored));
        QCOMPARE(filesIn(dir.path()), QStringList({QStringLiteral("medzery.orv"), QStringLiteral("prog")}));
        QVERIFY(filesIn(backupFolder()).isEmpty());
        QVERIFY(reporter.reports.isEmpty());

        // A configured key left with an empty name (a read, a new binding) is
        // written as the blank it reads back as: the second save is the first.
        back.Pulty[0]->Klavesy[9]->MenoKlavesy.clear();
        QCOMPARE(back.ProjectText(), first);
    }

    void savingKeepsPermissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0600") << 0600;
        QTest::newRow("0640") << 0640;
        QTest::newRow("0664") << 0664;
        QTest::newRow("0604") << 0604;
    }

    void savingKeepsPermissions()
    {
        QFETCH(int, mode);
        auto cfg = fixture::BuildFixture();
        const QString file = path(QStringLiteral("prava.orv"));
        cfg->SaveToFile(file);
        // The mode is set after the first save, so the next saves must keep a mode they did not
        // choose.
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
        cfg->Pulty[0]->Klavesy[0]->MenoKlavesy = QStringLiteral("zmena");
        // A changed save must write the new content and keep the mode.
        cfg->SaveToFile(file);
        QCOMPARE(modeOf(file), mode);
        QVERIFY(readAll(file).contains("zmena;uzivatelske meno klavesy"));
        // The unchanged save too, whose backup is dropped again.
        cfg->SaveToFile(file);
        QCOMPARE(modeOf(file), mode);
        QCOMPARE(filesIn(dir.path()), QStringList({QStringLiteral("prava.orv"), QStringLiteral("prog")}));
    }

    // Saving through a symbolic link writes the file it names; the link stays a link.
    void savingThroughLinks_data()
    {
        // "@" stands for the temporary directory, so the absolute row can be written before the
        // directory is known.
        QTest::addColumn<QString>("linkTarget"); // as the link holds it
        QTest::addColumn<bool>("chain");
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("relative link") << "data/projekt.orv" << false << true;
        QTest::newRow("absolute link") << "@/data/projekt.orv" << false << true;
        QTest::newRow("link to a link") << "data/projekt.orv" << true << true;
        QTest::newRow("link to a missing file") << "data/projekt.orv" << false << false;
    }

    void savingThroughLinks()
    {
        QFETCH(QString, linkTarget);
        QFETCH(bool, chain);
        QFETCH(bool, targetExists);
        // Turns the "@" row into an absolute link target.
        linkTarget.replace(u'@', dir.path());
        QVERIFY(QDir().mkpath(path(QStringLiteral("data"))));
        const QString real = path(QStringLiteral("data/projekt.orv"));
        const QString link = path(QStringLiteral("odkaz.orv"));
        auto cfg = fixture::BuildFixture();
        // Without this the link points at a file that does not exist yet; the save must create it.
        if (targetExists) {
            cfg->SaveToFile(real);
            QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0640), 0);
        }
        // A relative target is resolved against the link's folder, so "data/projekt.orv" names the
        // real file.
        QCOMPARE(::symlink(QFile::encodeName(linkTarget).constData(), QFile::encodeName(link).constData()),
                 0);
        QString opened = link;
        // For the chain row, a second link names the first, and the save goes through both.
        if (chain) {
            opened = path(QStringLiteral("odkaz2.orv"));
            QCOMPARE(::symlink(QFile::encodeName(link).constData(), QFile::encodeName(opened).constData()),
                     0);
        }
        // For the row with no target this reads "<missing>", and no backup is expected for it.
        const QByteArray before = readAll(real);

        cfg->Pulty[0]->Klavesy[0]->MenoKlavesy = QStringLiteral("cez odkaz");
        cfg->SaveToFile(opened);
        QVERIFY(QFileInfo(link).isSymLink());
        // The link still names the same file, compared as encoded bytes.
        QCOMPARE(QFile::encodeName(QFile::symLinkTarget(link)),
                 QFile::encodeName(QFileInfo(real).absoluteFilePath()));
        if (chain)
            QVERIFY(QFileInfo(opened).isSymLink());
        // The real file was written in place: it is a regular file, not replaced by a link.
        QVERIFY(QFileInfo(real).isFile() && !QFileInfo(real).isSymLink());
        QCOMPARE(readAll(real), cfg->ProjectText());
        if (targetExists) {
            // The mode set before the save is kept, and the backup holds the previous content.
            QCOMPARE(modeOf(real), 0640);
            // The backup holds the file as it was.
            const QStringList backups = filesIn(backupFolder());
            QCOMPARE(backups.size(), 1);
            QCOMPARE(readAll(backupFolder() + u'/' + backups[0]), before);
        }
        // No temporary file is left in either folder.
        QCOMPARE(filesIn(path(QStringLiteral("data"))), QStringList({QStringLiteral("projekt.orv")}));
        QStringList top = filesIn(dir.path());
        // The second link exists only in the chain row; removing it lets every row share one
        // expected list.
        top.removeAll(QStringLiteral("odkaz2.orv"));
        QCOMPARE(top,
                 QStringList({QStringLiteral("data"), QStringLiteral("odkaz.orv"), QStringLiteral("prog")}));

        // And it reads back through the link.
        TAPult back;
        QCOMPARE(back.LoadFromFile(opened), 0);
        COMPARE_DUMPS(DumpFields(back, DumpScope::Stored), DumpFields(*cfg, DumpScope::Stored));
    }

    void linkLoopIsAFileError()
    {
        const QString a = path(QStringLiteral("a.orv"));
        const QString b = path(QStringLiteral("b.orv"));
        // Each link names the other, so the path never resolves to a file.
        QCOMPARE(::symlink("b.orv", QFile::encodeName(a).constData()), 0);
        QCOMPARE(::symlink("a.orv", QFile::encodeName(b).constData()), 0);
        // The save throws EFileError, and both links remain links with nothing added beside them.
        QVERIFY_THROWS_EXCEPTION(EFileError, fixture::BuildFixture()->SaveToFile(a));
        QVERIFY(QFileInfo(a).isSymLink() && QFileInfo(b).isSymLink());
        QCOMPARE(filesIn(dir.path()),
                 QStringList({QStringLiteral("a.orv"), QStringLiteral("b.orv"), QStringLiteral("prog")}));
    }

    void olderVersions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("oldNames");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("rewritten");
        // rewritten tells whether loading must turn the file into the current layout; only the 2.3
        // and 2.7 rows without old names are read as they are.
        QTest::newRow("1.0") << QStringLiteral("1.0") << true << 2 << true;
        QTest::newRow("1.0 plain") << QStringLiteral("1.0") << false << 2 << true;
        QTest::newRow("2.0") << QStringLiteral("2.0") << true << 0 << true;
        QTest::newRow("2.1") << QStringLiteral("2.1") << true << 0 << true;
        QTest::newRow("2.2") << QStringLiteral("2.2") << true << 0 << true;
        QTest::newRow("2.3") << QStringLiteral("2.3") << true << 0 << true;
        QTest::newRow("2.4") << QStringLiteral("2.4") << true << 0 << true;
        QTest::newRow("2.3 plain") << QStringLiteral("2.3") << false << 0 << false;
        QTest::newRow("2.5") << QStringLiteral("2.5") << true << 0 << true;
        QTest::newRow("2.7") << QStringLiteral("2.7") << true << 0 << true;
        QTest::newRow("2.7 plain") << QStringLiteral("2.7") << false << 0 << false;
    }

    void olderVersions()
    {
        QFETCH(QString, version);
        QFETCH(bool, oldNames);
        QFETCH(int, result);
        QFETCH(bool, rewritten);
        fixture::RecordingReporter reporter;

        auto source = fixture::BuildFixture();
        // The fixture written in the chosen version's layout, with or without old board names.
        const QByteArray old = OldProjectText(*source, version, oldNames);
        const QString file = path(QStringLiteral("stary.orv"));
        writeAll(file, old);
        if (oldNames) {
            // Checks that the rows with old names really contain them, or the conversion would go
            // untested.
            QVERIFY(old.contains("TUNI10;0. doska") && old.contains("TMB;2. doska") && old.contains("UNI10;jej meno"));
            QVERIFY(old.contains("0L0 - E0-L0 - MB;meno klavesy") && old.contains("1L1 Pr. 02;jej meno"));
        }

        auto expected = fixture::BuildFixture();
        // What the loaded configuration must hold for that version.
        StripToVersion(*expected, version);

        TAPult back(QStringLiteral("/opt/kelvara/kelvara"));
        QCOMPARE(back.LoadFromFile(file), result);
        COMPARE_DUMPS(DumpFields(back, DumpScope::Stored), DumpFields(*expected, DumpScope::Stored));
        QVERIFY(reporter.reports.isEmpty());

        // Copies beside the file are named after it with a time of day and ".bak".
        const QStringList copies = QDir(dir.path()).entryList({QStringLiteral("stary_*.bak")}, QDir::Files);
        if (!rewritten) {
            QCOMPARE(readAll(file), old);
            QVERIFY(copies.isEmpty());
            return;
        }
        // Rewritten in the current layout, the old file kept beside it and in the backup folder.
        QCOMPARE(readAll(file), expected->ProjectText());
        QVERIFY(readAll(file).startsWith("ORV ver2.6\r\n"));
        QCOMPARE(copies.size(), 1);
        // One copy beside the file in time-of-day form, and one in the backup folder, both holding
        // the old bytes.
        QVERIFY2(QRegularExpression(QStringLiteral("^stary_\\d\\d\\.\\d\\d\\.\\d\\d\\.\\d{3}\\.bak$")).match(copies[0]).hasMatch(),
                 qPrintable(copies[0]));
        QCOMPARE(readAll(path(copies[0])), old);
        const QStringList backups = filesIn(backupFolder());
        QCOMPARE(backups.size(), 1);
        QCOMPARE(readAll(backupFolder() + u'/' + backups[0]), old);

        // The rewritten file reads as it is.
        TAPult again;
        QCOMPARE(again.LoadFromFile(file), 0);
        COMPARE_DUMPS(DumpFields(again, DumpScope::Stored), DumpFields(*expected, DumpScope::Stored));
        // Loading the rewritten file makes no further copy.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("stary_*.bak")}, QDir::Files).size(), 1);
    }

    void failedUpgradeIsReported()
    {
        // The old file was read; only its rewrite fails. The caller gets the
        // configuration, the error is reported and the old file stays.
        auto source = fixture::BuildFixture();
        const QByteArray old = OldProjectText(*source, QStringLiteral("2.0"), true);
        const QString file = path(QStringLiteral("zamknuty.orv"));
        writeAll(file, old);
        // The fault is set before the load, so only the rewrite of the 2.0 file fails; reading
        // does not.
        platform::InjectWriteFault(file, ENOSPC);
        fixture::RecordingReporter reporter;
        TAPult back;
        // The load still gives 0 and both consoles; the failed rewrite is one Error report naming
        // the file and the system's reason.
        QCOMPARE(back.LoadFromFile(file), 0);
        platform::InjectWriteFault(QString(), 0);
        QVERIFY(back.Pulty[0] && back.Pulty[1]);
        QCOMPARE(reporter.reports.size(), 1);
        QCOMPARE(reporter.reports[0].first, TReportKind::Error);
        QVERIFY(reporter.reports[0].second.contains(file));
        QVERIFY2(reporter.reports[0].second.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(reporter.reports[0].second));
        QCOMPARE(readAll(file), old);
    }

    void everyOldNameIsConverted()
    {
        // Whichever old name comes first, the others in the file are converted too.
        auto source = fixture::BuildFixture();
        QByteArray text = source->ProjectText();
        // Four slots get old names, in an order where a later old name follows the first one.
        text = withValue(text, "0. doska", 0, "TMB");
        text = withValue(text, "2. doska", 0, "TUNI10");
        text = withValue(text, "3. doska", 0, "TAUT");
        text = withValue(text, "4. doska", 0, "TUB");
        const QString file = path(QStringLiteral("mena.orv"));
        writeAll(file, text);
        TAPult back;
        QCOMPARE(back.LoadFromFile(file), 0);
        // Each old name is read as its current name, and the file is rewritten with them.
        QCOMPARE(back.SlotyDosiek[0].Meno, QStringLiteral("TMB5"));
        QCOMPARE(back.SlotyDosiek[2].Meno, QStringLiteral("TUL10"));
        QCOMPARE(back.SlotyDosiek[3].Meno, QStringLiteral("TAUT3"));
        QCOMPARE(back.SlotyDosiek[4].Meno, QStringLiteral("TUB5"));
        QVERIFY(readAll(file).contains("TMB5;0. doska\r\n"));
    }

    void hostileFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Each row changes one value of a good file to one out of range, of the wrong kind or at
        // the wrong index, or cuts the file, or gives no text at all.
        const QByteArray good = fixture::BuildFixture()->ProjectText();
        const int lines = lineCount(good);
        QTest::newRow("three consoles") << withValue(good, "pocet pultov", 0, "3");
        QTest::newRow("negative console count") << withValue(good, "pocet pultov", 0, "-1");
        QTest::newRow("console count not a number") << withValue(good, "pocet pultov", 0, "dva");
        QTest::newRow("console count null") << withValue(good, "pocet pultov", 0, "null");
        QTest::newRow("eleven lines") << withValue(good, "jej pocet liniek", 0, "11");
        QTest::newRow("line count 300") << withValue(good, "jej pocet liniek", 0, "300");
        QTest::newRow("251 extended lines") << withValue(good, "pocet rozsirenych liniek", 0, "251");
        QTest::newRow("257 phone entries") << withValue(good, "pocet poloziek telefonneho zoznamu", 0, "257");
        QTest::newRow("negative phone count")
            << withValue(good, "pocet poloziek telefonneho zoznamu", 0, "-1");
        QTest::newRow("phone count not a number")
            << withValue(good, "pocet poloziek telefonneho zoznamu", 1, "x");
        QTest::newRow("speed dial not hex")
            << withValue(good, "skratena volba", 0, "ZZ" + QByteArray(52, 'F'));
        QTest::newRow("speed dial half pair not hex") << withValue(good, "skratena volba", 0, "1FG");
        QTest::newRow("MSN not hex") << withValue(good, "MSN cislo", 0, "12X4");
        QTest::newRow("MSN flags not hex") << withValue(good, "MSN priznaky", 0, "0-");
        QTest::newRow("byte 256") << withValue(good, "typ linky", 0, "256");
        // The third "kod dosky" line gets -1.
        QTest::newRow("negative byte") << withValue(good, "kod dosky", 2, "-1");
        QTest::newRow("slot code 300") << withValue(good, "0. doska", 1, "300");
        QTest::newRow("system type 256") << withValue(good, "typ systemu", 0, "256");
        QTest::newRow("colour beyond 32 bits") << withValue(good, "farba klavesy", 0, "99999999999");
        QTest::newRow("board index 3 for 0") << withValue(good, "poradie dosky", 0, "3");
        // The second line index becomes 0, the same as the first.
        QTest::newRow("line index") << withValue(good, "poradie linky", 1, "0");
        QTest::newRow("extended-line index") << withValue(good, "poradie rozsirenej linky", 2, "7");
        QTest::newRow("console index") << withValue(good, "poradie pultu", 1, "0");
        QTest::newRow("flag line not hex") << withValue(good, "79 [4FH]", 0, "GG");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("header only") << QByteArray("ORV ver2.6\r\n");
        // A file with no header and one line.
        QTest::newRow("first line only, version 1.0") << QByteArray("2;pocet pultov");
        QTest::newRow("half the file") << firstLines(good, lines / 2);
        // The count line of the phone book and the line after it are kept; the rest is cut.
        QTest::newRow("ends in the phone book")
            << firstLines(good, lineIndex(good, "pocet poloziek telefonneho zoznamu", 0) + 2);
        QTest::newRow("cut inside a line") << good.left(good.size() / 3);
        // A key block begins after the first 70 lines, and the file ends before it is complete.
        QTest::newRow("key block runs to the end") << firstLines(good, 70) + "A;uzivatelske meno klavesy\r\nB;x\r\n";
        QTest::newRow("binary") << QByteArray(4096, '\xFF');
    }

    void hostileFiles()
    {
        QFETCH(QByteArray, content);
        const QString file = path(QStringLiteral("zly.orv"));
        writeAll(file, content);
        fixture::RecordingReporter reporter;
        TAPult cfg;
        // Every such file gives 1 and no console at all.
        QCOMPARE(cfg.LoadFromFile(file), 1);
        for (const auto &p : cfg.Pulty)
            QVERIFY(!p);
        // Exactly one Warning, starting with the language text 62 and naming the file.
        QCOMPARE(reporter.reports.size(), 1);
        QCOMPARE(reporter.reports[0].first, TReportKind::Warning);
        QVERIFY(reporter.reports[0].second.startsWith(LoadStrDll(62)));
        QVERIFY(reporter.reports[0].second.contains(file));
        // A refused file is left as it is, with nothing beside it and no backup.
        QCOMPARE(readAll(file), content);
        QCOMPARE(filesIn(dir.path()), QStringList({QStringLiteral("prog"), QStringLiteral("zly.orv")}));
        QVERIFY(!QFileInfo::exists(backupFolder()) || filesIn(backupFolder()).isEmpty());
    }

    void faultKeepsHeaderFields()
    {
        QByteArray text = fixture::BuildFixture()->ProjectText();
        // The first board index does not match, so the load fails after the header and slots.
        text = withValue(text, "poradie dosky", 0, "3");
        const QString file = path(QStringLiteral("hlavicka.orv"));
        writeAll(file, text);
        fixture::RecordingReporter reporter;
        TAPult cfg;
        // The failure keeps the fields read before it: the console count, the slot names and the
        // system type.
        QCOMPARE(cfg.LoadFromFile(file), 1);
        QCOMPARE(cfg.PocetPultov, 2);
        QCOMPARE(cfg.SlotyDosiek[1].Meno, QStringLiteral("T4W5"));
        QCOMPARE(cfg.TypSystemu, Byte(1));
    }

    void missingFileIsAFileError()
    {
        TAPult cfg;
        // A file that cannot be opened throws EFileError instead of returning 1.
        QVERIFY_THROWS_EXCEPTION(EFileError, cfg.LoadFromFile(path(QStringLiteral("nikde.orv"))));
    }

    void savingIsFast()
    {
        auto fixtureCfg = fixture::BuildFixture();
        auto full = fullProject();
        const QString file = path(QStringLiteral("velky.orv"));
        QElapsedTimer t;
        // Starts at 1 << 30 ms so the first timing is always the minimum; the best of three is
        // kept to lessen noise.
        qint64 small = 1 << 30;
        for (int i = 0; i < 3; ++i) {
            fixtureCfg->Pulty[0]->Klavesy[0]->Led = Byte(i); // a real change each time
            t.start();
            fixtureCfg->SaveToFile(path(QStringLiteral("maly.orv")));
            small = std::min(small, t.elapsed());
        }
        t.start();
        // Saving the largest possible configuration is timed on its own.
        full->SaveToFile(file);
        // restart() gives the save time and starts timing the read.
        const qint64 large = t.restart();
        TAPult back;
        QCOMPARE(back.LoadFromFile(file), 0);
        const qint64 read = t.elapsed();
        qInfo("save fixture %lld ms, save full %lld ms (%lld bytes), read full %lld ms", small, large,
              QFileInfo(file).size(), read);
        // The limits are 100 ms for the fixture and 3000 ms for the full file; the full file must
        // also load back with every stored field intact.
        QVERIFY2(small < 100, qPrintable(QString::number(small)));
        QVERIFY2(large < 3000, qPrintable(QString::number(large)));
        COMPARE_DUMPS(DumpFields(back, DumpScope::Stored), DumpFields(*full, DumpScope::Stored));
    }
};

// Runs the tests without a GUI application object; the moc file is included because
// TestProjectFile is declared with Q_OBJECT in this file.
QTEST_GUILESS_MAIN(TestProjectFile)
#include "test_projectfile.moc"
