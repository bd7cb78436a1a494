#pragma once

// The law of the round trips: a configuration comes back equal, or differs
// only where a named rule of the system says it must. Each rule is one row of
// the table in law.cpp, with the roads it holds for and its reason; a rule
// changes the expected configuration (and, where two forms mean the same,
// both) before the two are compared field by field.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TAPult;
class TZoznam;
class TCardSlots;

namespace roundtrip
{

// The roads out of the program and back in.
enum TRoad : unsigned {
    Project = 1u << 0,   // Save, then Open
    PcUni = 1u << 1,     // Save console as PC, then Open from UNI
    SideFiles = 1u << 2, // the side files of a write beside the project, an edit, Save, Open
    Serial = 1u << 3,    // Write to system, Read from system (pseudo-terminal, simulator)
    Network = 1u << 4,   // network write, network read (relay, FTP)
    Tables = 1u << 5,    // the tables file's bytes: fetched, read, written back unchanged
    UniEdit = 1u << 6,   // Open from UNI, delete a key, Save, Open
};
constexpr unsigned AllRoads = Project | PcUni | SideFiles | Serial | Network | Tables | UniEdit;
QString RoadName(unsigned road);
unsigned RoadFromName(const QString &name);

// What a rule may look at besides the two configurations.
struct TLawContext {
    unsigned road = 0;
    const TAPult *original = nullptr; // the configuration as it left
    const TAPult *actual = nullptr;   // the configuration that came back
    TCardSlots *cards = nullptr;      // the cards of the window the configuration came back to
    TZoznam *list = nullptr;
    // Side files: the configuration as the side files hold it (before the edit).
    const TAPult *sideFiles = nullptr;
    QList<int> editedKeys[2]; // keys renamed after the side files were written
};

struct TRule {
    const char *name;
    unsigned roads;
    const char *reason;
    // On the configurations (copies of the one that left and the one that came back).
    std::function<void(TAPult &expected, TAPult &actual, const TLawContext &ctx)> apply;
    // On one console's image in the tables file, as fetched and as written back
    // (the Tables road); `read` is the configuration the read made of the file.
    std::function<void(QByteArray &expected, QByteArray &actual, int console, const TAPult &read)> applyBytes;
};
const QList<TRule> &Rules();

// A fault the law finds that another helper's issue mends; listed until its
// mend is merged, so that the ctest entry says what remains.
struct TKnownOpen {
    int issue;
    unsigned roads;
    const char *what;
    // Whether a difference (a field's path, the values expected and found) is this fault.
    std::function<bool(const QString &path, const QString &expected, const QString &actual, const TLawContext &ctx)>
        matches;
    // Whether a byte of the tables file (console, table name, offset within
    // the table) is this fault; none for findings of configurations only.
    std::function<bool(int console, const QString &table, int offset, const TLawContext &ctx)> matchesBytes = {};
    // A fault that takes something away is stated as what it does to the
    // expected configuration (before the rules, so that they follow it);
    // it is met when it explains differences. None for the others.
    std::function<void(TAPult &expected, const TLawContext &ctx)> apply = {};
};
// The known-open findings; none while strict (--strict: every finding fails).
const QList<TKnownOpen> &KnownOpen();
void SetStrict(bool strict);

struct TDifference {
    QString path;
    QString expected; // "<none>" when the field is missing
    QString actual;
    QString Text() const;
};

struct TVerdict {
    QList<TDifference> differences; // nothing known explains them
    QList<TDifference> knownOpen;   // explained by a known-open finding
    QStringList knownIssues;        // "issue 35: ..." per finding met
    bool Passed() const { return differences.isEmpty(); }
};

// Applies the rules of the road to copies of both and compares every field;
// the consistency of what came back (bindings, one line per line number) is
// part of the law.
TVerdict Judge(const TAPult &original, const TAPult &actual, const TLawContext &ctx);

// The field dump: one (path, value) per field, in a fixed order.
QList<QPair<QString, QString>> Dump(const TAPult &config);

// Faults of a configuration's bindings and line numbers.
QStringList Invariants(const TAPult &config, TZoznam *list);

} // namespace roundtrip
