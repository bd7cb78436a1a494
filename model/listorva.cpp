/*
 * Keeps an ordered list of records and moves it to and from a binary export format through TWriter
 * and TReader, creating each record on read from its stored class name through Registry. The class
 * table below is registered with Registry on the first initialization and unregistered when the
 * count of initializations falls back to zero. Writing builds the whole byte image in memory
 * before any device or file sees it. Loading parses into a fresh list and takes its items over
 * only when the whole file was read.
 */
#include "model/listorva.h"

#include <QBuffer>
#include <QFile>
#include <QFileDevice>

#include "cardpack/registry.h"
#include "model/card.h"
#include "model/noorvacard.h"
#include "model/orvacard.h"
#include "model/verzia.h"
#include "platform/codepage.h"
#include "platform/savefile.h"

namespace
{

// Factory for the table: a default-constructed T handed back as a TPersistent owner.
template <class T> std::unique_ptr<TPersistent> make()
{
    return std::make_unique<T>();
}

struct RecordClass {
    const char *name;
    Registry::Factory factory;
};

// Pairs the type's spelled name with make<T>, so the registered name always matches the type
// listed.
#define RECORD(T)                                                                                            \
    {                                                                                                        \
#T, &make < T>                                                                                       \
    }
const RecordClass recordClasses[] = {
    RECORD(TVerzia),
    RECORD(TCard),
    RECORD(TParent_Data),
    RECORD(TOrvaCard),
    RECORD(TJednoucastnicke),
    RECORD(TVolbaAUT),
    RECORD(TAUT),
    RECORD(TISDN),
    RECORD(TZnacky),
    RECORD(TMB),
    RECORD(TORST),
    RECORD(TRDZ2),
    RECORD(TSK5),
    RECORD(TUB5),
    RECORD(TZL3),
    RECORD(TRFT),
    RECORD(TPPT),
    RECORD(TViacucastnicke),
    RECORD(TRDZ),
    RECORD(TSLDS),
    RECORD(TRozhlasy),
    RECORD(TORU),
    RECORD(TDORU),
    RECORD(TDRAH),
    RECORD(TNoOrvaCard),
    RECORD(TVolnaVolba),
    RECORD(TVolnaAUT),
    RECORD(TVolnaMB),
    RECORD(TPevnaVolba),
    RECORD(TPevnaAUT),
    RECORD(TPevnaMB),
    RECORD(TKamera),
    RECORD(TKonferencia),
};
#undef RECORD

// Initializations without a matching finalization; only the steps 0 to 1 and 1 to 0 touch
// Registry.
int unitCount = 0;

// The class name as it may appear in an error text: printable and short.
QString shownName(const QByteArray &name)
{
    // Only the first 64 bytes are shown, non-printable characters become "?", and "..." marks a
    // cut: a 100-byte name shows its first 64 bytes plus "...".
    QString s = platform::FromCp1250(name.left(64));
    for (QChar &c : s)
        if (!c.isPrint())
            c = u'?';
    return name.size() > 64 ? s + QStringLiteral("...") : s;
}

} // namespace

const QStringList &RecordClassNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const RecordClass &c : recordClasses)
            n << QLatin1String(c.name);
        return n;
    }();
    return names;
}

void ListOrvaInitialization()
{
    if (unitCount++ > 0)
        return;
    for (const RecordClass &c : recordClasses)
        Registry::RegisterClass(QLatin1String(c.name), c.factory);
}

void ListOrvaFinalization()
{
    // A finalization with no initialization before it leaves the count at zero instead of going
    // negative.
    if (unitCount == 0 || --unitCount > 0)
        return;
    for (const RecordClass &c : recordClasses)
        Registry::UnregisterClass(QLatin1String(c.name));
}

namespace
{
struct ListOrvaUnit {
    ListOrvaUnit() { ListOrvaInitialization(); }
    ~ListOrvaUnit() { ListOrvaFinalization(); }
} listOrvaUnit;
} // namespace

void TListOrva::Add(std::unique_ptr<TDataRW> Item)
{
    // A null item is dropped, so FItems never holds null, which WriteData relies on.
    if (Item)
        FItems.push_back(std::move(Item));
}

bool TListOrva::WriteData(TWriter &Writer)
{
    Writer.WriteSignature();
    Writer.WriteListBegin();
    for (const auto &item : FItems) {
        // Each record is preceded by its class name, the key ReadData hands to Registry::Create.
        Writer.WriteString(item->ClassName());
        // A failing record stops the write before the list end, leaving an incomplete image.
        if (!item->WriteData(Writer))
            return false;
    }
    Writer.WriteListEnd();
    // An empty list is still written in full but reported as failure, so SaveToStream refuses to
    // export it.
    return !FItems.empty();
}

bool TListOrva::ReadData(TReader &Reader)
{
    // Items are appended to FItems; LoadFromFile calls this on a fresh list, so a partial read
    // never mixes with current items.
    if (!Reader.ReadSignature() || !Reader.ReadListBegin())
        return false;
    while (!Reader.EndOfList()) {
        if (Reader.Failed())
            return false;
        // Offset of the record's start, quoted in every error text about it.
        const qsizetype start = Reader.Position();
        QByteArray name;
        if (!Reader.ReadStringBytes(name, "class name"))
            return false;
        // Name bytes are taken as Latin-1, matching the QLatin1String registration.
        std::unique_ptr<TPersistent> object = Registry::Create(QString::fromLatin1(name));
        if (!object)
            return Reader.Fail(QStringLiteral("unknown record class \"%1\" (record at byte %2)")
                                   .arg(shownName(name))
                                   .arg(start));
        // Registry may create classes that are not records; those are refused, not stored.
        auto *record = dynamic_cast<TDataRW *>(object.get());
        if (!record)
            return Reader.Fail(QStringLiteral("\"%1\" is not a record class (record at byte %2)")
                                   .arg(shownName(name))
                                   .arg(start));
        // The context labels any fault the record's own reader reports; it is cleared only after a
        // successful read.
        Reader.SetContext(QStringLiteral("record %1 from byte %2").arg(shownName(name)).arg(start));
        if (!record->ReadData(Reader))
            return Reader.Fail(QStringLiteral("the record could not be read"));
        Reader.SetContext(QString());
        // Ownership moves from the TPersistent owner to FItems; releasing first keeps the object
        // from being freed twice.
        object.release();
        FItems.emplace_back(record);
    }
    if (!Reader.ReadListEnd())
        return false;
    // Trailing bytes make the whole file invalid, e.g. "12 bytes follow the list end".
    if (!Reader.AtEnd())
        return Reader.Fail(QStringLiteral("%1 bytes follow the list end").arg(Reader.BytesLeft()));
    return true;
}

bool TListOrva::SaveToStream(QIODevice &Stream, QString *Error)
{
    TWriter writer;
    if (!WriteData(writer)) {
        if (Error)
            *Error = FItems.empty() ? QStringLiteral("the export list is empty")
                                    : QStringLiteral("a record could not be written");
        return false;
    }
    const qint64 size = writer.Data().size();
    const qint64 written = Stream.write(writer.Data());
    if (written != size) {
        const auto *file = qobject_cast<QFileDevice *>(&Stream);
        // A negative count or a file-device error gives Qt's own text; otherwise a built text such
        // as "only 4096 of 10000 bytes could be written (disk full?)".
        const bool known = written < 0 || (file && file->error() != QFileDevice::NoError);
        if (Error)
            *Error = known ? Stream.errorString()
                           : QStringLiteral("only %1 of %2 bytes could be written (disk full?)")
                                 .arg(qMax<qint64>(written, 0))
                                 .arg(size);
        return false;
    }
    return true;
}

bool TListOrva::SaveToFile(const QString &FileName, QString *Error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString reason;
    // The target file is handed to platform::ReplaceFile only after serialization into the buffer
    // succeeded.
    if (!SaveToStream(buffer, &reason) || !platform::ReplaceFile(FileName, buffer.data(), reason)) {
        if (Error)
            *Error = QStringLiteral("%1: %2").arg(FileName, reason);
        return false;
    }
    return true;
}

bool TListOrva::LoadFromFile(const QString &FileName, QString *Error)
{
    auto fail = [&](const QString &reason) {
        if (Error)
            *Error = reason;
        return false;
    };
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(FileName, file.errorString()));
    // An oversized file is refused before anything is read.
    if (file.size() > MaxFileSize)
        return fail(
            QStringLiteral("%1: %2 bytes is too large for an export file").arg(FileName).arg(file.size()));
    // One byte past the limit is asked for, so a file that grew after the size check is still
    // caught below.
    QByteArray data = file.read(MaxFileSize + 1);
    if (file.error() != QFile::NoError)
        return fail(QStringLiteral("%1: %2").arg(FileName, file.errorString()));
    if (data.size() > MaxFileSize)
        return fail(QStringLiteral("%1: too large for an export file").arg(FileName));
    TReader reader(std::move(data), FileName);
    // FItems is replaced only on success, so a failed load leaves the current items as they were.
    TListOrva read;
    if (!read.ReadData(reader))
        return fail(reader.ErrorText());
    FItems = std::move(read.FItems);
    return true;
}
