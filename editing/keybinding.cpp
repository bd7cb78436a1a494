/*
 * Keeps a configuration's two-way bindings between keys and lines consistent. A key (Klavesy)
 * names a board slot, a line and optionally an extended line, and those lines store the key's
 * number back, or 253 for a line bound only through its extended lines. TKeyBinding works on the
 * active console (Console within Config) and reaches the card, the modified flag, the observer,
 * yes/no questions and UNI table rebuilding through optional TBindingServices callbacks.
 * AssignLineToKey writes both sides of a new binding, and DeleteKeys releases them on one or all
 * consoles. SaveKeys and StoreKeyLines copy keys out and write them back, rebuilding their lines.
 * BindingFaults and LineNumberFaults report links that do not agree.
 */
#include "editing/keybinding.h"

#include <algorithm>

#include "cardpack/dll_load.h"
#include "editing/keygrid.h"
#include "model/cardqueries.h"
#include "model/conversions.h"

namespace
{

// Separator joins the parts of a name (position prefix, card or line name, button caption);
// StripLinePosPrefix and WithoutLastPart cut names at it.
const QString Separator = QStringLiteral(" - ");

TLinka *lineAt(TPult *console, int slot, int line)
{
    // Null for a null console, a slot or line outside the arrays, or an absent board, so callers
    // can pass stored fields such as 255 straight in.
    if (!console || slot < 0 || slot >= BoardCount || line < 0 || line >= LineCount)
        return nullptr;
    TDoska *board = console->Dosky[slot].get();
    return board ? board->Linky[line].get() : nullptr;
}

TRLinka *extAt(TLinka *line, int pos)
{
    // A null line, a position outside 0..ExtLineCount-1 or an empty place gives null.
    if (!line || pos < 0 || pos >= ExtLineCount)
        return nullptr;
    return line->RLinky[pos].get();
}

TKlavesa *keyAt(TPult *console, int k)
{
    // Callers pass stored line values directly: any value at or beyond KeyCount, such as the 253
    // marker that BindingFaults tells apart from key numbers, gives null.
    if (!console || k < 0 || k >= KeyCount)
        return nullptr;
    return console->Klavesy[k].get();
}

// The first extended line that carries a key; -1 when none does.
int firstKeyedExt(const TLinka &line)
{
    // Scans every extended-line place, not only the first PocetRLiniek of them.
    for (int r = 0; r < ExtLineCount; ++r)
        if (line.RLinky[r] && line.RLinky[r]->Klavesa < KeyCount)
            return r;
    return -1;
}

bool namesLine(const TKlavesa &key, int slot, int line)
{
    // Compares slot and line only; callers that care about the extended line check PozicRLinky
    // themselves.
    return key.HWPozicDosky == slot && key.PozicLinky == line;
}

// The key names a line of its console and that line (or the extended line it
// names) points back at it.
bool isBoundBack(TPult *console, int k)
{
    // AssignLineToKey uses this to see whether key k already sits somewhere; a key whose place is
    // out of range, or whose line and extended line point elsewhere, counts as free.
    const TKlavesa *key = keyAt(console, k);
    if (!key)
        return false;
    TLinka *line = lineAt(console, key->HWPozicDosky, key->PozicLinky);
    if (!line)
        return false;
    if (line->Klavesa == k)
        return true;
    const TRLinka *ext = key->PozicRLinky != 255 ? extAt(line, key->PozicRLinky) : nullptr;
    return ext && ext->Klavesa == k;
}

// A line or extended line points at key j, and key j names it back.
bool heldByOtherKey(TPult *console, Byte j, int k, int slot, int line, int pos)
{
    // j is the key number stored on the place, so a marker or k itself means no other holder. For
    // a whole line (pos 255), slot and line are enough; for an extended line, the key's
    // PozicRLinky must match too. A stored j whose key names another place does not block.
    if (j >= KeyCount || j == k)
        return false;
    const TKlavesa *other = keyAt(console, j);
    if (!other || !namesLine(*other, slot, line))
        return false;
    return pos == 255 || other->PozicRLinky == pos;
}

bool sameIdentity(const TKlavesa &a, const TKlavesa &b)
{
    // Record bytes and captions are not compared: DeleteKeys uses this to tell whether a key is
    // still the one being deleted after lines were moved or reset.
    return a.MenoLinky == b.MenoLinky && a.TypLinky == b.TypLinky && a.HWPozicDosky == b.HWPozicDosky
           && a.PozicLinky == b.PozicLinky && a.PozicRLinky == b.PozicRLinky;
}

void writeRecord(TKlavesa &key, const TCfgPole &rec)
{
    // Record layout: byte 0 to ObsluhaKlavesy, byte 1 to CisloUcastnika, bytes 2 to 28 (27 bytes)
    // into SkratenaVolba, byte 29 to bitovyByte; SkratenaVolba must hold at least 27 bytes.
    key.ObsluhaKlavesy = rec[0];
    key.CisloUcastnika = rec[1];
    std::copy(rec.begin() + 2, rec.begin() + 29, key.SkratenaVolba.begin());
    key.bitovyByte = rec[29];
}

TCfgPole emptyRecord()
{
    // Start value for the card's record queries: every byte 255 except byte 29, which is 7.
    TCfgPole rec;
    rec.fill(255);
    rec[29] = 7;
    return rec;
}

TKlavesa &freshKey(TPult &console, int k)
{
    // An existing key object is reset in place, so pointers to it stay valid; a missing one is
    // made first. k is not checked, so it must be within KeyCount.
    auto &place = console.Klavesy[k];
    if (!place)
        place = std::make_unique<TKlavesa>();
    place->Reset();
    return *place;
}

// The line as the consoles bind it: held by a key or by its extended lines'
// keys (253); the active console's first; none when every console has it free.
const TLinka *boundLineOf(const TAPult &config, int active, int slot, int line)
{
    // A line counts as bound only with a key number or 253. Checking the active console first lets
    // its name and number win when consoles hold the line differently.
    auto bound = [&](int c) -> const TLinka * {
        if (c < 0 || c >= ConsoleCount)
            return nullptr;
        const TLinka *l = lineAt(config.Pulty[c].get(), slot, line);
        return l && (l->Klavesa < KeyCount || l->Klavesa == 253) ? l : nullptr;
    };
    if (const TLinka *l = bound(active))
        return l;
    for (int c = 0; c < ConsoleCount; ++c)
        if (const TLinka *l = bound(c))
            return l;
    return nullptr;
}

Byte lineCountFor(int buttons, int line)
{
    return Byte(std::clamp(std::max(buttons, line + 1), 1, LineCount));
}

} // namespace

// --- texts ---

QString StripLinePosPrefix(const QString &name)
{
    // Only a recognised position name before the first separator is cut; at > 0 keeps a name that
    // starts with the separator whole.
    const int at = name.indexOf(Separator);
    if (at > 0 && IsLinePosName(name.left(at)))
        return name.mid(at + Separator.size());
    return name;
}

QString WithoutLastPart(const QString &name)
{
    // Cuts at the last separator, so an extended line's name (line name, separator, caption) gives
    // back the line name; a name without a separator is returned whole.
    const int at = name.lastIndexOf(Separator);
    return at >= 0 ? name.left(at) : name;
}

QString ShortLinePos(int slot)
{
    // Two characters from index 3 of the position name; mid gives fewer, or none, when the name is
    // shorter.
    return LinePosName(slot).mid(3, 2);
}

TDoska &BoardOfSlot(TAPult &config, int consoleNo, int slot, TCardOld *card)
{
    // The console must exist, as it is dereferenced. A board that already has a name is returned
    // untouched; a nameless one is filled once, from the first source found below.
    TPult &console = *config.Pulty[consoleNo];
    auto &place = console.Dosky[slot];
    if (!place)
        place = std::make_unique<TDoska>();
    TDoska &board = *place;
    if (!board.MenoDosky.isEmpty())
        return board;
    // As another console has it: its name, code, line count, and its lines
    // with their names and types, free here.
    for (int c = 0; c < ConsoleCount; ++c) {
        const TPult *other = c == consoleNo ? nullptr : config.Pulty[c].get();
        const TDoska *model = other ? other->Dosky[slot].get() : nullptr;
        if (!model || model->MenoDosky.isEmpty())
            continue;
        board.MenoDosky = model->MenoDosky;
        board.CisloDosky = model->CisloDosky;
        // The count only grows, so lines the board already had are not cut off.
        board.PocetLiniek = std::max(board.PocetLiniek, model->PocetLiniek);
        for (int l = 0; l < std::min<int>(model->PocetLiniek, LineCount); ++l) {
            const TLinka *from = model->Linky[l].get();
            // Lines already present here are kept. Copied lines take only name and number, so
            // their key fields stay as a new TLinka sets them and nothing is bound on this
            // console.
            if (!from || board.Linky[l])
                continue;
            auto line = std::make_unique<TLinka>();
            line->MenoLinky = from->MenoLinky;
            line->CisloLinky = from->CisloLinky;
            board.Linky[l] = std::move(line);
        }
        return board;
    }
    // Else as the slot's card (or, without one, the slot's entry) gives it.
    if (card) {
        board.MenoDosky = card->GetCardName();
        board.CisloDosky = card->GetCardNum(config.TypSystemu);
        // The card's line count also only raises the board's count, capped at LineCount.
        board.PocetLiniek =
            std::max<Byte>(board.PocetLiniek, Byte(std::min<int>(card->LinCount(), LineCount)));
    } else {
        QString name = config.SlotyDosiek[slot].Meno;
        // The slot entry's name is cut before "Card" and loses its first character; the line count
        // is left unchanged on this path.
        if (const int at = int(name.indexOf(QStringLiteral("Card"))); at >= 0)
            name = name.left(at);
        board.MenoDosky = name.mid(1);
        board.CisloDosky = config.SlotyDosiek[slot].Kod;
    }
    return board;
}

bool IsConfiguredKey(const TKlavesa *key)
{
    // Null counts as unconfigured; a key counts as configured when its line name differs from
    // NekonfName or its type is not 255.
    return key && (key->MenoLinky != NekonfName || key->TypLinky != 255);
}

// --- free functions ---

Byte FreeTypeNumber(TCardOld *card, const QString &typeName)
{
    // Returns the smallest digit d in 0..count-1 that no line name containing typeName ends with,
    // keeping count-1 when all are used. Example: count 4 with names "T-0" and "T-1" and typeName
    // "T": d 3 and 2 are free, 1 and 0 are used, so the result is 2. Only the last character is
    // read, so numbers from 10 up are never seen as used. A card with no lines gives Byte(-1),
    // that is 255.
    if (!card)
        return 255;
    const int count = card->LinCount();
    Byte result = Byte(count - 1);
    for (int d = count - 1; d >= 0; --d) {
        bool used = false;
        for (int i = 0; i < count && !used; ++i) {
            const QString name = card->GetNameLin(Byte(i));
            if (name.isEmpty() || !name.contains(typeName))
                continue;
            const QChar last = name.back();
            used = last.isDigit() && last.digitValue() == d;
        }
        if (!used)
            result = Byte(d);
    }
    return result;
}

bool CanMoveKeys(const TKeyArray &source, const TKeyArray &target, int last, int shift)
{
    // Keys 0..last move by shift, and the move is refused when a configured source key lands on a
    // configured target. The bounds keep i+shift inside the array: last 10 with shift 3 checks i
    // 0..7 onto 3..10, and shift -2 checks i 2..10 onto 0..8.
    const int from = std::max(0, -shift);
    const int to = std::min(shift >= 0 ? last - shift : last, KeyCount - 1);
    for (int i = from; i <= to; ++i) {
        const int j = i + shift;
        if (j < 0 || j >= KeyCount)
            continue;
        if (IsConfiguredKey(source[i].get()) && IsConfiguredKey(target[j].get()))
            return false;
    }
    return true;
}

QStringList BindingFaults(const TAPult &config, TZoznam *boardList)
{
    // Collects readable messages per console in three passes: keys beyond the key grid's capacity,
    // lines and extended lines whose stored key does not name them back, and placed keys whose
    // line is missing or does not point back. Line-number conflicts are appended last. Nothing is
    // changed.
    QStringList faults;
    for (int c = 0; c < ConsoleCount; ++c) {
        TPult *p = config.Pulty[c].get();
        if (!p)
            continue;
        const QString con = QStringLiteral("console %1").arg(c);
        if (boardList) {
            // Without a board list the capacity pass is skipped; a console of type 0 has capacity
            // 0, so every configured key on it is reported.
            const int capacity =
                p->TypPultu == 0 ? 0
                                 : KeyCountFor(ConsoleKeyGrid(*boardList, p->TypPultu), p->PocetObrazoviek);
            for (int k = capacity; k < KeyCount; ++k)
                if (IsConfiguredKey(p->Klavesy[k].get()))
                    faults << QStringLiteral("%1 key %2: configured beyond the capacity %3")
                                  .arg(con)
                                  .arg(k)
                                  .arg(capacity);
        }
        for (int s = 0; s < BoardCount; ++s) {
            const TDoska *board = p->Dosky[s].get();
            if (!board)
                continue;
            for (int l = 0; l < LineCount; ++l) {
                const TLinka *line = board->Linky[l].get();
                if (!line)
                    continue;
                const QString where = QStringLiteral("%1 slot %2 line %3").arg(con).arg(s).arg(l);
                // A line value must be a key number, 253 (then a keyed extended line must exist)
                // or 255; any other value is reported.
                if (line->Klavesa < KeyCount) {
                    const TKlavesa *key = p->Klavesy[line->Klavesa].get();
                    if (!key)
                        faults << where + QStringLiteral(": key %1 missing").arg(line->Klavesa);
                    else if (!namesLine(*key, s, l))
                        faults << where + QStringLiteral(": key %1 names slot %2 line %3")
                                              .arg(line->Klavesa)
                                              .arg(key->HWPozicDosky)
                                              .arg(key->PozicLinky);
                } else if (line->Klavesa == 253) {
                    if (firstKeyedExt(*line) < 0)
                        faults << where + QStringLiteral(": 253 without a keyed extended line");
                } else if (line->Klavesa != 255) {
                    faults << where + QStringLiteral(": bad key value %1").arg(line->Klavesa);
                }
                for (int r = 0; r < ExtLineCount; ++r) {
                    const TRLinka *ext = line->RLinky[r].get();
                    // 255 is skipped as unset; any other extended-line value must be a key that
                    // names this slot, line and extended position.
                    if (!ext || ext->Klavesa == 255)
                        continue;
                    const QString at = where + QStringLiteral(" ext %1").arg(r);
                    if (ext->Klavesa >= KeyCount) {
                        faults << at + QStringLiteral(": bad key value %1").arg(ext->Klavesa);
                        continue;
                    }
                    const TKlavesa *key = p->Klavesy[ext->Klavesa].get();
                    if (!key)
                        faults << at + QStringLiteral(": key %1 missing").arg(ext->Klavesa);
                    else if (!namesLine(*key, s, l) || key->PozicRLinky != r)
                        faults << at + QStringLiteral(": key %1 names slot %2 line %3 ext %4")
                                           .arg(ext->Klavesa)
                                           .arg(key->HWPozicDosky)
                                           .arg(key->PozicLinky)
                                           .arg(key->PozicRLinky);
                }
            }
        }
        for (int k = 0; k < KeyCount; ++k) {
            const TKlavesa *key = p->Klavesy[k].get();
            // Keys without a board position, with the unconfigured name or with type 255 are not
            // checked from the key side.
            if (!key || key->HWPozicDosky == 255 || key->MenoLinky == NekonfName || key->TypLinky > 254)
                continue;
            const QString who = QStringLiteral("%1 key %2").arg(con).arg(k);
            if (key->HWPozicDosky >= BoardCount || key->PozicLinky >= LineCount) {
                faults << who + QStringLiteral(": position %1/%2 outside the board")
                                    .arg(key->HWPozicDosky)
                                    .arg(key->PozicLinky);
                continue;
            }
            // An empty slot entry is reported, but checking goes on, since the line may still
            // exist.
            if (config.SlotyDosiek[key->HWPozicDosky].Meno.isEmpty())
                faults << who + QStringLiteral(": no card in slot %1").arg(key->HWPozicDosky);
            TLinka *line = lineAt(p, key->HWPozicDosky, key->PozicLinky);
            if (!line) {
                faults << who + QStringLiteral(": its line is missing");
                continue;
            }
            // Save writes a board's lines up to its count and a line's
            // extended lines up to theirs: a key beyond them comes back unbound.
            const TDoska &board = *p->Dosky[key->HWPozicDosky];
            if (key->PozicLinky >= board.PocetLiniek)
                faults << who + QStringLiteral(": line %1 beyond the board's %2 lines")
                                    .arg(key->PozicLinky)
                                    .arg(board.PocetLiniek);
            if (key->PozicRLinky != 255 && key->PozicRLinky >= line->PocetRLiniek)
                faults << who + QStringLiteral(": extended line %1 beyond the line's %2")
                                    .arg(key->PozicRLinky)
                                    .arg(line->PocetRLiniek);
            const TRLinka *ext = key->PozicRLinky != 255 ? extAt(line, key->PozicRLinky) : nullptr;
            if (line->Klavesa != k && !(ext && ext->Klavesa == k))
                faults << who + QStringLiteral(": its line does not point back");
        }
    }
    faults << LineNumberFaults(config);
    return faults;
}

QStringList LineNumberFaults(const TAPult &config)
{
    // Each number may name only one slot and line across both consoles.
    QStringList faults;
    // Numbers by position are the board's own; running numbers are given.
    if (config.TypNumlinov == 0)
        return faults;
    struct Holder {
        // console -1 marks a number no key has claimed yet.
        int console = -1, key = -1, slot = -1, line = -1;
        QString Text() const
        {
            return QStringLiteral("slot %1 line %2 (console %3 key %4)")
                .arg(slot)
                .arg(line)
                .arg(console)
                .arg(key);
        }
    };
    // The UNI table is one for both consoles: a number names one line in both.
    std::array<Holder, 256> byNumber;
    // Keys sharing a number are accepted when they name the same slot and line, even from
    // different consoles or extended positions. Each later conflicting key is reported against the
    // first holder only. NumLin 255 is skipped.
    for (int c = 0; c < ConsoleCount; ++c) {
        const TPult *p = config.Pulty[c].get();
        if (!p)
            continue;
        for (int k = 0; k < KeyCount; ++k) {
            const TKlavesa *key = p->Klavesy[k].get();
            if (!key || key->MenoLinky == NekonfName || key->TypLinky > 254 || key->NumLin == 255 ||
                key->HWPozicDosky >= BoardCount || key->PozicLinky >= LineCount)
                continue;
            const Holder here{c, k, key->HWPozicDosky, key->PozicLinky};
            Holder &held = byNumber[key->NumLin];
            if (held.console < 0)
                held = here;
            else if (held.slot != here.slot || held.line != here.line)
                faults << QStringLiteral("line number %1 held by %2 and %3")
                              .arg(key->NumLin)
                              .arg(held.Text(), here.Text());
        }
    }
    return faults;
}

// --- TKeyBinding ---

void TBindingServices::UseCards(TCardSlots &cards)
{
    // The lambda keeps a reference to cards, so they must outlive these services.
    CardOfSlot = [&cards](int slot) { return cards.CardOfSlot(slot); };
}

TKeyBinding::TKeyBinding(TAPult *config, int console, TBindingServices services)
    : Config(config), Console(console), services(std::move(services))
{
}

TPult *TKeyBinding::ActiveConsole() const
{
    // Each member that works on the active console's keys starts here. It is null when Config is
    // null, Console is out of range or that console is absent.
    if (!Config || Console < 0 || Console >= ConsoleCount)
        return nullptr;
    return Config->Pulty[Console].get();
}

TCardOld *TKeyBinding::cardOf(int slot) const
{
    // Without the callback every card lookup is null, so binding and placement checks fail.
    if (slot < 0 || slot >= BoardCount || !services.CardOfSlot)
        return nullptr;
    return services.CardOfSlot(slot);
}

void TKeyBinding::modified() const
{
    if (services.SetModified)
        services.SetModified();
}

void TKeyBinding::keyCleared(int console, int key) const
{
    if (services.Observer)
        services.Observer->KeyCleared(console, key);
}

bool TKeyBinding::syncRadioPanel(TCardOld &card, Byte line, const TLineSelection &sel) const
{
    // When the card has no type number for the line's name (255), the line gets a new name.
    // Without the type panel, the name comes from the FindPairValue entry for the card's number,
    // and an index outside 0..255 becomes 255. With the panel, it is the checked type, "-" and the
    // line number. Returns whether the line is a plain line rather than one with extended lines.
    if (card.GetTypLinNum(card.GetNameLin(line)) == 255) {
        QString name;
        if (!sel.TypePanel) {
            const std::int32_t index = FindPairValue(Config, card.GetCardNum(Config->TypSystemu));
            Byte group = 255;
            name = card.GetTypLinName(index >= 0 && index <= 255 ? Byte(index) : Byte(255), group);
        } else {
            name = sel.CheckedType + u'-' + QString::number(line);
        }
        card.SetNameLin(line, name);
    }
    return !card.IsRozsirLin(line);
}

bool TKeyBinding::AssignLineToKey(int k, const TLineSelection &sel, TBindingChange *out)
{
    TBindingChange local;
    TBindingChange &change = out ? *out : local;
    // The change record is cleared first, so a refused call reports only the fields set before the
    // refusing check.
    change = TBindingChange();
    TPult *console = ActiveConsole();
    if (!console)
        return false;

    // modified is flagged before any check, so a refused binding still marks the configuration
    // changed.
    modified();
    const bool typeChoice = sel.TypePanel && sel.TypePanelEnabled;
    TCardOld *card = cardOf(sel.Slot);
    const Byte l = sel.Line;
    QString pressed = sel.PressedCaption;

    auto bind = [&]() -> bool {
        // For a plain line button on a card whose type has bit 0 clear, the card's name for the
        // line is cleared, and whatever the card then reports becomes the pressed caption.
        if (!sel.Extended() && sel.HasPressedButton && card && l < LineCount && !(card->GetType() & 1)) {
            card->SetNameLin(l, QString());
            pressed = card->GetNameLin(l);
            change.LineButtonCaption = pressed;
        }
        // With an active type panel the checked type is the name, otherwise the pressed caption;
        // it must be non-empty and a button must be pressed.
        const QString chosen = typeChoice ? sel.CheckedType : pressed;
        if (chosen.isEmpty() || !sel.HasPressedButton)
            return false;
        if (k < 0 || k >= KeyCount || sel.Slot < 0 || sel.Slot >= BoardCount || !card || l >= LineCount)
            return false;
        const int s = sel.Slot;
        // The selection does not make boards or lines: a line not yet there is free.
        TDoska *present = console->Dosky[s].get();
        const TLinka *existing = present ? present->Linky[l].get() : nullptr;
        const TLinka freeLine;
        const TLinka &now = existing ? *existing : freeLine;
        // keyTaken is judged before anything is written, from the key's own recorded place.
        const bool keyTaken = isBoundBack(console, k);
        // The board and line the binding writes, made when missing.
        auto lineToBind = [&]() -> std::pair<TDoska *, TLinka *> {
            // BoardOfSlot fills a new board from another console or the card. This runs only after
            // every check has passed, so a refused binding creates no board or line.
            TDoska &board = BoardOfSlot(*Config, Console, s, card);
            auto &place = board.Linky[l];
            if (!place)
                place = std::make_unique<TLinka>();
            return {&board, place.get()};
        };

        if (sel.Extended()) {
            const int r = sel.ExtPosition;
            if (r >= ExtLineCount)
                return false;
            const TRLinka *old = now.RLinky[r].get();
            // Refused when another key holds this extended place, or when k is already bound
            // elsewhere and not to this very place.
            if ((old && heldByOtherKey(console, old->Klavesa, k, s, l, r))
                || (keyTaken && !(old && old->Klavesa == k)))
                return false;

            // A line a console binds keeps its name and type: a new extended
            // line neither renames it nor changes the type its other keys
            // carry. Else the chosen type names it; without a choice the card
            // keeps the type it shows (the extended line's caption is no type).
            const TLinka *held = boundLineOf(*Config, Console, s, l);
            QString typeName;
            if (held)
                typeName = StripLinePosPrefix(held->MenoLinky);
            else if (typeChoice)
                typeName = chosen + u'-' + QString::number(l);
            else
                typeName = card->GetNameLin(l);
            // The card's name is set before the check below, so it stays set when that check
            // refuses.
            card->SetNameLin(l, typeName);
            if (!card->IsRozsirLin(l))
                return false; // no line with extended lines to bind to
            change.LineButtonCaption = card->GetNameLin(l);

            auto [board, linePtr] = lineToBind();
            TLinka &line = *linePtr;
            board->PocetLiniek = lineCountFor(sel.LineButtonCount, l);
            // Cards whose type has bit 0 clear name the binding by the card's name, others by the
            // line's name.
            const QString cardOrLine = (card->IsRozsirLin(l) && !(card->GetType() & 1)) ? card->GetCardName()
                                                                                         : card->GetNameLin(l);
            // When the held line is this very line, its name and number stay. Otherwise the line
            // gets the position prefix and takes its number from the holding console or the card.
            if (held != &line) {
                line.MenoLinky = LinePosName(s) + Separator + cardOrLine;
                line.CisloLinky = held ? held->CisloLinky : card->GetTypLinNum(card->GetNameLin(l));
            }
            // A free line becomes 253: bound through its extended lines.
            if (line.Klavesa == 255)
                line.Klavesa = 253;
            change.DisableTypePanel = true;

            // The count never falls and covers every bound place, or Save would drop the bindings beyond it.
            int count = std::max({int(line.PocetRLiniek), int(card->GetNumRozsir(l)), r + 1});
            for (int e = count; e < ExtLineCount; ++e)
                if (line.RLinky[e] && line.RLinky[e]->Klavesa < KeyCount)
                    count = e + 1;
            line.PocetRLiniek = Byte(count);
            auto &extPlace = line.RLinky[r];
            if (!extPlace)
                extPlace = std::make_unique<TRLinka>();
            TRLinka &ext = *extPlace;
            // The extended line's name is the line's name plus the caption; StoreKeyLines gets the
            // line name back from it with WithoutLastPart.
            ext.MenoRLinky = line.MenoLinky + Separator + pressed;
            change.ReleaseExtButton = true;
            ext.CisloRLinky = Byte(r);
            ext.Klavesa = Byte(k);

            TCfgPole rec = emptyRecord();
            card->GetCfgPoleRLin(l, Byte(r), &rec);
            // The key is reset before it is filled, so fields not set here return to their
            // defaults.
            TKlavesa &key = freshKey(*console, k);
            key.MenoKlavesy = ShortLinePos(s) + u' ' + cardOrLine + u' ' + pressed;
            key.HintKlavesy = ext.MenoRLinky;
            key.MenoLinky = ext.MenoRLinky;
            key.TypLinky = line.CisloLinky;
            key.KodDosky = card->GetCardNum(Config->TypSystemu);
            key.HWPozicDosky = Byte(s);
            key.PozicLinky = l;
            key.PozicRLinky = Byte(r);
            key.Led = Byte(k);
            writeRecord(key, rec);
            // When TypDosiek is not 0, the key also becomes the line's own key if the line held
            // only 253 or the record's byte 1 is 0.
            if (Config->TypDosiek != 0 && (line.Klavesa == 253 || rec[1] == 0))
                line.Klavesa = Byte(k);
            change.KeyCaption = key.MenoKlavesy;
            return true;
        }

        // Whole-line path: refused when another key holds the line, or when k is bound elsewhere.
        if (heldByOtherKey(console, now.Klavesa, k, s, l, 255) || (keyTaken && now.Klavesa != k))
            return false;
        // syncRadioPanel may rename the card's line even when it then refuses a line that has
        // extended lines.
        if (!syncRadioPanel(*card, l, sel))
            return false;
        // A line a console binds keeps its name and type: the line button may
        // still show the type an earlier selection gave the card.
        QString name = typeChoice ? chosen + u'-' + QString::number(l) : chosen;
        if (const TLinka *held = boundLineOf(*Config, Console, s, l)) {
            // Held through its extended lines (253): it is bound through them only,
            // whatever its name says.
            if (held->Klavesa == 253)
                return false;
            const QString heldName = StripLinePosPrefix(held->MenoLinky);
            // The held name is taken only when the card knows a type for it (below 254); otherwise
            // the chosen name stands.
            if (card->GetTypLinNum(heldName) < 254)
                name = heldName;
        }
        card->SetNameLin(l, name);
        if (card->IsRozsirLin(l))
            return false; // bound through its extended lines only

        auto [board, linePtr] = lineToBind();
        TLinka &line = *linePtr;

        board->PocetLiniek = lineCountFor(sel.LineButtonCount, l);
        change.LineButtonHint = card->GetHelpLin(l);
        line.MenoLinky = name;
        change.LineButtonCaption = name;
        // The type number comes from the name SetNameLin just wrote to the card.
        line.CisloLinky = card->GetTypLinNum(card->GetNameLin(l));
        change.DisableLineButton = true;
        line.Klavesa = Byte(k);

        TCfgPole rec = emptyRecord();
        card->GetCfgPoleLin(l, &rec);
        TKlavesa &key = freshKey(*console, k);
        key.MenoKlavesy = ShortLinePos(s) + u' ' + name;
        // The key's line name carries the position prefix; the line gets the same prefix at the
        // end, after the key caption was built from the bare name.
        key.HintKlavesy = LinePosName(s) + Separator + name;
        key.MenoLinky = key.HintKlavesy;
        key.TypLinky = line.CisloLinky;
        key.KodDosky = card->GetCardNum(Config->TypSystemu);
        key.HWPozicDosky = Byte(s);
        key.PozicLinky = l;
        // The key's extended position comes from the card's type for the line, so a whole-line key
        // may carry one; DeleteKeys allows for this.
        key.PozicRLinky = card->GetTypRozsir(l);
        key.Led = Byte(k);
        writeRecord(key, rec);
        if (typeChoice)
            key.NumLin = FreeTypeNumber(card, chosen);
        // Only for board code 114, the key takes its MSN from another key bound to the same line.
        if (key.KodDosky == 114)
            ShareMSNOfLine(key);
        line.MenoLinky = LinePosName(s) + Separator + line.MenoLinky;
        change.KeyCaption = key.MenoKlavesy;
        return true;
    };

    change.Bound = bind();
    // The UNI table is rebuilt after every attempt, bound or not.
    if (services.RebuildUniTable)
        services.RebuildUniTable();
    if (change.Bound && card && sel.HasPressedButton && l < LineCount && card->IsRozsirLin(l))
        change.ShowCardAgain = true;
    return change.Bound;
}

bool TKeyBinding::DeleteKeys(int k, bool confirmed, bool allConsoles, bool testOnly)
{
    // Releases key k of the active console and the line it names, on the active console or, with
    // allConsoles, on each console that has that line. testOnly changes nothing but may still ask
    // the question, and reports whether the key would count as deleted.
    TPult *active = ActiveConsole();
    const TKlavesa *target = keyAt(active, k);
    if (!target)
        return false;
    // A copy, because the resets below may clear the key itself before the loop ends.
    const TKlavesa was = *target;
    const int s = was.HWPozicDosky;
    const int l = was.PozicLinky;

    // A line is released only together with the key it points at, so that no
    // key is left naming a free line.
    auto mayRelease = [&](TPult *p, Byte j) {
        const TKlavesa *key = keyAt(p, j);
        // A line may be released when its key is missing, names another line, or is the deleted
        // key itself.
        return !key || !namesLine(*key, s, l) || sameIdentity(*key, was);
    };

    for (int c = 0; c < ConsoleCount; ++c) {
        if (!allConsoles && c != Console)
            continue;
        TPult *p = Config->Pulty[c].get();
        TLinka *line = lineAt(p, s, l);
        if (!line)
            continue;
        Byte clear = 255;
        // A key bound to the line itself may carry the card's extended-line
        // type as its position: it is on an extended line only when no line holds it.
        bool onExt = was.PozicRLinky != 255;
        if (onExt) {
            const TRLinka *ext = extAt(line, was.PozicRLinky);
            const TKlavesa *extKey = ext ? keyAt(p, ext->Klavesa) : nullptr;
            const TKlavesa *lineKey = keyAt(p, line->Klavesa);
            // The key counts as a whole-line key only when the line's own key is the deleted one
            // and the key on the named extended place is not.
            onExt = !(lineKey && sameIdentity(*lineKey, was) && !(extKey && sameIdentity(*extKey, was)));
        }
        if (onExt) {
            TRLinka *ext = extAt(line, was.PozicRLinky);
            // In testOnly the extended-line path changes nothing and asks nothing.
            if (testOnly || !ext || !mayRelease(p, ext->Klavesa))
                continue;
            clear = ext->Klavesa;
            ext->Reset();
            // With no keyed extended line left and no key holding the line, the line is reset. If
            // the line still pointed at the cleared key, it passes to the key of the first
            // remaining keyed extended line.
            const int other = firstKeyedExt(*line);
            // A key that holds the line itself keeps it when the line's last
            // keyed extended line goes.
            const TKlavesa *holder = line->Klavesa != clear ? keyAt(p, line->Klavesa) : nullptr;
            const bool held = holder && namesLine(*holder, s, l);
            if (other < 0 && !held)
                line->Reset();
            else if (other >= 0 && line->Klavesa == clear)
                line->Klavesa = line->RLinky[other]->Klavesa;
        } else {
            // A whole line with keyed extended lines needs confirmation. It is asked at most once
            // across consoles, and a missing AskYesNo counts as no, returning false at once.
            if (firstKeyedExt(*line) >= 0) {
                if (!confirmed) {
                    const QString text = LoadStrDll(34) + QStringLiteral("\r\n") + LoadStrDll(35)
                                         + QStringLiteral("\r\n") + LoadStrDll(36) + QStringLiteral("\r\n")
                                         + line->MenoLinky + QStringLiteral(" (") + QString::number(line->Klavesa)
                                         + QStringLiteral(". ") + LoadStrDll(76) + u')';
                    if (!services.AskYesNo || !services.AskYesNo(text))
                        return false;
                }
                confirmed = true;
            }
            if (testOnly || !mayRelease(p, line->Klavesa))
                continue;
            // Every keyed extended place is unset, but its key is reset and reported to the
            // observer only when that key names this line.
            for (int r = 0; r < ExtLineCount; ++r) {
                TRLinka *ext = line->RLinky[r].get();
                if (!ext || ext->Klavesa >= KeyCount)
                    continue;
                const Byte j = ext->Klavesa;
                ext->Klavesa = 255;
                TKlavesa *key = keyAt(p, j);
                if (key && !namesLine(*key, s, l))
                    continue; // names another line: not ours to clear
                freshKey(*p, j);
                keyCleared(c, j);
            }
            clear = line->Klavesa;
            line->Reset();
        }
        TKlavesa *key = keyAt(p, clear);
        // On each console, the key the line pointed at is reset only when it is still the deleted
        // key.
        if (key && sameIdentity(*key, was)) {
            key->Reset();
            keyCleared(c, clear);
        }
    }

    // Judged on the key as it was: its own line may have reset it above.
    const bool deleted = !(was.HWPozicDosky == 255 && (was.ObsluhaKlavesy == 1 || was.ObsluhaKlavesy == 255));
    if (deleted && !testOnly) {
        // The active console's key k is reset at the end, whatever happened to the lines.
        if (TKlavesa *key = keyAt(active, k)) {
            key->Reset();
            keyCleared(Console, k);
        }
        modified();
    }
    return deleted;
}

void TKeyBinding::SaveKeys(TKeyArray &keys) const
{
    // Replaces every place of keys with a new object, copying each present key of the active
    // console; absent keys become default objects. Without an active console nothing changes.
    TPult *console = ActiveConsole();
    if (!console)
        return;
    for (int i = 0; i < KeyCount; ++i) {
        keys[i] = std::make_unique<TKlavesa>();
        if (console->Klavesy[i])
            keys[i]->Assign(console->Klavesy[i].get());
    }
}

void TKeyBinding::RefreshSavedKeys(TKeyArray &saved) const
{
    // Updates only places present on both sides and makes none.
    TPult *console = ActiveConsole();
    if (!console)
        return;
    for (int i = 0; i < KeyCount; ++i)
        if (saved[i] && console->Klavesy[i])
            saved[i]->Assign(console->Klavesy[i].get());
}

void TKeyBinding::StoreKeyLines(const TKeyArray &keys)
{
    // Writes each given key over the active console's key of the same number and rebuilds the line
    // or extended line it names. It then releases lines that pointed at a rewritten key which now
    // names elsewhere, and rebuilds the UNI table. Places missing on either side are skipped.
    TPult *console = ActiveConsole();
    if (!console)
        return;
    std::array<bool, KeyCount> written{};
    for (int i = 0; i < KeyCount; ++i) {
        if (!keys[i] || !console->Klavesy[i])
            continue;
        modified();
        written[i] = true;
        TKlavesa &key = *console->Klavesy[i];
        key.Assign(keys[i].get());
        // A key bound to a line without a type holds that line as the binding
        // made it, so the numbering reaches it; an unconfigured key holds none.
        const bool untypedLine = key.TypLinky > 254 && key.NumLin != 255 && key.PozicRLinky == 255;
        if (key.MenoLinky == NekonfName || (key.TypLinky > 254 && !untypedLine))
            continue;
        // A key whose board lies outside the slots is stored as it is.
        if (key.HWPozicDosky >= BoardCount)
            continue;
        // Nor is one that names no line of a board.
        if (key.PozicLinky >= LineCount)
            continue;
        TCardOld *card = cardOf(key.HWPozicDosky);
        // A key pasted or moved from the other console may bring a board
        // this one lacks: it comes whole, so that Save writes its lines.
        TDoska &board = BoardOfSlot(*Config, Console, key.HWPozicDosky, card);
        const Byte l = key.PozicLinky;
        // The board's count grows to reach the key's line, or Save would drop it.
        if (board.PocetLiniek <= l)
            board.PocetLiniek = Byte(l + 1);
        auto &linePlace = board.Linky[l];
        if (!linePlace)
            linePlace = std::make_unique<TLinka>();
        TLinka &line = *linePlace;

        if (key.PozicRLinky != 255) {
            // A position beyond the array is skipped, though the board and line were already made.
            if (key.PozicRLinky >= ExtLineCount)
                continue;
            // The key's line name ends with the caption, so without that part it is the line's
            // name.
            const QString lineName = WithoutLastPart(key.MenoLinky);
            if (card)
                card->SetNameLin(l, StripLinePosPrefix(lineName));
            line.MenoLinky = lineName;
            // A name the card does not know leaves the key's type, not 255.
            const Byte known = card ? card->GetTypLinNum(card->GetNameLin(l)) : Byte(255);
            line.CisloLinky = known < 254 ? known : key.TypLinky;
            // A key that carries the line itself keeps it; else only its
            // extended lines are bound.
            const TKlavesa *holder = keyAt(console, line.Klavesa);
            if (!holder || !namesLine(*holder, key.HWPozicDosky, l))
                line.Klavesa = 253;
            auto &extPlace = line.RLinky[key.PozicRLinky];
            if (!extPlace)
                extPlace = std::make_unique<TRLinka>();
            // Save writes the extended lines up to the line's count: it must
            // reach the one bound here.
            const int count = std::max({int(line.PocetRLiniek), card ? int(card->GetNumRozsir(l)) : 0,
                                        key.PozicRLinky + 1});
            line.PocetRLiniek = Byte(std::min(count, ExtLineCount));
            extPlace->MenoRLinky = key.MenoLinky;
            // The extended line's number is the key's CisloUcastnika.
            extPlace->CisloRLinky = key.CisloUcastnika;
            extPlace->Klavesa = Byte(i);
        } else {
            // A whole-line key gives the line its name, type and own key number; the extended
            // count comes from the card and stays unchanged without one.
            if (card)
                card->SetNameLin(l, StripLinePosPrefix(key.MenoLinky));
            line.MenoLinky = key.MenoLinky;
            line.CisloLinky = key.TypLinky;
            line.Klavesa = Byte(i);
            if (card)
                line.PocetRLiniek = card->GetNumRozsir(l);
        }
    }

    // Lines that pointed at a rewritten key which now names another place are
    // released, so both sides agree again.
    for (int s = 0; s < BoardCount; ++s) {
        TDoska *board = console->Dosky[s].get();
        if (!board)
            continue;
        for (int l = 0; l < LineCount; ++l) {
            TLinka *line = board->Linky[l].get();
            if (!line)
                continue;
            // released records whether this line lost an extended binding, so a 253 line left with
            // no keyed extended line is reset as well.
            bool released = false;
            for (int r = 0; r < ExtLineCount; ++r) {
                TRLinka *ext = line->RLinky[r].get();
                if (!ext || ext->Klavesa >= KeyCount || !written[ext->Klavesa])
                    continue;
                const TKlavesa *key = console->Klavesy[ext->Klavesa].get();
                if (!key || !namesLine(*key, s, l) || key->PozicRLinky != r) {
                    ext->Reset();
                    released = true;
                }
            }
            // A line pointing at a rewritten key that names elsewhere keeps 253 while keyed
            // extended lines remain, and is reset otherwise.
            if (line->Klavesa < KeyCount && written[line->Klavesa]) {
                const TKlavesa *key = console->Klavesy[line->Klavesa].get();
                if (!key || !namesLine(*key, s, l)) {
                    if (firstKeyedExt(*line) >= 0)
                        line->Klavesa = 253;
                    else
                        line->Reset();
                }
            } else if (released && line->Klavesa == 253 && firstKeyedExt(*line) < 0) {
                line->Reset();
            }
        }
    }
    // Keys pasted from a copy made earlier carry the line numbers of then:
    // the numbers are given again, so that no number names two lines.
    if (std::find(written.begin(), written.end(), true) != written.end() && services.RebuildUniTable)
        services.RebuildUniTable();
}

TKlavesa *TKeyBinding::FindKeyByNumber(int n, int &index) const
{
    // index stays 255 when nothing is found. Number 255 is never searched, so unnumbered keys do
    // not match.
    index = 255;
    TPult *console = ActiveConsole();
    if (!console || n == 255)
        return nullptr;
    for (int i = 0; i < KeyCount; ++i) {
        TKlavesa *key = console->Klavesy[i].get();
        // The lowest-numbered key wins when several share a number.
        if (key && key->NumLin == n) {
            index = i;
            return key;
        }
    }
    return nullptr;
}

TKlavesa *TKeyBinding::GetKey(int n) const
{
    return keyAt(ActiveConsole(), n);
}

void TKeyBinding::UpdateKeysOfLine(const TKlavesa &key)
{
    // Copies key's MSN to the key that each console's line at the same slot and line points at. A
    // line held only through 253 yields no key, and key itself may be among the targets.
    if (!Config)
        return;
    for (int c = 0; c < ConsoleCount; ++c) {
        TPult *p = Config->Pulty[c].get();
        const TLinka *line = lineAt(p, key.HWPozicDosky, key.PozicLinky);
        if (!line)
            continue;
        if (TKlavesa *bound = keyAt(p, line->Klavesa))
            bound->AssignMSN(&key);
    }
}

void TKeyBinding::ShareMSNOfLine(TKlavesa &key) const
{
    // Acts only when key has no MSN and has a board and line position. It takes the MSN of the
    // first console whose line key has one, other than key itself.
    if (!Config || !key.GetMSNText().isEmpty() || key.HWPozicDosky == 255 || key.PozicLinky == 255)
        return;
    for (int c = 0; c < ConsoleCount; ++c) {
        TPult *p = Config->Pulty[c].get();
        const TLinka *line = lineAt(p, key.HWPozicDosky, key.PozicLinky);
        const TKlavesa *source = line ? keyAt(p, line->Klavesa) : nullptr;
        if (source && source != &key && !source->GetMSNText().isEmpty()) {
            source->CopyMSNTo(key);
            return;
        }
    }
}

void TKeyBinding::MarkBoardKeys(bool mark, int selectedSlot) const
{
    TPult *console = ActiveConsole();
    if (!console || !services.Observer || selectedSlot < 0 || selectedSlot >= BoardCount)
        return;
    // Colours each key of the active console whose board is the selected slot; without an observer
    // nothing happens.
    const std::uint32_t colour = mark ? BindingColors::Marked : BindingColors::Normal;
    for (int k = 0; k < KeyCount; ++k)
        if (console->Klavesy[k] && console->Klavesy[k]->HWPozicDosky == selectedSlot)
            services.Observer->KeyColour(Console, k, colour);
}

bool TKeyBinding::CanPlaceLine(int slot, int line, const QString &name, int position) const
{
    TCardOld *card = cardOf(slot);
    if (!card || line < 0 || line >= LineCount)
        return false;
    const Byte l = Byte(line);
    // For a line with extended lines and a given position, the active console must already have
    // that extended place with any value but 255, 253 included. Otherwise the card must know a
    // type (below 254) for name.
    if (card->IsRozsirLin(l) && position != 255) {
        const TRLinka *ext = extAt(lineAt(ActiveConsole(), slot, line), position);
        return ext && ext->Klavesa < 255;
    }
    return card->GetTypLinNum(name) < 254;
}

bool TKeyBinding::KeyNameUnique(const QString &name) const
{
    TPult *console = ActiveConsole();
    if (!console)
        return false;
    // Compares line names, not key captions. The unconfigured name never collides, and a missing
    // console gives false.
    for (const auto &key : console->Klavesy)
        if (key && key->MenoLinky != NekonfName && key->MenoLinky == name)
            return false;
    return true;
}
