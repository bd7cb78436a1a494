/*
 * Reads and writes the two network-mode files. ReadBoardsFile checks every record of the board
 * file before handing back any entries. BuildTablesFile and ReadTablesFile join or split the
 * tables file as fixed-size console images behind a two-byte header. KeepWhatIsNotModelled runs
 * after a configuration has been converted into an image. It copies the UnmodelledParts ranges
 * from the console's fetched tables, or from a fresh TSystemImage, and compares SystemTables with
 * what the read stored to decide whether the fetched system-wide tables go back too.
 * WriteWholeFile puts the path in front of the platform writer's reason.
 */
#include "records/netfiles.h"

#include <QFileInfo>

#include "model/conversions.h"
#include "model/objekty.h"
#include "platform/savefile.h"
#include "records/modeltoimage.h"
#include "records/systemimage.h"

namespace netfiles
{

namespace
{

// Keeps the text before the first "Card"; a name without "Card" comes back whole.
QString CutBeforeCard(const QString &name)
{
    const int at = int(name.indexOf(QLatin1String("Card")));
    return at < 0 ? name : name.left(at);
}

QString RecordText(int offset)
{
    // The record number counts from 1: offset 8 with 4-byte records gives "record 3 (offset 8)".
    return BoardsFileName + QStringLiteral(", record %1 (offset %2)").arg(offset / BoardRecordSize + 1).arg(offset);
}

} // namespace

int RecordSlot(Byte b0, Byte b1)
{
    // Bits 4..7 give 0..15 and SecondHalf adds 16, so the result stays in 0..31: b0 = 0x30 with b1
    // = 0xFE gives 3 + 16 = 19.
    return (b0 >> 4) + (b1 == SecondHalf ? 16 : 0);
}

TBoardsRead ReadBoardsFile(const QByteArray &bytes, TZoznam &list, const std::function<bool(int)> &slotValid)
{
    TBoardsRead r;
    // Clears the boards, so a failed read hands back no entries even when earlier records were
    // accepted.
    auto fail = [&r](BoardError e, int slot, Byte code, int offset, const QString &why) {
        r.error = e;
        r.slot = slot;
        r.code = code;
        r.offset = offset;
        r.detail = why;
        r.boards.clear();
        return r;
    };
    // The reported offset is where the partial last record starts: 10 bytes give offset 8.
    if (bytes.size() % BoardRecordSize != 0)
        return fail(BoardError::Length, -1, 0, int(bytes.size() - bytes.size() % BoardRecordSize),
                    BoardsFileName + QStringLiteral(": %1 bytes, not a whole number of %2-byte records")
                        .arg(bytes.size())
                        .arg(BoardRecordSize));
    bool taken[32] = {};
    const int count = int(bytes.size() / BoardRecordSize);
    for (int i = 0; i < count; ++i) {
        const int offset = i * BoardRecordSize;
        const auto *rec = reinterpret_cast<const Byte *>(bytes.constData()) + offset;
        const int slot = RecordSlot(rec[0], rec[1]);
        const Byte code = rec[2];
        // Empty records are skipped before the slot is marked, so any number of them may name one
        // slot.
        if (code == NoBoard)
            continue;
        // One board per slot: a second record for it leaves the choice unclear.
        if (taken[slot])
            return fail(BoardError::DoubledSlot, slot, code, offset,
                        RecordText(offset) + QStringLiteral(": a second board for slot %1 (%2)")
                            .arg(slot)
                            .arg(LinePosName(slot)));
        // Marked before the name checks, so a record skipped below still makes a later record for
        // the same slot a DoubledSlot error.
        taken[slot] = true;
        const QString name = list.Num2Name(code);
        const bool valid = slotValid(slot);
        // A "T..." name in a refused slot is an error. An unknown code gives an empty name, which
        // does not start with 'T', so it falls through to UnknownCode whatever the slot.
        if (!valid && name.startsWith(QLatin1Char('T')))
            return fail(BoardError::SlotNotAllowed, slot, code, offset,
                        RecordText(offset) + QStringLiteral(": board code %1 in slot %2, which this system does not have")
                            .arg(code)
                            .arg(slot));
        if (name.isEmpty())
            return fail(BoardError::UnknownCode, slot, code, offset,
                        RecordText(offset) + QStringLiteral(": unknown board code %1 [$%2]")
                            .arg(code)
                            .arg(QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'))));
        // What is left to skip: a known code whose name does not start with 'T', in any slot, and
        // a non-"T" name in a refused slot.
        if (!valid || !name.startsWith(QLatin1Char('T')))
            continue;
        r.boards.append(TBoardEntry{slot, code, CutBeforeCard(name), offset});
    }
    return r;
}

QByteArray BuildTablesFile(const QList<QByteArray> &images)
{
    QByteArray out;
    out.reserve(int(TablesFileSize(int(images.size()))));
    out.append(char(0));
    out.append(char(Byte(images.size())));
    for (const QByteArray &image : images) {
        // An image is always whole: a short one is padded, a long one cut.
        QByteArray block = image.left(ImageSize);
        // Pads with 0xFF up to ImageSize: a 46000-byte image gets 380 bytes of 0xFF.
        block.append(QByteArray(ImageSize - block.size(), char(0xFF)));
        out.append(block);
    }
    return out;
}

bool ReadTablesFile(const QByteArray &bytes, int consoles, QList<QByteArray> &images, QString &reason)
{
    // Cleared first, so every failing return leaves the list empty.
    images.clear();
    if (bytes.size() < TablesHeaderSize) {
        reason = TablesFileName + QStringLiteral(": %1 bytes, shorter than its header").arg(bytes.size());
        return false;
    }
    if (Byte(bytes[0]) != 0) {
        reason = TablesFileName + QStringLiteral(": the first byte is %1, not 0").arg(Byte(bytes[0]));
        return false;
    }
    if (Byte(bytes[1]) != consoles) {
        reason = TablesFileName + QStringLiteral(": it holds %1 consoles, the configuration has %2 connected")
                                      .arg(Byte(bytes[1]))
                                      .arg(consoles);
        return false;
    }
    if (bytes.size() != TablesFileSize(consoles)) {
        reason = TablesFileName + QStringLiteral(": %1 bytes, %2 expected for %3 consoles")
                                      .arg(bytes.size())
                                      .arg(TablesFileSize(consoles))
                                      .arg(consoles);
        return false;
    }
    // Image n starts at 2 + n × 46380.
    for (int n = 0; n < consoles; ++n)
        images.append(bytes.mid(TablesHeaderSize + n * ImageSize, ImageSize));
    return true;
}

QList<QPair<int, int>> UnmodelledParts()
{
    QList<QPair<int, int>> parts;
    for (ImageTable t : {ImageTable::DataVersion, ImageTable::Symbols, ImageTable::Reserve})
        parts.append({img::Table(t).offset, img::Table(t).size});
    // Key addresses 0..31 have no key, so the first 32 one-byte entries of both tables go back as
    // they came.
    constexpr int firstKeyAddress = 32;
    parts.append({img::KeyToLineOffset, firstKeyAddress});
    parts.append({img::KeyToSubscriberOffset, firstKeyAddress});
    for (int k = 0; k < KeyCount; ++k)
        parts.append({img::KeyRecordsOffset + k * img::KeyRecordSize + img::KrVolba + 1, img::KrTextColor - img::KrVolba - 1});
    // The image has room for img::KeyCount keys, but the configuration models only KeyCount; names
    // and records of the rest are kept whole.
    const int spare = img::KeyCount - KeyCount;
    parts.append({img::KeyNamesOffset + KeyCount * img::KeyNameSize, spare * img::KeyNameSize});
    parts.append({img::KeyRecordsOffset + KeyCount * img::KeyRecordSize, spare * img::KeyRecordSize});
    return parts;
}

QByteArray SystemTables(const TAPult &config)
{
    std::array<Byte, img::MsnSize> msn{};
    BuildMsnRecords(&config, msn);
    // The MSN records come first, then each flag record; the comparison in KeepWhatIsNotModelled
    // needs this same layout on both sides.
    QByteArray out(reinterpret_cast<const char *>(msn.data()), img::MsnSize);
    for (const TFlagRecord &r : config.TabulkaPriznakov)
        out.append(reinterpret_cast<const char *>(r.data()), FlagRecordSize);
    return out;
}

void KeepWhatIsNotModelled(TSystemImage &image, const TAPult &config, int console)
{
    // A console out of range leaves the image untouched, function numbers included.
    if (console < 0 || console >= ConsoleCount)
        return;
    // Each image carries the function numbers of both consoles.
    for (int c = 0; c < ConsoleCount; ++c) {
        const TPult *p = config.Pulty[c].get();
        auto bytes = image.GsmrFunction(c);
        // A missing console or one of type 0 gets 0xFF in all its function-number bytes.
        if (p && p->TypPultu != 0)
            std::ranges::copy(FunctionNumberBytes(p->FNGSMR), bytes.begin());
        else
            std::ranges::fill(bytes, Byte(0xFF));
    }

    const TPult *p = config.Pulty[console].get();
    const QByteArray fetched = p ? p->FetchedTables : QByteArray();
    auto target = image.Bytes();
    // Covers both a console without fetched tables and fetched bytes of the wrong size.
    if (fetched.size() != ImageSize) {
        // Never what an earlier conversion left in the image.
        const TSystemImage fresh;
        for (const auto &[offset, size] : UnmodelledParts())
            std::copy_n(fresh.Bytes().begin() + offset, size, target.begin() + offset);
        return;
    }
    // p is not null here: a null p gives an empty fetched and returns above.
    const auto *from = reinterpret_cast<const Byte *>(fetched.constData());
    for (const auto &[offset, size] : UnmodelledParts())
        std::copy_n(from + offset, size, target.begin() + offset);
    // The system-wide tables: the console's own copy while the configuration's is as the read left it.
    if (p->FetchedSystemTables == SystemTables(config))
        for (ImageTable t : {ImageTable::Msn, ImageTable::LineFlags})
            std::copy_n(from + img::Table(t).offset, img::Table(t).size, target.begin() + img::Table(t).offset);
}

bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString &error)
{
    QString reason;
    // On failure the message is "path: reason".
    if (!platform::ReplaceFile(path, bytes, reason)) {
        error = path + QStringLiteral(": ") + reason;
        return false;
    }
    return true;
}

} // namespace netfiles
