/*
 * Gives each board line of each console a line number, puts that number on every key that uses the
 * line, and under counted numbering fills the image's UNI entries. BuildUniTable walks consoles,
 * then boards by slot, then lines in order; collectKeysOfLines first gathers, per console, the
 * keys that name each board line. The counter and the list of numbered lines live across all
 * consoles, so with board type 1 the same slot and line on the second console reuses the first
 * console's number.
 */
#include "records/unitable.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "model/objekty.h"
#include "records/systemimage.h"

namespace
{

// A slot and line that already has a number, with that number.
struct NumberedLine {
    int slot;
    int line;
    Byte number;
};

// Linear search returning the first match, or null.
const NumberedLine *findLine(const std::vector<NumberedLine> &list, int slot, int line)
{
    for (const NumberedLine &entry : list)
        if (entry.slot == slot && entry.line == line)
            return &entry;
    return nullptr;
}

// Keys out of range, such as the markers 253 and 255, and missing keys are passed over.
void setKeyNumber(TPult &console, Byte key, Byte number)
{
    if (key < KeyCount && console.Klavesy[key])
        console.Klavesy[key]->NumLin = number;
}

// The keys of a console that name each board line as theirs: a key the line
// does not point back at (a second key on a line of a loaded system) rings
// the line by its number all the same.
using KeysOfLines = std::array<std::array<std::vector<Byte>, LineCount>, BoardCount>;

// Cleared first because one table serves every console in turn; a key counts only with a board and
// line in range, a named line and a line type up to 254.
void collectKeysOfLines(const TPult &console, KeysOfLines &keys)
{
    for (auto &board : keys)
        for (auto &line : board)
            line.clear();
    for (int k = 0; k < KeyCount; ++k) {
        const TKlavesa *key = console.Klavesy[k].get();
        if (key && key->HWPozicDosky < BoardCount && key->PozicLinky < LineCount &&
            key->MenoLinky != NekonfName && key->TypLinky <= 254)
            keys[key->HWPozicDosky][key->PozicLinky].push_back(Byte(k));
    }
}

// A number past UniCount writes nothing; slots from 16 are extension slots, e.g. slot 18 gives
// position (18 - 16) * 16 = 32, slot 5 gives 80 with slot kind 255.
void writeUniEntry(TSystemImage &image, Byte number, int slot, int line, Byte code)
{
    if (number >= img::UniCount)
        return;
    auto e = image.UniEntry(number);
    e[img::UeLine] = number;
    e[img::UeKind] = 6;
    e[img::UeBoardCode] = code;
    const bool extension = slot >= 16;
    e[img::UeSlotKind] = extension ? img::UeExtensionSlot : 255;
    e[img::UePosition] = Byte((extension ? slot - 16 : slot) * 16);
    e[img::UeLinePos] = Byte(line);
    e[img::UeMark] = 254;
}

// Only an entry still marked 254 becomes 255, so a line shared by several consoles is marked once.
void markSharedLine(TSystemImage &image, Byte number)
{
    if (number >= img::UniCount)
        return;
    auto e = image.UniEntry(number);
    if (e[img::UeMark] == 254)
        e[img::UeMark] = 255;
}

} // namespace

void BuildUniTable(TAPult *config, TSystemImage &image, TZoznam *list)
{
    if (!config)
        return;
    // Bit 1 (value 2) of the list type allows UNI entries.
    const bool uniEntries = list && (list->GetType() & 2);
    std::vector<NumberedLine> numbered;
    Byte counter = 0;
    auto keysOfLines = std::make_unique<KeysOfLines>();

    for (int c = 0; c < ConsoleCount; ++c) {
        TPult *console = config->Pulty[c].get();
        if (!console)
            continue;
        collectKeysOfLines(*console, *keysOfLines);
        for (int s = 0; s < BoardCount; ++s) {
            TDoska *board = console->Dosky[s].get();
            if (!board)
                continue;
            const Byte code = config->SlotyDosiek[s].Kod;
            const int lines = std::min<int>(board->PocetLiniek, LineCount);
            for (int l = 0; l < lines; ++l) {
                // Numbers are reused across consoles only under board type 1.
                const NumberedLine *known = config->TypDosiek == 1 ? findLine(numbered, s, l) : nullptr;
                auto &place = board->Linky[l];
                if (!place) {
                    place = std::make_unique<TLinka>();
                    place->Reset();
                }
                TLinka &line = *place;
                const Byte key = line.Klavesa;
                const std::vector<Byte> &naming = (*keysOfLines)[s][l];
                // A line with no key, no 253, no UNI 255 and no naming key gets no number and does
                // not advance the counter.
                if (key >= KeyCount && key != 253 && !(IsUniBoardCode(code) && key == 255) && naming.empty())
                    continue;

                Byte number = known ? known->number
                                    : (config->TypNumlinov == 0 ? Byte(s * 5 + l) : counter);
                setKeyNumber(*console, key, number);
                for (Byte k : naming)
                    setKeyNumber(*console, k, number);

                if (config->TypNumlinov == 1) {
                    // Slots 29..31 hold no boards of the system: no entries for them.
                    if (IsUniBoardCode(code) && uniEntries && s <= 28) {
                        if (!known && key == 255)
                            writeUniEntry(image, number, s, l, code);
                        else if (known && key < 255)
                            markSharedLine(image, number);
                    }
                    if (!known)
                        numbered.push_back({s, l, number});
                }

                // Keys of the line's extended lines take the same number.
                const int extended = std::min<int>(line.PocetRLiniek, ExtLineCount);
                for (int r = 0; r < extended; ++r)
                    if (const TRLinka *ext = line.RLinky[r].get())
                        setKeyNumber(*console, ext->Klavesa, number);

                // Only a newly numbered line advances the counter, so a shared line uses no second
                // number.
                if (!known)
                    ++counter;
            }
        }
    }
}
