#pragma once

// A stateful test of the real main window: a generator picks user commands
// one after another and drives them with real events; every question and
// file dialog is answered by the generator too. After every step the program
// is checked for lost work. The choices come from a seeded generator (the
// ctest run and the long run) or from a fuzzer's input bytes.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <random>

namespace sequence
{

// One choice of a step: what was chosen, and the option taken.
struct TChoice {
    QString what;
    QString option;
};

// Where the choices come from.
class TChooser
{
public:
    virtual ~TChooser() = default;
    // A number from 0 to count - 1 (count > 0).
    virtual int Pick(int count) = 0;
    bool Chance(int percent) { return Pick(100) < percent; }
    // A chooser that replays recorded choices answers by name: index is the
    // option it recorded for `what` (-1 when none of the options is that
    // one). False: the choice is picked (Pick).
    virtual bool Named(const QString &what, const QStringList &options, int &index)
    {
        Q_UNUSED(what);
        Q_UNUSED(options);
        Q_UNUSED(index);
        return false;
    }
};

// Replays the choices one step recorded, by their names, so that a program
// change which moves no choice of the step leaves the step as it was. What
// goes otherwise (an option no longer offered, a question not recorded, a
// recorded one not asked) is noted: the step then no longer does what it did.
class TScriptedChooser : public TChooser
{
public:
    explicit TScriptedChooser(const QList<TChoice> &script) : script_(script) {}
    // Every choice of a step is named: a choice without a name is a fault of the test.
    int Pick(int count) override;
    bool Named(const QString &what, const QStringList &options, int &index) override;
    // Found while the step ran; empty when every choice was there.
    QString Mismatch() const { return mismatch_; }
    // Recorded choices the step did not ask for; empty when none.
    QString Unasked() const;

private:
    void note(const QString &text);
    QList<TChoice> script_;
    int next_ = 0;
    QList<int> skipped_;
    QString mismatch_;
};

// The choices of one step of a seeded run: they depend on the seed and the
// step's number only, so a run replayed with steps left out makes the same
// choices in the steps it keeps.
class TSeededChooser : public TChooser
{
public:
    TSeededChooser(std::uint64_t seed, int step);
    int Pick(int count) override;

private:
    std::mt19937_64 random_;
};

// The check that failed, and what it saw.
struct TFailure {
    QString check; // empty: none failed
    QString detail;
};

class TRig;

// One program under test, in a folder of its own with the project and
// import files it works on. The program may be ended (Exit) and started
// again within one session.
class TSession
{
public:
    TSession();
    ~TSession();
    TSession(const TSession &) = delete;
    TSession &operator=(const TSession &) = delete;

    // Checks named here are not counted (to look past a known fault).
    void Ignore(const QStringList &checks);
    // Prints to standard error what each step changed of the engineer's work.
    void Trace(bool on);
    // Prints each action to standard output as it happens.
    void Live(bool on);
    // The folder and the first main window were made.
    bool Ok() const;
    // Runs one command and checks the program after it; false when a check failed.
    bool Step(TChooser &chooser);
    // What the last step did, in the user's words.
    QString LastStep() const;
    // The choices the last step made, in order.
    QList<TChoice> LastChoices() const;
    const TFailure &Failure() const;

private:
    std::unique_ptr<TRig> rig_;
};

} // namespace sequence
