/*
 * Turns one console's part of a system image into the configuration model: console, keys, boards,
 * lines, extended lines and phone book. ImageToModel builds one Converter per call, and Run calls
 * the steps in a fixed order. prepareConfiguration must come first because it sets cfg and pult.
 * Then every key record is converted, the phone book and report follow, and line flags are read
 * only when report finds no board mismatch. State such as boardError, the rejected and adopted
 * slot names and the caller's unconfigured counter builds up across keys, so report sees the whole
 * console.
 */
#include "records/imagetomodel.h"

#include <QStringList>

#include <algorithm>

#include "cardpack/dll_load.h"
#include "cardpack/konstkarty.h"
#include "model/cardqueries.h"
#include "model/conversions.h"
#include "model/objekty.h"
#include "platform/codepage.h"
#include "records/systemimage.h"

namespace
{

// Marks an empty byte throughout the image, and an unknown position in Place.
constexpr Byte None = 0xFF;
// A key carrying this board code gets no place in derivePlace.
constexpr Byte ConsoleBoardCode = 0xAA;
constexpr int ImageKeyLimit = 192;  // keys from address 224 on are not the system's
constexpr int RecordKeyLimit = 223; // a PC console record holds keys 0 to 222
constexpr int KeyNameMax = 31;
const QString Orst0 = QStringLiteral("ORST0");

// Two uppercase hex digits, e.g. 10 gives "0A".
QString hex2(Byte b)
{
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// GetTypLinName's second out value is not used here.
QString typeName(TCardOld &card, Byte index)
{
    Byte ignored = 255;
    return card.GetTypLinName(index, ignored);
}

// The type name of the line's current type.
QString lineTypeName(TCardOld &card, Byte line)
{
    return typeName(card, card.GetTypLinNum(card.GetNameLin(line)));
}

// "TXyzCard" gives "TXyz"; a name without "Card" is returned whole.
QString cutBeforeCard(const QString &name)
{
    const int at = name.indexOf(QStringLiteral("Card"));
    return at >= 0 ? name.left(at) : name;
}

// "AB  " gives "AB"; a name of only spaces becomes empty.
QByteArray trimTrailingSpaces(QByteArray bytes)
{
    while (!bytes.isEmpty() && bytes.back() == ' ')
        bytes.chop(1);
    return bytes;
}

// Converts one console per instance; Run is its only entry and is meant to be called once.
class Converter
{
public:
    // unconfigured is the caller's counter by reference: keys are added to it, never reset, and
    // report reads its total.
    Converter(TImageToModelContext &c, int console, bool fromSystem, int &unconfigured, int keyLimit)
        : ctx(c), image(c.Image), list(c.List), cards(c.Cards), log(c.Log), console(console),
          fromSystem(fromSystem), unconfigured(unconfigured), keyLimit(keyLimit)
    {
    }

    bool Run();

private:
    // A key's derived position; None in p, q or e means that part is unknown.
    struct Place {
        Byte p = None;        // board slot
        Byte q = None;        // line on the board
        Byte e = None;        // extended line of the line
        bool fyzKont = true;  // the key's board is the one in its slot
        TCardOld *card = nullptr;
    };

    void prepareConfiguration();
    void readFunctionNumber();
    void convertKey(int k);
    Place derivePlace(Byte n, Byte code);
    void checkBoard(int k, Place &place, Byte code, Byte subscriberEntry, Byte n);
    int uniEntryOf(Byte n) const;
    void takeLineType(const Place &place, Byte n);
    void adoptBoard(Place &place, Byte code);
    void traceUnconfigured(int k, const Place &place, bool linOK, bool skVolOK, bool vynim, Byte lineEntry,
                           Byte subscriberEntry);
    void replaceKeyEntries(int k, const Place &place, Byte lineEntry, Byte subscriberEntry);
    void takeKeyValues(int k, TKlavesa &key, const Place &place, Byte n, bool placed);
    void takeUniValues(TKlavesa &key, Byte n);
    void completeModel(int k, TKlavesa &key, const Place &place);
    void readPhoneBook();
    bool report();
    void readLineFlags();

    QString posName(Byte p) const { return p < BoardCount ? LinePosName(p) : QString(); }
    // Console type 2 uses OEM text, others CP1250; keyBytes is the reverse, so a name written by
    // replaceKeyEntries reads back the same way.
    QString keyText(const QByteArray &bytes) const
    {
        return pult->TypPultu == 2 ? OemToAnsiText(bytes) : platform::FromCp1250(bytes);
    }
    QByteArray keyBytes(const QString &text) const
    {
        return pult->TypPultu == 2 ? AnsiToOemText(text) : platform::ToCp1250(text);
    }

    TImageToModelContext &ctx;
    TSystemImage &image;
    TZoznam &list;
    TCardSlots &cards;
    TConversionLog &log;
    const int console;
    const bool fromSystem;
    int &unconfigured;
    const int keyLimit; // keys from here on stay unconfigured

    // Both are set by prepareConfiguration, which Run calls before anything else uses them.
    TAPult *cfg = nullptr;
    TPult *pult = nullptr;
    Byte listType = 0;
    // Set by checkBoard on any board-code mismatch; report then returns false and the conversion
    // fails.
    bool boardError = false;
    // The full slot and key code tables are traced for the first mismatch only; later ones trace
    // one line each.
    bool mismatchTraced = false;
    QStringList rejected;
    QStringList adopted;
};

bool Converter::Run()
{
    prepareConfiguration();
    readFunctionNumber();

    // Every key slot is created and reset first, so keys at or past keyLimit stay reset.
    for (auto &key : pult->Klavesy) {
        if (!key)
            key = std::make_unique<TKlavesa>();
        key->Reset();
    }
    for (int k = 0; k < keyLimit; ++k)
        convertKey(k);

    readPhoneBook();
    if (!report())
        return false;
    readLineFlags();
    return true;
}

void Converter::prepareConfiguration()
{
    if (!ctx.Config.Get())
        ctx.Config.Set(new TAPult(ctx.ProgramPath));
    cfg = ctx.Config.Get();
    listType = list.GetType();
    cfg->TypDosiek = listType & 1;
    cfg->TypNumlinov = list.TypNumlin();
    // A console outside the count would be left out of every later loop.
    cfg->PocetPultov = std::max(cfg->PocetPultov, console + 1);

    // Type and screen count come from the image only when the console is new; an existing one
    // keeps its own.
    auto &place = cfg->Pulty[console];
    if (!place) {
        place = std::make_unique<TPult>();
        place->TypPultu = image.ConsoleType(console);
        place->PocetObrazoviek = image.ScreenCount(console);
    }
    pult = place.get();
}

void Converter::readFunctionNumber()
{
    // The number is the image's: an older text would otherwise be extended.
    QString number;
    // Bytes 0x12, 0x34, 0xF0 give "1234F0", cut at the first 'F' to "1234"; None bytes are
    // skipped.
    for (Byte b : image.GsmrFunction(console))
        if (b != None)
            number += hex2(b);
    const int end = number.indexOf(QLatin1Char('F'));
    if (end >= 0)
        number.truncate(end);
    pult->FNGSMR = number;
}

Converter::Place Converter::derivePlace(Byte n, Byte code)
{
    Place place;
    if (n == None || code == None || code == ConsoleBoardCode)
        return place;
    if (cfg->TypNumlinov == 1) {
        // A line number past the UNI table names no entry: no position.
        if (n >= img::UniCount)
            return place;
        const auto u = image.UniEntry(n);
        const int base = u[img::UeSlotKind] == img::UeExtensionSlot ? 16 : 0;
        place.p = u[img::UePosition] == None ? None : Byte(base + (u[img::UePosition] >> 4));
        place.q = u[img::UeLinePos];
    } else {
        place.p = n / 5;
        place.q = n % 5;
    }
    // Positions past the model's arrays are no positions.
    if (place.p >= BoardCount)
        place.p = None;
    if (place.q >= LineCount)
        place.q = None;
    return place;
}

void Converter::checkBoard(int k, Place &place, Byte code, Byte subscriberEntry, Byte n)
{
    const Byte p = place.p;
    TSlotEntry &slot = cfg->SlotyDosiek[p];
    const Byte slotCode = slot.Kod;
    // A slot still empty accepts the key's board; fyzKont false means the key belongs to another
    // board than the one recorded.
    place.fyzKont = slotCode == code || slotCode == None;

    // Codes differing only in the slot's low bit are no mismatch: slot 0x21 and code 0x20 give
    // fyzKont false but no error.
    const bool mismatch = slotCode != None && slotCode != code && (slotCode & 0xFE) != code;
    if (mismatch) {
        if (!mismatchTraced) {
            mismatchTraced = true;
            QStringList slotCodes;
            for (const TSlotEntry &s : cfg->SlotyDosiek)
                slotCodes << hex2(s.Kod);
            log.TraceLine(QStringLiteral("ZozDosiek[pd].Kody=[$") + slotCodes.join(QStringLiteral(", $")) +
                          QStringLiteral("]"));
            QStringList codes;
            for (int i = 0; i < img::KeyCount; ++i)
                codes << hex2(image.KeyRecord(i)[img::KrKodDosky]);
            log.TraceLine(QStringLiteral("p.Data[i].KodDosky=[$") + codes.join(QStringLiteral(", $")) +
                          QStringLiteral("]"));
        }
        log.TraceLine(QStringLiteral("pd=%1 [$%2]; i=%3 [$%4];").arg(p).arg(hex2(slotCode)).arg(k).arg(hex2(code)));
        boardError = true;
        const QString name = LinePosName(p);
        if (!rejected.contains(name))
            rejected << name;
    }

    // The first key found for an empty slot creates that slot's card.
    if (place.fyzKont && slotCode == None)
        adoptBoard(place, code);

    // Looked up after adoptBoard, so a card created there is seen.
    place.card = cards.CardOfSlot(p);
    if (place.fyzKont)
        takeLineType(place, n);
    if (place.card && place.q != None && place.card->IsRozsirLin(place.q))
        place.e = subscriberEntry;
    // Extended-line places end at 250; 254 and 255 mean none.
    if (place.e >= ExtLineCount)
        place.e = None;
}

// The UNI entry of line number n: entry n itself with running numbers, else
// the first entry whose line number is n; -1 when there is none.
int Converter::uniEntryOf(Byte n) const
{
    if (cfg->TypNumlinov == 1)
        return n < img::UniCount ? n : -1;
    for (int j = 0; j < img::UniCount; ++j)
        if (image.UniEntry(j)[img::UeLine] == n)
            return j;
    return -1;
}

// The line's type as the image knows it (its UNI entry) goes to the card, named
// as a binding names it ("MD-0"): the card then tells which keys sit on
// extended lines of the line, and the line and its keys are named as editing
// names them. A line kind that the writer replaced for its board code is no
// type of the card.
void Converter::takeLineType(const Place &place, Byte n)
{
    TCardOld *card = place.card;
    if (!card || place.q == None || cfg->TypDosiek != 1 || n == None)
        return;
    // Skipped when n has no UNI entry.
    const int entry = uniEntryOf(n);
    if (entry < 0)
        return;
    const auto u = image.UniEntry(entry);
    const Byte kind = u[img::UeKind];
    const Byte family = u[img::UeBoardCode] & 0xFE;
    if (family == 0x38 || family == 0x10 || family == 0xB0)
        return;
    // The kind names the type by its number or by its index on the card.
    const QString type = typeName(*card, kind);
    const Byte number = card->GetTypLinNum(type);
    // A card that names the line with that type already keeps its name (the
    // project's, when a read replaces an open project).
    if (type.isEmpty() || number >= 254 || card->GetTypLinNum(card->GetNameLin(place.q)) == number)
        return;
    card->SetNameLin(place.q, (card->GetType() & 1) ? type + u'-' + QString::number(place.q) : type);
}

void Converter::adoptBoard(Place &place, Byte code)
{
    const Byte p = place.p;
    const QString name = list.Num2Name(code);
    // The name must resolve to a card: a board-type list created here would
    // replace the list this conversion is working with.
    const bool created = !name.isEmpty() && name.startsWith(QLatin1Char('T')) && IsCardClassName(name) &&
                         cards.CreateCardByName(name, p) && cards.CardOfSlot(p);
    if (!created) {
        place.fyzKont = false;
        log.TraceLine(QStringLiteral("Doska s kodom $") + hex2(code) + QStringLiteral(" sa nenachadza v balicku [") +
                      name + QStringLiteral("]"));
        return;
    }
    // The slot is named like the class without its "Card" suffix and takes the key's code, so
    // later keys of this board match it.
    cfg->SlotyDosiek[p].Meno = cutBeforeCard(name);
    cfg->SlotyDosiek[p].Kod = code;
    adopted << LinePosName(p);
}

void Converter::convertKey(int k)
{
    TKlavesa &key = *pult->Klavesy[k];
    auto rec = image.KeyRecord(k);
    const int address = KeyAddress(k);
    const Byte lineEntry = image.KeyToLine(address);
    const Byte subscriberEntry = image.KeyToSubscriber(address);
    // Reading from the system trusts the key-to-line table; otherwise the record's own line number
    // is used.
    const Byte n = fromSystem ? lineEntry : rec[img::KrNumLin];

    // A record empty in all five fields gets handling 1.
    if (rec[img::KrNumLin] == None && lineEntry == None && rec[img::KrCisloUcastnika] == None &&
        subscriberEntry == None && rec[img::KrObsluhaKlavesy] == None)
        rec[img::KrObsluhaKlavesy] = 1;

    const Byte code = rec[img::KrKodDosky];
    Place place = derivePlace(n, code);
    // Outside a valid slot no board is checked or adopted; only an existing card is looked up and
    // fyzKont stays true.
    if (IsBoardSlotValid(place.p, listType))
        checkBoard(k, place, code, subscriberEntry, n);
    else if (place.p != None)
        place.card = cards.CardOfSlot(place.p);

    const Byte handling = rec[img::KrObsluhaKlavesy];
    const Byte recLine = rec[img::KrNumLin];
    const Byte recSubscriber = rec[img::KrCisloUcastnika];
    const bool sameLine = recLine == lineEntry;
    const auto noSubscriber = [](Byte b) { return b == None || b == 0; };

    // Three cases count as correct without a known handling code: an ORST0 line with subscriber 0,
    // a key on its own board with matching line and no subscriber, and a short-dial key without
    // line or board.
    bool vynim = false;
    if (place.p != None && !cfg->SlotyDosiek[place.p].Meno.isEmpty() && recSubscriber == 0 &&
        subscriberEntry == None && place.card && typeName(*place.card, 0) == Orst0 && sameLine)
        vynim = true;
    if (place.fyzKont && sameLine && noSubscriber(recSubscriber) && noSubscriber(subscriberEntry))
        vynim = true;
    if (list.FindInOK(handling) && rec[img::KrSkratenaVolba] != None && recLine == None && code == None)
        vynim = true;
    const bool skVolOK = recLine == None && list.FindInFFnl(handling);
    bool linOK = list.FindInOK(handling) && place.fyzKont;
    // From the system, the record's line and subscriber must also match the key tables.
    if (fromSystem)
        linOK = linOK && sameLine && recSubscriber == subscriberEntry;
    bool neoprav = false;

    // A key that passes no test is counted and traced, and its image record is rebuilt; neoprav
    // then keeps its line number, model place and name from being taken.
    if (!linOK && !skVolOK && !vynim && !neoprav) {
        ++unconfigured;
        traceUnconfigured(k, place, linOK, skVolOK, vynim, lineEntry, subscriberEntry);
        neoprav = true;
        replaceKeyEntries(k, place, lineEntry, subscriberEntry);
    }

    takeKeyValues(k, key, place, n, !neoprav);
    if (!neoprav && IsBoardSlotValid(place.p, listType) && place.card && place.q != None)
        completeModel(k, key, place);
    if (!neoprav)
        key.MenoKlavesy = keyText(trimTrailingSpaces(image.KeyNameBytes(k)));
}

void Converter::traceUnconfigured(int k, const Place &place, bool linOK, bool skVolOK, bool vynim, Byte lineEntry,
                                  Byte subscriberEntry)
{
    const auto rec = image.KeyRecord(k);
    log.TraceLine(QStringLiteral("i=") + Int2Str(k, 3) + QStringLiteral(" (Obsluha $") +
                  hex2(rec[img::KrObsluhaKlavesy]) + QStringLiteral(" Ucastnik $") +
                  hex2(rec[img::KrCisloUcastnika]) + QStringLiteral(" Numlin $") + hex2(rec[img::KrNumLin]) +
                  QStringLiteral(" kodDosky=$") + hex2(rec[img::KrKodDosky]));
    QStringList digits;
    for (int i = 0; i < img::KrSkratenaVolbaCount; ++i) {
        const Byte d = rec[img::KrSkratenaVolba + i];
        if (d != 255)
            digits << QString::number(d);
    }
    log.TraceLine(QStringLiteral("       Skratena volba: ") + digits.join(QStringLiteral(", ")) +
                  QStringLiteral(")"));
    log.TraceLine(QStringLiteral("       fyzKont=") + flag(place.fyzKont) + QStringLiteral(" LinOK=") + flag(linOK) +
                  QStringLiteral(" SkVolOK=") + flag(skVolOK) + QStringLiteral(" vynim=") + flag(vynim) +
                  QStringLiteral(" neoprav=0;"));
    if (!linOK)
        log.TraceLine(QStringLiteral("  ORVA numlin=") + hex2(lineEntry) + QStringLiteral(" ucastnik=") +
                      hex2(subscriberEntry) + QStringLiteral(" znamy kod obsluhy=") +
                      flag(list.FindInOK(rec[img::KrObsluhaKlavesy])));
}

void Converter::replaceKeyEntries(int k, const Place &place, Byte lineEntry, Byte subscriberEntry)
{
    // The name is "slot - line - extended line name", or fewer parts when positions are unknown,
    // cut to KeyNameMax characters.
    const Byte p = place.p, q = place.q, e = place.e;
    TCardOld *card = place.card;
    const bool extended = e < 254;

    QString name;
    if (p != None)
        name += LinePosName(p) + QStringLiteral(" - ");
    if (extended)
        name += posName(q) + QStringLiteral(" - ");
    if (card && q != None)
        name += extended ? card->GetRozsirLinName(q, e) : typeName(*card, q);
    image.SetKeyName(k, keyBytes(name.left(KeyNameMax)));

    // The unconfigured record unless the key's board is known and has a card.
    TCfgPole record{};
    record.fill(None);
    record[0] = 1;
    record[29] = 7;
    // The card fills the record only for a key on its own, named board with a known line; an
    // extended-line record is used when the key has a subscriber entry.
    const bool named = p != None && !cfg->SlotyDosiek[p].Meno.isEmpty();
    if (place.fyzKont && named && card && q != None) {
        if (subscriberEntry != None)
            card->GetCfgPoleRLin(q, e, &record);
        else
            card->GetCfgPoleLin(q, &record);
    }
    auto rec = image.KeyRecord(k);
    std::copy(record.begin(), record.end(), rec.begin());
    // Line entry and slot code are written after the copy so the record always points where the
    // tables do.
    rec[img::KrNumLin] = lineEntry;
    rec[img::KrKodDosky] = p != None ? cfg->SlotyDosiek[p].Kod : None;
    // An ORST0 line without a subscriber entry gets subscriber 0.
    if (card && q != None && subscriberEntry == None && lineTypeName(*card, q) == Orst0)
        rec[img::KrCisloUcastnika] = 0;
}

void Converter::takeKeyValues(int k, TKlavesa &key, const Place &place, Byte n, bool placed)
{
    const auto rec = image.KeyRecord(k);
    key.ObsluhaKlavesy = rec[img::KrObsluhaKlavesy];
    std::copy_n(rec.begin() + img::KrSkratenaVolba, img::KrSkratenaVolbaCount, key.SkratenaVolba.begin());
    key.bitovyByte = rec[img::KrBitovyByte];
    key.Volba = rec[img::KrVolba];
    key.TextColor = std::int32_t(image.KeyTextColor(k));
    key.KodDosky = rec[img::KrKodDosky];
    if (placed)
        key.NumLin = n;

    // With running numbers the place from derivePlace is used; otherwise the slot and line are
    // NumLin divided and taken modulo 5.
    if (n != None) {
        if (cfg->TypNumlinov == 1) {
            key.HWPozicDosky = place.p;
            key.PozicLinky = place.q;
        } else if (key.NumLin != None) {
            const int slot = key.NumLin / 5;
            key.HWPozicDosky = slot < BoardCount ? Byte(slot) : None;
            key.PozicLinky = key.NumLin % 5;
        }
    }

    if (placed && n != None) {
        const Byte subscriber = rec[img::KrCisloUcastnika];
        key.CisloUcastnika = subscriber;
        // No lamp gives no LED; without a subscriber a lamp below 32 uses the key's index and lamp
        // 40 gives LED 8; with a subscriber the key's index.
        const Byte lamp = image.LineToLamp(n);
        if (lamp == None)
            key.Led = None;
        else if (subscriber == None)
            key.Led = lamp < 32 ? Byte(k) : Byte(lamp - 32);
        else
            key.Led = Byte(k);
        if (place.e < ExtLineCount)
            key.PozicRLinky = place.e;
        // The first MSN entry for line n supplies the flags and digits.
        for (int i = 0; i < img::MsnCount; ++i) {
            const auto msn = image.MsnEntry(i);
            if (msn[img::MsnLine] != n)
                continue;
            std::copy_n(msn.begin() + img::MsnFlags, img::MsnFlagCount, key.MSNpriznak.begin());
            std::copy_n(msn.begin() + img::MsnDigits, img::MsnDigitCount, key.MSNcislo.begin());
            break;
        }
        if (cfg->TypDosiek == 1)
            takeUniValues(key, n);
    }

    // A short-dial key (no line, no board, first digit set, handling in the FFnl list) is named
    // from string 162 plus its kind, or 163 for kind 0.
    if (rec[img::KrNumLin] == None && rec[img::KrKodDosky] == None && rec[img::KrSkratenaVolba] != None &&
        list.FindInFFnl(rec[img::KrObsluhaKlavesy])) {
        const Byte kind = TZoznam::TypRV(key.ObsluhaKlavesy);
        key.MenoLinky = kind > 0 ? LoadStrDll(162) + QString::number(kind) : LoadStrDll(163);
        key.CisloUcastnika = rec[img::KrCisloUcastnika];
        key.Led = Byte(k);
    }
}

// With UNI boards these values replace the ones taken from the key record.
void Converter::takeUniValues(TKlavesa &key, Byte n)
{
    const int entry = uniEntryOf(n);
    if (entry < 0)
        return;
    const auto u = image.UniEntry(entry);
    key.TypLinky = u[img::UeKind];
    key.KodDosky = u[img::UeBoardCode];
    key.ObsluhaKlavesy = CardTemplateQuery(cards, key.HWPozicDosky, u[img::UeLinePos], u[img::UeKind]);
}

void Converter::completeModel(int k, TKlavesa &key, const Place &place)
{
    const Byte p = place.p, q = place.q, e = place.e;
    TCardOld &card = *place.card;

    // The board is created once, by the first key reaching it; its line count never exceeds
    // LineCount.
    auto &board = pult->Dosky[p];
    if (!board) {
        board = std::make_unique<TDoska>();
        board->CisloDosky = card.GetCardNum(cfg->TypSystemu);
        board->PocetLiniek = std::min<Byte>(card.LinCount(), LineCount);
    }
    // Named as a board selection names it: opening the console windows then
    // keeps its lines' names in step with the card.
    if (board->MenoDosky.isEmpty())
        board->MenoDosky = card.GetCardName();
    auto &line = board->Linky[q];
    if (!line)
        line = std::make_unique<TLinka>();
    const QString name = card.GetNameLin(q);
    const Byte type = card.GetTypLinNum(name);
    // A line whose type the card knows is named as a binding names it: its
    // position, " - " and the card's name; its extended lines after it.
    const bool typed = type < 254;
    line->MenoLinky = typed ? LinePosName(p) + QStringLiteral(" - ") + name : name;
    if (typed)
        line->CisloLinky = type;
    // The line keeps the key with the lowest PozicRLinky; a key whose value equals the holder's
    // leaves the holder in place.
    bool keep = false;
    if (line->Klavesa < KeyCount) {
        const TKlavesa *holder = pult->Klavesy[line->Klavesa].get();
        keep = holder && holder->PozicRLinky <= key.PozicRLinky;
    }
    if (!keep)
        line->Klavesa = Byte(k);

    if (e < ExtLineCount) {
        // The places in use must cover the extended line, or it would be
        // left out when the project is saved or numbered.
        const int count = std::max<int>(card.GetNumRozsir(q), e + 1);
        // GetNumRozsir 2 and e = 4 give 5; an earlier count of 3 grows to 5, never past
        // ExtLineCount.
        line->PocetRLiniek = Byte(std::clamp<int>(std::max<int>(line->PocetRLiniek, count), 0, ExtLineCount));
        auto &ext = line->RLinky[e];
        if (!ext)
            ext = std::make_unique<TRLinka>();
        ext->MenoRLinky = line->MenoLinky + QStringLiteral(" - ") + card.GetRozsirLinName(q, e);
        ext->CisloRLinky = e;
        ext->Klavesa = Byte(k);
        key.MenoLinky = ext->MenoRLinky;
        return;
    }
    key.MenoLinky = typed ? line->MenoLinky : LinePosName(p) + QStringLiteral(" - ") + line->MenoLinky;
}

void Converter::readPhoneBook()
{
    // Named entries are packed from 0: if only image entries 0 and 2 have names, they fill slots 0
    // and 1.
    int next = 0;
    for (int r = 0; r < img::PhoneBookCount; ++r) {
        const QByteArray name = image.PhoneEntryName(r);
        if (name.isEmpty())
            continue;
        auto &entry = pult->TelZoznam[next++];
        if (!entry)
            entry = std::make_unique<TTelZoznam>();
        entry->Meno = platform::FromCp1250(name);
        entry->Cislo = image.PhoneEntryNumber(r);
    }
    // The image holds the whole phone book: older entries past it go.
    for (int r = next; r < PhoneCount; ++r)
        pult->TelZoznam[r].reset();
}

bool Converter::report()
{
    const QString crlf = QStringLiteral("\r\n");
    // A mismatch is always logged, shown unless Quiet, and fails the conversion before anything
    // else is reported.
    if (boardError) {
        const QString text = LoadStrDll(141) + crlf + LoadStrDll(134) + QStringLiteral(": ") +
                             rejected.join(QStringLiteral(", ")) + crlf + LoadStrDll(142);
        log.LogEntry(TReportKind::Warning, text);
        if (!ctx.Quiet)
            log.ShowBox(TReportKind::Warning, text);
        return false;
    }
    // Adopted boards are reported only for reads from the system.
    if (fromSystem && !adopted.isEmpty()) {
        const QString text =
            LoadStrDll(140) + crlf + LoadStrDll(134) + QStringLiteral(": ") + adopted.join(QStringLiteral(", "));
        log.LogEntry(TReportKind::Warning, text);
        if (!ctx.Quiet)
            log.ShowBox(TReportKind::Warning, text);
    }
    if (unconfigured > 0) {
        QString count = LoadStrDll(41);
        // The count goes before the text's last character: for a 10-character string 41, it is
        // inserted at index 9.
        count.insert(std::max<int>(int(count.size()) - 1, 0), QString::number(unconfigured));
        const QString text = LoadStrDll(40) + crlf + count;
        log.LogEntry(TReportKind::Error, text);
        if (fromSystem && !ctx.Quiet)
            log.ShowBox(TReportKind::Error, text);
    }
    return true;
}

void Converter::readLineFlags()
{
    for (int i = 0; i < FlagRecordCount; ++i) {
        const auto flags = image.LineFlags(i);
        std::copy(flags.begin(), flags.end(), cfg->TabulkaPriznakov[i].begin());
    }
    // Every MB/UB key and every PR3 key carries the same flag value.
    Byte value = 0;
    const bool enable = cfg->GetMBUBFlag(value, true);
    // The value returned by GetMBUBFlag is written back so every MB/UB and PR3 key carries the
    // same flag.
    cfg->SetMBUBFlag(enable, value);
    cfg->SetPR3Flag(cfg->GetF0Flag(true));
}

} // namespace

bool ImageToModel(TImageToModelContext &context, int console, bool fromSystem, int &unconfiguredCount,
                  bool fromRecord)
{
    // A console outside 0 to ConsoleCount-1 is refused before any model is touched.
    if (console < 0 || console >= ConsoleCount)
        return false;
    Converter converter(context, console, fromSystem, unconfiguredCount,
                        fromRecord ? RecordKeyLimit : ImageKeyLimit);
    return converter.Run();
}
