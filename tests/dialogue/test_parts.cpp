// The pieces of the dialogue that need no link: the frame log, the read
// requests byte for byte and the board check before a write.
#include <QtTest>

#include "dialogue/boardcheck.h"
#include "dialogue/dialogue.h"
#include "dialogue/framelog.h"
#include "dialogue/readrequests.h"
#include "expected.h"
#include "testhost.h"

namespace
{

using Bytes = std::vector<Byte>;

// Checks the parts of the dialogue that run without a link: the lines of the frame log and where
// it cuts, the bytes of each read request, the step and phase texts, the error code suffix, the
// board check before a write, and the changes that a boards-only read would make to the project. A
// sent frame is logged from the whole zero-padded request buffer together with the frame's length,
// while a received frame is logged from its own bytes. The helpers below build both forms, so each
// test calls dlg::FrameLogLines the way the dialogue does. The board tests run a TDialogue on a
// TTestHost and a TScriptPrompt, which gives scripted answers in order and records every box it
// shows.
Bytes Of(const QByteArray &a)
{
    return Bytes(a.begin(), a.end());
}

// The request buffer as a builder leaves it: the frame, then zeros.
Bytes Buffer(const QByteArray &frame)
{
    Bytes b(dlg::RequestBufferSize, 0);
    std::copy(frame.begin(), frame.end(), b.begin());
    return b;
}

// Logs a sent frame from the whole buffer, using RequestBufferSize - 1 as the last index and the
// frame's own size as the length. The time is fixed, so the title line can be compared as text.
QStringList Sent(const QByteArray &frame, int kom, int step)
{
    const Bytes b = Buffer(frame);
    return dlg::FrameLogLines(b, dlg::RequestBufferSize - 1, true, int(frame.size()), {kom, step, "12:00:00"});
}

// Language text number n; the tests compare against these texts, not against literal wording.
QString Text(int n)
{
    return LoadStrDll(n);
}

// A received frame has no padding, so both the last index and the length come from the frame
// itself.
QStringList Received(const QByteArray &frame, int kom, int step)
{
    const Bytes b = Of(frame);
    return dlg::FrameLogLines(b, int(b.size()) - 1, false, int(b.size()), {kom, step, "12:00:00"});
}

} // namespace

// initTestCase loads the program's texts first, because the logs, step texts and boxes compared
// below are built from them.
class TestParts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(LoadProgramTexts()); }

    // A bare five-byte request gives dlzka=5. The header row is printed once in hex and once in
    // decimal, each group of rows ends with an empty line, and two more empty lines close the log.
    void logOfASentRequest()
    {
        QCOMPARE(Sent(Req(0x01, 0), 1, 1),
                 (QStringList{"12:00:00 Citanie z ORVY (Kom=1; ktKrok=1), dlzka=5.", " - poslane nacitanie dosiek",
                              "001 000 000 000 000", "001 000 000 000 000", "", "", ""}));
    }

    // Six data bytes make dlzka=11. A row shorter than sixteen values is printed as it is, first
    // in hex (00F, 050) and then in decimal (015, 080).
    void logOfAnAnswerWithAShortRow()
    {
        const QByteArray a = Req(0x00, 0, QByteArray::fromHex("000F00000150"));
        QCOMPARE(Received(a, 1, 0),
                 (QStringList{"12:00:00 Citanie z ORVY (Kom=1; ktKrok=0), dlzka=11.", " - odpoved na test",
                              "000 000 000 000 006", "000 000 000 000 006", "", "000 00F 000 000 001 050",
                              "000 015 000 000 001 080", "", "", ""}));
    }

    void logRowsOfSixteenWithAGapAfterEight()
    {
        QByteArray data;
        for (int i = 1; i <= 17; ++i)
            data.append(char(i));
        // Seventeen bytes give one full row and a row of one. A full row has two spaces after its
        // eighth value, and byte 17 shows as 011 in hex and 017 in decimal. mid(5) skips the
        // title, the description and the three header lines.
        const QStringList lines = Received(Req(0x02, 1, data), 1, 2);
        QCOMPARE(lines.mid(5),
                 (QStringList{"001 002 003 004 005 006 007 008  009 00A 00B 00C 00D 00E 00F 010",
                              "001 002 003 004 005 006 007 008  009 010 011 012 013 014 015 016", "", "011", "017",
                              "", "", ""}));
        QCOMPARE(lines[1], QStringLiteral(" - odpoved na nacitanie Klav->Linka"));
    }

    void logOfKeyNamesShowsCharacters()
    {
        QByteArray names(8192, ' ');
        names[0] = 'A';
        names[1] = 'B';
        // 8192 name bytes behind the header give dlzka=8197. Only spaces follow 'A' and 'B', so
        // the log keeps a single row. A names row has a fourth line that shows each byte as a
        // quoted character, which gives the count 2 + 3 + 4 + 2.
        const QStringList lines = Received(Req(0x81, 0, names), 3, 2);
        QCOMPARE(lines.size(), 2 + 3 + 4 + 2);
        QCOMPARE(lines[5], QStringLiteral("041 042 020 020 020 020 020 020  020 020 020 020 020 020 020 020"));
        QCOMPARE(lines[7], QStringLiteral("'A' 'B' ' ' ' ' ' ' ' ' ' ' ' '  ' ' ' ' ' ' ' ' ' ' ' ' ' ' ' '"));
        QCOMPARE(lines[0], QStringLiteral("12:00:00 Citanie z pultu (Kom=3; ktKrok=2), dlzka=8197."));
    }

    // Names show in the consoles' code page, every byte value its own way.
    void logOfKeyNamesInTheConsoleCodePage()
    {
        QByteArray names(8192, ' ');
        names[0] = char(0x9F);
        names[1] = char(0xE0);
        names[2] = 'z';
        names[3] = char(0xAB);
        // Bytes above 0x7F are shown as the letters the code page gives them, while 'z' and the
        // space stay as they are. QVERIFY2 prints the line when it differs.
        const QStringList lines = Received(Req(0x84, 0, names), 4, 2);
        QVERIFY(lines[5].startsWith(QStringLiteral("09F 0E0 07A 0AB 020 ")));
        QVERIFY(lines[6].startsWith(QStringLiteral("159 224 122 171 032 ")));
        QVERIFY2(lines[7].startsWith(QStringLiteral("'č' 'Ó' 'z' 'ź' ' ' ")), qPrintable(lines[7]));
    }

    // Each row holds a frame, whether it was sent, the Kom and ktKrok it is logged under, and the
    // expected cut, meaning the number of bytes shown, header included.
    void logCut_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("kom");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("cut");

        QTest::newRow("all 0xFF write: header only") << Req(0x06, 0, QByteArray(256, char(0xFF))) << true << 2 << 1 << 5;
        QTest::newRow("zeros") << Req(0x83, 0, QByteArray(8192, 0)) << false << 3 << 6 << 5;
        QByteArray someData(256, char(0xFF));
        someData[20] = 1;
        // One byte other than 0xFF at data index 20 keeps 32 data bytes, so the cut is 5 + 32 =
        // 37. With no filler at all, all 5 + 256 = 261 bytes stay.
        QTest::newRow("data then 0xFF") << Req(0x02, 0, someData) << false << 1 << 2 << 37;
        QByteArray tail(256, 7);
        QTest::newRow("no filler") << Req(0x02, 0, tail) << false << 1 << 2 << 261;

        QByteArray records;
        records.append(QByteArray(32, 0x11));
        const QByteArray unused = QByteArray(1, 0x01) + QByteArray(28, char(0xFF)) + QByteArray::fromHex("07FFFF");
        for (int i = 1; i < 256; ++i)
            records.append(unused);
        // One real 32-byte record followed by 255 unused ones keeps the real record and one unused
        // record: 5 + 64.
        QTest::newRow("key records keep one unused") << Req(0x82, 0, records) << false << 3 << 3 << 5 + 64;
        QByteArray allUnused;
        for (int i = 0; i < 256; ++i)
            allUnused.append(unused);
        // When every record is unused, only the header is left, as with the all-0xFF table write.
        QTest::newRow("key records all unused") << Req(0x85, 0, allUnused) << true << 4 << 3 << 5;
        // A first half whose second half is real data stays.
        QByteArray mixed = records;
        mixed.replace(32 * 255 + 16, 16, QByteArray(16, 0x22));
        // Data in the second half of the last record keeps the whole frame: 5 + 8192 = 8197.
        QTest::newRow("half record stays") << Req(0x82, 0, mixed) << false << 3 << 3 << 8197;

        // Six leading bytes in front of 512 bytes of 0xFF. At ktKrok 6 the frame is cut to 5 + 16
        // = 21 bytes, but the same frame at ktKrok 7 is not cut at all (5 + 518 = 523), so the cut
        // depends on the step as well as on the command.
        const QByteArray msn = QByteArray::fromHex("0000F9000200") + QByteArray(512, char(0xFF));
        QTest::newRow("MSN write") << Req(0x10, 0, msn) << true << 2 << 6 << 21;
        QTest::newRow("MSN table elsewhere") << Req(0x10, 0, msn) << true << 2 << 7 << 523;
    }

    void logCut()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, sent);
        QFETCH(int, kom);
        QFETCH(int, step);
        QFETCH(int, cut);
        const Bytes b = sent ? Buffer(frame) : Of(frame);
        const int last = sent ? dlg::RequestBufferSize - 1 : int(b.size()) - 1;
        // FrameLogCut is checked against the rows that FrameLogLines prints, so the two cannot
        // drift apart.
        QCOMPARE(dlg::FrameLogCut(b, last, sent, int(frame.size()), kom, step), cut);
        // The dump shows exactly the bytes before the cut.
        const QStringList lines = dlg::FrameLogLines(b, last, sent, int(frame.size()), {kom, step, "t"});
        int shown = 0;
        const bool names = Byte(frame[0]) == 0x81 || Byte(frame[0]) == 0x84;
        // Only the hex line of each group is counted. Groups are three lines long, but after the
        // header a names frame (0x81 or 0x84) uses four, the extra line holding characters. The
        // first empty line ends the dump.
        for (int i = 2; i < lines.size(); i += names && i > 2 ? 4 : 3) {
            if (lines[i].isEmpty())
                break;
            // SkipEmptyParts drops the double space after the eighth value, so each token stands
            // for one byte.
            shown += int(lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
        }
        QCOMPARE(shown, cut);
    }

    void readRequests_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("console");
        QTest::addColumn<QByteArray>("request");
        // Phase 1 covers system steps 0 to 9 and 200; phase 3 covers console steps 0 to 6, for
        // consoles 0 and 1. N becomes the console digit, so for console 1 the template 02000N0000
        // gives 02 00 01 00 00. The console requests have the same five-byte shape with their own
        // command byte first.
        const QList<std::pair<int, const char *>> system{
            {0, "0000000000"},         {1, "0100000000"},         {2, "02000N0000"},
            {3, "03000N0000"},         {4, "04000N0000"},         {5, "0F000N00060000F7000006"},
            {6, "0F000N00060000F9000200"}, {7, "0F000N00060000F8200036"}, {8, "0F000N00060000E70001E0"},
            {9, "05000N0000"},         {200, "0F000N00060000E0001C00"}};
        for (int n = 0; n < 2; ++n) {
            for (auto [step, hex] : system)
                QTest::addRow("system %d console %d", step, n)
                    << 1 << step << n << QByteArray::fromHex(QByteArray(hex).replace('N', char('0' + n)));
            const char *console[] = {"00", "80", "81", "82", "88", "89", "83"};
            for (int step = 0; step < 7; ++step)
                QTest::addRow("console %d step %d", n, step)
                    << 3 << step << n << QByteArray::fromHex(QByteArray(console[step]) + "000" + char('0' + n) + "0000");
        }
    }

    void readRequests()
    {
        QFETCH(int, phase);
        QFETCH(int, step);
        QFETCH(int, console);
        QFETCH(QByteArray, request);
        std::array<Byte, dlg::RequestBufferSize> buffer{};
        // The buffer is filled with 0x5A rather than left zero, so any byte inside the returned
        // length that the builder does not write shows up as a mismatch.
        buffer.fill(0x5A);
        const int length = phase == 1 ? dlg::SystemReadRequest(buffer, step, console)
                                      : dlg::ConsoleReadRequest(buffer, step, console);
        // The returned length decides how many bytes are compared; bytes after it are not checked.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer.data()), length), request);
    }

    void stepsWithoutARequest()
    {
        std::array<Byte, dlg::RequestBufferSize> buffer{};
        // Steps that have no read request return length 0. A step or phase without a text gives an
        // empty string.
        for (int step : {10, 11, 199, 201})
            QCOMPARE(dlg::SystemReadRequest(buffer, step, 0), 0);
        QCOMPARE(dlg::ConsoleReadRequest(buffer, 7, 0), 0);
        QCOMPARE(dlg::StepText(1, 10), QString());
        QCOMPARE(dlg::StepText(4, 6), QStringLiteral(" zapis Tab Symbolov"));
        QCOMPARE(dlg::PhaseTitle(0), QString());
    }

    void errorCodeSuffix()
    {
        // The suffix carries the code in decimal and as two upper-case hex digits: 1 gives $01H
        // and 171 gives $ABH.
        QCOMPARE(TDialogue::CodeSuffix(1), QStringLiteral(" (1 [$01H])"));
        QCOMPARE(TDialogue::CodeSuffix(171), QStringLiteral(" (171 [$ABH])"));
    }

    void boardCheck_data()
    {
        QTest::addColumn<QStringList>("project"); // slot:name:code
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<int>("answer");          // the answer to a question, 0 when none is expected
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("boxes");   // language texts that start each box
        // A slot missing from the system raises box 136, and the Yes or No answer decides the
        // result. A slot holding a different board raises box 135 and fails without any question,
        // even when another slot is missing too.
        QTest::newRow("equal") << QStringList{"0:TUL10:47", "1:T4W5:94"} << QStringList{"0:TUL10:47", "1:T4W5:94"}
                               << 0 << true << QStringList{};
        QTest::newRow("missing, yes") << QStringList{"0:TUL10:47", "2:TE1:A0"} << QStringList{"0:TUL10:47"}
                                      << int(TDialoguePrompt::Yes) << true << QStringList{"136"};
        QTest::newRow("missing, no") << QStringList{"2:TE1:A0"} << QStringList{} << int(TDialoguePrompt::No) << false
                                     << QStringList{"136"};
        QTest::newRow("not a card") << QStringList{"3:DF:5A"} << QStringList{} << 0 << true << QStringList{};
        QTest::newRow("differs and missing") << QStringList{"0:TUL10:47", "2:TE1:A0"} << QStringList{"0:T4W5:94"} << 0
                                             << false << QStringList{"135"};
    }

    void boardCheck()
    {
        QFETCH(QStringList, project);
        QFETCH(QStringList, system);
        QFETCH(int, answer);
        QFETCH(bool, result);
        QFETCH(QStringList, boxes);
        TTestHost host;
        TScriptPrompt prompt;
        TDialogue d(host, prompt);
        TAPult &a = host.CreateModel();
        // Fills a slot table from slot:name:code strings, reading the code as hex, so 47 becomes
        // 0x47 and A0 becomes 160.
        auto fill = [](std::array<TSlotEntry, BoardCount> &table, const QStringList &list) {
            for (const QString &s : list) {
                const QStringList f = s.split(QLatin1Char(':'));
                table[f[0].toInt()] = {f[1], Byte(f[2].toInt(nullptr, 16))};
            }
        };
        fill(a.SlotyDosiek, project);
        fill(a.DoskySystemu, system);
        if (answer)
            prompt.answers << answer;
        d.OperationMode = opmode::BoardsForWrite;
        // The check is run in the BoardsForWrite mode. A failed check sets the mode back to Idle
        // and leaves the host's model in place.
        QCOMPARE(d.VerifyWrittenTables(), result);
        QCOMPARE(prompt.asked.size(), boxes.size());
        for (int i = 0; i < boxes.size(); ++i)
            QVERIFY(prompt.asked[i].text.startsWith(LoadStrDll(boxes[i].toInt())));
        if (!result) {
            QCOMPARE(d.OperationMode, opmode::Idle);
            QVERIFY(host.model != nullptr);
        }
        // A differing board goes into memo1 with the project's name and the system's name and
        // code. The box quotes the slot's position name, and the box text is logged with the
        // prefix 1:.
        if (boxes == QStringList{"135"}) {
            QCOMPARE(host.memo1, QStringList{LinePosName(0) + "[povodna=TUL10, v systeme=T4W5=$94]"});
            QVERIFY(prompt.asked[0].text.contains(LoadStrDll(134) + ": " + LinePosName(0) + "\r\n"));
            QVERIFY(host.log.contains("1: " + prompt.asked[0].text));
        }
        if (boxes == QStringList{"136"}) {
            QVERIFY(prompt.asked[0].text.contains(LinePosName(2)));
            // The last log line ends with the answer given, mrYes or mrNo.
            QVERIFY(host.log.last().endsWith(answer == TDialoguePrompt::Yes ? "\r\nmrYes" : "\r\nmrNo"));
        }
    }

    // A boards-only read against the project: the slots it would change, the
    // keys bound there, the question, and the unbinding once it is taken.
    void boardsReadChanges()
    {
        // Two consoles. Slot 20 is named in the project, but hasCard reports no card there, so its
        // absence from the read is not a change.
        TAPult a;
        a.PocetPultov = 2;
        a.SlotyDosiek[0] = {QStringLiteral("TUL10"), 71};
        a.SlotyDosiek[1] = {QStringLiteral("T4W5"), 148};
        a.SlotyDosiek[16] = {QStringLiteral("TUL10"), 71};
        a.SlotyDosiek[20] = {QStringLiteral("TE1"), 160}; // named, no card shown
        for (auto &p : a.Pulty) {
            p = std::make_unique<TPult>();
            for (auto &k : p->Klavesy)
                k = std::make_unique<TKlavesa>();
        }
        // Binds key k of console c to a line on the board in slot. Only a key with a line name is
        // listed as bound to that slot.
        auto bind = [&](int c, int k, int slot) {
            TKlavesa &key = *a.Pulty[c]->Klavesy[k];
            key.MenoLinky = QStringLiteral("E0-L0 - MB");
            key.TypLinky = 0;
            key.HWPozicDosky = Byte(slot);
            key.PozicLinky = 0;
            a.Pulty[c]->Dosky[slot] = std::make_unique<TDoska>();
        };
        bind(0, 3, 0);
        bind(1, 7, 0);
        bind(1, 9, 1);
        // Key 5 of console 0 points at slot 1 by board position but has no line. It is not listed
        // in changes, yet the unbinding below still clears it.
        a.Pulty[0]->Klavesy[5]->MenoKlavesy = QStringLiteral("named, no line");
        a.Pulty[0]->Klavesy[5]->HWPozicDosky = 1;
        const auto hasCard = [](int slot) { return slot == 0 || slot == 1 || slot == 16; };

        // The same boards: no change.
        const std::vector<dlg::BoardRead> same{{0, 71, "TUL10"}, {1, 148, "T4W5"}, {16, 71, "TUL10"}};
        QVERIFY(dlg::BoardsReadChanges(a, same, hasCard).isEmpty());

        // UL10 and 4W5 swapped, the extension UL10 gone.
        const std::vector<dlg::BoardRead> swapped{{0, 148, "T4W5"}, {1, 71, "TUL10"}};
        // The changes come in slot order: slots 0 and 1 swap boards, and slot 16 has no board in
        // the read, so its system name is empty. keys[c] holds the bound keys of console c.
        const QList<dlg::BoardChange> changes = dlg::BoardsReadChanges(a, swapped, hasCard);
        QCOMPARE(changes.size(), 3);
        QCOMPARE(changes[0].slot, 0);
        QCOMPARE(changes[0].system, QStringLiteral("T4W5"));
        QCOMPARE(changes[0].keys[0], QList<int>{3});
        QCOMPARE(changes[0].keys[1], QList<int>{7});
        QCOMPARE(changes[1].slot, 1);
        QCOMPARE(changes[1].keys[0], QList<int>{}); // a name alone binds nothing
        QCOMPARE(changes[1].keys[1], QList<int>{9});
        QCOMPARE(changes[2].slot, 16);
        QCOMPARE(changes[2].system, QString());
        // Board names lose their leading T (TUL10 shows as UL10), and each slot is named by its
        // position (slot 16 shows as E1-L0). A slot with no board read shows text 361, and one
        // with no bound keys shows text 363.
        const QString q = dlg::BoardsReadQuestion(changes);
        const QString crlf = QStringLiteral("\r\n");
        QCOMPARE(q, Text(360) + crlf + "E0-L0 (" + Text(134) + " 0): UL10 -> 4W5; " + Text(362) + " " +
                        Text(17) + "0: 3; " + Text(17) + "1: 7" + crlf + "E0-L1 (" + Text(134) +
                        " 1): 4W5 -> UL10; " + Text(362) + " " + Text(17) + "1: 9" + crlf + "E1-L0 (" +
                        Text(134) + " 16): UL10 -> " + Text(361) + "; " + Text(362) + " " + Text(363) + crlf +
                        Text(364) + crlf + Text(365));

        QStringList cleared;
        dlg::UnbindChangedSlots(a, changes,
                                [&](int c, int k) { cleared << QStringLiteral("%1/%2").arg(c).arg(k); });
        // Keys are cleared slot by slot, and console by console within a slot.
        QCOMPARE(cleared, (QStringList{"0/3", "1/7", "0/5", "1/9"}));
        // Afterwards neither console holds a board in slot 0 or 1, and every key reports
        // IsUnconfigured.
        for (int c = 0; c < 2; ++c) {
            QVERIFY(!a.Pulty[c]->Dosky[0] && !a.Pulty[c]->Dosky[1]);
            for (const auto &k : a.Pulty[c]->Klavesy)
                QVERIFY(k->IsUnconfigured());
        }
    }
};

QTEST_GUILESS_MAIN(TestParts)
#include "test_parts.moc"
