// Decisions of the card, line and extended-line panels, without a window.
#include <QtTest>

#include "cardpack/karty.h"
#include "cardpack/registry.h"
#include "cardpack/t4w5card.h"
#include "cardpack/ul10card.h"
#include "editing/linepanels.h"
#include "editing/mainrules.h"
#include "model/objekty.h"
#include "tests/fixture/fixture.h"

using namespace LinePanels;

// Qt Test case for the LinePanels and MainRules decision functions, run on plain configuration
// objects and card instances. Each private slot runs as one test, and a slot ending in _data
// supplies the rows for the slot of the same name.
class TestLinePanels : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other slot, so the language is loaded before any name is built or
    // compared.
    void initTestCase() { fixture::LoadLanguage(); }

    void slotValidity_data()
    {
        QTest::addColumn<int>("listType");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("valid");
        // count 13 (bit 2 clear) and 16 (bit 2 set); upper row by bit 0.
        const struct { int type, slot; bool valid; } rows[] = {
            {0, 0, true},   {0, 12, true},  {0, 13, false}, {0, 15, false}, {0, 16, false}, {0, 28, false},
            {1, 13, false}, {1, 16, true},  {1, 28, true},  {1, 29, false}, {1, 31, false}, {4, 13, true},
            {4, 15, true},  {4, 16, false}, {5, 16, true},  {5, 29, false}, {5, -1, false}, {5, 32, false},
        };
        // Each row is named after its type and slot. With count 13, type 0 accepts 0..12 and type
        // 1 accepts 16..28, so 13 and 29 fall just outside each range. Type 4 accepts 15, and -1
        // and 32 are rejected outright.
        for (const auto &r : rows)
            QTest::addRow("type %d slot %d", r.type, r.slot) << r.type << r.slot << r.valid;
    }
    void slotValidity()
    {
        QFETCH(int, listType);
        QFETCH(int, slot);
        QFETCH(bool, valid);
        // The count depends on the list type alone. For example, type 5 (binary 101) has bit 2 set
        // and gets 16, while type 1 gets 13.
        const int count = MainRules::BoardSlotCount(Byte(listType));
        QCOMPARE(count, (listType & 4) ? 16 : 13);
        QCOMPARE(MainRules::IsBoardSlotValid(slot, count, Byte(listType)), valid);
    }

    // Columns cap at two and rows are cells divided by two, rounded up: 9 gives 5 and 5 gives 3.
    // Zero cells still gives a 1x1 grid. Width is 61 for one column and 119 for two, so a column
    // adds 58. Height is 44 plus 20 per extra row, so 5 rows give 44+80=124.
    void grid_data()
    {
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QSize>("size");
        QTest::newRow("9") << 9 << 2 << 5 << QSize(119, 124);
        QTest::newRow("10") << 10 << 2 << 5 << QSize(119, 124);
        QTest::newRow("5") << 5 << 2 << 3 << QSize(119, 84);
        QTest::newRow("4") << 4 << 2 << 2 << QSize(119, 64);
        QTest::newRow("1") << 1 << 1 << 1 << QSize(61, 44);
        QTest::newRow("0") << 0 << 1 << 1 << QSize(61, 44);
    }
    void grid()
    {
        QFETCH(int, cells);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QSize, size);
        const TGrid g = ExtendedLineGrid(cells);
        QCOMPARE(g.Columns, columns);
        QCOMPARE(g.Rows, rows);
        QCOMPARE(RozFormSize(g), size);
    }

    void packedCodes()
    {
        // Packs four bytes, high to low, as 10, 3, 1 and 4. Unpack is expected to return them as A
        // to D, and 255, which fits in the low byte, is expected not to count as packed.
        const std::int32_t code = (10 << 24) | (3 << 16) | (1 << 8) | 4;
        QVERIFY(IsPacked(code));
        QVERIFY(!IsPacked(255));
        const TPacked p = Unpack(code);
        QCOMPARE(int(p.A), 10);
        QCOMPARE(int(p.B), 3);
        QCOMPARE(int(p.C), 1);
        QCOMPARE(int(p.D), 4);
        QCOMPARE(PagePosition(2, p, 1), 18);
        QCOMPARE(PagePosition(1, p, 4), 17);
        // After the prefix, the last three arguments are written as two hex digits each: 3 gives
        // 03, 0 gives 00 and 10 gives 0A. A first argument of 254 becomes "spe", while 3 becomes
        // "b03".
        QCOMPARE(MainRules::MakeControlName(254, 3, 0, 10), QStringLiteral("spe03000A"));
        QCOMPARE(MainRules::MakeControlName(3, 3, 0, 10), QStringLiteral("b0303000A"));
    }

    void mmLinePlan()
    {
        // A T4W5 line named MM plans ten cells in a 2x5 grid. Exactly one cell is blank and none
        // is packed.
        T4W5Card card;
        card.SetNameLin(0, QStringLiteral("MM"));
        TGrid grid;
        const QList<TRozCell> cells = PlanExtendedLines(card, 0, &grid);
        QCOMPARE(cells.size(), 10);
        QCOMPARE(grid.Columns, 2);
        QCOMPARE(grid.Rows, 5);
        int blanks = 0;
        for (const TRozCell &c : cells) {
            QVERIFY(!c.Packed);
            blanks += c.Blank;
        }
        QCOMPARE(blanks, 1);
        // Column by column: the sixth cell opens column 2.
        QCOMPARE(cells[4].Column, 1);
        QCOMPARE(cells[4].Row, 5);
        QCOMPARE(cells[5].Column, 2);
        QCOMPARE(cells[5].Row, 1);
        QCOMPARE(cells[0].Name, QStringLiteral("Linka/GV"));
        // A line without extended lines has no cells.
        card.SetNameLin(1, QStringLiteral("HLS"));
        // The grid pointer is left out here, and an HLS line yields an empty plan.
        QVERIFY(PlanExtendedLines(card, 1).isEmpty());
    }

    void windowPosition()
    {
        const QRect main(100, 50, 800, 600);
        // The point (-255,-255) places the window 25 pixels inside the main window's right edge
        // and 73 below its top: 100+800-119-25=756 and 50+73=123. Any other point is returned
        // unchanged.
        QCOMPARE(RozFormPosition(QPoint(-255, -255), main, 119), QPoint(100 + 800 - 119 - 25, 50 + 73));
        QCOMPARE(RozFormPosition(QPoint(300, 20), main, 119), QPoint(300, 20));
        // The 20-pixel cell height equals the per-row growth of the window size checked in grid().
        QCOMPARE(CellRect(2, 3), QRect(59, 41, 53, 20));
    }

    void prefixStripping_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stripped");
        // Only a prefix shaped like those in the first two rows is removed. Text before " - " that
        // is not of that shape, short strings and the empty string come back unchanged.
        QTest::newRow("prefix") << "E0-L3 - MB-0" << "MB-0";
        QTest::newRow("upper row") << "E1-H7 - HLS-2" << "HLS-2";
        QTest::newRow("no prefix") << "MB-0" << "MB-0";
        QTest::newRow("nekonf") << "nekonf" << "nekonf";
        QTest::newRow("other text before separator") << "Abc - MB" << "Abc - MB";
        QTest::newRow("short") << "E0" << "E0";
        QTest::newRow("empty") << "" << "";
    }
    void prefixStripping()
    {
        QFETCH(QString, name);
        QFETCH(QString, stripped);
        QCOMPARE(StripPositionPrefix(name), stripped);
    }

    void boardCodeStoredOnce()
    {
        TAPult config;
        // Returns true only when the code is added. A second 148 is refused, and the table keeps a
        // single entry, in its first place.
        QVERIFY(StoreBoardCode(&config, 148));
        QVERIFY(!StoreBoardCode(&config, 148));
        int n = 0;
        for (const TKodHodnota &e : config.KodHodnota)
            n += e.Kod == 148;
        QCOMPARE(n, 1);
        QCOMPARE(config.KodHodnota[0].Kod, 148);
        // A full table stays as it is.
        for (int i = 0; i < BoardCount; ++i)
            config.KodHodnota[i].Kod = i + 1;
        QVERIFY(!StoreBoardCode(&config, 200));
        QVERIFY(!StoreBoardCode(nullptr, 1));
    }

    void checkedRadio()
    {
        // The result is a position in the list, not a value. In {0, 2, 5} the first value after 3
        // is 5, at position 2. A wanted value of 40 is clamped to count-1, which is 6.
        QCOMPARE(CheckedRadio({0, 1, 2, 3, 4, 5, 6}, 3, 7), 3);
        QCOMPARE(CheckedRadio({0, 1, 2, 3, 4, 5, 6}, 40, 7), 6); // clamped
        QCOMPARE(CheckedRadio({0, 2, 5}, 3, 7), 2);             // first after it
        QCOMPARE(CheckedRadio({0, 2}, 4, 7), -1);               // none after it
    }

    // With the panel but nothing checked a free line still gets a type.
    void freeLineWithoutCheckedRadio()
    {
        TUL10Card card;
        TAPult config;
        // Puts the card's number in the first table place with value 2, which PanelLineName then
        // reads as the line's type.
        config.KodHodnota[0] = {card.GetCardNum(0), 2};
        Byte g = 0;
        const QString stored = card.GetTypLinName(2, g);
        // With no checked caption, the name is the stored type name plus "-4". A caption replaces
        // the type name, and FreeLineName gives the type name without the number.
        QCOMPARE(PanelLineName(&card, &config, card.GetCardNum(0), 4, std::nullopt), stored + QStringLiteral("-4"));
        QCOMPARE(PanelLineName(&card, &config, card.GetCardNum(0), 4, QStringLiteral("MB")), QStringLiteral("MB-4"));
        QCOMPARE(FreeLineName(&card, &config, card.GetCardNum(0), 4, std::nullopt), stored);
    }

    // A free line shows the checked type; the configuration stays as it was
    // (no board, no line made), so Save writes what it wrote before.
    void lineSelectionModel()
    {
        auto config = fixture::BuildFixture();
        config->Pulty[1]->Dosky[0].reset();
        const QString before = fixture::DumpFields(*config);
        TUL10Card card;
        TSelLine sel;
        sel.Index = 4;
        sel.Name = QStringLiteral("nekonf");
        const QStringList captions{QStringLiteral("MB"), QStringLiteral("UB")};
        // Checked radio 1 picks "UB" from the captions. The card is renamed to UB-4, the type is
        // the card's number for UB, and the panel stays enabled with no extended window.
        const TLineAction a = ApplyLineSelection(config.get(), 1, card, 0, 4, sel, true, captions, 1);
        QCOMPARE(a.Name, QStringLiteral("UB-4"));
        QCOMPARE(card.GetNameLin(4), QStringLiteral("UB-4"));
        QCOMPARE(int(a.Type), int(card.GetTypLinNum(QStringLiteral("UB"))));
        QVERIFY(a.PanelEnabled);
        QVERIFY(!a.OpenRozForm);
        QCOMPARE(fixture::DumpFields(*config), before);

        // A line past the board's array changes nothing and indexes nothing.
        sel.Index = 12;
        const TLineAction b = ApplyLineSelection(config.get(), 0, card, 0, 12, sel, true, captions, 1);
        QVERIFY(b.PanelEnabled);
        // Slot 40 lies past the slots, so the selection's own name comes back unchanged and
        // nothing in the configuration moves.
        const TLineAction c = ApplyLineSelection(config.get(), 0, card, 40, 2, sel, true, captions, 1);
        QCOMPARE(c.Name, sel.Name);
        QCOMPARE(fixture::DumpFields(*config), before);
    }

    // A bound line keeps its name and type whatever the card showed: the
    // selection takes them from the binding (the active console's first)
    // and gives them to the card. Nothing of the configuration changes.
    void boundLineKeepsItsType_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("cardName"); // what the card showed before
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("extWindow");
        // KONF held by key 9, the card showing a name of no type.
        QTest::newRow("key, card without a type") << 0 << 0 << 3 << "nekonf"
                                                  << "KONF" << 3 << false;
        // MD with keys on its extended lines only (253), the card showing MM.
        QTest::newRow("253, card showing another type") << 0 << 1 << 0 << "MM-0"
                                                        << "MD" << 10 << true;
        // Bound in console 1 only (HLS, key 100): console 0 shows it too.
        QTest::newRow("bound in the other console") << 0 << 1 << 2 << "MD-2"
                                                    << "HLS" << 12 << false;
        // The same HLS binding is found when console 1 is the active one.
        QTest::newRow("bound in the active console") << 1 << 1 << 2 << "MD-2"
                                                     << "HLS" << 12 << false;
    }
    void boundLineKeepsItsType()
    {
        QFETCH(int, active);
        QFETCH(int, slot);
        QFETCH(int, line);
        QFETCH(QString, cardName);
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(bool, extWindow);
        auto config = fixture::BuildFixture();
        const QString before = fixture::DumpFields(*config);
        std::unique_ptr<TCardOld> card;
        // Slot 0 uses a TUL10Card and slot 1 a T4W5Card.
        if (slot == 0)
            card = std::make_unique<TUL10Card>();
        else
            card = std::make_unique<T4W5Card>();
        card->SetNameLin(Byte(line), cardName);
        TSelLine sel;
        sel.Index = Byte(line);
        // The selection is built from what the card showed. The expected name and type can
        // therefore only come from the binding, not from the selection.
        sel.Name = card->GetNameLin(Byte(line));
        sel.Type = card->GetTypLinNum(sel.Name);
        const TLineAction a = ApplyLineSelection(config.get(), active, *card, slot, line, sel, true,
                                                 {QStringLiteral("MB"), QStringLiteral("UB")}, 0);
        QCOMPARE(a.Name, name);
        QCOMPARE(int(a.Type), type);
        QCOMPARE(a.OpenRozForm, extWindow);
        QVERIFY(!a.PanelEnabled);
        // Applying a bound selection writes to the card only, never to the configuration.
        QCOMPARE(fixture::DumpFields(*config), before);
    }

    void boundLineChecksItsRadio()
    {
        TAPult config;
        config.Pulty[0] = std::make_unique<TPult>();
        TUL10Card card;
        auto board = std::make_unique<TDoska>();
        board->Linky[1] = std::make_unique<TLinka>();
        board->Linky[1]->Klavesa = 7;
        board->Linky[1]->MenoLinky = QStringLiteral("E0-L0 - UB-1");
        board->Linky[1]->CisloLinky = card.GetTypLinNum(QStringLiteral("UB"));
        config.Pulty[0]->Dosky[0] = std::move(board);
        TSelLine sel;
        sel.Index = 1;
        sel.Name = QStringLiteral("UB-1");
        sel.Type = card.GetTypLinNum(QStringLiteral("UB"));
        const TLineAction a = ApplyLineSelection(&config, 0, card, 0, 1, sel, true,
                                                 {QStringLiteral("MB"), QStringLiteral("UB")}, 0);
        // The radio index matches the position of "UB" in the captions, even though the stored
        // name carries the "E0-L0 - " prefix.
        QCOMPARE(a.CheckRadio, 1);
        QVERIFY(!a.PanelEnabled); // the line is bound
    }

    void rlineEnablingAndSelection()
    {
        TAPult config;
        config.Pulty[0] = std::make_unique<TPult>();
        TPult &p = *config.Pulty[0];
        p.Dosky[1] = std::make_unique<TDoska>();
        p.Dosky[1]->Linky[0] = std::make_unique<TLinka>();
        // The button stays enabled when no extended line exists, when the position lies past the
        // array, and when the console is null.
        QVERIFY(RLineButtonEnabled(&p, 1, 0, 3));   // no extended line
        QVERIFY(RLineButtonEnabled(&p, 1, 0, 300)); // no such position
        QVERIFY(RLineButtonEnabled(nullptr, 1, 0, 3));
        TSelRLine r;
        r.Name = QStringLiteral("Disp. 3");
        r.Position = 3;
        // The selection makes no extended line; the line is free: a type may be chosen.
        QVERIFY(ApplyRLineSelection(&config, 0, 1, 0, r));
        QVERIFY(!RLine(&p, 1, 0, 3));
        // The extended line bound to key 9 that names it back.
        p.Dosky[1]->Linky[0]->RLinky[3] = std::make_unique<TRLinka>();
        TRLinka *rl = RLine(&p, 1, 0, 3);
        rl->MenoRLinky = r.Name;
        rl->CisloRLinky = 3;
        rl->Klavesa = 9;
        p.Klavesy[9] = std::make_unique<TKlavesa>();
        p.Klavesy[9]->MenoLinky = r.Name;
        p.Klavesy[9]->TypLinky = 3;
        p.Klavesy[9]->PozicRLinky = 3;
        QVERIFY(!RLineButtonEnabled(&p, 1, 0, 3));
        QVERIFY(!ApplyRLineSelection(&config, 0, 1, 0, r));
        // A line the consoles bind keeps its type: no choice for its next extended line.
        p.Dosky[1]->Linky[0]->Klavesa = 253;
        r.Position = 4;
        QVERIFY(!ApplyRLineSelection(&config, 0, 1, 0, r));
        QVERIFY(!RLine(&p, 1, 0, 4));
        r.Position = 255;
        QVERIFY(ApplyRLineSelection(&config, 0, 1, 0, r)); // nothing past the array
    }

    void queriesOutsideArrays()
    {
        TAPult config;
        config.Pulty[0] = std::make_unique<TPult>();
        // Every index past its array gives a null, an empty string or 255 instead of reading out
        // of bounds. The tests also expect 255 for a null card or console.
        QVERIFY(!Line(config.Pulty[0].get(), 40, 0));
        QVERIFY(!Line(config.Pulty[0].get(), 0, 12));
        QVERIFY(!RLine(config.Pulty[0].get(), 0, 0, 250));
        QVERIFY(!Console(&config, 2));
        QVERIFY(!LineIsAssigned(&config, -1, 0));
        QCOMPARE(LineName(config.Pulty[0].get(), 33, 0, true), QString());
        QCOMPARE(CardTypeName(&config, 35, true), QString());
        QCOMPARE(int(CardLineTypeNumber(nullptr, 0)), 255);
        QCOMPARE(int(ExtendedLineValue(nullptr, 0, 5)), 255);
        config.SlotyDosiek[3].Meno = QStringLiteral("TUL10Card");
        // "TUL10Card" in slot 3 gives "UL10" when the flag is true and an empty string when it is
        // false.
        QCOMPARE(CardTypeName(&config, 3, true), QStringLiteral("UL10"));
        QCOMPARE(CardTypeName(&config, 3, false), QString());
        QCOMPARE(NumberAfter(QStringLiteral("card12"), QStringLiteral("card")), 12);
        // NumberAfter gives -1 when no digits follow the prefix, and an empty caption gives 255 as
        // the console number.
        QCOMPARE(NumberAfter(QStringLiteral("cardx"), QStringLiteral("card")), -1);
        QCOMPARE(int(ConsoleNumberFromCaption(QStringLiteral("Pult1"))), 1);
        QCOMPARE(int(ConsoleNumberFromCaption(QString())), 255);
    }

    void imageLineNames()
    {
        T4W5Card card;
        card.SetNameLin(0, QStringLiteral("MM"));
        QCOMPARE(ImageLineNameSplit(&card, 0, 0, 0), QStringLiteral("Linka/GV"));
        QCOMPARE(ImageLineNameSplit(&card, 1, 200, 0), QStringLiteral("HLS-1"));
        QCOMPARE(CardLineText(&card, 0), QStringLiteral("MM"));
    }
};

// Runs the tests without a GUI application. The moc include that follows is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestLinePanels)
#include "test_linepanels.moc"
