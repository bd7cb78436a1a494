/*
 * Exercises TKeyBinding, which binds console keys to board lines and extended lines, deletes those
 * bindings, writes edited key arrays back and shares MSN digits, against an in-memory TAPult of
 * two consoles. Rig builds the configuration, puts cards into slots and shapes the boards the way
 * the board panels would, and builds a TBindingServices whose callbacks count modifications and
 * UNI-table rebuilds, record and answer yes/no questions, and record key clears and colours. The
 * tests drive AssignLineToKey, DeleteKeys, SaveKeys, StoreKeyLines and the free helpers, then
 * compare field dumps or call BindingFaults through CHECK_BINDINGS, so every step must leave keys
 * and lines pointing at each other. Some cases save to a temporary file and load it back, to show
 * a binding survives the round trip.
 */
#include "editing/keybinding.h"

#include <QTemporaryDir>
#include <QTest>

#include "cardpack/dll_load.h"
#include "cardpack/karty.h"
#include "cardpack/t4w5card.h"
#include "cardpack/ul10card.h"
#include "records/systemimage.h"
#include "records/unitable.h"
#include "tests/fixture/fixture.h"

namespace
{

// A UL10 card that answers the board code of the MSN boards.
class TMsnCard : public TUL10Card
{
public:
    // Returns 114 whatever system type is passed, so a board made from this card, and each key
    // bound to it, carries the code under which msnSharing expects keys of one line to share MSN
    // digits; every other behaviour is the UL10 card's.
    Byte GetCardNum(Byte) override { return 114; }
};

// Records the notifications TKeyBinding sends through TBindingServices::Observer as strings, so
// tests compare whole lists, in order of arrival, instead of counting calls.
class RecordingObserver : public TKeyObserver
{
public:
    // A cleared key is stored as console/key, for example console 0 key 10 as "0/10", the form the
    // delete tests look for with contains().
    void KeyCleared(int console, int key) override { cleared << QStringLiteral("%1/%2").arg(console).arg(key); }
    void KeyColour(int console, int key, std::uint32_t colour) override
    {
        // arg(colour, 6, 16, '0') writes the colour as six hex digits padded with zeros, so
        // 0x00ff00 would read "00ff00"; markBoardKeys compares these exact strings.
        colours << QStringLiteral("%1/%2=%3").arg(console).arg(key).arg(colour, 6, 16, QLatin1Char('0'));
    }
    // Filled by KeyCleared in call order; tests check its contents or that it stayed empty.
    QStringList cleared;
    // Filled by KeyColour in call order and cleared by hand between steps of markBoardKeys.
    QStringList colours;
};

// Two PC consoles with every key present, cards in some slots, and the steps
// of the board panels that come before a binding (card and line selection).
struct Rig {
    // Held through a unique_ptr so fixtureBindingsHold can replace it with the fixture's
    // configuration; binding() and the service callbacks read cfg when they run, so they follow
    // the replacement.
    std::unique_ptr<TAPult> cfg = std::make_unique<TAPult>();
    // Per-slot cards the binding asks for line names, line counts and board codes; addCard fills
    // it and shapes each console's board to match.
    TCardSet cards;
    // When false the rebuild callback only counts, so NumLin stays as AssignLineToKey or the test
    // left it.
    bool numberLines = false; // rebuild with the real BuildUniTable
    // Target of BuildUniTable's UNI entries; the tests read the numbers it gives back through the
    // keys' NumLin, never this image.
    TSystemImage image;
    // Default board-type list handed to BuildUniTable and BindingFaults; BindingFaults checks keys
    // past a console's capacity only when it is given this list.
    TZOZ boardList;
    // Incremented by SetModified; tests compare it before and after a call to tell which calls
    // report a change.
    int modified = 0;
    // Incremented by RebuildUniTable; bindingNothingSelected shows that even a refused
    // AssignLineToKey rebuilds once.
    int rebuilt = 0;
    // Returned by AskYesNo; a test sets it false to refuse a deletion that needs confirmation.
    bool answer = true;
    // Every question text passed to AskYesNo, in order.
    QStringList asked;
    // Handed to the binding as its observer, so every TKeyBinding made by this Rig reports to the
    // same lists.
    RecordingObserver observer;

    // Both consoles are connected (TypPultu 1) with three screens, and every key place gets a
    // default, unconfigured TKlavesa, so GetKey and DeleteKeys find a key at any index below
    // KeyCount unless a test resets one. Boards stay absent until addCard or the binding makes
    // them.
    explicit Rig(int typDosiek = 0)
    {
        cfg->PocetPultov = 2;
        // TypDosiek 1 makes BuildUniTable give console 1 console 0's numbers;
        // extendedLinesBindAndDelete also shows it decides whether a line held through extended
        // lines records a key or stays 253.
        cfg->TypDosiek = typDosiek;
        for (auto &p : cfg->Pulty) {
            p = std::make_unique<TPult>();
            p->TypPultu = 1;
            p->PocetObrazoviek = 3;
            for (auto &k : p->Klavesy)
                k = std::make_unique<TKlavesa>();
        }
    }

    // Builds fresh callbacks on each call; they capture this, so a Rig must outlive any
    // TKeyBinding made from it.
    TBindingServices services()
    {
        TBindingServices s;
        s.UseCards(cards);
        s.SetModified = [this] { ++modified; };
        // Always counts the rebuild; the real BuildUniTable runs only when numberLines is set,
        // with the same board list BindingFaults is given.
        s.RebuildUniTable = [this] {
            ++rebuilt;
            if (numberLines)
                BuildUniTable(cfg.get(), image, &boardList);
        };
        // Records the text before answering, so a test can check both that a question came and its
        // exact wording.
        s.AskYesNo = [this](const QString &text) {
            asked << text;
            return answer;
        };
        s.Observer = &observer;
        return s;
    }
    // Each call makes a new TKeyBinding on whatever cfg currently holds, for the given console (0
    // by default), with fresh services.
    TKeyBinding binding(int console = 0) { return TKeyBinding(cfg.get(), console, services()); }

    // No null check: callers pass only consoles that exist.
    TPult &pult(int c) { return *cfg->Pulty[c]; }
    // No null check: callers use it only for keys still present; tests that reset a key place go
    // through Klavesy directly.
    TKlavesa &key(int c, int k) { return *cfg->Pulty[c]->Klavesy[k]; }
    // No null check: only slots given a card by addCard or SetCard are asked for.
    TCardOld &card(int slot) { return *cards.CardOfSlot(slot); }
    // Returns null when the console has no board in slot s, so tests can assert a board was never
    // made; the returned line may itself be null when its place is empty.
    TLinka *line(int c, int s, int l)
    {
        TDoska *d = cfg->Pulty[c]->Dosky[s].get();
        return d ? d->Linky[l].get() : nullptr;
    }

    // Installs a card as the board panel would: the card goes into the set and is Reset, every
    // console lacking a board in the slot gets an empty one (no lines, code 0), and only the
    // active console's board takes the card's name, code and line count. The slot table gets "T"
    // plus the card name with the code; BindingFaults reads it to tell whether a slot holds a
    // card. Calling it again for the same slot with another active console fills that console's
    // board too.
    TCardOld &addCard(int slot, std::unique_ptr<TCardOld> card, int active = 0)
    {
        cards.SetCard(slot, std::move(card));
        TCardOld &c = *cards.CardOfSlot(slot);
        c.Reset();
        // Existing boards are kept as they are, so a second call never wipes lines or bindings
        // already made.
        for (auto &p : cfg->Pulty)
            if (!p->Dosky[slot]) {
                p->Dosky[slot] = std::make_unique<TDoska>();
                p->Dosky[slot]->PocetLiniek = 0;
                p->Dosky[slot]->CisloDosky = 0;
            }
        TDoska &d = *cfg->Pulty[active]->Dosky[slot];
        d.MenoDosky = c.GetCardName();
        // TypSystemu is passed through; for a UL10 the result is the 71 that plainLineBinding
        // expects in a bound key's KodDosky.
        d.CisloDosky = c.GetCardNum(cfg->TypSystemu);
        d.PocetLiniek = c.LinCount();
        // Clearing this entry's name later is how invariantSeesBrokenBindings makes a slot look
        // empty.
        cfg->SlotyDosiek[slot] = {QStringLiteral("T") + c.GetCardName(), d.CisloDosky};
        return c;
    }

    // A free line selected with the type checked on the line-type panel.
    TLineSelection selectLine(int slot, int l, const QString &type)
    {
        // Selecting mirrors the panel's line click: every console gets the line place, so either
        // console's binding finds a line object to bind.
        TCardOld &card = *cards.CardOfSlot(slot);
        for (auto &p : cfg->Pulty) {
            auto &place = p->Dosky[slot]->Linky[l];
            if (!place)
                place = std::make_unique<TLinka>();
        }
        card.SetNameLin(Byte(l), type + u'-' + QString::number(l));
        TLineSelection sel;
        sel.Slot = slot;
        sel.Line = Byte(l);
        // HasPressedButton, TypePanel, TypePanelEnabled and a non-empty CheckedType together are
        // what lets the binding apply the chosen type; bindingNothingSelected breaks them one by
        // one.
        sel.HasPressedButton = true;
        sel.PressedCaption = card.GetNameLin(Byte(l));
        sel.TypePanel = true;
        sel.TypePanelEnabled = true;
        sel.CheckedType = type;
        // The card's line count, 10 for a UL10 as the boards' PocetLiniek shows.
        sel.LineButtonCount = card.LinCount();
        return sel;
    }

    // The same line, then an extended line of it pressed in its window.
    TLineSelection selectExt(int slot, int l, const QString &type, int pos)
    {
        // Builds on selectLine, so the line exists in every console before its extended-line place
        // is touched below.
        TLineSelection sel = selectLine(slot, l, type);
        TCardOld &card = *cards.CardOfSlot(slot);
        const QString name = card.GetRozsirLinName(Byte(l), Byte(pos));
        // Extended-line places are made in every console with the card's extended-line name and
        // their position as number, but only where missing, so an extended line already keyed
        // keeps its key and name.
        for (auto &p : cfg->Pulty) {
            auto &place = p->Dosky[slot]->Linky[l]->RLinky[pos];
            if (!place) {
                place = std::make_unique<TRLinka>();
                place->MenoRLinky = name;
                place->CisloRLinky = Byte(pos);
            }
        }
        // A set ExtPosition is what turns the selection into an extended-line binding; the caption
        // becomes the extended line's name instead of the line's.
        sel.ExtPosition = Byte(pos);
        sel.PressedCaption = name;
        return sel;
    }
};

// Every field of every key, line and extended line, to tell that nothing changed.
QString dump(const TAPult &cfg)
{
    // Flattens every key, board, line and extended line of both consoles into one text line each,
    // so one string compare shows any change of a field; absent objects are skipped, so making or
    // dropping one changes the text as well.
    QStringList out;
    for (int c = 0; c < ConsoleCount; ++c) {
        const TPult *p = cfg.Pulty[c].get();
        if (!p)
            continue;
        // Each key is written with every field and with its speed-dial, MSN digit and MSN flag
        // arrays as hex over their full lengths, so any changed byte shows.
        for (int k = 0; k < KeyCount; ++k)
            if (const TKlavesa *x = p->Klavesy[k].get())
                out << QStringLiteral("%1 k%2 %3|%4|%5|%6 %7 %8 %9 %10 %11 %12 %13 %14 %15 %16 %17 %18")
                           .arg(c)
                           .arg(k)
                           .arg(x->MenoKlavesy, x->HintKlavesy, x->MenoLinky)
                           .arg(x->TypLinky)
                           .arg(x->KodDosky)
                           .arg(x->HWPozicDosky)
                           .arg(x->PozicLinky)
                           .arg(x->PozicRLinky)
                           .arg(x->Led)
                           .arg(x->CisloUcastnika)
                           .arg(x->ObsluhaKlavesy)
                           .arg(x->bitovyByte)
                           .arg(x->NumLin)
                           .arg(BytesToHex(x->SkratenaVolba.data(), 27))
                           .arg(BytesToHex(x->MSNcislo.data(), 12))
                           .arg(BytesToHex(x->MSNpriznak.data(), 3));
        // Boards come after the console's keys, then each board's lines and extended lines in
        // index order, so the order of the text is fixed.
        for (int s = 0; s < BoardCount; ++s) {
            const TDoska *d = p->Dosky[s].get();
            if (!d)
                continue;
            out << QStringLiteral("%1 b%2 %3 %4 %5").arg(c).arg(s).arg(d->MenoDosky).arg(d->CisloDosky).arg(d->PocetLiniek);
            for (int l = 0; l < LineCount; ++l) {
                const TLinka *x = d->Linky[l].get();
                if (!x)
                    continue;
                out << QStringLiteral("%1 b%2 l%3 %4 %5 %6 %7")
                           .arg(c)
                           .arg(s)
                           .arg(l)
                           .arg(x->MenoLinky)
                           .arg(x->CisloLinky)
                           .arg(x->Klavesa)
                           .arg(x->PocetRLiniek);
                for (int r = 0; r < ExtLineCount; ++r)
                    if (const TRLinka *e = x->RLinky[r].get())
                        out << QStringLiteral("%1 b%2 l%3 r%4 %5 %6 %7")
                                   .arg(c)
                                   .arg(s)
                                   .arg(l)
                                   .arg(r)
                                   .arg(e->MenoRLinky)
                                   .arg(e->CisloRLinky)
                                   .arg(e->Klavesa);
            }
        }
    }
    // Joined with newlines so storeBringsTheBoardWhole can split the dump and filter one console's
    // board.
    return out.join(u'\n');
}

// Fails the running test with every fault BindingFaults reports, one per line; QFAIL returns from
// the test function, and the do/while(false) makes the macro one statement that can follow an if
// without braces.
#define CHECK_BINDINGS(cfg)                                                                                  \
    do {                                                                                                     \
        const QStringList faults_ = BindingFaults(cfg);                                                      \
        if (!faults_.isEmpty())                                                                              \
            QFAIL(qPrintable(faults_.join(u'\n')));                                                          \
    } while (false)

} // namespace

// Each private slot is a QtTest case, and each _data slot feeds its rows to the slot of the same
// name without the suffix.
class TestKeyBinding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void invariantSeesBrokenBindings();
    void invariantSeesCountsAndNumbers();
    void plainLineBinding_data();
    void plainLineBinding();
    void lineOfExtendedTypeIsRefused();
    void unconfiguredLineTakesStoredType();
    void extendedLinesBindAndDelete_data();
    void extendedLinesBindAndDelete();
    void bindingNothingSelected();
    void occupiedLineOrKeyIsRefused();
    void deleteTestOnlyChangesNothing();
    void deleteMissingAndUnboundKeys();
    void deletePlainLineWithExtendedKeys();
    void deleteKeyOnLineOfExtendedType();
    void deleteOnAllConsoles();
    void msnSharing();
    void keyNameUnique_data();
    void keyNameUnique();
    void canMoveKeys_data();
    void canMoveKeys();
    void canPlaceLine_data();
    void canPlaceLine();
    void freeTypeNumber_data();
    void freeTypeNumber();
    void saveRefreshAndStore();
    void storeMovesKeysAndReleasesOldLines();
    void storeExtendedAndShortNames();
    void findAndGetKeys();
    void markBoardKeys();
    void names_data();
    void names();
    void noConfigurationOrConsole();
    void hostilePositions();
    void lineNumbersAfterBinding();
    void fixtureBindingsHold();
    void bindingMakesTheBoardWhole();
    void extendedLineKeepsItsLinesType_data();
    void extendedLineKeepsItsLinesType();
    void extendedLineOfAPlainLineIsRefused();
    void storeBringsTheBoardWhole();
    void storeKeepsTheKeyOfAnUntypedLine();
    void heldLineKeepsItsTypeWhateverTheCaption_data();
    void heldLineKeepsItsTypeWhateverTheCaption();
};

// Loads the language strings before any test runs; string 34 opens the deletion question compared
// in deletePlainLineWithExtendedKeys, so an empty one would make that comparison meaningless.
void TestKeyBinding::initTestCase()
{
    fixture::LoadLanguage();
    QVERIFY(!LoadStrDll(34).isEmpty());
}

// Shows that BindingFaults catches each way a key and a line can stop pointing at each other, a
// key bound to a slot with no card, and keys configured past a console's capacity.
void TestKeyBinding::invariantSeesBrokenBindings()
{
    Rig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    rig.selectLine(3, 0, QStringLiteral("MB"));
    // A selected but unbound line is no fault: the line's Klavesa is still 255.
    QVERIFY(BindingFaults(*rig.cfg).isEmpty());

    rig.line(0, 3, 0)->Klavesa = 7; // the line names a key that names nothing
    QCOMPARE(BindingFaults(*rig.cfg).size(), 1);
    // Giving key 7 the line's slot, position, name and a type makes the pair agree again.
    rig.key(0, 7).HWPozicDosky = 3;
    rig.key(0, 7).PozicLinky = 0;
    rig.key(0, 7).MenoLinky = QStringLiteral("E0-L3 - MB-0");
    rig.key(0, 7).TypLinky = 0;
    QVERIFY(BindingFaults(*rig.cfg).isEmpty());
    rig.line(0, 3, 0)->Klavesa = 255; // the key names a line that does not point back
    QCOMPARE(BindingFaults(*rig.cfg).size(), 1);
    rig.line(0, 3, 0)->Klavesa = 253; // 253 with no keyed extended line
    // Two faults: the 253 has no keyed extended line under it, and key 7 names a line that no
    // longer points at it.
    QCOMPARE(BindingFaults(*rig.cfg).size(), 2);
    rig.line(0, 3, 0)->Klavesa = 7;
    QVERIFY(BindingFaults(*rig.cfg).isEmpty());

    // A key bound to a board whose slot has no card.
    rig.cfg->SlotyDosiek[3].Meno.clear();
    // The fault text names console, key and slot.
    QCOMPARE(BindingFaults(*rig.cfg), QStringList{QStringLiteral("console 0 key 7: no card in slot 3")});
    rig.cfg->SlotyDosiek[3].Meno = QStringLiteral("TUL10");

    // Keys from the console's capacity up: checked with the board-type list.
    rig.key(0, 150).MenoLinky = QStringLiteral("Skratena volba");
    // One screen gives a capacity of 80 keys, so key 150 lies beyond it; the check runs only when
    // the board-type list is passed.
    rig.pult(0).PocetObrazoviek = 1;
    QVERIFY(BindingFaults(*rig.cfg).isEmpty());
    QCOMPARE(BindingFaults(*rig.cfg, &rig.boardList),
             QStringList{QStringLiteral("console 0 key 150: configured beyond the capacity 80")});
    // Two screens bring key 150 back within capacity.
    rig.pult(0).PocetObrazoviek = 2;
    QVERIFY(BindingFaults(*rig.cfg, &rig.boardList).isEmpty());
    rig.pult(0).TypPultu = 0; // not connected: no key at all
    // With the console unconnected, both configured keys, 7 and 150, are reported.
    QCOMPARE(BindingFaults(*rig.cfg, &rig.boardList).size(), 2);
}

// A key beyond its board's line count or its line's extended-line count
// (Save writes neither), and a running line number that two lines hold.
void TestKeyBinding::invariantSeesCountsAndNumbers()
{
    // Rig(1) lets console 1 reuse console 0's numbers; TypNumlinov 1 is the mode in which
    // BindingFaults judges running numbers, as the switch to 0 below shows.
    Rig rig(1);
    rig.cfg->TypNumlinov = 1;
    rig.numberLines = true;
    rig.addCard(3, std::make_unique<TUL10Card>());
    rig.addCard(1, std::make_unique<T4W5Card>());
    // The second addCard for slot 1 with console 1 active fills console 1's board, so console 1
    // can bind the MD line.
    rig.addCard(1, std::make_unique<T4W5Card>(), 1);
    QVERIFY(rig.binding().AssignLineToKey(7, rig.selectLine(3, 6, QStringLiteral("MB"))));
    QVERIFY(rig.binding().AssignLineToKey(8, rig.selectExt(1, 0, QStringLiteral("MD"), 5)));
    QVERIFY(rig.binding().AssignLineToKey(9, rig.selectExt(1, 0, QStringLiteral("MD"), 6)));
    QVERIFY(rig.binding(1).AssignLineToKey(20, rig.selectExt(1, 0, QStringLiteral("MD"), 7)));
    CHECK_BINDINGS(*rig.cfg);
    QCOMPARE(rig.key(1, 20).NumLin, rig.key(0, 8).NumLin); // one line in both consoles

    rig.pult(0).Dosky[3]->PocetLiniek = 5;
    QCOMPARE(BindingFaults(*rig.cfg),
             QStringList{QStringLiteral("console 0 key 7: line 6 beyond the board's 5 lines")});
    rig.pult(0).Dosky[3]->PocetLiniek = 10;
    // A count of 6 leaves position 6 (key 9) outside, while position 5 (key 8) is still inside.
    rig.line(0, 1, 0)->PocetRLiniek = 6;
    QCOMPARE(BindingFaults(*rig.cfg),
             QStringList{QStringLiteral("console 0 key 9: extended line 6 beyond the line's 6")});
    // 64 is the count the binding gives an MD line, which makes the binding whole again.
    rig.line(0, 1, 0)->PocetRLiniek = 64;
    CHECK_BINDINGS(*rig.cfg);

    // A number that two lines hold, in one console and across the two.
    const Byte mb = rig.key(0, 7).NumLin;
    const Byte md = rig.key(0, 8).NumLin;
    QVERIFY(mb != md);
    rig.key(0, 9).NumLin = mb;
    const QString held =
        QStringLiteral("line number %1 held by slot 3 line 6 (console 0 key 7) and slot 1 line 0 "
                       "(console %2 key %3)");
    // The fault names the key found first for the number (console 0 key 7) and then the clashing
    // one.
    QCOMPARE(LineNumberFaults(*rig.cfg), QStringList{held.arg(mb).arg(0).arg(9)});
    QCOMPARE(BindingFaults(*rig.cfg), LineNumberFaults(*rig.cfg));
    rig.key(0, 9).NumLin = md;
    // The same clash across consoles: console 1 key 20 is also on the MD line.
    rig.key(1, 20).NumLin = mb;
    QCOMPARE(LineNumberFaults(*rig.cfg), QStringList{held.arg(mb).arg(1).arg(20)});
    // Numbers by position are the board's own: not judged.
    rig.cfg->TypNumlinov = 0;
    QVERIFY(BindingFaults(*rig.cfg).isEmpty());
    rig.cfg->TypNumlinov = 1;
    // Numbering the lines again makes them whole.
    BuildUniTable(rig.cfg.get(), rig.image, &rig.boardList);
    CHECK_BINDINGS(*rig.cfg);
}

// Rows give the slot, the short position the key caption opens with, and the full position prefix
// of the line name; slots 3, 10 and 20 give E0-L3, E0-H2 and E1-L4.
void TestKeyBinding::plainLineBinding_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("shortPos");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("slot 3") << 3 << "L3" << "E0-L3";
    QTest::newRow("slot 10") << 10 << "H2" << "E0-H2";
    QTest::newRow("slot 20") << 20 << "L4" << "E1-L4";
}

void TestKeyBinding::plainLineBinding()
{
    QFETCH(int, slot);
    QFETCH(QString, shortPos);
    QFETCH(QString, prefix);
    Rig rig;
    TCardOld &card = rig.addCard(slot, std::make_unique<TUL10Card>());
    const TLineSelection sel = rig.selectLine(slot, 0, QStringLiteral("MB"));
    const QString help = card.GetHelpLin(0);

    TBindingChange change;
    // With a change pointer the binding also reports what the panels must redraw; it returns true
    // for a new binding.
    QVERIFY(rig.binding().AssignLineToKey(5, sel, &change));

    const TKlavesa &k = rig.key(0, 5);
    // The caption is the short position, a space and the card's line name; the hint and the line
    // name use the full prefix and " - ".
    QCOMPARE(k.MenoKlavesy, shortPos + QStringLiteral(" MB-0"));
    QCOMPARE(k.HintKlavesy, prefix + QStringLiteral(" - MB-0"));
    QCOMPARE(k.MenoLinky, prefix + QStringLiteral(" - MB-0"));
    QCOMPARE(k.TypLinky, Byte(0));
    QCOMPARE(k.KodDosky, Byte(71));
    QCOMPARE(k.HWPozicDosky, Byte(slot));
    QCOMPARE(k.PozicLinky, Byte(0));
    QCOMPARE(k.PozicRLinky, Byte(255)); // the UL10 card's GetTypRozsir
    QCOMPARE(k.Led, Byte(5));
    QCOMPARE(k.ObsluhaKlavesy, Byte(2)); // key code of MB
    QCOMPARE(k.CisloUcastnika, Byte(255));
    for (Byte b : k.SkratenaVolba)
        QCOMPARE(b, Byte(255));
    QCOMPARE(k.bitovyByte, Byte(7));
    QCOMPARE(k.NumLin, Byte(1)); // MB-0 is taken on the card: the next free MB number
    QCOMPARE(k.Volba, Byte(0xA0));
    QCOMPARE(k.GetMSNText(), QString());

    const TLinka &line = *rig.line(0, slot, 0);
    QCOMPARE(line.MenoLinky, prefix + QStringLiteral(" - MB-0"));
    QCOMPARE(line.CisloLinky, Byte(0));
    QCOMPARE(line.Klavesa, Byte(5));
    // The board keeps the card's 10 lines.
    QCOMPARE(rig.pult(0).Dosky[slot]->PocetLiniek, Byte(10));
    QCOMPARE(card.GetNameLin(0), QStringLiteral("MB-0"));

    QVERIFY(change.Bound);
    QCOMPARE(change.KeyCaption, shortPos + QStringLiteral(" MB-0"));
    // The line button is told to show the card's line name and the card's line help as its hint.
    QCOMPARE(change.LineButtonCaption.value_or(QString()), QStringLiteral("MB-0"));
    QCOMPARE(change.LineButtonHint.value_or(QString()), help);
    // A plain binding disables the line button and, unlike an extended one, does not ask for the
    // card to be shown again.
    QVERIFY(change.DisableLineButton);
    QVERIFY(!change.ShowCardAgain);
    // One binding reports one change and one UNI-table rebuild.
    QCOMPARE(rig.modified, 1);
    QCOMPARE(rig.rebuilt, 1);
    // The other console's line is untouched.
    QCOMPARE(rig.line(1, slot, 0)->Klavesa, Byte(255));
    CHECK_BINDINGS(*rig.cfg);
}

// An MD line of the four-wire card chosen as a plain line is refused and no field changes, yet
// SetModified and RebuildUniTable still each run once.
void TestKeyBinding::lineOfExtendedTypeIsRefused()
{
    Rig rig;
    rig.addCard(1, std::make_unique<T4W5Card>());
    const TLineSelection sel = rig.selectLine(1, 0, QStringLiteral("MD"));
    const QString before = dump(*rig.cfg);
    TBindingChange change;
    QVERIFY(!rig.binding().AssignLineToKey(4, sel, &change));
    QVERIFY(!change.Bound);
    QCOMPARE(dump(*rig.cfg), before);
    QCOMPARE(rig.modified, 1);
    QCOMPARE(rig.rebuilt, 1);

    // An HLS line has no extended lines and binds as a plain line.
    const TLineSelection hls = rig.selectLine(1, 2, QStringLiteral("HLS"));
    QVERIFY(rig.binding().AssignLineToKey(4, hls, &change));
    // HLS binds with the 4W5 board code 148 and its own type and key code, like any plain line.
    QCOMPARE(rig.key(0, 4).KodDosky, Byte(148));
    QCOMPARE(rig.key(0, 4).TypLinky, Byte(7));
    QCOMPARE(rig.key(0, 4).ObsluhaKlavesy, Byte(22));
    QCOMPARE(rig.key(0, 4).PozicRLinky, Byte(255));
    QCOMPARE(rig.key(0, 4).MenoKlavesy, QStringLiteral("L1 HLS-2"));
    CHECK_BINDINGS(*rig.cfg);
}

void TestKeyBinding::unconfiguredLineTakesStoredType()
{
    // Without a line-type panel an unconfigured line takes the type stored
    // for its board code; the pressed caption is then the type name.
    Rig rig;
    TCardOld &card = rig.addCard(3, std::make_unique<TUL10Card>());
    // The first KodHodnota entry pairs the UL10 board code 71 with type 2; the binding finds the
    // type by the board code.
    rig.cfg->KodHodnota[0] = {71, 2}; // AUT
    // The line is made by hand instead of with selectLine, so the card's line name has not been
    // set beforehand.
    for (auto &p : rig.cfg->Pulty)
        p->Dosky[3]->Linky[4] = std::make_unique<TLinka>();
    // No type panel, checked type or extended position: the path for a line without a chosen type.
    TLineSelection sel;
    sel.Slot = 3;
    sel.Line = 4;
    sel.HasPressedButton = true;
    sel.PressedCaption = QStringLiteral("AUT");
    sel.LineButtonCount = 10;
    QVERIFY(rig.binding().AssignLineToKey(9, sel));
    // The pressed caption becomes the card's line name as it stands, with no number added.
    QCOMPARE(card.GetNameLin(4), QStringLiteral("AUT"));
    QCOMPARE(rig.key(0, 9).MenoLinky, QStringLiteral("E0-L3 - AUT"));
    QCOMPARE(rig.key(0, 9).TypLinky, Byte(2));
    QCOMPARE(rig.key(0, 9).ObsluhaKlavesy, Byte(3));
    QCOMPARE(rig.key(0, 9).NumLin, Byte(255)); // no type choice: left alone
    CHECK_BINDINGS(*rig.cfg);
}

// Rows give TypDosiek and the line's Klavesa after the first bind, after the second and after
// deleting key 10. With 0 the line keeps 253 throughout; with 1 it records the first key, 10, and
// moves to 11 when 10 is deleted.
void TestKeyBinding::extendedLinesBindAndDelete_data()
{
    QTest::addColumn<int>("typDosiek");
    QTest::addColumn<int>("lineAfterFirst");
    QTest::addColumn<int>("lineAfterSecond");
    QTest::addColumn<int>("lineAfterDelete");
    QTest::newRow("boards 0: line stays 253") << 0 << 253 << 253 << 253;
    QTest::newRow("boards 1: line takes the key, then moves") << 1 << 10 << 10 << 11;
}

void TestKeyBinding::extendedLinesBindAndDelete()
{
    QFETCH(int, typDosiek);
    QFETCH(int, lineAfterFirst);
    QFETCH(int, lineAfterSecond);
    QFETCH(int, lineAfterDelete);
    Rig rig(typDosiek);
    TCardOld &card = rig.addCard(1, std::make_unique<T4W5Card>());

    TBindingChange change;
    QVERIFY(rig.binding().AssignLineToKey(10, rig.selectExt(1, 0, QStringLiteral("MD"), 5), &change));
    CHECK_BINDINGS(*rig.cfg);
    const TLinka &line = *rig.line(0, 1, 0);
    QCOMPARE(int(line.Klavesa), lineAfterFirst);
    QCOMPARE(line.MenoLinky, QStringLiteral("E0-L1 - MD-0"));
    // The line takes the MD type (8) and 64 extended-line places, and Save writes places only up
    // to that count.
    QCOMPARE(line.CisloLinky, Byte(8));
    QCOMPARE(line.PocetRLiniek, Byte(64));
    const TRLinka &e5 = *line.RLinky[5];
    // The extended line's name is the line name, " - ", and the card's extended-line name.
    QCOMPARE(e5.MenoRLinky, QStringLiteral("E0-L1 - MD-0 - Pr. 05"));
    QCOMPARE(e5.CisloRLinky, Byte(5));
    QCOMPARE(e5.Klavesa, Byte(10));

    const TKlavesa &k10 = rig.key(0, 10);
    // The key caption drops the position prefix: short position, line type name and extended name.
    QCOMPARE(k10.MenoKlavesy, QStringLiteral("L1 MD-0 Pr. 05"));
    QCOMPARE(k10.HintKlavesy, QStringLiteral("E0-L1 - MD-0 - Pr. 05"));
    QCOMPARE(k10.MenoLinky, QStringLiteral("E0-L1 - MD-0 - Pr. 05"));
    QCOMPARE(k10.TypLinky, Byte(8));
    QCOMPARE(k10.KodDosky, Byte(148));
    QCOMPARE(k10.HWPozicDosky, Byte(1));
    QCOMPARE(k10.PozicLinky, Byte(0));
    // PozicRLinky and CisloUcastnika both carry the extended position 5, and Led the key index 10.
    QCOMPARE(k10.PozicRLinky, Byte(5));
    QCOMPARE(k10.Led, Byte(10));
    QCOMPARE(k10.ObsluhaKlavesy, Byte(22));
    QCOMPARE(k10.CisloUcastnika, Byte(5));
    QCOMPARE(k10.bitovyByte, Byte(7));
    // Unlike the plain MB key, the extended key gets no number from the binding itself.
    QCOMPARE(k10.NumLin, Byte(255));
    // An extended binding releases the extended-line button, disables the type panel and asks for
    // the card to be shown again.
    QVERIFY(change.ReleaseExtButton);
    QVERIFY(change.DisableTypePanel);
    QVERIFY(change.ShowCardAgain);
    QCOMPARE(change.LineButtonCaption.value_or(QString()), QStringLiteral("MD-0"));
    QCOMPARE(card.GetNameLin(0), QStringLiteral("MD-0"));

    // A second extended line of the same line binds without touching the first.
    QVERIFY(rig.binding().AssignLineToKey(11, rig.selectExt(1, 0, QStringLiteral("MD"), 6)));
    CHECK_BINDINGS(*rig.cfg);
    QCOMPARE(int(line.Klavesa), lineAfterSecond);
    QCOMPARE(line.RLinky[6]->Klavesa, Byte(11));
    QCOMPARE(rig.key(0, 11).MenoKlavesy, QStringLiteral("L1 MD-0 Pr. 06"));

    // Deleting one keeps the line; its key moves to the remaining one when it
    // pointed at the deleted key.
    QVERIFY(rig.binding().DeleteKeys(10, false, false, false));
    CHECK_BINDINGS(*rig.cfg);
    QCOMPARE(int(line.Klavesa), lineAfterDelete);
    QCOMPARE(line.RLinky[5]->Klavesa, Byte(255));
    // The freed extended line keeps its place but takes the unconfigured name.
    QCOMPARE(line.RLinky[5]->MenoRLinky, NekonfName);
    // The line keeps its own name, without any extended part.
    QCOMPARE(line.MenoLinky, QStringLiteral("E0-L1 - MD-0"));
    QVERIFY(rig.key(0, 10).IsUnconfigured());
    QCOMPARE(rig.key(0, 11).PozicRLinky, Byte(6));

    // Deleting the last keyed extended line frees the line.
    QVERIFY(rig.binding().DeleteKeys(11, false, false, false));
    CHECK_BINDINGS(*rig.cfg);
    // Freeing the last keyed extended line resets the whole line: Klavesa 255, unconfigured name
    // and type 255.
    QCOMPARE(line.Klavesa, Byte(255));
    QCOMPARE(line.MenoLinky, NekonfName);
    QCOMPARE(line.CisloLinky, Byte(255));
    QVERIFY(rig.key(0, 11).IsUnconfigured());
    QVERIFY(rig.observer.cleared.contains(QStringLiteral("0/10")));
    QVERIFY(rig.observer.cleared.contains(QStringLiteral("0/11")));
    // No question was needed, since no key held the line itself.
    QVERIFY(rig.asked.isEmpty());
    // Four changes: two bindings and two deletes.
    QCOMPARE(rig.modified, 4);
}

// Each case breaks one part of an otherwise valid MB selection; each must be refused, leave every
// field as it was, and still rebuild the UNI table once.
void TestKeyBinding::bindingNothingSelected()
{
    Rig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    TLineSelection full = rig.selectLine(3, 0, QStringLiteral("MB"));
    const QString before = dump(*rig.cfg);
    struct Case {
        const char *what;
        std::function<void(TLineSelection &)> change;
    } cases[] = {
        {"no pressed button", [](TLineSelection &s) { s.HasPressedButton = false; }},
        {"no checked type", [](TLineSelection &s) { s.CheckedType.clear(); }},
        {"no slot", [](TLineSelection &s) { s.Slot = 255; }},
        {"empty slot", [](TLineSelection &s) { s.Slot = 4; }},
        {"no line", [](TLineSelection &s) { s.Line = 255; }},
        {"line past the board's array", [](TLineSelection &s) { s.Line = 12; }},
    };
    // Every case starts from the full selection, so only the one field it names differs.
    for (const Case &c : cases) {
        TLineSelection sel = full;
        c.change(sel);
        const int rebuilt = rig.rebuilt;
        QVERIFY2(!rig.binding().AssignLineToKey(5, sel), c.what);
        QVERIFY2(dump(*rig.cfg) == before, c.what);
        // The rebuild counter is compared per case, so a case that skipped the rebuild would fail
        // on its own.
        QCOMPARE(rig.rebuilt, rebuilt + 1);
    }
}

// A line already carrying a key, or a key already carrying a line, must be refused without
// touching anything.
void TestKeyBinding::occupiedLineOrKeyIsRefused()
{
    Rig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    QVERIFY(rig.binding().AssignLineToKey(5, rig.selectLine(3, 0, QStringLiteral("MB"))));
    QVERIFY(rig.binding().AssignLineToKey(6, rig.selectLine(3, 1, QStringLiteral("UB"))));
    // Selecting again after the binds only renames the card's lines; line places that exist are
    // kept, so the bindings stay.
    const TLineSelection again = rig.selectLine(3, 0, QStringLiteral("MB"));
    const TLineSelection other = rig.selectLine(3, 2, QStringLiteral("AUT"));
    const QString before = dump(*rig.cfg);
    // Line 0 already carries key 5; key 6 already carries line 1.
    QVERIFY(!rig.binding().AssignLineToKey(7, again));
    QVERIFY(!rig.binding().AssignLineToKey(6, other));
    QCOMPARE(dump(*rig.cfg), before);
    CHECK_BINDINGS(*rig.cfg);
    // Binding the same key to the same line again is no conflict.
    QVERIFY(rig.binding().AssignLineToKey(5, again));
    CHECK_BINDINGS(*rig.cfg);
}

// With the last flag set, DeleteKeys only reports whether there is something to delete: for a
// plain key, an extended key and a key holding a line with keyed extended lines, confirmed or not,
// one console or all, it returns true, changes nothing, reports no change and clears no key.
void TestKeyBinding::deleteTestOnlyChangesNothing()
{
    Rig rig;
    rig.addCard(1, std::make_unique<T4W5Card>());
    rig.addCard(3, std::make_unique<TUL10Card>());
    QVERIFY(rig.binding().AssignLineToKey(5, rig.selectLine(3, 0, QStringLiteral("MB"))));
    QVERIFY(rig.binding().AssignLineToKey(10, rig.selectExt(1, 0, QStringLiteral("MD"), 5)));
    // A plain key on a line whose extended lines carry keys.
    QVERIFY(rig.binding().AssignLineToKey(11, rig.selectExt(1, 1, QStringLiteral("MM"), 6)));
    rig.line(0, 1, 1)->Klavesa = 12;
    TKlavesa &k12 = rig.key(0, 12);
    k12.MenoLinky = QStringLiteral("E0-L1 - MM-1");
    k12.TypLinky = 11;
    k12.HWPozicDosky = 1;
    k12.PozicLinky = 1;
    CHECK_BINDINGS(*rig.cfg);

    const QString before = dump(*rig.cfg);
    const int modified = rig.modified;
    // With answer true a question, if one came, could not stop the run.
    rig.answer = true;
    for (int k : {5, 10, 12}) {
        for (bool all : {false, true}) {
            QVERIFY(rig.binding().DeleteKeys(k, true, all, true));
            QVERIFY(rig.binding().DeleteKeys(k, false, all, true));
        }
    }
    QCOMPARE(dump(*rig.cfg), before);
    QCOMPARE(rig.modified, modified);
    QVERIFY(rig.observer.cleared.isEmpty());
    QVERIFY(!rig.binding().DeleteKeys(0, false, false, true)); // unconfigured
}

// Missing key places, unconfigured keys and a key with a key code but nothing else all give false
// and no change; a speed-dial key without a board is still deleted.
void TestKeyBinding::deleteMissingAndUnboundKeys()
{
    Rig rig;
    // Key 3's place is emptied; deleting it for one console or all returns false.
    rig.pult(0).Klavesy[3].reset();
    const QString before = dump(*rig.cfg);
    QVERIFY(!rig.binding().DeleteKeys(3, false, false, false));
    QVERIFY(!rig.binding().DeleteKeys(3, false, true, false));
    QVERIFY(!rig.binding().DeleteKeys(0, false, false, false)); // unconfigured: nothing to delete
    // A key code of 255 on an otherwise unconfigured key still leaves nothing to delete.
    rig.key(0, 1).ObsluhaKlavesy = 255;
    QVERIFY(!rig.binding().DeleteKeys(1, false, false, false));
    QCOMPARE(rig.modified, 0);
    // Putting 1 back restores the default, as the dump comparison shows.
    rig.key(0, 1).ObsluhaKlavesy = 1;
    QCOMPARE(dump(*rig.cfg), before);

    // A speed-dial key has no board but is a key: deleted and reset.
    TKlavesa &dial = rig.key(0, 2);
    // A name, key code 12 and subscriber 3 but no board: DeleteKeys still clears it and tells the
    // observer.
    dial.MenoKlavesy = QStringLiteral("Hasiči");
    dial.ObsluhaKlavesy = 12;
    dial.CisloUcastnika = 3;
    QVERIFY(rig.binding().DeleteKeys(2, false, false, false));
    QVERIFY(dial.IsUnconfigured());
    QCOMPARE(dial.MenoKlavesy, QString());
    QCOMPARE(rig.modified, 1);
    QCOMPARE(rig.observer.cleared, QStringList{QStringLiteral("0/2")});
}

void TestKeyBinding::deletePlainLineWithExtendedKeys()
{
    // QVERIFY inside the lambda returns only from the lambda, so a failed step is reported but the
    // calling block still runs on.
    auto build = [](Rig &rig) {
        rig.addCard(1, std::make_unique<T4W5Card>());
        QVERIFY(rig.binding().AssignLineToKey(11, rig.selectExt(1, 1, QStringLiteral("MM"), 6)));
        QVERIFY(rig.binding().AssignLineToKey(13, rig.selectExt(1, 1, QStringLiteral("MM"), 8)));
        // Key 12 carries the line itself (as older files have it).
        rig.line(0, 1, 1)->Klavesa = 12;
        TKlavesa &k12 = rig.key(0, 12);
        k12.MenoLinky = rig.line(0, 1, 1)->MenoLinky;
        k12.TypLinky = 11;
        k12.HWPozicDosky = 1;
        k12.PozicLinky = 1;
        CHECK_BINDINGS(*rig.cfg);
    };

    {
        Rig rig;
        build(rig);
        const QString before = dump(*rig.cfg);
        // A refusing answer leaves every field as it was.
        rig.answer = false;
        QVERIFY(!rig.binding().DeleteKeys(12, false, false, false));
        QCOMPARE(dump(*rig.cfg), before);
        QCOMPARE(rig.asked.size(), 1);
        const QString crlf = QStringLiteral("\r\n");
        // The question joins strings 34, 35 and 36 with CRLF, then the line name and, in
        // parentheses, the key number with string 76.
        QCOMPARE(rig.asked[0], LoadStrDll(34) + crlf + LoadStrDll(35) + crlf + LoadStrDll(36) + crlf
                                   + QStringLiteral("E0-L1 - MM-1 (12. ") + LoadStrDll(76) + u')');
    }
    {
        Rig rig;
        build(rig);
        rig.answer = true;
        QVERIFY(rig.binding().DeleteKeys(12, false, false, false));
        CHECK_BINDINGS(*rig.cfg);
        QCOMPARE(rig.asked.size(), 1);
        const TLinka &line = *rig.line(0, 1, 1);
        // Accepted: the line, both extended lines and all three keys are freed.
        QCOMPARE(line.Klavesa, Byte(255));
        QCOMPARE(line.MenoLinky, NekonfName);
        QCOMPARE(line.RLinky[6]->Klavesa, Byte(255));
        QCOMPARE(line.RLinky[8]->Klavesa, Byte(255));
        for (int k : {11, 12, 13})
            QVERIFY(rig.key(0, k).IsUnconfigured());
        QVERIFY(rig.observer.cleared.contains(QStringLiteral("0/11")));
        QVERIFY(rig.observer.cleared.contains(QStringLiteral("0/13")));
    }
    {
        // Confirmed beforehand: no question.
        Rig rig;
        build(rig);
        rig.answer = false;
        // When confirmed beforehand, the false answer is never consulted.
        QVERIFY(rig.binding().DeleteKeys(12, true, false, false));
        QVERIFY(rig.asked.isEmpty());
        CHECK_BINDINGS(*rig.cfg);
    }
}

void TestKeyBinding::deleteKeyOnLineOfExtendedType()
{
    // A four-wire line bound as it stands, with no type chosen: the key
    // carries the card's extended-line type as its position, but the line
    // itself holds it. Deleting it lets the line go.
    for (const bool allConsoles : {false, true}) {
        Rig rig;
        TCardOld &card = rig.addCard(1, std::make_unique<T4W5Card>());
        for (auto &p : rig.cfg->Pulty)
            p->Dosky[1]->Linky[1] = std::make_unique<TLinka>();
        TLineSelection sel;
        sel.Slot = 1;
        sel.Line = 1;
        sel.HasPressedButton = true;
        sel.PressedCaption = card.GetNameLin(1);
        sel.LineButtonCount = card.LinCount();
        QVERIFY(rig.binding().AssignLineToKey(25, sel));
        QCOMPARE(rig.line(0, 1, 1)->Klavesa, Byte(25));
        // The key takes the card's extended-line type as its PozicRLinky, which for a 4W5 card is
        // not 255.
        QVERIFY(rig.key(0, 25).PozicRLinky != 255);
        CHECK_BINDINGS(*rig.cfg);

        // Deleting must free the line whether one console or all are chosen.
        QVERIFY(rig.binding().DeleteKeys(25, false, allConsoles, false));
        QCOMPARE(rig.line(0, 1, 1)->Klavesa, Byte(255));
        QVERIFY(rig.key(0, 25).IsUnconfigured());
        CHECK_BINDINGS(*rig.cfg);
    }
}

void TestKeyBinding::deleteOnAllConsoles()
{
    Rig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    QVERIFY(rig.binding(1).AssignLineToKey(40, rig.selectLine(3, 2, QStringLiteral("AUT"))));
    QVERIFY(rig.binding(0).AssignLineToKey(7, rig.selectLine(3, 2, QStringLiteral("AUT"))));
    // A key of console 1 on the same line under another name stays with its line.
    QVERIFY(rig.binding(1).AssignLineToKey(41, rig.selectLine(3, 3, QStringLiteral("KONF"))));
    QVERIFY(rig.binding(0).AssignLineToKey(8, rig.selectLine(3, 3, QStringLiteral("KONF"))));
    rig.key(1, 41).MenoLinky = QStringLiteral("E0-L3 - KONF-3 inak");
    CHECK_BINDINGS(*rig.cfg);

    // Deleting for one console leaves console 1's key and line as they were.
    QVERIFY(rig.binding(0).DeleteKeys(7, false, false, false));
    QCOMPARE(rig.line(1, 3, 2)->Klavesa, Byte(40)); // only the active console
    QVERIFY(!rig.key(1, 40).IsUnconfigured());
    CHECK_BINDINGS(*rig.cfg);

    // With all consoles chosen from console 1, key 40 and its line are freed.
    QVERIFY(rig.binding(1).DeleteKeys(40, false, true, false));
    QCOMPARE(rig.line(1, 3, 2)->Klavesa, Byte(255));
    QVERIFY(rig.key(1, 40).IsUnconfigured());

    // Deleting key 8 for all consoles frees console 0's line but leaves key 41, whose line name no
    // longer matches.
    QVERIFY(rig.binding(0).DeleteKeys(8, false, true, false));
    QCOMPARE(rig.line(0, 3, 3)->Klavesa, Byte(255));
    QCOMPARE(rig.line(1, 3, 3)->Klavesa, Byte(41));
    QVERIFY(!rig.key(1, 41).IsUnconfigured());
    CHECK_BINDINGS(*rig.cfg);
}

// Keys on one line of an MSN board share their MSN digits and flags: a new key takes them from the
// line's other key, an edit spreads to all keys of the line, and other boards do not share.
void TestKeyBinding::msnSharing()
{
    Rig rig;
    rig.addCard(3, std::make_unique<TMsnCard>());
    QVERIFY(rig.binding(1).AssignLineToKey(20, rig.selectLine(3, 0, QStringLiteral("MB"))));
    TKlavesa &k20 = rig.key(1, 20);
    QCOMPARE(k20.KodDosky, Byte(114));
    // The digits are set on console 1's key only; console 0's key must take them when it binds.
    k20.MSNcislo = {0x12, 0x34, 0x5F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    k20.MSNpriznak = {0x40, 0, 1};

    // Binding the same line in console 0 takes console 1's MSN digits.
    QVERIFY(rig.binding(0).AssignLineToKey(5, rig.selectLine(3, 0, QStringLiteral("MB"))));
    QCOMPARE(rig.key(0, 5).GetMSNText(), QStringLiteral("12345"));
    QCOMPARE(rig.key(0, 5).MSNpriznak, k20.MSNpriznak);
    CHECK_BINDINGS(*rig.cfg);

    // A key with digits of its own keeps them.
    TKlavesa own;
    own.HWPozicDosky = 3;
    own.PozicLinky = 0;
    own.MSNcislo[0] = 0x99;
    rig.binding(0).ShareMSNOfLine(own);
    QCOMPARE(own.GetMSNText(), QStringLiteral("99"));
    // Without a line nothing is copied.
    TKlavesa loose;
    loose.HWPozicDosky = 3;
    rig.binding(0).ShareMSNOfLine(loose);
    QCOMPARE(loose.GetMSNText(), QString());

    // Editing one key's MSN updates the keys of its line in both consoles.
    TKlavesa edited = rig.key(0, 5);
    edited.MSNcislo.fill(0xFF);
    edited.MSNcislo[0] = 0x77;
    edited.MSNpriznak = {0, 0, 0};
    rig.binding(0).UpdateKeysOfLine(edited);
    QCOMPARE(rig.key(0, 5).GetMSNText(), QStringLiteral("77"));
    QCOMPARE(rig.key(1, 20).GetMSNText(), QStringLiteral("77"));
    QCOMPARE(rig.key(1, 20).MSNpriznak, edited.MSNpriznak);
    QCOMPARE(rig.key(1, 20).MenoLinky, QStringLiteral("E0-L3 - MB-0")); // only the MSN fields

    // A UL10 card of another code does not share.
    Rig plain;
    plain.addCard(3, std::make_unique<TUL10Card>());
    QVERIFY(plain.binding(1).AssignLineToKey(20, plain.selectLine(3, 0, QStringLiteral("MB"))));
    plain.key(1, 20).MSNcislo[0] = 0x12;
    QVERIFY(plain.binding(0).AssignLineToKey(5, plain.selectLine(3, 0, QStringLiteral("MB"))));
    QCOMPARE(plain.key(0, 5).GetMSNText(), QString());
}

// KeyNameUnique checks only the active console's keys and compares whole names case-sensitively;
// the unconfigured name and the empty name always count as unique.
void TestKeyBinding::keyNameUnique_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unique");
    QTest::newRow("bound name") << "E0-L3 - MB-0" << false;
    QTest::newRow("other name") << "E0-L3 - MB-1" << true;
    QTest::newRow("nekonf") << "nekonf" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("case differs") << "e0-l3 - mb-0" << true;
    QTest::newRow("name of console 1 only") << "E0-L3 - UB-1" << true;
}

// Console 0 binds MB-0 and console 1 binds UB-1, so only console 0's name counts as taken.
void TestKeyBinding::keyNameUnique()
{
    QFETCH(QString, name);
    QFETCH(bool, unique);
    Rig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    QVERIFY(rig.binding(0).AssignLineToKey(5, rig.selectLine(3, 0, QStringLiteral("MB"))));
    QVERIFY(rig.binding(1).AssignLineToKey(5, rig.selectLine(3, 1, QStringLiteral("UB"))));
    QCOMPARE(rig.binding(0).KeyNameUnique(name), unique);
}

// Rows give the configured indices in source and target, the last index, the shift and whether the
// block fits. Source key i is checked against target i+shift, skipped when i+shift would be below
// 0 or past last: with last 79 and shift 1, source 79 is skipped and fits, and with last 80 it
// meets taken target 80 and fails.
void TestKeyBinding::canMoveKeys_data()
{
    QTest::addColumn<QList<int>>("source");
    QTest::addColumn<QList<int>>("target");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("shift");
    QTest::addColumn<bool>("fits");
    QTest::newRow("shift 0, same index taken") << QList<int>{3} << QList<int>{3} << 79 << 0 << false;
    QTest::newRow("shift 0, other index taken") << QList<int>{3} << QList<int>{4} << 79 << 0 << true;
    QTest::newRow("shift 2 onto taken") << QList<int>{3} << QList<int>{5} << 79 << 2 << false;
    QTest::newRow("shift 2 onto free") << QList<int>{3} << QList<int>{4} << 79 << 2 << true;
    QTest::newRow("shift -5 onto taken") << QList<int>{7} << QList<int>{2} << 79 << -5 << false;
    QTest::newRow("shift -5, source below 5 not checked") << QList<int>{4} << QList<int>{0} << 79 << -5 << true;
    QTest::newRow("shift 1, source past last - shift") << QList<int>{79} << QList<int>{80} << 79 << 1 << true;
    QTest::newRow("shift 1, source at last - shift") << QList<int>{79} << QList<int>{80} << 80 << 1 << false;
    QTest::newRow("empty block") << QList<int>{} << QList<int>{1, 2, 3} << 79 << 1 << true;
    QTest::newRow("missing entries") << QList<int>{-1} << QList<int>{-1} << 79 << 0 << true;
}

// The -1 row leaves both arrays without entries, which must count as fitting.
void TestKeyBinding::canMoveKeys()
{
    QFETCH(QList<int>, source);
    QFETCH(QList<int>, target);
    QFETCH(int, last);
    QFETCH(int, shift);
    QFETCH(bool, fits);
    // A configured key at each listed index; -1 leaves every entry missing.
    auto fill = [](TKeyArray &keys, const QList<int> &taken) {
        if (taken.contains(-1))
            return;
        for (int i = 0; i < KeyCount; ++i) {
            keys[i] = std::make_unique<TKlavesa>();
            if (taken.contains(i))
                keys[i]->MenoLinky = QStringLiteral("E0-L0 - MB-0");
        }
    };
    TKeyArray s, t;
    fill(s, source);
    fill(t, target);
    QCOMPARE(CanMoveKeys(s, t, last, shift), fits);
    // A type alone makes a key configured too.
    if (!source.isEmpty() && !source.contains(-1) && !fits) {
        s[source[0]]->MenoLinky = NekonfName;
        s[source[0]]->TypLinky = 3;
        QVERIFY(!CanMoveKeys(s, t, last, shift));
        s[source[0]]->TypLinky = 255;
        QVERIFY(CanMoveKeys(s, t, last, shift));
    }
}

void TestKeyBinding::canPlaceLine_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("placeable");
    QTest::newRow("UL10 typed name") << 3 << 0 << "E0-L3 - MB-0" << 255 << true;
    QTest::newRow("UL10 nekonf") << 3 << 0 << "nekonf" << 255 << false;
    QTest::newRow("UL10 no type") << 3 << 0 << "xyz" << 255 << false;
    QTest::newRow("UL10 position ignored") << 3 << 0 << "MB" << 5 << true;
    QTest::newRow("MD keyed extended line") << 1 << 0 << "Pr. 05" << 5 << true;
    QTest::newRow("MD free extended line") << 1 << 0 << "Pr. 07" << 7 << false;
    QTest::newRow("MD missing extended line") << 1 << 0 << "Pr. 09" << 9 << false;
    QTest::newRow("MD position 255, typed name") << 1 << 0 << "MD" << 255 << true;
    QTest::newRow("MD position past the places") << 1 << 0 << "MD" << 250 << false;
    QTest::newRow("empty slot") << 4 << 0 << "MB" << 255 << false;
    QTest::newRow("slot 255") << 255 << 0 << "MB" << 255 << false;
    QTest::newRow("negative slot") << -1 << 0 << "MB" << 255 << false;
    QTest::newRow("line 10") << 3 << 10 << "MB" << 255 << false;
}

void TestKeyBinding::canPlaceLine()
{
    QFETCH(int, slot);
    QFETCH(int, line);
    QFETCH(QString, name);
    QFETCH(int, position);
    QFETCH(bool, placeable);
    Rig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    rig.addCard(1, std::make_unique<T4W5Card>());
    QVERIFY(rig.binding().AssignLineToKey(10, rig.selectExt(1, 0, QStringLiteral("MD"), 5)));
    rig.selectExt(1, 0, QStringLiteral("MD"), 7);
    QCOMPARE(rig.binding().CanPlaceLine(slot, line, name, position), placeable);
}

// Card line names per row; the result is the lowest n with no line named type-n, names not ending
// in a digit do not count, and with all of 0 to 9 taken the result is 9.
void TestKeyBinding::freeTypeNumber_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("number");
    QTest::newRow("MB-0 and MB-2") << QStringList{"MB-0", "MB-2"} << "MB" << 1;
    QTest::newRow("none used") << QStringList{} << "MB" << 0;
    QTest::newRow("other type uses 0") << QStringList{"UB-0"} << "MB" << 0;
    QTest::newRow("no digit at the end") << QStringList{"MB-0x", "MB"} << "MB" << 0;
    QTest::newRow("all used")
        << QStringList{"MB-0", "MB-1", "MB-2", "MB-3", "MB-4", "MB-5", "MB-6", "MB-7", "MB-8", "MB-9"} << "MB" << 9;
    QTest::newRow("0 to 3 used") << QStringList{"AUT-0", "AUT-1", "AUT-2", "AUT-3"} << "AUT" << 4;
}

// The card is Reset first, so only the listed names are set by the test.
void TestKeyBinding::freeTypeNumber()
{
    QFETCH(QStringList, names);
    QFETCH(QString, type);
    QFETCH(int, number);
    TUL10Card card;
    card.Reset();
    for (int i = 0; i < names.size(); ++i)
        card.SetNameLin(Byte(i), names[i]);
    QCOMPARE(int(FreeTypeNumber(&card, type)), number);
    // Without a card the result is 255.
    QCOMPARE(int(FreeTypeNumber(nullptr, type)), 255);
}

// SaveKeys copies every key into fresh objects, making unconfigured ones where the console has
// none; RefreshSavedKeys updates only entries present on both sides; storing unchanged copies
// leaves the configuration as it was.
void TestKeyBinding::saveRefreshAndStore()
{
    Rig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    QVERIFY(rig.binding().AssignLineToKey(5, rig.selectLine(3, 0, QStringLiteral("MB"))));
    rig.pult(0).Klavesy[9].reset();

    TKeyArray keys;
    rig.binding().SaveKeys(keys);
    for (int i = 0; i < KeyCount; ++i)
        QVERIFY(keys[i]);
    QCOMPARE(keys[5]->MenoLinky, QStringLiteral("E0-L3 - MB-0"));
    // Separate objects, so edits to the saved array do not reach the console until stored.
    QVERIFY(keys[5].get() != rig.pult(0).Klavesy[5].get());
    QVERIFY(keys[9]->IsUnconfigured());

    TKeyArray saved;
    saved[5] = std::make_unique<TKlavesa>();
    saved[9] = std::make_unique<TKlavesa>();
    saved[9]->MenoKlavesy = QStringLiteral("stays");
    rig.binding().RefreshSavedKeys(saved);
    // Saved key 5 takes the console key's current caption.
    QCOMPARE(saved[5]->MenoKlavesy, QStringLiteral("L3 MB-0"));
    QCOMPARE(saved[9]->MenoKlavesy, QStringLiteral("stays")); // no console key 9
    // No entry is made where the saved array had none.
    QVERIFY(!saved[6]);

    // Writing the same keys back leaves the binding as it was.
    const QString before = dump(*rig.cfg);
    rig.binding().StoreKeyLines(keys);
    QCOMPARE(dump(*rig.cfg), before);
    QVERIFY(!rig.pult(0).Klavesy[9]); // a missing console key is not created
    CHECK_BINDINGS(*rig.cfg);
}

// StoreKeyLines makes lines follow keys that moved or changed, and frees the lines and extended
// lines they left.
void TestKeyBinding::storeMovesKeysAndReleasesOldLines()
{
    Rig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    rig.addCard(1, std::make_unique<T4W5Card>());
    QVERIFY(rig.binding().AssignLineToKey(5, rig.selectLine(3, 0, QStringLiteral("MB"))));
    QVERIFY(rig.binding().AssignLineToKey(10, rig.selectExt(1, 0, QStringLiteral("MD"), 5)));
    QVERIFY(rig.binding().AssignLineToKey(11, rig.selectExt(1, 0, QStringLiteral("MD"), 6)));

    // A block of keys 5 and 10 moved by 2, as placing a block writes it.
    TKeyArray keys;
    rig.binding().SaveKeys(keys);
    // Each moved key takes the source's fields and a Led equal to its new index, and the source is
    // reset.
    for (int from : {10, 5}) {
        keys[from + 2]->Assign(keys[from].get());
        keys[from + 2]->Led = Byte(from + 2);
        keys[from]->Reset();
    }
    const int modified = rig.modified;
    rig.binding().StoreKeyLines(keys);
    QVERIFY(rig.modified > modified);
    CHECK_BINDINGS(*rig.cfg);
    QCOMPARE(rig.line(0, 3, 0)->Klavesa, Byte(7));
    QCOMPARE(rig.line(0, 3, 0)->MenoLinky, QStringLiteral("E0-L3 - MB-0"));
    QCOMPARE(rig.line(0, 3, 0)->PocetRLiniek, Byte(0));
    QCOMPARE(rig.line(0, 1, 0)->Klavesa, Byte(253));
    QCOMPARE(rig.line(0, 1, 0)->RLinky[5]->Klavesa, Byte(12));
    QCOMPARE(rig.line(0, 1, 0)->RLinky[6]->Klavesa, Byte(11));
    QVERIFY(rig.key(0, 5).IsUnconfigured());
    QVERIFY(rig.key(0, 10).IsUnconfigured());

    // A key edited to name another line: the line it left is freed.
    rig.binding().SaveKeys(keys);
    keys[7]->PozicLinky = 4;
    keys[7]->MenoLinky = QStringLiteral("E0-L3 - AUT-4");
    keys[7]->TypLinky = 2;
    rig.binding().StoreKeyLines(keys);
    CHECK_BINDINGS(*rig.cfg);
    QCOMPARE(rig.line(0, 3, 0)->Klavesa, Byte(255));
    QCOMPARE(rig.line(0, 3, 4)->Klavesa, Byte(7));
    // The card's line name follows the stored key's name without its position prefix.
    QCOMPARE(rig.card(3).GetNameLin(4), QStringLiteral("AUT-4"));

    // An extended key moved to another extended line: the old one is freed,
    // the line keeps 253 while a keyed extended line remains.
    rig.binding().SaveKeys(keys);
    // Key 12 moved to extended position 9 with matching name and subscriber number; the extended
    // line is made if missing.
    keys[12]->PozicRLinky = 9;
    keys[12]->MenoLinky = QStringLiteral("E0-L1 - MD-0 - Pr. 09");
    keys[12]->CisloUcastnika = 9;
    rig.binding().StoreKeyLines(keys);
    CHECK_BINDINGS(*rig.cfg);
    QCOMPARE(rig.line(0, 1, 0)->RLinky[5]->Klavesa, Byte(255));
    QCOMPARE(rig.line(0, 1, 0)->RLinky[9]->Klavesa, Byte(12));
    QCOMPARE(rig.line(0, 1, 0)->RLinky[9]->CisloRLinky, Byte(9));
    QCOMPARE(rig.line(0, 1, 0)->RLinky[9]->MenoRLinky, QStringLiteral("E0-L1 - MD-0 - Pr. 09"));
    QCOMPARE(rig.line(0, 1, 0)->Klavesa, Byte(253));
}

// Keys written straight into the saved array with names in several forms show how StoreKeyLines
// derives the card's line name and the line's name from a key's MenoLinky.
void TestKeyBinding::storeExtendedAndShortNames()
{
    Rig rig;
    rig.addCard(1, std::make_unique<T4W5Card>());
    rig.addCard(3, std::make_unique<TUL10Card>());
    TKeyArray keys;
    rig.binding().SaveKeys(keys);
    // CisloUcastnika is set to the extended position as well, as AssignLineToKey writes it.
    auto bind = [&](int i, const QString &name, Byte type, Byte slot, Byte line, Byte ext) {
        keys[i]->MenoLinky = name;
        keys[i]->TypLinky = type;
        keys[i]->HWPozicDosky = slot;
        keys[i]->PozicLinky = line;
        keys[i]->PozicRLinky = ext;
        keys[i]->CisloUcastnika = ext;
    };
    bind(0, QStringLiteral("E0-L1 - MS-2 - Pr. 03"), 9, 1, 2, 3); // a whole extended name
    bind(1, QStringLiteral("MB"), 0, 3, 1, 255);                  // no position prefix: kept whole
    bind(2, QStringLiteral("MM"), 11, 1, 3, 6);                   // a short extended name
    bind(3, QStringLiteral("UB - B"), 1, 3, 2, 255);              // " - " without a position
    bind(4, QStringLiteral("E0-L3 - "), 3, 3, 3, 255);            // nothing after the prefix
    bind(5, QStringLiteral("nekonf"), 0, 3, 5, 255);              // not bound
    bind(6, QStringLiteral("AUT"), 2, 255, 0, 255);               // no board
    rig.binding().StoreKeyLines(keys);
    CHECK_BINDINGS(*rig.cfg);
    // Save writes a line's extended lines up to its count: the ones bound
    // here must be within it, or Save drops them and the keys come back unbound.
    QVERIFY(rig.line(0, 1, 2)->PocetRLiniek > 3);
    QVERIFY(rig.line(0, 1, 3)->PocetRLiniek > 6);
    {
        // The round trip shows the counts set by the store keep the extended bindings:
        // LoadFromFile returns 0 and the copy has no fault.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("vlozene.orv"));
        rig.cfg->SaveToFile(file);
        TAPult back;
        QCOMPARE(back.LoadFromFile(file), 0);
        QCOMPARE(BindingFaults(back), QStringList());
        QCOMPARE(back.Pulty[0]->Dosky[1]->Linky[3]->RLinky[6]->Klavesa, Byte(2));
    }

    // From a whole extended name: card name MS-2, line name without the extended part, type 9 from
    // the key, and the line held through extended lines (253).
    QCOMPARE(rig.card(1).GetNameLin(2), QStringLiteral("MS-2"));
    QCOMPARE(rig.line(0, 1, 2)->MenoLinky, QStringLiteral("E0-L1 - MS-2"));
    QCOMPARE(rig.line(0, 1, 2)->CisloLinky, Byte(9));
    QCOMPARE(rig.line(0, 1, 2)->Klavesa, Byte(253));
    QCOMPARE(rig.line(0, 1, 2)->RLinky[3]->Klavesa, Byte(0));

    // A name without a position prefix is used whole for both card and line.
    QCOMPARE(rig.card(3).GetNameLin(1), QStringLiteral("MB"));
    QCOMPARE(rig.line(0, 3, 1)->MenoLinky, QStringLiteral("MB"));
    QCOMPARE(rig.line(0, 3, 1)->Klavesa, Byte(1));

    // A short extended name is used whole as well, and the line takes the key's type 11.
    QCOMPARE(rig.card(1).GetNameLin(3), QStringLiteral("MM"));
    QCOMPARE(rig.line(0, 1, 3)->MenoLinky, QStringLiteral("MM"));
    QCOMPARE(rig.line(0, 1, 3)->CisloLinky, Byte(11));
    QCOMPARE(rig.line(0, 1, 3)->RLinky[6]->Klavesa, Byte(2));

    // "UB - B" keeps its form; "E0-L3 - " leaves nothing after the prefix, so the card's line
    // shows the unconfigured name, yet the line is still bound to key 4.
    QCOMPARE(rig.card(3).GetNameLin(2), QStringLiteral("UB - B"));
    QCOMPARE(rig.line(0, 3, 2)->Klavesa, Byte(3));
    QCOMPARE(rig.card(3).GetNameLin(3), QStringLiteral("nekonf")); // the empty rest has no type
    QCOMPARE(rig.line(0, 3, 3)->Klavesa, Byte(4));

    // A key with the unconfigured name is stored as it is without making a line, and one with slot
    // 255 without making a board.
    QVERIFY(!rig.line(0, 3, 5)); // "nekonf": stored, no line made
    QCOMPARE(rig.key(0, 5).MenoLinky, NekonfName);
    QCOMPARE(rig.key(0, 6).MenoLinky, QStringLiteral("AUT")); // stored without a board
    QVERIFY(!rig.pult(0).Dosky[0]);
}

// FindKeyByNumber returns the lowest-index key of the active console with that NumLin and sets
// index to it, otherwise null and 255; GetKey accepts only 0 to 223 and returns null for an empty
// place.
void TestKeyBinding::findAndGetKeys()
{
    Rig rig;
    // Two keys share number 7, so the lower index must win.
    rig.key(0, 4).NumLin = 7;
    rig.key(0, 9).NumLin = 7;
    rig.key(1, 2).NumLin = 3;
    int index = -1;
    QCOMPARE(rig.binding().FindKeyByNumber(7, index), &rig.key(0, 4));
    QCOMPARE(index, 4);
    QCOMPARE(rig.binding().FindKeyByNumber(3, index), nullptr); // console 1's key
    QCOMPARE(index, 255);
    index = 0;
    QCOMPARE(rig.binding().FindKeyByNumber(255, index), nullptr); // every other key has 255
    QCOMPARE(index, 255);
    QCOMPARE(rig.binding(1).FindKeyByNumber(3, index), &rig.key(1, 2));

    const struct {
        int n;
        bool found;
    } cases[] = {{0, true}, {223, true}, {224, false}, {255, false}, {-1, false}, {100000, false}};
    for (const auto &c : cases)
        QCOMPARE(rig.binding().GetKey(c.n) != nullptr, c.found);
    QCOMPARE(rig.binding().GetKey(17), &rig.key(0, 17));
    rig.pult(0).Klavesy[17].reset();
    QCOMPARE(rig.binding().GetKey(17), nullptr);
}

// MarkBoardKeys colours each key of the active console bound to the given slot, one colour when
// marking and another when unmarking, through the observer in key order; keys of other slots and
// of the other console are left alone.
void TestKeyBinding::markBoardKeys()
{
    Rig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    rig.addCard(1, std::make_unique<T4W5Card>());
    QVERIFY(rig.binding().AssignLineToKey(5, rig.selectLine(3, 0, QStringLiteral("MB"))));
    QVERIFY(rig.binding().AssignLineToKey(9, rig.selectLine(3, 4, QStringLiteral("HTP"))));
    QVERIFY(rig.binding().AssignLineToKey(10, rig.selectExt(1, 0, QStringLiteral("MD"), 5)));
    QVERIFY(rig.binding(1).AssignLineToKey(6, rig.selectLine(3, 1, QStringLiteral("UB"))));

    rig.binding().MarkBoardKeys(true, 3);
    // Keys 5 and 9 of slot 3 are coloured; key 10 is on slot 1.
    QCOMPARE(rig.observer.colours, (QStringList{"0/5=ffa54a", "0/9=ffa54a"}));
    rig.observer.colours.clear();
    rig.binding().MarkBoardKeys(false, 3);
    QCOMPARE(rig.observer.colours, (QStringList{"0/5=c8d0d4", "0/9=c8d0d4"}));
    rig.observer.colours.clear();
    rig.binding(1).MarkBoardKeys(true, 3);
    QCOMPARE(rig.observer.colours, (QStringList{"1/6=ffa54a"}));
    rig.observer.colours.clear();
    // No board selected: unbound keys (board 255) are not coloured.
    rig.binding().MarkBoardKeys(true, 255);
    rig.binding().MarkBoardKeys(true, -1);
    QVERIFY(rig.observer.colours.isEmpty());
}

// StripLinePosPrefix drops everything up to the first " - " when what precedes it reads as a line
// position, such as E0-L3 or the older 1H3, and returns other names whole; WithoutLastPart drops
// from the last " - " on and returns a name without one unchanged.
void TestKeyBinding::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stripped");
    QTest::addColumn<QString>("withoutLast");
    QTest::newRow("plain") << "E0-L3 - MB-0" << "MB-0" << "E0-L3";
    QTest::newRow("extended") << "E0-L1 - MD-0 - Pr. 05" << "MD-0 - Pr. 05" << "E0-L1 - MD-0";
    QTest::newRow("nekonf") << "nekonf" << "nekonf" << "nekonf";
    QTest::newRow("short") << "MB" << "MB" << "MB";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("no position before") << "UB - B" << "UB - B" << "UB";
    QTest::newRow("only the prefix") << "E1-H7 - " << "" << "E1-H7";
    QTest::newRow("older short position") << "1H3 - KONF" << "KONF" << "1H3";
    QTest::newRow("separator first") << " - MB" << " - MB" << "";
}

void TestKeyBinding::names()
{
    QFETCH(QString, name);
    QFETCH(QString, stripped);
    QFETCH(QString, withoutLast);
    QCOMPARE(StripLinePosPrefix(name), stripped);
    QCOMPARE(WithoutLastPart(name), withoutLast);
}

// A null configuration, a console whose TPult was removed, and console numbers 255 and -1 must
// make every TKeyBinding call do nothing: refusals, null keys, index 255, nothing saved, no
// callbacks and no colours.
void TestKeyBinding::noConfigurationOrConsole()
{
    Rig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    const TLineSelection sel = rig.selectLine(3, 0, QStringLiteral("MB"));
    rig.cfg->Pulty[1].reset();
    // Each binding is taken by value, so the temporaries in the list are copied for the loop.
    for (TKeyBinding b : {TKeyBinding(nullptr, 0, rig.services()), rig.binding(1), rig.binding(255), rig.binding(-1)}) {
        QVERIFY(!b.AssignLineToKey(5, sel));
        QVERIFY(!b.DeleteKeys(5, true, true, false));
        QVERIFY(!b.KeyNameUnique(QStringLiteral("x")));
        QVERIFY(!b.CanPlaceLine(3, 0, QStringLiteral("E0-L3 - MD-0"), 3));
        QCOMPARE(b.GetKey(5), nullptr);
        int index = 0;
        QCOMPARE(b.FindKeyByNumber(1, index), nullptr);
        QCOMPARE(index, 255);
        TKeyArray keys;
        b.SaveKeys(keys);
        QVERIFY(!keys[0]);
        b.StoreKeyLines(keys);
        b.MarkBoardKeys(true, 3);
        TKlavesa k;
        b.UpdateKeysOfLine(k);
        b.ShareMSNOfLine(k);
    }
    // Nothing was reported or rebuilt by any of the four bindings.
    QCOMPARE(rig.modified, 0);
    QCOMPARE(rig.rebuilt, 0);
    QVERIFY(rig.observer.colours.isEmpty());
}

void TestKeyBinding::hostilePositions()
{
    // Positions past every array: nothing is indexed past its end (the
    // sanitizers watch), nothing is bound, nothing throws.
    Rig rig;
    rig.addCard(3, std::make_unique<TUL10Card>());
    rig.addCard(1, std::make_unique<T4W5Card>());
    rig.addCard(31, std::make_unique<T4W5Card>());
    TLineSelection ok = rig.selectExt(1, 0, QStringLiteral("MD"), 5);
    const TLineSelection plain = rig.selectLine(3, 0, QStringLiteral("MB"));
    // Key indices outside 0 to 223.
    for (int k : {-1, 224, 253, 255, 300, 100000})
        QVERIFY(!rig.binding().AssignLineToKey(k, ok));
    // Slots outside 0 to 31; slot 31 holds a card, so 32 is the first outside.
    for (int slot : {-5, 32, 255, 1000}) {
        TLineSelection s = plain;
        s.Slot = slot;
        QVERIFY(!rig.binding().AssignLineToKey(5, s));
    }
    for (int line : {10, 200, 254}) {
        TLineSelection s = plain;
        s.Line = Byte(line);
        QVERIFY(!rig.binding().AssignLineToKey(5, s));
        s = ok;
        s.Line = Byte(line);
        QVERIFY(!rig.binding().AssignLineToKey(5, s));
    }
    // Extended positions from 250 up.
    for (int pos : {250, 251, 254}) {
        TLineSelection s = ok;
        s.ExtPosition = Byte(pos);
        QVERIFY(!rig.binding().AssignLineToKey(5, s));
    }
    {
        TLineSelection s = plain;
        // An oversized button count still binds, and the board keeps the card's 10 lines.
        s.LineButtonCount = 5000;
        QVERIFY(rig.binding().AssignLineToKey(6, s));
        QCOMPARE(rig.pult(0).Dosky[3]->PocetLiniek, Byte(10));
    }
    // The last places of every array still work.
    rig.pult(0).Dosky[1]->Linky[0]->PocetRLiniek = 250;
    rig.selectExt(1, 0, QStringLiteral("MD"), 249);
    ok.ExtPosition = 249;
    ok.PressedCaption = QStringLiteral("last");
    QVERIFY(rig.binding().AssignLineToKey(223, ok));
    QCOMPARE(rig.pult(0).Dosky[1]->Linky[0]->RLinky[249]->Klavesa, Byte(223));
    QCOMPARE(rig.pult(0).Dosky[1]->Linky[0]->PocetRLiniek, Byte(250)); // Save keeps the binding
    CHECK_BINDINGS(*rig.cfg);
    QVERIFY(rig.binding().DeleteKeys(223, false, true, false));
    CHECK_BINDINGS(*rig.cfg);

    // Keys naming places outside the arrays.
    const struct {
        Byte slot, line, ext;
    } places[] = {{32, 0, 255}, {200, 0, 255}, {254, 9, 255}, {3, 10, 255}, {3, 200, 255}, {3, 254, 5},
                  {1, 0, 250}, {1, 0, 254}, {31, 4, 249}, {3, 255, 255}};
    // For each place, key 50 names it and is stored as given; every call that follows a key to its
    // line must then cope with it, and both the test delete and the real delete succeed.
    for (const auto &p : places) {
        TKlavesa &k = rig.key(0, 50);
        k.Reset();
        k.MenoLinky = QStringLiteral("E0-L3 - MB-0 - X");
        k.TypLinky = 0;
        k.HWPozicDosky = p.slot;
        k.PozicLinky = p.line;
        k.PozicRLinky = p.ext;
        TKeyArray keys;
        rig.binding().SaveKeys(keys);
        rig.binding().StoreKeyLines(keys);
        QCOMPARE(rig.key(0, 50).HWPozicDosky, p.slot); // stored as it is
        rig.binding().UpdateKeysOfLine(rig.key(0, 50));
        TKlavesa copy = rig.key(0, 50);
        rig.binding().ShareMSNOfLine(copy);
        rig.binding().MarkBoardKeys(true, p.slot);
        QVERIFY(rig.binding().DeleteKeys(50, false, true, true));
        QVERIFY(rig.binding().DeleteKeys(50, false, true, false));
        QVERIFY(rig.key(0, 50).IsUnconfigured());
    }
    // Lines and extended lines pointing at keys that do not exist.
    rig.pult(0).Dosky[1]->Linky[0]->Klavesa = 240;
    rig.pult(0).Dosky[1]->Linky[0]->RLinky[7] = std::make_unique<TRLinka>();
    rig.pult(0).Dosky[1]->Linky[0]->RLinky[7]->Klavesa = 230;
    TKlavesa probe;
    probe.HWPozicDosky = 1;
    probe.PozicLinky = 0;
    rig.binding().UpdateKeysOfLine(probe);
    rig.binding().ShareMSNOfLine(probe);
    // The dangling references are reported as faults; nothing repairs them.
    QVERIFY(!BindingFaults(*rig.cfg).isEmpty());

    for (int n : {-1000, -1, 224, 255, 256, 1 << 20})
        QCOMPARE(rig.binding().GetKey(n), nullptr);
    int index = 0;
    QCOMPARE(rig.binding().FindKeyByNumber(-3, index), nullptr);
    QCOMPARE(rig.binding().FindKeyByNumber(1000, index), nullptr);
    for (int k : {-1, 224, 255, 1 << 20})
        QVERIFY(!rig.binding().DeleteKeys(k, true, true, false));

    TKeyArray full;
    rig.binding().SaveKeys(full);
    // Every combination of last and shift, including ones past both ends of the arrays.
    for (int last : {-10, 0, 223, 224, 500})
        for (int shift : {-300, -224, -1, 0, 1, 223, 224, 300})
            (void)CanMoveKeys(full, full, last, shift); // only the sanitizers judge these
    // Lines outside 0 to 9 and extended positions outside 0 to 249 never place.
    for (int line : {-1, 10, 255, 1000})
        QVERIFY(!rig.binding().CanPlaceLine(1, line, QStringLiteral("MD"), 5));
    for (int pos : {-1, 250, 254, 1000})
        QVERIFY(!rig.binding().CanPlaceLine(1, 0, QStringLiteral("Pr."), pos));
}

// With the real BuildUniTable, numbers are by position (slot times 5 plus line), all keys of one
// line share its number, and the last extended place is reached without reading past the array.
void TestKeyBinding::lineNumbersAfterBinding()
{
    Rig rig;
    rig.numberLines = true;
    rig.addCard(3, std::make_unique<TUL10Card>());
    rig.addCard(1, std::make_unique<T4W5Card>());
    QVERIFY(rig.binding().AssignLineToKey(5, rig.selectLine(3, 2, QStringLiteral("MB"))));
    QCOMPARE(rig.key(0, 5).NumLin, Byte(17)); // by position: slot x 5 + line
    QVERIFY(rig.binding().AssignLineToKey(10, rig.selectExt(1, 0, QStringLiteral("MD"), 5)));
    QVERIFY(rig.binding().AssignLineToKey(11, rig.selectExt(1, 0, QStringLiteral("MD"), 63)));
    QCOMPARE(rig.line(0, 1, 0)->Klavesa, Byte(253));
    QCOMPARE(rig.key(0, 10).NumLin, Byte(5)); // a line with only keyed extended lines is numbered
    QCOMPARE(rig.key(0, 11).NumLin, Byte(5));
    int index = 0;
    // Both extended keys hold 5, so FindKeyByNumber returns the lower index, 10.
    QCOMPARE(rig.binding().FindKeyByNumber(5, index), &rig.key(0, 10));
    QCOMPARE(index, 10);

    // The last extended-line place is numbered, and a count past the places
    // reads nothing beyond them.
    TLinka &md = *rig.line(0, 1, 0);
    md.RLinky[249] = std::make_unique<TRLinka>();
    md.RLinky[249]->Klavesa = 223;
    // Key 223 copies key 11's binding but sits on place 249, with its number cleared so the
    // rebuild must set it.
    rig.key(0, 223) = rig.key(0, 11);
    rig.key(0, 223).PozicRLinky = 249;
    rig.key(0, 223).NumLin = 255;
    // Counts 250, all places, and 255, past them, both number the key at 249 with the line's 5.
    for (int count : {250, 255}) {
        md.PocetRLiniek = Byte(count);
        BuildUniTable(rig.cfg.get(), rig.image, &rig.boardList);
        QCOMPARE(rig.key(0, 223).NumLin, Byte(5));
        rig.key(0, 223).NumLin = 255;
    }
    CHECK_BINDINGS(*rig.cfg);

    // Deleting the three extended keys one by one frees the line at the last.
    QVERIFY(rig.binding().DeleteKeys(10, false, false, false));
    QVERIFY(rig.binding().DeleteKeys(11, false, false, false));
    QVERIFY(rig.binding().DeleteKeys(223, false, false, false));
    CHECK_BINDINGS(*rig.cfg);
    QCOMPARE(md.Klavesa, Byte(255));
}

// The shared fixture must stay consistent when built, after each console's keys are written back
// unchanged, and after every key is deleted in turn, with or without all consoles.
void TestKeyBinding::fixtureBindingsHold()
{
    // The shared fixture, with cards for its UL10 and 4W5 boards: consistent
    // as built, after writing every key back, and after deleting key by key.
    for (bool allConsoles : {false, true}) {
        Rig rig;
        rig.cfg = fixture::BuildFixture();
        rig.cards.SetCard(0, std::make_unique<TUL10Card>());
        rig.cards.SetCard(1, std::make_unique<T4W5Card>());
        CHECK_BINDINGS(*rig.cfg);

        // Writing back unchanged keys must leave each key equal, field by field, to its saved
        // copy.
        for (int c : {0, 1}) {
            TKeyArray keys;
            rig.binding(c).SaveKeys(keys);
            rig.binding(c).StoreKeyLines(keys);
            CHECK_BINDINGS(*rig.cfg);
            for (int k = 0; k < KeyCount; ++k)
                if (rig.cfg->Pulty[c]->Klavesy[k])
                    QCOMPARE(fixture::DumpKey(rig.key(c, k)), fixture::DumpKey(*keys[k]));
        }
        QCOMPARE(rig.line(0, 1, 0)->Klavesa, Byte(253));
        QCOMPARE(rig.line(0, 1, 0)->RLinky[1]->Klavesa, Byte(2));

        int deleted = 0;
        for (int c : {0, 1})
            for (int k = 0; k < KeyCount; ++k) {
                // Confirmed deletes in key order, checking consistency after each; at the end no
                // line or extended line keeps a key.
                deleted += rig.binding(c).DeleteKeys(k, true, allConsoles, false) ? 1 : 0;
                CHECK_BINDINGS(*rig.cfg);
            }
        QVERIFY(deleted > 0);
        for (int c : {0, 1})
            for (const auto &board : rig.cfg->Pulty[c]->Dosky)
                for (int l = 0; board && l < LineCount; ++l)
                    if (const TLinka *line = board->Linky[l].get()) {
                        QCOMPARE(line->Klavesa, Byte(255));
                        for (const auto &ext : line->RLinky)
                            QVERIFY(!ext || ext->Klavesa == 255);
                    }
        QVERIFY(rig.asked.isEmpty()); // confirmed: no question
    }
}


// The selection makes no board: the binding makes the one it needs, named and
// coded as the slot's card, and the other console gets none.
void TestKeyBinding::bindingMakesTheBoardWhole()
{
    Rig rig;
    TCardOld &card = rig.addCard(3, std::make_unique<TUL10Card>());
    // Both consoles lose the slot's board; the card stays in its slot.
    rig.pult(1).Dosky[3].reset();
    rig.pult(0).Dosky[3].reset();
    card.SetNameLin(2, QStringLiteral("MB-2"));
    TLineSelection sel;
    sel.Slot = 3;
    sel.Line = 2;
    sel.HasPressedButton = true;
    sel.PressedCaption = card.GetNameLin(2);
    sel.TypePanel = true;
    sel.TypePanelEnabled = true;
    sel.CheckedType = QStringLiteral("MB");
    sel.LineButtonCount = card.LinCount();
    QVERIFY(rig.binding(1).AssignLineToKey(40, sel));
    CHECK_BINDINGS(*rig.cfg);
    const TDoska *board = rig.pult(1).Dosky[3].get();
    QVERIFY(board);
    QCOMPARE(board->MenoDosky, card.GetCardName());
    // The new board has the card's code, name and line count.
    QCOMPARE(int(board->CisloDosky), int(card.GetCardNum(0)));
    QCOMPARE(int(board->PocetLiniek), int(card.LinCount()));
    QCOMPARE(int(board->Linky[2]->Klavesa), 40);
    QVERIFY(!rig.pult(0).Dosky[3]);
}

// A line that a console binds keeps its name and type when one more extended
// line of it is bound, whatever type the panel shows; the new key carries the
// line's type. Deleting that key again leaves the line with the key it had.
void TestKeyBinding::extendedLineKeepsItsLinesType_data()
{
    // Rows give TypDosiek, the line's Klavesa after the first binding (253 or key 100), and
    // whether the type panel is in use.
    QTest::addColumn<int>("typDosiek");
    QTest::addColumn<int>("holder"); // the line's Klavesa before
    QTest::addColumn<bool>("panel"); // the type panel in use, showing MS
    QTest::newRow("253, panel showing MS") << 0 << 253 << true;
    QTest::newRow("253, no panel") << 0 << 253 << false;
    QTest::newRow("held by its key, boards 1") << 1 << 100 << false;
    QTest::newRow("held by its key, panel") << 1 << 100 << true;
}

void TestKeyBinding::extendedLineKeepsItsLinesType()
{
    QFETCH(int, typDosiek);
    QFETCH(int, holder);
    QFETCH(bool, panel);
    Rig rig(typDosiek);
    TCardOld &card = rig.addCard(1, std::make_unique<T4W5Card>());
    QVERIFY(rig.binding().AssignLineToKey(100, rig.selectExt(1, 2, QStringLiteral("MD"), 5)));
    TLinka &line = *rig.line(0, 1, 2);
    QCOMPARE(int(line.Klavesa), holder);
    QCOMPARE(line.MenoLinky, QStringLiteral("E0-L1 - MD-2"));
    const Byte md = line.CisloLinky;

    // The card shows another type, as after a selection elsewhere.
    card.SetNameLin(2, QStringLiteral("MS-2"));
    // Position 28 is shown in the name as hex, "Pr. 1C".
    TLineSelection sel = rig.selectExt(1, 2, QStringLiteral("MS"), 28);
    sel.TypePanel = panel;
    sel.TypePanelEnabled = panel;
    if (!panel)
        sel.CheckedType.clear();
    QVERIFY(rig.binding().AssignLineToKey(174, sel));
    CHECK_BINDINGS(*rig.cfg);
    QCOMPARE(line.MenoLinky, QStringLiteral("E0-L1 - MD-2"));
    QCOMPARE(line.CisloLinky, md);
    QCOMPARE(int(line.Klavesa), holder);
    QCOMPARE(int(line.PocetRLiniek), 64);
    // The new key carries the line's MD type, not the MS the panel showed.
    QCOMPARE(rig.key(0, 174).TypLinky, md);
    QCOMPARE(rig.key(0, 174).MenoLinky, QStringLiteral("E0-L1 - MD-2 - Pr. 1C"));
    // The card's line name goes back to the line's own MD-2.
    QCOMPARE(card.GetNameLin(2), QStringLiteral("MD-2"));

    QVERIFY(rig.binding().DeleteKeys(174, false, false, false));
    CHECK_BINDINGS(*rig.cfg);
    QCOMPARE(int(line.Klavesa), holder);
    QCOMPARE(line.RLinky[5]->Klavesa, Byte(100));
    QCOMPARE(line.CisloLinky, md);
}

// A line held by a key as a plain line (a configuration read from a file may
// hold one on a line of a type with extended lines): its type stays. An
// extended line of a plain type is no binding at all; an extended line bound
// under it and deleted again leaves the line with its own key.
void TestKeyBinding::extendedLineOfAPlainLineIsRefused()
{
    Rig rig;
    TCardOld &card = rig.addCard(1, std::make_unique<T4W5Card>());
    QVERIFY(rig.binding(1).AssignLineToKey(100, rig.selectLine(1, 2, QStringLiteral("HLS"))));
    CHECK_BINDINGS(*rig.cfg);
    // The card shows the line as MD, with its extended-line window.
    const TLineSelection ext = rig.selectExt(1, 2, QStringLiteral("MD"), 28);
    const QString before = dump(*rig.cfg);
    QVERIFY(!rig.binding(1).AssignLineToKey(174, ext));
    QCOMPARE(dump(*rig.cfg), before);
    QVERIFY(!IsConfiguredKey(&rig.key(1, 174)));
    // The line keeps HLS's type 7.
    QCOMPARE(rig.line(1, 1, 2)->CisloLinky, Byte(7));

    // Key 100 holds an MD line of its own; an extended line bound under it and
    // deleted: key 100 keeps the line.
    TLinka &line = *rig.line(1, 1, 2);
    line.MenoLinky = QStringLiteral("E0-L1 - MD-2");
    line.CisloLinky = 8;
    rig.key(1, 100).MenoLinky = line.MenoLinky;
    rig.key(1, 100).TypLinky = 8;
    card.SetNameLin(2, QStringLiteral("MD-2"));
    QVERIFY(rig.binding(1).AssignLineToKey(174, rig.selectExt(1, 2, QStringLiteral("MD"), 28)));
    CHECK_BINDINGS(*rig.cfg);
    // The new extended key leaves the line with key 100.
    QCOMPARE(int(line.Klavesa), 100);
    QVERIFY(rig.binding(1).DeleteKeys(174, false, false, false));
    CHECK_BINDINGS(*rig.cfg);
    QCOMPARE(int(line.Klavesa), 100);
    QCOMPARE(line.MenoLinky, QStringLiteral("E0-L1 - MD-2"));
    QCOMPARE(int(line.CisloLinky), 8);
}

// Keys pasted into a console without their board bring the board whole, as
// the console they came from has it: name, code, line count, lines and their
// types. Saved and read back, every key is bound to its line again.
void TestKeyBinding::storeBringsTheBoardWhole()
{
    Rig rig;
    rig.addCard(4, std::make_unique<T4W5Card>());
    QVERIFY(rig.binding(0).AssignLineToKey(20, rig.selectLine(4, 0, QStringLiteral("HLS"))));
    QVERIFY(rig.binding(0).AssignLineToKey(21, rig.selectExt(4, 1, QStringLiteral("MD"), 5)));
    QVERIFY(rig.binding(0).AssignLineToKey(22, rig.selectExt(4, 1, QStringLiteral("MD"), 6)));
    QVERIFY(rig.binding(0).AssignLineToKey(23, rig.selectLine(4, 3, QStringLiteral("SL"))));
    // Console 1 loses slot 4's board, so the pasted keys must bring it.
    rig.pult(1).Dosky[4].reset();
    CHECK_BINDINGS(*rig.cfg);

    // Keys 20 to 22 pasted into console 1 at 30 to 32.
    TKeyArray keys;
    rig.binding(1).SaveKeys(keys);
    for (int k = 20; k <= 22; ++k) {
        keys[k + 10]->Assign(&rig.key(0, k));
        keys[k + 10]->Led = Byte(k + 10);
    }
    rig.binding(1).StoreKeyLines(keys);
    CHECK_BINDINGS(*rig.cfg);
    const TDoska &from = *rig.pult(0).Dosky[4];
    const TDoska *board = rig.pult(1).Dosky[4].get();
    QVERIFY(board);
    QCOMPARE(board->MenoDosky, from.MenoDosky);
    QCOMPARE(board->CisloDosky, from.CisloDosky);
    QCOMPARE(board->PocetLiniek, from.PocetLiniek);
    for (int l = 0; l < from.PocetLiniek; ++l) {
        QCOMPARE(bool(board->Linky[l]), bool(from.Linky[l]));
        if (from.Linky[l])
            QCOMPARE(board->Linky[l]->CisloLinky, from.Linky[l]->CisloLinky);
    }
    QCOMPARE(int(board->Linky[0]->Klavesa), 30);
    QCOMPARE(int(board->Linky[1]->Klavesa), 253);
    QCOMPARE(int(board->Linky[1]->RLinky[5]->Klavesa), 31);
    QCOMPARE(int(board->Linky[1]->RLinky[6]->Klavesa), 32);
    QCOMPARE(int(board->Linky[3]->Klavesa), 255); // line 3 came free
    QCOMPARE(board->Linky[3]->MenoLinky, from.Linky[3]->MenoLinky);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("p.orv"));
    // The program path points into the temporary directory and is passed to the loading TAPult, so
    // saving and loading work under the same path.
    rig.cfg->CestaProgramu = dir.filePath(QStringLiteral("kelvara"));
    rig.cfg->SaveToFile(file);
    TAPult back(rig.cfg->CestaProgramu);
    QCOMPARE(back.LoadFromFile(file), 0);
    CHECK_BINDINGS(back);
    // Only console 1's slot 4 entries are compared, read back against the configuration they were
    // saved from.
    QCOMPARE(dump(back).split(u'\n').filter(QStringLiteral("1 b4")),
             dump(*rig.cfg).split(u'\n').filter(QStringLiteral("1 b4")));
    for (int k = 30; k <= 32; ++k)
        QCOMPARE(fixture::DumpKey(*back.Pulty[1]->Klavesy[k]), fixture::DumpKey(rig.key(1, k)));
}

// A key bound to a line without a type, moved: its line holds it at its new
// place, so the numbering reaches it and it names no other line's number.
void TestKeyBinding::storeKeepsTheKeyOfAnUntypedLine()
{
    Rig rig;
    rig.numberLines = true;
    rig.addCard(3, std::make_unique<TUL10Card>());
    QVERIFY(rig.binding(0).AssignLineToKey(5, rig.selectLine(3, 1, QStringLiteral("MB"))));
    TKlavesa &untyped = rig.key(0, 20);
    untyped.MenoKlavesy = QStringLiteral("L0 nekonf");
    untyped.MenoLinky = LinePosName(3) + QStringLiteral(" - ") + NekonfName;
    untyped.TypLinky = 255;
    untyped.KodDosky = rig.cfg->SlotyDosiek[3].Kod;
    untyped.HWPozicDosky = 3;
    untyped.PozicLinky = 0;
    untyped.PozicRLinky = 255;
    TLinka &line = *rig.line(0, 3, 0);
    line.MenoLinky = untyped.MenoLinky;
    line.CisloLinky = 255;
    line.Klavesa = 20;
    // Numbering reaches the untyped line because the line names its key.
    BuildUniTable(rig.cfg.get(), rig.image, &rig.boardList);
    QVERIFY(untyped.NumLin != 255);

    // Only entries 20 and 40 exist: key 20 moves to 40, and StoreKeyLines leaves every other key
    // alone.
    TKeyArray moved;
    moved[40] = std::make_unique<TKlavesa>(rig.key(0, 20));
    moved[20] = std::make_unique<TKlavesa>();
    rig.binding(0).StoreKeyLines(moved);
    QCOMPARE(int(rig.line(0, 3, 0)->Klavesa), 40);
    QCOMPARE(int(rig.line(0, 3, 1)->Klavesa), 5);
    // The moved key's number differs from the MB key's, so no number is held twice.
    QVERIFY(rig.key(0, 40).NumLin != rig.key(0, 5).NumLin);
    QCOMPARE(BindingFaults(*rig.cfg), QStringList());
}

// A line console 0 binds, selected in console 1: the line-type panel is off and
// the line button may still show a type an earlier selection gave it. The
// binding keeps the line's own name and type; a line held through its extended
// lines binds no key of the line itself.
void TestKeyBinding::heldLineKeepsItsTypeWhateverTheCaption_data()
{
    QTest::addColumn<QString>("heldAs");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("untypedName"); // as a file of an earlier build may hold it
    QTest::addColumn<bool>("bound");
    QTest::newRow("HLS shown as MD") << QStringLiteral("HLS") << QStringLiteral("MD-0") << false << true;
    QTest::newRow("HLS shown as nekonf") << QStringLiteral("HLS") << QStringLiteral("nekonf") << false << true;
    QTest::newRow("SL shown as MM") << QStringLiteral("SL") << QStringLiteral("MM-0") << false << true;
    QTest::newRow("MD shown as HLS") << QStringLiteral("MD") << QStringLiteral("HLS-0") << false << false;
    QTest::newRow("MD named nekonf") << QStringLiteral("MD") << QStringLiteral("nekonf") << true << false;
}

void TestKeyBinding::heldLineKeepsItsTypeWhateverTheCaption()
{
    QFETCH(QString, heldAs);
    QFETCH(QString, caption);
    QFETCH(bool, untypedName);
    QFETCH(bool, bound);
    Rig rig;
    TCardOld &card = rig.addCard(1, std::make_unique<T4W5Card>());
    // Only MD is bound through an extended line.
    const bool extended = heldAs == QStringLiteral("MD");
    QVERIFY(rig.binding(0).AssignLineToKey(
        10, extended ? rig.selectExt(1, 0, heldAs, 5) : rig.selectLine(1, 0, heldAs)));
    CHECK_BINDINGS(*rig.cfg);
    // The unconfigured name drops the held type from the line's name.
    if (untypedName)
        rig.line(0, 1, 0)->MenoLinky = LinePosName(1) + QStringLiteral(" - ") + NekonfName;
    const QString heldName = rig.line(0, 1, 0)->MenoLinky;
    const Byte heldType = rig.line(0, 1, 0)->CisloLinky;

    // Console 1: the card shows the line as console 0 holds it, the button an older type.
    card.SetNameLin(0, StripLinePosPrefix(heldName));
    TLineSelection sel;
    sel.Slot = 1;
    sel.Line = 0;
    sel.HasPressedButton = true;
    sel.PressedCaption = caption;
    sel.TypePanel = true;
    // Disabled panel with HLS checked: the checked type must not be applied.
    sel.TypePanelEnabled = false;
    sel.CheckedType = QStringLiteral("HLS");
    sel.LineButtonCount = card.LinCount();
    const QString before = dump(*rig.cfg);
    QCOMPARE(rig.binding(1).AssignLineToKey(20, sel), bound);
    CHECK_BINDINGS(*rig.cfg);
    // A refused binding leaves every field as it was.
    if (!bound) {
        QCOMPARE(dump(*rig.cfg), before);
        return;
    }
    const TLinka &line = *rig.line(1, 1, 0);
    QCOMPARE(line.MenoLinky, heldName);
    QCOMPARE(line.CisloLinky, heldType);
    QCOMPARE(rig.key(1, 20).TypLinky, heldType);
    QCOMPARE(rig.key(1, 20).MenoLinky, heldName);
    QCOMPARE(int(rig.key(1, 20).PozicRLinky), 255);
}

// QTEST_GUILESS_MAIN builds a main that runs the tests without a GUI application; the .moc include
// supplies the meta-object code for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestKeyBinding)
#include "test_keybinding.moc"
