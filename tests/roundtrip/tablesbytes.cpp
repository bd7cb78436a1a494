#include "tests/roundtrip/tablesbytes.h"

#include <QList>
#include <QPair>

#include <random>

#include "model/objekty.h"
#include "records/netfiles.h"
#include "records/systemimage.h"
#include "tests/roundtrip/law.h"

namespace roundtrip
{

namespace
{

const char *const TableNames[img::TableCount] = {
    "ConsoleSetup", "KeyToLine", "LineToLamp", "KeyToSubscriber", "GsmrFunction", "Msn",     "LineFlags",
    "Uni",          "KeyNames",  "KeyRecords", "PhoneBook",       "DataVersion",  "Symbols", "Reserve"};

QString hex(Byte b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }

} // namespace

QList<QPair<int, int>> UnmodelledParts()
{
    // What no configuration holds of a console's image: the data version
    // record, the symbol table, the reserve, the unused bytes 33 to 35 of
    // every key record, the names and records of key indexes 224 to 255 and
    // the per-key entries of key addresses 0 to 31.
    QList<QPair<int, int>> parts;
    for (ImageTable t : {ImageTable::DataVersion, ImageTable::Symbols, ImageTable::Reserve})
        parts.append({img::Table(t).offset, img::Table(t).size});
    parts.append({img::KeyToLineOffset, 32});
    parts.append({img::KeyToSubscriberOffset, 32});
    for (int k = 0; k < 224; ++k)
        parts.append({img::KeyRecordsOffset + k * img::KeyRecordSize + 33, 3});
    parts.append({img::KeyNamesOffset + 224 * img::KeyNameSize, 32 * img::KeyNameSize});
    parts.append({img::KeyRecordsOffset + 224 * img::KeyRecordSize, 32 * img::KeyRecordSize});
    return parts;
}

QByteArray InjectUnmodelled(const QByteArray &file, std::uint64_t seed)
{
    const QList<QPair<int, int>> parts = UnmodelledParts();
    QByteArray out = file;
    const int consoles = out.size() >= 2 ? Byte(out[1]) : 0;
    for (int n = 0; n < consoles; ++n) {
        const int base = netfiles::TablesHeaderSize + n * netfiles::ImageSize;
        if (base + netfiles::ImageSize > out.size())
            break;
        std::mt19937_64 engine(seed * 31 + std::uint64_t(n) + 1);
        for (const auto &[offset, size] : parts)
            for (int i = 0; i < size; ++i)
                out[base + offset + i] = char(engine() & 0xFF);
    }
    return out;
}

TBytesVerdict JudgeTables(const QByteArray &fetched, const QByteArray &written, const TAPult &read,
                          const TAPult &original, bool rules)
{
    TBytesVerdict v;
    TLawContext ctx;
    ctx.road = Tables;
    ctx.original = &original;
    ctx.actual = &read;
    if (written.size() != fetched.size()) {
        v.differences << QStringLiteral("the file written back has %1 bytes, the fetched one %2")
                             .arg(written.size())
                             .arg(fetched.size());
        return v;
    }
    for (int i = 0; i < netfiles::TablesHeaderSize; ++i)
        if (written[i] != fetched[i])
            v.differences << QStringLiteral("header byte %1: expected %2, found %3")
                                 .arg(i)
                                 .arg(hex(Byte(fetched[i])))
                                 .arg(hex(Byte(written[i])));
    const int consoles = fetched.size() >= 2 ? Byte(fetched[1]) : 0;
    for (int n = 0; n < consoles; ++n) {
        const int base = netfiles::TablesHeaderSize + n * netfiles::ImageSize;
        QByteArray expected = fetched.mid(base, netfiles::ImageSize);
        QByteArray actual = written.mid(base, netfiles::ImageSize);
        // The image of the n-th connected console: which console it is.
        int console = -1;
        for (int c = 0, seen = 0; c < 2 && console < 0; ++c)
            if (read.Pulty[c] && read.Pulty[c]->TypPultu != 0 && seen++ == n)
                console = c;
        if (rules)
            for (const TRule &rule : Rules())
                if ((rule.roads & Tables) && rule.applyBytes)
                    rule.applyBytes(expected, actual, console, read);
        for (int t = 0; t < img::TableCount; ++t) {
            const img::TableSpan span = img::Tables[t];
            for (int i = 0; i < span.size; ++i) {
                const int at = span.offset + i;
                if (expected[at] == actual[at])
                    continue;
                bool known = false;
                // What no configuration holds is never a known fault's.
                for (const TKnownOpen &k : rules ? QList<TKnownOpen>() : KnownOpen())
                    if ((k.roads & Tables) && k.matchesBytes &&
                        k.matchesBytes(console, QLatin1String(TableNames[t]), i, ctx)) {
                        const QString issue = QStringLiteral("issue %1: %2").arg(k.issue).arg(QLatin1String(k.what));
                        if (!v.knownIssues.contains(issue))
                            v.knownIssues << issue;
                        known = true;
                        break;
                    }
                if (known) {
                    expected[at] = actual[at];
                    continue;
                }
                int count = 0;
                for (int j = i; j < span.size; ++j)
                    count += expected[span.offset + j] != actual[span.offset + j];
                v.differences << QStringLiteral("console %1 (image %2) %3 at %4: expected %5, found %6 (%7 bytes differ)")
                                     .arg(console)
                                     .arg(n)
                                     .arg(QLatin1String(TableNames[t]))
                                     .arg(i)
                                     .arg(hex(Byte(expected[at])))
                                     .arg(hex(Byte(actual[at])))
                                     .arg(count);
                break;
            }
        }
    }
    return v;
}

} // namespace roundtrip
