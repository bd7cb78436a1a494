/*
 * Implements the two choosers and the session a test drives. A seeded chooser draws each pick from
 * a generator seeded by the run's seed and the step number, so one step replays alike on its own.
 * A scripted chooser answers named choices from a recorded script in order, keeps the first
 * mismatch, and lists the entries it never reached. TSession owns a TRig and forwards settings,
 * steps and results to it.
 */
#include "tests/sequence/sequence.h"

#include "tests/sequence/rig.h"

namespace sequence
{

TSeededChooser::TSeededChooser(std::uint64_t seed, int step)
{
    // The 64-bit seed goes in as its two 32-bit halves, followed by the step.
    std::seed_seq sequence{std::uint32_t(seed), std::uint32_t(seed >> 32), std::uint32_t(step)};
    random_.seed(sequence);
}

int TSeededChooser::Pick(int count)
{
    if (count <= 1)
        return 0;
    // The draw modulo count, so a count of 3 gives 0, 1 or 2.
    return int(random_() % std::uint64_t(count));
}

namespace
{

QString shown(const QStringList &options)
{
    // At most twelve options are listed; with 15, the first twelve are followed by "... (15 in
    // all)".
    constexpr int most = 12;
    QString text = options.mid(0, most).join(QStringLiteral(", "));
    if (options.size() > most)
        text += QStringLiteral(", ... (%1 in all)").arg(options.size());
    return text;
}

} // namespace

int TScriptedChooser::Pick(int count)
{
    note(QStringLiteral("a choice of %1 options without a name").arg(count));
    // A pick without a name always takes the first option, and it counts as a mismatch.
    return 0;
}

bool TScriptedChooser::Named(const QString &what, const QStringList &options, int &index)
{
    index = -1;
    qsizetype at = next_;
    // The search runs forward from the next unused entry; entries passed over become skipped, and
    // later Unasked reports them.
    while (at < script_.size() && script_[at].what != what)
        ++at;
    if (at == script_.size()) {
        note(QStringLiteral("it asks \"%1\" (%2), which the case does not answer").arg(what, shown(options)));
        // An unanswered question still returns true, with index left at -1.
        return true;
    }
    for (qsizetype i = next_; i < at; ++i)
        skipped_ << int(i);
    next_ = int(at + 1);
    // The index is -1 when the recorded option is no longer offered.
    index = int(options.indexOf(script_[at].option));
    if (index < 0)
        note(QStringLiteral("\"%1\": \"%2\" is not offered (%3)").arg(what, script_[at].option, shown(options)));
    return true;
}

QString TScriptedChooser::Unasked() const
{
    QStringList unasked;
    for (int i : skipped_)
        unasked << QStringLiteral("\"%1: %2\"").arg(script_[i].what, script_[i].option);
    for (qsizetype i = next_; i < script_.size(); ++i)
        unasked << QStringLiteral("\"%1: %2\"").arg(script_[i].what, script_[i].option);
    // Empty when every entry of the script was asked, in order.
    return unasked.isEmpty() ? QString()
                             : QStringLiteral("it no longer asks ") + unasked.join(QStringLiteral(", "));
}

void TScriptedChooser::note(const QString &text)
{
    // Only the first mismatch is kept, since later ones may only follow from it.
    if (mismatch_.isEmpty())
        mismatch_ = text;
}

TSession::TSession() : rig_(std::make_unique<TRig>()) {}

TSession::~TSession() = default;

void TSession::Ignore(const QStringList &checks)
{
    rig_->ignored = checks;
}

void TSession::Trace(bool on)
{
    rig_->trace = on;
}

void TSession::Live(bool on)
{
    rig_->live = on;
}

bool TSession::Ok() const
{
    return rig_->ok;
}

bool TSession::Step(TChooser &chooser)
{
    return rig_->Step(chooser);
}

QString TSession::LastStep() const
{
    return rig_->lastStep;
}

QList<TChoice> TSession::LastChoices() const
{
    return rig_->lastChoices;
}

const TFailure &TSession::Failure() const
{
    return rig_->failure;
}

} // namespace sequence
