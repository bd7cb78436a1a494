// Card objects, card buttons over the board panels, the board selection and
// the queries that read the selection back; closing and freeing the consoles.
#include "mainwindow/mainform.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>

#include "cardpack/registry.h"
#include "mainwindow/mainwidgets.h"
#include "mainwindow/speedbutton.h"
#include "model/cardqueries.h"
#include "model/objekty.h"
#include "windows/mdichild.h"

using namespace LinePanels;


namespace
{
// Group index given to each card button; Card_SpeedButtonClick releases only the other card
// buttons in the clicked button's group, so the card buttons act as one set with a single button
// down.
constexpr int CardGroup = 10;
} // namespace

// ---- card objects and buttons ----------------------------------------------------------

bool TMainForm1::CreateCardByName(const QString &name, int slot)
{
    // Board slots take cards only: a slot's name read from a project file must
    // never replace the board-type list, which start-up creates by itself.
    if (name.isEmpty())
        return false;
    // The registry is asked first for the name with "Card" appended and falls back to the plain
    // name: "X" creates "XCard" when that is registered, otherwise "X".
    const QString withCard = name + QStringLiteral("Card");
    std::unique_ptr<TCardOld> card =
        Registry::CreateCard(Registry::IsRegistered(withCard) ? withCard : name);
    // An unknown name or a failed creation returns false before AddCardButton runs, so the slot's
    // current button stays.
    if (!card)
        return false;
    return AddCardButton(std::move(card), slot);
}

// Ownership of the card passes to the button; when the slot is out of range, the card is destroyed
// with this parameter and false is returned.
bool TMainForm1::AddCardButton(std::unique_ptr<TCardOld> card, int slot, QWidget *parent)
{
    // The list is made on first use with BoardCount null entries, so each slot index maps straight
    // to one entry.
    if (!CardButtonList)
        CardButtonList = std::make_unique<QList<TSpeedButton *>>(BoardCount, nullptr);
    if (slot < 0 || slot >= CardButtonList->size())
        return false;
    // A slot holds one card: the one there before goes, the slot's name stays.
    DropCardButton(slot);
    (*CardButtonList)[slot] = CreateCardButton(card, slot, parent ? parent : Card_Panel);
    // DropCardButton has already run, so when CreateCardButton gives null (no panel for the slot),
    // the slot ends up empty and false is returned.
    return (*CardButtonList)[slot] != nullptr;
}

// The card is taken by reference and moved into the button only once every check passes; an early
// null return leaves it with the caller.
TSpeedButton *TMainForm1::CreateCardButton(std::unique_ptr<TCardOld> &card, int slot, QWidget *parent)
{
    if (!card || slot < 0 || slot >= BoardCount || slot >= BoardPanels.size() || !BoardPanels[slot])
        return nullptr;
    QWidget *panel = BoardPanels[slot];
    auto *button = new TSpeedButton(parent);
    // The button covers the slot's board panel exactly; the panel is hidden further down, so the
    // button stands in its place.
    button->setGeometry(panel->geometry());
    // Tag keeps a raw pointer next to OwnedCard and must be taken before the move, which empties
    // card.
    button->Tag = card.get();
    button->OwnedCard = std::move(card);
    button->setText(button->Tag->GetCardName());
    // The name "card<slot>", e.g. "card3", is parsed back by SelectedCard to find the slot, so the
    // two must stay in step.
    button->setObjectName(QStringLiteral("card") + QString::number(slot));
    button->setToolTip(button->Tag->GetCardHelp());
    button->setStatusTip(button->Tag->GetCardHelp());
    button->GroupIndex = CardGroup;
    connect(button, &QToolButton::clicked, this,
            [this, button] { Guard("Card_SpeedButtonClick", [this, button] { Card_SpeedButtonClick(button); }); });
    connect(button, &TSpeedButton::MouseDown, this,
            [this](TSpeedButton *b, Qt::MouseButton which, Qt::KeyboardModifiers, QPoint pos) {
                Guard("Card_ButtonMouseDown", [&] { Card_ButtonMouseDown(b, which, pos); });
            });
    connect(button, &TSpeedButton::MouseUp, this,
            [this](TSpeedButton *b, Qt::MouseButton which, Qt::KeyboardModifiers, QPoint pos) {
                Guard("Card_ButtonMouseUp", [&] { Card_ButtonMouseUp(b, which, pos); });
            });
    panel->hide();
    button->show();
    // raise keeps the button above its sibling widgets in the parent.
    button->raise();
    return button;
}

TSpeedButton *TMainForm1::GetCardButton(int slot) const
{
    if (!CardButtonList || slot < 0 || slot >= CardButtonList->size())
        return nullptr;
    return (*CardButtonList)[slot];
}

TSpeedButton *TMainForm1::GetLineButton(int n) const
{
    if (!LineButtonList || n < 0 || n >= LineButtonList->size())
        return nullptr;
    return (*LineButtonList)[n];
}

TSpeedButton *TMainForm1::GetRLineButton(int n) const
{
    if (!RLineButtonList || n < 0 || n >= RLineButtonList->size())
        return nullptr;
    return (*RLineButtonList)[n];
}

// The dynamic_cast gives null for a null pointer or for any object that is not a TSpeedButton, so
// callers can pass a sender straight in.
TCardOld *TMainForm1::CardOfButton(QObject *button)
{
    auto *b = dynamic_cast<TSpeedButton *>(button);
    return b ? b->Tag : nullptr;
}

TCardOld *TMainForm1::CardOfSlot(int slot) const { return CardOfButton(GetCardButton(slot)); }

// Beyond DropCardButton, this clears the slot's name in the configuration and shows the board
// panel again, so the slot returns to its empty state.
void TMainForm1::FreeCardButton(int slot)
{
    if (!CardButtonList || slot < 0 || slot >= CardButtonList->size())
        return;
    DropCardButton(slot);
    if (APult)
        APult->SlotyDosiek[slot].Meno.clear();
    if (slot < BoardPanels.size() && BoardPanels[slot])
        BoardPanels[slot]->show();
}

// Indexes the list directly: callers must first check that CardButtonList exists and the slot is
// in range.
void TMainForm1::DropCardButton(int slot)
{
    TSpeedButton *b = (*CardButtonList)[slot];
    if (!b)
        return;
    // Nothing may keep pointing at the card: the line buttons, the line-type
    // panel and the extended-line window that were built from it go first.
    bool rozPoints = false;
    // The extended-line window counts as pointing at the card when any TSpeedButton among its
    // children has this card as Tag.
    if (rozForm)
        for (QObject *o : rozForm->children())
            if (auto *r = dynamic_cast<TSpeedButton *>(o); r && r->Tag == b->Tag)
                rozPoints = true;
    if (rozPoints)
        CloseRozForm();
    // Line buttons are freed only when they belong to this card, judged by the first line button's
    // Tag.
    if (LineButtonList && !LineButtonList->isEmpty() && LineButtonList->first() &&
        LineButtonList->first()->Tag == b->Tag)
        FreeLineButtons();
    // The RLine panel goes when the extended-line window used the card or when this button is the
    // one down, since the panel is built for the selected card.
    if (rozPoints || b->Down())
        FreeRLinePanel();
    (*CardButtonList)[slot] = nullptr;
    // The list entry is cleared before the delete, so no lookup finds a dangling button.
    delete b; // the card with it
}

// The line buttons, RLine panel and extended-line window go first; then each filled slot goes
// through FreeCardButton, which clears its name and shows its panel. The list itself is reset
// last, so the next AddCardButton builds it again.
void TMainForm1::FreeCardButtons()
{
    FreeLineButtons();
    FreeRLinePanel();
    CloseRozForm();
    if (!CardButtonList)
        return;
    for (int s = 0; s < CardButtonList->size(); ++s)
        if ((*CardButtonList)[s])
            FreeCardButton(s);
    CardButtonList.reset();
}

// ---- board selection ------------------------------------------------------------------

void TMainForm1::Card_SpeedButtonClick(QObject *sender)
{
    // The sender may be null (ShowCard passes null for a negative slot); no button changes then,
    // and the missing card returns below.
    auto *button = dynamic_cast<TSpeedButton *>(sender);
    // A pending move or paste ends before the new selection is made: its
    // cancel releases the card button and shows the selection again, which
    // must not undo (or double) what this click builds.
    if (button)
        for (QMdiSubWindow *w : MdiArea->subWindowList())
            if (auto *child = dynamic_cast<TMDIChild *>(w); child && child->Moving())
                child->PresuvatLinky->trigger();
    if (button) {
        CloseRozForm();
        // One card down at a time; a click never releases it.
        if (CardButtonList)
            for (TSpeedButton *b : *CardButtonList)
                if (b && b != button && b->GroupIndex == button->GroupIndex)
                    b->SetDown(false);
        button->SetDown(true);
    }
    TCardOld *card = CardOfButton(button);
    if (!card)
        return;

    // The previous card's line buttons are freed before the selection is read back and new ones
    // are built.
    FreeLineButtons();

    TSelCard sel;
    // SelectedCard finds the button pressed just above, so sel describes this click's card.
    SelectedCard(sel);
    StoreBoardCode(APult, sel.Code);

    // A card whose type has its lowest bit set gets an RLine panel, built from the pair value for
    // the board code, but only when a slot was found (Slot not 255); every other case frees the
    // panel.
    if ((card->GetType() & 1) && sel.Slot != 255)
        BuildRLinePanel(card, FindPairValue(APult, sel.Code));
    else
        FreeRLinePanel();

    card->Reset();
    button->SetDown(true);

    // The selection shows the card; the boards of the consoles are made by
    // the binding that needs them, so a selection never changes what Save writes.
    TConsoleInfo console;
    ActiveConsoleInfo(console);
    // Line buttons are built only when a console subwindow is current, a slot was found and the
    // number in the window caption resolves to a console.
    if (!ActiveConsoleWindow() || sel.Slot == 255)
        return;
    if (!LinePanels::Console(APult, console.Number))
        return;

    // A card with one extended line skips the line buttons and goes straight to
    // Line_SpeedButtonClick, with the card button as sender.
    if (card->LinCount() == 1 && card->IsRozsirLin(0)) {
        Line_SpeedButtonClick(button);
        return;
    }
    for (int i = 0; i < card->LinCount(); ++i)
        AddLineButton(card, i, Line_panel);
}

// With useSelected the slot argument is ignored and the down button is clicked again, rebuilding
// its lines and panel; otherwise a negative slot clears the line buttons without selecting
// anything.
void TMainForm1::ShowCard(bool useSelected, int slot)
{
    if (useSelected) {
        TSelCard sel;
        SelectedCard(sel);
        Card_SpeedButtonClick(GetCardButton(sel.Slot));
        return;
    }
    Card_SpeedButtonClick(slot < 0 ? nullptr : GetCardButton(slot));
}

// The 0 is ignored because useSelected is true.
void TMainForm1::ReclickSelectedCard() { ShowCard(true, 0); }

// Lifts the selected card button and frees its line buttons and extended-line window; the RLine
// panel is left as it is.
void TMainForm1::ReleaseCardButton()
{
    TSelCard sel;
    SelectedCard(sel);
    if (sel.Slot == 255)
        return;
    CloseRozForm();
    FreeLineButtons();
    if (TSpeedButton *b = GetCardButton(sel.Slot))
        b->SetDown(false);
}

void TMainForm1::ShowMoveListing(const QString &text)
{
    // Never in the program log: a preview would wipe it.
    if (!MoveListing) {
        // The listing window is made once and reused; later calls only replace its text.
        MoveListing = new QPlainTextEdit(this);
        MoveListing->setObjectName(QStringLiteral("MoveListing"));
        MoveListing->setWindowFlag(Qt::Tool);
        MoveListing->setAttribute(Qt::WA_ShowWithoutActivating);
        MoveListing->setReadOnly(true);
        MoveListing->setFont(Memo1->font());
        MoveListing->setWindowTitle(windowTitle());
        // Width follows Memo1; the height is a fixed 300 pixels.
        MoveListing->resize(Memo1->width(), 300);
    }
    MoveListing->setPlainText(text);
    if (!MoveListing->isVisible()) {
        // The keyboard stays with the console window that moves its keys.
        QWidget *active = QApplication::activeWindow();
        MoveListing->show();
        if (active && active != MoveListing)
            active->activateWindow();
    }
}

void TMainForm1::SelectCardAndLine(bool pressLine)
{
    TSelCard card;
    SelectedCard(card);
    if (card.Slot == 255)
        return;
    TSelLine line;
    // The line selection is read before the card click, which frees the line buttons and builds
    // them again.
    SelectedLine(line);
    Card_SpeedButtonClick(GetCardButton(card.Slot));
    if (!pressLine || line.Index == 255)
        return;
    // The line index then picks the rebuilt button with that index; every other line button is
    // released so only it is down.
    if (TSpeedButton *b = GetLineButton(line.Index)) {
        for (TSpeedButton *other : *LineButtonList)
            if (other && other != b)
                other->SetDown(false);
        b->SetDown(true);
        Line_SpeedButtonClick(b);
    }
}

void TMainForm1::SyncCardWithActiveConsole()
{
    QWidget *active = ActiveConsoleWindow();
    // The selected card is shown again only when the current subwindow differs from the one seen
    // last time; LastActiveConsole is updated on every call, even with no button list.
    if (CardButtonList && active != LastActiveConsole) {
        CloseRozForm();
        ShowCard(true, 0);
    }
    LastActiveConsole = active;
}

void TMainForm1::Card_ButtonMouseDown(TSpeedButton *sender, Qt::MouseButton button, QPoint pos)
{
    Q_UNUSED(pos);
    if (button != Qt::RightButton || !sender)
        return;
    ContextCard = sender;
    // A right press records the button; ContextTarget is set back to -1 for each new press.
    ContextTarget = -1;
}

void TMainForm1::Card_ButtonMouseUp(TSpeedButton *sender, Qt::MouseButton button, QPoint pos)
{
    // The menu opens only when the right button is pressed and released on the same card button
    // with the release inside it, so dragging off cancels.
    if (button != Qt::RightButton || !sender || ContextCard != sender || !sender->rect().contains(pos))
        return;
    PopupMenu1->popup(sender->mapToGlobal(pos));
}

bool TMainForm1::CardModeMatches(int slot, int value) const
{
    TCardOld *card = CardOfSlot(slot);
    // The card's number for the configuration's system type (0 with no configuration) must equal
    // value; an empty slot gives false.
    return card && card->GetCardNum(APult ? APult->TypSystemu : 0) == value;
}

// ---- selection queries ----------------------------------------------------------------

QWidget *TMainForm1::ActiveConsoleWindow() const
{
    // Tests and an inactive frame have no active window; the current one counts.
    return MdiArea ? MdiArea->currentSubWindow() : nullptr;
}

void TMainForm1::ActiveConsoleInfo(TConsoleInfo &rec) const
{
    // rec is reset first, so with no current subwindow it keeps its defaults; Number and Number2
    // both get the number read from the caption.
    rec = TConsoleInfo();
    if (QWidget *w = ActiveConsoleWindow()) {
        rec.Caption = w->windowTitle();
        rec.Number = rec.Number2 = ConsoleNumberFromCaption(rec.Caption);
    }
}

int TMainForm1::ActiveConsoleNumber() const
{
    TConsoleInfo rec;
    ActiveConsoleInfo(rec);
    return rec.Number;
}

TPult *TMainForm1::ActivePult() const { return LinePanels::Console(APult, ActiveConsoleNumber()); }

// Every down card button is visited and each match overwrites rec, so with two down the higher
// slot wins; with none down rec keeps its defaults.
void TMainForm1::SelectedCard(TSelCard &rec) const
{
    rec = TSelCard();
    if (!CardButtonList)
        return;
    for (TSpeedButton *b : *CardButtonList) {
        if (!b || !b->Down() || !b->objectName().contains(QStringLiteral("card")))
            continue;
        // The slot comes from the object name: "card3" gives 3.
        const int slot = NumberAfter(b->objectName(), QStringLiteral("card"));
        // Buttons whose number lies outside the board range, or that have no card, are skipped.
        if (slot < 0 || slot >= BoardCount || !b->Tag)
            continue;
        rec.Slot = Byte(slot);
        rec.Name = b->Tag->GetCardName();
        rec.Code = b->Tag->GetCardNum(APult ? APult->TypSystemu : 0);
        rec.Lines = b->Tag->LinCount();
    }
}

// ---- closing and freeing the consoles ----------------------------------------------------

bool TMainForm1::CloseAllConsoles()
{
    // True only when no subwindow exists; a re-entered call returns this at once without closing
    // anything.
    bool result = MdiArea->subWindowList().isEmpty();
    if (ClosingGuard)
        return result;
    // The guard stops a nested call, e.g. one made while a window is closing, from starting a
    // second close loop.
    ClosingGuard = 1;
    // While every window is closed from here, none may take its close for the
    // user's own and put the close off: that would look like a refusal.
    const Byte consoleClosing = ConsoleClosingFlag;
    ConsoleClosingFlag = 0;
    auto leave = [&](bool value) {
        ClosingGuard = 0;
        ConsoleClosingFlag = consoleClosing;
        return value;
    };

    const QList<QMdiSubWindow *> windows = MdiArea->subWindowList();
    // Windows are closed from last to first, each only while still in the area's list, since an
    // earlier close may already have removed it.
    for (int i = windows.size() - 1; i >= 0; --i) {
        QMdiSubWindow *w = windows[i];
        if (MdiArea->subWindowList().contains(w))
            w->close();
        // A refused close marks the project modified and stops before anything is freed.
        if (!CloseAccepted) {
            ModifiedFlag = 1;
            return leave(false);
        }
        // A 200 ms delay separates consecutive closes and is skipped after the last one.
        if (i > 0)
            Delay(200);
    }
    // Any window still not hidden after the loop also counts as a failed close.
    for (QMdiSubWindow *w : MdiArea->subWindowList())
        if (!w->isHidden())
            return leave(false);

    CloseAccepted = 1;
    FreeLineButtons();
    FreeCardButtons();
    FreeRLinePanel();
    // Consoles 0 and 1 are freed by number before the configuration itself is deleted and cleared.
    if (APult) {
        FreeConsole(APult, 0);
        FreeConsole(APult, 1);
        delete APult;
        APult = nullptr;
    }
    ModifiedFlag = 0;
    NewProjectFlag = 0;
    result = true;
    return leave(result);
}

bool TMainForm1::AnyConsoleWindowShown() const
{
    for (QMdiSubWindow *w : MdiArea->subWindowList())
        if (qobject_cast<TMDIChild *>(w) && !w->isHidden())
            return true;
    return false;
}

void TMainForm1::FreeConsole(TAPult *configuration, int n)
{
    // An index outside 0..ConsoleCount-1 or an absent console is ignored; otherwise keys and
    // boards, then the list entries, then the console itself are released.
    if (!configuration || n < 0 || n >= ConsoleCount || !configuration->Pulty[n])
        return;
    TPult &console = *configuration->Pulty[n];
    console.FreeKeysAndBoards();
    for (auto &entry : console.TelZoznam)
        entry.reset();
    configuration->Pulty[n].reset();
}

// Unlike FreeConsole, the console stays: keys are reset and each line and extended line gets
// Klavesa 255, with loops bounded by both the stored counts and LineCount and ExtLineCount.
void TMainForm1::ClearConsole(TAPult *configuration, int n)
{
    TPult *console = LinePanels::Console(configuration, n);
    if (!console)
        return;
    for (auto &key : console->Klavesy)
        if (key)
            key->Reset();
    for (auto &board : console->Dosky) {
        if (!board)
            continue;
        for (int l = 0; l < board->PocetLiniek && l < LineCount; ++l) {
            TLinka *line = board->Linky[l].get();
            if (!line)
                continue;
            line->Klavesa = 255;
            for (int r = 0; r < line->PocetRLiniek && r < ExtLineCount; ++r)
                if (line->RLinky[r])
                    line->RLinky[r]->Klavesa = 255;
        }
    }
}

// ---- small card-line queries ------------------------------------------------------------

QString TMainForm1::CardTypeName(int slot) const
{
    return LinePanels::CardTypeName(APult, slot, IsBoardSlotValid(slot));
}

QString TMainForm1::LineName(int slot, int line) const
{
    return LinePanels::LineName(ActivePult(), slot, line, IsBoardSlotValid(slot));
}

QString TMainForm1::CardLineText(int slot, int line) const
{
    // A line outside 0..255 returns an empty string, so a value like 256 never becomes Byte 0.
    return line < 0 || line > 255 ? QString() : LinePanels::CardLineText(CardOfSlot(slot), Byte(line));
}

Byte TMainForm1::CardLineTypeNumber(int slot, int index) const
{
    // The same range check applies; an index outside it returns 255.
    return index < 0 || index > 255 ? Byte(255) : LinePanels::CardLineTypeNumber(CardOfSlot(slot), Byte(index));
}

QString TMainForm1::ImageLineName(int slot, int line, int pos, int type) const
{
    return LinePanels::ImageLineName(CardOfSlot(slot), Byte(line), Byte(pos), Byte(type));
}

QString TMainForm1::ImageLineNameSplit(int slot, int line, int pos, int type) const
{
    return LinePanels::ImageLineNameSplit(CardOfSlot(slot), Byte(line), Byte(pos), Byte(type));
}

Byte TMainForm1::ExtendedLineValue(int slot, int line, Byte value) const
{
    return LinePanels::ExtendedLineValue(CardOfSlot(slot), Byte(line), value);
}

bool TMainForm1::LineHasKey(int slot, int line) const
{
    return LinePanels::LineHasKey(ActivePult(), slot, line, IsBoardSlotValid(slot));
}

// Reads the whole configuration APult, whereas LineName and LineHasKey pass the active console.
bool TMainForm1::LineIsAssigned(int slot, int line) const { return LinePanels::LineIsAssigned(APult, slot, line); }

bool TMainForm1::LineKeyName(int slot, int line, QString &name) const
{
    return LinePanels::LineKeyName(APult, slot, line, name);
}
