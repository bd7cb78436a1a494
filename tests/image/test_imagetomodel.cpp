// The system image of one console turned into the configuration: keys,
// boards, lines, extended lines, phone book, function number and line flags,
// and the reports of keys and boards that cannot be placed.
#include <QtTest>

#include <memory>

#include "cardpack/karty.h"
#include "model/cardset.h"
#include "model/conversions.h"
#include "model/objekty.h"
#include "platform/codepage.h"
#include "records/imagetomodel.h"
#include "records/systemimage.h"

#include "imagefixture.h"

namespace
{

// Separator placed between the several resource strings that the conversion joins into one report
// text.
const QString crlf = QStringLiteral("\r\n");

// unconfiguredText builds the error text expected for unconfigured keys: string 40, a CR LF, then
// string 41 with the running count inserted just before its last character.
QString unconfiguredText(int count)
{
    QString tail = LoadStrDll(41);
    // The max with 0 gives an index of 0 when string 41 is empty, so the count is then the whole
    // tail.
    tail.insert(std::max<int>(int(tail.size()) - 1, 0), QString::number(count));
    return LoadStrDll(40) + crlf + tail;
}

// digitsOf builds the 27-byte speed-dial array a key should hold: the given digits first and 0xFF
// in every later byte. For example {3, 4} gives 3, 4, then 25 bytes of 0xFF. Callers pass at most
// 27 digits.
std::array<Byte, 27> digitsOf(std::initializer_list<Byte> digits)
{
    std::array<Byte, 27> out;
    out.fill(0xFF);
    int i = 0;
    for (Byte d : digits)
        out[i++] = d;
    return out;
}

// recordBytes copies count bytes, starting at offset from, out of key k's record in the image.
// Tests use it to compare a raw slice with an expected QByteArray, so from + count must stay
// inside the record.
QByteArray recordBytes(const TSystemImage &image, int k, int from, int count)
{
    const auto rec = image.KeyRecord(k);
    return QByteArray(reinterpret_cast<const char *>(rec.data()) + from, count);
}

} // namespace

// Each test builds a system image and, when it needs them, a project configuration and card set.
// It then runs ImageToModel through convert and checks the configuration, the cards, the rewritten
// image and what the log recorded.
class TestImageToModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TSystemImage> image;
    // Null until a test or the conversion creates it. createsConfigurationAndConsole shows that a
    // null configuration comes back created.
    std::unique_ptr<TAPult> config;
    // Card objects by slot. The conversion renames their lines or adds cards for adopted slots,
    // and the tests read them back.
    TCardSet cards;
    // List handed to the context when a test passes none; it leads to position-independent line
    // numbering (TypNumlinov 1).
    TZOZ zoz;
    // Collects report entries, the message boxes shown, and trace lines; init replaces it before
    // every test.
    RecordingLog log;

    // convert releases config into a raw pointer for the call and takes back whatever pointer the
    // context holds afterwards. The fixture therefore owns a configuration that ImageToModel
    // created or kept. count is the caller's running tally of unconfigured keys; list replaces zoz
    // when given; quiet suppresses the boxes while entries are still logged.
    bool convert(int console, bool fromSystem, int &count, TZoznam *list = nullptr, bool quiet = false)
    {
        // The main window holds its configuration by a plain pointer.
        TAPult *raw = config.release();
        // The context binds the configuration, image, list, cards and log for one conversion of
        // one console.
        TImageToModelContext ctx{raw, *image, list ? *list : zoz, cards, log, quiet, QStringLiteral("/prog/kelvara")};
        const bool ok = ImageToModel(ctx, console, fromSystem, count);
        // Resetting from raw after the call also hands a newly created configuration to the
        // fixture, so it is freed with the fixture.
        config.reset(raw);
        return ok;
    }

    // Slot 3 holds a UL10 board (line 2 named MB), slot 20 a 4W5 board (line 0
    // HLS, line 1 MD with extended lines); slot 5 is empty in the project.
    void fitBoards()
    {
        // Slots 3 and 20 get codes 71 and 148 (0x47 and 0x94 in the traces of
        // boardMismatchStopsTheConversion).
        config = std::make_unique<TAPult>(QStringLiteral("/prog/kelvara"));
        config->SlotyDosiek[3] = {QStringLiteral("TUL10"), 71};
        config->SlotyDosiek[20] = {QStringLiteral("T4W5"), 148};
        // Both a slot entry and a card object are needed for a board to be known; slotWithoutCard
        // covers the slot entry alone.
        QVERIFY(cards.CreateCardByName(QStringLiteral("TUL10"), 3));
        QVERIFY(cards.CreateCardByName(QStringLiteral("T4W5"), 20));
        // The line names set here decide the handling the keys get later (MB gives handling 2) and
        // how lines are named.
        cards.CardOfSlot(3)->SetNameLin(2, QStringLiteral("MB"));
        cards.CardOfSlot(20)->SetNameLin(0, QStringLiteral("HLS"));
        cards.CardOfSlot(20)->SetNameLin(1, QStringLiteral("MD"));
    }

    // Fills UNI entries 0 to 3 and 5 to 8. Byte 1 ends up as a key's TypLinky (entry 0 gives k0
    // type 0, entry 1 gives k1 type 1), and byte 2 is the board code. Entries 5 to 8 carry
    // position byte 255, so keys 12 to 15 that use them exist only for the line-flag checks.
    void standardUni()
    {
        PutUni(*image, 0, {0, 0, 71, 255, 0x30, 2, 254, 255});   // slot 3 line 2
        PutUni(*image, 1, {1, 1, 71, 255, 0x50, 0, 254, 255});   // slot 5 line 0
        PutUni(*image, 2, {2, 1, 148, 254, 0x40, 1, 254, 255});  // slot 20 line 1 (MD)
        PutUni(*image, 3, {3, 0, 148, 254, 0x40, 0, 254, 255});  // slot 20 line 0 (HLS)
        PutUni(*image, 5, {5, 2, 0xB0, 255, 255, 0, 254, 255});  // no board position
        PutUni(*image, 6, {6, 2, 0xB0, 255, 255, 1, 254, 255});
        PutUni(*image, 7, {7, 3, 0xF0, 255, 255, 0, 254, 255});
        PutUni(*image, 8, {8, 3, 0x40, 255, 255, 1, 254, 255});
    }

    // Builds console 0's image and leaves console 1's header values for the second half of
    // twoConsolesConvert. Function numbers are packed two digits per byte and stop at the first
    // 0xF nibble: fn0's 0x12, 0x34, 0x5F read as "12345", and fn1 reads as "9876543210" because
    // its first 0xFF ends it.
    void console0Image()
    {
        EmptyImage(*image);
        image->ConsoleType(0) = 2;
        image->ScreenCount(0) = 2;
        image->ConsoleType(1) = 1;
        image->ScreenCount(1) = 3;
        const Byte fn0[9] = {0x12, 0x34, 0x5F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        std::copy(fn0, fn0 + 9, image->GsmrFunction(0).begin());
        const Byte fn1[9] = {0x98, 0x76, 0x54, 0x32, 0x10, 0xFF, 0xFF, 0xFF, 0xFF};
        std::copy(fn1, fn1 + 9, image->GsmrFunction(1).begin());
        standardUni();

        // The name, dial byte and colour reappear unchanged on key 0 as MenoKlavesy, Volba 0xA3
        // and TextColor 0x00112233.
        PutKey(*image, {.key = 0, .handling = 2, .numlin = 0, .code = 71, .lineEntry = 0,
                        .name = "Dispatcher", .dial = 0xA3, .colour = 0x00112233});
        // Lamp table values for line entries 0, 2 and 3; the expected Led values for keys 0, 2 and
        // 7 are checked against them later.
        image->LineToLamp(0) = 37;
        // In MSN entry 4, bytes 1 to 3 become key 0's MSNpriznak {1, 2, 3}, and the packed digits
        // 0x12 0x34 read back as "1234" from GetMSNText.
        auto msn = image->MsnEntry(4);
        const Byte m[16] = {0, 1, 2, 3, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        std::copy(m, m + 16, msn.begin());

        // Slot 5 appears in UNI entry 1 but not in the project, so this key makes the conversion
        // adopt a board for slot 5 and log one warning.
        PutKey(*image, {.key = 1, .handling = 26, .numlin = 1, .code = 71, .lineEntry = 1});
        PutKey(*image, {.key = 2, .handling = 22, .subscriber = 5, .numlin = 2, .code = 148, .lineEntry = 2,
                        .subscriberEntry = 5});
        image->LineToLamp(2) = 33;
        PutKey(*image, {.key = 3, .handling = 22, .subscriber = 0, .numlin = 2, .code = 148, .lineEntry = 2,
                        .subscriberEntry = 0});
        PutKey(*image, {.key = 7, .handling = 22, .numlin = 3, .code = 148, .lineEntry = 3});
        image->LineToLamp(3) = 20;

        // Keys 4 to 6 have no line, only a handling, subscriber and digits. Their MenoLinky comes
        // from strings 162 and 163, as checked later.
        PutKey(*image, {.key = 4, .handling = 52, .subscriber = 7, .digits = {3, 4}});
        PutKey(*image, {.key = 5, .handling = 12, .subscriber = 8, .digits = {1}});
        PutKey(*image, {.key = 6, .handling = 48, .digits = {9}});

        // Keys on boards whose lines carry the shared line flags.
        PutKey(*image, {.key = 12, .handling = 2, .numlin = 5, .code = 0xB1, .lineEntry = 5});
        PutKey(*image, {.key = 13, .handling = 2, .numlin = 6, .code = 0xB0, .lineEntry = 6});
        PutKey(*image, {.key = 14, .handling = 2, .numlin = 7, .code = 0xF0, .lineEntry = 7});
        PutKey(*image, {.key = 15, .handling = 2, .numlin = 8, .code = 0x40, .lineEntry = 8});
        // After conversion entry 6 has picked up bits 0x0C from entry 5 (0x02 | 0x0C = 0x0E), and
        // entry 8 has picked up bit 0x80 from entry 7 (0x05 | 0x80 = 0x85). Entries 5 and 7 keep
        // their own values, and CasUkonceniaVyzvanania and RezimDORST are set from them.
        image->LineFlags(5)[0] = 0x0D; // ring end 3, low bits 1
        image->LineFlags(6)[0] = 0x02;
        image->LineFlags(7)[0] = 0x81; // DORST mode 2
        image->LineFlags(8)[0] = 0x05;
        // Entry 9 has no key, so all six of its bytes are copied to TabulkaPriznakov[9] unchanged.
        const Byte flags9[6] = {1, 2, 3, 4, 5, 6};
        std::copy(flags9, flags9 + 6, image->LineFlags(9).begin());

        // An extended-line key followed by a key with a line but no board:
        // the second must not inherit the first one's position.
        PutKey(*image, {.key = 20, .handling = 22, .subscriber = 7, .numlin = 2, .code = 148, .lineEntry = 2,
                        .subscriberEntry = 7});
        // Key 21 reuses line entry 2 with board code 0xFF. It must come out with all three
        // positions 255 and NekonfName, proving that positions are cleared for each key.
        PutKey(*image, {.key = 21, .handling = 2, .numlin = 2, .code = 0xFF, .lineEntry = 2});

        // Beyond the system's keys: never taken.
        PutKey(*image, {.key = 200, .handling = 2, .numlin = 0, .code = 71, .lineEntry = 0, .name = "Ignored"});

        // Phone entries 0 and 2 are set and entry 1 is left empty, so the conversion must close
        // the gap: entry 2 becomes TelZoznam[1]. The CP1250 encoding checks that the name is
        // decoded back to "Žofia".
        image->SetPhoneName(0, "Alice");
        image->SetPhoneNumber(0, "123");
        image->SetPhoneName(2, platform::ToCp1250(QStringLiteral("Žofia")));
        image->SetPhoneNumber(2, "456");
    }

private slots:
    // Loads the shipped language resources so that the LoadStrDll strings used in the expected
    // report texts exist; the last check makes sure string 140 actually loaded.
    void initTestCase()
    {
        LoadShippedLanguage();
        QVERIFY(HInstDll > 32);
        QVERIFY(!LoadStrDll(140).isEmpty());
    }

    // Gives every test a fresh image, no configuration, no cards and an empty log, so nothing
    // carries over between tests.
    void init()
    {
        image = std::make_unique<TSystemImage>();
        config.reset();
        cards.Clear();
        log = RecordingLog();
    }

    // New cards that do not know their lines' types (as Open from UNI makes
    // them) learn them from the UNI table: keys that share an MD line or an
    // MM line under their subscriber numbers sit on its extended lines, and
    // boards, lines, extended lines and keys are named as a binding names
    // them. A card that knows the type keeps its name for the line.
    void lineTypesFromTheUniTable()
    {
        config = std::make_unique<TAPult>(QStringLiteral("/prog/kelvara"));
        config->SlotyDosiek[1] = {QStringLiteral("T4W5"), 148};
        config->SlotyDosiek[2] = {QStringLiteral("TE1"), 160};
        QVERIFY(cards.CreateCardByName(QStringLiteral("T4W5"), 1));
        QVERIFY(cards.CreateCardByName(QStringLiteral("TE1"), 2));
        cards.CardOfSlot(1)->SetNameLin(4, QStringLiteral("HLS"));
        EmptyImage(*image);
        image->ConsoleType(0) = 1;
        image->ScreenCount(0) = 1;
        // UNI byte 1 here is 8, 11 and 7 for MD, MM and HLS. These values reappear as CisloLinky
        // and TypLinky, and MD-0 and MM-3 are built from the type and the line position.
        PutUni(*image, 0, {0, 8, 148, 255, 0x10, 0, 254, 255});  // slot 1 line 0, MD
        PutUni(*image, 1, {1, 11, 160, 255, 0x20, 3, 254, 255}); // slot 2 line 3, MM
        PutUni(*image, 2, {2, 7, 148, 255, 0x10, 4, 254, 255});  // slot 1 line 4, HLS
        PutKey(*image, {.key = 0, .handling = 22, .subscriber = 1, .numlin = 0, .code = 148, .lineEntry = 0,
                        .subscriberEntry = 1, .name = "Pr1"});
        PutKey(*image, {.key = 1, .handling = 22, .subscriber = 0, .numlin = 0, .code = 148, .lineEntry = 0,
                        .subscriberEntry = 0});
        PutKey(*image, {.key = 2, .handling = 22, .subscriber = 6, .numlin = 1, .code = 160, .lineEntry = 1,
                        .subscriberEntry = 6});
        // A key on the HLS line without a subscriber gets no extended position (255), and the line
        // is named by the card's existing name.
        PutKey(*image, {.key = 3, .handling = 22, .numlin = 2, .code = 148, .lineEntry = 2});
        int count = 0;
        // fromSystem false converts from a stored record; count stays 0 because every key is
        // placed.
        QVERIFY(convert(0, false, count));
        QCOMPARE(count, 0);

        QCOMPARE(cards.CardOfSlot(1)->GetNameLin(0), QStringLiteral("MD-0"));
        QCOMPARE(cards.CardOfSlot(2)->GetNameLin(3), QStringLiteral("MM-3"));
        QCOMPARE(cards.CardOfSlot(1)->GetNameLin(4), QStringLiteral("HLS"));
        const TPult &p = *config->Pulty[0];
        QCOMPARE(p.Dosky[1]->MenoDosky, QStringLiteral("4W5"));
        QCOMPARE(p.Dosky[2]->MenoDosky, QStringLiteral("E1"));
        const TLinka &md = *p.Dosky[1]->Linky[0];
        QCOMPARE(md.MenoLinky, QStringLiteral("E0-L1 - MD-0"));
        QCOMPARE(md.CisloLinky, Byte(8));
        // An MD line is given 64 extended-line places, while the MM line below gets 16.
        QCOMPARE(md.PocetRLiniek, Byte(64));
        QCOMPARE(md.Klavesa, Byte(1)); // the lowest position holds the line
        QCOMPARE(md.RLinky[1]->MenoRLinky, QStringLiteral("E0-L1 - MD-0 - Pr. 01"));
        QCOMPARE(md.RLinky[1]->CisloRLinky, Byte(1));
        QCOMPARE(md.RLinky[1]->Klavesa, Byte(0));
        QCOMPARE(md.RLinky[0]->MenoRLinky, QStringLiteral("E0-L1 - MD-0 - Linka/GV"));
        QCOMPARE(md.RLinky[0]->Klavesa, Byte(1));
        QVERIFY(!md.RLinky[2]);
        const TKlavesa &k0 = *p.Klavesy[0];
        QCOMPARE(k0.PozicRLinky, Byte(1));
        QCOMPARE(k0.MenoLinky, QStringLiteral("E0-L1 - MD-0 - Pr. 01"));
        QCOMPARE(k0.TypLinky, Byte(8));
        QCOMPARE(k0.MenoKlavesy, QStringLiteral("Pr1"));
        QCOMPARE(p.Klavesy[1]->PozicRLinky, Byte(0));
        const TLinka &mm = *p.Dosky[2]->Linky[3];
        QCOMPARE(mm.MenoLinky, QStringLiteral("E0-L2 - MM-3"));
        QCOMPARE(mm.PocetRLiniek, Byte(16));
        QCOMPARE(mm.RLinky[6]->MenoRLinky, QStringLiteral("E0-L2 - MM-3 - Disp. 1"));
        QCOMPARE(p.Klavesy[2]->PozicRLinky, Byte(6));
        QCOMPARE(p.Klavesy[2]->MenoLinky, QStringLiteral("E0-L2 - MM-3 - Disp. 1"));
        const TLinka &hls = *p.Dosky[1]->Linky[4];
        QCOMPARE(hls.MenoLinky, QStringLiteral("E0-L1 - HLS"));
        QCOMPARE(hls.CisloLinky, Byte(7));
        QCOMPARE(hls.Klavesa, Byte(3));
        QCOMPARE(p.Klavesy[3]->PozicRLinky, Byte(255));
        QCOMPARE(p.Klavesy[3]->MenoLinky, QStringLiteral("E0-L1 - HLS"));
    }

    void twoConsolesConvert()
    {
        // The configuration created by console 0's conversion is reused for console 1 further
        // down, so the test also checks that converting one console leaves another untouched.
        fitBoards();
        console0Image();
        int count = 0;
        QVERIFY(convert(0, true, count));
        QCOMPARE(count, 0);

        // Slot 5 was adopted from the system.
        QCOMPARE(config->SlotyDosiek[5].Meno, QStringLiteral("TUL10"));
        // The adopted slot takes UNI entry 1's code 71, and the card made for it is a UL10 card.
        QCOMPARE(config->SlotyDosiek[5].Kod, Byte(71));
        QVERIFY(cards.CardOfSlot(5));
        QCOMPARE(cards.CardOfSlot(5)->ClassName(), QStringLiteral("TUL10Card"));
        // The adoption warning joins string 140, a CR LF, string 134, ": " and the position name
        // of slot 5. The same text goes to the log and to one box, since quiet is false.
        const QString adoptedText = LoadStrDll(140) + crlf + LoadStrDll(134) + QStringLiteral(": ") + LinePosName(5);
        QCOMPARE(log.entries.size(), size_t(1));
        QCOMPARE(log.entries[0].kind, TReportKind::Warning);
        QCOMPARE(log.entries[0].text, adoptedText);
        QCOMPARE(log.boxes.size(), size_t(1));
        QCOMPARE(log.boxes[0].text, adoptedText);
        QVERIFY(log.traces.isEmpty());

        // After converting console 0, the configuration holds one console; PocetPultov follows the
        // highest console converted, becoming 2 after console 1.
        QCOMPARE(config->PocetPultov, 1);
        QCOMPARE(config->TypDosiek, 1);
        QCOMPARE(config->TypNumlinov, 1);
        TPult &p0 = *config->Pulty[0];
        QCOMPARE(p0.TypPultu, Byte(2));
        QCOMPARE(p0.PocetObrazoviek, Byte(2));
        // The packed function digits 0x12 0x34 0x5F read as "12345".
        QCOMPARE(p0.FNGSMR, QStringLiteral("12345"));

        // A plain line on a UL10 board.
        const TKlavesa &k0 = *p0.Klavesy[0];
        QCOMPARE(k0.NumLin, Byte(0));
        QCOMPARE(k0.HWPozicDosky, Byte(3));
        QCOMPARE(k0.PozicLinky, Byte(2));
        QCOMPARE(k0.PozicRLinky, Byte(255));
        QCOMPARE(k0.TypLinky, Byte(0));
        QCOMPARE(k0.KodDosky, Byte(71));
        QCOMPARE(k0.ObsluhaKlavesy, Byte(2)); // MB on the card
        QCOMPARE(k0.CisloUcastnika, Byte(255));
        QCOMPARE(k0.Led, Byte(5));
        QCOMPARE(k0.MenoKlavesy, QStringLiteral("Dispatcher"));
        // The line name is the slot's position name followed by " - " and the card's line name.
        QCOMPARE(k0.MenoLinky, LinePosName(3) + QStringLiteral(" - MB"));
        QCOMPARE(k0.TextColor, 0x00112233);
        QCOMPARE(k0.Volba, Byte(0xA3));
        QCOMPARE(k0.bitovyByte, Byte(7));
        QCOMPARE(k0.MSNpriznak, (std::array<Byte, 3>{1, 2, 3}));
        QCOMPARE(k0.GetMSNText(), QStringLiteral("1234"));
        QCOMPARE(cards.CardOfSlot(3)->GetNameLin(2), QStringLiteral("MB"));
        QVERIFY(p0.Dosky[3]);
        // The board takes the slot's code 71 as CisloDosky and has 10 lines for UL10, against 5 on
        // the 4W5 board checked below.
        QCOMPARE(p0.Dosky[3]->CisloDosky, Byte(71));
        QCOMPARE(p0.Dosky[3]->PocetLiniek, Byte(10));
        QCOMPARE(p0.Dosky[3]->Linky[2]->Klavesa, Byte(0));
        // Board and line named as a binding names them.
        QCOMPARE(p0.Dosky[3]->MenoDosky, QStringLiteral("UL10"));
        QCOMPARE(p0.Dosky[3]->Linky[2]->MenoLinky, LinePosName(3) + QStringLiteral(" - MB"));
        QCOMPARE(p0.Dosky[3]->Linky[2]->CisloLinky, Byte(0));

        // On the adopted board: no lamp.
        const TKlavesa &k1 = *p0.Klavesy[1];
        // The board adopted in slot 5 has no lamp, so Led stays 255.
        QCOMPARE(k1.HWPozicDosky, Byte(5));
        QCOMPARE(k1.PozicLinky, Byte(0));
        QCOMPARE(k1.Led, Byte(255));
        QCOMPARE(k1.TypLinky, Byte(1));
        QCOMPARE(k1.ObsluhaKlavesy, Byte(26)); // UB
        QVERIFY(p0.Dosky[5]);
        QCOMPARE(p0.Dosky[5]->Linky[0]->Klavesa, Byte(1));
        // The new card learns the line's type from the UNI table, named as a binding names it.
        QCOMPARE(cards.CardOfSlot(5)->GetNameLin(0), QStringLiteral("UB-0"));
        QCOMPARE(k1.MenoLinky, LinePosName(5) + QStringLiteral(" - UB-0"));

        // Extended lines of the MD line on the 4W5 board.
        const TKlavesa &k2 = *p0.Klavesy[2];
        // The subscriber number 5 becomes both the extended-line position and CisloUcastnika.
        QCOMPARE(k2.HWPozicDosky, Byte(20));
        QCOMPARE(k2.PozicLinky, Byte(1));
        QCOMPARE(k2.PozicRLinky, Byte(5));
        QCOMPARE(k2.CisloUcastnika, Byte(5));
        QCOMPARE(k2.Led, Byte(2));
        QCOMPARE(k2.ObsluhaKlavesy, Byte(22));
        QCOMPARE(k2.KodDosky, Byte(148));
        QCOMPARE(k2.MenoLinky, LinePosName(20) + QStringLiteral(" - MD - Pr. 05"));
        const TKlavesa &k3 = *p0.Klavesy[3];
        QCOMPARE(k3.PozicRLinky, Byte(0));
        QCOMPARE(k3.CisloUcastnika, Byte(0));
        QCOMPARE(k3.Led, Byte(3));
        TLinka &md = *p0.Dosky[20]->Linky[1];
        QCOMPARE(md.PocetRLiniek, Byte(64));
        // Of the MD line's keys 2, 3 and 20, key 3 holds extended position 0, the lowest, so it is
        // the line's key.
        QCOMPARE(md.Klavesa, Byte(3)); // the lowest position holds the line
        QVERIFY(md.RLinky[5] && md.RLinky[0] && md.RLinky[7]);
        QCOMPARE(md.MenoLinky, LinePosName(20) + QStringLiteral(" - MD"));
        QCOMPARE(md.CisloLinky, Byte(8));
        QCOMPARE(md.RLinky[5]->MenoRLinky, LinePosName(20) + QStringLiteral(" - MD - Pr. 05"));
        QCOMPARE(md.RLinky[5]->CisloRLinky, Byte(5));
        QCOMPARE(md.RLinky[5]->Klavesa, Byte(2));
        QCOMPARE(md.RLinky[0]->MenoRLinky, LinePosName(20) + QStringLiteral(" - MD - Linka/GV"));
        QCOMPARE(md.RLinky[0]->Klavesa, Byte(3));
        QCOMPARE(md.RLinky[7]->Klavesa, Byte(20));
        QCOMPARE(p0.Dosky[20]->PocetLiniek, Byte(5));

        const TKlavesa &k7 = *p0.Klavesy[7];
        QCOMPARE(k7.PozicLinky, Byte(0));
        QCOMPARE(k7.PozicRLinky, Byte(255));
        // Lamp value 20 is below 32, and the key gets Led 7.
        QCOMPARE(k7.Led, Byte(7)); // lamp code below 32
        QCOMPARE(p0.Dosky[20]->Linky[0]->Klavesa, Byte(7));
        QCOMPARE(k7.MenoLinky, LinePosName(20) + QStringLiteral(" - HLS"));

        // No position carried over from the key before.
        const TKlavesa &k21 = *p0.Klavesy[21];
        // NumLin stays 2 from the record, but with code 0xFF the key gets no board and no
        // positions.
        QCOMPARE(k21.NumLin, Byte(2));
        QCOMPARE(k21.HWPozicDosky, Byte(255));
        QCOMPARE(k21.PozicLinky, Byte(255));
        QCOMPARE(k21.PozicRLinky, Byte(255));
        QCOMPARE(k21.MenoLinky, NekonfName);

        // Speed-dial keys.
        const TKlavesa &k4 = *p0.Klavesy[4];
        // Speed-dial keys have no line (NumLin 255); their line name is string 162 plus a digit,
        // or string 163 for key 6.
        QCOMPARE(k4.MenoLinky, LoadStrDll(162) + QStringLiteral("2"));
        QCOMPARE(k4.CisloUcastnika, Byte(7));
        QCOMPARE(k4.Led, Byte(4));
        QCOMPARE(k4.ObsluhaKlavesy, Byte(52));
        QCOMPARE(k4.SkratenaVolba, digitsOf({3, 4}));
        QCOMPARE(k4.NumLin, Byte(255));
        QCOMPARE(p0.Klavesy[5]->MenoLinky, LoadStrDll(162) + QStringLiteral("1"));
        QCOMPARE(p0.Klavesy[5]->CisloUcastnika, Byte(8));
        QCOMPARE(p0.Klavesy[6]->MenoLinky, LoadStrDll(163));

        // Keys the system did not send, and keys beyond its range.
        for (int k : {8, 10, 100, 191, 192, 200, 223}) {
            // Keys 8 to 11 were never written, and keys 192 and up lie beyond the range taken from
            // the system, even key 200, which was written with a name. Each one still exists,
            // unconfigured, with NumLin 255 and an empty name.
            QVERIFY2(p0.Klavesy[k], qPrintable(QString::number(k)));
            QVERIFY2(p0.Klavesy[k]->IsUnconfigured(), qPrintable(QString::number(k)));
            QCOMPARE(p0.Klavesy[k]->NumLin, Byte(255));
            QVERIFY(p0.Klavesy[k]->MenoKlavesy.isEmpty());
        }
        // Unused keys have their image record rewritten as well: byte 0 is now 1, as in the
        // unconfigured record checked in unconfiguredKeyIsTracedAndReplaced.
        QCOMPARE(image->KeyRecord(10)[0], Byte(1));

        // Line flags: copied, then one value for all MB/UB keys and all PR3 keys.
        QCOMPARE(p0.Klavesy[12]->KodDosky, Byte(0xB0));
        QCOMPARE(config->CasUkonceniaVyzvanania, Byte(3));
        QCOMPARE(config->TabulkaPriznakov[5][0], Byte(0x0D));
        QCOMPARE(config->TabulkaPriznakov[6][0], Byte(0x0E));
        QCOMPARE(config->RezimDORST, Byte(2));
        QCOMPARE(config->TabulkaPriznakov[7][0], Byte(0x81));
        QCOMPARE(config->TabulkaPriznakov[8][0], Byte(0x85));
        QCOMPARE(config->TabulkaPriznakov[9], (TFlagRecord{1, 2, 3, 4, 5, 6}));

        // Phone book: compacted.
        QVERIFY(p0.TelZoznam[0] && p0.TelZoznam[1]);
        // The phone book is compacted, so the gap at entry 1 is gone and the third slot is empty.
        QCOMPARE(p0.TelZoznam[0]->Meno, QStringLiteral("Alice"));
        QCOMPARE(p0.TelZoznam[0]->Cislo, QStringLiteral("123"));
        QCOMPARE(p0.TelZoznam[1]->Meno, QStringLiteral("Žofia"));
        QCOMPARE(p0.TelZoznam[1]->Cislo, QStringLiteral("456"));
        QVERIFY(!p0.TelZoznam[2]);

        // Console 1 from its own tables: slot 5 is known now.
        EmptyImage(*image);
        standardUni();
        PutKey(*image, {.key = 0, .handling = 2, .numlin = 0, .code = 71, .lineEntry = 0,
                        .name = platform::ToCp1250(QStringLiteral("Čierny"))});
        PutKey(*image, {.key = 9, .handling = 26, .numlin = 1, .code = 71, .lineEntry = 1});
        image->SetPhoneName(0, "Carol");
        image->SetPhoneNumber(0, "789");
        // A fresh log shows that console 1 raises no adoption warning, because slot 5 already sits
        // in SlotyDosiek from the first conversion.
        log = RecordingLog();
        QVERIFY(convert(1, true, count));
        QCOMPARE(count, 0);
        QCOMPARE(log.entries.size(), size_t(0));
        QCOMPARE(config->PocetPultov, 2);
        TPult &p1 = *config->Pulty[1];
        // Type 1, three screens and "9876543210" are the values console0Image wrote for console 1.
        QCOMPARE(p1.TypPultu, Byte(1));
        QCOMPARE(p1.PocetObrazoviek, Byte(3));
        QCOMPARE(p1.FNGSMR, QStringLiteral("9876543210"));
        QCOMPARE(p1.Klavesy[0]->MenoKlavesy, QStringLiteral("Čierny"));
        QCOMPARE(p1.Klavesy[0]->HWPozicDosky, Byte(3));
        QCOMPARE(p1.Klavesy[9]->HWPozicDosky, Byte(5));
        QCOMPARE(p1.Dosky[5]->Linky[0]->Klavesa, Byte(9));
        // Key 2 was not written for console 1, so it is unconfigured there while console 0's key 2
        // keeps its extended position.
        QVERIFY(p1.Klavesy[2]->IsUnconfigured());
        QCOMPARE(p1.TelZoznam[0]->Meno, QStringLiteral("Carol"));
        QVERIFY(!p1.TelZoznam[1]);
        // Console 0 stays as it was converted.
        QCOMPARE(config->Pulty[0]->Klavesy[2]->PozicRLinky, Byte(5));
        QCOMPARE(config->Pulty[0]->TelZoznam[1]->Meno, QStringLiteral("Žofia"));
    }

    void createsConfigurationAndConsole()
    {
        // There is no configuration, so the conversion must create one with the program path and
        // create only console 1.
        EmptyImage(*image);
        image->ConsoleType(1) = 2;
        image->ScreenCount(1) = 1;
        int count = 0;
        QVERIFY(convert(1, false, count));
        QVERIFY(config);
        QCOMPARE(config->CestaProgramu, QStringLiteral("/prog/kelvara"));
        // Converting console 1 makes PocetPultov 2 but leaves slot 0 of Pulty null.
        QCOMPARE(config->PocetPultov, 2);
        QVERIFY(!config->Pulty[0]);
        QCOMPARE(config->Pulty[1]->TypPultu, Byte(2));
        QCOMPARE(config->Pulty[1]->FNGSMR, QString());
        for (const auto &key : config->Pulty[1]->Klavesy)
            QVERIFY(key && key->IsUnconfigured());
        QCOMPARE(count, 0);
        QVERIFY(log.entries.empty());

        int ignored = 0;
        // Console numbers 2 and -1 fail, so only 0 and 1 are accepted; count is not checked for
        // the failing calls.
        QVERIFY(!convert(2, true, ignored));
        QVERIFY(!convert(-1, true, ignored));
    }

    void existingConsoleIsReplacedByTheImage()
    {
        // An existing console 0 with an old function number, five phone entries and a key with
        // NumLin 9 must be overwritten from the empty image.
        config = std::make_unique<TAPult>();
        config->PocetPultov = 2;
        config->Pulty[0] = std::make_unique<TPult>();
        TPult &p = *config->Pulty[0];
        p.TypPultu = 1;
        p.FNGSMR = QStringLiteral("777");
        for (int i = 0; i < 5; ++i) {
            p.TelZoznam[i] = std::make_unique<TTelZoznam>();
            p.TelZoznam[i]->Meno = QStringLiteral("old");
            p.TelZoznam[i]->Cislo = QStringLiteral("1");
        }
        p.Klavesy[3] = std::make_unique<TKlavesa>();
        p.Klavesy[3]->NumLin = 9;
        EmptyImage(*image);
        // With only the first function byte set to 0x55, FNGSMR becomes "55".
        image->GsmrFunction(0)[0] = 0x55;
        image->SetPhoneName(7, "New");
        image->SetPhoneNumber(7, "2");
        int count = 0;
        QVERIFY(convert(0, true, count));
        QCOMPARE(p.FNGSMR, QStringLiteral("55"));
        // TypPultu keeps its earlier 1 after the conversion.
        QCOMPARE(p.TypPultu, Byte(1));
        // The five old phone entries are dropped, and image entry 7 is compacted to index 0.
        QCOMPARE(p.TelZoznam[0]->Meno, QStringLiteral("New"));
        for (int i = 1; i < 5; ++i)
            QVERIFY(!p.TelZoznam[i]);
        QVERIFY(p.Klavesy[3]->IsUnconfigured());
        QCOMPARE(p.Klavesy[3]->NumLin, Byte(255));
    }

    void unconfiguredKeyIsTracedAndReplaced_data()
    {
        // A box is expected only when converting from the system without quiet; converting from a
        // record shows no box even when not quiet.
        QTest::addColumn<bool>("fromSystem");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<bool>("box");
        QTest::newRow("from system") << true << false << true;
        QTest::newRow("from system, quiet") << true << true << false;
        QTest::newRow("from a record") << false << false << false;
    }

    void unconfiguredKeyIsTracedAndReplaced()
    {
        QFETCH(bool, fromSystem);
        QFETCH(bool, quiet);
        QFETCH(bool, box);
        EmptyImage(*image);
        // Handling 0x63 is not a known handling, so the key cannot be placed.
        PutKey(*image, {.key = 8, .handling = 0x63, .subscriber = 3, .digits = {1, 2}, .name = "Odd key"});
        // count is added to, not reset: starting at 4 it ends at 5, and the report text shows the
        // running total of 5.
        int count = 4; // the caller's counter goes on
        QVERIFY(convert(0, fromSystem, count, nullptr, quiet));
        QCOMPARE(count, 5);
        // The trace gives the key index as three decimals and the record fields as $-prefixed hex,
        // then the speed-dial digits, the check flags, and a summary line.
        const QStringList expected = {
            QStringLiteral("i=008 (Obsluha $63 Ucastnik $03 Numlin $FF kodDosky=$FF"),
            QStringLiteral("       Skratena volba: 1, 2)"),
            QStringLiteral("       fyzKont=1 LinOK=0 SkVolOK=0 vynim=0 neoprav=0;"),
            QStringLiteral("  ORVA numlin=FF ucastnik=FF znamy kod obsluhy=0"),
        };
        QCOMPARE(log.traces, expected);
        QCOMPARE(log.entries.size(), size_t(1));
        QCOMPARE(log.entries[0].kind, TReportKind::Error);
        QCOMPARE(log.entries[0].text, unconfiguredText(5));
        QCOMPARE(log.boxes.size(), size_t(box ? 1 : 0));
        if (box) {
            QCOMPARE(log.boxes[0].kind, TReportKind::Error);
            QCOMPARE(log.boxes[0].text, unconfiguredText(5));
        }

        // The image now holds the unconfigured record and an empty name.
        QByteArray unconfigured(32, char(0xFF));
        // The replacement record is all 0xFF except byte 0 = 1 and byte 29 = 7, and the key's name
        // becomes 32 spaces.
        unconfigured[0] = 1;
        unconfigured[29] = 7;
        QCOMPARE(recordBytes(*image, 8, 0, 32), unconfigured);
        QCOMPARE(image->KeyNameBytes(8), QByteArray(32, ' '));
        const TKlavesa &key = *config->Pulty[0]->Klavesy[8];
        QVERIFY(key.IsUnconfigured());
        QCOMPARE(key.bitovyByte, Byte(7));
        QVERIFY(key.MenoKlavesy.isEmpty());
    }

    void unconfiguredKeyOnAKnownBoardTakesTheCardsRecord()
    {
        // Slot 3 is known, with a card, so an unplaced key on it gets the card's record for its
        // line instead of the plain unconfigured record.
        fitBoards();
        EmptyImage(*image);
        image->ConsoleType(0) = 2;
        standardUni();
        // The subscriber differs from the system's: not placed.
        PutKey(*image, {.key = 0, .handling = 2, .subscriber = 4, .numlin = 0, .code = 71, .lineEntry = 0});
        int count = 0;
        QVERIFY(convert(0, true, count));
        // The key is counted as unconfigured even though its board is known; the last trace line
        // reports numlin 00 and a known handling, 1.
        QCOMPARE(count, 1);
        QCOMPARE(log.traces.size(), 4);
        QCOMPARE(log.traces[2], QStringLiteral("       fyzKont=1 LinOK=0 SkVolOK=0 vynim=0 neoprav=0;"));
        QCOMPARE(log.traces[3], QStringLiteral("  ORVA numlin=00 ucastnik=FF znamy kod obsluhy=1"));

        // The MB line's record has byte 0 = 2, byte 29 = 7, byte 30 = 0 and byte 31 = 71, the
        // slot's board code.
        QByteArray record(32, char(0xFF));
        record[0] = 2; // the MB line's record
        record[29] = 7;
        record[30] = 0;
        record[31] = 71;
        QCOMPARE(recordBytes(*image, 0, 0, 32), record);
        // The key's name in the image becomes the slot's position name plus " - AUT", padded with
        // spaces to 32 bytes.
        QByteArray name = (LinePosName(3).toLatin1() + " - AUT").leftJustified(32, ' ');
        QCOMPARE(image->KeyNameBytes(0), name);

        const TKlavesa &key = *config->Pulty[0]->Klavesy[0];
        // The key keeps its board and line position but gets no line number and no subscriber, and
        // no board is added to the console for it.
        QCOMPARE(key.NumLin, Byte(255));
        QCOMPARE(key.HWPozicDosky, Byte(3));
        QCOMPARE(key.PozicLinky, Byte(2));
        QCOMPARE(key.ObsluhaKlavesy, Byte(2));
        QCOMPARE(key.CisloUcastnika, Byte(255));
        QCOMPARE(key.MenoLinky, NekonfName);
        QVERIFY(!config->Pulty[0]->Dosky[3]);
    }

    void lineNumbersFromSystemOrRecord_data()
    {
        QTest::addColumn<bool>("fromSystem");
        QTest::addColumn<bool>("placed");
        // From a record, the record's line number 0 is used; from the system, the line table entry
        // 0xFF disagrees, so the key is counted and left unplaced.
        QTest::newRow("record's line number") << false << true;
        QTest::newRow("system's table disagrees") << true << false;
    }

    void lineNumbersFromSystemOrRecord()
    {
        QFETCH(bool, fromSystem);
        QFETCH(bool, placed);
        fitBoards();
        EmptyImage(*image);
        standardUni();
        PutKey(*image, {.key = 0, .handling = 2, .numlin = 0, .code = 71, .lineEntry = 0xFF});
        int count = 0;
        QVERIFY(convert(0, fromSystem, count));
        const TKlavesa &key = *config->Pulty[0]->Klavesy[0];
        QCOMPARE(count, placed ? 0 : 1);
        QCOMPARE(key.NumLin, Byte(placed ? 0 : 255));
        QCOMPARE(key.HWPozicDosky, Byte(placed ? 3 : 255));
        // A board appears in Dosky only when a key was placed on it.
        QCOMPARE(bool(config->Pulty[0]->Dosky[3]), placed);
    }

    void numberingByPosition()
    {
        // Line number = board position x 5 + line position; UNI entry by its byte 0.
        TestList list(1, 0);
        fitBoards();
        EmptyImage(*image);
        PutUni(*image, 4, {17, 1, 71, 255, 0x30, 2, 254, 255});
        PutKey(*image, {.key = 0, .handling = 2, .numlin = 17, .code = 71, .lineEntry = 17});
        // Position 40 lies past the board slots: no position.
        PutKey(*image, {.key = 1, .handling = 2, .numlin = 200, .code = 71, .lineEntry = 200});
        int count = 0;
        QVERIFY(convert(0, true, count, &list));
        QCOMPARE(count, 0);
        QCOMPARE(config->TypNumlinov, 0);
        const TKlavesa &k0 = *config->Pulty[0]->Klavesy[0];
        QCOMPARE(k0.HWPozicDosky, Byte(3));
        QCOMPARE(k0.PozicLinky, Byte(2));
        // Type 1 comes from UNI entry 4's byte 1, and the card's MB name is not used: the handling
        // becomes 26 (UB).
        QCOMPARE(k0.TypLinky, Byte(1));
        QCOMPARE(k0.ObsluhaKlavesy, Byte(26)); // UB on line 2
        QCOMPARE(config->Pulty[0]->Dosky[3]->Linky[2]->Klavesa, Byte(0));
        const TKlavesa &k1 = *config->Pulty[0]->Klavesy[1];
        // For 200, 200 / 5 = 40, past slots 0 to 31, so there is no board position; the line
        // position 200 mod 5 = 0 is still stored.
        QCOMPARE(k1.NumLin, Byte(200));
        QCOMPARE(k1.HWPozicDosky, Byte(255));
        QCOMPARE(k1.PozicLinky, Byte(0));
        QCOMPARE(k1.ObsluhaKlavesy, Byte(2));
    }

    void lineNumberPastTheUniTable()
    {
        fitBoards();
        EmptyImage(*image);
        // Line numbers 130 and 254 have no UNI entry, so the keys get neither board, line nor
        // type, but keep handling 2.
        PutKey(*image, {.key = 0, .handling = 2, .numlin = 130, .code = 71, .lineEntry = 130});
        PutKey(*image, {.key = 1, .handling = 2, .numlin = 254, .code = 71, .lineEntry = 254});
        int count = 0;
        QVERIFY(convert(0, true, count));
        for (int k : {0, 1}) {
            const TKlavesa &key = *config->Pulty[0]->Klavesy[k];
            QCOMPARE(key.HWPozicDosky, Byte(255));
            QCOMPARE(key.PozicLinky, Byte(255));
            QCOMPARE(key.TypLinky, Byte(255)); // no UNI entry to take it from
            QCOMPARE(key.ObsluhaKlavesy, Byte(2));
        }
        QCOMPARE(config->Pulty[0]->Klavesy[0]->NumLin, Byte(130));
    }

    void slotWithoutCard()
    {
        // The project names a board in slot 4 but no card object exists for it.
        config = std::make_unique<TAPult>();
        // The slot names a UL10 board, but no card was created in cards for slot 4.
        config->SlotyDosiek[4] = {QStringLiteral("TUL10"), 71};
        EmptyImage(*image);
        PutUni(*image, 0, {0, 0, 71, 255, 0x40, 1, 254, 255});
        PutKey(*image, {.key = 0, .handling = 2, .numlin = 0, .code = 71, .lineEntry = 0});
        PutKey(*image, {.key = 1, .handling = 2, .subscriber = 9, .numlin = 0, .code = 71, .lineEntry = 0});
        int count = 0;
        QVERIFY(convert(0, true, count));
        // Only key 1, whose subscriber 9 is not the system's, is counted. Key 0 is placed on slot
        // 4 with handling 1 but no board object.
        QCOMPARE(count, 1);
        const TKlavesa &k0 = *config->Pulty[0]->Klavesy[0];
        QCOMPARE(k0.HWPozicDosky, Byte(4));
        QCOMPARE(k0.ObsluhaKlavesy, Byte(1)); // no card to ask
        QVERIFY(!config->Pulty[0]->Dosky[4]);
        // Only the first 30 bytes are compared; with no card there is no line record to take.
        QByteArray unconfigured(30, char(0xFF));
        unconfigured[0] = 1;
        unconfigured[29] = 7;
        QCOMPARE(recordBytes(*image, 1, 0, 30), unconfigured);
    }

    void boardMismatchStopsTheConversion_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("boxes") << false;
        QTest::newRow("quiet") << true;
    }

    void boardMismatchStopsTheConversion()
    {
        // Key 0 uses code 148 (0x94) on line entry 0 of slot 3 (0x47), and key 2 uses 0x30: both
        // mismatch. Key 1's 70 (0x46) is 71 with bit 0 cleared and raises no mismatch. The
        // conversion then returns false.
        QFETCH(bool, quiet);
        fitBoards();
        EmptyImage(*image);
        standardUni();
        PutKey(*image, {.key = 0, .handling = 22, .numlin = 0, .code = 148, .lineEntry = 0});
        // The slot's code with bit 0 cleared: no mismatch, but not its board.
        PutKey(*image, {.key = 1, .handling = 2, .numlin = 0, .code = 70, .lineEntry = 0});
        PutKey(*image, {.key = 2, .handling = 2, .numlin = 0, .code = 0x30, .lineEntry = 0});
        int count = 0;
        QVERIFY(!convert(0, true, count, nullptr, quiet));

        // The first trace lists all 32 slot codes in hex, with FF for empty slots; the second
        // lists 256 key codes in the same way.
        QStringList slotCodes;
        for (int s = 0; s < 32; ++s)
            slotCodes << (s == 3 ? QStringLiteral("47") : s == 20 ? QStringLiteral("94") : QStringLiteral("FF"));
        QStringList codes;
        for (int k = 0; k < 256; ++k)
            codes << (k == 0 ? QStringLiteral("94") : k == 1 ? QStringLiteral("46") : k == 2 ? QStringLiteral("30")
                                                                                             : QStringLiteral("FF"));
        QCOMPARE(log.traces.value(0), QStringLiteral("ZozDosiek[pd].Kody=[$") + slotCodes.join(QStringLiteral(", $")) +
                                          QStringLiteral("]"));
        QCOMPARE(log.traces.value(1), QStringLiteral("p.Data[i].KodDosky=[$") + codes.join(QStringLiteral(", $")) +
                                          QStringLiteral("]"));
        // One trace line per mismatching key names the slot and key with their codes, while the
        // code tables are written only once.
        QCOMPARE(log.traces.value(2), QStringLiteral("pd=3 [$47]; i=0 [$94];"));
        QVERIFY(log.traces.contains(QStringLiteral("pd=3 [$47]; i=2 [$30];")));
        QCOMPARE(log.traces.filter(QStringLiteral("ZozDosiek")).size(), 1);
        QVERIFY(!log.traces.contains(QStringLiteral("pd=3 [$47]; i=1 [$46];")));
        QVERIFY(log.traces.contains(QStringLiteral("       fyzKont=0 LinOK=0 SkVolOK=0 vynim=0 neoprav=0;")));

        // The warning joins strings 141 and 134, the slot's position name and string 142 with CR
        // LFs; a box is shown only when quiet is off.
        const QString text = LoadStrDll(141) + crlf + LoadStrDll(134) + QStringLiteral(": ") + LinePosName(3) + crlf +
                             LoadStrDll(142);
        QCOMPARE(log.entries.size(), size_t(1));
        QCOMPARE(log.entries[0].kind, TReportKind::Warning);
        QCOMPARE(log.entries[0].text, text);
        QCOMPARE(log.boxes.size(), size_t(quiet ? 0 : 1));
        // Nothing adopted, nothing added to the slots.
        QCOMPARE(config->SlotyDosiek[3].Kod, Byte(71));
    }

    void unknownBoardCodes_data()
    {
        // Row data: listName selects the list passed to the context (empty means zoz), code is the
        // board code written to the UNI entry and the key, and shown is the text expected in the
        // trace's brackets.
        QTest::addColumn<QString>("listName"); // empty: the package's list
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unknown code") << QString() << 0x50 << QString();
        QTest::newRow("odd code without type") << QString() << 0x49 << QString();
        QTest::newRow("DF board") << QString() << 90 << QStringLiteral("DF");
        QTest::newRow("not a class name") << QStringLiteral("UL10") << 71 << QStringLiteral("UL10");
        QTest::newRow("unregistered class") << QStringLiteral("TNoSuch") << 71 << QStringLiteral("TNoSuch");
        QTest::newRow("board-type list class") << QStringLiteral("TZOZ") << 71 << QStringLiteral("TZOZ");
    }

    void unknownBoardCodes()
    {
        QFETCH(QString, listName);
        QFETCH(int, code);
        QFETCH(QString, shown);
        // NamingList supplies the list whose name appears in the trace for codes the package does
        // not contain.
        NamingList naming(listName);
        config = std::make_unique<TAPult>();
        EmptyImage(*image);
        PutUni(*image, 0, {0, 0, Byte(code), 255, 0x60, 0, 254, 255});
        PutKey(*image, {.key = 0, .handling = 2, .numlin = 0, .code = Byte(code), .lineEntry = 0});
        int count = 0;
        QVERIFY(convert(0, true, count, listName.isEmpty() ? nullptr : &naming));
        QCOMPARE(count, 1);
        // The code is printed as two uppercase hex digits, so 0x49 shows as "49" and 90 as "5A".
        const QString hex = QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
        QCOMPARE(log.traces.value(0), QStringLiteral("Doska s kodom $") + hex +
                                          QStringLiteral(" sa nenachadza v balicku [") + shown + QStringLiteral("]"));
        QCOMPARE(log.traces.value(3), QStringLiteral("       fyzKont=0 LinOK=0 SkVolOK=0 vynim=0 neoprav=0;"));
        // An unknown board creates no card, no board list and no slot entry for slot 6, and the
        // key counts as unconfigured.
        QVERIFY(!cards.CardOfSlot(6));
        QVERIFY(!cards.BoardList);
        QCOMPARE(config->SlotyDosiek[6].Kod, Byte(0xFF));
        QVERIFY(config->SlotyDosiek[6].Meno.isEmpty());
        QCOMPARE(log.entries.size(), size_t(1));
        QCOMPARE(log.entries[0].kind, TReportKind::Error);
        QCOMPARE(log.entries[0].text, unconfiguredText(1));
        // The record keeps the system's line number, without a board.
        QCOMPARE(image->KeyRecord(0)[img::KrNumLin], Byte(0));
        // The record keeps the system's line number 0 but loses its board code (0xFF) and gets
        // handling 1.
        QCOMPARE(image->KeyRecord(0)[img::KrKodDosky], Byte(0xFF));
        QCOMPARE(image->KeyRecord(0)[img::KrObsluhaKlavesy], Byte(1));
    }

    void exceptionsPlaceKeys_data()
    {
        QTest::addColumn<int>("handling");
        QTest::addColumn<int>("subscriber");
        QTest::addColumn<int>("subscriberEntry");
        QTest::addColumn<int>("numlin");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("digit");
        QTest::addColumn<bool>("counted");
        // Unknown handling, but the key's board is right and it has no subscriber.
        QTest::newRow("own board, no subscriber") << 0x63 << 0 << 0xFF << 0 << 71 << 0xFF << false;
        QTest::newRow("own board, a subscriber") << 0x63 << 5 << 5 << 0 << 71 << 0xFF << true;
        // A known handling with speed-dial digits and neither line nor board.
        QTest::newRow("dialling key") << 2 << 4 << 0xFF << 0xFF << 0xFF << 3 << false;
        QTest::newRow("dialling key without digits") << 2 << 4 << 0xFF << 0xFF << 0xFF << 0xFF << true;
        QTest::newRow("speed dial without digits") << 52 << 4 << 0xFF << 0xFF << 0xFF << 0xFF << false;
    }

    void exceptionsPlaceKeys()
    {
        QFETCH(int, handling);
        QFETCH(int, subscriber);
        QFETCH(int, subscriberEntry);
        QFETCH(int, numlin);
        QFETCH(int, code);
        QFETCH(int, digit);
        QFETCH(bool, counted);
        fitBoards();
        EmptyImage(*image);
        standardUni();
        KeySpec spec{.key = 0, .handling = Byte(handling), .subscriber = Byte(subscriber), .numlin = Byte(numlin),
                     .code = Byte(code), .lineEntry = Byte(numlin), .subscriberEntry = Byte(subscriberEntry)};
        // 0xFF in the digit column means no speed-dial digits at all.
        if (digit != 0xFF)
            spec.digits = {Byte(digit)};
        PutKey(*image, spec);
        int count = 0;
        QVERIFY(convert(0, true, count));
        // Keys accepted by these cases are neither counted nor traced; each counted key writes
        // trace lines.
        QCOMPARE(count, counted ? 1 : 0);
        QCOMPARE(log.traces.isEmpty(), !counted);
    }
};

QTEST_GUILESS_MAIN(TestImageToModel)
#include "test_imagetomodel.moc"
