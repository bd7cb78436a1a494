#pragma once

// The tables file's bytes on the road out and back: what the program does
// not model (the data version record, the symbol table and the reserve of
// each console's image) is put into a fetched file, different for each
// console; the file written back after a read with no edit must equal it
// except where a rule of the law says otherwise.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

#include <cstdint>

class TAPult;

namespace roundtrip
{

// A copy of the file with the unmodelled blocks of every console image filled
// with bytes of the seed, different for each console.
QByteArray InjectUnmodelled(const QByteArray &file, std::uint64_t seed);

struct TBytesVerdict {
    QStringList differences; // "console 0 Symbols at 12: expected 3F, found 00"
    QStringList knownIssues;
};

// The parts of a console's image that no configuration holds, (offset,
// size) pairs: what InjectUnmodelled fills.
QList<QPair<int, int>> UnmodelledParts();

// Compares the file written back with the one fetched, console image by
// console image and table by table: after the rules of the Tables road when
// `rules` (the first write after a read of a file the program did not
// write), byte for byte otherwise.
TBytesVerdict JudgeTables(const QByteArray &fetched, const QByteArray &written, const TAPult &read,
                          const TAPult &original, bool rules);

} // namespace roundtrip
