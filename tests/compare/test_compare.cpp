/*
 * Tests comparing and merging a configuration with its stored copy, copying one console onto
 * another, and building card objects from merged slots. Each table scenario stores a copy of a
 * full fixture with StoreConfiguration and lets a Setup function alter the copy. It then runs
 * CompareWithStored and MergeStored and checks their status, report, message, and whether the
 * bytes the configuration saves have changed. Reports are matched entry by entry with checkReport,
 * where an entry ending in an ellipsis only fixes its start. Binding faults are checked around
 * every compare, merge and copy, so keys and lines must still point at each other afterwards.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "cardpack/dll_load.h"
#include "cardpack/registry.h"
#include "cardpack/sablona.h"
#include "editing/keybinding.h"
#include "model/compare.h"
#include "model/storedcopy.h"
#include "tests/fixture/fixture.h"

using fixture::DumpFields;
using fixture::DumpKey;

// Line lists, so a failure names the first field that differs.
#define COMPARE_DUMPS(a, b) QCOMPARE(QString(a).split(u'\n'), QString(b).split(u'\n'))

namespace
{

// These key counts go as the two per-screen counts to every CompareWithStored, MergeStored and
// CompareWith call here; the layout rows of mergeLayout depend on them.
constexpr int MechKeys = 112; // keys on a screen of a mechanical console (type 2)
constexpr int PcKeys = 80;    // keys on a screen of a PC console (type 1)

// A single U+2026 character; checkReport treats an expected entry that ends in it as a prefix, and
// compares that prefix without the ellipsis.
const QString Ellipsis = QStringLiteral("\u2026");

// The two-sided binding of keys and lines, as the binding editor checks it.
QStringList bindingFaults(const TAPult &a) { return BindingFaults(a); }

// Builds a report section header by wrapping a language string in "--== " and " ==--"; expected
// reports use it with the same text numbers that the code under test loads.
QString title(int text)
{
    return QStringLiteral("--== ") + LoadStrDll(text) + QStringLiteral(" ==--");
}

// An expected entry ending in an ellipsis only fixes the entry's beginning.
void checkReport(const QStringList &actual, const QStringList &expected)
{
    // Walks the common length first, so a failure names the first entry that differs instead of
    // only reporting a size mismatch; the sizes are compared after the loop.
    for (int i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        if (expected[i].endsWith(Ellipsis)) {
            // For example, the expected entry "060: \r\nMenoKlavesy=\"\" …" becomes the head "060:
            // \r\nMenoKlavesy=\"\" ", and any actual entry starting with it passes.
            const QString head = expected[i].chopped(1);
            // QCOMPARE runs only on a mismatch, and on the same-length left part, so the failure
            // message shows the head that differs rather than the whole long entry.
            if (!actual[i].startsWith(head))
                QCOMPARE(actual[i].left(head.size()), head);
        } else {
            // Entries without an ellipsis must match exactly, including every "\r\n" inside the
            // multi-line key and line blocks.
            QCOMPARE(actual[i], expected[i]);
        }
    }
    // Checked last, so that an extra or missing trailing entry still fails after the shared
    // entries have matched.
    QCOMPARE(actual.size(), expected.size());
}

// The fixture with every key place filled, so that a merge writing all keys
// back changes nothing by creating keys.
std::unique_ptr<TAPult> fullFixture()
{
    // BuildFixture leaves some key places null; here each one gets a default TKlavesa, so the
    // "identical" scenario can report merged yet unchanged.
    auto a = fixture::BuildFixture();
    for (auto &p : a->Pulty)
        for (auto &k : p->Klavesy)
            if (!k)
                k = std::make_unique<TKlavesa>();
    return a;
}

// Reaches line j on board s of console c by plain dereference; the console, board and line must
// exist in the configuration passed in.
TLinka &lineOf(TAPult &a, int c, int s, int j)
{
    return *a.Pulty[c]->Dosky[s]->Linky[j];
}

// --- scenarios: changes to the current configuration (orig) or its stored copy (save) ---

void identical(TAPult &, TAPult &) {}

// The stored key that keyTakeOver puts on console 1 key 150; its values show up in speedDialEntry,
// e.g. ObsluhaKlavesy 12 as 0CH, Led 9 as 09H, CisloUcastnika 7 as 07H and TextColor 0x00FF00 as
// FF00H.
TKlavesa speedDialKey()
{
    TKlavesa k;
    k.MenoKlavesy = QStringLiteral("Hasiči 2");
    k.MenoLinky = QStringLiteral("Skratena volba");
    k.ObsluhaKlavesy = 12;
    k.CisloUcastnika = 7;
    k.Led = 9;
    // The dialled digits "150" are turned into code bytes by DialDigitsToCode and copied one by
    // one into SkratenaVolba.
    const QByteArray codes = DialDigitsToCode(QStringLiteral("150"));
    for (int i = 0; i < codes.size(); ++i)
        k.SkratenaVolba[i] = Byte(codes[i]);
    k.TextColor = 0x00FF00;
    return k;
}

// The current key 150 of console 1 is an empty filled place, so compare lists the stored key as a
// take-over ("<- ") and merge copies it in.
void keyTakeOver(TAPult &, TAPult &save)
{
    *save.Pulty[1]->Klavesy[150] = speedDialKey();
}

// Current key 5 of console 0 is configured; only CisloUcastnika differs (03H against 04H in
// keyConflictEntry), which makes both compare and merge report a conflict.
void keyConflict(TAPult &, TAPult &save)
{
    save.Pulty[0]->Klavesy[5]->CisloUcastnika = 4;
}

// The stored copy drops console 1 and lowers its count, giving the "[Orig=2; Save=1]" message in
// the expected report.
void countMismatch(TAPult &, TAPult &save)
{
    save.Pulty[1].reset();
    save.PocetPultov = 1;
}

// The stored copy's TypNumlinov 2 differs from the current 1, as the expected "[Orig=1; Save=2]"
// message shows.
void numlinMismatch(TAPult &, TAPult &save)
{
    save.TypNumlinov = 2;
}

// Fills the empty slot 5 of the stored copy with card TUL10, code 70, and a board UL10 with two
// lines that have no keys; compare shows CisloDosky FFH <- 46H, since 70 is 0x46.
void freeSlot(TAPult &, TAPult &save)
{
    save.SlotyDosiek[5] = {QStringLiteral("TUL10"), 70};
    auto d = std::make_unique<TDoska>();
    d->MenoDosky = QStringLiteral("UL10");
    d->CisloDosky = 70;
    d->PocetLiniek = 2;
    for (int j = 0; j < 2; ++j) {
        d->Linky[j] = std::make_unique<TLinka>();
        d->Linky[j]->MenoLinky = j ? QStringLiteral("UB") : QStringLiteral("MB");
        d->Linky[j]->CisloLinky = Byte(j);
    }
    // The board is placed in console 0 at the same index as the slot it fills.
    save.Pulty[0]->Dosky[5] = std::move(d);
}

// A bound key for the HTP line; the expected report shows its arguments 71 as KodDosky 47H and 20
// as NumLin 14H, and TypLinky 28 as 1CH.
std::unique_ptr<TKlavesa> htpKey()
{
    auto k = fixture::BoundKey(QStringLiteral("Tel 50"), 0, 4, 255, 71, 20);
    k->MenoLinky = QStringLiteral("E0-L4 - HTP");
    k->TypLinky = 28;
    return k;
}

void lineWithKey(TAPult &, TAPult &save)
{
    TLinka &l = lineOf(save, 0, 0, 4);
    l.MenoLinky = QStringLiteral("HTP");
    l.CisloLinky = 4;
    l.Klavesa = 50;
    save.Pulty[0]->Klavesy[50] = htpKey();
}

// Stored board 2 of console 1 is renamed while the current board keeps MB5; the expected board
// entry shows "MB5" against ["UB5"].
void boardConflict(TAPult &, TAPult &save)
{
    save.Pulty[1]->Dosky[2]->MenoDosky = QStringLiteral("UB5");
}

// Stored slot 3 names TUB5 with code 176, shown as B0H, against the current TAUT3 with code 10H.
void slotConflict(TAPult &, TAPult &save)
{
    save.SlotyDosiek[3] = {QStringLiteral("TUB5"), 176};
}

// The stored copy has the MB and UB lines on each other's keys.
void swappedKeys(TAPult &, TAPult &save)
{
    // The lines' key numbers are swapped and so are the key objects, so the stored copy has no
    // binding faults by itself.
    lineOf(save, 0, 0, 0).Klavesa = 1;
    lineOf(save, 0, 0, 1).Klavesa = 0;
    // Swapping the owning pointers moves each key together with its line, which keeps the copy
    // consistent.
    std::swap(save.Pulty[0]->Klavesy[0], save.Pulty[0]->Klavesy[1]);
}

// The stored copy has extended line 10 of the MD line on key 60 instead of 3.
void movedExtLine(TAPult &, TAPult &save)
{
    lineOf(save, 0, 1, 0).RLinky[10]->Klavesa = 60;
    // The key is copied to place 60 before place 3 is reset; in the other order, key 60 would copy
    // an empty key.
    save.Pulty[0]->Klavesy[60] = std::make_unique<TKlavesa>(*save.Pulty[0]->Klavesy[3]);
    save.Pulty[0]->Klavesy[3]->Reset();
}

// Take-overs in console 0, then a board that differs in console 1.
void conflictAfterTakeOvers(TAPult &orig, TAPult &save)
{
    // Runs three setups on one stored copy: two take-overs in console 0, then a board conflict in
    // console 1.
    freeSlot(orig, save);
    lineWithKey(orig, save);
    boardConflict(orig, save);
}

using Setup = void (*)(TAPult &orig, TAPult &save);

// The expected text of key 150, one "field=current marker stored end" line per field; the current
// side shows a default key. Compare passes "<- " and nothing, merge passes "[" and "]".
QString speedDialEntry(const QString &p, const QString &s)
{
    return QStringLiteral("150: \r\n"
                          "MenoKlavesy=\"\" {P}\"Hasiči 2\"{S}\r\n"
                          "HintKlavesy=\"\" {P}\"\"{S}\r\n"
                          "MSNcislo=FFFFFFFFFFFFFFFFFFFFFFFF {P}FFFFFFFFFFFFFFFFFFFFFFFF{S}\r\n"
                          "MSNpriznak=000000 {P}000000{S}\r\n"
                          "Volba=\"160\" {P}\"160\"{S}\r\n"
                          "SkratenaVolba= {P}1{S}\r\n"
                          "bitovyByte=07H {P}07H{S}\r\n"
                          "TypLinky=FFH {P}FFH{S}\r\n"
                          "KodDosky=FFH {P}FFH{S}\r\n"
                          "HWPozicDosky=FFH {P}FFH{S}\r\n"
                          "PozicLinky=FFH {P}FFH{S}\r\n"
                          "PozicRLinky=FFH {P}FFH{S}\r\n"
                          "ObsluhaKlavesy=01H {P}0CH{S}\r\n"
                          "NumLin=FFH {P}FFH{S}\r\n"
                          "Led=FFH {P}09H{S}\r\n"
                          "CisloUcastnika=FFH {P}07H{S}\r\n"
                          "TextColor=00H {P}FF00H{S}\r\n")
        .replace(QLatin1String("{P}"), p)
        .replace(QLatin1String("{S}"), s);
}

// Same form as speedDialEntry for key 050 and htpKey; the stored side carries the bound values,
// e.g. PozicLinky 04H and HWPozicDosky 00H.
QString htpKeyEntry(const QString &p, const QString &s)
{
    return QStringLiteral("050: \r\n"
                          "MenoKlavesy=\"\" {P}\"Tel 50\"{S}\r\n"
                          "HintKlavesy=\"\" {P}\"Hint Tel 50\"{S}\r\n"
                          "MSNcislo=FFFFFFFFFFFFFFFFFFFFFFFF {P}FFFFFFFFFFFFFFFFFFFFFFFF{S}\r\n"
                          "MSNpriznak=000000 {P}000000{S}\r\n"
                          "Volba=\"160\" {P}\"161\"{S}\r\n"
                          "SkratenaVolba= {P}{S}\r\n"
                          "bitovyByte=07H {P}05H{S}\r\n"
                          "TypLinky=FFH {P}1CH{S}\r\n"
                          "KodDosky=FFH {P}47H{S}\r\n"
                          "HWPozicDosky=FFH {P}00H{S}\r\n"
                          "PozicLinky=FFH {P}04H{S}\r\n"
                          "PozicRLinky=FFH {P}FFH{S}\r\n"
                          "ObsluhaKlavesy=01H {P}16H{S}\r\n"
                          "NumLin=FFH {P}14H{S}\r\n"
                          "Led=FFH {P}15H{S}\r\n"
                          "CisloUcastnika=FFH {P}FFH{S}\r\n"
                          "TextColor=00H {P}FFH{S}\r\n")
        .replace(QLatin1String("{P}"), p)
        .replace(QLatin1String("{S}"), s);
}

// A conflicting key appears in brackets in both modes; only the CisloUcastnika line differs, 03H
// against [04H].
const QString keyConflictEntry =
    QStringLiteral("005: \r\n"
                   "MenoKlavesy=\"Hasiči\" [\"Hasiči\"]\r\n"
                   "HintKlavesy=\"\" [\"\"]\r\n"
                   "MSNcislo=FFFFFFFFFFFFFFFFFFFFFFFF [FFFFFFFFFFFFFFFFFFFFFFFF]\r\n"
                   "MSNpriznak=000000 [000000]\r\n"
                   "Volba=\"160\" [\"160\"]\r\n"
                   "SkratenaVolba=A [A]\r\n"
                   "bitovyByte=07H [07H]\r\n"
                   "TypLinky=FFH [FFH]\r\n"
                   "KodDosky=FFH [FFH]\r\n"
                   "HWPozicDosky=FFH [FFH]\r\n"
                   "PozicLinky=FFH [FFH]\r\n"
                   "PozicRLinky=FFH [FFH]\r\n"
                   "ObsluhaKlavesy=0CH [0CH]\r\n"
                   "NumLin=FFH [FFH]\r\n"
                   "Led=05H [05H]\r\n"
                   "CisloUcastnika=03H [04H]\r\n"
                   "TextColor=00H [00H]\r\n");

// Saves through SaveToFile and reads the file back, so tests compare the exact bytes a save would
// write.
QByteArray savedBytes(const TAPult &a, const QString &fileName)
{
    a.SaveToFile(fileName);
    QFile f(fileName);
    // A file that cannot be opened gives a marker string instead of an empty array, so a failed
    // save is not mistaken for an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// A card holder standing in for the main window's card buttons.
struct Cards {
    // One card per slot, indexed by slot number; a null entry means the slot holds no card.
    std::array<std::unique_ptr<TCardOld>, BoardCount> cards;
    // SlotValid accepts slots below this limit; mergeCardsUnknownType lowers it to 7 so that slot
    // 20 is not touched.
    int validSlots = 13;

    // The three closures capture this, so the Cards object must outlive any use of the returned
    // hooks.
    TMergeCardHooks hooks()
    {
        TMergeCardHooks h;
        h.SlotValid = [this](int s) { return s < validSlots; };
        h.CardOfSlot = [this](int s) { return cards[s].get(); };
        // TakeCard keeps ownership in the array and returns the raw pointer, which stays valid
        // until the slot is replaced.
        h.TakeCard = [this](int s, std::unique_ptr<TCardOld> card) {
            cards[s] = std::move(card);
            return cards[s].get();
        };
        return h;
    }
};

} // namespace

// Registers the function-pointer type so the setup column can be added and fetched by QTest.
Q_DECLARE_METATYPE(Setup)

class TestCompare : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Counts the files handed out, so that each savedBytes call writes a fresh file (p0.orv,
    // p1.orv, ...) in the temporary directory.
    int files = 0;
    QString nextFile() { return dir.filePath(QStringLiteral("p%1.orv").arg(files++)); }

private slots:
    // Loads the language strings and checks that each text number used below is non-empty. An
    // empty string would let the expected and actual reports match vacuously.
    void initTestCase()
    {
        fixture::LoadLanguage();
        // Covers every text number used by the expected reports and warnings in these tests.
        for (int n : {206, 208, 209, 210, 211, 212, 215, 73, 74})
            QVERIFY2(!LoadStrDll(n).isEmpty(), qPrintable(QString::number(n)));
        QVERIFY(dir.isValid());
        // Every scenario starts from a configuration whose bindings hold.
        QCOMPARE(bindingFaults(*fixture::BuildFixture()), QStringList());
    }

    // "equal" is CompareWithStored's answer; "merged" is whether MergeStored applied the copy;
    // "changed" is whether the saved bytes differ afterwards.
    void scenarios_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<QStringList>("compareReport");
        QTest::addColumn<bool>("merged");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QStringList>("mergeReport");

        // Empty entries stand for the blank report lines around section headers and between
        // blocks.
        const QString e;
        const QString lineTakeOver = QStringLiteral("MenoLinky=\"nekonf\" <- \"HTP\"\r\n"
                                                    "CisloLinky=FFH <- 04H\r\n"
                                                    "Klavesa=FFH <- 32H\r\n"
                                                    "pocetRLiniek=00H <- 00H\r\n");
        // The count message is built from language text around the literal counts, so it follows
        // the loaded language.
        const QString counts = LoadStrDll(209) + QStringLiteral(" [Orig=2; Save=1]. ") + LoadStrDll(206);
        const QString numlin = QStringLiteral("Typ numlinov je rozny [Orig=1; Save=2]. ") + LoadStrDll(206);
        // A conflicting board shows its current values with the stored ones in brackets; here only
        // the name differs.
        const QString board = QStringLiteral("MenoDosky=\"MB5\" [\"UB5\"]\r\n"
                                             "CisloDosky=00H [00H]\r\n"
                                             "pocetLiniek=00H [00H]\r\n");
        // Slot codes are printed in hexadecimal, with the current value in parentheses as (10)H
        // and the stored one as (B0H).
        const QString slot =
            LoadStrDll(211) + QStringLiteral(" 3 [Orig=\"TAUT3\"(10)H, Save=\"TUB5\"(B0H)].");
        // Board take-over for slot 5: the name and the number 46H (70) come from the stored board,
        // and the line count goes from 00H to 02H.
        const QString boardTakeOver = QStringLiteral("MenoDosky=\"\" <- \"UL10\"\r\n"
                                                     "CisloDosky=FFH <- 46H\r\n"
                                                     "pocetLiniek=00H <- 02H\r\n");
        // The MB line stays on key 00H while the stored copy has it on 01H, which is reported as a
        // conflict.
        const QString mbBroken = QStringLiteral("MenoLinky=\"MB\" [\"MB\"]\r\n"
                                                "CisloLinky=00H [00H]\r\n"
                                                "Klavesa=00H [01H]\r\n"
                                                "pocetRLiniek=00H [00H]\r\n");
        // The UB line is listed as a take-over from key 01H to 00H, which would clash with MB
        // staying on key 0.
        const QString ubTakeOver = QStringLiteral("MenoLinky=\"UB\" <- \"UB\"\r\n"
                                                  "CisloLinky=01H <- 01H\r\n"
                                                  "Klavesa=01H <- 00H\r\n"
                                                  "pocetRLiniek=00H <- 00H\r\n");
        const QString extBroken = QStringLiteral("MenoRLinky=\"PR. 0A\" [\"PR. 0A\"]\r\n"
                                                 "CisloRLinky=0AH [0AH]\r\n"
                                                 "Klavesa=03H [3CH]\r\n");
        // These key heads are used with the ellipsis, so only the start of each key block is
        // fixed.
        const QString key0 = QStringLiteral("000: \r\nMenoKlavesy=\"\" ");
        const QString key1 = QStringLiteral("001: \r\nMenoKlavesy=\"E0-H2 Výhybňa\" [\"Dispečer Ľubo\"]");
        const QString key1Reset = QStringLiteral("001: \r\nMenoKlavesy=\"\" ");
        const QString key60 = QStringLiteral("060: \r\nMenoKlavesy=\"\" ");
        const QString takeTitle = title(212);

        // Identical copies compare equal and merge without a change, because fullFixture already
        // filled every key place.
        QTest::newRow("identical") << Setup(identical) << true
                                   << QStringList{e, title(209), e, e, takeTitle, e} << true << false
                                   << QStringList{e, takeTitle, e};
        // A free key gets its take-over in both modes; compare marks it "<- " and merge puts the
        // stored values in brackets.
        QTest::newRow("key take-over")
            << Setup(keyTakeOver) << true
            << QStringList{e, title(209), e, e, takeTitle, e, speedDialEntry(QStringLiteral("<- "), e)}
            << true << true
            << QStringList{e, takeTitle, e, speedDialEntry(QStringLiteral("["), QStringLiteral("]"))};
        // A conflict makes compare unequal and refuses the merge, and the merge report repeats the
        // compare report.
        QTest::newRow("key conflict")
            << Setup(keyConflict) << false << QStringList{e, title(208), e, keyConflictEntry, e, takeTitle, e}
            << false << false << QStringList{e, title(208), e, keyConflictEntry, e, takeTitle, e};
        // Count and numlin mismatches end the merge report right after the message, so no
        // take-over section follows.
        QTest::newRow("count mismatch")
            << Setup(countMismatch) << false << QStringList{e, title(208), e, counts, e, takeTitle, e}
            << false << false << QStringList{e, title(208), e, counts};
        QTest::newRow("line-number type")
            << Setup(numlinMismatch) << false << QStringList{e, title(208), e, numlin, e, takeTitle, e}
            << false << false << QStringList{e, title(208), e, numlin};
        // The board take-over is listed only by compare; the merge report keeps just the take-over
        // header.
        QTest::newRow("free slot") << Setup(freeSlot) << true
                                   << QStringList{e, title(209), e, e, takeTitle, e, boardTakeOver} << true
                                   << true << QStringList{e, takeTitle, e};
        // The line take-over comes before the key take-over in the compare report; the merge
        // report lists only the key.
        QTest::newRow("line with key")
            << Setup(lineWithKey) << true << QStringList{e,
                                                         title(209),
                                                         e,
                                                         e,
                                                         takeTitle,
                                                         e,
                                                         lineTakeOver,
                                                         htpKeyEntry(QStringLiteral("<- "), e)}
            << true << true
            << QStringList{e, takeTitle, e, htpKeyEntry(QStringLiteral("["), QStringLiteral("]"))};
        // Board and slot conflicts also stop the merge report after the conflict.
        QTest::newRow("board conflict")
            << Setup(boardConflict) << false << QStringList{e, title(208), e, board, e, takeTitle, e} << false
            << false << QStringList{e, title(208), e, board};
        QTest::newRow("slot conflict")
            << Setup(slotConflict) << false << QStringList{e, title(208), e, slot, e, takeTitle, e} << false
            << false << QStringList{e, title(208), e, slot};
        // What a merge took over before its conflict is not kept.
        QTest::newRow("conflict after take-overs")
            << Setup(conflictAfterTakeOvers) << false << QStringList{e,
                                                                     title(208),
                                                                     e,
                                                                     board,
                                                                     e,
                                                                     takeTitle,
                                                                     e,
                                                                     lineTakeOver,
                                                                     boardTakeOver,
                                                                     htpKeyEntry(QStringLiteral("<- "), e)}
            << false << false << QStringList{e, title(208), e, board};
        // Taking the stored keys over would leave the MB line on a key that
        // names the UB line: refused in both modes.
        QTest::newRow("swapped keys")
            << Setup(swappedKeys) << false
            << QStringList{e,         title(208), e,          mbBroken,        key1 + Ellipsis,     e,
                           takeTitle, e,          ubTakeOver, key0 + Ellipsis, key1Reset + Ellipsis}
            << false << false << QStringList{e, title(208), e, mbBroken,        key1 + Ellipsis,
                                             e, takeTitle,  e, key0 + Ellipsis, key1Reset + Ellipsis};
        // An extended line keeps its key while the stored copy moves the key:
        // the line would point at a reset key.
        QTest::newRow("moved extended line")
            << Setup(movedExtLine) << false
            << QStringList{e, title(208), e, extBroken, key60 + Ellipsis, e, takeTitle, e, key60 + Ellipsis}
            << false << false
            << QStringList{e, title(208), e, extBroken, key60 + Ellipsis, e, takeTitle, e, key60 + Ellipsis};
    }

    // Compares, then merges the same pair, checking that compare never alters the configuration
    // and that a refused merge leaves it byte for byte as before.
    void scenarios()
    {
        QFETCH(Setup, setup);
        QFETCH(bool, equal);
        QFETCH(QStringList, compareReport);
        QFETCH(bool, merged);
        QFETCH(bool, changed);
        QFETCH(QStringList, mergeReport);

        auto orig = fullFixture();
        std::unique_ptr<TAPult> stored;
        // The program path is passed so the stored copy carries it, as StoreConfiguration does in
        // storeKeepsItsOwnCopy.
        QVERIFY(StoreConfiguration(stored, orig.get(), orig->CestaProgramu));
        setup(*orig, *stored);
        // The altered copy must have whole bindings on its own, so any refusal comes from
        // combining it with the current configuration.
        QCOMPARE(bindingFaults(*stored), QStringList());

        // A field dump and a saved-bytes snapshot, taken before any call, are compared after
        // compare and after a refused merge.
        const QString before = DumpFields(*orig);
        const QByteArray bytesBefore = savedBytes(*orig, nextFile());

        const TStoredCompare c = CompareWithStored(orig.get(), stored.get(), MechKeys, PcKeys);
        QCOMPARE(c.Status, TStoredCopyStatus::Done);
        QCOMPARE(c.Equal, equal);
        checkReport(c.Report, compareReport);
        // The message is a language text only when the copies are equal; otherwise it stays empty.
        QCOMPARE(c.Message, equal ? LoadStrDll(215) : QString());
        // Comparing leaves the configuration exactly as it was.
        QCOMPARE(savedBytes(*orig, nextFile()), bytesBefore);
        COMPARE_DUMPS(DumpFields(*orig), before);

        // Merges the same stored copy that was just compared, so compare must have left both sides
        // as they were.
        const TStoredMerge m = MergeStored(orig.get(), stored.get(), MechKeys, PcKeys);
        QCOMPARE(m.Status, TStoredCopyStatus::Done);
        QCOMPARE(m.Merged, merged);
        QCOMPARE(m.Changed, changed);
        checkReport(m.Report, mergeReport);
        // Bindings must hold after every merge, whether it was applied or refused.
        QCOMPARE(bindingFaults(*orig), QStringList());
        // A refused merge must restore the configuration fully, including take-overs listed before
        // the conflict (see "conflict after take-overs").
        if (!merged) {
            QCOMPARE(m.Message, QString());
            QCOMPARE(savedBytes(*orig, nextFile()), bytesBefore);
            COMPARE_DUMPS(DumpFields(*orig), before);
            return;
        }
        QCOMPARE(m.Message, LoadStrDll(210));
        // "changed" is checked against a fresh save, so it reflects every field the file holds.
        QCOMPARE(savedBytes(*orig, nextFile()) != bytesBefore, changed);
        // Merged once, the stored copy has nothing more to give.
        QStringList again;
        // A second compare after the merge lists only the empty take-over section, with nothing
        // left to take over.
        QVERIFY(CompareWith(*orig, *stored, MechKeys, PcKeys, false, &again));
        QCOMPARE(again, (QStringList{QString(), title(212), QString()}));
    }

    // What each take-over put into the current configuration.
    void mergeTakesOver()
    {
        // Applies three take-overs at once to check the merged values themselves, not just the
        // report.
        auto orig = fullFixture();
        std::unique_ptr<TAPult> stored;
        StoreConfiguration(stored, orig.get(), QString());
        keyTakeOver(*orig, *stored);
        freeSlot(*orig, *stored);
        lineWithKey(*orig, *stored);
        // Keeps the raw pointer, so the merge can be checked to write into the existing key object
        // instead of replacing it.
        TKlavesa *key150 = orig->Pulty[1]->Klavesy[150].get();

        const TStoredMerge m = MergeStored(orig.get(), stored.get(), MechKeys, PcKeys);
        QVERIFY(m.Merged);
        // The objects the windows may hold stay; they take the new values.
        QCOMPARE(orig->Pulty[1]->Klavesy[150].get(), key150);
        // DumpKey compares every field of the merged key with the key that was stored.
        QCOMPARE(DumpKey(*key150), DumpKey(speedDialKey()));
        QCOMPARE(orig->SlotyDosiek[5].Meno, QStringLiteral("TUL10"));
        QCOMPARE(orig->SlotyDosiek[5].Kod, Byte(70));
        const TDoska &d = *orig->Pulty[0]->Dosky[5];
        QCOMPARE(d.MenoDosky, QStringLiteral("UL10"));
        QCOMPARE(d.CisloDosky, Byte(70));
        QCOMPARE(d.PocetLiniek, Byte(2));
        // Lines without a key are placed, not taken over.
        QCOMPARE(d.Linky[0]->MenoLinky, NekonfName);
        // The stored MB and UB lines had no key, so the merged board gets unconfigured lines
        // (NekonfName) in their places.
        QCOMPARE(d.Linky[1]->MenoLinky, NekonfName);
        const TLinka &htp = lineOf(*orig, 0, 0, 4);
        QCOMPARE(htp.MenoLinky, QStringLiteral("HTP"));
        QCOMPARE(htp.CisloLinky, Byte(4));
        // The HTP line keeps its key 50, and key 50 holds all the fields of htpKey.
        QCOMPARE(htp.Klavesa, Byte(50));
        QCOMPARE(DumpKey(*orig->Pulty[0]->Klavesy[50]), DumpKey(*htpKey()));
        QCOMPARE(bindingFaults(*orig), QStringList());
    }

    // Keys are written back with every place filled; the console takes the
    // stored type and screen count where the stored one shows more keys.
    void mergeLayout_data()
    {
        // Each row sets console 1's type and screen count in both copies and gives the expected
        // result after the merge.
        QTest::addColumn<int>("origType");
        QTest::addColumn<int>("origScreens");
        QTest::addColumn<int>("saveType");
        QTest::addColumn<int>("saveScreens");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("screens");

        // Two screens of type 2 against one: the stored count wins.
        QTest::newRow("more screens") << 2 << 1 << 2 << 2 << 2 << 2;
        QTest::newRow("fewer screens kept") << 2 << 2 << 2 << 1 << 2 << 2;
        // An unconnected console (type 0) takes the stored type 1 and its three screens.
        QTest::newRow("not connected takes the type") << 0 << 1 << 1 << 3 << 1 << 3;
        // A connected type 2 console keeps its type even though the stored one is type 1, but
        // takes the stored screen count of 2.
        QTest::newRow("connected keeps its type") << 2 << 1 << 1 << 2 << 2 << 2;
        // Three screens instead of two still give 2 here, matching the row's "no more keys".
        QTest::newRow("more screens, no more keys") << 2 << 2 << 2 << 3 << 2 << 2;
    }

    void mergeLayout()
    {
        QFETCH(int, origType);
        QFETCH(int, origScreens);
        QFETCH(int, saveType);
        QFETCH(int, saveScreens);
        QFETCH(int, type);
        QFETCH(int, screens);

        // Uses BuildFixture rather than fullFixture, so console 0 starts with empty key places.
        auto orig = fixture::BuildFixture();
        std::unique_ptr<TAPult> stored;
        StoreConfiguration(stored, orig.get(), QString());
        orig->Pulty[1]->TypPultu = Byte(origType);
        orig->Pulty[1]->PocetObrazoviek = Byte(origScreens);
        stored->Pulty[1]->TypPultu = Byte(saveType);
        stored->Pulty[1]->PocetObrazoviek = Byte(saveScreens);

        const TStoredMerge m = MergeStored(orig.get(), stored.get(), MechKeys, PcKeys);
        QVERIFY(m.Merged);
        QCOMPARE(int(orig->Pulty[1]->TypPultu), type);
        QCOMPARE(int(orig->Pulty[1]->PocetObrazoviek), screens);
        // The returned layout holds the same type and screen count as the console after the merge.
        QCOMPARE(int(m.Layout[1].TypPultu), type);
        QCOMPARE(int(m.Layout[1].PocetObrazoviek), screens);
        // Console 0 keeps the fixture's type 1 with three screens, since both copies agree on it.
        QCOMPARE(int(m.Layout[0].TypPultu), 1);
        QCOMPARE(int(m.Layout[0].PocetObrazoviek), 3);
        // After the merge every key place of console 0 exists, even those that were null.
        for (int k = 0; k < KeyCount; ++k)
            QVERIFY(orig->Pulty[0]->Klavesy[k]);
        // The fixture's console 0 had empty key places: filling them is a change.
        QVERIFY(m.Changed);
    }

    // A current configuration lacking a console the stored copy has gets it
    // only by a merge.
    void missingConsole()
    {
        // The stored copy has console 1; the current configuration loses it afterwards.
        auto orig = fixture::BuildFixture();
        std::unique_ptr<TAPult> stored;
        StoreConfiguration(stored, orig.get(), QString());
        orig->Pulty[1].reset();
        const QByteArray bytes = orig->ProjectText();

        const TStoredCompare c = CompareWithStored(orig.get(), stored.get(), MechKeys, PcKeys);
        // A console that only the stored copy has counts as equal in compare, and compare does not
        // create it.
        QVERIFY(c.Equal);
        QVERIFY(!orig->Pulty[1]);
        QCOMPARE(orig->ProjectText(), bytes);

        // The merge creates console 1 from the stored copy, with its type 2 and the line on board
        // 1 bound to key 100.
        const TStoredMerge m = MergeStored(orig.get(), stored.get(), MechKeys, PcKeys);
        QVERIFY(m.Merged);
        QVERIFY(m.Changed);
        QVERIFY(orig->Pulty[1]);
        QCOMPARE(int(orig->Pulty[1]->TypPultu), 2);
        QCOMPARE(lineOf(*orig, 1, 1, 2).Klavesa, Byte(100));
        QCOMPARE(DumpKey(*orig->Pulty[1]->Klavesy[100]), DumpKey(*stored->Pulty[1]->Klavesy[100]));
        QCOMPARE(bindingFaults(*orig), QStringList());
    }

    // Null inputs give a status instead of a result: no stored copy, or no current configuration,
    // with empty reports and nothing changed.
    void withoutStoredCopy()
    {
        auto orig = fixture::BuildFixture();
        const QString before = DumpFields(*orig);

        const TStoredCompare c = CompareWithStored(orig.get(), nullptr, MechKeys, PcKeys);
        QCOMPARE(c.Status, TStoredCopyStatus::NoStoredCopy);
        QVERIFY(!c.Equal);
        QVERIFY(c.Report.isEmpty());
        QVERIFY(c.Message.isEmpty());
        const TStoredMerge m = MergeStored(orig.get(), nullptr, MechKeys, PcKeys);
        QCOMPARE(m.Status, TStoredCopyStatus::NoStoredCopy);
        QVERIFY(!m.Merged);
        QVERIFY(!m.Changed);
        QVERIFY(m.Report.isEmpty());
        COMPARE_DUMPS(DumpFields(*orig), before);

        QCOMPARE(CompareWithStored(nullptr, orig.get(), MechKeys, PcKeys).Status,
                 TStoredCopyStatus::NoConfiguration);
        QCOMPARE(MergeStored(nullptr, orig.get(), MechKeys, PcKeys).Status,
                 TStoredCopyStatus::NoConfiguration);
        std::unique_ptr<TAPult> stored;
        // Storing a null configuration fails and leaves the unique_ptr empty.
        QVERIFY(!StoreConfiguration(stored, nullptr, QStringLiteral("/opt/kelvara/kelvara")));
        QVERIFY(!stored);
    }

    // The stored copy is deep: later edits, including removing a console, do not reach it.
    void storeKeepsItsOwnCopy()
    {
        auto orig = fixture::BuildFixture();
        std::unique_ptr<TAPult> stored;
        QVERIFY(StoreConfiguration(stored, orig.get(), QStringLiteral("/opt/kelvara/kelvara")));
        QCOMPARE(stored->CestaProgramu, QStringLiteral("/opt/kelvara/kelvara"));
        const QString copy = DumpFields(*stored);

        // Later edits of the current configuration do not reach the copy.
        orig->Pulty[0]->Klavesy[0]->MenoKlavesy = QStringLiteral("changed");
        lineOf(*orig, 0, 0, 0).Klavesa = 7;
        orig->Pulty[1].reset();
        COMPARE_DUMPS(DumpFields(*stored), copy);

        // A second store replaces the copy and keeps the object.
        const TAPult *object = stored.get();
        // A second store reuses the same object and copies the current state into it; the path
        // given here does not replace the one stored first.
        QVERIFY(StoreConfiguration(stored, orig.get(), QStringLiteral("/other")));
        QCOMPARE(stored.get(), object);
        QCOMPARE(stored->CestaProgramu, QStringLiteral("/opt/kelvara/kelvara"));
        QVERIFY(!stored->Pulty[1]);
        QCOMPARE(stored->Pulty[0]->Klavesy[0]->MenoKlavesy, QStringLiteral("changed"));
        QCOMPARE(lineOf(*stored, 0, 0, 0).Klavesa, Byte(7));
    }

    // Only compare onto a free key marks the stored side "<- "; every other case uses brackets,
    // and a bound key gives false.
    void compareReportOfKeys_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::addColumn<bool>("origConfigured");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("marker");

        QTest::newRow("compare onto a free key") << false << false << true << QStringLiteral("<- ");
        QTest::newRow("merge onto a free key") << true << false << true << QStringLiteral("[");
        QTest::newRow("compare onto a bound key") << false << true << false << QStringLiteral("[");
        QTest::newRow("merge onto a bound key") << true << true << false << QStringLiteral("[");
    }

    // Calls CompareReport for one key pair, checks selected report lines, and checks that the key
    // changes only in a merge onto a free key.
    void compareReportOfKeys()
    {
        QFETCH(bool, merge);
        QFETCH(bool, origConfigured);
        QFETCH(bool, result);
        QFETCH(QString, marker);

        TKlavesa key;
        if (origConfigured)
            key = *fixture::BoundKey(QStringLiteral("Mine"), 3, 1, 255, 16, 9);
        const TKlavesa before = key;
        TKlavesa save = *fixture::BoundKey(QStringLiteral("Theirs"), 2, 0, 255, 0, 8);
        // Digits 9 and 7: the text stops at the first F, after the 9.
        save.SkratenaVolba[0] = 0x9F;
        // Each byte holds two digits; the text stops at the first F nibble.
        save.SkratenaVolba[1] = 0x7F;
        // As a 32-bit value, -16777201 is 0xFF00000F, printed as FF00000FH.
        save.TextColor = -16777201;
        // Only the first byte is set; the other bytes stay FF, giving "12FFFFFFFFFFFFFFFFFFFFFF".
        save.MSNcislo[0] = 0x12;
        // Three flag bytes print as two hex digits each: "010203".
        save.MSNpriznak = {1, 2, 3};

        QString text;
        QCOMPARE(CompareReport(key, 77, save, merge, text), result);
        const QString end = marker == QStringLiteral("[") ? QStringLiteral("]") : QString();
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 19); // the head, 17 lines, and nothing after the last line end
        QCOMPARE(lines[0], QStringLiteral("077: "));
        QCOMPARE(lines[1],
                 QStringLiteral("MenoKlavesy=\"%1\" %2\"Theirs\"%3").arg(before.MenoKlavesy, marker, end));
        QCOMPARE(lines[3], QStringLiteral("MSNcislo=FFFFFFFFFFFFFFFFFFFFFFFF ") + marker +
                               QStringLiteral("12FFFFFFFFFFFFFFFFFFFFFF") + end);
        QCOMPARE(lines[4], QStringLiteral("MSNpriznak=000000 ") + marker + QStringLiteral("010203") + end);
        QCOMPARE(lines[6], QStringLiteral("SkratenaVolba= ") + marker + QStringLiteral("9") + end);
        // The configured key was bound with 3 as its first position, printed 03H; an unconfigured
        // key prints FFH. The stored side shows 02H.
        QCOMPARE(lines[10],
                 QStringLiteral("HWPozicDosky=%1H ").arg(QLatin1String(origConfigured ? "03" : "FF")) +
                     marker + QStringLiteral("02H") + end);
        QCOMPARE(lines[17], QStringLiteral("TextColor=%1H %2FF00000FH%3")
                                .arg(QLatin1String(origConfigured ? "FF" : "00"), marker, end));
        QVERIFY(lines[18].isEmpty());
        // Only a merge onto a free key copies the stored key; a bound key stays as it was in both
        // modes.
        if (merge && result)
            QCOMPARE(DumpKey(key), DumpKey(save));
        else
            QCOMPARE(DumpKey(key), DumpKey(before));
    }

    void compareReportWithoutText_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::newRow("compare") << false;
        QTest::newRow("merge") << true;
    }

    // An unconfigured stored key, or one bound as the current key, gives no text.
    void compareReportWithoutText()
    {
        // Two cases give true without text: an empty stored key, and a stored key bound like the
        // current one but differing in name and Led.
        QFETCH(bool, merge);
        TKlavesa key = *fixture::BoundKey(QStringLiteral("Mine"), 3, 1, 255, 16, 9);
        const TKlavesa before = key;
        QString text = QStringLiteral("kept");
        QVERIFY(CompareReport(key, 1, TKlavesa(), merge, text));
        // The text is not cleared when there is nothing to report, so the caller's earlier content
        // stays.
        QCOMPARE(text, QStringLiteral("kept"));
        QCOMPARE(DumpKey(key), DumpKey(before));

        TKlavesa renamed = key;
        renamed.MenoKlavesy = QStringLiteral("Renamed");
        renamed.Led = 99;
        QVERIFY(CompareReport(key, 1, renamed, merge, text));
        QCOMPARE(text, QStringLiteral("kept"));
        // In merge mode the renamed key is taken over, Led included; compare leaves the key
        // untouched.
        QCOMPARE(DumpKey(key), DumpKey(merge ? renamed : before));
    }

    // A null list is ignored, and an empty string is appended like any other line.
    void appendReportLine()
    {
        AppendReportLine(nullptr, QStringLiteral("nowhere"));
        QStringList list;
        AppendReportLine(&list, QStringLiteral("a"));
        AppendReportLine(&list, QString());
        QCOMPARE(list, (QStringList{QStringLiteral("a"), QString()}));
        // Without a list the comparison still answers.
        auto orig = fixture::BuildFixture();
        std::unique_ptr<TAPult> stored;
        StoreConfiguration(stored, orig.get(), QString());
        keyConflict(*orig, *stored);
        // CompareWith still gives its answer, false for this conflict, when no report list is
        // given.
        QVERIFY(!CompareWith(*orig, *stored, MechKeys, PcKeys, false, nullptr));
    }

    void cloneCopiesEverything()
    {
        auto orig = fixture::BuildFixture();
        // A place beyond the count is kept as well.
        lineOf(*orig, 0, 1, 2).RLinky[200] = std::make_unique<TRLinka>();
        // CloneConfiguration copies the extended line placed beyond its count as well, into new
        // objects rather than shared ones.
        const auto copy = CloneConfiguration(*orig);
        COMPARE_DUMPS(DumpFields(*copy), DumpFields(*orig));
        QVERIFY(lineOf(*copy, 0, 1, 2).RLinky[200]);
        QVERIFY(copy->Pulty[0]->Klavesy[0].get() != orig->Pulty[0]->Klavesy[0].get());
    }

    // Merges a UL10 board into slot 5 and then lets MergeCards build the cards through the Cards
    // hooks.
    void mergeCards()
    {
        auto orig = fixture::BuildFixture();
        std::unique_ptr<TAPult> stored;
        StoreConfiguration(stored, orig.get(), QString());
        freeSlot(*orig, *stored);
        // The stored UB line gets key 60 with a matching key, so the merged card has a named line
        // to take over.
        stored->Pulty[0]->Dosky[5]->Linky[1]->MenoLinky = QStringLiteral("E0-L1 - UB");
        stored->Pulty[0]->Dosky[5]->Linky[1]->Klavesa = 60;
        auto key = fixture::BoundKey(QStringLiteral("UB 60"), 5, 1, 255, 70, 30);
        key->MenoLinky = QStringLiteral("E0-H5 - E0-L1 - UB");
        key->TypLinky = 26;
        stored->Pulty[0]->Klavesy[60] = std::move(key);
        QVERIFY(MergeStored(orig.get(), stored.get(), MechKeys, PcKeys).Merged);
        // Only slots whose cards the package has.
        for (int s = 2; s < 5; ++s)
            orig->SlotyDosiek[s] = {};

        Cards cards;
        // A card already in slot 0 must be kept as the same object and only get its line names.
        cards.cards[0] = Registry::CreateCard(QStringLiteral("TUL10Card"));
        TCardOld *first = cards.cards[0].get();
        const auto fresh = Registry::CreateCard(QStringLiteral("TUL10Card"));
        QVERIFY(fresh->GetNameLin(0) != QStringLiteral("MB"));

        // Slot 1 gets a new T4W5Card and slot 5 a new TUL10Card, and neither raises a warning.
        const TMergeCards r = MergeCards(*orig, cards.hooks());
        QCOMPARE(r.Warnings, QStringList());
        QVERIFY(r.Changed);
        QCOMPARE(cards.cards[0].get(), first);
        QVERIFY(cards.cards[1]);
        QCOMPARE(cards.cards[1]->ClassName(), QStringLiteral("T4W5Card"));
        QVERIFY(cards.cards[5]);
        QCOMPARE(cards.cards[5]->ClassName(), QStringLiteral("TUL10Card"));
        QCOMPARE(orig->SlotyDosiek[5].Meno, QStringLiteral("TUL10"));
        QCOMPARE(orig->SlotyDosiek[5].Kod, cards.cards[5]->GetCardNum(orig->TypSystemu));
        // The slot code is set from the new card's number for the system type (71), replacing the
        // 70 merged from the stored copy.
        QCOMPARE(orig->SlotyDosiek[5].Kod, Byte(71));
        // Line names without their position part.
        QCOMPARE(cards.cards[5]->GetNameLin(1), QStringLiteral("UB"));
        QCOMPARE(cards.cards[0]->GetNameLin(0), QStringLiteral("MB"));
        // Card line names come from the configuration's lines, with the position part of each name
        // dropped.
        QCOMPARE(cards.cards[0]->GetNameLin(3), QStringLiteral("KONF"));
    }

    // Slots naming cards the package lacks get warnings and no card, and their slot entries are
    // left as they were.
    void mergeCardsUnknownType()
    {
        auto orig = fixture::BuildFixture();
        orig->SlotyDosiek[6] = {QStringLiteral("TXYZ"), 99};
        orig->SlotyDosiek[20] = {QStringLiteral("TXYZ"), 99}; // not a valid slot: left alone
        Cards cards;
        cards.validSlots = 7;
        const auto fresh = Registry::CreateCard(QStringLiteral("TUL10Card"));

        const TMergeCards r = MergeCards(*orig, cards.hooks());
        // Slots 2, 3, 4 and 6 name cards the package does not have.
        QCOMPARE(r.Warnings.size(), 4);
        // Each warning is language text, the slot's card name, then another language text; the
        // first is slot 2 with TMB5.
        QCOMPARE(r.Warnings[0], LoadStrDll(73) + QStringLiteral(" TMB5 ") + LoadStrDll(74));
        QCOMPARE(r.Warnings[3], LoadStrDll(73) + QStringLiteral(" TXYZ ") + LoadStrDll(74));
        // Slot 6 (unknown) and slot 20 (past validSlots) get no card.
        QVERIFY(!cards.cards[6]);
        QVERIFY(!cards.cards[20]);
        QCOMPARE(orig->SlotyDosiek[6].Meno, QStringLiteral("TXYZ"));
        QCOMPARE(orig->SlotyDosiek[6].Kod, Byte(99));
        // The cards that could be made are there; they are given no line names.
        QVERIFY(r.Changed);
        QVERIFY(cards.cards[0]);
        QVERIFY(cards.cards[1]);
        // Cards made in this run keep the default line names of a fresh card.
        QCOMPARE(cards.cards[0]->GetNameLin(0), fresh->GetNameLin(0));
    }

    // CardLineName drops everything up to and including the first " - ", so only the first
    // position part goes.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cardLine");
        QTest::newRow("position") << QStringLiteral("E0-L0 - MB") << QStringLiteral("MB");
        QTest::newRow("first dash only")
            << QStringLiteral("E0-L1 - E0-L0 - Pr. 01") << QStringLiteral("E0-L0 - Pr. 01");
        QTest::newRow("no dash") << QStringLiteral("HLS") << QStringLiteral("HLS");
        // A name ending in " - " leaves nothing after the separator, so the result is empty.
        QTest::newRow("dash at the end") << QStringLiteral("MB - ") << QString();
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, cardLine);
        QCOMPARE(CardLineName(name), cardLine);
        // Both examples fit replacing the first letter with T and appending "Card".
        QCOMPARE(MergedCardClassName(QStringLiteral("TUL10")), QStringLiteral("TUL10Card"));
        QCOMPARE(MergedCardClassName(QStringLiteral("X4W5")), QStringLiteral("T4W5Card"));
    }

    // Each row gives the keys the copy resets in the target and the number of target lines it
    // releases.
    void copyPult_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        QTest::addColumn<QList<int>>("resetKeys");
        QTest::addColumn<int>("releasedLines");

        // Key 100 of console 1 was on the HLS line that console 0 leaves unbound.
        QTest::newRow("0 to 1") << 0 << 1 << QList<int>{100} << 0;
        // Console 1 binds none of console 0's keys 0..10: MB, UB, KONF, MD
        // (253) with its extended lines 1 and 10, MM with extended line 8.
        QTest::newRow("1 to 0") << 1 << 0 << QList<int>{} << 8;
    }

    // After CopyPult, the source must be unchanged, and each target key must be reset, copied from
    // the source, or kept from the old target.
    void copyPult()
    {
        QFETCH(int, source);
        QFETCH(int, target);
        QFETCH(QList<int>, resetKeys);
        QFETCH(int, releasedLines);

        auto a = fixture::BuildFixture();
        const auto before = CloneConfiguration(*a);
        const TCopyPult r = CopyPult(a.get(), source, target);
        QVERIFY(r.Copied);
        QCOMPARE(r.ResetKeys, resetKeys);
        QCOMPARE(r.ReleasedLines, releasedLines);
        QCOMPARE(bindingFaults(*a), QStringList());

        const TPult &s = *a->Pulty[source];
        const TPult &t = *a->Pulty[target];
        const TPult &old = *before->Pulty[target];
        // Only dump lines that belong to the source console are compared, since the target's lines
        // are meant to change.
        COMPARE_DUMPS(
            DumpFields(*a).split(u'\n').filter(QStringLiteral("Pulty[%1]").arg(source)).join(u'\n'),
            DumpFields(*before).split(u'\n').filter(QStringLiteral("Pulty[%1]").arg(source)).join(u'\n'));
        // Order of the cases: keys named as reset first, then source keys, then the target's old
        // keys, otherwise the place stays null.
        for (int k = 0; k < KeyCount; ++k) {
            if (resetKeys.contains(k))
                QCOMPARE(DumpKey(*t.Klavesy[k]), DumpKey(TKlavesa()));
            else if (s.Klavesy[k])
                QCOMPARE(DumpKey(*t.Klavesy[k]), DumpKey(*s.Klavesy[k]));
            else if (old.Klavesy[k])
                QCOMPARE(DumpKey(*t.Klavesy[k]), DumpKey(*old.Klavesy[k]));
            else
                QVERIFY(!t.Klavesy[k]);
        }
        // Boards the source has are copied by name and line count; the target's other boards stay
        // as they were.
        for (int b = 0; b < BoardCount; ++b) {
            if (s.Dosky[b]) {
                QVERIFY(t.Dosky[b]);
                QCOMPARE(t.Dosky[b]->MenoDosky, s.Dosky[b]->MenoDosky);
                QCOMPARE(t.Dosky[b]->PocetLiniek, s.Dosky[b]->PocetLiniek);
            } else {
                // Boards only the target has stay.
                QCOMPARE(bool(t.Dosky[b]), bool(old.Dosky[b]));
                if (old.Dosky[b])
                    QCOMPARE(t.Dosky[b]->MenoDosky, old.Dosky[b]->MenoDosky);
            }
        }
        // The copy leaves the target's own type, screen count, FNGSMR and which phone list entries
        // exist.
        QCOMPARE(t.TypPultu, old.TypPultu);
        QCOMPARE(t.PocetObrazoviek, old.PocetObrazoviek);
        QCOMPARE(t.FNGSMR, old.FNGSMR);
        for (int i = 0; i < PhoneCount; ++i)
            QCOMPARE(bool(t.TelZoznam[i]), bool(old.TelZoznam[i]));
    }

    // A board only the target has keeps its line, but not a key the copy gave
    // to another line.
    void copyPultReleasesTargetLine()
    {
        // Adds board 6 to console 1 with an MB line on key 0, and binds key 0 to it.
        auto a = fixture::BuildFixture();
        auto d = std::make_unique<TDoska>();
        d->MenoDosky = QStringLiteral("UL10");
        d->CisloDosky = 71;
        d->PocetLiniek = 1;
        d->Linky[0] = std::make_unique<TLinka>();
        d->Linky[0]->MenoLinky = QStringLiteral("MB");
        d->Linky[0]->CisloLinky = 0;
        d->Linky[0]->Klavesa = 0;
        a->Pulty[1]->Dosky[6] = std::move(d);
        a->SlotyDosiek[6] = {QStringLiteral("TUL10"), 71};
        auto key = fixture::BoundKey(QStringLiteral("Own"), 6, 0, 255, 71, 40);
        key->MenoLinky = QStringLiteral("E0-L6 - MB");
        key->TypLinky = 2;
        a->Pulty[1]->Klavesy[0] = std::move(key);
        QCOMPARE(bindingFaults(*a), QStringList());

        // Copying console 0 gives key 0 to console 0's own line, so board 6's MB line loses its
        // key but keeps its name.
        const TCopyPult r = CopyPult(a.get(), 0, 1);
        QVERIFY(r.Copied);
        QCOMPARE(bindingFaults(*a), QStringList());
        QCOMPARE(lineOf(*a, 1, 6, 0).Klavesa, Byte(255));
        QCOMPARE(lineOf(*a, 1, 6, 0).MenoLinky, QStringLiteral("MB"));
        QCOMPARE(lineOf(*a, 1, 0, 0).Klavesa, Byte(0));
        QCOMPARE(a->Pulty[1]->Klavesy[0]->MenoKlavesy, QStringLiteral("Dispečer Ľubo"));
        // The single released line is board 6's MB.
        QCOMPARE(r.ReleasedLines, 1);
    }

    // The copy gives the target's line 4 the source's SL line, which has no
    // extended lines: the target's MM extended line past that count and its
    // key go with it, since Save would write neither.
    void copyPultTakesExtendedLinesPastTheCount()
    {
        auto a = fixture::BuildFixture();
        auto mm = std::make_unique<TLinka>();
        mm->MenoLinky = QStringLiteral("E0-L1 - MM-4");
        mm->CisloLinky = 11;
        mm->Klavesa = 253;
        mm->PocetRLiniek = 16;
        mm->RLinky[8] = std::make_unique<TRLinka>();
        mm->RLinky[8]->MenoRLinky = QStringLiteral("E0-L1 - MM-4 - Disp. 2");
        mm->RLinky[8]->CisloRLinky = 8;
        mm->RLinky[8]->Klavesa = 111;
        a->Pulty[1]->Dosky[1]->Linky[4] = std::move(mm);
        auto key = fixture::BoundKey(QStringLiteral("L1 MM-4 Disp. 2"), 1, 4, 8, 148, 30);
        key->MenoLinky = QStringLiteral("E0-L1 - MM-4 - Disp. 2");
        key->TypLinky = 11;
        a->Pulty[1]->Klavesy[111] = std::move(key);
        QCOMPARE(bindingFaults(*a), QStringList());

        const TCopyPult r = CopyPult(a.get(), 0, 1);
        QVERIFY(r.Copied);
        QVERIFY(r.ResetKeys.contains(111));
        QVERIFY(!IsConfiguredKey(a->Pulty[1]->Klavesy[111].get()));
        const TLinka &line = lineOf(*a, 1, 1, 4);
        QCOMPARE(int(line.Klavesa), 255);
        QCOMPARE(int(line.PocetRLiniek), 0);
        // Any extended line object left past the count has no key (255).
        for (const auto &ext : line.RLinky)
            QVERIFY(!ext || ext->Klavesa == 255);
        QCOMPARE(bindingFaults(*a), QStringList());
    }

    // Cases in which CopyPult must refuse: a missing source, the same console, or an index out of
    // range.
    void copyPultNothing_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("dropSource");
        QTest::newRow("missing source") << 1 << 0 << true;
        QTest::newRow("same console") << 0 << 0 << false;
        QTest::newRow("source out of range") << 2 << 0 << false;
        QTest::newRow("target out of range") << 0 << -1 << false;
    }

    void copyPultNothing()
    {
        QFETCH(int, source);
        QFETCH(int, target);
        QFETCH(bool, dropSource);
        auto a = fixture::BuildFixture();
        // Only the missing-source row removes the source console before the call.
        if (dropSource)
            a->Pulty[source].reset();
        const QString before = DumpFields(*a);
        QVERIFY(!CopyPult(a.get(), source, target).Copied);
        COMPARE_DUMPS(DumpFields(*a), before);
        // A null configuration is refused as well.
        QVERIFY(!CopyPult(nullptr, 0, 1).Copied);
    }

    // A missing target is created: its type is 0 and its phone list is empty, while the keys and
    // extended-line bindings are copied.
    void copyPultCreatesTarget()
    {
        auto a = fixture::BuildFixture();
        a->Pulty[1].reset();
        const TCopyPult r = CopyPult(a.get(), 0, 1);
        QVERIFY(r.Copied);
        QVERIFY(a->Pulty[1]);
        QCOMPARE(int(a->Pulty[1]->TypPultu), 0);
        QVERIFY(a->Pulty[1]->TelZoznam[0] == nullptr);
        QCOMPARE(DumpKey(*a->Pulty[1]->Klavesy[2]), DumpKey(*a->Pulty[0]->Klavesy[2]));
        QCOMPARE(lineOf(*a, 1, 1, 0).RLinky[1]->Klavesa, Byte(2));
        QCOMPARE(bindingFaults(*a), QStringList());
    }
};

// Runs without a GUI application; comparing, merging and creating cards here open no windows.
QTEST_GUILESS_MAIN(TestCompare)
#include "test_compare.moc"
