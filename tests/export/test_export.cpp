/*
 * Builds expected export files value by value with Expected, a tagged little-endian encoder, and
 * checks the export writer, the reader and the export commands against them. goldenFixture and
 * goldenBytes form the shared golden pair: most tests export, read or rewrite that fixture and
 * compare the result with those bytes, or dump record lists to text with dumpRecord to compare
 * fields. Unprivileged and FileSizeLimit change process-wide state (the effective user, the file
 * size limit and the SIGXFSZ handler) for one scope and restore it in their destructors. The
 * damage tests feed truncated, edited or random data to the reader and require a failure with a
 * positioned message and an untouched list.
 */
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

#include "cardpack/dll_load.h"
#include "cardpack/registry.h"
#include "model/card.h"
#include "model/export.h"
#include "model/listorva.h"
#include "model/noorvacard.h"
#include "model/orvacard.h"
#include "model/verzia.h"
#include "platform/codepage.h"
#include "tests/fixture/fixture.h"

namespace
{

// QByteArray::fromHex skips characters that are not hex digits, so byte strings can be written in
// spaced groups.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}
// Windows-1250 is a single-byte code page, so each Slovak letter used here takes one byte and a
// text's byte length equals its character count.
QByteArray cp1250(const QString &s)
{
    return platform::ToCp1250(s);
}

// Values of the export file encoded here from the format's rules, each with the
// form the test expects the writer to choose, so the writer is checked against them.
class Expected
{
public:
    // Appends bytes without a tag; used for the signature, the list begin and the list end.
    Expected &raw(const QByteArray &bytes)
    {
        b += bytes;
        return *this;
    }
    // Tag 2 then one byte in two's complement, so -1 gives 02 FF. The assert keeps callers to the
    // signed byte range, the range the writer is expected to use this form for.
    Expected &i8(int v)
    {
        Q_ASSERT(v >= -128 && v <= 127);
        b += char(2);
        le(std::uint8_t(v), 1);
        return *this;
    }
    // Tag 3 then two bytes, low first, so 148 gives 03 94 00. The golden data uses this form for
    // values outside -128..127, such as 148, 176, 200 and 255.
    Expected &i16(int v)
    {
        Q_ASSERT(v >= -32768 && v <= 32767);
        b += char(3);
        le(std::uint16_t(v), 2);
        return *this;
    }
    // Tag 4 then four bytes, low first, so 0xFF00 gives 04 00 FF 00 00, as in the spelt-out golden
    // start; 65280 is beyond 32767 and needs this form.
    Expected &i32(std::int64_t v)
    {
        b += char(4);
        le(std::uint32_t(v), 4);
        return *this;
    }
    // Short string: tag 6, one length byte, then the bytes. Texts longer than 255 bytes need lstr
    // instead.
    Expected &str(const QByteArray &s)
    {
        Q_ASSERT(s.size() <= 255);
        b += char(6);
        b += char(s.size());
        b += s;
        return *this;
    }
    // Long string: tag 12 and a four-byte little-endian length; the golden data uses it for the
    // 300-character name.
    Expected &lstr(const QByteArray &s)
    {
        b += char(12);
        le(std::uint32_t(s.size()), 4);
        b += s;
        return *this;
    }
    // One character is written as a string of length one, the form the byte lists use for their
    // items.
    Expected &ch(int c) { return str(QByteArray(1, char(c))); }
    // Tag 17 followed by the double's bit pattern, least significant byte first; memcpy copies the
    // bits so no numeric conversion touches them.
    Expected &date(double d)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        b += char(17);
        le(bits, 8);
        return *this;
    }
    // The bytes encoded so far. Each builder call appends to them, so the order of calls is the
    // order in the file.
    QByteArray b;

private:
    // Emits the n low bytes of v, least significant first, whatever the host's byte order.
    void le(std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    }
};

// A fixed moment, so the version record's date, and with it the golden bytes, do not depend on
// when the tests run.
const QDateTime fixedNow(QDate(2024, 5, 17), QTime(13, 45, 30, 250));
// Passed to the export functions in place of the current time.
QDateTime fixedClock()
{
    return fixedNow;
}
// 13:45:30.250 as a fraction of a day.
const double fixedDate = (((13 * 60 + 45) * 60 + 30) * 1000 + 250) / 86400000.0;

// The slots the golden fixture counts as valid: the first row to 6 and the first
// extension slot.
bool goldenSlotValid(int s)
{
    // Slot 16 has the position word 0x0100; together with slots 0..6 it gives the eight board
    // records of the golden data.
    return (s >= 0 && s <= 6) || s == 16;
}

// "Dlhý názov " has 11 characters, so 289 more make 300, above the 255 a short string can hold;
// the writer must choose the long form.
const QString longName = QStringLiteral("Dlhý názov ") + QString(289, u'x'); // 300 characters

// The shared two-console fixture with keys on boards that have record classes.
std::unique_ptr<TAPult> goldenFixture()
{
    // Slots 5 and 16 get cards so that the camera and extension keys sit on valid slots with
    // record classes. Judging by the expected values, BoundKey's second argument becomes
    // NumberCard, its third LinkaNaKarte and its last Numlin.
    auto cfg = fixture::BuildFixture();
    cfg->SlotyDosiek[5] = {QStringLiteral("TKamera"), 42};
    cfg->SlotyDosiek[16] = {QStringLiteral("TISDN"), 48};
    TPult &p0 = *cfg->Pulty[0];
    p0.Klavesy[11] = fixture::BoundKey(QStringLiteral("Výpravca"), 3, 2, 255, 16, 7);
    p0.Klavesy[12] = fixture::BoundKey(longName, 2, 0, 255, 0, 8);
    p0.Klavesy[13] = fixture::BoundKey(QStringLiteral("Kamera 1"), 5, 1, 255, 42, 9);
    p0.Klavesy[14] = fixture::BoundKey(QStringLiteral("Rozšírenie"), 16, 3, 255, 48, 10);
    p0.Klavesy[15] = fixture::BoundKey(QStringLiteral("Obsluha 1"), 4, 0, 255, 176, 11);
    // Key handling 1 keeps this key out of the export: goldenBytes has no record for key 15, and
    // keyRecordFields counts five key records.
    p0.Klavesy[15]->ObsluhaKlavesy = 1;
    // Key 200 is above 127, so goldenBytes writes this key number as a 16-bit value.
    cfg->Pulty[1]->Klavesy[200] = fixture::BoundKey(QStringLiteral("Ťahač"), 3, 4, 255, 16, 130);
    return cfg;
}

void pole(Expected &e, int key)
{
    // Each list is a count written as i8 followed by one-character strings; the key number is the
    // fourth item of the first list and the first item of the second.
    e.i8(4).ch(1).ch(2).ch(3).ch(key);
    e.i8(5).ch(key).ch(9).ch(8).ch(7).ch(6);
}

// The golden export of goldenFixture() at fixedNow, value by value.
QByteArray goldenBytes()
{
    // Order as in the file: signature, list begin, version record, one TCard per valid slot in
    // slot order, key records console by console, list end.
    Expected e;
    // Going by the damaged-file cases, the four signature bytes are followed by one list-begin
    // byte; a single zero byte ends the list.
    e.raw("TPF0").raw(hex("01"));
    // The date is the time of day as a fraction: 13:45:30.250 is 49530250 ms of 86400000, about
    // 0.5733.
    e.str("TVerzia").str("V1.0").date(fixedDate);
    // Board records: position word, code (255 for a slot without a card).
    e.str("TCard").i32(0xFF00).i8(71);
    e.str("TCard").i32(0xFF10).i16(148);
    e.str("TCard").i32(0xFF20).i8(0);
    e.str("TCard").i32(0xFF30).i8(16);
    e.str("TCard").i32(0xFF40).i16(176);
    e.str("TCard").i32(0xFF50).i8(42);
    e.str("TCard").i32(0xFF60).i16(255);
    e.str("TCard").i16(0x0100).i8(48);
    // Console 0, key 11 on the AUT3 board of slot 3.
    e.str("TAUT").i8(0).i8(11).i8(10).i8(2).str(cp1250(QStringLiteral("Výpravca")));
    e.str(cp1250(QStringLiteral("Hint Výpravca")));
    pole(e, 11);
    // The TOrvaCard fields: NumberCard 3 (the slot), Numlin 7, LinkaNaKarte 2, then Zvonenie and
    // Nahravanie, both 1.
    e.i8(3).i8(7).i8(2).i8(1).i8(1);
    // Key 12 on the MB5 board of slot 2, with texts longer than 255 characters.
    e.str("TMB")
        .i8(0)
        .i8(12)
        .i8(10)
        .i8(2)
        .lstr(cp1250(longName))
        .lstr(cp1250(QStringLiteral("Hint ") + longName));
    pole(e, 12);
    // NumberCard 2, Numlin 8, LinkaNaKarte 0, then Zvonenie and Nahravanie at 1.
    e.i8(2).i8(8).i8(0).i8(1).i8(1);
    // Key 13 on the camera board: a record without the line's place.
    e.str("TKamera").i8(0).i8(13).i8(10).i8(2).str("Kamera 1").str("Hint Kamera 1");
    pole(e, 13);
    // Key 14 on the extension slot 16.
    e.str("TISDN").i8(0).i8(14).i8(10).i8(2).str(cp1250(QStringLiteral("Rozšírenie")));
    e.str(cp1250(QStringLiteral("Hint Rozšírenie")));
    pole(e, 14);
    // NumberCard 16 is the extension slot, and it still fits i8.
    e.i8(16).i8(10).i8(3).i8(1).i8(1);
    // Console 1, key 200.
    e.str("TAUT")
        .i8(1)
        .i16(200)
        .i8(10)
        .i8(2)
        .str(cp1250(QStringLiteral("Ťahač")))
        .str(cp1250(QStringLiteral("Hint Ťahač")));
    e.i8(4).ch(1).ch(2).ch(3).ch(200);
    e.i8(5).ch(200).ch(9).ch(8).ch(7).ch(6);
    // Numlin 130 is above 127 and takes i16; NumberCard 3, LinkaNaKarte 4.
    e.i8(3).i16(130).i8(4).i8(1).i8(1);
    // The single zero byte ends the list.
    e.raw(hex("00"));
    return e.b;
}

// A missing file reads as a marker text instead of empty bytes, so it cannot match expected empty
// contents by accident.
QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Truncate makes sure no tail of a longer old file survives past the new data.
void writeFile(const QString &name, const QByteArray &data)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// Hidden entries are listed too, so a leftover temporary file beside the target shows up in the
// comparisons; sorting by name gives a stable order.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// One line per record with every field it has.
QString dumpRecord(const TDataRW &r)
{
    // Each dynamic_cast adds one level's fields, so a TOrvaCard line has the TParent_Data fields
    // followed by its own five. Dates use 17 significant digits, enough to show any difference in
    // the double.
    QStringList f{r.ClassName()};
    if (auto *v = dynamic_cast<const TVerzia *>(&r))
        f << v->Verzia << QString::number(v->Date, 'g', 17) << QString::number(v->VerziaFlag);
    if (auto *c = dynamic_cast<const TCard *>(&r))
        f << QString::number(c->Word(), 16) << QString::number(c->KodDosky());
    if (auto *p = dynamic_cast<const TParent_Data *>(&r))
        f << QString::number(p->CisloPultu) << QString::number(p->CisloTlacidla)
          << QString::number(p->ColorText) << QString::number(p->ColotTlacidlo) << p->Popis << p->PomPopis
          << QString::fromLatin1(p->Pole1->Bytes().toHex()) << QString::fromLatin1(p->Pole2->Bytes().toHex());
    if (auto *o = dynamic_cast<const TOrvaCard *>(&r))
        f << QString::number(o->NumberCard) << QString::number(o->Numlin) << QString::number(o->LinkaNaKarte)
          << QString::number(o->Zvonenie) << QString::number(o->Nahravanie);
    return f.join(u'|');
}

QStringList dumpList(const TListOrva &list)
{
    QStringList out;
    // Items are kept in list order, so two dumps compare record by record.
    for (int i = 0; i < list.Count(); ++i)
        out << dumpRecord(*list.Items(i));
    return out;
}

// Permissions bind root too: the effective user becomes nobody while it lives.
class Unprivileged
{
public:
    // Only root is switched; for any other user, permissions bind already and nothing changes.
    Unprivileged()
    {
        if (geteuid() == 0)
            dropped_ = seteuid(65534) == 0;
    }
    ~Unprivileged()
    {
        // Going on as the unprivileged user would change every later test, so the process stops
        // instead.
        if (dropped_ && seteuid(0) != 0)
            qFatal("cannot restore the effective user");
    }

private:
    // Records whether the switch happened, so the destructor switches back only what it switched.
    bool dropped_ = false;
};

// Creates and removes a probe file as the unprivileged user; failingTarget skips its read-only
// cases when this succeeds.
bool canCreateIn(const QString &folder)
{
    Unprivileged guard;
    QFile probe(folder + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

// Writes beyond this many bytes fail while it lives (root is bound by it too).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The old limit and handler are saved first so the destructor can put both back.
        getrlimit(RLIMIT_FSIZE, &old_);
        // Writing beyond RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process;
        // ignoring it turns the event into a failing write, which the export must then handle.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = old_;
        // Only the soft limit changes; the hard limit stays as it was.
        r.rlim_cur = bytes;
        // False when setrlimit rejects the value; failingTarget checks ok() before relying on the
        // limit.
        ok_ = setrlimit(RLIMIT_FSIZE, &r) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

// A record that cannot be written.
class TFailingRecord : public TDataRW
{
public:
    QString ClassName() const override { return QStringLiteral("TFailingRecord"); }
    bool ReadData(TReader &) override { return false; }
    // One integer is written before the failure, so a test can see that the list writer keeps
    // those bytes (02 01) and stops right after them.
    bool WriteData(TWriter &Writer) override
    {
        Writer.WriteInteger(1);
        return false;
    }
};

// Replaces only the first occurrence; the assert requires that there is one.
QByteArray replaced(QByteArray data, const QByteArray &from, const QByteArray &to)
{
    const qsizetype at = data.indexOf(from);
    Q_ASSERT(at >= 0);
    return data.replace(at, from.size(), to);
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so every test sees the loaded language texts.
    void initTestCase() { fixture::LoadLanguage(); }

    void recordClassesRegistered()
    {
        // Compared as a list, so the registration order matters as well as the names.
        const QStringList expected{"TVerzia",
                                   "TCard",
                                   "TParent_Data",
                                   "TOrvaCard",
                                   "TJednoucastnicke",
                                   "TVolbaAUT",
                                   "TAUT",
                                   "TISDN",
                                   "TZnacky",
                                   "TMB",
                                   "TORST",
                                   "TRDZ2",
                                   "TSK5",
                                   "TUB5",
                                   "TZL3",
                                   "TRFT",
                                   "TPPT",
                                   "TViacucastnicke",
                                   "TRDZ",
                                   "TSLDS",
                                   "TRozhlasy",
                                   "TORU",
                                   "TDORU",
                                   "TDRAH",
                                   "TNoOrvaCard",
                                   "TVolnaVolba",
                                   "TVolnaAUT",
                                   "TVolnaMB",
                                   "TPevnaVolba",
                                   "TPevnaAUT",
                                   "TPevnaMB",
                                   "TKamera",
                                   "TKonferencia"};
        QCOMPARE(RecordClassNames(), expected);
        for (const QString &name : expected) {
            // Each name must create an object with the same class name that derives from TDataRW,
            // the type the list reads records as.
            std::unique_ptr<TPersistent> object = Registry::Create(name);
            QVERIFY2(object, qPrintable(name));
            QCOMPARE(object->ClassName(), name);
            QVERIFY(dynamic_cast<TDataRW *>(object.get()));
        }
        // Counted: a further initialisation and finalisation leave the classes registered.
        ListOrvaInitialization();
        ListOrvaFinalization();
        for (const QString &name : expected)
            QVERIFY2(Registry::IsRegistered(name), qPrintable(name));
        // Neither TVolbaPV nor the base TDataRW may be registered; damagedFile shows that reading
        // TVolbaPV fails as an unknown class.
        QVERIFY(!Registry::IsRegistered(QStringLiteral("TVolbaPV")));
        QVERIFY(!Registry::IsRegistered(QStringLiteral("TDataRW")));
    }

    void recordResets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("orva");
        QTest::addColumn<QList<int>>("orvaValues"); // NumberCard, Numlin, LinkaNaKarte, Zvonenie, Nahravanie
        // Two reset patterns for the line fields: all five at 255, or 2, 3, 4, 5 with Nahravanie
        // at 255.
        const QList<int> none{255, 255, 255, 255, 255};
        const QList<int> single{2, 3, 4, 5, 255};
        // Rows with orva false expect a TParent_Data that is not a TOrvaCard.
        QTest::newRow("TParent_Data") << "TParent_Data" << false << QList<int>{};
        QTest::newRow("TOrvaCard") << "TOrvaCard" << true << none;
        QTest::newRow("TJednoucastnicke") << "TJednoucastnicke" << true << single;
        QTest::newRow("TAUT") << "TAUT" << true << single;
        QTest::newRow("TISDN") << "TISDN" << true << single;
        QTest::newRow("TMB") << "TMB" << true << single;
        QTest::newRow("TPPT") << "TPPT" << true << single;
        QTest::newRow("TRDZ") << "TRDZ" << true << none;
        QTest::newRow("TDRAH") << "TDRAH" << true << none;
        QTest::newRow("TKamera") << "TKamera" << false << QList<int>{};
        QTest::newRow("TPevnaMB") << "TPevnaMB" << false << QList<int>{};
    }
    void recordResets()
    {
        QFETCH(QString, name);
        QFETCH(bool, orva);
        QFETCH(QList<int>, orvaValues);
        std::unique_ptr<TPersistent> object = Registry::Create(name);
        auto *p = dynamic_cast<TParent_Data *>(object.get());
        QVERIFY(p);
        // The same checks run before and after Reset, so Reset must restore exactly the state of a
        // new object.
        auto check = [&] {
            QCOMPARE(p->CisloPultu, 255);
            QCOMPARE(p->CisloTlacidla, 255);
            QCOMPARE(p->ColorText, 0);
            QCOMPARE(p->ColotTlacidlo, 0);
            QVERIFY(p->Popis.isEmpty() && p->PomPopis.isEmpty());
            QVERIFY(p->Pole1 && p->Pole2);
            auto *o = dynamic_cast<TOrvaCard *>(p);
            QCOMPARE(o != nullptr, orva);
            if (o)
                QCOMPARE((QList<int>{o->NumberCard, o->Numlin, o->LinkaNaKarte, o->Zvonenie, o->Nahravanie}),
                         orvaValues);
        };
        check();
        QCOMPARE(p->Pole1->Count(), 0);
        // Every field is changed and both byte lists are filled, so that Reset has something to
        // undo.
        p->SetData(1, 2, 3, QStringLiteral("a"), QStringLiteral("b"), "\x05", "\x06\x07", 4);
        if (auto *o = dynamic_cast<TOrvaCard *>(p))
            o->NumberCard = o->Numlin = o->LinkaNaKarte = o->Zvonenie = o->Nahravanie = 9;
        // Reset restores the numbers and texts but, as checked below, leaves the items of the byte
        // lists.
        p->Reset();
        check();
        // The byte lists keep their items.
        QCOMPARE(p->Pole1->Bytes(), QByteArray("\x05"));
        QCOMPARE(p->Pole2->Bytes(), QByteArray("\x06\x07"));
    }

    void boardPositionWord_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("etaz");
        QTest::addColumn<QString>("prepojka");
        // Below slot 16 the word is 0xFF00 + 16·s, from 16 on 0x0100 + 16·(s−16). Etaz is the high
        // byte, and the second hex digit n gives Prepojka "L"+n below 8, otherwise "H"+(n−8): slot
        // 28 → 0x01C0 → H4.
        QTest::newRow("0") << 0 << 0xFF00 << 0xFF << "L0";
        QTest::newRow("3") << 3 << 0xFF30 << 0xFF << "L3";
        QTest::newRow("7") << 7 << 0xFF70 << 0xFF << "L7";
        QTest::newRow("8") << 8 << 0xFF80 << 0xFF << "H0";
        QTest::newRow("15") << 15 << 0xFFF0 << 0xFF << "H7";
        QTest::newRow("16") << 16 << 0x0100 << 0x01 << "L0";
        QTest::newRow("24") << 24 << 0x0180 << 0x01 << "H0";
        QTest::newRow("28") << 28 << 0x01C0 << 0x01 << "H4";
        QTest::newRow("31") << 31 << 0x01F0 << 0x01 << "H7";
    }
    void boardPositionWord()
    {
        QFETCH(int, slot);
        QFETCH(int, word);
        QFETCH(int, etaz);
        QFETCH(QString, prepojka);
        // The result is empty for slots that have no word, so it is checked before it is
        // dereferenced.
        const auto w = BoardPositionWord(slot);
        QVERIFY(w);
        QCOMPARE(int(*w), word);
        TCard card;
        // A card built from the word must give back Etaz, Prepojka and the code unchanged.
        card.SetData(*w, 7);
        QCOMPARE(int(card.Etaz()), etaz);
        QCOMPARE(card.Prepojka(), prepojka);
        QCOMPARE(int(card.KodDosky()), 7);
    }

    // No slot's word wraps onto another's, and nothing outside 0..31 has one.
    void boardPositionWordsDistinct()
    {
        QSet<int> seen;
        // Every slot below BoardCount has a word, so it is dereferenced unchecked; the set would
        // end up smaller if two slots shared a word.
        for (int s = 0; s < BoardCount; ++s)
            seen.insert(*BoardPositionWord(s));
        QCOMPARE(seen.size(), BoardCount);
        QVERIFY(!BoardPositionWord(-1));
        QVERIFY(!BoardPositionWord(32));
        QVERIFY(!BoardPositionWord(255));
    }

    void recordClassName_data()
    {
        QTest::addColumn<QString>("cardType");
        QTest::addColumn<QString>("recordClass");
        // The mapping goes type by type: AUT3 and MB5 lose their digit, while UB5 and RDZ2 keep
        // it. An empty result means no key record; Verzia, Card and ZOZ name records of other
        // kinds and must not map.
        QTest::newRow("AUT3") << "AUT3"
                              << "TAUT";
        QTest::newRow("MB5") << "MB5"
                             << "TMB";
        QTest::newRow("UB5") << "UB5"
                             << "TUB5";
        QTest::newRow("RDZ2") << "RDZ2"
                              << "TRDZ2";
        QTest::newRow("SLDS4") << "SLDS4"
                               << "TSLDS";
        QTest::newRow("Kamera") << "Kamera"
                                << "TKamera";
        QTest::newRow("Parent_Data") << "Parent_Data"
                                     << "TParent_Data";
        QTest::newRow("UL10") << "UL10"
                              << "";
        QTest::newRow("4W5") << "4W5"
                             << "";
        QTest::newRow("VolbaPV") << "VolbaPV"
                                 << "";
        QTest::newRow("version record") << "Verzia"
                                        << "";
        QTest::newRow("board record") << "Card"
                                      << "";
        QTest::newRow("board-type list") << "ZOZ"
                                         << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void recordClassName()
    {
        QFETCH(QString, cardType);
        QFETCH(QString, recordClass);
        QCOMPARE(ExportRecordClassName(cardType), recordClass);
    }

    void cardTypeName_data()
    {
        QTest::addColumn<QString>("meno");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("name");
        // The type name comes from the slot's Meno without its leading T and without a trailing
        // "Card": TUL10Card → UL10.
        QTest::newRow("TUL10Card") << "TUL10Card" << true << "UL10";
        QTest::newRow("TMB5") << "TMB5" << true << "MB5";
        QTest::newRow("TAUT3") << "TAUT3" << true << "AUT3";
        QTest::newRow("invalid slot") << "TAUT3" << false << "";
        QTest::newRow("no card") << "" << true << "";
    }
    void cardTypeName()
    {
        QFETCH(QString, meno);
        QFETCH(bool, valid);
        QFETCH(QString, name);
        TAPult cfg;
        cfg.SlotyDosiek[6].Meno = meno;
        // The predicate decides validity, so an invalid slot gives an empty name even with a card
        // in it; slots 255 and -1 give an empty name whatever the predicate says.
        QCOMPARE(ExportCardTypeName(cfg, 6, [&](int s) { return valid && s == 6; }), name);
        QCOMPARE(ExportCardTypeName(cfg, 255, [](int) { return true; }), QString());
        QCOMPARE(ExportCardTypeName(cfg, -1, [](int) { return true; }), QString());
    }

    // Without consoles: the version record and one board record per valid slot.
    void withoutConsoles()
    {
        TAPult cfg;
        cfg.SlotyDosiek[0] = {QStringLiteral("TUL10"), 71};
        cfg.SlotyDosiek[3] = {QStringLiteral("TAUT3"), 16};
        cfg.SlotyDosiek[13] = {QStringLiteral("TMB5"), 5}; // not valid: left out
        cfg.SlotyDosiek[7].Kod = 99;                       // no card name: code 255
        const auto valid = [](int s) { return s >= 0 && s < 13; };
        auto list = BuildExportList(cfg, valid, QTime(8, 0));
        // The version record plus one board record for each of slots 0..12.
        QCOMPARE(list->Count(), 1 + 13);
        // 8:00 is 8/24 of a day, about 0.3333, and the version flag is 1.
        QCOMPARE(dumpRecord(*list->Items(0)), QStringLiteral("TVerzia|V1.0|%1|1").arg(8 / 24.0, 0, 'g', 17));
        for (int s = 0; s < 13; ++s) {
            const int code = s == 0 ? 71 : s == 3 ? 16 : 255;
            // Slot 12, for example, gives the word ffc0.
            QCOMPARE(dumpRecord(*list->Items(1 + s)),
                     QStringLiteral("TCard|%1|%2").arg(0xFF00 + 16 * s, 0, 16).arg(code));
        }
    }

    // Which key becomes which record.
    void keySelection_data()
    {
        QTest::addColumn<QString>("meno");
        QTest::addColumn<bool>("slotValid");
        QTest::addColumn<int>("typPultu");
        QTest::addColumn<int>("obsluha");
        QTest::addColumn<QString>("recordClass");
        QTest::addColumn<bool>("orva");
        // Columns: card name in slot 7, whether slot 7 is valid, TypPultu of console 1, its key
        // handling, the expected record class (empty for none), and whether that record is a
        // TOrvaCard.
        QTest::newRow("AUT3") << "TAUT3" << true << 1 << 22 << "TAUT" << true;
        QTest::newRow("MB5") << "TMB5" << true << 2 << 2 << "TMB" << true;
        QTest::newRow("UB5") << "TUB5" << true << 1 << 26 << "TUB5" << true;
        QTest::newRow("RDZ") << "TRDZ" << true << 1 << 22 << "TRDZ" << true;
        QTest::newRow("Kamera") << "TKamera" << true << 1 << 22 << "TKamera" << false;
        QTest::newRow("Konferencia") << "TKonferencia" << true << 1 << 27 << "TKonferencia" << false;
        QTest::newRow("VolnaAUT2") << "TVolnaAUT2" << true << 1 << 3 << "TVolnaAUT" << false;
        QTest::newRow("UL10 card") << "TUL10Card" << true << 1 << 22 << "" << false;
        QTest::newRow("UL10") << "TUL10" << true << 1 << 22 << "" << false;
        QTest::newRow("version name") << "TVerzia" << true << 1 << 22 << "" << false;
        QTest::newRow("board-type list") << "TZOZ" << true << 1 << 22 << "" << false;
        QTest::newRow("no card") << "" << true << 1 << 22 << "" << false;
        QTest::newRow("slot not valid") << "TAUT3" << false << 1 << 22 << "" << false;
        QTest::newRow("console not connected") << "TAUT3" << true << 0 << 22 << "" << false;
        QTest::newRow("key handling 1") << "TAUT3" << true << 1 << 1 << "" << false;
    }
    void keySelection()
    {
        QFETCH(QString, meno);
        QFETCH(bool, slotValid);
        QFETCH(int, typPultu);
        QFETCH(int, obsluha);
        QFETCH(QString, recordClass);
        QFETCH(bool, orva);
        TAPult cfg;
        cfg.PocetPultov = 2;
        cfg.SlotyDosiek[7] = {meno, 33};
        // Both consoles carry the same key 42 on slot 7, but console 0 keeps TypPultu 0, so only
        // console 1 may give a record; a record from console 0 would break the count or the
        // CisloPultu check.
        for (int c = 0; c < 2; ++c) {
            cfg.Pulty[c] = std::make_unique<TPult>();
            cfg.Pulty[c]->TypPultu = Byte(c == 1 ? typPultu : 0);
            auto key = fixture::BoundKey(QStringLiteral("K"), 7, 5, 255, 33, 44);
            key->ObsluhaKlavesy = Byte(obsluha);
            cfg.Pulty[c]->Klavesy[42] = std::move(key);
        }
        // Slot 0 is always valid but has no card, so it adds a board record and no key.
        const auto valid = [&](int s) { return s == 7 ? slotValid : s == 0; };
        auto list = BuildExportList(cfg, valid, QTime(0, 0));
        // There is one board record per valid slot, whether or not the slot has a card.
        const int boards = slotValid ? 2 : 1;
        QCOMPARE(list->Count(), 1 + boards + (recordClass.isEmpty() ? 0 : 1));
        if (recordClass.isEmpty())
            return;
        // Key records follow the board records, so the only key record is the last item.
        auto *record = dynamic_cast<TParent_Data *>(list->Items(list->Count() - 1));
        QVERIFY(record);
        QCOMPARE(record->ClassName(), recordClass);
        QCOMPARE(record->CisloPultu, 1);
        QCOMPARE(record->CisloTlacidla, 42);
        auto *o = dynamic_cast<TOrvaCard *>(record);
        QCOMPARE(o != nullptr, orva);
        if (o)
            QCOMPARE((QList<int>{o->NumberCard, o->Numlin, o->LinkaNaKarte, o->Zvonenie, o->Nahravanie}),
                     (QList<int>{7, 44, 5, 1, 1}));
    }

    void keyRecordFields()
    {
        auto cfg = goldenFixture();
        auto list = BuildExportList(*cfg, goldenSlotValid, QTime(1, 2, 3));
        const QStringList dump = dumpList(*list);
        // Version, eight boards (slots 0..6 and 16) and five keys; key 15 is left out because of
        // its key handling 1.
        QCOMPARE(dump.size(), 1 + 8 + 5);
        QCOMPARE(dump.last(),
                 QStringLiteral("TAUT|1|200|10|2|Ťahač|Hint Ťahač|010203c8|c809080706|3|130|4|1|1"));
        // Index 11 is the third key record after the version and the eight boards: the camera
        // record, with only the TParent_Data fields (0d is key 13).
        QCOMPARE(dump.at(11), QStringLiteral("TKamera|0|13|10|2|Kamera 1|Hint Kamera 1|0102030d|0d09080706"));
        QCOMPARE(
            dump.at(12),
            QStringLiteral("TISDN|0|14|10|2|Rozšírenie|Hint Rozšírenie|0102030e|0e09080706|16|10|3|1|1"));
    }

    void goldenBytesOfFixture()
    {
        fixture::RecordingReporter reporter;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("export.cfn"));
        auto cfg = goldenFixture();
        // fixedClock fixes the version date, so the file must equal goldenBytes exactly.
        const TExportResult r = ExportConfiguration(*cfg, file, goldenSlotValid, fixedClock);
        QVERIFY2(r.Ok, qPrintable(r.ErrorText));
        QVERIFY(r.ErrorText.isEmpty());
        const QByteArray written = readFile(file);
        // The start spelt out byte by byte: signature, list, the version record
        // with 13:45:30.250 as a date, the first board record.
        const QByteArray start = hex("54 50 46 30 01"
                                     "06 07 54 56 65 72 7A 69 61 06 04 56 31 2E 30"
                                     "11 B6 55 4A 94 33 58 E2 3F"
                                     "06 05 54 43 61 72 64 04 00 FF 00 00 02 47");
        // Compared as spaced hex so a failure prints readable bytes. This start does not go
        // through Expected, so it also checks the encoder itself.
        QCOMPARE(written.left(start.size()).toHex(' '), start.toHex(' '));
        const QByteArray golden = goldenBytes();
        // On a mismatch, report the first differing offset, both sizes and 12 bytes from there on
        // each side, rather than two long dumps.
        if (written != golden) {
            qsizetype at = 0;
            while (at < written.size() && at < golden.size() && written[at] == golden[at])
                ++at;
            QFAIL(qPrintable(QStringLiteral("first difference at byte %1 of %2/%3: %4 / %5")
                                 .arg(at)
                                 .arg(written.size())
                                 .arg(golden.size())
                                 .arg(QString::fromLatin1(written.mid(at, 12).toHex(' ')),
                                      QString::fromLatin1(golden.mid(at, 12).toHex(' ')))));
        }
        // Only the target is left: no temporary or backup file beside it.
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("export.cfn")});
        // A successful export reports nothing.
        QVERIFY(reporter.reports.isEmpty());
    }

    // Read back, the file gives the fixture's records; written again, the same bytes.
    void roundTrip()
    {
        fixture::RecordingReporter reporter;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("golden.cfn"));
        writeFile(file, goldenBytes());
        TListOrva read;
        QString error;
        QVERIFY2(read.LoadFromFile(file, &error), qPrintable(error));
        auto cfg = goldenFixture();
        // Built with the same time of day, so the version dates agree.
        auto built = BuildExportList(*cfg, goldenSlotValid, fixedNow.time());
        QCOMPARE(dumpList(read), dumpList(*built));
        // The read version record keeps its flag set, which the dump also shows as 1.
        QVERIFY(static_cast<TVerzia *>(read.Items(0))->VerziaFlag);

        TWriter again;
        // Writing the read list again must reproduce the file byte for byte: reading loses no
        // field and writing picks the same forms.
        QVERIFY(read.WriteData(again));
        QCOMPARE(again.Data(), goldenBytes());
        QVERIFY(reporter.reports.isEmpty());
    }

    void emptyAndFailingLists()
    {
        QTemporaryDir dir;
        TListOrva empty;
        TWriter w;
        // An empty list counts as a failure, yet the writer still emits the signature, the list
        // begin and the list end.
        QVERIFY(!empty.WriteData(w));
        QCOMPARE(w.Data(), QByteArray("TPF0\x01\x00", 6));
        const QString file = dir.filePath(QStringLiteral("empty.cfn"));
        QString error;
        // Saving refuses an empty list without creating a file, and the message names the file and
        // the reason.
        QVERIFY(!empty.SaveToFile(file, &error));
        QVERIFY2(error.contains(file) && error.contains(QStringLiteral("empty")), qPrintable(error));
        QVERIFY(!QFile::exists(file));

        // The first record that fails stops the writing without the list end.
        TListOrva failing;
        auto card = std::make_unique<TCard>();
        card->SetData(0xFF00, 5);
        failing.Add(std::move(card));
        failing.Add(std::make_unique<TFailingRecord>());
        // Never written: the failing record stops the writing first.
        failing.Add(std::make_unique<TVerzia>(QTime(1, 0)));
        TWriter w2;
        QVERIFY(!failing.WriteData(w2));
        // The output ends with TFailingRecord's class name and its integer 02 01, and no list-end
        // byte follows.
        QCOMPARE(w2.Data(), QByteArray("TPF0\x01") + hex("06 05") + "TCard" + hex("04 00 FF 00 00 02 05") +
                                hex("06 0E") + "TFailingRecord" + hex("02 01"));
        const QString old = dir.filePath(QStringLiteral("old.cfn"));
        writeFile(old, "old contents");
        // A failed save leaves the existing file's contents as they were and adds no stray file.
        QVERIFY(!failing.SaveToFile(old, &error));
        QCOMPARE(readFile(old), QByteArray("old contents"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("old.cfn")});
    }

    // A target that cannot be written: failure with the file and the reason, no
    // new or partial file, an old file unchanged, nothing left beside it.
    void failingTarget_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only folder") << "read-only";
        QTest::newRow("read-only folder, old file") << "read-only old";
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("target is a folder") << "folder";
        QTest::newRow("write fails midway, old file") << "midway";
    }
    void failingTarget()
    {
        QFETCH(QString, kind);
        fixture::RecordingReporter reporter;
        QTemporaryDir dir;
        // Others get read and search rights on the parent, so the unprivileged user can reach the
        // target folder; otherwise every case would fail on the path instead of on the target.
        QFile::setPermissions(dir.path(),
                              QFile::permissions(dir.path()) | QFile::ReadOther | QFile::ExeOther);
        const QString folder = dir.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkdir(folder));
        QString file = folder + QStringLiteral("/export.cfn");
        const QByteArray oldContents("old export");
        QStringList before;
        // "read-only old" and "midway" start with an old file that must survive the failed export.
        if (kind.endsWith(QLatin1String("old")) || kind == QLatin1String("midway")) {
            writeFile(file, oldContents);
            before << QStringLiteral("export.cfn");
        }
        if (kind == QLatin1String("missing"))
            file = folder + QStringLiteral("/missing/export.cfn");
        // A folder stands where the file should go; the export must fail and leave the folder in
        // place.
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(file));
            before << QStringLiteral("export.cfn");
        }
        if (kind.startsWith(QLatin1String("read-only"))) {
            // The folder loses every write right but keeps read and search rights, so the old file
            // can still be listed and read afterwards.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                      QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
            // If the probe file can still be created, the export would not fail as intended, so
            // the case is skipped.
            if (canCreateIn(folder))
                QSKIP("folder permissions do not bind this user");
        }

        auto cfg = goldenFixture();
        TExportResult r;
        if (kind.startsWith(QLatin1String("read-only"))) {
            // The user switch covers only the export; setup and checks run with the test's own
            // rights.
            Unprivileged guard;
            r = ExportConfiguration(*cfg, file, goldenSlotValid, fixedClock);
        } else if (kind == QLatin1String("midway")) {
            // 100 bytes is less than the golden file, so writing stops midway while the old file
            // must stay as it was.
            FileSizeLimit limit(100);
            QVERIFY(limit.ok());
            r = ExportConfiguration(*cfg, file, goldenSlotValid, fixedClock);
        } else {
            r = ExportConfiguration(*cfg, file, goldenSlotValid, fixedClock);
        }
        // Write rights come back so the folder can be listed and the temporary directory can be
        // removed.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QVERIFY(!r.Ok);
        // The message must be the file name, ": " and a nonempty reason; "Unknown error" would
        // mean no system reason was found.
        QVERIFY2(r.ErrorText.startsWith(file + QStringLiteral(": ")), qPrintable(r.ErrorText));
        QVERIFY2(r.ErrorText.size() > file.size() + 2, qPrintable(r.ErrorText));
        QVERIFY2(!r.ErrorText.contains(QStringLiteral("Unknown error")), qPrintable(r.ErrorText));
        // The folder must hold exactly what the setup created.
        QCOMPARE(entries(folder), before);
        if (kind.endsWith(QLatin1String("old")) || kind == QLatin1String("midway"))
            QCOMPARE(readFile(file), oldContents);
        QVERIFY(reporter.reports.isEmpty());
    }

    // The command asks with text 229 and tries again on Yes.
    void retryQuestion()
    {
        // Text 229 must exist, otherwise the expected question would be empty and the comparison
        // meaningless.
        QVERIFY(!LoadStrDll(ExportRetryText).isEmpty());
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("later"));
        const QString file = folder + QStringLiteral("/export.cfn");
        auto cfg = goldenFixture();
        const QString question =
            LoadStrDll(ExportRetryText)
                .replace(QStringLiteral("%s"), file + QStringLiteral(" (No such file or directory)"));

        QStringList asked;
        // On No, the command asks once and returns the failure.
        TExportResult r = RunExportCommand(
            *cfg, file, goldenSlotValid,
            [&](const QString &q) {
                asked << q;
                return false;
            },
            fixedClock);
        QVERIFY(!r.Ok);
        QVERIFY(r.ErrorText.startsWith(file));
        QCOMPARE(asked, QStringList{question});
        QVERIFY(!QFile::exists(file));

        asked.clear();
        // The first Yes retries while the folder is still missing, so the command asks again.
        // Because of the short-circuit, mkdir runs only at the second answer, which creates the
        // folder and says Yes, so the third attempt succeeds.
        r = RunExportCommand(
            *cfg, file, goldenSlotValid,
            [&](const QString &q) {
                asked << q;
                return asked.size() < 2 || QDir().mkdir(folder);
            },
            fixedClock);
        QVERIFY2(r.Ok, qPrintable(r.ErrorText));
        QVERIFY(r.ErrorText.isEmpty());
        QCOMPARE(asked, (QStringList{question, question}));
        // The retried export writes the golden bytes.
        QCOMPARE(readFile(file), goldenBytes());
    }

    void proposedFileName_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("proposed");
        // Only the part after the last dot of the file name is replaced by .cfn, .cfn is added
        // when the name has no dot, a dot in a folder does not count, and an empty project gives
        // an empty proposal.
        QTest::newRow("orv") << "/data/Zilina.orv"
                             << "/data/Zilina.cfn";
        QTest::newRow("two dots") << "/data/a.b.orv"
                                  << "/data/a.b.cfn";
        QTest::newRow("no extension") << "/data/Zilina"
                                      << "/data/Zilina.cfn";
        QTest::newRow("dot in folder") << "/da.ta/Zilina"
                                       << "/da.ta/Zilina.cfn";
        QTest::newRow("empty") << ""
                               << "";
    }
    void proposedFileName()
    {
        QFETCH(QString, project);
        QFETCH(QString, proposed);
        QCOMPARE(ExportProposedFileName(project), proposed);
    }

    // Damaged files: each fails with its reason, and the list keeps what it held.
    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("reason");
        // Cases are cut from the golden bytes or made of the signature and list begin followed by
        // a hand-written record.
        const QByteArray g = goldenBytes();
        const QByteArray head = QByteArray("TPF0\x01");
        QTest::newRow("empty file") << QByteArray() << "signature: the data ends after 0 of 4";
        QTest::newRow("wrong signature") << QByteArray("TPF1") + g.mid(4) << "signature is not";
        // Without the list-begin byte, the version record's string tag stands where the list begin
        // is expected.
        QTest::newRow("no list") << QByteArray("TPF0") + g.mid(5) << "expected a list begin";
        QTest::newRow("unknown class")
            << head + hex("06 04") + "TFOO" + hex("00") << "unknown record class \"TFOO\"";
        QTest::newRow("unregistered TVolbaPV") << head + hex("06 08") + "TVolbaPV"
                                               << "unknown record class";
        QTest::newRow("not a record class")
            << head + hex("06 04") + "TZOZ" + hex("00") << "\"TZOZ\" is not a record";
        QTest::newRow("class name not a string") << head + hex("02 05 00") << "class name: expected a string";
        // The word comes as i32 with the value 65536, beyond 16 bits; the record starts at byte 5,
        // after the signature and the list begin.
        QTest::newRow("board word too large")
            << head + hex("06 05") + "TCard" + hex("04 00 00 01 00 02 01 00")
            << "record TCard from byte 5: TCard position word: the value 65536";
        QTest::newRow("board code too large")
            << head + hex("06 05") + "TCard" + hex("04 00 FF 00 00 03 00 01 00")
            << "KodDosky: the value 256 is outside 0..255";
        // Popis comes in the long form with a length of 2147483647 while only 2 bytes remain, so
        // the reader must check the length against the data that is left.
        QTest::newRow("Popis oversized")
            << head + hex("06 04") + "TAUT" + hex("02 00 02 01 02 0A 02 02 0C FF FF FF 7F 41 42")
            << "Popis: string length 2147483647 runs past the end of the data (2 bytes left)";
        QTest::newRow("byte list oversized")
            << head + hex("06 04") + "TAUT" +
                   hex("02 00 02 01 02 0A 02 02 06 00 06 00 04 FF FF FF 7F 06 01 01")
            << "byte list count 2147483647 runs past";
        QTest::newRow("byte list negative")
            << head + hex("06 04") + "TAUT" + hex("02 00 02 01 02 0A 02 02 06 00 06 00 02 FF")
            << "-1 is outside";
        QTest::newRow("byte list item too long")
            << head + hex("06 04") + "TAUT" + hex("02 00 02 01 02 0A 02 02 06 00 06 00 02 01 06 02 41 42")
            << "byte list item: expected one character, found a string of 2";
        // Without the final zero byte the list end is missing.
        QTest::newRow("missing list end") << g.left(g.size() - 1) << "list end: the data ends";
        QTest::newRow("bytes after the list end") << g + hex("00") << "1 bytes follow the list end";
        // Cutting three bytes removes the list end and both bytes of Nahravanie (tag and value),
        // so the data ends exactly where Nahravanie starts.
        QTest::newRow("record cut short") << g.left(g.size() - 3) << "Nahravanie: the data ends after 0 of 1";
    }
    void damagedFile()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, reason);
        fixture::RecordingReporter reporter;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("damaged.cfn"));
        writeFile(file, data);
        TListOrva list;
        // The list is filled first, to show that a failed load leaves its contents.
        list.Add(std::make_unique<TVerzia>(QTime(1, 0)));
        QString error;
        QVERIFY(!list.LoadFromFile(file, &error));
        // The message gives the file and the byte offset before the reason.
        QVERIFY2(error.startsWith(file + QStringLiteral(": byte ")), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.Items(0)->ClassName(), QStringLiteral("TVerzia"));
        QVERIFY(reporter.reports.isEmpty());
    }

    // Another version fails the reading with the system's own message, reported.
    void wrongVersion()
    {
        fixture::RecordingReporter reporter;
        // Only the version text changes and its length stays 4, so the rest of the file is still
        // well formed.
        const QByteArray data = replaced(goldenBytes(), "V1.0", "V2.0");
        TReader r(data, QStringLiteral("v2.cfn"));
        TListOrva list;
        QVERIFY(!list.ReadData(r));
        const QString message = QStringLiteral(
            "Nesprána verzia konfiguračného súboru.Očakavaná verzia V1.0 prečítaná verzia V2.0.");
        // Unlike damaged data, a version mismatch is also reported once, as an error with the same
        // message.
        QVERIFY2(r.ErrorText().contains(message), qPrintable(r.ErrorText()));
        QCOMPARE(reporter.reports.size(), 1);
        QCOMPARE(reporter.reports[0].first, TReportKind::Error);
        QCOMPARE(reporter.reports[0].second, message);
        QCOMPARE(list.Count(), 0);
    }

    // Every prefix of a good file is damaged and reads as such.
    void everyTruncation()
    {
        fixture::RecordingReporter reporter;
        const QByteArray g = goldenBytes();
        // n goes up to size−1, so every strict prefix, the empty one included, is tried; none may
        // read, and none may report.
        for (qsizetype n = 0; n < g.size(); ++n) {
            TReader r(g.left(n), QStringLiteral("cut.cfn"));
            TListOrva list;
            QVERIFY2(!list.ReadData(r), qPrintable(QStringLiteral("prefix %1 read").arg(n)));
            QVERIFY(r.ErrorText().startsWith(QStringLiteral("cut.cfn: byte ")));
        }
        QVERIFY(reporter.reports.isEmpty());
    }

    // Random damage to a good file reads or fails cleanly (the sanitizers watch).
    void randomDamage()
    {
        fixture::RecordingReporter reporter;
        const QByteArray g = goldenBytes();
        // A fixed seed makes the damage the same on every run, so a failure can be reproduced.
        QRandomGenerator random(20240517);
        int failed = 0;
        for (int i = 0; i < 3000; ++i) {
            QByteArray d = g;
            // Each copy gets one to four edits: overwrite a byte, remove 1 to 8 bytes, or insert a
            // random byte.
            const int changes = 1 + int(random.bounded(4));
            for (int c = 0; c < changes; ++c) {
                const qsizetype at = qsizetype(random.bounded(quint32(d.size())));
                switch (random.bounded(3)) {
                case 0:
                    d[at] = char(random.bounded(256));
                    break;
                case 1:
                    d.remove(at, 1 + qsizetype(random.bounded(8)));
                    break;
                default:
                    d.insert(at, char(random.bounded(256)));
                }
            }
            // No file name is given here; a failure must still produce an error text.
            TReader r(d);
            TListOrva list;
            if (!list.ReadData(r)) {
                ++failed;
                QVERIFY(!r.ErrorText().isEmpty());
            }
        }
        // Some of the damage must make reading fail; a reader that accepted everything would fail
        // this check.
        QVERIFY(failed > 0);
    }

    void tooLargeFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("large.cfn"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One byte over the limit. resize makes the file without writing its bytes, so file
            // systems with sparse files spend no space on it.
            QVERIFY(f.resize(TListOrva::MaxFileSize + 1)); // sparse
        }
        TListOrva list;
        QString error;
        QVERIFY(!list.LoadFromFile(file, &error));
        QVERIFY2(error.contains(QStringLiteral("too large")), qPrintable(error));
        // A missing file also fails, with its path and a reason.
        QVERIFY(!list.LoadFromFile(dir.filePath(QStringLiteral("none.cfn")), &error));
        QVERIFY2(error.startsWith(dir.filePath(QStringLiteral("none.cfn")) + QStringLiteral(": ")),
                 qPrintable(error));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestExport)
#include "test_export.moc"
