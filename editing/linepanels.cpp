/*
 * Answers the card, line and extended-line panels' questions from the configuration model and the
 * card object. It covers bounded lookups of consoles, boards, lines and extended lines, whether a
 * line or extended line is bound to a key, the names and types a selected line shows, and the
 * layout of the extended-line window. Every array access goes through Console, board, Line or
 * RLine, which return null for an out-of-range index or a missing object, so callers chain them
 * without checks of their own. ApplyLineSelection and ApplyRLineSelection leave the configuration
 * unchanged, though ApplyLineSelection does set the card's line name. PlanExtendedLines sizes its
 * grid with ExtendedLineGrid and then lets the card's GetSize override it.
 */
#include "editing/linepanels.h"

#include <QPoint>
#include <QRect>

#include "editing/keybinding.h"
#include "model/cardqueries.h"
#include "model/conversions.h"
#include "model/objekty.h"

namespace LinePanels
{

namespace
{

// The name of an unconfigured line: the key-match checks reject it, and FreeLineName and
// PanelLineName return it when no type can be named.
const QString Nekonf = QStringLiteral("nekonf");

// GetTypLinName needs a group variable; this wrapper supplies 255 each time and uses only the
// returned name.
QString typeName(TCardOld &card, Byte index)
{
    Byte group = 255;
    return card.GetTypLinName(index, group);
}

// A key index is usable only below KeyCount and only when that key object exists; a null console
// counts as having no key.
bool keyPresent(const TPult *console, Byte k) { return console && k < KeyCount && console->Klavesy[k]; }

bool slotInRange(int slot) { return slot >= 0 && slot < BoardCount; }
bool lineInRange(int line) { return line >= 0 && line < LineCount; }
bool posInRange(int pos) { return pos >= 0 && pos < ExtLineCount; }

// Null for a null console or an out-of-range slot, otherwise the slot's board, which may itself be
// null.
TDoska *board(const TPult *console, int slot)
{
    return console && slotInRange(slot) ? console->Dosky[slot].get() : nullptr;
}

} // namespace

// Parses everything after the first occurrence of the prefix, so the whole rest must be a decimal
// number: "card12" with "card" gives 12, while "card12a" gives -1 because toInt fails on the whole
// rest.
int NumberAfter(const QString &name, const QString &prefix)
{
    const int at = name.indexOf(prefix);
    if (at < 0)
        return -1;
    bool ok = false;
    const int n = name.mid(at + prefix.size()).toInt(&ok, 10);
    return ok && n >= 0 ? n : -1;
}

// A number of 255 or more is out of range and returns 255, the none value, as does a rest that is
// not a decimal number.
Byte ConsoleNumberFromCaption(const QString &caption)
{
    bool ok = false;
    const int n = caption.mid(4).toInt(&ok, 10);
    return ok && n >= 0 && n < 255 ? Byte(n) : Byte(255);
}

TPult *Console(const TAPult *config, int n)
{
    if (!config || n < 0 || n >= ConsoleCount)
        return nullptr;
    return config->Pulty[n].get();
}

TLinka *Line(const TPult *console, int slot, int line)
{
    TDoska *b = board(console, slot);
    return b && lineInRange(line) ? b->Linky[line].get() : nullptr;
}

TRLinka *RLine(const TPult *console, int slot, int line, int pos)
{
    TLinka *l = Line(console, slot, line);
    return l && posInRange(pos) ? l->RLinky[pos].get() : nullptr;
}

// Two passes. The first refuses a code already in the table. The second writes the code into the
// first entry whose Kod is 255. Storing 255 itself therefore always returns false.
bool StoreBoardCode(TAPult *config, Byte code)
{
    if (!config)
        return false;
    for (const TKodHodnota &e : config->KodHodnota)
        if (e.Kod == code)
            return false;
    for (TKodHodnota &e : config->KodHodnota)
        if (e.Kod == 255) {
            e.Kod = code;
            return true;
        }
    return false;
}

// The line names its key through Klavesa, and that key must carry the same MenoLinky text. A
// "nekonf" line never matches, even when the key carries that name.
bool LineKeyMatches(const TLinka *line, const TPult *console)
{
    if (!line || line->MenoLinky == Nekonf || !keyPresent(console, line->Klavesa))
        return false;
    return console->Klavesy[line->Klavesa]->MenoLinky == line->MenoLinky;
}

// Both the name and the number must agree: the key's MenoLinky with MenoRLinky and the key's
// TypLinky with CisloRLinky.
bool RLineKeyMatches(const TRLinka *rline, const TPult *console)
{
    if (!rline || rline->MenoRLinky == Nekonf || !keyPresent(console, rline->Klavesa))
        return false;
    const TKlavesa &key = *console->Klavesy[rline->Klavesa];
    return key.MenoLinky == rline->MenoRLinky && key.TypLinky == rline->CisloRLinky;
}

// A missing extended line or a missing key leaves the button enabled. Otherwise the button is
// disabled only when the key's PozicRLinky equals this position, so a key at position 3 disables
// button 3 but not button 4.
bool RLineButtonEnabled(const TPult *console, int slot, int line, int pos)
{
    const TRLinka *r = RLine(console, slot, line, pos);
    if (!r || !keyPresent(console, r->Klavesa))
        return true;
    return console->Klavesy[r->Klavesa]->PozicRLinky != pos;
}

// Cuts at the first "Card" and then drops the first character: "TUL10Card" becomes "TUL10" and
// then "UL10". A name without "Card" only loses its first character.
QString CardTypeName(const TAPult *config, int slot, bool slotValid)
{
    if (!config || !slotValid || !slotInRange(slot))
        return {};
    QString name = config->SlotyDosiek[slot].Meno;
    const int at = name.indexOf(QStringLiteral("Card"));
    if (at >= 0)
        name = name.left(at);
    return name.mid(1);
}

// The line must lie below both the board's own PocetLiniek and LineCount, and its object must
// exist.
QString LineName(const TPult *console, int slot, int line, bool slotValid)
{
    TDoska *b = slotValid ? board(console, slot) : nullptr;
    if (!b || line < 0 || line >= b->PocetLiniek || !lineInRange(line) || !b->Linky[line])
        return {};
    return b->Linky[line]->MenoLinky;
}

// A round trip through the card: the line's name gives a type number, and that number gives the
// type name.
QString CardLineText(TCardOld *card, Byte line)
{
    if (!card)
        return {};
    return typeName(*card, card->GetTypLinNum(card->GetNameLin(line)));
}

// Cards whose GetType has bit 0 clear read index as a type index. Cards with bit 0 set read it as
// a line and go through that line's name first. Either way the result is GetTypLinNum of the
// resulting type name.
Byte CardLineTypeNumber(TCardOld *card, Byte index)
{
    if (!card)
        return 255;
    if ((card->GetType() & 1) == 0)
        return card->GetTypLinNum(typeName(*card, index));
    return card->GetTypLinNum(typeName(*card, card->GetTypLinNum(card->GetNameLin(index))));
}

QString ImageLineNameSplit(TCardOld *card, Byte line, Byte pos, Byte type)
{
    if (!card)
        return {};
    QString name = card->GetRozsirLinName(line, pos);
    if (!name.isEmpty())
        return name;
    name = typeName(*card, type);
    if (card->LinCount() > 1)
        name += QStringLiteral("-") + QString::number(line);
    return name;
}

// Cards with bit 0 set use the split naming. The others fall back to the type name looked up with
// the line number as the type index.
QString ImageLineName(TCardOld *card, Byte line, Byte pos, Byte type)
{
    if (!card)
        return {};
    if (card->GetType() & 1)
        return ImageLineNameSplit(card, line, pos, type);
    const QString name = card->GetRozsirLinName(line, pos);
    return name.isEmpty() ? typeName(*card, line) : name;
}

// Passes value through only for an extended line; 255 for any other line or a null card.
Byte ExtendedLineValue(TCardOld *card, Byte line, Byte value)
{
    return card && card->IsRozsirLin(line) ? value : Byte(255);
}

// Only a real key index below KeyCount counts here, unlike LineKeyName, which also accepts 253.
bool LineHasKey(const TPult *console, int slot, int line, bool slotValid)
{
    const TLinka *l = slotValid ? Line(console, slot, line) : nullptr;
    return l && l->Klavesa < KeyCount;
}

bool LineIsAssigned(const TAPult *config, int slot, int line)
{
    QString ignored;
    return LineKeyName(config, slot, line, ignored);
}

// Consoles are searched in order, and the first line with a key below KeyCount or 253 decides.
// name is written only on success, so on false the caller's string keeps its value.
bool LineKeyName(const TAPult *config, int slot, int line, QString &name)
{
    for (int c = 0; c < ConsoleCount; ++c) {
        const TLinka *l = Line(Console(config, c), slot, line);
        if (l && (l->Klavesa < KeyCount || l->Klavesa == 253)) {
            name = StripPositionPrefix(l->MenoLinky);
            return true;
        }
    }
    return false;
}

QString StripPositionPrefix(const QString &name) { return StripLinePosPrefix(name); }

// An empty checked caption counts as none. Without a caption the card's type name for the value
// FindPairValue keeps for the board code is used, narrowed to a Byte, and a null card gives
// "nekonf".
QString FreeLineName(TCardOld *card, const TAPult *config, Byte boardCode, Byte line,
                     const std::optional<QString> &checkedCaption)
{
    if (checkedCaption && !checkedCaption->isEmpty())
        return *checkedCaption + QStringLiteral("-") + QString::number(line);
    if (!card)
        return Nekonf;
    return typeName(*card, Byte(FindPairValue(config, boardCode)));
}

QString PanelLineName(TCardOld *card, const TAPult *config, Byte boardCode, Byte line,
                      const std::optional<QString> &checkedCaption)
{
    if (checkedCaption && !checkedCaption->isEmpty())
        return FreeLineName(card, config, boardCode, line, checkedCaption);
    // Nothing checked: the type stored for the board code stands in.
    const QString stored = FreeLineName(card, config, boardCode, line, std::nullopt);
    if (stored.isEmpty() || stored == Nekonf)
        return Nekonf;
    return stored + QStringLiteral("-") + QString::number(line);
}

namespace
{

// The line as a console binds it: held by a key or by its extended lines'
// keys (253); none when free in every console. The active console first.
const TLinka *boundLine(const TAPult *config, int activeConsole, int slot, int line)
{
    // A line counts as bound when its key index is below KeyCount or equals 253.
    auto bound = [&](int c) -> const TLinka * {
        const TLinka *l = Line(Console(config, c), slot, line);
        return l && (l->Klavesa < KeyCount || l->Klavesa == 253) ? l : nullptr;
    };
    // The active console is tried first, so its binding wins when consoles differ. The loop then
    // tries every console, the active one included.
    if (const TLinka *l = bound(activeConsole))
        return l;
    for (int c = 0; c < ConsoleCount; ++c)
        if (const TLinka *l = bound(c))
            return l;
    return nullptr;
}

} // namespace

TLineAction ApplyLineSelection(TAPult *config, int activeConsole, TCardOld &card, int slot, int line,
                               const TSelLine &selected, bool hasPanel, const QStringList &radioCaptions,
                               int checked)
{
    // Starts from the selection's name and type, so an out-of-range slot or line returns them
    // unchanged, with the default radio, window and enabling.
    TLineAction r;
    r.Name = selected.Name;
    r.Type = selected.Type;
    if (!slotInRange(slot) || !lineInRange(line))
        return r;
    // The card's board code for the system type; 0 stands as the system type when there is no
    // configuration.
    const Byte code = card.GetCardNum(config ? config->TypSystemu : 0);
    // A caption is taken only with a panel and a checked index inside the captions.
    const std::optional<QString> checkedCaption =
        hasPanel && checked >= 0 && checked < radioCaptions.size() ? std::optional<QString>(radioCaptions[checked])
                                                                   : std::nullopt;
    // A selection only shows: what Save writes stays as it is. A bound line
    // keeps its name and type, and the card shows them; a free line shows
    // the type the panel (or the board code) chooses.
    if (const TLinka *bound = boundLine(config, activeConsole, slot, line)) {
        r.Name = StripPositionPrefix(bound->MenoLinky);
        r.Type = bound->CisloLinky;
        card.SetNameLin(Byte(line), r.Name);
        // Looks for another radio whose caption occurs in the bound name and whose type number
        // equals the bound type. The checked radio is skipped, so CheckRadio stays -1 when it
        // already fits or when none fits.
        if (hasPanel)
            for (int i = 0; i < radioCaptions.size(); ++i)
                if (i != checked && r.Name.contains(radioCaptions[i]) &&
                    card.GetTypLinNum(radioCaptions[i]) == r.Type) {
                    r.CheckRadio = i;
                    break;
                }
    } else if (config && (Console(config, 0) || Console(config, 1))) {
        r.Name = hasPanel ? PanelLineName(&card, config, code, Byte(line), checkedCaption)
                          : FreeLineName(&card, config, code, Byte(line), std::nullopt);
        card.SetNameLin(Byte(line), r.Name);
        // The type is read back from the card after the name is set, so it follows the name just
        // stored.
        r.Type = card.GetTypLinNum(card.GetNameLin(Byte(line)));
    }
    r.OpenRozForm = card.IsRozsirLin(Byte(line));
    r.PanelEnabled = !LineIsAssigned(config, slot, line);
    return r;
}

// Out-of-range indices leave the panel enabled. Otherwise the panel is disabled when any console
// assigns the line or when any console's key holds this extended line.
bool ApplyRLineSelection(TAPult *config, int activeConsole, int slot, int line, const TSelRLine &rline)
{
    Q_UNUSED(activeConsole);
    const int pos = rline.Position;
    if (!slotInRange(slot) || !lineInRange(line) || !posInRange(pos))
        return true;
    // The type of a line that a console binds is its binding's: no choice.
    if (LineIsAssigned(config, slot, line))
        return false;
    for (int c = 0; c < ConsoleCount; ++c) {
        TPult *console = Console(config, c);
        if (RLineKeyMatches(RLine(console, slot, line, pos), console))
            return false;
    }
    return true;
}

// radioTypes holds each radio's type index. For example, with {0, 2, 5}, typeCount 4 and index 7,
// the index is clamped to 3; no radio has 3, and the first radio above it in list order is the 5
// at position 2, so the result is 2. With index 6 and typeCount 10 the result is -1.
int CheckedRadio(const QList<int> &radioTypes, int index, int typeCount)
{
    if (index > typeCount - 1)
        index = typeCount - 1;
    for (int i = 0; i < radioTypes.size(); ++i)
        if (radioTypes[i] == index)
            return i;
    for (int i = 0; i < radioTypes.size(); ++i)
        if (radioTypes[i] > index)
            return i;
    return -1;
}

// Adds a row or a column at a time, picking the smaller pixel side (cells 53 by 20), until the
// grid holds cells, then drops a spare column or row. For 5 cells: two rows (heights 40 and 60),
// then a column (width 106), giving 2x3 = 6 cells, and neither trim leaves enough room. For 0
// cells the grid stays 1x1.
TGrid ExtendedLineGrid(int cells)
{
    TGrid g;
    int width = 53, height = 20;
    while (g.Columns * g.Rows < cells) {
        if (height < width) {
            ++g.Rows;
            height += 20;
        } else {
            ++g.Columns;
            width += 53;
        }
    }
    if (g.Columns > 1 && (g.Columns - 1) * g.Rows >= cells)
        --g.Columns;
    if (g.Rows > 1 && (g.Rows - 1) * g.Columns >= cells)
        --g.Rows;
    return g;
}

// For example, 2 columns and 3 rows give 119 by 84.
QSize RozFormSize(const TGrid &grid) { return QSize((53 + 5) * grid.Columns + 3, 20 * grid.Rows + 24); }

// Columns step by 58 with a width of 53, leaving a 5-pixel gap; cell (1,1) starts at (1,1).
QRect CellRect(int column, int row) { return QRect((column - 1) * 58 + 1, (row - 1) * 20 + 1, 53, 20); }

bool IsPacked(std::int32_t code) { return code >= 256; }

// A is the top byte and D the lowest: 0x01020304 gives A 1, B 2, C 3 and D 4.
TPacked Unpack(std::int32_t code)
{
    const auto u = std::uint32_t(code);
    return TPacked{Byte(u >> 24), Byte(u >> 16), Byte(u >> 8), Byte(u)};
}

// For example, D 4, A 10, page v 2 and k 1 give 2 * 4 + 10 + 1 - 1 = 18.
int PagePosition(int v, const TPacked &packed, int k) { return v * packed.D + packed.A + k - 1; }

QList<TRozCell> PlanExtendedLines(TCardOld &card, Byte line, TGrid *gridOut)
{
    // Positions run from 0 through n inclusive.
    const int n = card.GetNumRozsir(line);
    // A position above 255 cannot be passed as a Byte and reads as -1.
    auto codeAt = [&](int p) { return p <= 255 ? card.ChangePos(line, Byte(p)) : std::int32_t(-1); };
    // A position is shown only when its code is not negative and the name at code modulo 256 is
    // not empty.
    auto shown = [&](int p) {
        const std::int32_t code = codeAt(p);
        return code >= 0 && !card.GetRozsirLinName(line, Byte(code % 256)).isEmpty();
    };
    int count = 0;
    for (int p = 0; p <= n; ++p)
        if (shown(p))
            ++count;
    TGrid grid = ExtendedLineGrid(count);
    Byte cols = Byte(grid.Columns), rows = Byte(grid.Rows);
    // The card may replace the computed size; both sides are then kept at least 1.
    card.GetSize(line, cols, rows);
    grid = TGrid{qMax(1, int(cols)), qMax(1, int(rows))};
    if (gridOut)
        *gridOut = grid;

    QList<TRozCell> cells;
    // Fills the grid column by column, with rows in the inner loop.
    int p = 0;
    for (int col = 1; col <= grid.Columns; ++col)
        for (int row = 1; row <= grid.Rows; ++row) {
            while (p <= n && !shown(p))
                ++p;
            // Once the positions run out, the remaining grid cells get no entry.
            if (p > n)
                return cells;
            TRozCell cell;
            cell.Column = col;
            cell.Row = row;
            cell.Index = p;
            cell.Code = codeAt(p);
            cell.Packed = IsPacked(cell.Code);
            // A packed cell takes its name from A and its label from the next position. That is
            // the next position's name when it is packed, otherwise its help text, minus the last
            // three characters; a text of three characters or fewer gives no label.
            if (cell.Packed) {
                cell.Name = card.GetRozsirLinName(line, Unpack(cell.Code).A);
                const std::int32_t code2 = codeAt(p + 1);
                if (code2 >= 0) {
                    const QString text = code2 >= 256 ? card.GetRozsirLinName(line, Byte(code2 % 256))
                                                      : card.GetRozsirLinHelp(line, Byte(code2 % 256));
                    cell.LabelCaption = text.size() > 3 ? text.left(text.size() - 3) : QString();
                }
            } else {
                cell.Name = card.GetRozsirLinName(line, Byte(cell.Code));
            }
            // A name of a single blank keeps its place in the grid without a control.
            cell.Blank = cell.Name == QStringLiteral(" ");
            cells.append(cell);
            // A packed cell skips two positions, because the next one was used as its label.
            p += cell.Packed ? 2 : 1;
        }
    return cells;
}

QString RLineButtonPrefix(TCardOld &card, Byte line, Byte pos)
{
    // Both records start zeroed, so the comparison sees only what GetCfgPoleLin and GetCfgPoleRLin
    // fill in.
    TCfgPole own{}, ext{};
    card.GetCfgPoleLin(line, &own);
    card.GetCfgPoleRLin(line, pos, &ext);
    return own == ext ? QStringLiteral("hlr") : QStringLiteral("roz");
}

// Each coordinate is handled on its own: only a value of -255 is replaced. The x value places the
// window's right edge 25 pixels inside the main window's right edge, so left 100, width 800 and
// window width 300 give 575. The y value is 73 below the main window's top.
QPoint RozFormPosition(const QPoint &remembered, const QRect &mainGeometry, int width)
{
    QPoint p = remembered;
    if (p.x() == -255)
        p.setX(mainGeometry.left() + mainGeometry.width() - width - 25);
    if (p.y() == -255)
        p.setY(mainGeometry.top() + 73);
    return p;
}

} // namespace LinePanels
