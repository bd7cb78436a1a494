// The round-trip test: configurations a seeded generator builds go out of the
// program and back by every road, and come back equal, or different only
// where a rule of the law's table (rules.cpp) says they must.
//
//   test_roundtrip                          the fixed seeds, every road (ctest)
//   test_roundtrip --long [-t SECONDS] [--first SEED] [--roads a,b]
//                                           new seeds until the time is up
//   test_roundtrip --seed SEED [--roads a,b] [--verbose]
//                                           one seed; --verbose prints the generator's
//                                           steps and every difference
//   test_roundtrip --rules                  the law's table and the known-open findings
//   --strict                                with any of the above: no known-open finding
//                                           excuses a difference
//
// Roads: project, pc-uni, side-files, uni-edit, serial, network, tables.
// The network roads use the relay's fixed loopback ports (UDP 60000/60001).
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>

#include <cstdio>

#include "cardpack/dll_load.h"
#include "platform/timing.h"
#include "tests/fixture/fixture.h"
#include "tests/roundtrip/law.h"
#include "tests/roundtrip/roads.h"

namespace
{

const QList<std::uint64_t> FixedSeeds = {4, 10, 13};

void out(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

unsigned parseRoads(const QString &text)
{
    if (text.isEmpty())
        return roundtrip::AllRoads;
    unsigned roads = 0;
    for (const QString &name : text.split(u',', Qt::SkipEmptyParts)) {
        const unsigned r = roundtrip::RoadFromName(name.trimmed());
        if (r == 0) {
            out(QStringLiteral("unknown road %1").arg(name));
            return 0;
        }
        roads |= r;
    }
    return roads;
}

void printRules()
{
    out(QStringLiteral("The law's table:"));
    for (const roundtrip::TRule &r : roundtrip::Rules()) {
        QStringList roads;
        for (unsigned b = 1; b & roundtrip::AllRoads; b <<= 1)
            if (r.roads & b)
                roads << roundtrip::RoadName(b);
        out(QStringLiteral("- %1 [%2]: %3").arg(QLatin1String(r.name), roads.join(u','), QLatin1String(r.reason)));
    }
    out(QStringLiteral("Known-open findings:"));
    if (roundtrip::KnownOpen().isEmpty())
        out(QStringLiteral("- none"));
    for (const roundtrip::TKnownOpen &k : roundtrip::KnownOpen())
        out(QStringLiteral("- issue %1: %2").arg(k.issue).arg(QLatin1String(k.what)));
}

bool report(const QList<roundtrip::TRoadResult> &results, bool verbose)
{
    bool passed = true;
    for (const roundtrip::TRoadResult &r : results) {
        out(r.Line());
        passed = passed && r.passed;
        if (!verbose)
            continue;
        for (const QString &s : r.generated)
            out(QStringLiteral("  + ") + s);
        for (const QString &d : r.knownDetail)
            out(QStringLiteral("  ? ") + d);
        for (const QString &d : r.detail)
            out(QStringLiteral("  ~ ") + d);
    }
    return passed;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("long"), QStringLiteral("New seeds until the time is up.")},
                       {QStringLiteral("t"), QStringLiteral("Seconds of a long run (600)."), QStringLiteral("seconds")},
                       {QStringLiteral("first"), QStringLiteral("First seed of a long run (1000)."),
                        QStringLiteral("seed")},
                       {QStringLiteral("seed"), QStringLiteral("One seed."), QStringLiteral("seed")},
                       {QStringLiteral("roads"), QStringLiteral("Roads, comma-separated (all)."),
                        QStringLiteral("roads")},
                       {QStringLiteral("verbose"), QStringLiteral("The generator's steps and every difference.")},
                       {QStringLiteral("rules"), QStringLiteral("Print the law's table.")},
                       {QStringLiteral("strict"), QStringLiteral("No known-open finding excuses a difference.")}});
    parser.addHelpOption();
    parser.process(app);
    if (parser.isSet(QStringLiteral("rules"))) {
        printRules();
        return 0;
    }
    const unsigned roads = parseRoads(parser.value(QStringLiteral("roads")));
    if (roads == 0)
        return 2;
    const bool verbose = parser.isSet(QStringLiteral("verbose"));
    roundtrip::SetStrict(parser.isSet(QStringLiteral("strict")));

    fixture::LoadLanguage();
    if (HInstDll <= 32) {
        out(QStringLiteral("LANG.DLL could not be loaded"));
        return 2;
    }
    // The operations' own waits are shortened; a healthy peer answers at once.
    platform::SetTimeScale(0.5);
    roundtrip::TRoads runner;

    if (parser.isSet(QStringLiteral("seed"))) {
        const auto seed = parser.value(QStringLiteral("seed")).toULongLong();
        return report(runner.Run(seed, roads), verbose) ? 0 : 1;
    }

    if (parser.isSet(QStringLiteral("long"))) {
        const int seconds = parser.isSet(QStringLiteral("t")) ? parser.value(QStringLiteral("t")).toInt() : 600;
        std::uint64_t seed =
            parser.isSet(QStringLiteral("first")) ? parser.value(QStringLiteral("first")).toULongLong() : 1000;
        QElapsedTimer clock;
        clock.start();
        int seeds = 0, roadRuns = 0, failures = 0;
        QStringList failed;
        while (clock.elapsed() < qint64(seconds) * 1000) {
            const QList<roundtrip::TRoadResult> results = runner.Run(seed, roads);
            ++seeds;
            roadRuns += int(results.size());
            for (const roundtrip::TRoadResult &r : results)
                if (!r.passed) {
                    ++failures;
                    failed << r.Line();
                }
            report(results, verbose);
            ++seed;
        }
        out(QStringLiteral("LONG RUN: %1 seeds, %2 road runs, %3 failures, %4 s")
                .arg(seeds)
                .arg(roadRuns)
                .arg(failures)
                .arg(clock.elapsed() / 1000));
        for (const QString &f : failed)
            out(QStringLiteral("  ") + f);
        return failures == 0 ? 0 : 1;
    }

    bool passed = true;
    QStringList met;
    for (std::uint64_t seed : FixedSeeds) {
        const QList<roundtrip::TRoadResult> results = runner.Run(seed, roads);
        passed = report(results, verbose) && passed;
        for (const roundtrip::TRoadResult &r : results)
            met += r.knownOpen;
    }
    // A known-open finding that no seed met any more is mended: its entry can go.
    for (const roundtrip::TKnownOpen &k : roundtrip::KnownOpen()) {
        const QString issue = QStringLiteral("issue %1: %2").arg(k.issue).arg(QLatin1String(k.what));
        if ((k.roads & roads) && !met.contains(issue))
            out(QStringLiteral("known open, not met by these seeds: ") + issue);
    }
    out(passed ? QStringLiteral("RESULT ok") : QStringLiteral("RESULT fail"));
    return passed ? 0 : 1;
}
