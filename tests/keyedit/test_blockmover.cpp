/*
 * Checks the key editor's block mover against a rig of consoles, cards and line bindings. It
 * covers starting a move or a paste, previewing a target with its search for a valid place,
 * placing, and cancelling. It also checks that the mover refuses to place after the console
 * changed. A typical test binds keys with KeyRig, starts the mover with StartMove or StartPaste,
 * moves it with Preview or KeyboardMove, then calls Place with a binding and checks.
 * CHECK_BINDINGS then confirms that keys and line back-references still agree. Free helpers are
 * tested too: copying marked keys into a TCopyBuffer, choosing keys to delete by colour, keyboard
 * steps and key-press actions, the move listing text, and key info rows for empty speed dials.
 */
#include "editing/blockmover.h"

#include <QTest>

#include "cardpack/dll_load.h"
#include "editing/keyinfo.h"
#include "tests/fixture/fixture.h"
#include "tests/keyedit/rig.h"

namespace
{

// On this grid a column holds 8 keys: a shift of 8 moves the block one column right, and the
// keyboard step for L turns key 10 into 18.
const KeyGrid PcGrid{8, 10};
// On the mechanical grid a column holds 16 keys, so a one-column step is 16, for example key 5 to
// key 21.
const KeyGrid MechGrid{16, 7};

// Lists the key numbers whose view is marked Moved, in ascending order, over every view from 0 to
// m.Last inclusive; tests compare it with the place where the block should land.
QList<int> movedKeys(const TBlockMover &m)
{
    QList<int> keys;
    for (int d = 0; d <= m.Last; ++d)
        if (m.Views()[d].Moved)
            keys << d;
    return keys;
}

// Keys 5 and 6 (one column, rows 5 and 6) bound to lines 0 and 1 of a UL10 card in slot 3.
struct StackedRig : KeyRig {
    StackedRig()
    {
        addCard(3, std::make_unique<TUL10Card>());
        bindLine(0, 5, 3, 0);
        bindLine(0, 6, 3, 1);
    }
};

} // namespace

class TestBlockMover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fixture::LoadLanguage(); }
    void moveFits_data();
    void moveFits();
    void snapsBelowTheColumnTop();
    void snapsOneColumnLeft();
    void listingText();
    void moveAndPlaceFollowLines();
    void cancelRestoresTheSnapshot();
    void placingNeedsAValidShift();
    void placeAfterAnOutsideChange_data();
    void placeAfterAnOutsideChange();
    void renumberingKeepsTheWait();
    void pasteAcceptance_data();
    void pasteAcceptance();
    void pasteKeepsTheBufferAndRepeats();
    void pasteNeverOverwritesAConfiguredKey();
    void copyMarkedKeys();
    void deleteMarkedOrActive();
    void keyboardTarget_data();
    void keyboardTarget();
    void keyboardMoveInMoveMode_data();
    void keyboardMoveInMoveMode();
    void keyPressActions_data();
    void keyPressActions();
    void emptySpeedDialRows_data();
    void emptySpeedDialRows();
};

// Each row binds the block keys to consecutive lines of slot 3 and asks whether the block shifted
// by shift keys stays inside its columns. Example: keys 5 and 6 are rows 5 and 6 of PC column 0;
// shift 1 gives 6 and 7, still in column 0, but shift 2 puts key 6 at 8, the first key of column
// 1, and shift -6 puts key 5 at -1.
void TestBlockMover::moveFits_data()
{
    QTest::addColumn<bool>("mechanical");
    QTest::addColumn<QList<int>>("block");
    QTest::addColumn<int>("shift");
    QTest::addColumn<bool>("fits");
    QTest::newRow("pc up to the top") << false << QList<int>{5, 6} << 1 << true;
    QTest::newRow("pc across the top") << false << QList<int>{5, 6} << 2 << false;
    QTest::newRow("pc down to the bottom") << false << QList<int>{5, 6} << -5 << true;
    QTest::newRow("pc across the bottom") << false << QList<int>{5, 6} << -6 << false;
    QTest::newRow("pc one column right") << false << QList<int>{5, 6} << 8 << true;
    QTest::newRow("pc two columns, whole rows") << false << QList<int>{0, 15} << 8 << true;
    // Keys 0 and 15 are row 0 of column 0 and row 7 of column 1; shift 1 carries 15 to 16, row 0
    // of column 2, so the block crosses a column top, while shift 8 keeps both rows.
    QTest::newRow("pc two columns, shifted a row") << false << QList<int>{0, 15} << 1 << false;
    // Keys 14 and 15 are the top two keys of mechanical column 0; shift 1 would carry 15 to 16,
    // and shift 16 lands them at 30 and 31.
    QTest::newRow("mech top key stays") << true << QList<int>{14, 15} << 0 << true;
    QTest::newRow("mech top key across") << true << QList<int>{14, 15} << 1 << false;
    QTest::newRow("mech next column top") << true << QList<int>{14, 15} << 16 << true;
    // Keys 16..31 are the whole of mechanical column 1, so shift -16 lands them exactly on 0..15.
    QTest::newRow("mech full column") << true << QList<int>{16, 31} << -16 << true;
}

void TestBlockMover::moveFits()
{
    QFETCH(bool, mechanical);
    QFETCH(QList<int>, block);
    QFETCH(int, shift);
    QFETCH(bool, fits);
    KeyRig rig(mechanical ? 2 : 1, 2);
    rig.addCard(3, std::make_unique<TUL10Card>());
    const int console = mechanical ? 1 : 0;
    int line = 0;
    for (int n : block)
        QVERIFY(rig.bindLine(console, n, 3, line++));
    TBlockMover mover(mechanical ? MechGrid : PcGrid, 2);
    TCopyBuffer buffer;
    QVERIFY(mover.StartMove(block, block, rig.binding(console), buffer));
    const KeyGrid grid = mechanical ? MechGrid : PcGrid;
    // With nothing else bound in the console only the grid edges can refuse a shift, so MoveFits
    // and ShiftValid must give the same answer.
    QCOMPARE(mover.MoveFits(shift, grid.rows), fits);
    QCOMPARE(mover.ShiftValid(shift), fits);
}

void TestBlockMover::snapsBelowTheColumnTop()
{
    StackedRig rig;
    TBlockMover mover(PcGrid, 3);
    TCopyBuffer buffer;
    const QList<int> block{5, 6};
    QVERIFY(mover.StartMove(block, block, rig.binding(), buffer));
    QCOMPARE(movedKeys(mover), block);
    // MoveBase is the lowest key of the block at its current place: 5 before any preview, block
    // low plus shift afterwards.
    QCOMPARE(mover.MoveBase(), 5);

    // One key up: free above, so it is taken as it is.
    QVERIFY(mover.Preview(6));
    QCOMPARE(mover.Shift(), 1);
    QCOMPARE(movedKeys(mover), (QList<int>{6, 7}));
    // Key 5's old place shows blank during the preview, and key 7 shows the caption of key 6,
    // which was moved there.
    QCOMPARE(mover.Views()[5].Caption, QString());
    QCOMPARE(mover.Views()[7].Caption, rig.key(0, 6).MenoKlavesy);

    // Back at shift 0, then the mouse on the top key: keys 7 and 8 would cross
    // the top, the search goes down the column to the nearest valid place.
    QVERIFY(mover.Preview(5));
    QVERIFY(!mover.ShiftValid(2));
    QVERIFY(mover.Preview(7));
    QCOMPARE(mover.Shift(), 1);
    QCOMPARE(mover.MoveBase(), 6);
    QCOMPARE(movedKeys(mover), (QList<int>{6, 7}));
    CHECK_BINDINGS(*rig.cfg); // nothing written while previewing
    QCOMPARE(rig.line(0, 3, 0)->Klavesa, Byte(5));
}

void TestBlockMover::snapsOneColumnLeft()
{
    // A full column (keys 16..23) can only move by whole columns. Column 1 is
    // blocked by a key at 12, so from key 13 the search runs down, up, and on
    // into column 0.
    KeyRig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    rig.addCard(4, std::make_unique<TUL10Card>());
    QList<int> block;
    for (int n = 16; n < 24; ++n) {
        QVERIFY(rig.bindLine(0, n, n < 20 ? 3 : 4, n % 4));
        block << n;
    }
    QVERIFY(rig.bindLine(0, 12, 3, 7));
    TBlockMover mover(PcGrid, 3);
    TCopyBuffer buffer;
    QVERIFY(mover.StartMove(block, block, rig.binding(), buffer));
    // Mouse on 13 against block low 16 asks for shift -3, which would split the column; with -8
    // blocked by key 12, the result is -16, keys 0..7.
    QVERIFY(mover.Preview(13));
    QCOMPARE(mover.Shift(), -16);
    QCOMPARE(mover.MoveBase(), 0);
    QCOMPARE(movedKeys(mover), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Key 12 is not part of the block, so its view keeps its own caption and is not marked Moved.
    QCOMPARE(mover.Views()[12].Caption, rig.key(0, 12).MenoKlavesy);
    QCOMPARE(mover.Views()[12].Moved, false);
}

void TestBlockMover::listingText()
{
    StackedRig rig;
    // Key 20 is bound too, giving the listing a configured key that does not move.
    QVERIFY(rig.bindLine(0, 20, 3, 4, QStringLiteral("AUT")));
    TBlockMover mover(PcGrid, 3);
    TCopyBuffer buffer;
    // A one-key block at 5 previewed at 7 takes shift 2 and stays inside column 0.
    QVERIFY(mover.StartMove({5}, {5}, rig.binding(), buffer));
    QVERIFY(mover.Preview(7));
    const TKlavesa &moved = rig.key(0, 5);
    // Expected line layout: the target key number padded to three digits, caption and hint in
    // quotes, line name, line type in brackets, slot and line, then the source and target key
    // numbers.
    const QString line7 = QStringLiteral("007. \"%1\" \"%2\" %3 (%4) konfig 3. doska 0. linka (od 5 kam 7)")
                              .arg(moved.MenoKlavesy, moved.HintKlavesy, moved.MenoLinky)
                              .arg(moved.TypLinky);
    const TKlavesa &stays = rig.key(0, 20);
    const QString line20 =
        QStringLiteral("020. \"%1\" \"%2\" %3 (%4) konfig 3. doska 4. linka (od 20 kam 20)")
            .arg(stays.MenoKlavesy, stays.HintKlavesy, stays.MenoLinky)
            .arg(stays.TypLinky);
    // Key 6 stays too; key 5's place is free and not listed.
    const QString line6 = MoveListingLine(rig.key(0, 6), 6, 6);
    // Listing gives one line per configured key, ordered by target number: 6 and 20 stay, and key
    // 5 appears as 7.
    QCOMPARE(mover.Listing(), (QStringList{line6, line7, line20}));
    QVERIFY(line6.endsWith(QStringLiteral("(od 6 kam 6)")));
    // ListingText is the same lines joined with CR LF.
    QCOMPARE(mover.ListingText(), mover.Listing().join(QStringLiteral("\r\n")));

    // An extended line names its position as an "Rlinka".
    TKlavesa ext;
    ext.MenoKlavesy = QStringLiteral("Pr");
    ext.HintKlavesy = QStringLiteral("H");
    ext.MenoLinky = QStringLiteral("E0-L1 - MD-0 - Pr. 05");
    ext.TypLinky = 10;
    ext.HWPozicDosky = 1;
    ext.PozicRLinky = 5;
    // MoveListingLine takes the key, its target and its source: target 12 opens the line and "(od
    // 3 kam 12)" ends it. With PozicRLinky set, it prints position 5 as an Rlinka.
    QCOMPARE(MoveListingLine(ext, 12, 3),
             QStringLiteral(
                 "012. \"Pr\" \"H\" E0-L1 - MD-0 - Pr. 05 (10) konfig 1. doska 5. Rlinka (od 3 kam 12)"));
}

void TestBlockMover::moveAndPlaceFollowLines()
{
    KeyRig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    rig.addCard(1, std::make_unique<T4W5Card>());
    QVERIFY(rig.bindLine(0, 5, 3, 0));
    QVERIFY(rig.bindExt(0, 6, 1, 0, 5));
    // Key 30 lies outside the block and must keep its line after the placing.
    QVERIFY(rig.bindLine(0, 30, 3, 2));
    CHECK_BINDINGS(*rig.cfg);
    const QString name5 = rig.key(0, 5).MenoKlavesy;
    const QString name6 = rig.key(0, 6).MenoKlavesy;

    TBlockMover mover(PcGrid, 3);
    TCopyBuffer buffer;
    TKeyBinding binding = rig.binding();
    QVERIFY(mover.StartMove({5, 6}, {5, 6}, binding, buffer));
    QVERIFY(mover.Preview(13)); // one column to the right
    QCOMPARE(mover.Shift(), 8);
    const TPasteChecks checks = rig.checks(binding);
    // Place writes the shifted keys: captions move to 13 and 14, Led becomes the new key number,
    // the old places become unconfigured, and each line's Klavesa is rewritten to the new key.
    QVERIFY(mover.Place(binding, checks));
    QVERIFY(!mover.Active());
    CHECK_BINDINGS(*rig.cfg);
    QCOMPARE(rig.key(0, 13).MenoKlavesy, name5);
    QCOMPARE(rig.key(0, 14).MenoKlavesy, name6);
    QCOMPARE(rig.key(0, 13).Led, Byte(13));
    QVERIFY(rig.key(0, 5).IsUnconfigured());
    QVERIFY(rig.key(0, 6).IsUnconfigured());
    QCOMPARE(rig.line(0, 3, 0)->Klavesa, Byte(13));
    QCOMPARE(rig.line(0, 1, 0)->RLinky[5]->Klavesa, Byte(14));
    QCOMPARE(rig.line(0, 3, 2)->Klavesa, Byte(30));
    // After placing, the views show the console as written: no key stays marked Moved, and
    // MoveBase remains at the placed lowest key.
    QCOMPARE(mover.Views()[13].Caption, name5);
    QCOMPARE(mover.Views()[13].Moved, false);
    QCOMPARE(mover.MoveBase(), 13);
    // The marked keys went into the copy buffer as they were.
    QCOMPARE(buffer.Count, 2);
    // The buffer is indexed by the original key number, so key 5's copy is at Keys[5], not at 13.
    QCOMPARE(buffer.Keys[5]->MenoKlavesy, name5);
}

void TestBlockMover::cancelRestoresTheSnapshot()
{
    StackedRig rig;
    // A hint is set so that the check after Cancel covers hints as well as captions.
    rig.key(0, 5).HintKlavesy = QStringLiteral("hint five");
    const QString before = DumpConsole(rig.pult(0));
    TBlockMover mover(PcGrid, 3);
    TCopyBuffer buffer;
    QVERIFY(mover.StartMove({5, 6}, {5, 6}, rig.binding(), buffer));
    // Mouse on 29 against block low 5 gives shift 24: keys 29 and 30, rows 5 and 6 of column 3.
    QVERIFY(mover.Preview(29));
    QCOMPARE(mover.Views()[5].Caption, QString());
    // Cancel without a binding puts every view back to the state taken at StartMove, ends the move
    // and leaves the console untouched.
    mover.Cancel();
    QVERIFY(!mover.Active());
    for (int d = 0; d <= mover.Last; ++d) {
        QCOMPARE(mover.Views()[d].Caption, rig.key(0, d).MenoKlavesy);
        QCOMPARE(mover.Views()[d].Hint, rig.key(0, d).HintKlavesy);
        QVERIFY(!mover.Views()[d].Moved);
    }
    QCOMPARE(DumpConsole(rig.pult(0)), before);
    TKeyBinding binding = rig.binding();
    // After Cancel there is no block to place, so Place returns false.
    QVERIFY(!mover.Place(binding, rig.checks(binding)));
}

void TestBlockMover::placingNeedsAValidShift()
{
    // Keys 5 and 6 cannot go where the mouse is (crossing the top) and no
    // valid place was previewed in the paste: the click places nothing.
    KeyRig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    QVERIFY(rig.bindLine(0, 5, 3, 0));
    QVERIFY(rig.bindLine(0, 6, 3, 1));
    TCopyBuffer buffer;
    // 223 bounds the key numbers that can be copied; out-of-range numbers such as 300 are dropped,
    // as copyMarkedKeys shows.
    QVERIFY(CopyMarkedKeys(buffer, {5, 6}, 223, rig.binding(0)));
    // Console 1 carries keys at 5 and 6 as well and everything below.
    for (int n = 0; n < 8; ++n)
        QVERIFY(rig.bindLine(1, n, 3, n + 2 < 10 ? n + 2 : 9));
    TKeyBinding b1 = rig.binding(1);
    TBlockMover mover(PcGrid, 1);
    const auto start = mover.StartPaste(buffer, b1, rig.checks(b1));
    QVERIFY(start.Started);
    // With key 5 and key 6 already taken, shift 0 is invalid, and without any Preview no valid
    // shift has been found.
    QVERIFY(!mover.HasValidShift());
    const QString before = DumpConsole(rig.pult(1));
    QVERIFY(!mover.Place(b1, rig.checks(b1)));
    // A refused Place keeps the paste active and writes nothing to console 1.
    QVERIFY(mover.Active());
    QCOMPARE(DumpConsole(rig.pult(1)), before);
}

// A save renumbers the lines while a move waits: the move still lands, and
// the keys ring their lines by the numbers the placing gives.
void TestBlockMover::renumberingKeepsTheWait()
{
    KeyRig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    QVERIFY(rig.bindLine(0, 5, 3, 0));
    QVERIFY(rig.bindLine(0, 30, 3, 2));
    TKeyBinding binding = rig.binding(0);
    TBlockMover mover(PcGrid, 3);
    TCopyBuffer buffer;
    QVERIFY(mover.StartMove({5}, {5}, binding, buffer));
    QVERIFY(mover.Preview(13));

    // Swaps the NumLin values of keys 5 and 30 while the move waits; Stale must not count this as
    // a change to the console.
    const Byte numbers[] = {rig.key(0, 5).NumLin, rig.key(0, 30).NumLin};
    rig.key(0, 5).NumLin = numbers[1];
    rig.key(0, 30).NumLin = numbers[0];
    QVERIFY(!mover.Stale(binding));
    QVERIFY(mover.Place(binding, rig.checks(binding)));
    // The key lands at 13 and leaves 5 unconfigured, and CHECK_BINDINGS confirms the lines agree
    // with the swapped numbers.
    QVERIFY(IsConfiguredKey(&rig.key(0, 13)));
    QVERIFY(!IsConfiguredKey(&rig.key(0, 5)));
    CHECK_BINDINGS(*rig.cfg);
}

void TestBlockMover::placeAfterAnOutsideChange_data()
{
    QTest::addColumn<bool>("paste"); // else a move in console 0
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stale"); // the console's keys changed
    // Each row names the change made after the preview, and stale says whether Stale notices it.
    // Freeing the card of the pasted line is not reported as stale, yet Place still refuses.
    QTest::newRow("move, another key deleted") << false << "delete 30" << true;
    QTest::newRow("move, the moved key deleted") << false << "delete 5" << true;
    QTest::newRow("move, a board code converted") << false << "code" << true;
    QTest::newRow("paste, a key of the console deleted") << true << "delete 30" << true;
    QTest::newRow("paste, the card of its line gone") << true << "card" << false;
}

// The console changes between the start of a move or paste and its placing
// click: nothing is placed, and the console stays as the change left it.
void TestBlockMover::placeAfterAnOutsideChange()
{
    QFETCH(bool, paste);
    QFETCH(QString, change);
    QFETCH(bool, stale);
    KeyRig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    QVERIFY(rig.bindLine(0, 5, 3, 0));
    QVERIFY(rig.bindLine(0, 30, 3, 2));
    // Console 1 has its own key 30, so the paste target console has a key to delete.
    QVERIFY(rig.bindLine(1, 30, 3, 4));
    const int console = paste ? 1 : 0;
    TKeyBinding binding = rig.binding(console);
    const TPasteChecks checks = rig.checks(binding);
    TBlockMover mover(PcGrid, 3);
    TCopyBuffer buffer;
    if (paste) {
        // The paste carries key 5 of console 0 into console 1.
        QVERIFY(CopyMarkedKeys(buffer, {5}, 223, rig.binding(0)));
        QVERIFY(mover.StartPaste(buffer, binding, checks).Started);
    } else {
        QVERIFY(mover.StartMove({5}, {5}, binding, buffer));
    }
    // Mouse on 13 for a block at 5 gives shift 8, one column right.
    QVERIFY(mover.Preview(13));
    // Straight after the preview nothing has changed, so the mover is not stale.
    QVERIFY(!mover.Stale(binding));

    if (change == QStringLiteral("delete 30"))
        QVERIFY(rig.binding(console).DeleteKeys(30, true, false, false));
    else if (change == QStringLiteral("delete 5"))
        QVERIFY(rig.binding(0).DeleteKeys(5, true, false, false));
    else if (change == QStringLiteral("code"))
        rig.key(0, 5).KodDosky = 0x72;
    else if (change == QStringLiteral("card"))
        rig.cards.FreeCard(3);
    // The console as the change left it; Place must keep it exactly so.
    const QString after = DumpConsole(rig.pult(console));
    QCOMPARE(mover.Stale(binding), stale);

    // Place refuses in every row, stale or not, and key 13 stays unconfigured.
    QVERIFY(!mover.Place(binding, checks));
    QCOMPARE(DumpConsole(rig.pult(console)), after);
    QVERIFY(!IsConfiguredKey(&rig.key(console, 13)));
    CHECK_BINDINGS(*rig.cfg);

    // Ended from outside, the views show the console as it is now.
    mover.Cancel(&binding);
    // Cancel given the binding rebuilds the views from the console as it is now, not from the
    // start state, and Stale is false afterwards.
    QVERIFY(!mover.Active());
    QVERIFY(!mover.Stale(binding));
    for (int d = 0; d <= mover.Last; ++d) {
        QCOMPARE(mover.Views()[d].Caption, rig.key(console, d).MenoKlavesy);
        QVERIFY(!mover.Views()[d].Moved);
    }
}

void TestBlockMover::pasteAcceptance_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QList<int>>("accepted");
    // accepted lists the buffer keys the paste takes; refused counts the keys turned away.
    QTest::addColumn<int>("refused");
    // Keys 5 (plain line 0 of slot 3), 6 (plain line 1 of slot 3), 7
    // (extended line 5 of the MD line of slot 1) copied from console 0.
    QTest::newRow("all lines free in the other console") << "free" << QList<int>{5, 6, 7} << 0;
    // In console 0 itself, the lines and names of keys 5, 6 and 7 are all already bound, so all
    // three are refused.
    QTest::newRow("same console: names and lines taken") << "same" << QList<int>{} << 3;
    QTest::newRow("a plain line already bound") << "line taken" << QList<int>{6, 7} << 1;
    QTest::newRow("a line name already used") << "name used" << QList<int>{5, 7} << 1;
    // With a GSM card in slot 3, keys 5 and 6, which are on that slot's lines, are refused; only
    // key 7 on slot 1 remains.
    QTest::newRow("the slot's card answers another code") << "other card" << QList<int>{7} << 2;
    QTest::newRow("an extended line already bound") << "ext taken" << QList<int>{5, 6} << 1;
    QTest::newRow("an extended line of a keyed line, taken")
        << "ext taken, line keyed" << QList<int>{5, 6} << 1;
    // An unconfigured key 8 among the marked keys is counted as neither accepted nor refused.
    QTest::newRow("an empty entry is no key") << "empty entry" << QList<int>{5, 6, 7} << 0;
}

void TestBlockMover::pasteAcceptance()
{
    QFETCH(QString, setup);
    QFETCH(QList<int>, accepted);
    QFETCH(int, refused);
    KeyRig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    rig.addCard(1, std::make_unique<T4W5Card>());
    QVERIFY(rig.bindLine(0, 5, 3, 0));
    QVERIFY(rig.bindLine(0, 6, 3, 1));
    QVERIFY(rig.bindExt(0, 7, 1, 0, 5));
    TCopyBuffer buffer;
    QList<int> marked{5, 6, 7};
    if (setup == QStringLiteral("empty entry"))
        marked << 8; // an unconfigured key marked as well
    QVERIFY(CopyMarkedKeys(buffer, marked, 223, rig.binding(0)));

    int console = 1;
    if (setup == QStringLiteral("same")) {
        console = 0;
    } else if (setup == QStringLiteral("line taken")) {
        QVERIFY(rig.bindLine(1, 40, 3, 0));
        rig.key(1, 40).MenoLinky = QStringLiteral("E0-L3 - other"); // the name alone would pass
    } else if (setup == QStringLiteral("name used")) {
        QVERIFY(rig.bindLine(1, 41, 3, 6, QStringLiteral("MB")));
        rig.key(1, 41).MenoLinky = rig.key(0, 6).MenoLinky;
    } else if (setup == QStringLiteral("other card")) {
        // SetCard replaces the card in slot 3 of the rig.
        rig.cards.SetCard(3, std::make_unique<TGsmCard>());
    } else if (setup == QStringLiteral("ext taken")) {
        QVERIFY(rig.bindExt(1, 42, 1, 0, 5));
        rig.key(1, 42).MenoLinky = QStringLiteral("E0-L1 - elsewhere");
    } else if (setup == QStringLiteral("ext taken, line keyed")) {
        // A key on the plain line itself and the extended line held by another key.
        QVERIFY(rig.bindExt(1, 42, 1, 0, 5));
        rig.key(1, 42).MenoLinky = QStringLiteral("E0-L1 - elsewhere");
        // Key 43 starts as a copy of 42 and becomes the key of the plain line, which now names 43
        // as its Klavesa.
        rig.key(1, 43) = rig.key(1, 42);
        rig.key(1, 43).PozicRLinky = 255;
        rig.key(1, 43).MenoLinky = QStringLiteral("E0-L1 - plain");
        rig.line(1, 1, 0)->Klavesa = 43;
    }
    CHECK_BINDINGS(*rig.cfg);
    // StartPaste must leave the buffer unchanged, even when it refuses keys.
    const QString bufferBefore = DumpBuffer(buffer);
    TKeyBinding binding = rig.binding(console);
    const TPasteChecks checks = rig.checks(binding);
    TBlockMover mover(PcGrid, 3);
    const auto start = mover.StartPaste(buffer, binding, checks);
    QCOMPARE(start.Accepted, accepted);
    QCOMPARE(start.Refused, refused);
    // The paste starts, and the mover becomes active, only if at least one key is accepted.
    QCOMPARE(start.Started, !accepted.isEmpty());
    QCOMPARE(mover.Active(), !accepted.isEmpty());
    QCOMPARE(DumpBuffer(buffer), bufferBefore);
    if (accepted.isEmpty())
        return;
    // BlockLow and BlockHigh span the accepted keys only, for example 6..7 when key 5 is refused.
    QCOMPARE(mover.BlockLow(), accepted.front());
    QCOMPARE(mover.BlockHigh(), accepted.back());
    // Placed wherever the preview finds room: the lines follow, nothing breaks.
    mover.Preview(accepted.front() + 16);
    QVERIFY(mover.HasValidShift());
    QVERIFY(mover.Place(binding, checks));
    CHECK_BINDINGS(*rig.cfg);
    for (int n : accepted) {
        // Each accepted key lands at n + Shift with the buffer's line name and with Led equal to
        // its new number.
        const TKlavesa &k = rig.key(console, n + mover.Shift());
        QCOMPARE(k.MenoLinky, buffer.Keys[n]->MenoLinky);
        QCOMPARE(k.Led, Byte(n + mover.Shift()));
    }
}

void TestBlockMover::pasteKeepsTheBufferAndRepeats()
{
    KeyRig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    rig.addCard(1, std::make_unique<T4W5Card>());
    QVERIFY(rig.bindLine(0, 5, 3, 0));
    QVERIFY(rig.bindExt(0, 6, 1, 0, 5));
    TCopyBuffer buffer;
    QVERIFY(CopyMarkedKeys(buffer, {5, 6}, 223, rig.binding(0)));
    const QString bufferBefore = DumpBuffer(buffer);
    // Console 1 before any paste; this proves further down that the paste really changed it.
    const QString emptyConsole = DumpConsole(rig.pult(1));

    // Uses a fresh binding, checks and mover for each attempt, so nothing carries over. Returns
    // false if the paste does not start or refuses any key.
    auto pasteAt = [&](int k) {
        TKeyBinding b = rig.binding(1);
        const TPasteChecks checks = rig.checks(b);
        TBlockMover mover(PcGrid, 3);
        const auto start = mover.StartPaste(buffer, b, checks);
        if (!start.Started || start.Refused != 0)
            return false;
        mover.Preview(k);
        return mover.Place(b, checks);
    };
    // Mouse on 21 against block low 5 gives shift 16, so the keys land at 21 and 22.
    QVERIFY(pasteAt(21));
    CHECK_BINDINGS(*rig.cfg);
    const QString first = DumpConsole(rig.pult(1));
    QCOMPARE(rig.key(1, 21).MenoLinky, rig.key(0, 5).MenoLinky);
    QCOMPARE(rig.line(1, 3, 0)->Klavesa, Byte(21));
    QCOMPARE(rig.line(1, 1, 0)->RLinky[5]->Klavesa, Byte(22));
    QCOMPARE(DumpBuffer(buffer), bufferBefore);

    // The same buffer again into the same console: its lines are bound now.
    {
        TKeyBinding b = rig.binding(1);
        TBlockMover mover(PcGrid, 3);
        const auto start = mover.StartPaste(buffer, b, rig.checks(b));
        // Both keys are refused because their lines are now bound in console 1, so the paste never
        // starts and the console stays as the first paste left it.
        QVERIFY(!start.Started);
        QCOMPARE(start.Refused, 2);
    }
    QCOMPARE(DumpConsole(rig.pult(1)), first);

    // Deleted again, then pasted again: the very same layout.
    TKeyBinding b = rig.binding(1);
    // DeleteKeyList calls the callback for each key in turn and returns only the keys it reports
    // deleted.
    const QList<int> deleted =
        DeleteKeyList({21, 22}, [&](int n) { return b.DeleteKeys(n, false, false, false); });
    QCOMPARE(deleted, (QList<int>{21, 22}));
    CHECK_BINDINGS(*rig.cfg);
    QVERIFY(pasteAt(21));
    CHECK_BINDINGS(*rig.cfg);
    // Pasting at 21 again rebuilds the identical console, so the deletion freed both lines
    // completely.
    QCOMPARE(DumpConsole(rig.pult(1)), first);
    QCOMPARE(DumpBuffer(buffer), bufferBefore);
    QVERIFY(first != emptyConsole);
}

void TestBlockMover::pasteNeverOverwritesAConfiguredKey()
{
    KeyRig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    QVERIFY(rig.bindLine(0, 5, 3, 0));
    TCopyBuffer buffer;
    QVERIFY(CopyMarkedKeys(buffer, {5}, 223, rig.binding(0)));
    // Console 1 holds a configured key at 5 (another line) and one at 6 with
    // a caption but no line.
    QVERIFY(rig.bindLine(1, 5, 3, 3));
    rig.key(1, 6).MenoKlavesy = QStringLiteral("Label");
    TKeyBinding b = rig.binding(1);
    const TPasteChecks checks = rig.checks(b);
    TBlockMover mover(PcGrid, 3);
    QVERIFY(mover.StartPaste(buffer, b, checks).Started);
    // Key 5 of console 1 is bound to another line, so shift 0 for the block at 5 is invalid.
    QVERIFY(!mover.ShiftValid(0));
    // The mouse on key 5: the search goes down to key 4.
    QVERIFY(mover.Preview(5));
    QCOMPARE(mover.Shift(), -1);
    QVERIFY(mover.Place(b, checks));
    CHECK_BINDINGS(*rig.cfg);
    QCOMPARE(rig.key(1, 5).PozicLinky, Byte(3));
    QCOMPARE(rig.key(1, 4).PozicLinky, Byte(0));
    QCOMPARE(rig.line(1, 3, 0)->Klavesa, Byte(4));
    QCOMPARE(rig.line(1, 3, 3)->Klavesa, Byte(5));
}

void TestBlockMover::copyMarkedKeys()
{
    StackedRig rig;
    TCopyBuffer buffer;
    // An empty mark list copies nothing and returns false.
    QVERIFY(!CopyMarkedKeys(buffer, {}, 223, rig.binding()));
    QVERIFY(buffer.Empty());
    // 300 and -1 lie outside 0..223 and are dropped. The list's order does not matter: Lowest is
    // 5, Highest is 6, and unmarked key 4 has no entry.
    QVERIFY(CopyMarkedKeys(buffer, {6, 5, 300, -1}, 223, rig.binding()));
    QCOMPARE(buffer.Count, 2);
    QCOMPARE(buffer.Lowest, 5);
    QCOMPARE(buffer.Highest, 6);
    QVERIFY(!buffer.Keys[4]);
    const QString before = DumpBuffer(buffer);
    // Owned copies: the console changing does not change the buffer.
    rig.key(0, 5).MenoKlavesy = QStringLiteral("renamed");
    QCOMPARE(DumpBuffer(buffer), before);
    // Nothing marked: the buffer stays.
    QVERIFY(!CopyMarkedKeys(buffer, {}, 223, rig.binding()));
    QCOMPARE(DumpBuffer(buffer), before);
}

void TestBlockMover::deleteMarkedOrActive()
{
    StackedRig rig;
    QVERIFY(rig.bindLine(0, 9, 3, 2));
    // One colour per key, 24 in all, with a default that matches none of the state colours.
    QList<std::uint32_t> colours(24, 0xC8D0D4);
    colours[5] = StateColors::Marked;
    colours[6] = StateColors::ActiveMarked;
    colours[9] = StateColors::Active;
    // Another colour that is none of the StateColors values, so key 10 is never chosen.
    colours[10] = 0xA4A4A4;
    // With true, Marked and ActiveMarked keys count, giving 5 and 6; with false, ActiveMarked and
    // Active count, giving 6 and 9.
    QCOMPARE(KeysToDelete(colours, true), (QList<int>{5, 6}));
    QCOMPARE(KeysToDelete(colours, false), (QList<int>{6, 9}));

    TKeyBinding b = rig.binding();
    const QList<int> deleted = DeleteKeyList(KeysToDelete(colours, false),
                                             [&](int n) { return b.DeleteKeys(n, false, false, false); });
    QCOMPARE(deleted, (QList<int>{6, 9}));
    CHECK_BINDINGS(*rig.cfg);
    QVERIFY(rig.key(0, 9).IsUnconfigured());
    QCOMPARE(rig.line(0, 3, 2)->Klavesa, Byte(255));
    QCOMPARE(rig.line(0, 3, 0)->Klavesa, Byte(5));
    // An unconfigured key is not deleted.
    QCOMPARE(DeleteKeyList({20}, [&](int n) { return b.DeleteKeys(n, false, false, false); }), QList<int>{});
}

void TestBlockMover::keyboardTarget_data()
{
    // Type 1 rows are the PC console and type 2 rows the mechanical one; a target of -1 means the
    // active key does not change.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("active");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<int>>("disabled");
    QTest::addColumn<int>("target");
    // PC: 3 screens, 224 keys.
    QTest::newRow("pc L one column right") << 1 << 10 << "L" << QList<int>{} << 18;
    QTest::newRow("pc 6 as L") << 1 << 10 << "6" << QList<int>{} << 18;
    QTest::newRow("pc l in lower case") << 1 << 10 << "l" << QList<int>{} << 18;
    // 220 + 8 = 228 is past 223, so the target clamps to the last key.
    QTest::newRow("pc L at the right edge of the last page") << 1 << 220 << "L" << QList<int>{} << 223;
    // 3 - 8 = -5 clamps to key 0.
    QTest::newRow("pc J below zero goes to 0") << 1 << 3 << "J" << QList<int>{} << 0;
    QTest::newRow("pc K at 0 changes nothing") << 1 << 0 << "K" << QList<int>{} << -1;
    // Step +1 from 10 skips the disabled keys 11..13 and stops at 14.
    QTest::newRow("pc I over disabled keys") << 1 << 10 << "I" << QList<int>{11, 12, 13} << 14;
    // From 222 the only key above is disabled, so the active key stays.
    QTest::newRow("pc I at the top, wraps back below") << 1 << 222 << "I" << QList<int>{223} << -1;
    QTest::newRow("pc K all below disabled, back up") << 1 << 2 << "K" << QList<int>{0, 1} << -1;
    QTest::newRow("pc J wraps to the other direction") << 1 << 9 << "J" << QList<int>{0} << 1;
    QTest::newRow("pc other key") << 1 << 9 << "X" << QList<int>{} << -1;
    // Mechanical: one column is 16 keys.
    QTest::newRow("mech L") << 2 << 5 << "L" << QList<int>{} << 21;
    QTest::newRow("mech J") << 2 << 20 << "J" << QList<int>{} << 4;
    QTest::newRow("mech L past the last key") << 2 << 210 << "L" << QList<int>{} << 223;
    // On the mechanical console "8" steps by +1, crossing from 15 into 16 in the next column.
    QTest::newRow("mech 8 up") << 2 << 15 << "8" << QList<int>{} << 16;
    // 210 + 16 clamps to 223, but every key from 211 up is disabled, so nothing changes.
    QTest::newRow("mech L past the end, all above disabled: no change")
        << 2 << 210 << "L" << QList<int>{211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223}
        << -1;
}

void TestBlockMover::keyboardTarget()
{
    QFETCH(int, type);
    QFETCH(int, active);
    QFETCH(QString, key);
    QFETCH(QList<int>, disabled);
    QFETCH(int, target);
    // KeyboardStep turns the typed character into a signed key step for the console type.
    // KeyboardTarget applies it to active within 0..223, skipping keys the callback reports as
    // disabled.
    const int step = KeyboardStep(key.at(0), Byte(type));
    QCOMPARE(KeyboardTarget(active, step, 223, [&](int n) { return !disabled.contains(n); }), target);
}

void TestBlockMover::keyboardMoveInMoveMode_data()
{
    QTest::addColumn<bool>("mechanical");
    QTest::addColumn<QString>("key");
    // base is the block's lowest key after a single keyboard step from key 5.
    QTest::addColumn<int>("base");
    QTest::newRow("pc up") << false << "I" << 6;
    // Key 6 is bound for this row, so the +1 step from 5 passes it and lands on 7.
    QTest::newRow("pc up over a taken key") << false << "8" << 7;
    QTest::newRow("pc right") << false << "L" << 13;
    // 5 - 8 = -3 is clamped to the first key, 0.
    QTest::newRow("pc left at the first column") << false << "J" << 0;
    QTest::newRow("pc down") << false << "K" << 4;
    QTest::newRow("mech right") << true << "L" << 21;
    QTest::newRow("mech up over a taken key") << true << "I" << 7;
}

void TestBlockMover::keyboardMoveInMoveMode()
{
    QFETCH(bool, mechanical);
    QFETCH(QString, key);
    QFETCH(int, base);
    KeyRig rig(2, 2);
    rig.addCard(3, std::make_unique<TUL10Card>());
    const int console = mechanical ? 1 : 0;
    QVERIFY(rig.bindLine(console, 5, 3, 0));
    // Only the rows that expect base 7 bind key 6, giving the step a taken key to skip over.
    if (key == QStringLiteral("8") || key == QStringLiteral("I"))
        if (base == 7)
            QVERIFY(rig.bindLine(console, 6, 3, 1));
    TBlockMover mover(mechanical ? MechGrid : PcGrid, 2);
    TCopyBuffer buffer;
    QVERIFY(mover.StartMove({5}, {5}, rig.binding(console), buffer));
    // In move mode a navigation key yields a Move action, whose Step the mover then applies.
    const TKeyPress press = KeyPressAction(key.at(0), true, mechanical ? 2 : 1);
    QCOMPARE(press.what, TKeyPress::Move);
    QVERIFY(mover.KeyboardMove(press.Step));
    QCOMPARE(mover.MoveBase(), base);
    QCOMPARE(movedKeys(mover), QList<int>{base});
    TKeyBinding b = rig.binding(console);
    QVERIFY(mover.Place(b, rig.checks(b)));
    CHECK_BINDINGS(*rig.cfg);
    QCOMPARE(rig.line(console, 3, 0)->Klavesa, Byte(base));
}

void TestBlockMover::keyPressActions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("moving");
    // moving says whether a move is in progress; menu and navigate are the expected PrepareMenu
    // and Navigate flags; step is the shift given with Move.
    QTest::addColumn<int>("what");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<bool>("navigate");
    QTest::addColumn<int>("step");
    QTest::newRow("-") << "-" << false << int(TKeyPress::DeleteMarked) << true << false << 0;
    QTest::newRow("*") << "*" << false << int(TKeyPress::InvertAll) << true << false << 0;
    QTest::newRow("/") << "/" << false << int(TKeyPress::StartMove) << true << false << 0;
    QTest::newRow("+") << "+" << false << int(TKeyPress::ClickActive) << true << false << 0;
    QTest::newRow("p") << "p" << false << int(TKeyPress::ClickActive) << true << true << 0;
    QTest::newRow("0") << "0" << false << int(TKeyPress::ClickActive) << true << true << 0;
    QTest::newRow("j") << "j" << false << int(TKeyPress::Move) << false << true << -8;
    QTest::newRow("x") << "x" << false << int(TKeyPress::None) << false << false << 0;
    // While moving, Esc, '/' and '-' all cancel; outside a move Esc does nothing, and '-' deletes
    // marked keys.
    QTest::newRow("esc moving") << "\x1b" << true << int(TKeyPress::CancelMove) << false << false << 0;
    QTest::newRow("/ moving") << "/" << true << int(TKeyPress::CancelMove) << false << false << 0;
    QTest::newRow("- moving") << "-" << true << int(TKeyPress::CancelMove) << false << false << 0;
    // Upper-case P places the block, just as '+' does while moving.
    QTest::newRow("p moving") << "P" << true << int(TKeyPress::PlaceBlock) << false << false << 0;
    QTest::newRow("+ moving") << "+" << true << int(TKeyPress::PlaceBlock) << false << false << 0;
    // While moving, '6' moves by +8 without setting Navigate, unlike 'j' outside a move.
    QTest::newRow("6 moving") << "6" << true << int(TKeyPress::Move) << false << false << 8;
    QTest::newRow("* moving") << "*" << true << int(TKeyPress::None) << false << false << 0;
    QTest::newRow("esc outside") << "\x1b" << false << int(TKeyPress::None) << false << false << 0;
}

void TestBlockMover::keyPressActions()
{
    QFETCH(QString, key);
    QFETCH(bool, moving);
    QFETCH(int, what);
    QFETCH(bool, menu);
    QFETCH(bool, navigate);
    QFETCH(int, step);
    const TKeyPress press = KeyPressAction(key.at(0), moving, 1);
    QCOMPARE(int(press.what), what);
    QCOMPARE(press.PrepareMenu, menu);
    QCOMPARE(press.Navigate, navigate);
    QCOMPARE(press.Step, step);
}

namespace
{
// Answers every query with an empty string, so FillKeyInfo's rows depend only on the key table.
class NoSource : public TKeyInfoSource
{
public:
    QString CardLineText(int, int) override { return QString(); }
    QString CardTypeName(int) override { return QString(); }
    QString LineName(int, int) override { return QString(); }
    QString SystemTypeText() override { return QString(); }
};
} // namespace

void TestBlockMover::emptySpeedDialRows_data()
{
    // handling is written to ObsluhaKlavesy; row11 and row20 are the expected values of key info
    // rows 11 and 20.
    QTest::addColumn<int>("handling");
    QTest::addColumn<QString>("row11");
    QTest::addColumn<QString>("row20");
    // For handling 12, the test body replaces the empty row20 with a space, and row 11 names key 3
    // by its caption and number.
    QTest::newRow("digits") << 12 << "K3 (3)"
                            << "";
    QTest::newRow("key numbers 52") << 52 << ""
                                    << " ";
    QTest::newRow("key numbers 238") << 238 << ""
                                     << " ";
    // For handling 48, the test body replaces row11 with LoadStrDll(169).
    QTest::newRow("line number") << 48 << ""
                                 << " ";
    QTest::newRow("plain") << 22 << ""
                           << " ";
}

void TestBlockMover::emptySpeedDialRows()
{
    // All 27 speed-dial bytes empty: no row loses characters it never had.
    QFETCH(int, handling);
    QFETCH(QString, row11);
    QFETCH(QString, row20);
    // Every table entry gets its own key, so FillKeyInfo meets no null entry.
    TKeyTable keys;
    for (auto &k : keys)
        k = std::make_unique<TKlavesa>();
    keys[3]->MenoKlavesy = QStringLiteral("K3");
    TKlavesa &k = *keys[5];
    k.ObsluhaKlavesy = Byte(handling);
    // Only handling 12 points CisloUcastnika at key 3, whose caption "K3" then appears in row 11;
    // the other rows use 200.
    k.CisloUcastnika = handling == 12 ? 3 : 200;
    k.SkratenaVolba.fill(255);
    NoSource source;
    TKeyInfo info;
    FillKeyInfo(info, 5, keys, QString(), 1, source);
    if (handling == 48)
        row11 = LoadStrDll(169);
    QCOMPARE(info[11].value, row11);
    if (handling == 12)
        row20 = QStringLiteral(" ");
    QCOMPARE(info[20].value, row20);
    // All three speed-dial text helpers give empty strings when every speed-dial byte is 255.
    QCOMPARE(SpeedDialDecimalText(k), QString());
    QCOMPARE(SpeedDialKeysText(k, keys), QString());
    QCOMPARE(SpeedDialDigitsText(k), QString());
}

QTEST_GUILESS_MAIN(TestBlockMover)
#include "test_blockmover.moc"
