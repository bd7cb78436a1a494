/*
 * TMainConsoleHost gives the console windows and the key editing their view of the main form. Most
 * methods pass straight through to the TMainForm1 reference. The flag methods turn the form's Byte
 * fields into bools and back. PanelState and ApplyPanelChange read the card, line and extension
 * panel selection and write a binding's result back. The form builds the host in CreateConsoleHost
 * and installs the one object both as console host and as key-edit services. FreeConsoleHost
 * deletes the console windows, uninstalls the host only where it is still installed, destroys it
 * and then frees the configuration.
 */
#include "mainwindow/consolehostimpl.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QFrame>
#include <QRadioButton>
#include <QToolButton>

#include "dialogue/dialogue.h"
#include "mainwindow/mainform.h"
#include "mainwindow/speedbutton.h"
#include "model/objekty.h"
#include "records/unitable.h"
#include "windows/consoleopen.h"
#include "windows/mdichild.h"
#include "windows/prompt.h"

TMainConsoleHost::TMainConsoleHost(TMainForm1 &form) : form_(form) {}

int TMainConsoleHost::ActiveConsoleNo()
{
    TMDIChild *w = ActiveConsoleWindow();
    // ActiveConsoleWindow returns null when there is no MDI area, no active or current subwindow,
    // or a subwindow that is not a TMDIChild; each of these cases reports console 255.
    return w ? w->ConsoleNo : 255;
}

TSystemImage &TMainConsoleHost::SystemImage() { return form_.SystemImage; }

TPanelState TMainConsoleHost::PanelState()
{
    // Fields not set below keep their defaults: slot, line and extension position 255, no pressed
    // button, no type panel and zero line buttons.
    TPanelState p;
    LinePanels::TSelCard card;
    form_.SelectedCard(card);
    LinePanels::TSelLine line;
    form_.SelectedLine(line);
    LinePanels::TSelRLine ext;
    form_.SelectedRLine(ext);
    p.Slot = card.Slot;
    p.Line = line.Index;
    p.ExtPosition = ext.Position;
    // A pressed extension button takes priority. With ext.Position 3, the caption is ext.Name
    // whatever the line button shows. The line button counts only when the extension position is
    // 255 and the button exists and is down.
    if (p.ExtPosition != 255) {
        p.HasPressedButton = true;
        p.PressedCaption = ext.Name;
    } else if (TSpeedButton *b = form_.GetLineButton(line.Index); b && b->Down()) {
        p.HasPressedButton = true;
        p.PressedCaption = b->text();
    }
    // The type panel is reported only while PanelRB exists. The loop does not stop at the first
    // match, so CheckedType holds the text of the last checked radio button and stays empty when
    // none is checked.
    if (form_.PanelRB) {
        p.TypePanel = true;
        p.TypePanelEnabled = form_.PanelRB->isEnabled();
        for (QRadioButton *r : form_.RadioButtons())
            if (r->isChecked())
                p.CheckedType = r->text();
    }
    // A form without a line button list reports zero buttons instead of failing.
    p.LineButtonCount = form_.LineButtonList ? int(form_.LineButtonList->size()) : 0;
    return p;
}

void TMainConsoleHost::ApplyPanelChange(const TPanelChange &change)
{
    // The selected line is read again here and not taken from an earlier PanelState. The change
    // therefore lands on the line button selected now.
    LinePanels::TSelLine line;
    form_.SelectedLine(line);
    if (TSpeedButton *b = form_.GetLineButton(line.Index)) {
        // Each optional field is applied only when it holds a value, so an unset caption or hint
        // leaves the button's text as it is.
        if (change.LineButtonCaption)
            b->setText(*change.LineButtonCaption);
        if (change.LineButtonHint)
            b->setToolTip(*change.LineButtonHint);
        if (change.DisableLineButton)
            b->setEnabled(false);
    }
    // Only children of rozForm that are TSpeedButtons, down and enabled get released. Buttons that
    // are already disabled keep their down state.
    if (change.ReleaseExtButton && form_.rozForm)
        for (QObject *o : form_.rozForm->children())
            if (auto *b = dynamic_cast<TSpeedButton *>(o); b && b->Down() && b->isEnabled()) {
                b->setChecked(false);
                b->setEnabled(false);
            }
    if (change.DisableTypePanel && form_.PanelRB)
        form_.PanelRB->setEnabled(false);
    // ShowCard(true, 0) redraws from the selected card; the 0 slot is then not the one shown.
    if (change.ShowCardAgain)
        form_.ShowCard(true, 0);
}

// ---- card and line texts ---------------------------------------------------------------

QString TMainConsoleHost::CardLineText(int slot, int line) { return form_.CardLineText(slot, line); }
QString TMainConsoleHost::CardTypeName(int slot) { return form_.CardTypeName(slot); }
QString TMainConsoleHost::LineName(int slot, int line) { return form_.LineName(slot, line); }
QString TMainConsoleHost::SystemTypeText() { return form_.GetSystemTypeText(); }
TCardOld *TMainConsoleHost::CardOfSlot(int slot) { return form_.CardOfSlot(slot); }
void TMainConsoleHost::RebuildUniTable()
{
    // The board list is passed as a raw pointer. It is null when the registry created no board
    // list, which FormCreate also allows for.
    BuildUniTable(form_.APult, form_.SystemImage, form_.Zoznam.get());
}
void TMainConsoleHost::FreeCardButtons() { form_.FreeCardButtons(); }
void TMainConsoleHost::ShowCard(bool useSelected, int slot) { form_.ShowCard(useSelected, slot); }
void TMainConsoleHost::SyncCardWithActiveConsole() { form_.SyncCardWithActiveConsole(); }
void TMainConsoleHost::SelectCardAndLine(bool pressLine) { form_.SelectCardAndLine(pressLine); }

// ---- model, options, flags -------------------------------------------------------------

TAPult *TMainConsoleHost::Configuration() { return form_.APult; }
TZoznam *TMainConsoleHost::BoardList() { return form_.Zoznam.get(); }

Byte TMainConsoleHost::ConsoleTypeSetting(int console)
{
    // Only consoles 0 and 1 have a stored type. Any other number gives 0, the value that
    // AdoptConsoleWindow treats as a console without a type.
    return console >= 0 && console < 2 ? form_.PultTyp[console] : 0;
}

// The form keeps these options as Byte fields. Any nonzero value reads as true, and the setters
// store exactly 1 or 0.
bool TMainConsoleHost::Invert() { return form_.Invert != 0; }
bool TMainConsoleHost::SelectOnMove() { return form_.SelectOnMove != 0; }
bool TMainConsoleHost::VlAkoHint() { return form_.VlAkoHint != 0; }
void TMainConsoleHost::SetInvert(bool on) { form_.Invert = on ? 1 : 0; }
void TMainConsoleHost::SetSelectOnMove(bool on) { form_.SelectOnMove = on ? 1 : 0; }
QFont TMainConsoleHost::KeyFont() { return form_.KeyFont; }
// This returns a reference, so a caller writes the form's byte directly rather than a copy.
Byte &TMainConsoleHost::CloseAccepted() { return form_.CloseAccepted; }
bool TMainConsoleHost::AskToSave() { return form_.AskToSave != 0; }
bool TMainConsoleHost::ConsoleClosing() { return form_.ConsoleClosingFlag != 0; }
void TMainConsoleHost::SetConsoleClosing(bool on) { form_.ConsoleClosingFlag = on ? 1 : 0; }
bool TMainConsoleHost::Modified() { return form_.ModifiedFlag != 0; }
void TMainConsoleHost::SetModified(bool on) { form_.ModifiedFlag = on ? 1 : 0; }
bool TMainConsoleHost::DialogueRunning()
{
    const TDialogue &e = form_.Dialogue();
    // The dialogue counts as running while either Kom or ktKrok is nonzero.
    return e.Kom != 0 || e.ktKrok != 0;
}
Byte TMainConsoleHost::OperationMode() { return form_.Dialogue().OperationMode; }
// The copy buffer is a member of the host, so its key count does not depend on any console window
// being open.
int TMainConsoleHost::CopiedKeyCount() { return copyBuffer_.Count; }
void TMainConsoleHost::ClearNewProjectFlag() { form_.NewProjectFlag = 0; }

// ---- actions -----------------------------------------------------------------------------

void TMainConsoleHost::AbortCommunication() { form_.AbortCommunication(); }
bool TMainConsoleHost::Save2FileOrv() { return form_.Save2FileOrv(); }
void TMainConsoleHost::DisableWriteToSystem()
{
    if (form_.DoSystemu)
        form_.DoSystemu->setEnabled(false);
}
// A console window closed by the user's own hand closes all of them: that
// round ends here, however it ends.
bool TMainConsoleHost::CloseAllConsoles()
{
    TMainForm1::TCloseRound round(form_);
    return form_.CloseAllConsoles();
}
void TMainConsoleHost::AddLogEntry(int kind, const QString &text) { form_.AddLogEntry(kind, text); }
// Delay is static on the form. It keeps processing events while it waits.
void TMainConsoleHost::Delay(int ms) { TMainForm1::Delay(ms); }
TPrompt &TMainConsoleHost::Prompt() { return form_.Prompt(); }
bool TMainConsoleHost::CreateCardByName(const QString &name, int slot) { return form_.CreateCardByName(name, slot); }
void TMainConsoleHost::FreeConfiguration() { form_.FreeConfiguration(); }
void TMainConsoleHost::ReleaseCardButton() { form_.ReleaseCardButton(); }
void TMainConsoleHost::ShowMoveListing(const QString &text) { form_.ShowMoveListing(text); }
void TMainConsoleHost::UpdatePultButtons(int console)
{
    form_.UpdatePultButtons(console);
}

// ---- console windows ---------------------------------------------------------------------

void TMainConsoleHost::AdoptConsoleWindow(TMDIChild *window)
{
    // A null window is ignored.
    if (!window)
        return;
    // A closed console window frees itself.
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    // Unlike ConsoleWindows and ActiveConsoleWindow, this method assumes that MdiArea exists.
    form_.MdiArea->addSubWindow(window);
    // A console whose type setting is 0, including any console number outside 0 and 1, gets a
    // disabled page control.
    window->PageControl1->setEnabled(ConsoleTypeSetting(window->ConsoleNo) != 0);
}

// The list holds only the TMDIChild subwindows, in the order subWindowList returns them. It is
// empty when there is no MDI area.
QList<TMDIChild *> TMainConsoleHost::ConsoleWindows()
{
    QList<TMDIChild *> list;
    if (form_.MdiArea)
        for (QMdiSubWindow *w : form_.MdiArea->subWindowList())
            if (auto *c = qobject_cast<TMDIChild *>(w))
                list.append(c);
    return list;
}

TMDIChild *TMainConsoleHost::ActiveConsoleWindow()
{
    if (!form_.MdiArea)
        return nullptr;
    // Without an active frame (offscreen, another window on top) the current one counts.
    QMdiSubWindow *w = form_.MdiArea->activeSubWindow();
    // With no active and no current subwindow, w stays null and the cast below returns null.
    if (!w)
        w = form_.MdiArea->currentSubWindow();
    return qobject_cast<TMDIChild *>(w);
}

// ---- the main window's side ----------------------------------------------------------------

bool TMainForm1::Nove(const QString &prefix, const QString &text, bool upgraded, TAPult *config)
{
    // Without an installed host this returns false and opens nothing.
    return ConsoleHostImpl && OpenConsoleWindows(*ConsoleHostImpl, prefix, text, upgraded, config);
}

bool TMainForm1::NovyPult(int consoleNo, const QString &prefix, TAPult *config, const QString &text)
{
    return ConsoleHostImpl && OpenConsoleWindow(*ConsoleHostImpl, consoleNo, prefix, config, text);
}

// This method runs nothing when there is no configuration. Setting APult to null at the end makes
// a second call do nothing.
void TMainForm1::FreeConfiguration()
{
    if (!APult)
        return;
    // ConsoleChanging runs before both consoles 0 and 1 are freed and before the configuration is
    // deleted.
    ConsoleChanging();
    FreeConsole(APult, 0);
    FreeConsole(APult, 1);
    delete APult;
    APult = nullptr;
}

void TMainForm1::CreateConsoleHost()
{
    // The same object is installed as console host and as key-edit services, so both interfaces
    // share its state and its copy buffer.
    ConsoleHostImpl = std::make_unique<TMainConsoleHost>(*this);
    SetConsoleHost(ConsoleHostImpl.get());
    SetKeyEditServices(ConsoleHostImpl.get());
}

void TMainForm1::FreeConsoleHost()
{
    // The windows go first: they may still ask the host while they are destroyed.
    if (MdiArea)
        for (QMdiSubWindow *w : MdiArea->subWindowList()) {
            // Each subwindow is deleted directly here. The close-driven deletion that
            // AdoptConsoleWindow switched on is turned off first. subWindowList returns a copy of
            // the list, so deleting windows does not disturb the loop.
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            delete w;
        }
    // The global hooks are cleared only if they still point at this host, so a different host
    // installed in the meantime stays in place.
    if (ConsoleHost() == ConsoleHostImpl.get())
        SetConsoleHost(nullptr);
    if (KeyEditServices() == ConsoleHostImpl.get())
        SetKeyEditServices(nullptr);
    ConsoleHostImpl.reset();
    // The configuration is freed after the host is gone. FreeConfiguration is the form's own
    // method and does not go through the host.
    FreeConfiguration();
}
