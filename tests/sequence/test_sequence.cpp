// The command-sequence test. Each seed is one run of the real main window,
// made in a process of its own so that a crash or a sanitizer report is a
// finding like any failed check. A failing run is replayed from its seed with
// steps left out until no step can go, and the shortest sequence is printed,
// also as a case of the regression corpus (corpus.txt), which ctest replays.
//
//   test_sequence [--awaiting] [--corpus FILE]     the fixed seeds and the corpus (ctest);
//                                                  --awaiting: the cases that wait for a mend
//   test_sequence --case NAME [--corpus FILE]      one case of the corpus
//   test_sequence --long [-t SECONDS] [-j JOBS] [--steps N] [--first SEED] [--ignore CHECKS]
//                                                  new seeds until the time is up
//   test_sequence --shrink SEED [--steps N | --only 0,3,7] [-j JOBS]
//   test_sequence --shrink-case NAME [--corpus FILE] [--only 3,7] [-j JOBS]
//                                                  one seed or case, shrunk when it fails
//   test_sequence --run SEED [--steps N | --only 0,3,7] [--trace]
//   test_sequence --play NAME [--corpus FILE] [--only 3,7] [--trace]
//                                                  one run in this process, step by step
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include "tests/sequence/sequence.h"

namespace
{

// The seeds ctest runs, and the steps of each.
const QList<std::uint64_t> FixedSeeds = {3, 7, 22, 23, 25, 27};
constexpr int FixedSteps = 40;

void out(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// ---- the regression corpus ------------------------------------------------------------------
//
// The shortest sequence of every fault found, kept in corpus.txt beside this
// file and replayed by ctest. A case is its steps' choices by name (the
// command, the window, the key number, the answer to a question): a program
// change that moves no choice of the case leaves it as it was. A case passes
// when its run passes every check and each step makes the choices it
// recorded and no others: a choice no longer offered, a question the case
// does not answer or one it answers that is no longer asked means that the
// case may guard nothing any more, so it fails until it is recorded again.

struct TStep {
    int number = 0;
    QString did;                     // what it did, in the user's words
    QList<sequence::TChoice> choices; // what it chose
};

struct TCase {
    QString name;
    QList<TStep> steps;
    bool awaiting = false;
};

QString defaultCorpus()
{
    return QStringLiteral(KELVARA_SOURCE_DIR "/tests/sequence/corpus.txt");
}

// Cases whose fault is not mended yet follow the line "[awaiting]".
QList<TCase> loadCorpus(const QString &name, QString &error)
{
    QList<TCase> cases;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("%1: %2").arg(name, f.errorString());
        return cases;
    }
    static const QRegularExpression stepLine(QStringLiteral("^step (\\d+): (.*)$"));
    static const QRegularExpression choiceLine(QStringLiteral("^- (.*): (.*)$"));
    bool awaiting = false;
    int number = 0;
    for (QString line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        ++number;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(QLatin1String("why:")))
            continue;
        if (line == QLatin1String("[awaiting]")) {
            awaiting = true;
        } else if (line.startsWith(QLatin1String("case "))) {
            cases << TCase{line.mid(5).trimmed(), {}, awaiting};
        } else if (const auto m = stepLine.match(line); m.hasMatch() && !cases.isEmpty()) {
            cases.last().steps << TStep{m.captured(1).toInt(), m.captured(2), {}};
        } else if (const auto m = choiceLine.match(line);
                   m.hasMatch() && !cases.isEmpty() && !cases.last().steps.isEmpty()) {
            cases.last().steps.last().choices << sequence::TChoice{m.captured(1), m.captured(2)};
        } else {
            error = QStringLiteral("%1 line %2: \"%3\" is no case, step or choice line").arg(name).arg(number).arg(line);
            return {};
        }
    }
    for (const TCase &c : cases) {
        QList<int> numbers;
        for (const TStep &s : c.steps) {
            if (s.choices.isEmpty() || numbers.contains(s.number)) {
                error = QStringLiteral("%1: case %2, step %3: each step has its own number and its choices")
                            .arg(name, c.name)
                            .arg(s.number);
                return {};
            }
            numbers << s.number;
        }
        if (c.steps.isEmpty()) {
            error = QStringLiteral("%1: case %2 has no step").arg(name, c.name);
            return {};
        }
    }
    return cases;
}

const TCase *findCase(const QList<TCase> &cases, const QString &name)
{
    for (const TCase &c : cases)
        if (c.name == name)
            return &c;
    return nullptr;
}

// A case as the corpus keeps it.
QStringList caseLines(const QString &name, const QString &why, const QList<TStep> &steps)
{
    QStringList lines{QStringLiteral("case ") + name, QStringLiteral("  why: ") + why};
    for (const TStep &s : steps) {
        lines << QStringLiteral("  step %1: %2").arg(s.number).arg(s.did);
        for (const sequence::TChoice &c : s.choices)
            lines << QStringLiteral("    - %1: %2").arg(c.what, c.option);
    }
    return lines;
}

// ---- one run in this process -------------------------------------------------------------

// One step of a run here: its number, and the chooser that makes its choices.
struct TPlanned {
    int number;
    std::function<std::unique_ptr<sequence::TChooser>()> chooser;
};

int runHere(const QList<TPlanned> &plan, const QStringList &ignored, bool trace)
{
    sequence::TSession session;
    session.Ignore(ignored);
    session.Trace(trace);
    session.Live(true);
    if (!session.Ok()) {
        out(QStringLiteral("RESULT fail set-up: the program could not be started"));
        return 3;
    }
    for (const TPlanned &step : plan) {
        const std::unique_ptr<sequence::TChooser> chooser = step.chooser();
        QElapsedTimer clock;
        clock.start();
        const bool passed = session.Step(*chooser);
        out(QStringLiteral("STEP %1: %2").arg(step.number).arg(session.LastStep()));
        for (const sequence::TChoice &c : session.LastChoices())
            out(QStringLiteral("  = %1: %2").arg(c.what, c.option));
        if (trace)
            out(QStringLiteral("  %1 ms").arg(clock.elapsed()));
        const auto *script = dynamic_cast<const sequence::TScriptedChooser *>(chooser.get());
        // A step that went otherwise than recorded ran another sequence: its
        // verdict is that, also when a check failed after it.
        if (script && !script->Mismatch().isEmpty()) {
            out(QStringLiteral("RESULT fail replay: step %1 no longer does what it did: %2")
                    .arg(step.number)
                    .arg(script->Mismatch()));
            return 3;
        }
        if (!passed) {
            out(QStringLiteral("RESULT fail %1: %2").arg(session.Failure().check, session.Failure().detail));
            return 3;
        }
        if (script && !script->Unasked().isEmpty()) {
            out(QStringLiteral("RESULT fail replay: step %1 no longer does what it did: %2")
                    .arg(step.number)
                    .arg(script->Unasked()));
            return 3;
        }
    }
    out(QStringLiteral("RESULT ok"));
    return 0;
}

QList<TPlanned> seededPlan(std::uint64_t seed, const QList<int> &steps)
{
    QList<TPlanned> plan;
    for (int n : steps)
        plan << TPlanned{n, [seed, n] { return std::make_unique<sequence::TSeededChooser>(seed, n); }};
    return plan;
}

QList<TPlanned> casePlan(const TCase &c, const QList<int> &only)
{
    QList<TPlanned> plan;
    for (const TStep &s : c.steps)
        if (only.isEmpty() || only.contains(s.number)) {
            const QList<sequence::TChoice> script = s.choices;
            plan << TPlanned{s.number, [script] { return std::make_unique<sequence::TScriptedChooser>(script); }};
        }
    return plan;
}

// ---- runs in child processes ---------------------------------------------------------------

struct TOutcome {
    bool passed = false;
    QString check; // what failed: a check's name, or "crash"
    QString detail;
    int failedStep = -1;
    QList<TStep> steps; // the steps that ran, with what they did and chose
    QStringList dying;  // what the step a run died in had done
};

// What a run replays: a seed's steps, or a case's.
struct TSource {
    std::uint64_t seed = 0;
    QString caseName; // empty: the seed
    QString corpus;
    QString Name() const
    {
        return caseName.isEmpty() ? QStringLiteral("seed %1").arg(seed) : QStringLiteral("case ") + caseName;
    }
    QStringList Arguments() const
    {
        if (caseName.isEmpty())
            return {QStringLiteral("--run"), QString::number(seed)};
        return {QStringLiteral("--play"), caseName, QStringLiteral("--corpus"), corpus};
    }
};

QString onlyList(const QList<int> &steps)
{
    QStringList s;
    for (int n : steps)
        s << QString::number(n);
    return s.join(u',');
}

class TRunner
{
public:
    TRunner(const QString &program, const QStringList &ignored) : program_(program), ignored_(ignored)
    {
        // The runs' folders go below one of ours, also when a run dies.
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("TMPDIR"), root_.path());
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    QProcess *Start(const TSource &source, const QList<int> &steps)
    {
        auto *p = new QProcess;
        p->setProcessEnvironment(environment_);
        QStringList arguments = source.Arguments();
        arguments << QStringLiteral("--only") << onlyList(steps);
        if (!ignored_.isEmpty())
            arguments << QStringLiteral("--ignore") << ignored_.join(u',');
        p->start(program_, arguments);
        return p;
    }

    static TOutcome Finish(QProcess *p)
    {
        TOutcome o;
        if (!p->waitForFinished(300000))
            p->kill(), p->waitForFinished();
        const QString text = QString::fromLocal8Bit(p->readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(p->readAllStandardError());
        static const QRegularExpression stepLine(QStringLiteral("^STEP (\\d+): (.*)$"));
        static const QRegularExpression choiceLine(QStringLiteral("^  = (.*): (.*)$"));
        bool ended = false;
        for (const QString &line : text.split(u'\n')) {
            if (line.startsWith(QLatin1String("  > "))) {
                o.dying << line.mid(4);
            } else if (const auto m = stepLine.match(line); m.hasMatch()) {
                o.dying.clear();
                o.steps << TStep{m.captured(1).toInt(), m.captured(2), {}};
            } else if (const auto m = choiceLine.match(line); m.hasMatch() && !o.steps.isEmpty()) {
                o.steps.last().choices << sequence::TChoice{m.captured(1), m.captured(2)};
            } else if (line == QLatin1String("RESULT ok")) {
                ended = o.passed = true;
            } else if (line.startsWith(QLatin1String("RESULT fail "))) {
                ended = true;
                const QString rest = line.mid(12);
                const qsizetype colon = rest.indexOf(QLatin1String(": "));
                o.check = rest.left(colon);
                o.detail = rest.mid(colon + 2);
                o.failedStep = o.steps.isEmpty() ? -1 : o.steps.last().number;
            }
        }
        if (p->error() == QProcess::FailedToStart) {
            // No verdict at all (the program was being rebuilt, say): never a finding of the program.
            o.passed = false;
            o.check = QStringLiteral("no run");
            o.detail = QStringLiteral("the test program did not start: ") + p->errorString();
        } else if (!ended || p->exitStatus() != QProcess::NormalExit || (p->exitCode() != 0 && p->exitCode() != 3)) {
            o.passed = false;
            o.check = QStringLiteral("crash");
            // The sanitizer's summary, else the end of what the run wrote.
            const QStringList lines = errors.split(u'\n', Qt::SkipEmptyParts);
            QString summary;
            for (const QString &l : lines)
                if (l.startsWith(QLatin1String("SUMMARY:")) || l.contains(QLatin1String("runtime error:")))
                    summary = l;
            o.detail = summary.isEmpty()
                           ? lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(QStringLiteral(" | "))
                           : summary;
            // The step that was running when it died is the one after the last reported.
            o.failedStep = -2;
        }
        delete p;
        return o;
    }

    TOutcome Run(const TSource &source, const QList<int> &steps) { return Finish(Start(source, steps)); }

private:
    QString program_;
    QStringList ignored_;
    QTemporaryDir root_;
    QProcessEnvironment environment_;
};

// Two failures are the same finding when the same check fails with the
// same detail: a shrink keeps the fault it started from, never sliding onto
// another one that fails the same check.
QString findingOf(const TOutcome &o)
{
    return o.check + QStringLiteral(": ") + o.detail;
}

// For a long run's report: one shortest sequence per check and kind of detail.
QString kindOf(const TOutcome &o)
{
    return o.check == QLatin1String("crash") ? findingOf(o) : o.check;
}

QList<int> firstSteps(int count)
{
    QList<int> steps;
    for (int i = 0; i < count; ++i)
        steps << i;
    return steps;
}

// The steps that matter: those up to and with the failing one.
QList<int> upToFailure(const QList<int> &steps, const TOutcome &o)
{
    if (o.failedStep >= 0)
        return steps.mid(0, steps.indexOf(o.failedStep) + 1);
    if (o.failedStep == -2) {
        // A crash: every step up to the one after the last that finished.
        const int done = o.steps.isEmpty() ? -1 : int(steps.indexOf(o.steps.last().number));
        return steps.mid(0, done + 2);
    }
    return steps;
}

// Leaves steps out, in ever smaller chunks, while the run still fails the
// same way. The candidates of one chunk size run `jobs` at a time; the first
// in order that fails the same way is taken, so the result is that of one run
// after another.
TOutcome shrink(TRunner &runner, const TSource &source, QList<int> steps, TOutcome failed, QList<int> &kept,
                int jobs)
{
    steps = upToFailure(steps, failed);
    int chunks = 2;
    while (steps.size() > 1) {
        const int size = int((steps.size() + chunks - 1) / chunks);
        QList<QList<int>> candidates;
        for (int start = 0; start < steps.size(); start += size) {
            QList<int> candidate = steps;
            candidate.remove(start, std::min<qsizetype>(size, steps.size() - start));
            if (!candidate.isEmpty())
                candidates << candidate;
        }
        bool smaller = false;
        QList<QProcess *> running;
        int next = 0, judged = 0;
        while (judged < candidates.size() && !smaller) {
            while (next < candidates.size() && running.size() < std::max(1, jobs))
                running << runner.Start(source, candidates[next++]);
            const TOutcome o = TRunner::Finish(running.takeFirst());
            if (!o.passed && findingOf(o) == findingOf(failed)) {
                steps = upToFailure(candidates[judged], o);
                failed = o;
                chunks = std::max(chunks - 1, 2);
                smaller = true;
            }
            ++judged;
        }
        for (QProcess *p : running) {
            p->kill();
            p->waitForFinished();
            delete p;
        }
        if (!smaller) {
            if (chunks >= steps.size())
                break;
            chunks = int(std::min<qsizetype>(steps.size(), chunks * 2));
        }
    }
    kept = steps;
    return failed;
}

void report(TRunner &runner, const TSource &source, const QList<int> &steps, const TOutcome &failed,
            const QString &program, int jobs)
{
    out(QStringLiteral("%1 fails \"%2\": %3").arg(source.Name(), failed.check, failed.detail));
    if (failed.check == QLatin1String("no run"))
        return;
    out(QStringLiteral("  shrinking..."));
    QList<int> kept;
    const TOutcome shortest = shrink(runner, source, steps, failed, kept, jobs);
    out(QStringLiteral("  shortest sequence, %1 steps, fails \"%2\": %3")
            .arg(kept.size())
            .arg(shortest.check, shortest.detail));
    for (const TStep &s : shortest.steps)
        out(QStringLiteral("    step %1: %2").arg(s.number).arg(s.did));
    if (shortest.check == QLatin1String("crash") && shortest.steps.size() < kept.size())
        out(QStringLiteral("    step %1: %2 (the program died here)")
                .arg(kept.value(shortest.steps.size()))
                .arg(shortest.dying.join(QStringLiteral("; "))));
    out(QStringLiteral("  replay: %1 %2 --only %3").arg(program, source.Arguments().join(u' '), onlyList(kept)));
    if (shortest.check != QLatin1String("crash") && shortest.steps.size() == kept.size()) {
        out(QStringLiteral("  as a corpus case:"));
        const QString why = QStringLiteral("WHY (%1, \"%2\": %3)").arg(source.Name(), shortest.check, shortest.detail);
        for (const QString &line : caseLines(QStringLiteral("NAME"), why, shortest.steps))
            out(QStringLiteral("    ") + line);
    }
}

QList<int> stepNumbers(const TCase &c)
{
    QList<int> numbers;
    for (const TStep &s : c.steps)
        numbers << s.number;
    return numbers;
}

int runFixed(const QString &program, const QString &corpus, bool awaiting, const QString &only)
{
    QString error;
    const QList<TCase> cases = loadCorpus(corpus, error);
    if (!error.isEmpty()) {
        out(QStringLiteral("corpus: ") + error);
        return 1;
    }
    // What runs: the fixed seeds and the corpus's cases, or those waiting for a mend, or one case.
    struct TJob {
        TSource source;
        QList<int> steps;
    };
    QList<TJob> jobs;
    if (only.isEmpty() && !awaiting)
        for (std::uint64_t seed : FixedSeeds)
            jobs << TJob{TSource{seed, {}, {}}, firstSteps(FixedSteps)};
    for (const TCase &c : cases)
        if (only.isEmpty() ? c.awaiting == awaiting : c.name == only)
            jobs << TJob{TSource{0, c.name, corpus}, stepNumbers(c)};
    if (jobs.isEmpty() && awaiting) {
        out(QStringLiteral("no case waits for a mend"));
        return 0;
    }
    if (jobs.isEmpty()) {
        out(QStringLiteral("no case named ") + only);
        return 1;
    }

    TRunner runner(program, {});
    QElapsedTimer clock;
    clock.start();
    int failures = 0;
    // Two runs at a time.
    QList<QPair<int, QProcess *>> running;
    QList<QPair<int, TOutcome>> done;
    for (int i = 0; i < jobs.size() || !running.isEmpty();) {
        while (i < jobs.size() && running.size() < 2) {
            running << qMakePair(i, runner.Start(jobs[i].source, jobs[i].steps));
            ++i;
        }
        const auto [job, process] = running.takeFirst();
        done << qMakePair(job, TRunner::Finish(process));
    }
    for (const auto &[index, o] : done) {
        const TJob &job = jobs[index];
        out(QStringLiteral("%1: %2 steps, %3")
                .arg(job.source.Name())
                .arg(o.steps.size())
                .arg(o.passed ? QStringLiteral("passed")
                              : QStringLiteral("FAILED \"%1\": %2").arg(o.check, o.detail)));
        if (o.passed)
            continue;
        ++failures;
        out(QStringLiteral("  replay: %1 %2 --only %3 --trace")
                .arg(program, job.source.Arguments().join(u' '), onlyList(job.steps)));
        if (!job.source.caseName.isEmpty() && o.check == QLatin1String("replay")) {
            // What the case's steps do now, to record it again once it is
            // shown to guard its fault (put the fault back: it must fail).
            out(QStringLiteral("  the case as it runs now:"));
            for (const TStep &s : o.steps)
                out(QStringLiteral("    step %1: %2").arg(s.number).arg(s.did));
        }
    }
    out(QStringLiteral("%1 runs, %2 failed, %3 s").arg(jobs.size()).arg(failures).arg(clock.elapsed() / 1000));
    return failures ? 1 : 0;
}

int runLong(const QString &program, int seconds, int jobs, int steps, std::uint64_t first,
            const QStringList &ignored)
{
    TRunner runner(program, ignored);
    QElapsedTimer clock;
    clock.start();
    QList<QPair<std::uint64_t, QProcess *>> running;
    QStringList shrunk; // the checks whose shortest sequence was printed
    int runs = 0, failures = 0;
    qint64 stepsRun = 0;
    std::uint64_t next = first;
    while (clock.elapsed() < qint64(seconds) * 1000 || !running.isEmpty()) {
        while (clock.elapsed() < qint64(seconds) * 1000 && running.size() < jobs) {
            running << qMakePair(next, runner.Start(TSource{next, {}, {}}, firstSteps(steps)));
            ++next;
        }
        if (running.isEmpty())
            break;
        const auto [seed, process] = running.takeFirst();
        const TOutcome o = TRunner::Finish(process);
        ++runs;
        stepsRun += o.steps.size();
        if (o.passed)
            continue;
        ++failures;
        if (shrunk.contains(kindOf(o))) {
            out(QStringLiteral("seed %1 fails \"%2\" as well: %3").arg(seed).arg(o.check, o.detail));
            continue;
        }
        shrunk << kindOf(o);
        report(runner, TSource{seed, {}, {}}, firstSteps(steps), o, program, jobs);
    }
    out(QStringLiteral("%1 runs of %2 steps (seeds %3 to %4), %5 steps run, %6 failed, %7 s")
            .arg(runs)
            .arg(steps)
            .arg(first)
            .arg(next - 1)
            .arg(stepsRun)
            .arg(failures)
            .arg(clock.elapsed() / 1000));
    return failures ? 1 : 0;
}

QList<int> numberList(const QString &text)
{
    QList<int> numbers;
    for (const QString &n : text.split(u',', Qt::SkipEmptyParts))
        numbers << n.toInt();
    return numbers;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption runOption(QStringLiteral("run"), QStringLiteral("One run of this seed, here."),
                                       QStringLiteral("seed"));
    const QCommandLineOption playOption(QStringLiteral("play"),
                                        QStringLiteral("One run of this case of the corpus, here."),
                                        QStringLiteral("name"));
    const QCommandLineOption onlyOption(QStringLiteral("only"),
                                        QStringLiteral("Only these steps (of a seed or a case)."),
                                        QStringLiteral("list"));
    const QCommandLineOption stepsOption(QStringLiteral("steps"), QStringLiteral("Steps of a run."),
                                         QStringLiteral("n"), QStringLiteral("60"));
    const QCommandLineOption longOption(QStringLiteral("long"),
                                        QStringLiteral("New seeds until the time is up."));
    const QCommandLineOption timeOption(QStringList{QStringLiteral("t"), QStringLiteral("seconds")},
                                        QStringLiteral("Time of a long run."), QStringLiteral("s"),
                                        QStringLiteral("600"));
    const QCommandLineOption jobsOption(QStringList{QStringLiteral("j"), QStringLiteral("jobs")},
                                        QStringLiteral("Runs at a time."), QStringLiteral("n"),
                                        QStringLiteral("2"));
    const QCommandLineOption firstOption(
        QStringLiteral("first"), QStringLiteral("The first seed of a long run."), QStringLiteral("seed"));
    const QCommandLineOption ignoreOption(
        QStringLiteral("ignore"), QStringLiteral("Checks not counted (a known fault), comma-separated."),
        QStringLiteral("checks"));
    const QCommandLineOption shrinkOption(QStringLiteral("shrink"),
                                          QStringLiteral("Runs this seed and, when it fails, shrinks it."),
                                          QStringLiteral("seed"));
    const QCommandLineOption shrinkCaseOption(
        QStringLiteral("shrink-case"), QStringLiteral("Runs this case and, when it fails, shrinks it."),
        QStringLiteral("name"));
    const QCommandLineOption awaitingOption(QStringLiteral("awaiting"),
                                            QStringLiteral("The corpus's cases that wait for a mend."));
    const QCommandLineOption caseOption(QStringLiteral("case"), QStringLiteral("One case of the corpus."),
                                        QStringLiteral("name"));
    const QCommandLineOption corpusOption(QStringLiteral("corpus"),
                                          QStringLiteral("The corpus file (default: tests/sequence/corpus.txt)."),
                                          QStringLiteral("file"), defaultCorpus());
    const QCommandLineOption traceOption(
        QStringLiteral("trace"), QStringLiteral("With --run or --play: what each step changed, and its time."));
    parser.addOptions({runOption, playOption, onlyOption, stepsOption, longOption, timeOption, jobsOption,
                       firstOption, ignoreOption, traceOption, awaitingOption, caseOption, corpusOption,
                       shrinkOption, shrinkCaseOption});
    parser.process(app);
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList ignored = parser.value(ignoreOption).split(u',', Qt::SkipEmptyParts);
    const QString corpus = QFileInfo(parser.value(corpusOption)).absoluteFilePath();
    const QList<int> only = numberList(parser.value(onlyOption));

    if (parser.isSet(runOption)) {
        const QList<int> steps = parser.isSet(onlyOption) ? only : firstSteps(parser.value(stepsOption).toInt());
        return runHere(seededPlan(parser.value(runOption).toULongLong(), steps), ignored, parser.isSet(traceOption));
    }
    if (parser.isSet(playOption) || parser.isSet(shrinkCaseOption)) {
        QString error;
        const QList<TCase> cases = loadCorpus(corpus, error);
        const QString name = parser.value(parser.isSet(playOption) ? playOption : shrinkCaseOption);
        const TCase *c = findCase(cases, name);
        if (!c) {
            out(QStringLiteral("RESULT fail set-up: ") +
                (error.isEmpty() ? QStringLiteral("no case named ") + name : error));
            return 3;
        }
        if (parser.isSet(playOption))
            return runHere(casePlan(*c, only), ignored, parser.isSet(traceOption));
        TRunner runner(program, ignored);
        const TSource source{0, name, corpus};
        const QList<int> steps = only.isEmpty() ? stepNumbers(*c) : only;
        const TOutcome o = runner.Run(source, steps);
        if (o.passed) {
            out(source.Name() + QStringLiteral(" passes"));
            return 0;
        }
        report(runner, source, steps, o, program, std::max(1, parser.value(jobsOption).toInt()));
        return 1;
    }
    if (parser.isSet(shrinkOption)) {
        TRunner runner(program, ignored);
        const TSource source{parser.value(shrinkOption).toULongLong(), {}, {}};
        const QList<int> steps = parser.isSet(onlyOption) ? only : firstSteps(parser.value(stepsOption).toInt());
        const TOutcome o = runner.Run(source, steps);
        if (o.passed) {
            out(source.Name() + QStringLiteral(" passes"));
            return 0;
        }
        report(runner, source, steps, o, program, std::max(1, parser.value(jobsOption).toInt()));
        return 1;
    }
    if (parser.isSet(longOption)) {
        const std::uint64_t first = parser.isSet(firstOption)
                                        ? parser.value(firstOption).toULongLong()
                                        : std::uint64_t(QDateTime::currentMSecsSinceEpoch());
        return runLong(program, parser.value(timeOption).toInt(),
                       std::max(1, parser.value(jobsOption).toInt()), parser.value(stepsOption).toInt(),
                       first, ignored);
    }
    return runFixed(program, corpus, parser.isSet(awaitingOption), parser.value(caseOption));
}
