/*
 * Reads, writes and reconciles the PC console record files and the UNI record file that sit beside
 * a project file. Loading runs through LoadPcPultFile: it asks for the file once, reads both
 * records into locals, then takes board codes into the configuration, clears two image tables,
 * copies the records into the context's buffers and converts them with PcRecordToModel. SaveToPC
 * goes the other way: ModelToPcRecord fills the buffers and WriteRecordFile stores them, with the
 * cut keys reported. TakeSideFileValues, at project open, gives names and hints from a newer,
 * agreeing side file back to the project's keys.
 */
#include "records/sidefiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <memory>

#include "cardpack/dll_load.h"
#include "model/conversions.h"
#include "model/objekty.h"
#include "platform/codepage.h"
#include "platform/savefile.h"
#include "records/modeltoimage.h"
#include "records/recordfile.h"
#include "records/systemimage.h"

namespace
{

using recordfile::FileMessage;
using recordfile::ReadRecordBytes;

// The byte the record and image tables use for an empty board slot, a key bound to no line and a
// blank function entry.
constexpr Byte None = 0xFF;
// The writer puts nothing of the last key in a record: its key address, 255,
// is the tables' empty mark.
constexpr int PcKeyLimit = KeyCount - 1;

// Reasons beside language text 16 ("does not exist.").
constexpr int TextTooShort = 280;
constexpr int TextNotPcFile = 281;
constexpr int TextNotUniFile = 282;
constexpr int TextCannotRead = 283;
constexpr int TextCannotWrite = 284;
constexpr int TextSideFileTaken = 351;
constexpr int TextTakenNames = 352;
constexpr int TextTakenHints = 353;
constexpr int TextSideFileDiffers = 354;
constexpr int TextSideFileCut = 355;
constexpr int TextLastKeyLeftOut = 370;
constexpr int TextSlotNotAllowed = 127;

// Every write bit Qt knows; clearing them all leaves the file unwritable for owner, user, group
// and others alike.
constexpr QFileDevice::Permissions WriteBits =
    QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;

// Two upper-case hex digits with a leading zero, e.g. 10 gives "0A", as the messages show board
// codes after a "$".
QString Hex2(Byte b)
{
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

// Everything before the first "Card", e.g. "TAbcCard" gives "TAbc"; a name without "Card" comes
// back whole.
QString CutBeforeCard(const QString &name)
{
    const int at = name.indexOf(QStringLiteral("Card"));
    return at >= 0 ? name.left(at) : name;
}

// Shared by both readers: ReadRecordBytes, given Record::Size, fetches the bytes or fails with its
// own message, then FromBytes decodes them and a short or wrongly marked record becomes a file
// message carrying the caller's wrong-magic text.
template <typename Record>
bool ReadRecordFile(const QString &fileName, Record &record, int wrongMagicText, QString &error)
{
    QByteArray data;
    if (!ReadRecordBytes(fileName, Record::Size, data, error))
        return false;
    switch (record.FromBytes(data)) {
    case RecordResult::Ok:
        return true;
    case RecordResult::TooShort:
        error = FileMessage(fileName, LoadStrDll(TextTooShort));
        return false;
    case RecordResult::WrongMagic:
        error = FileMessage(fileName, LoadStrDll(wrongMagicText));
        return false;
    }
    // Reached only for a result the switch does not list; it counts as a failure and leaves error
    // as it was.
    return false;
}

// Every error goes to the log; the box is added only outside quiet mode.
void ReportError(TSideFileContext &ctx, const QString &text)
{
    ctx.Log.LogEntry(TReportKind::Error, text);
    if (!ctx.Quiet)
        ctx.Log.ShowBox(TReportKind::Error, text);
}

// Console n's place, created from the image's console type and screen count only when empty; an
// existing console keeps its own values.
TPult &EnsureConsole(TAPult &config, int n, const TSystemImage &image)
{
    auto &place = config.Pulty[n];
    if (!place) {
        place = std::make_unique<TPult>();
        place->TypPultu = image.ConsoleType(n);
        place->PocetObrazoviek = image.ScreenCount(n);
    }
    return *place;
}

// The record's boards of slots 0 to 15 into the project's slots, when the card
// package knows them.
void TakeRecordBoards(TSideFileContext &ctx, TAPult &config, TPult &pult, int n, const TPcRecord &record,
                      QString &rejectedBoards)
{
    const Byte listType = ctx.List.GetType();
    // The rejects of earlier calls, split back into a list so each text is added once over all
    // consoles; an empty string must not turn into one empty item.
    QStringList rejected =
        rejectedBoards.isEmpty() ? QStringList() : rejectedBoards.split(QStringLiteral(", "));
    // This console's rejects alone, for its own trace lines.
    QStringList local;
    for (int slot = 0; slot < pcrec::BoardSlots; ++slot) {
        const Byte code = record.BoardCode(slot);
        if (code == None)
            continue;
        if (!IsBoardSlotValid(slot, listType)) {
            // Said, never dropped silently: the system has no such slot.
            const QString text = LoadStrDll(TextSlotNotAllowed) + QStringLiteral(" %1 (").arg(slot) +
                                 LinePosName(slot) + QStringLiteral(" [$") + Hex2(code) +
                                 QStringLiteral("])");
            if (!rejected.contains(text))
                rejected << text;
            local << text;
            continue;
        }
        const QString name = ctx.List.Num2Name(code);
        // Only a card class: another class made here would replace the list.
        TCardOld *card = nullptr;
        // CreateCardByName must succeed before the slot's card is fetched; a failed create leaves
        // card null and the code is rejected below.
        if (name.startsWith(QLatin1Char('T')) && IsCardClassName(name) &&
            ctx.Cards.CreateCardByName(name, slot))
            card = ctx.Cards.CardOfSlot(slot);
        if (card) {
            // The slot takes the class name before "Card" and the card's number for the configured
            // system type.
            config.SlotyDosiek[slot].Meno = CutBeforeCard(name);
            config.SlotyDosiek[slot].Kod = card->GetCardNum(config.TypSystemu);
            auto &board = pult.Dosky[slot];
            // An existing board keeps its number and line count; a new one's line count is capped
            // at LineCount.
            if (!board) {
                board = std::make_unique<TDoska>();
                board->CisloDosky = config.SlotyDosiek[slot].Kod;
                board->PocetLiniek = std::min<Byte>(card->LinCount(), LineCount);
            }
            continue;
        }
        // A code the package does not know, listed as the slot's position name and its code, like
        // the header's "E0-L3 ($5A)".
        const QString text = LinePosName(slot) + QStringLiteral(" ($") + Hex2(code) + QStringLiteral(")");
        if (!rejected.contains(text))
            rejected << text;
        local << text;
    }
    // Written back even when nothing was added, so the caller's string holds the merged list
    // without repeats.
    rejectedBoards = rejected.join(QStringLiteral(", "));
    // The trace lines appear only when this console rejected something.
    if (!local.isEmpty()) {
        ctx.Log.TraceLine(LoadStrDll(18) + QLatin1Char(' ') + LoadStrDll(74));
        ctx.Log.TraceLine(LoadStrDll(134) + QStringLiteral("(%1. pult): ").arg(n) +
                          local.join(QStringLiteral(", ")));
    }
}

// Case-insensitive and on the file name alone, so "a.cfg" and "A.CFG" both count, while a folder
// ending in ".cfg" does not.
bool HasCfgExtension(const QString &fileName)
{
    return QFileInfo(fileName).fileName().toUpper().endsWith(QStringLiteral(".CFG"));
}

// The key entry the project gives key k (the unconfigured entry for a missing key).
std::array<Byte, pcrec::KeyEntrySize> EntryOfKey(const TKlavesa *key)
{
    // A key the project lacks stands for the unconfigured entry, so it matches an untouched record
    // key.
    if (!key)
        return pcrec::DefaultKeyEntry;
    // Zeroed first, so any byte of the entry not set below compares as 0.
    std::array<Byte, pcrec::KeyEntrySize> e{};
    e[pcrec::KeObsluhaKlavesy] = key->ObsluhaKlavesy;
    e[pcrec::KeCisloUcastnika] = key->CisloUcastnika;
    std::copy_n(key->SkratenaVolba.begin(), pcrec::KeSkratenaVolbaCount, e.begin() + pcrec::KeSkratenaVolba);
    e[pcrec::KeBitovyByte] = key->bitovyByte;
    return e;
}

// The project's bound keys have the record's lines and subscribers.
bool RecordBindsAsProject(const TAPult &config, int n, const TPcRecord &record)
{
    // The caller must make sure console n exists; it is dereferenced unchecked.
    const TPult &pult = *config.Pulty[n];
    const auto lines = record.KeyToLineTable(n);
    const auto subscribers = record.KeyToSubscriberTable(n);
    for (int k = 0; k < PcKeyLimit; ++k) {
        const TKlavesa *key = pult.Klavesy[k].get();
        // A key without a line binds nothing and is not compared.
        if (!key || key->NumLin == None)
            continue;
        // The record's tables are indexed by key address, not by key index.
        const int address = KeyAddress(k);
        if (lines[address] != key->NumLin || subscribers[address] != key->CisloUcastnika)
            return false;
    }
    return true;
}

// What the side-file writer puts in a key text record for the project's
// name and hint (ModelToPcRecord): trimmed, cut to the record's length and in
// the record's code page.
QString WrittenName(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QString()
                             : platform::FromCp1250(platform::ToCp1250(trimmed.left(pcrec::NameMax)));
}

QString WrittenHint(const QString &hint)
{
    // Cut before the code-page round trip, as for names, so a project hint longer than HintMax
    // compares equal to the cut copy the record holds.
    return platform::FromCp1250(platform::ToCp1250(hint.trimmed().left(pcrec::HintMax)));
}

// Each board code of slots 0 to 15 and each key entry but the last must equal what the project
// would write; one difference makes the whole record disagree.
bool RecordAgrees(const TAPult &config, int n, const TPcRecord &record)
{
    for (int s = 0; s < pcrec::BoardSlots; ++s)
        if (record.BoardCode(s) != config.SlotyDosiek[s].Kod)
            return false;
    const TPult &pult = *config.Pulty[n];
    for (int k = 0; k < KeyCount - 1; ++k) {
        const auto entry = record.KeyEntry(n, KeyAddress(k));
        if (!std::ranges::equal(entry, EntryOfKey(pult.Klavesy[k].get())))
            return false;
    }
    return true;
}

} // namespace

// Only a dot after the last slash or backslash counts, e.g. "dir/base.orv" gives "dir/base", while
// "dir.v2/base" and a name with no dot come back whole.
QString WithoutExtension(const QString &fileName)
{
    const int slash =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? fileName.left(dot) : fileName;
}

QString PcConsoleFileName(const QString &projectFile, int console)
{
    // E.g. "p/base.orv" with console 1 gives "p/base_1.cfg".
    return WithoutExtension(projectFile) + QStringLiteral("_%1.cfg").arg(console);
}

QString UniFileName(const QString &projectFile)
{
    return WithoutExtension(projectFile) + QStringLiteral(".uni");
}

bool ReadPcRecordFile(const QString &fileName, TPcRecord &record, QString &error)
{
    return ReadRecordFile(fileName, record, TextNotPcFile, error);
}

bool ReadUniRecordFile(const QString &fileName, TUniRecord &record, QString &error)
{
    return ReadRecordFile(fileName, record, TextNotUniFile, error);
}

bool WriteRecordFile(const QString &fileName, const QByteArray &bytes, bool readOnly, QString &error)
{
    // The new file takes the old one's place by a rename: a read-only old
    // file needs no write permission, and a failed write leaves it (and its
    // permissions) as it was.
    QString reason;
    if (!platform::ReplaceFile(fileName, bytes, reason)) {
        error = FileMessage(fileName, LoadStrDll(TextCannotWrite) + QLatin1Char(' ') + reason);
        return false;
    }
    // Only the write bits are removed, after the replace; the other permission bits stay as they
    // were.
    if (readOnly)
        QFile::setPermissions(fileName, QFile::permissions(fileName) & ~WriteBits);
    return true;
}

bool LoadPcPultFile(TSideFileContext &ctx, bool &asked, bool &failed, int n, bool fromSystem,
                    QString &rejectedBoards, int &unconfiguredCount)
{
    // Reset on every call: a cancel or a read failure returns true with failed set, and only a
    // refused conversion returns false.
    failed = false;
    // A console number out of range fails at once and changes nothing.
    if (n < 0 || n >= ConsoleCount) {
        failed = true;
        return true;
    }
    // Bit 2 of the list type (value 4) means one .cfg per console and no .uni file to read.
    const bool perConsole = (ctx.List.GetType() & 4) != 0;
    ctx.Host.SetInterfaceLocked(false);
    // asked is shared through the reference, so the dialog is shown at most once for all the calls
    // that pass the same flag.
    if (!asked) {
        const QString title = perConsole
                                  ? LoadStrDll(200) + QStringLiteral(" %1. CFG ").arg(n) + LoadStrDll(201)
                                  : LoadStrDll(200) + QStringLiteral(" UNI ") + LoadStrDll(201);
        // The dialog opens on the current project name, and only a confirmed choice replaces it.
        QString chosen = ctx.ProjectName;
        asked =
            perConsole
                ? ctx.Host.ChooseFile(title, QStringLiteral("cfg"), QStringLiteral("*.cfg|*.cfg"), chosen)
                : ctx.Host.ChooseFile(title, QStringLiteral("uni"), QStringLiteral("*.uni|*.uni"), chosen);
        if (asked)
            ctx.ProjectName = chosen;
    }
    if (!asked) {
        failed = true;
        return true;
    }

    const QString project = ctx.ProjectName;
    // E.g. project "p/base.orv" with n 0 reads "p/base_0.cfg"; a chosen "x.cfg" is read as is for
    // any n.
    const QString name = HasCfgExtension(project) ? project : PcConsoleFileName(project, n);
    QString error;
    // isFile also turns away a folder of that name.
    if (!QFileInfo(name).isFile()) {
        error = FileMessage(name, LoadStrDll(16));
        ctx.Log.TraceLine(error);
        ReportError(ctx, error);
        failed = true;
        return true;
    }

    // Both records are read before anything changes: a damaged file leaves
    // the buffers, the image and the model as they were.
    ctx.Host.SetInterfaceLocked(true);
    // Locals, so a failed read of either file leaves the context's buffers untouched; the UNI
    // record keeps its initial values when it is not read.
    auto record = std::make_unique<TPcRecord>();
    InitPcRecord(*record);
    auto uni = std::make_unique<TUniRecord>();
    InitUniRecord(*uni);
    bool read = ReadPcRecordFile(name, *record, error);
    // The UNI name comes from the project name with its extension replaced, e.g. "p/base.orv"
    // gives "p/base.uni".
    if (read && !perConsole)
        read = ReadUniRecordFile(UniFileName(project), *uni, error);
    if (!read) {
        ctx.Log.TraceLine(error);
        ReportError(ctx, error);
        failed = true;
        return true;
    }

    // A configuration is created only when the context has none; an existing one is extended
    // console by console.
    if (!ctx.Config.Get())
        ctx.Config.Set(new TAPult(ctx.ProgramPath));
    TAPult &config = *ctx.Config.Get();
    TPult &pult = EnsureConsole(config, n, ctx.Image);
    // A load from the system keeps the project's boards and skips the record's codes.
    if (!fromSystem)
        TakeRecordBoards(ctx, config, pult, n, *record, rejectedBoards);

    if (!fromSystem) {
        // A record holds no function number and no line flags: they must not
        // come from the console or the project converted before.
        std::ranges::fill(ctx.Image.GsmrFunction(n), None);
        // The whole line-flag table is cleared, not only console n's part.
        auto flags = ctx.Image.Table(ImageTable::LineFlags);
        std::fill(flags.begin(), flags.end(), Byte(0));
    }
    // Copied only now that both reads succeeded, and before the conversion, which works on these
    // buffers.
    ctx.PcRecord = *record;
    ctx.UniRecord = *uni;
    TImageToModelContext convert{ctx.Config, ctx.Image, ctx.List,       ctx.Cards,
                                 ctx.Log,    ctx.Quiet, ctx.ProgramPath};
    const bool converted =
        PcRecordToModel(convert, n, fromSystem, unconfiguredCount, ctx.PcRecord, ctx.UniRecord);

    // Done whether or not the conversion succeeded, e.g. "p/base_0.cfg" becomes "p/base_0.orv".
    if (HasCfgExtension(ctx.ProjectName))
        ctx.ProjectName = WithoutExtension(ctx.ProjectName) + QStringLiteral(".orv");
    return converted;
}

// asked is taken by value: the choice made for the first console carries to the next within this
// call but not back to the caller.
bool LoadSideFileSet(TSideFileContext &ctx, bool asked, QString &rejectedBoards, int &unconfiguredCount)
{
    for (int n = 0; n < ConsoleCount; ++n) {
        if (ctx.Image.ConsoleType(n) == 0)
            continue;
        bool failed = false;
        // Stops at a refused conversion as well as at a failed choice or read.
        if (!LoadPcPultFile(ctx, asked, failed, n, false, rejectedBoards, unconfiguredCount) || failed)
            return false;
    }
    return true;
}

// Scans down from KeyCount - 2, the last key having no place in the record, and returns the first
// key that has a line, a non-default entry, a name or a hint.
int HighestUsedKey(const TPcRecord &record, int n)
{
    // A console outside the record's blocks uses no key.
    if (n < 0 || n >= pcrec::BlockCount)
        return -1;
    const auto keyToLine = record.KeyToLineTable(n);
    for (int k = KeyCount - 2; k >= 0; --k) {
        const int address = KeyAddress(k);
        if (keyToLine[address] != None || !std::ranges::equal(record.KeyEntry(n, address), pcrec::DefaultKeyEntry) ||
            !record.NameText(address).isEmpty() || !record.HintText(address).isEmpty())
            return k;
    }
    return -1;
}

namespace
{

// The keys of console n whose name or hint the record cannot hold whole.
void CutKeys(const TAPult *config, int n, QList<int> &names, QList<int> &hints)
{
    // Without a configuration or console the lists are left as they were.
    if (!config || n < 0 || n >= ConsoleCount || !config->Pulty[n])
        return;
    for (int k = 0; k < PcKeyLimit; ++k) {
        const TKlavesa *key = config->Pulty[n]->Klavesy[k].get();
        if (!key)
            continue;
        // Lengths are taken after trimming, as the writer trims; e.g. with NameMax 20 a
        // 25-character name is listed and a 20-character one is not.
        if (key->MenoKlavesy.trimmed().size() > pcrec::NameMax)
            names << k;
        if (key->HintKlavesy.trimmed().size() > pcrec::HintMax)
            hints << k;
    }
}

// True when console n's last key holds work that the record leaves out.
bool LastKeyLeftOut(const TAPult *config, int n)
{
    if (!config || n < 0 || n >= ConsoleCount || !config->Pulty[n])
        return false;
    // PcKeyLimit is the index of the last key, the one the record leaves out.
    const TKlavesa *key = config->Pulty[n]->Klavesy[PcKeyLimit].get();
    return key && (!key->IsUnconfigured() || !key->MenoKlavesy.trimmed().isEmpty() ||
                   !key->HintKlavesy.trimmed().isEmpty());
}

// E.g. keys 3 and 17 give "3, 17".
QString KeyNumbers(const QList<int> &keys)
{
    QStringList list;
    for (int k : keys)
        list << QString::number(k);
    return list.join(QStringLiteral(", "));
}

} // namespace

// The file name replaces "%s" in text 355; the name part and the hint part are joined by "; ".
QString SideFileCutText(const QString &fileName, const QList<int> &names, const QList<int> &hints)
{
    if (names.isEmpty() && hints.isEmpty())
        return {};
    QStringList parts;
    if (!names.isEmpty())
        parts << LoadStrDll(TextTakenNames) + QLatin1Char(' ') + KeyNumbers(names);
    if (!hints.isEmpty())
        parts << LoadStrDll(TextTakenHints) + QLatin1Char(' ') + KeyNumbers(hints);
    return LoadStrDll(TextSideFileCut).replace(QStringLiteral("%s"), fileName) + QLatin1Char(' ') +
           parts.join(QStringLiteral("; "));
}

bool SaveToPC(TSideFileContext &ctx, int n, const QString &projectFile)
{
    QList<int> cutNames;
    QList<int> cutHints;
    // Measured on the project's texts before ModelToPcRecord cuts them into the record.
    CutKeys(ctx.Config.Get(), n, cutNames, cutHints);

    TRecordContext records{ctx.Config, ctx.Image, &ctx.List, ctx.Cards, ctx.ProgramPath};
    // A missing console is written with the defaults, never with what the
    // buffer held before.
    ModelToPcRecord(records, n, ctx.PcRecord, ctx.UniRecord);

    const QString name = PcConsoleFileName(projectFile, n);
    QString error;
    // Only the console file is left read-only; the UNI file stays writable.
    const bool console = WriteRecordFile(name, ctx.PcRecord.ToBytes(), true, error);
    if (!console)
        ReportError(ctx, error);
    // Written even when the console file failed, each failure reported on its own; error is reused
    // for the second message.
    const bool uni = WriteRecordFile(UniFileName(projectFile), ctx.UniRecord.ToBytes(), false, error);
    if (!uni)
        ReportError(ctx, error);
    if (!console || !uni)
        return false;

    const QString text = LoadStrDll(222).replace(QStringLiteral("%s"), name);
    ctx.Log.LogEntry(TReportKind::Information, text);
    // Never cut silently: the keys go to the log and into the one box.
    QString cut = SideFileCutText(name, cutNames, cutHints);
    // The note on the last key goes on its own line after the cut keys.
    if (LastKeyLeftOut(ctx.Config.Get(), n))
        cut += (cut.isEmpty() ? QString() : QStringLiteral("\n")) +
               LoadStrDll(TextLastKeyLeftOut).replace(QStringLiteral("%s"), name);
    if (!cut.isEmpty())
        ctx.Log.LogEntry(TReportKind::Warning, cut);
    // One box only, of warning kind when anything was cut or left out.
    if (!ctx.Quiet) {
        if (cut.isEmpty())
            ctx.Log.ShowBox(TReportKind::Information, text);
        else
            ctx.Log.ShowBox(TReportKind::Warning, text + QLatin1Char('\n') + cut);
    }
    return true;
}

QList<TSideFileTaken> TakeSideFileValues(TAPult &config, const QString &projectFile, const QDateTime &saved,
                                         TPcRecord &buffer, TConversionLog &log, bool quiet)
{
    QList<TSideFileTaken> taken;
    for (int n = 0; n < ConsoleCount; ++n) {
        if (!config.Pulty[n])
            continue;
        const QString name = PcConsoleFileName(projectFile, n);
        const QFileInfo side(name);
        // Written before the project was saved: the project holds the newer work.
        if (!side.exists() || !saved.isValid() || side.lastModified() <= saved)
            continue;
        // Reset before every read, so nothing of the previous console's record stays in the
        // buffer.
        InitPcRecord(buffer);
        QString error;
        // An unreadable file is reported and the remaining consoles are still checked.
        if (!ReadPcRecordFile(name, buffer, error)) {
            log.LogEntry(TReportKind::Error, error);
            if (!quiet)
                log.ShowBox(TReportKind::Error, error);
            continue;
        }
        // A disagreeing file only gets a warning log entry, no box, and gives nothing.
        if (!RecordAgrees(config, n, buffer) || !RecordBindsAsProject(config, n, buffer)) {
            log.LogEntry(TReportKind::Warning,
                         LoadStrDll(TextSideFileDiffers).replace(QStringLiteral("%s"), name));
            continue;
        }
        TSideFileTaken file{name, n, {}, {}};
        TPult &pult = *config.Pulty[n];
        // Unconfigured keys and the last key, which the record does not hold, are never changed.
        for (int k = 0; k < PcKeyLimit; ++k) {
            TKlavesa *key = pult.Klavesy[k].get();
            if (!key || key->IsUnconfigured())
                continue;
            const int address = KeyAddress(k);
            const QString recordName = buffer.NameText(address);
            // Compared with the project's written form: a 25-character project name the record
            // holds cut to 20 compares equal and stays whole, while a name edited in the side file
            // to "Gate" differs, so the key takes "Gate" and is listed.
            if (recordName != WrittenName(key->MenoKlavesy)) {
                key->MenoKlavesy = recordName;
                file.NameKeys << k;
            }
            const QString recordHint = buffer.HintText(address);
            if (recordHint != WrittenHint(key->HintKlavesy)) {
                key->HintKlavesy = recordHint;
                file.HintKeys << k;
            }
        }
        // Only files that gave at least one name or hint are returned.
        if (!file.NameKeys.isEmpty() || !file.HintKeys.isEmpty())
            taken << file;
    }
    return taken;
}

// One line per file, each with text 351 naming the file, joined by line breaks.
QString SideFileTakenText(const QList<TSideFileTaken> &taken)
{
    QStringList lines;
    for (const TSideFileTaken &file : taken) {
        QStringList parts;
        if (!file.NameKeys.isEmpty())
            parts << LoadStrDll(TextTakenNames) + QLatin1Char(' ') + KeyNumbers(file.NameKeys);
        if (!file.HintKeys.isEmpty())
            parts << LoadStrDll(TextTakenHints) + QLatin1Char(' ') + KeyNumbers(file.HintKeys);
        lines << LoadStrDll(TextSideFileTaken).replace(QStringLiteral("%s"), file.File) + QLatin1Char(' ') +
                     parts.join(QStringLiteral("; "));
    }
    return lines.join(QLatin1Char('\n'));
}
