/*
 * Keeps a stored copy of a whole configuration and compares or merges the current one with it,
 * builds missing cards for named board slots and hands them their line names, and copies one
 * console's boards, lines, extended lines and keys onto another. StoreConfiguration frees the old
 * copy's keys and boards before assigning over them. CompareWithStored and MergeStored share their
 * null checks and both go through CompareWith, differing only in its merge flag and in what they
 * fill in. MergeCards reaches the slots only through the caller's hooks. CopyPult ends with
 * releaseBrokenBindings, which undoes line-to-key links that no longer match on the target and
 * records what it undid.
 */
#include "model/storedcopy.h"

#include <algorithm>

#include "cardpack/dll_load.h"
#include "cardpack/registry.h"
#include "model/compare.h"

namespace
{

int lineCount(const TDoska &d)
{
    // Caps the board's own line count at LineCount, so loops over Linky stay inside the array.
    return std::min<int>(d.PocetLiniek, LineCount);
}
int extCount(const TLinka &l)
{
    // Caps the line's own extended-line count at ExtLineCount, so loops over RLinky stay inside
    // the array.
    return std::min<int>(l.PocetRLiniek, ExtLineCount);
}
int consoleCount(const TAPult &a)
{
    // Unlike the two above, this also bounds from below, so a negative console count gives zero
    // consoles.
    return std::clamp<int>(a.PocetPultov, 0, ConsoleCount);
}

QString title(const QString &text)
{
    // For example, "X" becomes "--== X ==--".
    return QStringLiteral("--== ") + text + QStringLiteral(" ==--");
}

void prependTitle(QStringList &report, const QString &text)
{
    // Prepending in reverse leaves the report starting with an empty line, the title and another
    // empty line, ahead of what was there.
    report.prepend(QString());
    report.prepend(title(text));
    report.prepend(QString());
}

bool namesLine(const TKlavesa &k, int slot, int line)
{
    // Checks only the board slot and line; callers compare PozicRLinky themselves where it
    // matters.
    return k.HWPozicDosky == slot && k.PozicLinky == line;
}

// Lines and extended lines whose key names something else give the key up, and
// so do those past their board's line count or their line's extended-line
// count, which Save does not write (a copied line may hold fewer extended lines
// than the one it replaced); then bound keys whose line is not bound to them
// are reset.
void releaseBrokenBindings(TPult &t, TCopyPult &result)
{
    for (int s = 0; s < BoardCount; ++s) {
        TDoska *d = t.Dosky[s].get();
        if (!d)
            continue;
        for (int j = 0; j < LineCount; ++j) {
            TLinka *l = d->Linky[j].get();
            if (!l)
                continue;
            // Lines at or past the board's count keep their objects but lose every binding below.
            const bool lineKept = j < lineCount(*d);
            // Set when an extended line keeps a valid key, which decides between 253 and 255 for
            // the line's own Klavesa.
            bool keyedExt = false;
            for (int e = 0; e < ExtLineCount; ++e) {
                TRLinka *r = l->RLinky[e].get();
                if (!r || r->Klavesa >= KeyCount)
                    continue;
                const TKlavesa *k = t.Klavesy[r->Klavesa].get();
                if (lineKept && e < extCount(*l) && k && namesLine(*k, s, j) && k->PozicRLinky == e) {
                    keyedExt = true;
                } else {
                    // 255 marks no key; each release adds one to ReleasedLines.
                    r->Klavesa = 255;
                    ++result.ReleasedLines;
                }
            }
            if (l->Klavesa < KeyCount) {
                const TKlavesa *k = t.Klavesy[l->Klavesa].get();
                if (!lineKept || !k || !namesLine(*k, s, j)) {
                    // A line losing its own key falls back to 253 while an extended line still
                    // holds one, otherwise to 255.
                    l->Klavesa = keyedExt ? 253 : 255;
                    ++result.ReleasedLines;
                }
            } else if (l->Klavesa == 253 && !keyedExt) {
                l->Klavesa = 255;
                // Only this downgrade counts as a release; the upgrade from 255 to 253 below is
                // not counted.
                ++result.ReleasedLines;
            } else if (l->Klavesa == 255 && keyedExt) {
                // The line carries keys on its extended lines again.
                l->Klavesa = 253;
            }
        }
    }
    // Runs after every line is settled, so each key is checked against the bindings just kept.
    for (int k = 0; k < KeyCount; ++k) {
        TKlavesa *key = t.Klavesy[k].get();
        // Keys with no board slot, an unconfigured name or type 255 count as unbound and are left
        // alone.
        if (!key || key->HWPozicDosky == 255 || key->MenoLinky == NekonfName || key->TypLinky == 255)
            continue;
        // Each step checks its index and pointer, so a key pointing outside the arrays ends with
        // no line and is reset.
        const TDoska *d = key->HWPozicDosky < BoardCount ? t.Dosky[key->HWPozicDosky].get() : nullptr;
        const TLinka *l = d && key->PozicLinky < LineCount ? d->Linky[key->PozicLinky].get() : nullptr;
        const TRLinka *r = l && key->PozicRLinky < ExtLineCount ? l->RLinky[key->PozicRLinky].get() : nullptr;
        if (l && (l->Klavesa == k || (r && r->Klavesa == k)))
            continue;
        key->Reset();
        // Reset keys are reported by index.
        result.ResetKeys << k;
    }
}

} // namespace

bool StoreConfiguration(std::unique_ptr<TAPult> &Stored, const TAPult *Current, const QString &ProgramPath)
{
    // A null Current leaves Stored untouched.
    if (!Current)
        return false;
    // An existing copy is reused after each console frees its keys and boards; otherwise a new one
    // is built from ProgramPath.
    if (Stored) {
        for (auto &p : Stored->Pulty)
            if (p)
                p->FreeKeysAndBoards();
    } else {
        Stored = std::make_unique<TAPult>(ProgramPath);
    }
    Stored->Assign(*Current);
    return true;
}

TStoredCompare CompareWithStored(TAPult *Current, const TAPult *Stored, int KeysPerScreen2,
                                 int KeysPerScreen1)
{
    TStoredCompare out;
    // A null Current returns the default result with no status set here.
    if (!Current)
        return out;
    if (!Stored) {
        out.Status = TStoredCopyStatus::NoStoredCopy;
        return out;
    }
    out.Status = TStoredCopyStatus::Done;
    // The false flag compares without merging; differences land in Report.
    out.Equal = CompareWith(*Current, *Stored, KeysPerScreen2, KeysPerScreen1, false, &out.Report);
    // The heading comes from the resource strings and depends on the result.
    prependTitle(out.Report, out.Equal ? LoadStrDll(209) : LoadStrDll(208));
    // Message is set only when the two match.
    if (out.Equal)
        out.Message = LoadStrDll(215);
    return out;
}

TStoredMerge MergeStored(TAPult *Current, const TAPult *Stored, int KeysPerScreen2, int KeysPerScreen1)
{
    TStoredMerge out;
    if (!Current)
        return out;
    if (!Stored) {
        out.Status = TStoredCopyStatus::NoStoredCopy;
        return out;
    }
    out.Status = TStoredCopyStatus::Done;
    // The true flag merges the stored copy into Current and reports through Changed.
    out.Merged =
        CompareWith(*Current, *Stored, KeysPerScreen2, KeysPerScreen1, true, &out.Report, &out.Changed);
    if (!out.Merged) {
        // A failed merge gets the same heading as an unequal comparison and no Layout.
        prependTitle(out.Report, LoadStrDll(208));
        return out;
    }
    out.Message = LoadStrDll(210);
    // Consoles without an object keep their default Layout entry.
    for (int p = 0; p < ConsoleCount; ++p)
        if (const TPult *c = Current->Pulty[p].get())
            out.Layout[p] = {c->TypPultu, c->PocetObrazoviek};
    return out;
}

QString MergedCardClassName(const QString &SlotName)
{
    // Swaps the first character for T and appends Card, so "XFoo" becomes "TFooCard"; an empty
    // name gives "TCard".
    return QStringLiteral("T") + SlotName.mid(1) + QStringLiteral("Card");
}

QString CardLineName(const QString &MenoLinky)
{
    const qsizetype dash = MenoLinky.indexOf(QLatin1String(" - "));
    // Keeps what follows the first " - ": "12 - Main" gives "Main", and a name without one is
    // returned unchanged.
    return dash < 0 ? MenoLinky : MenoLinky.mid(dash + 3);
}

TMergeCards MergeCards(TAPult &Current, const TMergeCardHooks &Hooks)
{
    TMergeCards out;
    // A missing hook makes every slot invalid or cardless rather than failing.
    const auto valid = [&Hooks](int s) { return Hooks.SlotValid && Hooks.SlotValid(s); };
    const auto cardOf = [&Hooks](int s) { return Hooks.CardOfSlot ? Hooks.CardOfSlot(s) : nullptr; };

    for (int s = 0; s < BoardCount; ++s) {
        TSlotEntry &slot = Current.SlotyDosiek[s];
        // Only valid, named slots that have no card yet get one built.
        if (!valid(s) || slot.Meno.isEmpty() || cardOf(s))
            continue;
        std::unique_ptr<TCardOld> card = Registry::CreateCard(MergedCardClassName(slot.Meno));
        // TakeCard takes ownership; a failed creation, a missing hook or a refusal all yield null
        // and a warning.
        TCardOld *placed = card && Hooks.TakeCard ? Hooks.TakeCard(s, std::move(card)) : nullptr;
        if (!placed) {
            out.Warnings << LoadStrDll(73) + u' ' + slot.Meno + u' ' + LoadStrDll(74);
            continue;
        }
        out.Changed = true;
        // The slot name takes the same T prefix as the class name, and its code comes from the
        // placed card.
        slot.Meno = QStringLiteral("T") + slot.Meno.mid(1);
        slot.Kod = placed->GetCardNum(Current.TypSystemu);
    }
    // Any warning stops before line names are written, although cards already placed stay and
    // Changed may be set.
    if (!out.Warnings.isEmpty())
        return out;

    // This pass covers every valid named slot with a card, including cards that were there before.
    for (int s = 0; s < BoardCount; ++s) {
        if (!valid(s) || Current.SlotyDosiek[s].Meno.isEmpty())
            continue;
        TCardOld *card = cardOf(s);
        if (!card)
            continue;
        for (int p = 0; p < consoleCount(Current); ++p) {
            const TPult *c = Current.Pulty[p].get();
            const TDoska *d = c ? c->Dosky[s].get() : nullptr;
            if (!d)
                continue;
            for (int j = 0; j < lineCount(*d); ++j) {
                const TLinka *l = d->Linky[j].get();
                if (!l || l->MenoLinky == NekonfName)
                    continue;
                // Names are set by line index, so a later console's board in the same slot
                // overwrites what an earlier one wrote; Changed is set even when a name is
                // unchanged.
                card->SetNameLin(Byte(j), CardLineName(l->MenoLinky));
                out.Changed = true;
            }
        }
    }
    return out;
}

TCopyPult CopyPult(TAPult *Config, int Source, int Target)
{
    TCopyPult out;
    // Out-of-range or equal indices, or a missing source console, leave Copied false and nothing
    // touched.
    if (!Config || Source < 0 || Source >= ConsoleCount || Target < 0 || Target >= ConsoleCount ||
        Source == Target)
        return out;
    const TPult *sp = Config->Pulty[Source].get();
    if (!sp)
        return out;
    auto &target = Config->Pulty[Target];
    // Target consoles, boards, lines and extended lines are created as they are needed.
    if (!target)
        target = std::make_unique<TPult>();
    TPult &tp = *target;

    for (int b = 0; b < BoardCount; ++b) {
        const TDoska *sd = sp->Dosky[b].get();
        if (!sd)
            continue;
        if (!tp.Dosky[b])
            tp.Dosky[b] = std::make_unique<TDoska>();
        TDoska &td = *tp.Dosky[b];
        // Target lines past the source's count keep their old contents and are released
        // afterwards.
        td.MenoDosky = sd->MenoDosky;
        td.CisloDosky = sd->CisloDosky;
        td.PocetLiniek = sd->PocetLiniek;
        for (int j = 0; j < lineCount(*sd); ++j) {
            const TLinka *sl = sd->Linky[j].get();
            if (!sl)
                continue;
            if (!td.Linky[j])
                td.Linky[j] = std::make_unique<TLinka>();
            TLinka &tl = *td.Linky[j];
            tl.MenoLinky = sl->MenoLinky;
            tl.CisloLinky = sl->CisloLinky;
            tl.Klavesa = sl->Klavesa;
            tl.PocetRLiniek = sl->PocetRLiniek;
            for (int e = 0; e < extCount(*sl); ++e) {
                const TRLinka *sr = sl->RLinky[e].get();
                if (!sr)
                    continue;
                if (!tl.RLinky[e])
                    tl.RLinky[e] = std::make_unique<TRLinka>();
                *tl.RLinky[e] = *sr;
            }
        }
    }
    // Target keys at indices where the source has none stay as they were.
    for (int k = 0; k < KeyCount; ++k)
        if (const TKlavesa *sk = sp->Klavesy[k].get())
            sk->CopyTo(tp.Klavesy[k]);

    // The copied bindings replace the target's where they meet.
    releaseBrokenBindings(tp, out);
    // Copied is set even when bindings were released or keys reset.
    out.Copied = true;
    return out;
}
