#pragma once

// The roads out of the program and back, each run in a fresh main window on
// a configuration the generator builds for the seed, against real peers: the
// simulated system on a pseudo-terminal (tools/orvasim.py), the relay
// (tools/fakerelay.py on the fixed loopback ports) and an FTP server
// (pyftpdlib) on a free loopback port.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

#include "tests/roundtrip/law.h"

class QProcess;

namespace roundtrip
{

struct TRoadResult {
    std::uint64_t seed = 0;
    unsigned road = 0;
    bool passed = false;
    QString failure;        // the first difference (or what went wrong), when not passed
    int differences = 0;    // differences nothing explains
    QStringList knownOpen;  // known-open findings met
    QStringList generated;  // the generator's steps
    QStringList detail;     // every unexplained difference, for --verbose
    QStringList knownDetail; // the differences known-open findings explain
    double seconds = 0;
    QString Line() const;
};

// A helper process whose first line of output says it is ready.
class TPeer
{
public:
    TPeer();
    ~TPeer();
    bool Start(const QStringList &args);
    void Stop();
    QString First() const { return first_; }

private:
    std::unique_ptr<QProcess> process_;
    QString first_;
};

class TRoads
{
public:
    TRoads();
    ~TRoads();

    // Runs the roads of `roads` for one seed; one result per road.
    QList<TRoadResult> Run(std::uint64_t seed, unsigned roads);

private:
    TRoadResult RunProject(std::uint64_t seed);
    TRoadResult RunPcUni(std::uint64_t seed);
    TRoadResult RunSideFiles(std::uint64_t seed);
    TRoadResult RunSerial(std::uint64_t seed);
    QList<TRoadResult> RunNetwork(std::uint64_t seed, unsigned roads);
    TRoadResult RunUniEdit(std::uint64_t seed);

    bool StartNetworkPeers(QString &why);

    QTemporaryDir root_;
    int runs_ = 0;
    TPeer relay_;
    TPeer ftp_;
    QString ftpDir_;
    bool networkUp_ = false;
};

} // namespace roundtrip
