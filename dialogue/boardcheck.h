#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class TAPult;

// The boards a project places in its slots against the boards the running
// system reported for the same slots, before anything is written.
namespace dlg
{

struct BoardComparison {
    QStringList differing; // slot names where both name a board and the names differ
    QStringList missing;   // slot names of project boards ("T...") the system does not have
    QStringList trace;     // one "[povodna=..., v systeme=...]" line per differing slot
};

BoardComparison CompareBoards(const TAPult &apult);

// A board the system reported for a slot: its code and card name ("TUL10").
struct BoardRead {
    int slot = 0;
    unsigned char code = 0xFF;
    QString name;
};

// A slot whose board a boards-only read would change: the project's board
// (empty: none), the system's (empty: none) and the keys of each console
// bound to a line of that slot.
struct BoardChange {
    int slot = 0;
    QString project;
    QString system;
    std::array<QList<int>, 2> keys;
};

// The slots whose board the read would change: a slot whose card is shown
// (hasCard) takes the system's board or none; another slot only a board the
// system reports. In slot order; empty when the boards are the same.
QList<BoardChange> BoardsReadChanges(const TAPult &apult, const std::vector<BoardRead> &read,
                                     const std::function<bool(int slot)> &hasCard);

// The question before the boards are taken: which slots change, how, and which
// keys are bound there.
QString BoardsReadQuestion(const QList<BoardChange> &changes);

// The boards of the consoles in the changed slots go, and every key bound to
// a line there loses its binding (reset; `cleared` hears of each).
void UnbindChangedSlots(TAPult &apult, const QList<BoardChange> &changes,
                        const std::function<void(int console, int key)> &cleared);

} // namespace dlg
