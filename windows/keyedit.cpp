/*
 * Connects a console window's keys to the editing operations: deleting, copying, moving and
 * pasting blocks of key bindings, and moving the active key from the keyboard. A TKeyEditor is a
 * child QObject of its TMDIChild, found by object name, so a window has at most one, created by Of
 * on first use. Each operation builds a fresh TKeyBinding from the host's configuration and the
 * window's console number. It hands the work to helpers (DeleteKeyList, CopyMarkedKeys,
 * TBlockMover), then writes the result back onto the window's buttons. A move or paste lives in
 * mover_, is previewed by mouse moves and key presses, and is ended by placing, cancelling or
 * finding it stale.
 */
#include "windows/keyedit.h"

#include <QAction>
#include <QCursor>
#include <QTabWidget>

#include "cardpack/dll_load.h"
#include "windows/colorbutton.h"
#include "windows/consolehost.h"
#include "windows/keystates.h"
#include "windows/mdichild.h"
#include "windows/prompt.h"

namespace
{

// Installed by SetKeyEditServices. While null, the fallback buffer is used, no card button is
// released and no move listing is shown.
TKeyEditServices *services_ = nullptr;

// A copy buffer for a program that installed no services (it still works in
// one window at a time).
TCopyBuffer &fallbackBuffer()
{
    // A function-local static: created on first use and shared by every editor of the process.
    static TCopyBuffer buffer;
    return buffer;
}

TCopyBuffer &copyBuffer()
{
    return services_ ? services_->CopyBuffer() : fallbackBuffer();
}

std::uint32_t colourOf(const TColorButton *key)
{
    // The face colour in the stored $BBGGRR form, the same form as the KeyColors values.
    return TColorFromColor(key->Color());
}

} // namespace

TKeyEditServices *KeyEditServices()
{
    return services_;
}
void SetKeyEditServices(TKeyEditServices *services)
{
    services_ = services;
}

TKeyEditor::TKeyEditor(TMDIChild *window) : QObject(window), window_(window)
{
    setObjectName(QStringLiteral("KeyEditor"));
}

TKeyEditor &TKeyEditor::Of(TMDIChild *window)
{
    // Only direct children are searched, by the name the constructor sets. A new editor is
    // parented to the window, so it is deleted with it.
    if (auto *editor =
            window->findChild<TKeyEditor *>(QStringLiteral("KeyEditor"), Qt::FindDirectChildrenOnly))
        return *editor;
    return *new TKeyEditor(window);
}

TKeyBinding TKeyEditor::binding() const
{
    // Without a host the binding has no configuration and no services; without a window it uses
    // console 255.
    TConsoleHost *host = ConsoleHost();
    TBindingServices s;
    if (host) {
        s.CardOfSlot = [host](int slot) { return host->CardOfSlot(slot); };
        s.SetModified = [host] { host->SetModified(true); };
        s.RebuildUniTable = [host] { host->RebuildUniTable(); };
        s.AskYesNo = [host](const QString &text) {
            return host->Prompt().Ask(TPrompt::Kind::Warning, text, TPrompt::YesNo) == TPrompt::Yes;
        };
    }
    return TKeyBinding(host ? host->Configuration() : nullptr, window_ ? window_->ConsoleNo : 255, s);
}

TPasteChecks TKeyEditor::checks(const TKeyBinding &b) const
{
    TConsoleHost *host = ConsoleHost();
    return TPasteChecks::FromCards(b, [host](int slot) { return host ? host->CardOfSlot(slot) : nullptr; });
}

void TKeyEditor::setChecked(bool on)
{
    if (window_ && window_->PresuvatLinky)
        window_->PresuvatLinky->setChecked(on);
}

void TKeyEditor::showViews()
{
    // Writes view d onto key d for every d from 0 to Last. Moved keys get the Move colour and all
    // others Normal, which replaces any marked or active colour.
    if (!window_ || !mover_)
        return;
    for (int d = 0; d <= mover_->Last; ++d) {
        TColorButton *key = window_->GetButton(d);
        if (!key)
            continue;
        const TKeyView &v = mover_->Views()[d];
        key->SetCaption(v.Caption);
        key->SetHint(v.Hint);
        key->SetFontColor(ColorFromTColor(std::uint32_t(v.TextColor)));
        key->SetColor(ColorFromTColor(v.Moved ? KeyColors::Move : KeyColors::Normal));
    }
}

// ---- delete and copy --------------------------------------------------------------------------

void TKeyEditor::Zmazat(bool marked, bool allConsoles)
{
    TConsoleHost *host = ConsoleHost();
    if (!window_ || !host)
        return;
    // One colour per KeyList entry, with 0 for a missing button, so positions in the list line up
    // with key positions.
    QList<std::uint32_t> colours;
    for (const TColorButton *key : std::as_const(window_->KeyList))
        colours.append(key ? colourOf(key) : 0);
    // Only the keys the host really deleted are cleared and given the normal colour; afterwards
    // the card view follows the selected line.
    const QList<int> deleted = DeleteKeyList(KeysToDelete(colours, marked), [host, allConsoles](int n) {
        return host->DeleteKeys(n, false, allConsoles, false);
    });
    for (int n : deleted)
        if (TColorButton *key = window_->GetButton(n)) {
            key->SetCaption(QString());
            window_->SetNormal(key);
        }
    host->SelectCardAndLine(true);
}

void TKeyEditor::KopirovatLinky()
{
    if (!window_)
        return;
    QList<int> marked;
    // Tag holds the key number, so the buffer records key numbers rather than list positions.
    for (const TColorButton *key : std::as_const(window_->KeyList))
        if (TMDIChild::IsMarked(key))
            marked.append(key->Tag);
    CopyMarkedKeys(copyBuffer(), marked, window_->LastKeyNumber(), binding());
}

// ---- move and paste ---------------------------------------------------------------------------

void TKeyEditor::cancel()
{
    // The card view is restored first. The mover undoes its preview against the current binding,
    // and the keys are repainted from its views.
    TConsoleHost *host = ConsoleHost();
    if (host)
        host->ShowCard(true, 0);
    if (mover_) {
        const TKeyBinding b = binding();
        mover_->Cancel(&b);
        showViews();
    }
    setChecked(false);
}

void TKeyEditor::ConsoleChanged()
{
    // Does nothing unless a move or paste is running; otherwise cancels it and brings the window's
    // MoveBase in line.
    if (!Moving())
        return;
    const TKeyBinding b = binding();
    mover_->Cancel(&b);
    showViews();
    setChecked(false);
    if (window_)
        window_->MoveBase = mover_->MoveBase();
}

void TKeyEditor::ConsoleChangedOutside(const QList<TMDIChild *> &windows, int console)
{
    for (TMDIChild *w : windows) {
        // A negative console means every window. Windows whose editor was never created are
        // skipped, because findChild does not create one.
        if (!w || (console >= 0 && w->ConsoleNo != console))
            continue;
        if (auto *editor =
                w->findChild<TKeyEditor *>(QStringLiteral("KeyEditor"), Qt::FindDirectChildrenOnly))
            editor->ConsoleChanged();
    }
}

bool TKeyEditor::endIfStale(const TKeyBinding &b)
{
    if (!Moving() || !window_)
        return false;
    // The move is stale when the mover says the binding changed, or the window's last key number
    // or grid differs from the mover's. Example: a grid change since the move started ends it
    // here.
    if (!mover_->Stale(b) && mover_->Last == window_->LastKeyNumber() && mover_->Grid == window_->Grid())
        return false;
    ConsoleChanged();
    return true;
}

void TKeyEditor::PresuvatLinky()
{
    TConsoleHost *host = ConsoleHost();
    if (!window_ || !host || !window_->PresuvatLinky)
        return;
    // Pressing the action while a move runs cancels it, so the same action both starts and stops a
    // move.
    if (services_)
        services_->ReleaseCardButton();
    if (Moving()) {
        cancel();
        return;
    }
    QList<int> marked;
    QList<int> block;
    for (TColorButton *key : std::as_const(window_->KeyList)) {
        if (!TMDIChild::IsMarked(key))
            continue;
        marked.append(key->Tag);
        // Marked keys with a caption form the block and turn the Move colour. Marked empty keys go
        // back to normal but still count as marked.
        if (!key->Caption().isEmpty()) {
            window_->SetMove(key);
            block.append(key->Tag);
        } else {
            window_->SetNormal(key);
        }
    }
    mover_ = std::make_unique<TBlockMover>(window_->Grid(), window_->Tag);
    // A refused start leaves the action unchecked, so the window is not left looking as if a move
    // were running.
    if (!mover_->StartMove(block, marked, binding(), copyBuffer())) {
        setChecked(false);
        return;
    }
    window_->MoveBase = mover_->MoveBase();
    host->ShowCard(false, -1);
    setChecked(true);
}

void TKeyEditor::VlozitLinky(TColorButton *from)
{
    TConsoleHost *host = ConsoleHost();
    if (!window_ || !host)
        return;
    const TCopyBuffer &buffer = copyBuffer();
    // An empty buffer does nothing, not even a change of the card view.
    if (buffer.Empty())
        return;
    host->ShowCard(true, 0);
    mover_ = std::make_unique<TBlockMover>(window_->Grid(), window_->Tag);
    const TKeyBinding b = binding();
    const TBlockMover::TPasteStart start = mover_->StartPaste(buffer, b, checks(b));
    if (start.Started) {
        setChecked(true);
        window_->MoveBase = mover_->MoveBase();
        showViews();
        // The preview starts at the given key or else the active key, so the pasted block appears
        // at once.
        if (!from)
            from = window_->GetButton(window_->ActiveKeyIndex);
        if (from)
            MoveModeMouseMove(from);
    }
    // Keys refused by the paste checks give a warning from resource 75, even when the paste still
    // started.
    if (start.Refused > 0)
        host->Prompt().Warning(LoadStrDll(75));
}

void TKeyEditor::MoveModeMouseMove(TColorButton *key)
{
    if (!key || !Moving() || endIfStale(binding()))
        return;
    // When Preview answers false, nothing is repainted and the listing is kept.
    if (!mover_->Preview(key->Tag, true))
        return;
    window_->MoveBase = mover_->MoveBase();
    showViews();
    listing_ = mover_->ListingText();
    if (services_)
        services_->ShowMoveListing(listing_);
}

void TKeyEditor::MoveModeClick(TColorButton *key)
{
    Q_UNUSED(key);
    TConsoleHost *host = ConsoleHost();
    if (!Moving() || !host)
        return;
    TKeyBinding b = binding();
    // A stale move is ended without placing anything.
    if (endIfStale(b)) {
        host->ShowCard(true, 0);
        return;
    }
    if (mover_->Place(b, checks(b))) {
        setChecked(false);
        showViews();
        window_->MoveBase = mover_->MoveBase();
        // After a placement the key at the move base becomes the active key.
        window_->ActiveKeyIndex = mover_->MoveBase();
        window_->SetActive(window_->GetButton(mover_->MoveBase()));
        // Another window of the same console must not place an older copy.
        QList<TMDIChild *> others = host->ConsoleWindows();
        others.removeAll(window_.data());
        ConsoleChangedOutside(others, window_->ConsoleNo);
    }
    host->ShowCard(true, 0);
}

// ---- keyboard ---------------------------------------------------------------------------------

void TKeyEditor::navigate(const TKeyPress &press)
{
    // last is the highest key position in the list.
    const int last = int(window_->KeyList.size()) - 1;
    TColorButton *current = window_->GetButton(window_->ActiveKeyIndex);
    const int perScreen = KeysPerScreen(window_->Grid());
    auto showPageOf = [this, perScreen](int n) {
        if (perScreen > 0 && window_->PageControl1)
            window_->PageControl1->setCurrentIndex(n / perScreen);
    };
    if (!current) {
        // With no active key, the search starts at the first key of the shown page. Example: 32
        // keys per screen on page 2 starts at key 64. The first enabled key with a caption is made
        // active and its page shown.
        const int first =
            perScreen > 0 && window_->PageControl1 ? window_->PageControl1->currentIndex() * perScreen : 0;
        for (int n = std::max(first, 0); n <= last; ++n) {
            TColorButton *key = window_->GetButton(n);
            if (key && !key->Caption().isEmpty() && key->isEnabled()) {
                window_->SetActive(key);
                showPageOf(n);
                return;
            }
        }
        return;
    }
    if (press.what == TKeyPress::ClickActive) {
        window_->ButtonClick(current); // "0" and "P": the target stays the active key
        return;
    }
    // KeyboardTarget only lands on an enabled key. A negative answer means there is no such key,
    // and the active key stays.
    const int target = KeyboardTarget(window_->ActiveKeyIndex, press.Step, last, [this](int n) {
        const TColorButton *key = window_->GetButton(n);
        return key && key->isEnabled();
    });
    if (target < 0)
        return;
    window_->SetActive(window_->GetButton(target));
    showPageOf(target);
}

void TKeyEditor::FormKeyPress(QChar c)
{
    if (!window_)
        return;
    const TKeyPress press = KeyPressAction(c, Moving() || window_->Moving(), window_->ConsoleType);
    // While a block moves, only cancel, place and step keys act, and the function returns before
    // any other handling. Cancelling goes through PresuvatLinky, which cancels because a move is
    // running.
    if (Moving()) {
        TColorButton *base = window_->GetButton(mover_->MoveBase());
        switch (press.what) {
        case TKeyPress::CancelMove:
            if (base)
                PresuvatLinky();
            break;
        case TKeyPress::PlaceBlock:
            if (base)
                MoveModeClick(base); // a click on the key at the move base places the block
            break;
        case TKeyPress::Move:
            if (endIfStale(binding()))
                break;
            if (mover_->KeyboardMove(press.Step)) {
                window_->MoveBase = mover_->MoveBase();
                showViews();
                listing_ = mover_->ListingText();
                if (services_)
                    services_->ShowMoveListing(listing_);
            }
            break;
        default:
            break;
        }
        return;
    }
    // Before a menu shortcut, the context-menu preparation runs for the key under the mouse, so
    // the menu's actions are enabled for it.
    if (press.PrepareMenu) {
        bool handled = false;
        auto *under = qobject_cast<TColorButton *>(window_->childAt(window_->mapFromGlobal(QCursor::pos())));
        window_->ContextPopup(under, QPoint(), &handled);
    }
    switch (press.what) {
    // Each shortcut acts only when the matching menu action is enabled, so the keyboard cannot do
    // what the menu would refuse.
    case TKeyPress::DeleteMarked:
        if (window_->CountMarked() > 0 && window_->Zmaz1->isEnabled())
            Zmazat(true, false);
        break;
    case TKeyPress::InvertAll:
        if (window_->InvertujVsetko->isEnabled())
            window_->InvertujVsetkoClick();
        break;
    case TKeyPress::StartMove:
        if (window_->CountMarked() > 0 && window_->PresuvatLinky->isEnabled())
            PresuvatLinky();
        break;
    case TKeyPress::ClickActive:
        if (!press.Navigate) {
            if (TColorButton *key = window_->GetButton(window_->ActiveKeyIndex)) {
                window_->ButtonClick(key);
                window_->SetActive(key);
            }
        }
        break;
    default:
        break;
    }
    if (press.Navigate)
        navigate(press);
}
