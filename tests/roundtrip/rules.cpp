// The law's table: every difference a road may make, with its reason, and
// the findings of other issues that are still open.
#include "tests/roundtrip/law.h"

#include <QHash>

#include <vector>

#include "cardpack/dll_load.h"
#include "model/objekty.h"
#include "records/systemimage.h"
#include "tests/roundtrip/tablesbytes.h"
#include "records/unitable.h"

namespace roundtrip
{

namespace
{

// Calls f with the index and console of every console place that holds a console, skipping empty
// places, so the rules below never touch a missing console.
void forConsoles(TAPult &a, const std::function<void(int, TPult &)> &f)
{
    // Goes by place index, so a console keeps its place number c, which CarrierOf and the
    // original's Pulty[c] rely on.
    for (int c = 0; c < ConsoleCount; ++c)
        if (a.Pulty[c])
            f(c, *a.Pulty[c]);
}

// How a console travelled on a road.
enum class TCarrier {
    // Any road not named in CarrierOf's switch falls here, for every console whatever its type.
    File,     // the project file
    // The serial road carries every connected console of a type other than 1 this way; the network
    // and tables roads carry every connected console this way.
    Image,    // the system image: the system's tables, or the network tables file
    // On PcUni every connected console, and on Serial the consoles of type 1.
    PcRecord, // a PC console record and the UNI record
    // Chosen on the PcUni, Serial, Network and Tables roads for a console of type 0 or an empty
    // place.
    Nothing,  // a console that is not connected is neither written nor read
};

// The carrier is judged by the original configuration's console type, not by what came back, so
// both sides of a comparison are treated alike.
TCarrier CarrierOf(unsigned road, const TAPult &original, int console)
{
    const TPult *p = original.Pulty[console].get();
    // An empty console place counts as type 0, so it is treated as not connected.
    const Byte type = p ? p->TypPultu : 0;
    switch (road) {
    case PcUni: return type == 0 ? TCarrier::Nothing : TCarrier::PcRecord;
    // For example, type 0 gives Nothing, type 1 gives PcRecord, and any other type, such as 2,
    // gives Image.
    case Serial: return type == 0 ? TCarrier::Nothing : type == 1 ? TCarrier::PcRecord : TCarrier::Image;
    case Network:
    case Tables: return type == 0 ? TCarrier::Nothing : TCarrier::Image;
    default: return TCarrier::File;
    }
}

// The console's carrier in the expected configuration (the original's type).
void forCarried(TAPult &e, const TLawContext &ctx, TCarrier carrier, const std::function<void(int, TPult &)> &f)
{
    // Applies f to the expected side only, choosing consoles by the original's carrier; with no
    // original in the context, nothing is called.
    forConsoles(e, [&](int c, TPult &p) {
        if (ctx.original && CarrierOf(ctx.road, *ctx.original, c) == carrier)
            f(c, p);
    });
}

// Removes blanks (U+0020) at the end only; tabs and blanks at the start are kept.
QString trimmedEnd(QString s)
{
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

// Blanks at the end of a value are not kept: the project file's line reader
// removes them, and a configured key's empty name reads back as one blank.
void projectTexts(TAPult &a)
{
    forConsoles(a, [](int, TPult &p) {
        p.FNGSMR = trimmedEnd(p.FNGSMR);
        for (auto &k : p.Klavesy) {
            if (!k)
                continue;
            k->MenoKlavesy = trimmedEnd(k->MenoKlavesy);
            k->HintKlavesy = trimmedEnd(k->HintKlavesy);
            k->MenoLinky = trimmedEnd(k->MenoLinky);
            // A configured key with an empty name becomes one blank, unless its line is the
            // unconfigured line name or its ObsluhaKlavesy is 1, which the comparison takes as
            // written without a name.
            if (k->MenoKlavesy.isEmpty() && k->MenoLinky != NekonfName && k->ObsluhaKlavesy != 1)
                k->MenoKlavesy = QStringLiteral(" ");
        }
        // The phone book, boards, lines and extended lines are trimmed the same way, skipping
        // empty entries.
        for (auto &e : p.TelZoznam)
            if (e) {
                e->Meno = trimmedEnd(e->Meno);
                e->Cislo = trimmedEnd(e->Cislo);
            }
        for (auto &b : p.Dosky)
            if (b) {
                b->MenoDosky = trimmedEnd(b->MenoDosky);
                for (auto &l : b->Linky)
                    if (l) {
                        l->MenoLinky = trimmedEnd(l->MenoLinky);
                        for (auto &r : l->RLinky)
                            if (r)
                                r->MenoRLinky = trimmedEnd(r->MenoRLinky);
                    }
            }
    });
}

// A line that no key holds, itself or through an extended line, and an
// extended line that no key holds.
void dropFreeLines(TAPult &a)
{
    // Runs on every console of the given configuration; callers pass both the expected and actual
    // sides so both are cut alike.
    forConsoles(a, [](int, TPult &p) {
        for (auto &b : p.Dosky) {
            if (!b)
                continue;
            for (auto &l : b->Linky) {
                if (!l)
                    continue;
                bool keyed = false;
                // An extended line whose key is KeyCount or above is removed; keyed records
                // whether any extended line survives.
                for (auto &r : l->RLinky) {
                    if (r && r->Klavesa >= KeyCount)
                        r.reset();
                    // Reads r after a possible reset, so a removed extended line does not count as
                    // a holder.
                    keyed = keyed || r;
                }
                // A line is removed only when its own key is out of range and none of its extended
                // lines remain; for example, a line marked 253 whose extended line is held by key
                // 7 stays.
                if (l->Klavesa >= KeyCount && !keyed)
                    l.reset();
            }
            // A board is removed once all its lines are gone, so a board of free lines leaves no
            // empty shell.
            if (std::none_of(b->Linky.begin(), b->Linky.end(), [](const auto &l) { return bool(l); }))
                b.reset();
        }
    });
}

// Key k of the console is unconfigured, and no line or extended line holds
// it; a line whose extended lines other keys hold is held through them (253).
void dropKey(TPult &p, int k)
{
    // Reset leaves the key in place, unconfigured; the pointer is not cleared.
    if (p.Klavesy[k])
        p.Klavesy[k]->Reset();
    for (auto &b : p.Dosky) {
        if (!b)
            continue;
        for (auto &l : b->Linky) {
            if (!l)
                continue;
            bool extKeyed = false;
            for (auto &r : l->RLinky) {
                // An extended line held by key k gets 255; extKeyed then notes whether any
                // extended line is still held by a key below KeyCount.
                if (r && r->Klavesa == k)
                    r->Klavesa = 255;
                extKeyed = extKeyed || (r && r->Klavesa < KeyCount);
            }
            if (l->Klavesa == k)
                l->Klavesa = extKeyed ? 253 : 255;
        }
    }
}

// The low bit of the board code is masked off, so codes 0x01, 0xB1 and 0xF1 match 0x00, 0xB0 and
// 0xF0; a key whose NumLin is 255 never matches.
bool onBoard(const TKlavesa &k, std::initializer_list<Byte> codes)
{
    for (Byte c : codes)
        if ((k.KodDosky & 0xFE) == c && k.NumLin != 255)
            return true;
    return false;
}

// Ring end time and DORST mode as a configuration read from tables gets
// them: from the line flags of its MB/UB and PR3 keys, else none.
void flagsFromKeys(TAPult &e)
{
    // mbub and f0 are gathered over all consoles, so one qualifying key in any console keeps the
    // value for the whole configuration.
    bool mbub = false, f0 = false;
    forConsoles(e, [&](int, TPult &p) {
        for (auto &k : p.Klavesy)
            if (k) {
                mbub = mbub || onBoard(*k, {0x00, 0xB0});
                f0 = f0 || onBoard(*k, {0xF0});
            }
    });
    // Only clears: when a matching key exists, the expected values are left as they were.
    if (!mbub)
        e.CasUkonceniaVyzvanania = 0;
    if (!f0)
        e.RezimDORST = 0;
}

// The lamps of a console's keys as the system's tables give them back: one
// lamp per line, written by the keys without a subscriber number as they
// were written (in key order, the last one stands); the cards of this
// package share no lamps.
void lampsAsTables(TPult &p, const TPult &written)
{
    QHash<int, int> lamp; // slot * 16 + line -> lamp code
    for (const auto &k : written.Klavesy) {
        // Keys that are unbound, have an out-of-range lamp or point outside the board or line
        // ranges write no lamp.
        if (!k || k->NumLin == 255 || k->Led >= KeyCount || k->HWPozicDosky >= BoardCount || k->PozicLinky >= LineCount)
            continue;
        // Only keys whose subscriber number is outside 1..254 write the lamp; a key with Led 4
        // stores 36.
        if (!(k->CisloUcastnika >= 1 && k->CisloUcastnika <= 254))
            lamp.insert(k->HWPozicDosky * 16 + k->PozicLinky, k->Led + 32);
    }
    // Key 223's lamp code is 255, the table's mark of none.
    for (auto it = lamp.begin(); it != lamp.end();)
        it = it.value() >= 255 ? lamp.erase(it) : std::next(it);
    // Applied to the expected console p, using the lamps gathered from the original console.
    for (int i = 0; i < KeyCount; ++i) {
        TKlavesa *k = p.Klavesy[i].get();
        if (!k || k->NumLin == 255 || k->HWPozicDosky >= BoardCount || k->PozicLinky >= LineCount)
            continue;
        // A line with no lamp entry, including one erased above, gives the key lamp 255.
        const int entry = lamp.value(k->HWPozicDosky * 16 + k->PozicLinky, -1);
        if (entry < 0)
            k->Led = 255;
        else if (k->CisloUcastnika == 255)
            k->Led = Byte(entry < 32 ? i : entry - 32);
        else
            k->Led = Byte(i);
    }
}

// The highest key of keys 0..222 that a PC record holds something of.
int highestRecordKey(const TPult &p)
{
    // Searches down from key 222, so the first key found that holds anything is the highest; key
    // 223 is never looked at.
    for (int k = 222; k >= 0; --k) {
        const TKlavesa *key = p.Klavesy[k].get();
        if (!key)
            continue;
        // A key counts when any of these differs from the value the check treats as empty:
        // ObsluhaKlavesy 1, subscriber number 255, bitovyByte 7, or any of the first 11 speed-dial
        // digits other than 255.
        bool entry = key->ObsluhaKlavesy != 1 || key->CisloUcastnika != 255 || key->bitovyByte != 7;
        for (int d = 0; d < 11; ++d)
            entry = entry || key->SkratenaVolba[d] != 255;
        if (key->NumLin != 255 || entry || !key->MenoKlavesy.trimmed().isEmpty() ||
            !key->HintKlavesy.trimmed().isEmpty())
            return k;
    }
    // -1 when no key among 0..222 holds anything.
    return -1;
}

void noMsn(TPult &p)
{
    // Keys of board code 0x72 keep their MSN digits and flags; every other key gets digits 0xFF
    // and flags 0.
    for (auto &k : p.Klavesy)
        if (k && (k->KodDosky != 0x72)) {
            k->MSNcislo.fill(0xFF);
            k->MSNpriznak.fill(0);
        }
}

QString dialRoundTrip(const QString &number)
{
    // One code for both pause signs: they read back as t and p in turn.
    QString out;
    bool t = true;
    // Only the first 32 characters are kept, matching the 32 dial codes of an entry.
    for (QChar c : number.left(32)) {
        if (c == u'p' || c == u't') {
            // The first pause sign of either kind becomes t, the next p, and so on: "12p3t4p"
            // gives "12t3p4t".
            out += t ? u't' : u'p';
            t = !t;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// Built once on first call; each entry gives a name, the roads it applies to as a mask, its
// reason, a function that evens out the expected and actual configurations, and one that works on
// bytes.
const QList<TRule> &Rules()
{
    static const QList<TRule> rules = {
        {"session values", AllRoads,
         "The system's test answers (reply fields, feature flags, data version, phone-book permission), the "
         "boards last read from the system, the line types the board panels remember per board code, the "
         "line-number type and the program's path belong to the program's session, not to a configuration: "
         "no file and no table carries them.",
         [](TAPult &e, TAPult &a, const TLawContext &) {
             // Copies the actual side's session values onto the expected side, so these fields
             // never count as differences.
             e.CestaProgramu = a.CestaProgramu;
             e.Vlastnosti = a.Vlastnosti;
             e.TabTelZozOK = a.TabTelZozOK;
             e.VerziaDat = a.VerziaDat;
             e.ReplyField5 = a.ReplyField5;
             e.ReplyField8 = a.ReplyField8;
             e.DoskySystemu = a.DoskySystemu;
             e.KodHodnota = a.KodHodnota;
             e.TypNumlinov = a.TypNumlinov;
             for (int c = 0; c < ConsoleCount; ++c)
                 if (e.Pulty[c] && a.Pulty[c]) {
                     // Per-console reply fields are copied only where both sides hold the console.
                     e.Pulty[c]->ReplyField5 = a.Pulty[c]->ReplyField5;
                     e.Pulty[c]->ReplyField8 = a.Pulty[c]->ReplyField8;
                 }
         },
         {}},
        {"key places", AllRoads,
         "A key place without a key is an unconfigured key: every conversion creates the missing keys "
         "unconfigured.",
         [](TAPult &e, TAPult &a, const TLawContext &) {
             // Both sides get a new unconfigured key in every empty key place, so an empty place
             // and an unconfigured key compare equal.
             for (TAPult *x : {&e, &a})
                 forConsoles(*x, [](int, TPult &p) {
                     for (auto &k : p.Klavesy)
                         if (!k)
                             k = std::make_unique<TKlavesa>();
                 });
         },
         {}},
        {"console not connected", PcUni | Serial | Network | Tables,
         "A console that is not connected is neither written nor read: it comes back empty, of one screen.",
         [](TAPult &e, TAPult &, const TLawContext &ctx) {
             forCarried(e, ctx, TCarrier::Nothing, [](int, TPult &p) {
                 // The expected console is rebuilt as one screen with no function number, all keys
                 // new and unconfigured, and no boards or phone-book entries.
                 p.PocetObrazoviek = 1;
                 p.FNGSMR.clear();
                 for (auto &k : p.Klavesy)
                     k = std::make_unique<TKlavesa>();
                 for (auto &b : p.Dosky)
                     b.reset();
                 for (auto &t : p.TelZoznam)
                     t.reset();
             });
         },
         {}},
        {"keys 192 to 223 in the system's tables", Serial | Network | Tables,
         "The system holds no keys at key addresses 224 and above: keys 192 to 223 are written but a read "
         "leaves them unconfigured, and no line holds them.",
         [](TAPult &e, TAPult &, const TLawContext &ctx) {
             forCarried(e, ctx, TCarrier::Image, [](int, TPult &p) {
                 // Applied to image-carried consoles only, dropping every key from 192 up to
                 // KeyCount - 1 along with the lines that held them.
                 for (int k = 192; k < KeyCount; ++k)
                     dropKey(p, k);
             });
         },
         {}},
        {"key 223 in a PC record", PcUni | Serial,
         "Key 223's key address, 255, is the mark of an empty entry in a PC console record's tables, so the "
         "record leaves the key out; Save console as PC and a write's side files say so when it holds work.",
         [](TAPult &e, TAPult &, const TLawContext &ctx) {
             // Only consoles carried in a PC record lose key 223.
             forCarried(e, ctx, TCarrier::PcRecord, [](int, TPult &p) { dropKey(p, 223); });
         },
         {}},
        {"line numbers", AllRoads,
         "Line numbers are the system's index of the bound lines: every save, open and conversion numbers "
         "the lines again in the order of consoles, slots and lines (BuildUniTable). Both sides are numbered "
         "so; that each number belongs to one line is checked on what came back.",
         [](TAPult &e, TAPult &a, const TLawContext &ctx) {
             // Numbered over the bound lines alone, as free places differ (next row).
             TSystemImage scratch;
             // Free lines are dropped before numbering, so both sides are numbered over the same
             // bound lines; the scratch image is discarded after each call.
             for (TAPult *x : {&e, &a}) {
                 dropFreeLines(*x);
                 BuildUniTable(x, scratch, ctx.list);
             }
         },
         {}},
        {"free lines", AllRoads,
         "A line or extended line that no key holds, and a board without such lines, is no work of the "
         "engineer: the board panels make such places while cards and lines are selected (in every console), "
         "and no table keeps them.",
         [](TAPult &e, TAPult &a, const TLawContext &) {
             // Cuts both sides alike, so a free place on one side alone never shows as a
             // difference.
             dropFreeLines(e);
             dropFreeLines(a);
         },
         {}},
        {"blanks at the end", Project | SideFiles | UniEdit,
         "The project file has no quoting: its reader removes the blanks at the end of every value, and a "
         "configured key whose name was blank reads back with the name of one blank.",
         [](TAPult &e, TAPult &a, const TLawContext &) {
             // Both sides are trimmed, so only differences beyond end blanks remain.
             projectTexts(e);
             projectTexts(a);
         },
         {}},
        {"board names", PcUni | Serial | Network | Tables,
         "A console's board is named after the card of its slot; the system's tables and the PC record hold "
         "the slot's board code only, so a board made from them has the code and the line count.",
         [](TAPult &e, TAPult &a, const TLawContext &) {
             // Board names are cleared on both sides; the code and line count remain to be
             // compared.
             for (TAPult *x : {&e, &a})
                 forConsoles(*x, [](int, TPult &p) {
                     for (auto &b : p.Dosky)
                         if (b)
                             b->MenoDosky.clear();
                 });
         },
         {}},
        {"ring end time and DORST mode", PcUni | Serial | Network | Tables,
         "They travel only in the line flags of MB and UB lines (board codes 00 and B0) and of PR3 lines "
         "(F0), which a configuration read from tables takes them from; without such lines they come back 0. "
         "A PC record holds no line flags: a configuration made from a UNI set has none.",
         [](TAPult &e, TAPult &, const TLawContext &ctx) {
             // On PcUni the expected ring end time, DORST mode and every flag record are zeroed;
             // other roads keep them only when a qualifying key exists.
             if (ctx.road == PcUni) {
                 e.CasUkonceniaVyzvanania = 0;
                 e.RezimDORST = 0;
                 for (TFlagRecord &r : e.TabulkaPriznakov)
                     r.fill(0);
             } else {
                 flagsFromKeys(e);
             }
         },
         {}},
        {"system type", PcUni | Network | Tables,
         "Neither a UNI set nor the network files carry the system type: a configuration made from them is of "
         "the type the new-console dialog gives (Zapojovac). A read over the serial line takes it from the "
         "system's test answer.",
         [](TAPult &e, TAPult &, const TLawContext &) { e.TypSystemu = 0; },
         {}},
        {"MSN values", PcUni | Serial | Network | Tables,
         "The system keeps MSN digits and flags for lines of GSM-R boards (code 72) only, and a PC record has "
         "none: keys of other boards come back without them.",
         [](TAPult &e, TAPult &, const TLawContext &ctx) {
             // Image-carried consoles keep MSN values for board code 0x72; PC-record consoles lose
             // them on every key.
             forCarried(e, ctx, TCarrier::Image, [](int, TPult &p) { noMsn(p); });
             forCarried(e, ctx, TCarrier::PcRecord, [](int, TPult &p) {
                 for (auto &k : p.Klavesy)
                     if (k) {
                         k->MSNcislo.fill(0xFF);
                         k->MSNpriznak.fill(0);
                     }
             });
         },
         {}},
        {"texts in the system's tables", Serial | Network | Tables,
         "A key's name is a 32-character field of the key-name table, padded with blanks (a mechanical console "
         "holds it in its own code page); its hint is in no table.",
         [](TAPult &e, TAPult &, const TLawContext &ctx) {
             forCarried(e, ctx, TCarrier::Image, [](int, TPult &p) {
                 for (auto &k : p.Klavesy)
                     if (k) {
                         // The name is cut to 32 characters and then its end blanks are removed,
                         // so a name padded with blanks compares equal to the read-back one.
                         k->MenoKlavesy = trimmedEnd(k->MenoKlavesy.left(32));
                         // The hint is cleared since no table carries it.
                         k->HintKlavesy.clear();
                     }
             });
         },
         {}},
        {"mechanical console's key records", Serial,
         "A mechanical console holds 32 bytes per key: a key's caption colour and dial type are not in them, "
         "and a read gives its keys colour 0 and dial type A0.",
         [](TAPult &e, TAPult &, const TLawContext &ctx) {
             // On Serial only; image-carried consoles there are those of any type other than 0 and
             // 1.
             forCarried(e, ctx, TCarrier::Image, [](int, TPult &p) {
                 for (auto &k : p.Klavesy)
                     if (k) {
                         k->TextColor = 0;
                         k->Volba = 0xA0;
                     }
             });
         },
         {}},
        {"phone book in the system's tables", Serial | Network | Tables,
         "A phone-book entry is a 32-character name and a number of 32 dial codes; both pause signs p and t are "
         "one code, read back as t and p in turn.",
         [](TAPult &e, TAPult &, const TLawContext &ctx) {
             forCarried(e, ctx, TCarrier::Image, [](int, TPult &p) {
                 for (auto &t : p.TelZoznam)
                     if (t) {
                         t->Meno = t->Meno.left(32);
                         // For example, a number "5p5t" becomes "5t5p", the order the read gives
                         // back.
                         t->Cislo = dialRoundTrip(t->Cislo);
                     }
             });
         },
         {}},
        {"PC record texts", PcUni | Serial,
         "A PC console record holds a key's name in 20 characters and its hint in 100, both without the blanks "
         "around them.",
         [](TAPult &e, TAPult &, const TLawContext &ctx) {
             forCarried(e, ctx, TCarrier::PcRecord, [](int, TPult &p) {
                 for (auto &k : p.Klavesy)
                     if (k) {
                         // Blanks on both sides are trimmed first, then the name is cut to 20
                         // characters, and end blanks are removed again in case the cut ends in a
                         // blank.
                         k->MenoKlavesy = trimmedEnd(k->MenoKlavesy.trimmed().left(20));
                         // A 120-character hint keeps its first 100 characters after trimming.
                         k->HintKlavesy = k->HintKlavesy.trimmed().left(100);
                     }
             });
         },
         {}},
        {"PC record contents", PcUni | Serial,
         "A PC console record has no phone book and no GSM-R function number, and 11 of a key's 27 speed-dial "
         "digits. A read over the serial line takes the PC console's function number from the system's table.",
         [](TAPult &e, TAPult &, const TLawContext &ctx) {
             forCarried(e, ctx, TCarrier::PcRecord, [&ctx](int, TPult &p) {
                 // Only PcUni clears the function number; Serial leaves it, since the read there
                 // takes it from the system's table.
                 if (ctx.road == PcUni)
                     p.FNGSMR.clear();
                 for (auto &t : p.TelZoznam)
                     t.reset();
                 // Speed-dial digits from index 11 on become 255 on every key; the first 11 are
                 // compared.
                 for (auto &k : p.Klavesy)
                     if (k)
                         std::fill(k->SkratenaVolba.begin() + 11, k->SkratenaVolba.end(), Byte(255));
             });
         },
         {}},
        {"boards of slots 16 and up in a UNI set", PcUni,
         "A PC console record holds the board codes of slots 0 to 15: a board in a slot from 16 on comes back "
         "from a UNI set only through the keys bound to its lines.",
         [](TAPult &e, TAPult &, const TLawContext &) {
             // For each slot from 16 on, the slot entry is kept only if a key of some console is
             // bound to it by a line name other than the unconfigured one.
             for (int s = 16; s < BoardCount; ++s) {
                 bool bound = false;
                 forConsoles(e, [&](int, TPult &p) {
                     for (auto &k : p.Klavesy)
                         bound = bound || (k && k->HWPozicDosky == s && k->MenoLinky != NekonfName);
                 });
                 if (!bound)
                     e.SlotyDosiek[s] = TSlotEntry();
             }
         },
         {}},
        {"console set-up of a UNI set", PcUni,
         "A UNI set holds PC console records without the console's type or screens: Open from UNI makes each "
         "console with a record a PC console of as many 80-key screens as its highest key needs.",
         [](TAPult &e, TAPult &, const TLawContext &ctx) {
             // The record holds the keys as they left, whatever the loading makes of them.
             forCarried(e, ctx, TCarrier::PcRecord, [&ctx](int c, TPult &p) {
                 p.TypPultu = 1;
                 // The count is taken from the original console, not the expected one, since
                 // earlier rules may already have dropped keys from the expected side.
                 const int highest = highestRecordKey(*ctx.original->Pulty[c]);
                 // For example, highest key 170 gives 170/80 + 1 = 3 screens; no key (-1) gives 1;
                 // the clamp keeps the result between 1 and 3.
                 p.PocetObrazoviek = Byte(std::clamp(std::max(highest, 0) / 80 + 1, 1, 3));
             });
         },
         {}},
        {"lamps of keys with subscriber numbers", PcUni | Serial | Network | Tables,
         "The line-to-lamp table holds one lamp code (lamp + 32) per line, written by the line's keys without a "
         "subscriber number (a key of a subscriber shares its line's lamp; key 223's code is 255, the mark of "
         "none): a key with a subscriber number shows its own lamp when its line has one, and none (255) when it "
         "has not; a key without one shows the line's lamp.",
         [](TAPult &e, TAPult &, const TLawContext &ctx) {
             // Image and PC-record consoles get their lamps rebuilt from the original console at
             // the same place.
             for (TCarrier carrier : {TCarrier::Image, TCarrier::PcRecord})
                 forCarried(e, ctx, carrier, [&ctx](int c, TPult &p) { lampsAsTables(p, *ctx.original->Pulty[c]); });
         },
         {}},
        {"the key of a line held through its extended lines", AllRoads,
         "A line whose extended lines keys hold names one of those keys, or 253, as its own; which one is the "
         "editing's or the conversion's choice, not the engineer's: the keys and their extended lines say the rest.",
         [](TAPult &e, TAPult &a, const TLawContext &) {
             // Both sides are normalized so that the choice of the line's own key does not show as
             // a difference.
             for (TAPult *x : {&e, &a})
                 forConsoles(*x, [](int, TPult &p) {
                     for (auto &b : p.Dosky)
                         if (b)
                             for (auto &l : b->Linky)
                                 if (l)
                                     for (auto &r : l->RLinky)
                                         if (r && r->Klavesa < KeyCount &&
                                             (l->Klavesa >= KeyCount || r->Klavesa == l->Klavesa)) {
                                             // Set when the line has no key of its own or its key
                                             // is the same as one held by an extended line; the
                                             // break stops at the first such extended line.
                                             l->Klavesa = 253;
                                             break;
                                         }
                 });
         },
         {}},
        {"empty phone-book entries", AllRoads,
         "A phone-book entry without a name or without a number is no entry (the dialog never stores one, a "
         "conversion may leave an empty entry 255), and the entries are kept in order without their places: "
         "the project file and the tables leave empty entries out.",
         [](TAPult &e, TAPult &a, const TLawContext &) {
             // Runs on both sides so the same packing applies to each.
             for (TAPult *x : {&e, &a})
                 forConsoles(*x, [](int, TPult &p) {
                     // Entries that are non-empty are moved out in place order and then packed
                     // from index 0; for example, entries at 0, 3 and 7 end up at 0, 1 and 2.
                     std::vector<std::unique_ptr<TTelZoznam>> kept;
                     for (auto &t : p.TelZoznam)
                         if (t && !t->IsEmpty())
                             kept.push_back(std::move(t));
                     // Clears the places left behind by the moves, so no emptied pointer stays
                     // among the packed entries.
                     for (auto &t : p.TelZoznam)
                         t.reset();
                     for (std::size_t i = 0; i < kept.size(); ++i)
                         p.TelZoznam[i] = std::move(kept[i]);
                 });
         },
         {}},
        {"the configuration's tables in the file written back", Tables,
         "The first write after a read writes the configuration the read made of the file: its own tables are "
         "held to the law of the Network road (the configuration comes back by its rules); the bytes that no "
         "configuration holds must come back as they were fetched, for each console. A second read and write "
         "of the file the program wrote must give it back byte for byte.",
         {},
         [](QByteArray &e, QByteArray &a, int, const TAPult &) {
             // The actual bytes are taken as the base, and each unmodelled range is replaced with
             // the expected side's bytes; the comparison then checks only the unmodelled ranges
             // against what was fetched.
             QByteArray kept = a;
             for (const auto &[offset, size] : UnmodelledParts())
                 kept.replace(offset, size, e.mid(offset, size));
             e = kept;
         }},
    };
    return rules;
}

namespace
{
// Set by SetStrict; when true, KnownOpen returns an empty list.
bool strictLaw = false;
}

void SetStrict(bool strict) { strictLaw = strict; }

const QList<TKnownOpen> &KnownOpen()
{
    // Returned in strict mode, so no difference can be explained by a known-open finding.
    static const QList<TKnownOpen> none;
    if (strictLaw)
        return none;
    // Findings of the law that an open issue is to mend, each matched to the
    // differences it explains. None today.
    static const QList<TKnownOpen> open = {};
    // The list is empty, so in either mode no difference is explained by a known-open finding.
    return open;
}

} // namespace roundtrip
