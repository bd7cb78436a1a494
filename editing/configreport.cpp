/*
 * Builds a plain-text report of a configuration as a list of lines. Each present console gets a
 * heading with its type. Only consoles of type 1 or 2 go on to list their boards, each board's
 * lines and extended lines, and the non-empty entries of their phone list. A blank line closes
 * each console. Labels come from LoadStrDll texts, and indentation grows with depth.
 */
#include "editing/configreport.h"

#include "cardpack/dll_load.h"
#include "cardpack/konstkarty.h"

namespace ConfigReport
{

namespace
{

// A line with keys on its extended lines but none of its own (253) is listed
// too: those extended lines stand under it.
bool lineListed(Byte key)
{
    // Every value but 255 is listed, 253 included, and the raw value is printed as the key.
    return key != 255;
}

bool extListed(Byte key)
{
    // An extended line is listed only with a real key number below KeyCount, so 253 or 255 leave
    // it out.
    return key < KeyCount;
}

} // namespace

QString ConsoleTypeText(Byte consoleType)
{
    // Types 1 and 2 have their own texts; every other value, 0 included, falls back to one shared
    // text.
    if (consoleType == 1)
        return LoadStrDll(9);
    if (consoleType == 2)
        return LoadStrDll(10);
    return LoadStrDll(7);
}

QStringList ReportLines(const TAPult &cfg)
{
    QStringList out;
    const QString consoleText = LoadStrDll(17);
    const QString boardText = LoadStrDll(18);
    const QString lineText = LoadStrDll(162);
    const QString keyText = LoadStrDll(97);
    const QString extText = LoadStrDll(172);
    for (int n = 0; n < ConsoleCount; ++n) {
        const TPult *pult = cfg.Pulty[n].get();
        if (!pult)
            continue;
        const QString type = ConsoleTypeText(pult->TypPultu);
        // The heading shows both the type text and the raw number, so an unknown type stays
        // visible.
        out << consoleText + QString::number(n) + QStringLiteral(" - ") + type + QStringLiteral(" (") +
                   QString::number(pult->TypPultu) + QStringLiteral("):");
        if (pult->TypPultu != 1 && pult->TypPultu != 2)
            continue; // not connected: the heading only
        for (int s = 0; s < BoardCount; ++s) {
            const TDoska *board = pult->Dosky[s].get();
            if (!board)
                continue;
            // A one-digit slot gets two leading spaces and a longer one gets one, so the dots line
            // up: slot 9 gives "  9." and slot 10 gives " 10.".
            out << QString(s < 10 ? 2 : 1, u' ') + QString::number(s) + QStringLiteral(". ") + boardText +
                       QStringLiteral(" - ") + board->MenoDosky + QStringLiteral(" (") +
                       QString::number(board->CisloDosky) + u')';
            // Lines are bounded by the board's own count as well as the array, so lines stored
            // beyond PocetLiniek are not listed.
            const int lines = qMin<int>(board->PocetLiniek, LineCount);
            for (int j = 0; j < lines; ++j) {
                const TLinka *line = board->Linky[j].get();
                if (!line)
                    continue;
                if (lineListed(line->Klavesa))
                    out << QString(5, u' ') + QString::number(j) + QStringLiteral(". ") + lineText + u' ' +
                               line->MenoLinky + QStringLiteral(" (") + QString::number(line->CisloLinky) +
                               QStringLiteral(") - ") + keyText + u' ' + QString::number(line->Klavesa);
                const int exts = qMin<int>(line->PocetRLiniek, ExtLineCount);
                for (int e = 0; e < exts; ++e) {
                    const TRLinka *ext = line->RLinky[e].get();
                    if (!ext || !extListed(ext->Klavesa))
                        continue;
                    out << QString(e < 10 ? 9 : 8, u' ') + QString::number(e) + QStringLiteral(". ") +
                               extText + u' ' + ext->MenoRLinky + QStringLiteral(" (") +
                               QString::number(ext->CisloRLinky) + QStringLiteral(") - ") + keyText + u' ' +
                               QString::number(ext->Klavesa);
                }
            }
        }
        for (int i = 0; i < PhoneCount; ++i) {
            const TTelZoznam *entry = pult->TelZoznam[i].get();
            // Empty entries are skipped, but the printed index is the array place, so skipped
            // entries leave gaps in the numbering.
            if (!entry || entry->IsEmpty())
                continue;
            out << Int2Str(i, 3) + QStringLiteral(". ") + entry->Meno + QStringLiteral(" [") + entry->Cislo +
                       u']';
        }
        out << QString();
    }
    return out;
}

} // namespace ConfigReport
