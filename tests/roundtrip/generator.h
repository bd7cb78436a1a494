#pragma once

// A seeded generator of configurations, built in the running main window the
// way an engineer builds one: the new-console dialog, the settings dialog
// (system type, ring end time, DORST mode, function numbers), cards placed
// from the slot menu, lines and extended lines bound by clicking a card, a
// line, a line type, an extended line and a free key, names, hints and
// colours typed into the key properties dialog, and the phone book written
// as its dialog writes it. Speed-dial keys and the MSN values of GSM-R keys
// have no editing command: they are put in the form a read from the system
// gives them.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>

#include "cardpack/sablona.h"

namespace roundtrip
{

class TWindow;

class TRandom
{
public:
    explicit TRandom(std::uint64_t seed) : engine_(seed) {}
    int Pick(int n) { return n <= 1 ? 0 : int(engine_() % std::uint64_t(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }
    int Between(int low, int high) { return low + Pick(high - low + 1); }
    // A length near the fields of the system: the edges of 8, 20, 32 and 100 characters.
    int Length();
    // Text of that many characters from the letters the consoles show, some
    // with a blank at an end.
    QString Text(int length);

private:
    std::mt19937_64 engine_;
};

struct TGenerated {
    bool ok = false;
    QString why;       // when not ok: what could not be built
    QStringList steps; // what the generator did, for a failure's print
    int bindings = 0;
    int extended = 0;  // bindings of extended lines
    int named = 0;     // keys renamed in the properties dialog
    int speedDial = 0;
    int phoneEntries = 0;
};

// Builds a configuration for `seed` in the window (a fresh main window).
TGenerated Generate(std::uint64_t seed, TWindow &window);

} // namespace roundtrip
