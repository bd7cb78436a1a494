/*
 * Opens the console windows of a loaded configuration and closes them all again, working only
 * through the TConsoleHost interface. Both open functions first create the cards the project names
 * and take the board type from the host's board list. They then open a TMDIChild for a console
 * whose TypPultu is non-zero, bring the line names into step with the cards and copy the key
 * captions onto the window's buttons. A failed card creation frees the card buttons and the
 * configuration and shows an error. CloseAllConsoleWindows closes the visible windows one by one
 * and frees the configuration only when every close was accepted.
 */
#include "windows/consoleopen.h"

#include <QPointer>

#include "cardpack/dll_load.h"
#include "model/conversions.h"
#include "model/objekty.h"
#include "windows/consolehost.h"
#include "windows/mdichild.h"
#include "windows/prompt.h"

namespace
{

// Set while CloseAllConsoleWindows runs, so a nested call made while its windows close returns at
// once instead of starting a second pass.
bool closingAll = false;

// Cards for the slots the project names (while a project is being opened).
bool createCards(TConsoleHost &host, TAPult &config)
{
    // Only operation mode 3 creates cards; any other mode answers true without touching a slot.
    // The first failed slot stops the loop, and the cards made before it are left for failOpen to
    // free.
    if (host.OperationMode() != 3)
        return true;
    for (int slot = 0; slot < BoardCount; ++slot) {
        const QString &name = config.SlotyDosiek[slot].Meno;
        if (name.isEmpty())
            continue;
        if (!host.CreateCardByName(name, slot))
            return false;
    }
    return true;
}

void failOpen(TConsoleHost &host)
{
    // The card buttons go before the configuration; then the error text from resource 113 is
    // shown.
    host.FreeCardButtons();
    host.FreeConfiguration();
    host.Prompt().Error(LoadStrDll(113));
}

TMDIChild *openWindow(TConsoleHost &host, const QString &text, const QString &prefix, const TPult &console, int n)
{
    // The window is made without a parent and adopted by the host before it is shown.
    auto *window = new TMDIChild(nullptr, text, prefix, console.TypPultu, n, console.PocetObrazoviek);
    host.AdoptConsoleWindow(window);
    window->show();
    return window;
}

// The cards learn the line types of the project's lines; with `rename` the
// lines take the card's names.
void syncLineTypes(TConsoleHost &host, TPult &console, bool rename, bool upgraded)
{
    for (int b = 0; b < BoardCount; ++b) {
        TDoska *board = console.Dosky[b].get();
        if (!board || board->MenoDosky.isEmpty())
            continue;
        TCardOld *card = host.CardOfSlot(b);
        if (!card)
            continue;
        const QString pos = LinePosName(b);
        const QString prefix = pos + QStringLiteral(" - ");
        for (int i = 0; i < board->PocetLiniek && i < LineCount; ++i) {
            TLinka *line = board->Linky[i].get();
            if (!line || line->MenoLinky.isEmpty())
                continue;
            // When the card's current name for line i is not a known type (254 or 255), the stored
            // name replaces it. Example: with a prefix "P - ", the name "P - MD" gives "MD", and a
            // bare "MD" stays "MD".
            const Byte known = card->GetTypLinNum(card->GetNameLin(Byte(i)));
            // A name stored without its position ("MD") is the type itself.
            if (known == 254 || known == 255)
                card->SetNameLin(Byte(i), line->MenoLinky.startsWith(prefix) ? line->MenoLinky.mid(prefix.size())
                                                                             : line->MenoLinky);
            if (!rename)
                continue;
            // With rename, every named line is rebuilt as its position prefix plus the card's
            // name, so it carries its position exactly once.
            line->MenoLinky = prefix + card->GetNameLin(Byte(i));
            TRLinka *ext = line->RLinky[0].get();
            // After an upgrade, the first extended line gets the card's extended name appended.
            // The key bound to it, when its number is below KeyCount, takes the same name.
            if (upgraded && ext) {
                ext->MenoRLinky += QStringLiteral(" - ") + card->GetRozsirLinName(Byte(i), 0);
                if (ext->Klavesa < KeyCount)
                    if (TKlavesa *key = console.Klavesy[ext->Klavesa].get())
                        key->MenoLinky = ext->MenoRLinky;
            }
        }
    }
}

void showKeys(TMDIChild &window, const TPult &console, bool withColour)
{
    // Only keys bound to a line (non-empty MenoLinky) are shown. Tag is set to the key number,
    // which the key editor later reads back.
    for (int k = 0; k < KeyCount; ++k) {
        const TKlavesa *key = console.Klavesy[k].get();
        if (!key || key->MenoLinky.isEmpty())
            continue;
        TColorButton *control = window.GetButton(k);
        if (!control)
            continue;
        control->SetCaption(key->MenoKlavesy);
        control->SetHint(key->HintKlavesy);
        control->Tag = k;
        if (withColour)
            control->SetFontColor(ColorFromTColor(std::uint32_t(key->TextColor)));
    }
}

} // namespace

// Returns false only when there is no configuration or a card could not be created. Consoles are
// opened from the last down to console 0. After an upgrade the project is saved and the save's
// result is ignored.
bool OpenConsoleWindows(TConsoleHost &host, const QString &prefix, const QString &text, bool upgraded,
                        TAPult *config)
{
    if (!config)
        return false;
    if (!createCards(host, *config)) {
        failOpen(host);
        return false;
    }
    if (TZoznam *list = host.BoardList()) {
        // TypDosiek takes only the low bit of the list's type.
        config->TypDosiek = list->GetType() & 1;
        config->TypNumlinov = list->TypNumlin();
    }
    host.UpdatePultButtons(0);
    host.UpdatePultButtons(1);
    for (int n = ConsoleCount - 1; n >= 0; --n) {
        TPult *console = config->Pulty[n].get();
        if (!console)
            continue;
        TMDIChild *window = console->TypPultu != 0 ? openWindow(host, text, prefix, *console, n) : nullptr;
        syncLineTypes(host, *console, true, upgraded);
        if (window)
            showKeys(*window, *console, true);
    }
    if (upgraded)
        (void)host.Save2FileOrv();
    host.CloseAccepted() = 0;
    return true;
}

// The cards and the board type are set before consoleNo is checked. An out-of-range number, or a
// console of type 0, therefore leaves them in place and answers false. Lines are not renamed and
// key colours are not set here.
bool OpenConsoleWindow(TConsoleHost &host, int consoleNo, const QString &prefix, TAPult *config,
                       const QString &text)
{
    if (!config)
        return false;
    if (!createCards(host, *config)) {
        failOpen(host);
        return false;
    }
    if (TZoznam *list = host.BoardList())
        config->TypDosiek = list->GetType() & 1;
    if (consoleNo < 0 || consoleNo >= ConsoleCount)
        return false;
    TPult *console = config->Pulty[consoleNo].get();
    if (!console || console->TypPultu == 0)
        return false;
    TMDIChild *window = openWindow(host, text, prefix, *console, consoleNo);
    syncLineTypes(host, *console, false, false);
    showKeys(*window, *console, false);
    return true;
}

bool CloseAllConsoleWindows(TConsoleHost &host)
{
    // QPointer entries turn null if a window is deleted while closing, so later loops skip it
    // instead of touching a freed window.
    QList<QPointer<TMDIChild>> windows;
    for (TMDIChild *w : host.ConsoleWindows())
        if (w && w->isVisible())
            windows.append(w);
    const bool none = windows.isEmpty();
    // A nested call only reports whether no window was visible.
    if (closingAll)
        return none;
    closingAll = true;
    // While this runs the windows close on our behalf, not by the user's hand.
    const bool wasClosing = host.ConsoleClosing();
    host.SetConsoleClosing(false);
    const auto finish = [&](bool result) {
        host.SetConsoleClosing(wasClosing);
        closingAll = false;
        return result;
    };
    // Windows close from last to first. A zero CloseAccepted after a close means that close was
    // refused, so the project is marked modified and the pass stops. Between closes, 200 ms of
    // event processing lets each window finish closing.
    for (int i = windows.size() - 1; i >= 0; --i) {
        if (windows[i])
            windows[i]->close();
        if (!host.CloseAccepted()) {
            host.SetModified(true);
            return finish(false);
        }
        if (i > 0)
            host.Delay(200);
    }
    // A window still visible after its close counts as a refusal, and nothing is freed.
    for (const QPointer<TMDIChild> &w : std::as_const(windows))
        if (w && w->isVisible())
            return finish(false);
    // All windows closed: the close is marked accepted, the model is freed and the project counts
    // as unmodified.
    host.CloseAccepted() = 1;
    host.FreeCardButtons();
    host.FreeConfiguration();
    host.SetModified(false);
    host.ClearNewProjectFlag();
    return finish(true);
}
