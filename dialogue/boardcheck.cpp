/*
 * Sets a project's boards against those the system reports, slot by slot. CompareBoards pairs
 * SlotyDosiek with DoskySystemu of one TAPult for the check before a write. BoardsReadChanges
 * pairs SlotyDosiek with the records of a boards-only read and, for each slot that would change,
 * lists the keys of each console bound there. BoardsReadQuestion renders that list as text.
 * UnbindChangedSlots then removes the boards and key bindings of the same slots, so it must get
 * the list BoardsReadChanges produced before any board is replaced.
 */
#include "dialogue/boardcheck.h"

#include "cardpack/dll_load.h"
#include "model/conversions.h"
#include "model/objekty.h"

namespace dlg
{

BoardComparison CompareBoards(const TAPult &apult)
{
    BoardComparison result;
    for (int slot = 0; slot < BoardCount; ++slot) {
        const TSlotEntry &project = apult.SlotyDosiek[slot];
        const TSlotEntry &system = apult.DoskySystemu[slot];
        // A slot the project leaves empty is never reported, whatever the system holds there.
        if (project.Meno.isEmpty())
            continue;
        if (system.Meno.isEmpty()) {
            // An empty system slot counts as missing only for a project name beginning with 'T';
            // any other name passes unreported.
            if (project.Meno.startsWith(QLatin1Char('T')))
                result.missing << LinePosName(slot);
        } else if (project.Meno != system.Meno) {
            result.differing << LinePosName(slot);
            // Example: project "TUL10" against system "TUL8" with Kod 10 gives LinePosName(slot) +
            // "[povodna=TUL10, v systeme=TUL8=$0A]"; the code is always two upper-case hex digits.
            result.trace << LinePosName(slot) + QStringLiteral("[povodna=") + project.Meno
                                + QStringLiteral(", v systeme=") + system.Meno + QStringLiteral("=$")
                                + QStringLiteral("%1").arg(system.Kod, 2, 16, QLatin1Char('0')).toUpper()
                                + QLatin1Char(']');
        }
    }
    return result;
}

namespace
{

// A key that carries a line or a type.
bool configured(const TKlavesa &key)
{
    // Only a key with both MenoLinky "nekonf" and TypLinky 255 counts as unconfigured and is left
    // out of a change's key list.
    return key.MenoLinky != QStringLiteral("nekonf") || key.TypLinky != 255;
}

// "TUL10" -> "UL10"; "-" for none.
QString shownName(const QString &name)
{
    if (name.isEmpty())
        return LoadStrDll(361);
    return name.startsWith(QLatin1Char('T')) ? name.mid(1) : name;
}

} // namespace

QList<BoardChange> BoardsReadChanges(const TAPult &apult, const std::vector<BoardRead> &read,
                                     const std::function<bool(int slot)> &hasCard)
{
    QList<BoardChange> changes;
    for (int slot = 0; slot < BoardCount; ++slot) {
        const QString before = apult.SlotyDosiek[slot].Meno;
        // With its card shown the slot starts from no board, otherwise from the project's board; a
        // read record for the slot replaces either, and the last record wins when several name the
        // same slot.
        QString after = hasCard && hasCard(slot) ? QString() : before;
        for (const BoardRead &b : read)
            if (b.slot == slot)
                after = b.name;
        if (after == before)
            continue;
        BoardChange change;
        change.slot = slot;
        change.project = before;
        change.system = after;
        // Key numbers are collected in ascending order per console, and unconfigured keys are left
        // out here, though UnbindChangedSlots resets every key on the slot.
        for (int c = 0; c < ConsoleCount; ++c)
            if (const TPult *p = apult.Pulty[c].get())
                for (int k = 0; k < KeyCount; ++k)
                    if (const TKlavesa *key = p->Klavesy[k].get();
                        key && key->HWPozicDosky == slot && configured(*key))
                        change.keys[std::size_t(c)] << k;
        changes << change;
    }
    return changes;
}

QString BoardsReadQuestion(const QList<BoardChange> &changes)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = LoadStrDll(360) + crlf;
    for (const BoardChange &c : changes) {
        QStringList keys;
        for (int n = 0; n < ConsoleCount; ++n) {
            QStringList numbers;
            for (int k : c.keys[std::size_t(n)])
                numbers << QString::number(k);
            if (!numbers.isEmpty())
                keys << LoadStrDll(17) + QString::number(n) + QStringLiteral(": ") +
                            numbers.join(QStringLiteral(", "));
        }
        text += LinePosName(c.slot) + QStringLiteral(" (") + LoadStrDll(134) + u' ' +
                QString::number(c.slot) + QStringLiteral("): ") + shownName(c.project) +
                QStringLiteral(" -> ") + shownName(c.system) + QStringLiteral("; ") + LoadStrDll(362) + u' ' +
                (keys.isEmpty() ? LoadStrDll(363) : keys.join(QStringLiteral("; "))) + crlf;
    }
    return text + LoadStrDll(364) + crlf + LoadStrDll(365);
}

void UnbindChangedSlots(TAPult &apult, const QList<BoardChange> &changes,
                        const std::function<void(int console, int key)> &cleared)
{
    for (const BoardChange &c : changes) {
        for (int n = 0; n < ConsoleCount; ++n) {
            TPult *p = apult.Pulty[n].get();
            if (!p)
                continue;
            p->Dosky[c.slot].reset(); // its lines and extended lines with it
            for (int k = 0; k < KeyCount; ++k) {
                TKlavesa *key = p->Klavesy[k].get();
                if (!key || key->HWPozicDosky != c.slot)
                    continue;
                key->Reset();
                if (cleared)
                    cleared(n, k);
            }
        }
    }
}

} // namespace dlg
