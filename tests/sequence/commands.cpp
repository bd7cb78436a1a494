// The commands the generator picks from, each driven as the engineer does it:
// mouse clicks on keys, card and line buttons, the pop-up and window menus,
// the tool buttons and the keyboard.
#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "cardpack/dll_load.h"
#include "editing/keybinding.h"
#include "editing/keygrid.h"
#include "mainwindow/mainform.h"
#include "mainwindow/mainwidgets.h"
#include "mainwindow/speedbutton.h"
#include "model/objekty.h"
#include "platform/handover.h"
#include "tests/sequence/rig.h"
#include "windows/colorbutton.h"
#include "windows/mdichild.h"
#include "windows/wizard.h"

namespace sequence
{

// Builds the command table once, as a function-local static, and returns it by reference. Each
// entry holds a label, a base weight, what the command needs (a TNeeds value) and the member that
// runs it. Weight recognises entries by comparing their run pointer against these same members.
const QList<TRig::TCommand> &TRig::Commands()
{
    using N = TNeeds;
    // The numbers here are base weights; Weight replaces some of them according to the current
    // state.
    static const QList<TCommand> commands = {
        {"bind a line to a key", 12, N::Windows, &TRig::BindLine},
        {"mark keys", 5, N::Windows, &TRig::MarkKeys},
        {"delete keys", 6, N::Windows, &TRig::DeleteKeys},
        {"copy keys", 4, N::Windows, &TRig::CopyKeys},
        {"paste keys", 5, N::Windows, &TRig::PasteKeys},
        {"move keys", 7, N::Windows, &TRig::MoveKeys},
        {"place the pending block", 5, N::Windows, &TRig::PlacePending},
        {"key properties", 4, N::Windows, &TRig::KeyProperties},
        {"place a card", 4, N::Windows, &TRig::PlaceCard},
        {"remove a card", 4, N::Windows, &TRig::RemoveCard},
        {"activate a console window", 3, N::Windows, &TRig::ActivateWindow},
        {"show a screen", 2, N::Windows, &TRig::ShowPage},
        {"copy a console", 4, N::Windows, &TRig::CopyConsole},
        {"close a console window", 3, N::Windows, &TRig::CloseWindow},
        {"settings", 6, N::Nothing, &TRig::Settings},
        {"new project", 3, N::Nothing, &TRig::NewProject},
        {"open project", 5, N::Nothing, &TRig::OpenProject},
        {"save", 5, N::Nothing, &TRig::SaveProject},
        {"save as", 3, N::Nothing, &TRig::SaveProjectAs},
        {"stored copy", 4, N::Nothing, &TRig::StoredCopy},
        {"import", 3, N::Nothing, &TRig::Import},
        {"save a console as PC", 3, N::Nothing, &TRig::SaveConsoleAsPc},
        {"exit", 3, N::Nothing, &TRig::Exit},
        {"hand-over", 3, N::Nothing, &TRig::HandOverFile},
        {"arrange windows", 1, N::Nothing, &TRig::Arrange},
        {"start dialog", 10, N::NoConfiguration, &TRig::StartDialog},
    };
    return commands;
}

// Returns the weight a command is drawn with; 0 keeps it out of the draw. Example: with a loaded,
// modified project, OpenProject goes from 5 to 10, and Exit goes from 3 to 9.
int TRig::Weight(const TCommand &c)
{
    // Steps that would do nothing are not drawn; the commands that meet a
    // save question come more often while there is work to lose.
    const bool modified = form_->APult && form_->ModifiedFlag;
    const auto run = c.run;
    // PlacePending ignores its table weight: it gets 12 as soon as any visible console window has
    // a block moving, and 0 otherwise.
    if (run == &TRig::PlacePending) {
        for (TMDIChild *w : Windows())
            if (w->Moving())
                return 12;
        return 0;
    }
    // Needs at least one window besides the active one, so a single window gives 0.
    if (run == &TRig::ActivateWindow)
        return Windows().size() > 1 ? c.weight : 0;
    // Both commands work on the loaded project, so they are not drawn without APult.
    if (run == &TRig::SaveConsoleAsPc || run == &TRig::StoredCopy)
        return form_->APult ? c.weight : 0;
    if (run == &TRig::Exit)
        return modified ? 9 : c.weight;
    // These commands may meet a save question, so their weight doubles while there is unsaved
    // work.
    if (run == &TRig::CloseWindow || run == &TRig::HandOverFile || run == &TRig::OpenProject ||
        run == &TRig::NewProject)
        return modified ? c.weight * 2 : c.weight;
    return c.weight;
}

namespace
{

// Lists every key index from 0 through LastKeyNumber inclusive, whatever its caption or enabled
// state, unlike KeysWhere. A negative LastKeyNumber gives an empty list.
QList<int> allKeys(const TMDIChild *w)
{
    QList<int> keys;
    for (int k = 0; k <= w->LastKeyNumber(); ++k)
        keys << k;
    return keys;
}

// Gives the texts of a fixed-size action array without the '&' mnemonic markers, in array order,
// so an index chosen from the names indexes the same array.
template <std::size_t N> QStringList menuNames(QAction *(&items)[N])
{
    QStringList names;
    for (QAction *a : items)
        names << a->text().remove(u'&');
    return names;
}

} // namespace

// Returns true when Choose settles on index 0, "the menu". The lambda picks between 0 and 1 by
// RawChance(50).
bool TRig::ByMenu()
{
    return Choose(QStringLiteral("by"), {QStringLiteral("the menu"), QStringLiteral("the tool button")},
                  [this] { return RawChance(50) ? 0 : 1; }) == 0;
}

// ---- real events ----------------------------------------------------------------------------

void TRig::Click(QWidget *w, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at)
{
    if (!w)
        return;
    // A negative x means no point was given, so the click goes to the widget's centre.
    if (at.x() < 0)
        at = w->rect().center();
    // Through the window system when nothing covers the widget there, as a user's click comes.
    if (form_ && w->window() == form_.get() && form_->windowHandle()) {
        // p is the point in form coordinates, and childAt finds the topmost widget there. The
        // click goes through the window handle only when that widget is w or lies inside it.
        // Otherwise it is sent straight to w.
        const QPoint p = w->mapTo(form_.get(), at);
        QWidget *top = form_->childAt(p);
        if (top && (top == w || w->isAncestorOf(top))) {
            // This path returns before the explicit context-menu event below, so a right click
            // here gets no extra event.
            QTest::mouseClick(form_->windowHandle(), button, mods, p);
            return;
        }
    }
    // A click sent straight to the widget brings no context-menu event, so a right click needs the
    // one sent below.
    QTest::mouseClick(w, button, mods, at);
    // The window system follows a right click with the context-menu event.
    if (button == Qt::RightButton) {
        // The event carries the local point and its global position, with the same modifiers as
        // the click.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w->mapToGlobal(at), mods);
        QApplication::sendEvent(w, &menu);
    }
}

void TRig::MoveMouseTo(QWidget *w)
{
    if (!w)
        return;
    // Routes the move the same way Click does, but without checking whether something covers the
    // widget.
    if (form_ && w->window() == form_.get() && form_->windowHandle())
        QTest::mouseMove(form_->windowHandle(), w->mapTo(form_.get(), w->rect().center()));
    else
        QTest::mouseMove(w, w->rect().center());
}

// Returns false without clicking when the menu is not shown, or the item is hidden or disabled. In
// that case a visible menu is closed so it does not stay open over the next step. Otherwise the
// item is clicked at the centre of its geometry.
bool TRig::ClickMenuItem(QMenu *menu, QAction *item)
{
    if (!menu || !item || !menu->isVisible() || !item->isVisible() || !item->isEnabled()) {
        if (menu && menu->isVisible())
            menu->close();
        return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return true;
}

bool TRig::RunMenuItem(QMenu *menu, QAction *item)
{
    // The menu opens from its title in the menu bar, then the item is clicked.
    QMenuBar *bar = form_->menuBar();
    // The title is the menu's own action in the bar. Clicking its centre opens the menu as a user
    // would.
    const QRect title = bar->actionGeometry(menu->menuAction());
    Click(bar, Qt::LeftButton, {}, title.center());
    // If the click did not show the menu, it is popped up below the title's bottom-left corner
    // instead.
    if (!menu->isVisible())
        menu->popup(bar->mapToGlobal(title.bottomLeft()));
    const bool clicked = ClickMenuItem(menu, item);
    // A failed item is reported in the log by its text without the mnemonic marker.
    if (!clicked)
        Say(item->text().remove(u'&') + QStringLiteral(" is not offered"));
    return clicked;
}

void TRig::ClickToolButton(QWidget *button)
{
    // The tool buttons follow the menus' rules at every status tick.
    form_->MenuClick();
    // MenuClick runs first, so this enabled check sees the state those rules set.
    if (!button->isEnabled()) {
        Say(button->objectName() + QStringLiteral(" is disabled"));
        return;
    }
    Click(button);
}

void TRig::PressKey(QWidget *w, int key, Qt::KeyboardModifiers mods)
{
    if (!w)
        return;
    // The form is activated first so that the key reaches a focused widget in the active window.
    ActivateForm();
    QWidget *focus = QApplication::focusWidget();
    // Focus moves to w only when it is outside w. A focused child inside w keeps the focus.
    if (!focus || (focus != w && !w->isAncestorOf(focus)))
        w->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(w, Qt::Key(key), mods);
}

void TRig::ActivateForm()
{
    if (!form_ || QApplication::activeWindow() == form_.get())
        return;
    // Waits up to 500 ms for the window to become active. Running out of time is ignored.
    form_->activateWindow();
    (void)QTest::qWaitForWindowActive(form_.get(), 500);
}

// Collects the visible TMDIChild subwindows in ConsoleNo order, or an empty list with no form. The
// fixed order keeps list indexes in line with the console lists that callers build from it.
QList<TMDIChild *> TRig::Windows() const
{
    QList<TMDIChild *> list;
    if (!form_)
        return list;
    for (QMdiSubWindow *w : form_->MdiArea->subWindowList())
        if (auto *c = qobject_cast<TMDIChild *>(w); c && !c->isHidden())
            list << c;
    // Sorted so that the order does not depend on the MDI area's stacking.
    std::sort(list.begin(), list.end(),
              [](TMDIChild *a, TMDIChild *b) { return a->ConsoleNo < b->ConsoleNo; });
    return list;
}

TMDIChild *TRig::ActiveWindow() const
{
    // Only a TMDIChild that is not hidden counts as the active window. Anything else gives null.
    auto *w = qobject_cast<TMDIChild *>(form_->MdiArea->activeSubWindow());
    return w && !w->isHidden() ? w : nullptr;
}

// Returns null when no window is shown. Otherwise it draws a console number, activates that window
// and returns it.
TMDIChild *TRig::ChooseWindow()
{
    const QList<TMDIChild *> all = Windows();
    if (all.isEmpty())
        return nullptr;
    TMDIChild *active = ActiveWindow();
    QList<int> consoles;
    for (TMDIChild *w : all)
        consoles << w->ConsoleNo;
    // The lambda returns an index into all: the active window when there is one and RawChance(60)
    // holds, and any window through Pick otherwise.
    const int console = ChooseNumber(QStringLiteral("window"), consoles, [this, active, &all] {
        return active && RawChance(60) ? int(all.indexOf(active)) : Pick(int(all.size()));
    });
    // The chosen number is mapped back through indexOf. If two windows shared a ConsoleNo, the
    // first in order would be taken.
    TMDIChild *w = all[consoles.indexOf(console)];
    Activate(w);
    return w;
}

// Returns true only if w ends up as the active window.
bool TRig::Activate(TMDIChild *w)
{
    if (!w)
        return false;
    if (ActiveWindow() == w)
        return true;
    // A click on its title bar.
    Click(w, Qt::LeftButton, {}, QPoint(w->width() / 2, 6));
    if (ActiveWindow() != w)
        form_->MdiArea->setActiveSubWindow(w);
    return ActiveWindow() == w;
}

// Brings the screen holding the key to the front and returns the key's button, which may be null.
TColorButton *TRig::ShowKey(TMDIChild *w, int key)
{
    if (!w)
        return nullptr;
    const int perScreen = KeysPerScreen(w->Grid());
    if (perScreen > 0 && w->PageControl1) {
        // The tab is found by integer division. Example: with 24 keys per screen, key 50 lies on
        // page 2, the third tab.
        const int page = key / perScreen;
        // The tab is switched only when that page exists and is not already shown. A click on the
        // tab comes first, with setCurrentIndex as the fallback.
        if (page < w->PageControl1->count() && w->PageControl1->currentIndex() != page) {
            QTabBar *bar = w->PageControl1->tabBar();
            Click(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
            if (w->PageControl1->currentIndex() != page)
                w->PageControl1->setCurrentIndex(page);
        }
    }
    return w->GetButton(key);
}

void TRig::ClickKey(TMDIChild *w, int key, Qt::KeyboardModifiers mods)
{
    Activate(w);
    // Activates the window first so that a key click reaches the right window. A null button from
    // ShowKey makes Click do nothing.
    Click(ShowKey(w, key), Qt::LeftButton, mods);
}

// Keeps the index of each key whose button exists and is enabled and passes test. Null and
// disabled buttons never reach the test.
QList<int> TRig::KeysWhere(TMDIChild *w, const std::function<bool(int, TColorButton *)> &test) const
{
    QList<int> keys;
    if (!w)
        return keys;
    for (int k = 0; k <= w->LastKeyNumber(); ++k)
        if (TColorButton *b = w->GetButton(k); b && b->isEnabled() && test(k, b))
            keys << k;
    return keys;
}

// Builds the log name of a key. Example: console 2, key 7 with caption Stop gives Pult2 key 7
// "Stop". A key without a caption gets no quoted part.
QString TRig::KeyName(TMDIChild *w, int key) const
{
    if (!w)
        return QStringLiteral("a window that went");
    const TColorButton *b = w->GetButton(key);
    const QString caption = b ? b->Caption() : QString();
    return QStringLiteral("Pult%1 key %2%3")
        .arg(w->ConsoleNo)
        .arg(key)
        .arg(caption.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(caption));
}

// Marks keys either with Ctrl+A, or with one to three plain clicks on captioned keys. Each click
// draws from the full list, so the same key can be clicked twice. It does nothing when no key has
// a caption.
void TRig::MarkSomeKeys(TMDIChild *w)
{
    if (Chance(QStringLiteral("mark all"), 15)) {
        PressKey(w, Qt::Key_A, Qt::ControlModifier);
        Say(QStringLiteral("Ctrl+A in Pult%1 (%2 marked)").arg(w->ConsoleNo).arg(w->CountMarked()));
        return;
    }
    const QList<int> named = KeysWhere(w, [](int, TColorButton *b) { return !b->Caption().isEmpty(); });
    if (named.isEmpty())
        return;
    QStringList marked;
    for (int i = ChooseNumber(QStringLiteral("keys to click"), {1, 2, 3}); i > 0; --i) {
        const int k = ChooseNumber(QStringLiteral("key to click"), named);
        ClickKey(w, k);
        marked << QString::number(k);
    }
    // Logs the count of marked keys after the clicks, whatever effect the clicks had on marking.
    Say(QStringLiteral("click keys %1 of Pult%2 (%3 marked)")
            .arg(marked.join(u','), QString::number(w->ConsoleNo), QString::number(w->CountMarked())));
}

// A modal dialog runs its own event loop inside the click that opens it, so the caller cannot
// drive it afterwards. Instead a 5 ms timer checks the active modal widget from inside that loop.
// When a QDialog with objectName name appears, the timer stops and drive runs on it.
void TRig::WhenModal(const QString &name, std::function<void(QDialog &)> drive)
{
    // Only one watcher exists at a time. An earlier one is deleted first.
    StopWatching();
    auto *timer = new QTimer;
    timer->setInterval(5);
    // The timer has no parent. watcher_ keeps it, and StopWatching deletes it.
    watcher_ = timer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, drive] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != name)
            return;
        timer->stop();
        drive(*dialog);
    });
    timer->start();
}

void TRig::StopWatching()
{
    // Deletes the current watcher timer. With no watcher set, delete on a null pointer does
    // nothing.
    delete watcher_.data();
}

// ---- editing in a console window -----------------------------------------------------------

TKind TRig::BindLine()
{
    // The window is chosen and activated before the card and line clicks. The steps are: card
    // button, line button, an optional line type, an optional extended line, and then a free key,
    // whose click binds the line.
    TMDIChild *w = ChooseWindow();
    QList<int> cardSlots;
    for (int s = 0; s < BoardCount; ++s)
        if (form_->GetCardButton(s))
            cardSlots << s;
    if (cardSlots.isEmpty()) {
        Say(QStringLiteral("no card to bind a line of"));
        // Returns Other when nothing was clicked. Every later exit returns Edit, because a card or
        // line was already clicked.
        return TKind::Other;
    }
    const int slot = ChooseNumber(QStringLiteral("slot"), cardSlots);
    Click(form_->GetCardButton(slot));
    QList<int> lines;
    // LineButtonList may be null. The loop condition checks it before each size call.
    for (int i = 0; form_->LineButtonList && i < form_->LineButtonList->size(); ++i)
        if (TSpeedButton *b = form_->GetLineButton(i); b && b->isVisible() && b->isEnabled())
            lines << i;
    if (lines.isEmpty()) {
        Say(QStringLiteral("card in slot %1 shows no free line").arg(slot));
        return TKind::Edit;
    }
    const int line = ChooseNumber(QStringLiteral("line"), lines);
    Click(form_->GetLineButton(line));
    QString what = QStringLiteral("slot %1 line %2").arg(slot).arg(line);
    // A card with line types offers them in the line-type panel.
    QList<QRadioButton *> types;
    for (QRadioButton *r : form_->RadioButtons())
        if (r->isVisible() && r->isEnabled())
            types << r;
    if (!types.isEmpty()) {
        QStringList names;
        for (QRadioButton *r : types)
            names << r->text().remove(u'&');
        // The extra entry sits at index types.size() and means keeping the line type as it is.
        names << QStringLiteral("as it is");
        const int type = Choose(QStringLiteral("line type"), names, [this, &types] {
            // The lambda picks one of the types when RawChance(70) holds, and the extra entry
            // otherwise.
            return RawChance(70) ? Pick(int(types.size())) : int(types.size());
        });
        if (type < types.size()) {
            QRadioButton *r = types[type];
            // Clicks at x 6, the left end of the radio button, rather than at its centre.
            Click(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
            what += QStringLiteral(" as %1").arg(names[type]);
        }
    }
    // A line with extended lines offers them in a window of its own.
    if (form_->rozForm && form_->rozForm->isVisible()) {
        QList<TSpeedButton *> ext;
        QStringList names;
        for (TSpeedButton *b : form_->rozForm->findChildren<TSpeedButton *>())
            if (b->isVisible() && b->isEnabled()) {
                ext << b;
                names << b->text();
            }
        // As with the line types, the last entry means taking the line itself.
        names << QStringLiteral("the line itself");
        const int e = Choose(QStringLiteral("extended line"), names, [this, &ext] {
            // The lambda also checks for an empty ext list, so the index stays within names.
            return RawChance(70) && !ext.isEmpty() ? Pick(int(ext.size())) : int(ext.size());
        });
        if (e < ext.size()) {
            Click(ext[e]);
            what += QStringLiteral(" extended line \"%1\"").arg(names[e]);
        }
    }
    const QList<int> free = KeysWhere(w, [w](int, TColorButton *b) {
        // The Moving check does not depend on the key, so while the window has a block pending the
        // list is empty and nothing is bound.
        return b->Caption().isEmpty() && !TMDIChild::IsMarked(b) && !w->Moving();
    });
    if (free.isEmpty()) {
        Say(what + QStringLiteral(": no free key"));
        return TKind::Edit;
    }
    const int key = ChooseNumber(QStringLiteral("key"), free);
    Say(QStringLiteral("bind %1 to %2").arg(what, KeyName(w, key)));
    ClickKey(w, key);
    return TKind::Edit;
}

TKind TRig::MarkKeys()
{
    TMDIChild *w = ChooseWindow();
    // "clicks" appears twice, so two of the four entries lead to MarkSomeKeys through the default
    // branch.
    switch (Choose(QStringLiteral("marking"), {QStringLiteral("Ctrl+Shift+A"), QStringLiteral("Insert"),
                                               QStringLiteral("clicks"), QStringLiteral("clicks")})) {
    case 0:
        PressKey(w, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        Say(QStringLiteral("Ctrl+Shift+A in Pult%1").arg(w->ConsoleNo));
        break;
    case 1:
        PressKey(w, Qt::Key_Insert);
        Say(QStringLiteral("Insert in Pult%1 (%2 marked)").arg(w->ConsoleNo).arg(w->CountMarked()));
        break;
    default:
        MarkSomeKeys(w);
    }
    return TKind::Edit;
}

TKind TRig::DeleteKeys()
{
    TMDIChild *w = ChooseWindow();
    // Marks keys first when none are marked, and sometimes even when some already are.
    if (w->CountMarked() == 0 || Chance(QStringLiteral("mark keys first"), 40))
        MarkSomeKeys(w);
    const int how =
        Choose(QStringLiteral("delete by"), {QStringLiteral("Del"), QStringLiteral("Shift+Del"), QStringLiteral("Ctrl+Del")});
    // Maps the choice to modifiers: 0 gives none, 1 gives Shift and 2 gives Ctrl. The names array
    // below follows the same order.
    const Qt::KeyboardModifiers mods = how == 0   ? Qt::NoModifier
                                       : how == 1 ? Qt::ShiftModifier
                                                  : Qt::ControlModifier;
    const char *names[] = {"Del", "Shift+Del", "Ctrl+Del"};
    Say(QStringLiteral("%1 in Pult%2").arg(QString::fromLatin1(names[how])).arg(w->ConsoleNo));
    PressKey(w, Qt::Key_Delete, mods);
    return TKind::Edit;
}

TKind TRig::CopyKeys()
{
    TMDIChild *w = ChooseWindow();
    if (w->CountMarked() == 0 || Chance(QStringLiteral("mark keys first"), 40))
        MarkSomeKeys(w);
    Say(QStringLiteral("Ctrl+C in Pult%1").arg(w->ConsoleNo));
    PressKey(w, Qt::Key_C, Qt::ControlModifier);
    // Returns Other, since copying leaves the project unchanged.
    return TKind::Other;
}

// The shared ending of PasteKeys and MoveKeys. The callers pass a QPointer, so a window deleted
// meanwhile arrives here as null.
void TRig::AfterMove(TMDIChild *w)
{
    // A file handed over during a question of the command may have closed the window.
    if (!w) {
        Say(QStringLiteral("the console window went"));
        return;
    }
    if (!w->Moving()) {
        Say(QStringLiteral("no block to place"));
        return;
    }
    // Any key can be the target, whatever its caption. The mouse is moved over it before the block
    // is placed, escaped or left.
    const int target = ChooseNumber(QStringLiteral("block over"), allKeys(w));
    TColorButton *key = ShowKey(w, target);
    MoveMouseTo(key);
    const int how = Choose(QStringLiteral("block"), {QStringLiteral("place"), QStringLiteral("Esc"), QStringLiteral("wait")},
                           [this] {
                               // Pick(20) decides the action. Values 0 to 9 place the block, 10 to
                               // 12 press Esc, and 13 to 19 leave it waiting. A waiting block
                               // raises PlacePending to weight 12 in Weight.
                               const int n = Pick(20);
                               return n < 10 ? 0 : n < 13 ? 1 : 2;
                           });
    if (how == 0) {
        // The name is read before the click, so it shows the key as it was before the block
        // landed.
        const QString name = KeyName(w, target);
        Click(key);
        Say(QStringLiteral("place the block at %1").arg(name));
    } else if (how == 1) {
        PressKey(w, Qt::Key_Escape);
        Say(QStringLiteral("Esc"));
    } else {
        Say(QStringLiteral("the block waits over %1").arg(KeyName(w, target)));
    }
}

TKind TRig::PasteKeys()
{
    // A QPointer, so that a window closed during the command reaches AfterMove as null.
    QPointer<TMDIChild> w = ChooseWindow();
    if (Choose(QStringLiteral("paste by"), {QStringLiteral("Ctrl+V"), QStringLiteral("a free key's menu")},
               [this] { return RawChance(50) ? 0 : 1; }) == 0) {
        Say(QStringLiteral("Ctrl+V in Pult%1").arg(w->ConsoleNo));
        PressKey(w, Qt::Key_V, Qt::ControlModifier);
    } else {
        // From the pop-up menu of a free key.
        const QList<int> free = KeysWhere(w, [](int, TColorButton *b) { return b->Caption().isEmpty(); });
        if (free.isEmpty()) {
            Say(QStringLiteral("no free key to paste at"));
            return TKind::Other;
        }
        const int k = ChooseNumber(QStringLiteral("menu of key"), free);
        Click(ShowKey(w, k), Qt::RightButton);
        Say(QStringLiteral("paste from the menu of %1").arg(KeyName(w, k)));
        if (!ClickMenuItem(w->PopupMenu1, w->VlozitLinky)) {
            Say(QStringLiteral("paste is not offered"));
            return TKind::Other;
        }
    }
    AfterMove(w);
    return TKind::Edit;
}

TKind TRig::MoveKeys()
{
    QPointer<TMDIChild> w = ChooseWindow();
    // Marking is skipped while a block is already moving.
    if (!w->Moving() && (w->CountMarked() == 0 || Chance(QStringLiteral("mark keys first"), 30)))
        MarkSomeKeys(w);
    if (Choose(QStringLiteral("move by"), {QStringLiteral("Ctrl+M"), QStringLiteral("a key's menu")},
               [this] { return RawChance(60) ? 0 : 1; }) == 0) {
        Say(QStringLiteral("Ctrl+M in Pult%1").arg(w->ConsoleNo));
        PressKey(w, Qt::Key_M, Qt::ControlModifier);
    } else {
        const QList<int> marked = KeysWhere(w, [](int, TColorButton *b) { return TMDIChild::IsMarked(b); });
        // The menu path opens the menu of a marked key. With none marked, it uses ActiveKeyIndex.
        const int k = marked.isEmpty() ? w->ActiveKeyIndex : ChooseNumber(QStringLiteral("menu of key"), marked);
        Click(ShowKey(w, k), Qt::RightButton);
        Say(QStringLiteral("move from the menu of %1").arg(KeyName(w, k)));
        if (!ClickMenuItem(w->PopupMenu1, w->PresuvatLinky)) {
            Say(QStringLiteral("move is not offered"));
            return TKind::Other;
        }
    }
    AfterMove(w);
    return TKind::Edit;
}

TKind TRig::PlacePending()
{
    // If several windows had a block moving, the last one in ConsoleNo order is taken.
    TMDIChild *moving = nullptr;
    for (TMDIChild *w : Windows())
        if (w->Moving())
            moving = w;
    if (!moving) {
        Say(QStringLiteral("no block is pending"));
        return TKind::Other;
    }
    Activate(moving);
    const int target = ChooseNumber(QStringLiteral("block over"), allKeys(moving));
    TColorButton *key = ShowKey(moving, target);
    MoveMouseTo(key);
    // The lambda places the block when RawChance(85) holds, and presses Esc otherwise.
    if (Choose(QStringLiteral("block"), {QStringLiteral("place"), QStringLiteral("Esc")},
               [this] { return RawChance(85) ? 0 : 1; }) == 0) {
        Click(key);
        Say(QStringLiteral("place the pending block at %1").arg(KeyName(moving, target)));
    } else {
        PressKey(moving, Qt::Key_Escape);
        Say(QStringLiteral("Esc ends the pending block in Pult%1").arg(moving->ConsoleNo));
    }
    return TKind::Edit;
}

// Both decisions are drawn before the dialog opens and are captured by value. The watcher must be
// set up before the menu click, because that click returns only after the modal dialog named "Vl"
// has closed.
TKind TRig::KeyProperties()
{
    TMDIChild *w = ChooseWindow();
    const QList<int> named = KeysWhere(w, [](int, TColorButton *b) { return !b->Caption().isEmpty(); });
    // Nothing is done while the window has a block moving.
    if (named.isEmpty() || w->Moving()) {
        Say(QStringLiteral("no key for its properties"));
        return TKind::Other;
    }
    const int k = ChooseNumber(QStringLiteral("menu of key"), named);
    Click(ShowKey(w, k), Qt::RightButton);
    Say(QStringLiteral("properties of %1").arg(KeyName(w, k)));
    const bool edit = Chance(QStringLiteral("type into the properties"), 70);
    const bool ok = Choose(QStringLiteral("properties"), {QStringLiteral("OK"), QStringLiteral("Cancel")},
                           [this] { return RawChance(75) ? 0 : 1; }) == 0;
    WhenModal(QStringLiteral("Vl"), [this, edit, ok](QDialog &dialog) {
        QList<QLineEdit *> edits;
        for (QLineEdit *e : dialog.findChildren<QLineEdit *>())
            if (e->isVisible() && e->isEnabled() && !e->isReadOnly())
                edits << e;
        if (edit && !edits.isEmpty()) {
            QLineEdit *e = edits[0];
            // Types one character into the first editable, visible line edit in the dialog's child
            // order.
            QTest::keyClicks(e, QStringLiteral("x"));
            Say(QStringLiteral("type \"x\" into %1").arg(e->objectName()));
        }
        auto *okButton = dialog.findChild<QAbstractButton *>(QStringLiteral("bOK"));
        auto *cancel = dialog.findChild<QAbstractButton *>(QStringLiteral("bCancel"));
        // Clicks OK only when it was drawn and the button exists and is enabled. Otherwise it
        // clicks Cancel, if that button exists.
        if (ok && okButton && okButton->isEnabled()) {
            Say(QStringLiteral("OK"));
            QTest::mouseClick(okButton, Qt::LeftButton);
        } else if (cancel) {
            Say(QStringLiteral("Cancel"));
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
        // Whatever the buttons did, a dialog that is still shown is rejected so that its modal
        // loop ends.
        if (dialog.isVisible())
            dialog.reject();
    });
    if (!ClickMenuItem(w->PopupMenu1, w->Vlastnosti1))
        Say(QStringLiteral("properties are not offered"));
    // Removes the timer if the dialog never appeared.
    StopWatching();
    return TKind::Edit;
}

// ---- the board cardSlots ---------------------------------------------------------------------------

TKind TRig::PlaceCard()
{
    // A slot is empty when its panel exists, IsBoardSlotValid accepts it and it has no card
    // button.
    QList<int> empty;
    for (int s = 0; s < BoardCount; ++s)
        if (form_->BoardPanels.value(s) && form_->IsBoardSlotValid(s) && !form_->GetCardButton(s))
            empty << s;
    if (empty.isEmpty()) {
        Say(QStringLiteral("no empty slot"));
        return TKind::Other;
    }
    const int slot = ChooseNumber(QStringLiteral("slot"), empty);
    // A right click on the slot's panel opens CardTypeMenu.
    Click(form_->BoardPanels[slot], Qt::RightButton);
    QList<QAction *> items;
    for (QAction *a : form_->CardTypeMenu->actions())
        if (a->isVisible() && a->isEnabled() && !a->data().toString().isEmpty())
            items << a;
    if (items.isEmpty()) {
        // The menu is closed when it offers no card, so it does not stay open.
        form_->CardTypeMenu->close();
        Say(QStringLiteral("slot %1 offers no card").arg(slot));
        return TKind::Other;
    }
    QStringList cards;
    for (QAction *a : items)
        cards << a->text().remove(u'&');
    // Choose gets no lambda here, and its result indexes items directly.
    QAction *item = items[Choose(QStringLiteral("card"), cards)];
    Say(QStringLiteral("place %1 in slot %2").arg(item->text().remove(u'&')).arg(slot));
    if (!ClickMenuItem(form_->CardTypeMenu, item))
        Say(QStringLiteral("the card-type menu did not open"));
    return TKind::Edit;
}

TKind TRig::RemoveCard()
{
    QList<int> cardSlots;
    for (int s = 0; s < BoardCount; ++s)
        if (form_->GetCardButton(s))
            cardSlots << s;
    if (cardSlots.isEmpty()) {
        Say(QStringLiteral("no card to remove"));
        return TKind::Other;
    }
    const int slot = ChooseNumber(QStringLiteral("slot"), cardSlots);
    Say(QStringLiteral("remove the card of slot %1").arg(slot));
    Click(form_->GetCardButton(slot), Qt::RightButton);
    // The card is removed through the form's pop-up menu item Delete2 after a right click on the
    // card button.
    if (!ClickMenuItem(form_->PopupMenu1, form_->Delete2))
        Say(QStringLiteral("removal is not offered"));
    return TKind::Edit;
}

// ---- windows ---------------------------------------------------------------------------------

TKind TRig::ActivateWindow()
{
    QList<TMDIChild *> others = Windows();
    // Removing the active window leaves the others. With no active window, removeAll of null
    // removes nothing.
    others.removeAll(ActiveWindow());
    if (others.isEmpty()) {
        Say(QStringLiteral("no other console window"));
        return TKind::Other;
    }
    QList<int> consoles;
    for (TMDIChild *o : others)
        consoles << o->ConsoleNo;
    // The chosen console number is mapped back to its window through indexOf.
    TMDIChild *w = others[consoles.indexOf(ChooseNumber(QStringLiteral("window"), consoles))];
    Activate(w);
    Say(QStringLiteral("activate Pult%1").arg(w->ConsoleNo));
    return TKind::Other;
}

TKind TRig::ShowPage()
{
    TMDIChild *w = ChooseWindow();
    const int pages = w->PageControl1 ? w->PageControl1->count() : 0;
    if (pages < 2) {
        Say(QStringLiteral("Pult%1 has one screen").arg(w->ConsoleNo));
        return TKind::Other;
    }
    QList<int> numbers;
    // Screens are numbered from 1 for the log, and 1 is subtracted to get the tab index. Example:
    // with 3 screens, choosing 3 clicks tab 2.
    for (int p = 1; p <= pages; ++p)
        numbers << p;
    const int page = ChooseNumber(QStringLiteral("screen"), numbers) - 1;
    QTabBar *bar = w->PageControl1->tabBar();
    Click(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    Say(QStringLiteral("screen %1 of Pult%2").arg(page + 1).arg(w->ConsoleNo));
    return TKind::Other;
}

TKind TRig::CopyConsole()
{
    const bool toOne = Choose(QStringLiteral("copy console"), {QStringLiteral("0 to 1"), QStringLiteral("1 to 0")},
                              [this] { return RawChance(50) ? 0 : 1; }) == 0;
    Say(toOne ? QStringLiteral("copy console 0 to 1") : QStringLiteral("copy console 1 to 0"));
    // Uses the tool buttons only, through ClickToolButton, so a disabled button is just reported.
    ClickToolButton(toOne ? form_->sbKopirujDo1 : form_->sbKopirujDo0);
    return TKind::Edit;
}

TKind TRig::CloseWindow()
{
    const QList<TMDIChild *> all = Windows();
    QList<int> consoles;
    for (TMDIChild *o : all)
        consoles << o->ConsoleNo;
    TMDIChild *w = all[consoles.indexOf(ChooseNumber(QStringLiteral("window"), consoles))];
    Say(QStringLiteral("close Pult%1 by its window menu").arg(w->ConsoleNo));
    // Closes through the action in the window's system menu whose text, without mnemonic markers,
    // is "Close". The action is triggered directly rather than clicked. If no action matches,
    // nothing happens.
    for (QAction *a : w->systemMenu()->actions())
        if (a->text().remove(u'&') == QLatin1String("Close")) {
            a->trigger();
            break;
        }
    // Returns Replace, because closing may lead to a save question and a different state.
    return TKind::Replace;
}

TKind TRig::Arrange()
{
    const bool tile = Choose(QStringLiteral("arrange"), {QStringLiteral("Tile"), QStringLiteral("Cascade")},
                             [this] { return RawChance(50) ? 0 : 1; }) == 0;
    Say(tile ? QStringLiteral("Window > Tile") : QStringLiteral("Window > Cascade"));
    // MenuClick runs before the menu opens. RunMenuItem does not call it itself.
    form_->MenuClick();
    RunMenuItem(form_->Window1, tile ? form_->Tile1 : form_->Cascade1);
    return TKind::Other;
}

// ---- the project ---------------------------------------------------------------------------

TKind TRig::Settings()
{
    if (ByMenu()) {
        Say(QStringLiteral("File > Settings"));
        RunMenuItem(form_->File1, form_->Config1);
    } else {
        Say(QStringLiteral("settings button"));
        ClickToolButton(form_->sbConfig);
    }
    return TKind::Settings;
}

TKind TRig::NewProject()
{
    if (ByMenu()) {
        Say(QStringLiteral("File > New"));
        RunMenuItem(form_->File1, form_->New1);
    } else {
        Say(QStringLiteral("New button"));
        ClickToolButton(form_->NewSB);
    }
    return TKind::Replace;
}

TKind TRig::OpenProject()
{
    if (ByMenu()) {
        Say(QStringLiteral("File > Open"));
        RunMenuItem(form_->File1, form_->Open1);
    } else {
        Say(QStringLiteral("Open button"));
        ClickToolButton(form_->OpenSB);
    }
    return TKind::Replace;
}

TKind TRig::SaveProject()
{
    Say(QStringLiteral("Save button"));
    ClickToolButton(form_->SaveSB);
    // The save and its effects settle before the check.
    Settle();
    // Now and then the saved file is opened again: it must give back the same project.
    const QString name = form_->ProjectName;
    // The check runs only after a save that left a loaded, unmodified project under an absolute
    // name that exists, and even then only when the chance holds.
    if (!form_->APult || form_->ModifiedFlag || !QFileInfo(name).isAbsolute() || !QFileInfo::exists(name) ||
        !Chance(QStringLiteral("open it again"), 60))
        return TKind::Save;
    // The text of the project as saved is kept for comparison with the reopened one.
    const QByteArray saved = WorkText(form_->APult);
    Say(QStringLiteral("open it again"));
    // forcedOpen_ holds the file name only while the Open button is clicked, and is cleared right
    // after.
    forcedOpen_ = name;
    ClickToolButton(form_->OpenSB);
    forcedOpen_.clear();
    Settle();
    // The reopened project must exist and give the same WorkText. Otherwise Fail reports the first
    // difference.
    if (!form_->APult)
        Fail(QStringLiteral("save and open"), QStringLiteral("the saved project did not open"));
    else if (WorkText(form_->APult) != saved)
        Fail(QStringLiteral("save and open"), QStringLiteral("the saved project opens otherwise: ") +
                                                  FirstDifference(saved, WorkText(form_->APult)));
    // Returns Replace after a reopen, since the loaded project has been replaced.
    return TKind::Replace;
}

TKind TRig::SaveProjectAs()
{
    Say(QStringLiteral("File > Save"));
    // Runs the Save1 item of the File menu.
    RunMenuItem(form_->File1, form_->Save1);
    return TKind::Save;
}

TKind TRig::StoredCopy()
{
    QAction *items[] = {form_->Odlozitakualnukonfiguraciu1, form_->Porovnatsodlozenoukonfiguraciou1,
                        form_->Zlucitsodlozenou1};
    // Choose draws from the item texts, and the index maps back into items.
    QAction *item = items[Choose(QStringLiteral("menu item"), menuNames(items))];
    Say(QStringLiteral("Edit > ") + item->text());
    RunMenuItem(form_->Edit1, item);
    return TKind::Edit;
}

TKind TRig::Import()
{
    QAction *items[] = {form_->KonverziaACF, form_->KonverziaCFG, form_->NacitaniezUNI1};
    QAction *item = items[Choose(QStringLiteral("menu item"), menuNames(items))];
    Say(QStringLiteral("File > ") + item->text());
    // Returns Replace, since these items load another project.
    RunMenuItem(form_->File1, item);
    return TKind::Replace;
}

TKind TRig::SaveConsoleAsPc()
{
    QAction *items[] = {form_->Uloipult0akoPC1, form_->Uloipult1akoPC1, form_->UlozitpultyakoPC1};
    QAction *item = items[Choose(QStringLiteral("menu item"), menuNames(items))];
    Say(QStringLiteral("Tools > ") + item->text().remove(u'&'));
    // MenuClick first, so the Tools items' enabled state is current when RunMenuItem checks it.
    form_->MenuClick();
    RunMenuItem(form_->Tools1, item);
    return TKind::Other;
}

TKind TRig::Exit()
{
    if (ByMenu()) {
        Say(QStringLiteral("File > Exit"));
        RunMenuItem(form_->File1, form_->Close1);
    } else {
        Say(QStringLiteral("Exit button"));
        ClickToolButton(form_->ExitSB);
    }
    // After Exit the form may be hidden, meaning the program has ended.
    if (!form_->isVisible())
        Say(QStringLiteral("the program ends"));
    return TKind::Replace;
}

bool TRig::StartHandOver(const QString &when)
{
    // The candidates are each .orv file in projectDir_, plus one fixed name under dir_ as the last
    // entry.
    QStringList files;
    for (const QString &f : QDir(projectDir_).entryList({QStringLiteral("*.orv")}, QDir::Files))
        files << projectDir_ + QLatin1Char('/') + f;
    QStringList names;
    // Names are shown relative to dir_, and dir_.filePath turns the chosen one back into a path.
    for (const QString &f : files)
        names << QDir(dir_.path()).relativeFilePath(f);
    names << QStringLiteral("projects/nie.orv");
    const QString name =
        dir_.filePath(names[Choose(QStringLiteral("file handed over"), names, [this, &files] {
            // The lambda takes the fixed last name when RawChance(10) holds or no file exists, and
            // one of the files otherwise.
            return RawChance(10) || files.isEmpty() ? int(files.size()) : Pick(int(files.size()));
        })]);
    Say(when + QStringLiteral("a second copy hands over %1").arg(QDir(dir_.path()).relativeFilePath(name)));
    // Only a direct call, with an empty prefix, records the chosen file in openChosen_.
    if (when.isEmpty())
        openChosen_ = name;
    handOverDone_ = false;
    // Any earlier sender is deleted before a new socket connects to socketPath_.
    delete sender_;
    sender_ = new QLocalSocket;
    sender_->connectToServer(socketPath_);
    // Waits up to 1000 ms for the connection. Fail is called and false returned if it is not made.
    if (!sender_->waitForConnected(1000)) {
        Fail(QStringLiteral("hand-over"), QStringLiteral("the running copy does not listen"));
        return false;
    }
    // Sends the absolute name as UTF-8, ended by a NUL byte.
    sender_->write(HandOver::AbsoluteName(name, dir_.path()).toUtf8() + '\0');
    sender_->flush();
    return true;
}

void TRig::EndHandOver()
{
    // Clears the give-up flag and deletes the socket, leaving sender_ null for the next hand-over.
    senderGivesUp_ = false;
    delete sender_;
    sender_ = nullptr;
}

TKind TRig::HandOverFile()
{
    // Drawn before the hand-over starts and cleared again by EndHandOver.
    senderGivesUp_ = Chance(QStringLiteral("the second copy gives up"), 40);
    if (StartHandOver(QString())) {
        // The second copy waits for the answer (and may give up while a question is open).
        QByteArray answer;
        QElapsedTimer clock;
        clock.start();
        // Waits at most 10 s. It stops once handOverDone_ is set and either at least 3 answer
        // bytes have come or the socket is no longer connected. Events are processed meanwhile,
        // since handOverDone_ and the answer arrive only through the event loop.
        while (clock.elapsed() < 10000 &&
               !(handOverDone_ && (answer.size() >= 3 || sender_->state() != QLocalSocket::ConnectedState))) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (sender_->state() == QLocalSocket::ConnectedState)
                answer += sender_->readAll();
        }
        // The outcome is reported only while still connected or when the answer starts with the
        // acknowledgement. A socket that disconnected without one gives no message.
        if (sender_->state() == QLocalSocket::ConnectedState || answer.startsWith(HandOver::Acknowledgement))
            Say(answer.startsWith(HandOver::Acknowledgement)
                    ? QStringLiteral("the second copy is answered")
                    : QStringLiteral("the second copy is not answered"));
    }
    EndHandOver();
    return TKind::Replace;
}

TKind TRig::StartDialog()
{
    // Each entry pairs a start-dialog choice constant with its label. -1 stands for Cancel.
    const struct {
        int choice;
        const char *name;
    } choices[] = {{wcNewProject, "New project"},
                   {wcOpenProject, "Open project"},
                   {wcImportACF, "Import ACF"},
                   {wcImportCFG, "Import CFG"},
                   {wcOpenUNI, "Open from UNI"},
                   {wcSettings, "Settings"},
                   {-1, "Cancel"}};
    QStringList names;
    for (const auto &c : choices)
        names << QString::fromLatin1(c.name);
    const auto &c = choices[Choose(QStringLiteral("start dialog"), names)];
    Say(QStringLiteral("start dialog: ") + QString::fromLatin1(c.name));
    // startChoice_ holds the drawn choice and startShown_ is cleared. Then up to five status ticks
    // run until startShown_ is set.
    startChoice_ = c.choice;
    startShown_ = false;
    // The status tick offers the dialog while nothing is loaded.
    for (int i = 0; i < 5 && !startShown_; ++i)
        Tick();
    // If the dialog never came, startChoice_ goes back to 0 so that the choice is not left
    // pending.
    if (!startShown_) {
        startChoice_ = 0;
        Say(QStringLiteral("the start dialog did not come"));
    }
    // Only the Settings choice returns Settings. Every other choice, Cancel included, returns
    // Replace.
    return c.choice == wcSettings ? TKind::Settings : TKind::Replace;
}

} // namespace sequence
