// The command-sequence test. Each seed is one run of the real main window,
// made in a process of its own so that a crash or a sanitizer report is a
// finding like any failed check. A failing run is replayed from its seed with
// steps left out until no step can go, and the shortest sequence is printed.
//
//   test_sequence [--awaiting]                     the fixed seeds and the corpus (ctest);
//                                                  --awaiting: the cases that wait for a mend
//   test_sequence --case NAME                      one case of the corpus
//   test_sequence --long [-t SECONDS] [-j JOBS] [--steps N] [--first SEED] [--ignore CHECKS]
//                                                  new seeds until the time is up
//   test_sequence --shrink SEED [--steps N | --only 0,3,7] [-j JOBS]
//                                                  one seed, shrunk when it fails
//   test_sequence --run SEED [--steps N | --only 0,3,7] [--trace]
//                                                  one run in this process, step by step
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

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

// ---- one run in this process -------------------------------------------------------------

int runHere(std::uint64_t seed, const QList<int> &steps, const QStringList &ignored, bool trace)
{
    sequence::TSession session;
    session.Ignore(ignored);
    session.Trace(trace);
    session.Live(true);
    if (!session.Ok()) {
        out(QStringLiteral("RESULT fail set-up: the program could not be started"));
        return 3;
    }
    for (int step : steps) {
        sequence::TSeededChooser chooser(seed, step);
        QElapsedTimer clock;
        clock.start();
        const bool passed = session.Step(chooser);
        out(QStringLiteral("STEP %1: %2").arg(step).arg(session.LastStep()));
        if (trace)
            out(QStringLiteral("  %1 ms").arg(clock.elapsed()));
        if (!passed) {
            out(QStringLiteral("RESULT fail %1: %2").arg(session.Failure().check, session.Failure().detail));
            return 3;
        }
    }
    out(QStringLiteral("RESULT ok"));
    return 0;
}

// ---- runs in child processes ---------------------------------------------------------------

struct TOutcome {
    bool passed = false;
    QString check; // what failed: a check's name, or "crash"
    QString detail;
    int failedStep = -1;
    QList<QPair<int, QString>> steps; // the steps that ran, with what they did
    QStringList dying;                // what the step a run died in had done
};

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

    QProcess *Start(std::uint64_t seed, const QList<int> &steps)
    {
        QStringList only;
        for (int s : steps)
            only << QString::number(s);
        auto *p = new QProcess;
        p->setProcessEnvironment(environment_);
        QStringList arguments{QStringLiteral("--run"), QString::number(seed), QStringLiteral("--only"),
                              only.join(u',')};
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
        bool ended = false;
        for (const QString &line : text.split(u'\n')) {
            if (line.startsWith(QLatin1String("  > "))) {
                o.dying << line.mid(4);
            } else if (const auto m = stepLine.match(line); m.hasMatch()) {
                o.dying.clear();
                o.steps << qMakePair(m.captured(1).toInt(), m.captured(2));
            } else if (line == QLatin1String("RESULT ok")) {
                ended = o.passed = true;
            } else if (line.startsWith(QLatin1String("RESULT fail "))) {
                ended = true;
                const QString rest = line.mid(12);
                const qsizetype colon = rest.indexOf(QLatin1String(": "));
                o.check = rest.left(colon);
                o.detail = rest.mid(colon + 2);
                o.failedStep = o.steps.isEmpty() ? -1 : o.steps.last().first;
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

    TOutcome Run(std::uint64_t seed, const QList<int> &steps) { return Finish(Start(seed, steps)); }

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
        const int done = o.steps.isEmpty() ? -1 : int(steps.indexOf(o.steps.last().first));
        return steps.mid(0, done + 2);
    }
    return steps;
}

// Leaves steps out, in ever smaller chunks, while the run still fails the
// same way. The candidates of one chunk size run `jobs` at a time; the first
// in order that fails the same way is taken, so the result is that of one run
// after another.
TOutcome shrink(TRunner &runner, std::uint64_t seed, QList<int> steps, TOutcome failed, QList<int> &kept, int jobs)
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
                running << runner.Start(seed, candidates[next++]);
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

QString onlyList(const QList<int> &steps)
{
    QStringList s;
    for (int n : steps)
        s << QString::number(n);
    return s.join(u',');
}

QStringList caseLines(const QString &name, std::uint64_t seed, const QList<int> &steps,
                      const QList<QPair<int, QString>> &did);

void report(TRunner &runner, std::uint64_t seed, const QList<int> &steps, const TOutcome &failed,
            const QString &program, int jobs)
{
    out(QStringLiteral("seed %1 fails \"%2\": %3").arg(seed).arg(failed.check, failed.detail));
    if (failed.check == QLatin1String("no run"))
        return;
    out(QStringLiteral("  shrinking..."));
    QList<int> kept;
    const TOutcome shortest = shrink(runner, seed, steps, failed, kept, jobs);
    out(QStringLiteral("  shortest sequence, %1 steps, fails \"%2\": %3")
            .arg(kept.size())
            .arg(shortest.check, shortest.detail));
    for (const auto &[n, text] : shortest.steps)
        out(QStringLiteral("    step %1: %2").arg(n).arg(text));
    if (shortest.check == QLatin1String("crash") && shortest.steps.size() < kept.size())
        out(QStringLiteral("    step %1: %2 (the program died here)")
                .arg(kept.value(shortest.steps.size()))
                .arg(shortest.dying.join(QStringLiteral("; "))));
    out(QStringLiteral("  replay: %1 --run %2 --only %3").arg(program).arg(seed).arg(onlyList(kept)));
    if (shortest.check != QLatin1String("crash") && shortest.steps.size() == kept.size()) {
        out(QStringLiteral("  as a corpus case:"));
        for (const QString &line : caseLines(QStringLiteral("NAME"), seed, kept, shortest.steps))
            out(QStringLiteral("    ") + line);
    }
}

// ---- the regression corpus ------------------------------------------------------------------
//
// The shortest sequence of every fault found, kept in corpus.txt beside this
// file and replayed by ctest. A case passes when its run passes and each step
// still does what it did when the case was recorded: a step that does
// something else means the generator changed under the case, which then
// guards nothing until it is found and recorded again.

struct TCase {
    QString name;
    std::uint64_t seed = 0;
    QList<int> steps;
    QStringList did; // what each step did
    bool awaiting = false;
};

QString corpusFile()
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
    static const QRegularExpression runLine(QStringLiteral("^run (\\d+) ([\\d,]+)$"));
    static const QRegularExpression stepLine(QStringLiteral("^step (\\d+): (.*)$"));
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
            cases << TCase{line.mid(5).trimmed(), 0, {}, {}, awaiting};
        } else if (const auto m = runLine.match(line); m.hasMatch() && !cases.isEmpty()) {
            cases.last().seed = m.captured(1).toULongLong();
            for (const QString &n : m.captured(2).split(u',', Qt::SkipEmptyParts))
                cases.last().steps << n.toInt();
        } else if (const auto m = stepLine.match(line); m.hasMatch() && !cases.isEmpty()) {
            cases.last().did << m.captured(2);
        } else {
            error = QStringLiteral("%1 line %2: \"%3\" is no case, run or step line").arg(name).arg(number).arg(line);
            return {};
        }
    }
    for (const TCase &c : cases)
        if (c.steps.isEmpty() || c.steps.size() != c.did.size()) {
            error = QStringLiteral("%1: case %2 needs a run line and one step line for each of its steps")
                        .arg(name, c.name);
            return {};
        }
    return cases;
}

// Empty when the case passed and replayed as recorded; else what went
// otherwise. A step is told by the command it chose (its text up to the first
// "; "): the questions that follow may differ where the case's fault is mended.
QString judgeCase(const TCase &c, const TOutcome &o)
{
    if (!o.passed)
        return QStringLiteral("fails \"%1\": %2").arg(o.check, o.detail);
    const auto chosen = [](const QString &did) { return did.section(QStringLiteral("; "), 0, 0); };
    for (qsizetype i = 0; i < c.did.size(); ++i) {
        const QString did = o.steps.value(i).second;
        if (chosen(did) != chosen(c.did[i]))
            return QStringLiteral("step %1 no longer does what it did: \"%2\", recorded \"%3\"")
                .arg(c.steps[i])
                .arg(did, c.did[i]);
    }
    return QString();
}

// A case as the corpus keeps it.
QStringList caseLines(const QString &name, std::uint64_t seed, const QList<int> &steps,
                      const QList<QPair<int, QString>> &did)
{
    QStringList only;
    for (int n : steps)
        only << QString::number(n);
    QStringList lines{QStringLiteral("case ") + name, QStringLiteral("  run %1 %2").arg(seed).arg(only.join(u','))};
    for (const auto &[n, text] : did)
        lines << QStringLiteral("  step %1: %2").arg(n).arg(text);
    return lines;
}

int runFixed(const QString &program, bool awaiting, const QString &only)
{
    QString error;
    const QList<TCase> corpus = loadCorpus(corpusFile(), error);
    if (!error.isEmpty()) {
        out(QStringLiteral("corpus: ") + error);
        return 1;
    }
    // What runs: the fixed seeds and the corpus's cases, or those waiting for a mend, or one case.
    struct TJob {
        QString name;
        std::uint64_t seed;
        QList<int> steps;
        const TCase *recorded; // none: a fixed seed
    };
    QList<TJob> jobs;
    if (only.isEmpty() && !awaiting)
        for (std::uint64_t seed : FixedSeeds)
            jobs << TJob{QStringLiteral("seed %1").arg(seed), seed, firstSteps(FixedSteps), nullptr};
    for (const TCase &c : corpus)
        if (only.isEmpty() ? c.awaiting == awaiting : c.name == only)
            jobs << TJob{QStringLiteral("case ") + c.name, c.seed, c.steps, &c};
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
            running << qMakePair(i, runner.Start(jobs[i].seed, jobs[i].steps));
            ++i;
        }
        const auto [job, process] = running.takeFirst();
        done << qMakePair(job, TRunner::Finish(process));
    }
    for (const auto &[index, o] : done) {
        const TJob &job = jobs[index];
        if (!job.recorded) {
            out(QStringLiteral("%1: %2 steps, %3").arg(job.name).arg(o.steps.size()).arg(o.passed ? "passed" : "FAILED"));
            if (!o.passed) {
                ++failures;
                report(runner, job.seed, job.steps, o, program, 2);
            }
            continue;
        }
        const QString wrong = judgeCase(*job.recorded, o);
        out(QStringLiteral("%1: %2").arg(job.name, wrong.isEmpty() ? QStringLiteral("passed") : QStringLiteral("FAILED, ") + wrong));
        if (!wrong.isEmpty()) {
            ++failures;
            out(QStringLiteral("  replay: %1 --run %2 --only %3").arg(program).arg(job.seed).arg(onlyList(job.steps)));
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
    std::uint64_t next = first;
    while (clock.elapsed() < qint64(seconds) * 1000 || !running.isEmpty()) {
        while (clock.elapsed() < qint64(seconds) * 1000 && running.size() < jobs) {
            running << qMakePair(next, runner.Start(next, firstSteps(steps)));
            ++next;
        }
        if (running.isEmpty())
            break;
        const auto [seed, process] = running.takeFirst();
        const TOutcome o = TRunner::Finish(process);
        ++runs;
        if (o.passed)
            continue;
        ++failures;
        if (shrunk.contains(kindOf(o))) {
            out(QStringLiteral("seed %1 fails \"%2\" as well: %3").arg(seed).arg(o.check, o.detail));
            continue;
        }
        shrunk << kindOf(o);
        report(runner, seed, firstSteps(steps), o, program, jobs);
    }
    out(QStringLiteral("%1 runs of %2 steps (seeds %3 to %4), %5 failed, %6 s")
            .arg(runs)
            .arg(steps)
            .arg(first)
            .arg(next - 1)
            .arg(failures)
            .arg(clock.elapsed() / 1000));
    return failures ? 1 : 0;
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
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("Only these steps."),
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
    const QCommandLineOption awaitingOption(QStringLiteral("awaiting"),
                                            QStringLiteral("The corpus's cases that wait for a mend."));
    const QCommandLineOption caseOption(QStringLiteral("case"), QStringLiteral("One case of the corpus."),
                                        QStringLiteral("name"));
    const QCommandLineOption traceOption(QStringLiteral("trace"),
                                         QStringLiteral("With --run: what each step changed, and its time."));
    parser.addOptions({runOption, onlyOption, stepsOption, longOption, timeOption, jobsOption, firstOption,
                       ignoreOption, traceOption, awaitingOption, caseOption, shrinkOption});
    parser.process(app);
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList ignored = parser.value(ignoreOption).split(u',', Qt::SkipEmptyParts);

    if (parser.isSet(runOption)) {
        QList<int> steps;
        if (parser.isSet(onlyOption)) {
            for (const QString &s : parser.value(onlyOption).split(u',', Qt::SkipEmptyParts))
                steps << s.toInt();
        } else {
            steps = firstSteps(parser.value(stepsOption).toInt());
        }
        return runHere(parser.value(runOption).toULongLong(), steps, ignored, parser.isSet(traceOption));
    }
    if (parser.isSet(shrinkOption)) {
        TRunner runner(program, ignored);
        const std::uint64_t seed = parser.value(shrinkOption).toULongLong();
        QList<int> steps = firstSteps(parser.value(stepsOption).toInt());
        if (parser.isSet(onlyOption)) {
            steps.clear();
            for (const QString &n : parser.value(onlyOption).split(u',', Qt::SkipEmptyParts))
                steps << n.toInt();
        }
        const TOutcome o = runner.Run(seed, steps);
        if (o.passed) {
            out(QStringLiteral("seed %1 passes").arg(seed));
            return 0;
        }
        report(runner, seed, steps, o, program, std::max(1, parser.value(jobsOption).toInt()));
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
    return runFixed(program, parser.isSet(awaitingOption), parser.value(caseOption));
}
