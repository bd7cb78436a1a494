/*
 * Converts older console records into PC console records and one shared UNI record, then writes
 * them as temporary side files. PrepareImport reads each requested file through ReadOldRecord,
 * whose conversion runs ConvertCommon. Every line that a block's key-to-line table names is added
 * to the shared UNI record through AddLine, with the callback asked for the line types of
 * four-wire boards. A CFG file without the magic is read as a PC console record, and the UNI file
 * beside it is merged in. The expected order is PrepareImport, then TakeCardCodes to recode the
 * boards, then WriteTempPultFiles into a TImportFolder.
 */
#include "records/oldimport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include "cardpack/dll_load.h"
#include "model/cardset.h"
#include "model/objekty.h"
#include "platform/programfolder.h"
#include "records/recordfile.h"
#include "records/sidefiles.h"

namespace
{

using recordfile::FileMessage;
using recordfile::ReadRecordBytes;

// Marks an empty UNI entry, an unused key-to-line entry and a missing board.
constexpr Byte None = 0xFF;
constexpr int LinesPerBoard = 5;
constexpr int BoardPositions = 32; // board slots 0 to 31; 16 and above are extension slots
constexpr int ExtensionFirst = 16;

constexpr int TextTooShort = 280;
constexpr int TextCannotRead = 283;
constexpr int TextNotOld = 320;
constexpr int TextUniFull = 321;

// Used both to name a new folder and to find the ones left behind.
const QString FolderPrefix = QStringLiteral(".kelvara-import-");


// Board code, slot kind and position of line v, as the UNI table builder
// writes them, so that the loader can place the line on its board.
void PlaceEntry(std::span<Byte, unirec::EntrySize> e, int v, const TOldRecord &old)
{
    const int position = v / LinesPerBoard;
    // Positions past the record's board slots have no board code.
    e[2] = position < pcrec::BoardSlots ? old.BoardCode(position) : None;
    if (position >= BoardPositions) {
        e[3] = None;
        e[4] = None;
    } else if (position >= ExtensionFirst) {
        e[3] = 254;
        e[4] = Byte((position - ExtensionFirst) * 16);
    } else {
        e[4] = Byte(position * 16);
    }
}

// Index of the entry of line v, -1 when it is not there; `free` gets the
// first free entry (the table ends there), -1 when the table is full.
int FindLine(const TUniRecord &uni, int v, int &free)
{
    // The scan stops at the first empty entry, so the table is taken to be filled from the front.
    // When line v is found, free stays -1.
    free = -1;
    for (int j = 0; j < unirec::EntryCount; ++j) {
        const Byte line = uni.Entry(j)[0];
        if (line == None) {
            free = j;
            return -1;
        }
        if (line == v)
            return j;
    }
    return -1;
}

bool IsFourWire(Byte code)
{
    return std::ranges::find(FourWireCodes, code) != std::end(FourWireCodes);
}

// Adds line v of the blocks to the UNI entries when it is not there yet.
bool AddLine(const TOldRecord &old, TUniRecord &uni, int v, const TCardTypeQuestion &ask)
{
    int free = -1;
    // A line listed already is left as it is, with no question asked.
    if (FindLine(uni, v, free) >= 0)
        return true;
    if (free < 0)
        return false;
    const int position = v / LinesPerBoard;
    const int line = v % LinesPerBoard;
    auto e = uni.Entry(free);
    e[0] = Byte(v);
    e[5] = Byte(line);
    PlaceEntry(e, v, old);
    // The position is checked before BoardCode is read.
    const bool fourWire = position < pcrec::BoardSlots && IsFourWire(old.BoardCode(position));
    if (!fourWire) {
        // A line that is not four-wire gets type 0.
        e[1] = 0;
        return true;
    }
    Byte second = None;
    // Without a callback, the line type is None.
    const Byte first = ask ? ask(position, line, second) : None;
    e[1] = first;
    // The partner is the other line of the pair (0 and 1); a line past the
    // pair, the end of the table or a partner listed already has none.
    const int partnerLine = 1 - line;
    if (partnerLine < 0 || free + 1 >= unirec::EntryCount)
        return true;
    const int partner = position * LinesPerBoard + partnerLine;
    int ignored = -1;
    if (FindLine(uni, partner, ignored) >= 0)
        return true;
    auto p = uni.Entry(free + 1);
    // An answer of 255 leaves the partner's entry empty, with line, type and line position set to
    // None.
    if (first > 254) {
        p[0] = p[1] = p[5] = None;
        return true;
    }
    p[0] = Byte(partner);
    p[1] = second;
    p[5] = Byte(partnerLine);
    PlaceEntry(p, partner, old);
    return true;
}

// Steps shared by both old records: boards, blocks with their lines, key
// entries and the value tables.
bool ConvertCommon(const TOldRecord &old, TPcRecord &pc, TUniRecord &uni, const TCardTypeQuestion &ask,
                   QString &error)
{
    // Defaults first, so anything the old record lacks keeps its default value.
    InitPcRecord(pc);
    // Board codes are copied as the old file has them; TakeCardCodes can recode them later.
    for (int s = 0; s < pcrec::BoardSlots; ++s)
        pc.BoardCode(s) = old.BoardCode(s);
    for (int b = 0; b < pcrec::BlockCount; ++b) {
        const auto block = old.Block(b);
        const auto from = [&block](int offset) { return block.subspan(offset, 256); };
        std::ranges::copy(from(pcrec::BlockKeyToLine), pc.KeyToLineTable(b).begin());
        std::ranges::copy(from(pcrec::BlockLineToLamp), pc.LineToLampTable(b).begin());
        std::ranges::copy(from(pcrec::BlockKeyToSubscriber), pc.KeyToSubscriberTable(b).begin());
        std::ranges::copy(from(pcrec::BlockTail), pc.TailTable(b).begin());
        for (int i = 0; i < 256; ++i) {
            // Each key-to-line entry that names a line puts that line into the UNI table. The
            // first line that does not fit stops the conversion.
            const Byte v = block[std::size_t(pcrec::BlockKeyToLine + i)];
            if (v != None && !AddLine(old, uni, v, ask)) {
                error = LoadStrDll(TextUniFull);
                return false;
            }
        }
    }
    for (int b = 0; b < pcrec::BlockCount; ++b)
        for (int c = FirstKeyAddress; c < 256; ++c) {
            const auto entry = old.KeyEntry(b, c);
            // Key addresses up to 38 whose first byte is 20 keep the defaults InitPcRecord gave
            // them.
            if (c <= 38 && entry[0] == 20)
                continue;
            std::ranges::copy(entry, pc.KeyEntry(b, c).begin());
        }
    std::ranges::copy(old.ValueTables(), pc.ValueTables().begin());
    return true;
}


QString FreshFolderTemplate()
{
    // Folders of imports that never ended (the program was killed) go first.
    const QDir base(platform::WriteFolder());
    // Hidden folders are listed too. Each match is removed with everything in it.
    const QStringList stale =
        base.entryList({FolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : stale)
        QDir(base.filePath(name)).removeRecursively();
    // QTemporaryDir replaces the XXXXXX with a unique part.
    return base.filePath(FolderPrefix + QStringLiteral("XXXXXX"));
}

} // namespace

bool ConvertOldCfgRecord(const TOldRecord &old, TPcRecord &pc, TUniRecord &uni, const TCardTypeQuestion &ask,
                         QString &error)
{
    // A record without key texts is converted like an ACF record.
    if (!old.HasKeyTexts())
        return ConvertAcfRecord(old, pc, uni, ask, error);
    if (!ConvertCommon(old, pc, uni, ask, error))
        return false;
    for (int a = 0; a < pcrec::KeyTextCount; ++a) {
        pc.SetHint(a, old.Hint(a));
        pc.SetName(a, old.Name(a));
        pc.DialCode(a) = old.DialCode(a);
    }
    return true;
}

bool ConvertAcfRecord(const TOldRecord &old, TPcRecord &pc, TUniRecord &uni, const TCardTypeQuestion &ask,
                      QString &error)
{
    return ConvertCommon(old, pc, uni, ask, error);
}

TOldReadResult ReadOldRecord(const QString &fileName, bool isAcf, TOldRecord &old, TPcRecord &pc, TUniRecord &uni,
                             const TCardTypeQuestion &ask, QString &error)
{
    QByteArray data;
    // The expected size depends on the kind of record.
    if (!ReadRecordBytes(fileName, isAcf ? oldrec::AcfSize : oldrec::CfgSize, data, error))
        return TOldReadResult::Failed;
    switch (old.FromBytes(data, isAcf)) {
    case RecordResult::Ok:
        break;
    case RecordResult::TooShort:
        error = FileMessage(fileName, LoadStrDll(TextTooShort));
        return TOldReadResult::Failed;
    // Not a failure: the caller can still read the file in another format.
    case RecordResult::WrongMagic:
        error = FileMessage(fileName, LoadStrDll(TextNotOld));
        return TOldReadResult::NotRecognised;
    }
    QString reason;
    const bool converted = isAcf ? ConvertAcfRecord(old, pc, uni, ask, reason)
                                 : ConvertOldCfgRecord(old, pc, uni, ask, reason);
    if (!converted) {
        error = FileMessage(fileName, reason);
        return TOldReadResult::Failed;
    }
    return TOldReadResult::Converted;
}

bool PrepareImport(const TImportRequest &request, TOldRecord &old, const TCardTypeQuestion &ask, TImportSet &set,
                   QString &error)
{
    // The single UNI record is shared by both consoles, so a line that both use is listed once.
    set = TImportSet{};
    set.Uni = std::make_unique<TUniRecord>();
    InitUniRecord(*set.Uni);
    if (request.IsAcf) {
        auto pc = std::make_unique<TPcRecord>();
        if (ReadOldRecord(request.AcfFile, true, old, *pc, *set.Uni, ask, error) != TOldReadResult::Converted)
            return false;
        // The one converted ACF record is copied for each connected console; a console that is not
        // connected keeps a null record.
        for (int c = 0; c < 2; ++c)
            if (request.ConsoleTypes[std::size_t(c)] != 0)
                set.Records[std::size_t(c)] = std::make_unique<TPcRecord>(*pc);
        return true;
    }
    for (int c = 0; c < 2; ++c) {
        const QString &file = request.CfgFiles[std::size_t(c)];
        if (request.ConsoleTypes[std::size_t(c)] == 0 || file.isEmpty())
            continue;
        auto pc = std::make_unique<TPcRecord>();
        // The same old-record buffer is reused for each console's file.
        switch (ReadOldRecord(file, false, old, *pc, *set.Uni, ask, error)) {
        case TOldReadResult::Converted:
            set.Records[std::size_t(c)] = std::move(pc);
            break;
        case TOldReadResult::NotRecognised: {
            // Taken to be a PC console record already: copied as it is, once
            // it reads as one.
            if (!ReadPcRecordFile(file, *pc, error))
                return false;
            set.CopyFrom[std::size_t(c)] = file;
            // Its lines are numbered through the UNI file written with it.
            const QString uniFile = UniFileBeside(file);
            if (uniFile.isEmpty()) {
                // With no UNI file beside it, only the number of keys from FirstKeyAddress on that
                // name a line is kept.
                const auto lines = pc->KeyToLineTable(c);
                set.UnboundKeys[std::size_t(c)] = int(std::ranges::count_if(
                    lines.subspan(FirstKeyAddress), [](Byte line) { return line != None; }));
                break;
            }
            auto beside = std::make_unique<TUniRecord>();
            if (!ReadUniRecordFile(uniFile, *beside, error))
                return false;
            if (!MergeUniEntries(*set.Uni, *beside)) {
                error = FileMessage(uniFile, LoadStrDll(TextUniFull));
                return false;
            }
            set.UniFrom[std::size_t(c)] = uniFile;
            break;
        }
        case TOldReadResult::Failed:
            return false;
        }
    }
    return true;
}

QString UniFileBeside(const QString &consoleFile)
{
    const QString base = WithoutExtension(consoleFile);
    QStringList candidates;
    // For "dir/plant_1", "dir/plant.uni" is tried first, then "dir/plant_1.uni".
    static const QRegularExpression consoleSuffix(QStringLiteral("_\\d$"));
    if (consoleSuffix.match(base).hasMatch())
        candidates << base.chopped(2) + QStringLiteral(".uni");
    candidates << base + QStringLiteral(".uni");
    for (const QString &name : candidates)
        if (QFileInfo(name).isFile())
            return name;
    return {};
}

bool MergeUniEntries(TUniRecord &into, const TUniRecord &from)
{
    // Empty entries in from are skipped without ending the scan. A line that into lists already
    // keeps its first entry.
    for (int j = 0; j < unirec::EntryCount; ++j) {
        const auto entry = from.Entry(j);
        if (entry[0] == None)
            continue;
        int free = -1;
        if (FindLine(into, entry[0], free) >= 0)
            continue;
        if (free < 0)
            return false;
        std::ranges::copy(entry, into.Entry(free).begin());
    }
    return true;
}

Byte CardCodeOf(TZoznam &list, Byte code, Byte systemType)
{
    // None, names that do not start with 'T' (the empty name included), and objects that are not
    // TCardOld all leave the code unchanged.
    if (code == None)
        return code;
    const QString name = list.Num2Name(code);
    if (!name.startsWith(QLatin1Char('T')))
        return code;
    const std::unique_ptr<TPersistent> object = CreateObjectByCardName(name);
    auto *card = dynamic_cast<TCardOld *>(object.get());
    return card ? card->GetCardNum(systemType) : code;
}

void TakeCardCodes(TImportSet &set, const TCardCodeOf &cardCode)
{
    // An empty function changes nothing.
    if (!cardCode)
        return;
    const auto code = [&cardCode](Byte b) { return b == None ? b : cardCode(b); };
    // Null records, those copied unchanged, are skipped.
    for (auto &record : set.Records)
        if (record)
            for (int s = 0; s < pcrec::BoardSlots; ++s)
                record->BoardCode(s) = code(record->BoardCode(s));
    if (set.Uni)
        for (int j = 0; j < unirec::EntryCount; ++j) {
            auto e = set.Uni->Entry(j);
            e[2] = code(e[2]);
        }
}

// The template comes from FreshFolderTemplate, so leftover folders are deleted when the object is
// made.
TImportFolder::TImportFolder() : dir_(FreshFolderTemplate()) {}

QString TImportFolder::ConsoleFile(int console) const
{
    // Console 0 gives "temp_0.cfg".
    return dir_.filePath(QStringLiteral("temp_%1.cfg").arg(console));
}

QString TImportFolder::UniFile() const
{
    return dir_.filePath(QStringLiteral("temp.uni"));
}

QString WriteTempPultFiles(const TImportFolder &folder, const TImportSet &set, QStringList &errors)
{
    for (int c = 0; c < 2; ++c) {
        const QString target = folder.ConsoleFile(c);
        QString error;
        if (set.Records[std::size_t(c)]) {
            // Console files pass true to WriteRecordFile and the UNI file passes false.
            if (!WriteRecordFile(target, set.Records[std::size_t(c)]->ToBytes(), true, error))
                errors << error;
        } else if (!set.CopyFrom[std::size_t(c)].isEmpty()) {
            // Copied unchanged, through the writer that names the reason of a failure.
            QFile source(set.CopyFrom[std::size_t(c)]);
            QByteArray bytes;
            if (source.open(QIODevice::ReadOnly))
                bytes = source.readAll();
            // A failed open or read is reported under the source's name, with Qt's error text, and
            // nothing is written for that console.
            if (!source.isOpen() || source.error() != QFileDevice::NoError)
                errors << FileMessage(source.fileName(),
                                      LoadStrDll(TextCannotRead) + QLatin1Char(' ') + source.errorString());
            else if (!WriteRecordFile(target, bytes, true, error))
                errors << error;
        }
    }
    TUniRecord defaults;
    InitUniRecord(defaults);
    // With no prepared UNI record, a default one is written.
    const TUniRecord &uni = set.Uni ? *set.Uni : defaults;
    QString error;
    // Only a failed UNI write makes the result empty; console write errors are just collected.
    if (!WriteRecordFile(folder.UniFile(), uni.ToBytes(), false, error)) {
        errors << error;
        return {};
    }
    return folder.UniFile();
}
