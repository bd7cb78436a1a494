/*
 * Builds and maintains the window for one console: a tab widget with one page per screen, each
 * page holding a sunken panel of colour-button keys laid out in whole grid cells, a two-panel
 * status bar below, and one pop-up menu shared by every key. The constructor reads the grid size
 * from the host's board list, creates the fixed children, then calls FormCreate, which builds the
 * hint window, the menu and the pages. FormChange later grows or shrinks keys and pages to a new
 * grid or screen count, and FormResize snaps the window back to whole cells and repositions
 * everything. KeyList, PageList and PanelList stay indexed by key number and page order, and every
 * signal-driven handler runs through guarded, which turns exceptions into host log entries.
 */
#include "windows/mdichild.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <exception>

#include "cardpack/dll_load.h"
#include "windows/consolehost.h"
#include "windows/keystates.h"
#include "windows/prompt.h"

namespace
{

// The single host shared by every console window through ConsoleHost(); it is null until
// SetConsoleHost is called, and each use in this file checks for null first.
TConsoleHost *installedHost = nullptr;

// Button-style tabs of a fixed size.
class TFixedTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    // Every tab reports the same 100 by 25 size whatever its index or caption, so tab widths never
    // depend on the length of the page number.
    QSize tabSizeHint(int) const override { return QSize(100, 25); }
};

class TPageControl : public QTabWidget
{
public:
    explicit TPageControl(QWidget *parent) : QTabWidget(parent)
    {
        // Installed in the constructor, before addPage adds any tab, so every page tab uses the
        // fixed-size bar.
        setTabBar(new TFixedTabBar(this));
        setDocumentMode(false);
    }
};

// Key colours are kept as packed integers and are converted with ColorFromTColor only at the point
// where they are applied to a key.
void setColorOf(TColorButton *key, std::uint32_t c) { key->SetColor(ColorFromTColor(c)); }

// The outer size a new window starts from, before it snaps to whole cells.
constexpr int InitialWidth = 700;
constexpr int InitialHeight = 480;

} // namespace

TConsoleHost *ConsoleHost() { return installedHost; }
// Only the pointer is stored and nothing here deletes it, so the caller keeps the host alive for
// as long as any window may call ConsoleHost().
void SetConsoleHost(TConsoleHost *host) { installedHost = host; }

// One counter for the whole program, not one per window.
int TMDIChild::MouseMoveCount = 0;

TMDIChild::TMDIChild(QWidget *owner, const QString &text, const QString &prefix, Byte consoleType, int consoleNo,
                     int screens)
    : QMdiSubWindow(owner)
{
    Q_UNUSED(text);
    setAttribute(Qt::WA_DeleteOnClose); // close action: free
    const QString name = prefix + QString::number(consoleNo);
    setWindowTitle(name);
    setObjectName(name);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    // Tag holds the screen count; FormCreate and FormChange build one page per screen from 1 to
    // Tag.
    Tag = screens;
    ConsoleType = consoleType;
    ConsoleNo = consoleNo;
    ActiveKeyIndex = 0;
    MoveBase = 0;
    KeyCapacityOfWindow = KeyCapacity;
    // Without a host or a board list, Rows and Columns keep their defaults of 0.
    if (TConsoleHost *host = ConsoleHost(); host && host->BoardList()) {
        const KeyGrid grid = ConsoleKeyGrid(*host->BoardList(), consoleType);
        Rows = Byte(grid.rows);
        Columns = Byte(grid.columns);
    }
    LastPassed = nullptr;
    Anchor = nullptr;
    Inside = false;

    // PageControl1 and StatusBar1 are plain children of this content widget, positioned by
    // placeChildren from the computed layout rather than by a Qt layout.
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    // Mouse tracking makes moves arrive without a pressed button, so the hint logic in
    // PageControl1MouseMove sees every move over the window's surfaces.
    client_->setMouseTracking(true);
    client_->installEventFilter(this);
    setWidget(client_);

    PageControl1 = new TPageControl(client_);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setMouseTracking(true);
    PageControl1->installEventFilter(this);
    // The tab bar is a separate widget from the tab widget, so it needs its own tracking and
    // filter for moves over the tabs to be seen.
    PageControl1->tabBar()->setMouseTracking(true);
    PageControl1->tabBar()->installEventFilter(this);

    StatusBar1 = new QStatusBar(client_);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(19);
    StatusBar1->setMouseTracking(true);
    StatusBar1->installEventFilter(this);
    // Fixed pixel widths for the two status panels, in panel order.
    const int widths[2] = {130, 50};
    for (int i = 0; i < 2; ++i) {
        StatusPanels[i] = new QLabel(StatusBar1);
        StatusPanels[i]->setFixedWidth(widths[i]);
        StatusPanels[i]->setFrameShape(QFrame::Panel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
        StatusBar1->addWidget(StatusPanels[i]);
    }

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The menu hides before its chosen command runs: the key it was opened
    // on is forgotten only afterwards.
    connect(
        PopupMenu1, &QMenu::aboutToHide, this, [this] { PopupKey = nullptr; }, Qt::QueuedConnection);

    // The hint timer ticks once per second; each tick runs MyHintTimerTimer through guarded so an
    // exception is logged instead of escaping into the event loop.
    MyHintTimer = new QTimer(this);
    MyHintTimer->setObjectName(QStringLiteral("MyHintTimer"));
    MyHintTimer->setInterval(1000);
    connect(MyHintTimer, &QTimer::timeout, this, [this] { guarded("MyHintTimerTimer", [this] { MyHintTimerTimer(); }); });
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    // A provisional size; FormCreate then snaps it to whole cells once the grid is known.
    resize(InitialWidth, InitialHeight);
    FormCreate();
    // Hooks the activation signal of the frame the window already lives in; a later move into
    // another frame is caught by the ParentChange check in event.
    watchArea();
}

TMDIChild::~TMDIChild()
{
    // HintWindow is created without a parent as a top-level tool-tip window, so Qt's parent-child
    // cleanup never frees it and it must be deleted here.
    delete HintWindow;
}

void TMDIChild::guarded(const char *where, const std::function<void()> &handler)
{
    // Exceptions never propagate into Qt's event dispatch; each is logged at level 1 with the
    // handler's name and its message, and without a host it is swallowed silently.
    try {
        handler();
    } catch (const std::exception &e) {
        if (TConsoleHost *host = ConsoleHost())
            host->AddLogEntry(1, QString::fromUtf8(where) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    } catch (...) {
        if (TConsoleHost *host = ConsoleHost())
            host->AddLogEntry(1, QString::fromUtf8(where));
    }
}

int TMDIChild::StatusBarHeight() const { return StatusBar1 ? StatusBar1->height() : 0; }

// One less than the key count, so the result is -1 when the count is 0.
int TMDIChild::LastKeyNumber() const { return KeyCountFor(Grid(), Tag) - 1; }

// False until createMenu has created PresuvatLinky.
bool TMDIChild::Moving() const { return PresuvatLinky && PresuvatLinky->isChecked(); }

// The layout is recomputed from the current outer size and the status bar height, so it follows
// any resize.
KeyLayout TMDIChild::currentLayout() const { return LayoutForWindow(width(), height(), StatusBarHeight(), Grid()); }

// ---- creation -----------------------------------------------------------------------------

void TMDIChild::createMenu()
{
    // One row per menu command: the member that receives the action, its object name, its
    // string-table id, its shortcut and its handler, so the loop below can create and wire every
    // action the same way.
    struct Item {
        QAction **action;
        const char *name;
        int text;
        QKeySequence shortcut;
        void (TMDIChild::*handler)();
    };
    const Item items[] = {
        {&Vlastnosti1, "Vlastnosti1", 53, QKeySequence(Qt::Key_Return), &TMDIChild::Vlastnosti1Click},
        {&ZmazAktivnu, "ZmazAktivnu", 126, QKeySequence(Qt::CTRL | Qt::Key_Delete), &TMDIChild::ZmazAktivnuClick},
        {&Zmaz1, "Zmaz1", 44, QKeySequence(Qt::Key_Delete), &TMDIChild::Zmaz1Click},
        {&ZmazNaVsetkychPaneloch, "ZmazNaVsetkychPaneloch", 45, QKeySequence(Qt::SHIFT | Qt::Key_Delete),
         &TMDIChild::ZmazNaVsetkychPaneloch1Click},
        {&Oznac1, "Oznac1", 46, QKeySequence(Qt::CTRL | Qt::Key_A), &TMDIChild::Oznac1Click},
        {&Oznaclinkyaktivdosky1, "Oznaclinkyaktivdosky1", 128, QKeySequence(Qt::Key_Insert),
         &TMDIChild::Oznaclinkyaktivdosky1Click},
        {&Odznac1, "Odznac1", 111, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), &TMDIChild::Odznac1Click},
        {&Odznaclinkyaktivdosky1, "Odznaclinkyaktivdosky1", 112, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Insert),
         &TMDIChild::Odznaclinkyaktivdosky1Click},
        {&InvertujVsetko, "InvertujVsetko", 47, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
         &TMDIChild::InvertujVsetkoClick},
        {&KopirovatLinky, "KopirovatLinky", 48, QKeySequence(Qt::CTRL | Qt::Key_C), &TMDIChild::KopirovatLinkyClick},
        {&VlozitLinky, "VlozitLinky", 49, QKeySequence(Qt::CTRL | Qt::Key_V), &TMDIChild::VlozitLinkyClick},
        {&PresuvatLinky, "PresuvatLinky", 50, QKeySequence(Qt::CTRL | Qt::Key_M), &TMDIChild::PresuvatLinkyClick},
        {&InvertL, "InvertL", 54, QKeySequence(), &TMDIChild::InvertLClick},
        {&SelectOnMoveP, "SelectOnMoveP", 55, QKeySequence(), &TMDIChild::SelectOnMovePClick},
    };
    for (const Item &item : items) {
        auto *a = new QAction(LoadStrDll(item.text), this);
        a->setObjectName(QString::fromLatin1(item.name));
        if (!item.shortcut.isEmpty()) {
            a->setShortcut(item.shortcut);
            // With this context a shortcut fires only while focus is inside this window, so
            // several console windows can share the same shortcuts without clashing.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        const auto handler = item.handler;
        const char *name = item.name;
        // The name points at a string literal that lives for the whole program, so capturing the
        // bare pointer is enough; the handler runs through guarded like every other event.
        connect(a, &QAction::triggered, this, [this, handler, name] { guarded(name, [this, handler] { (this->*handler)(); }); });
        PopupMenu1->addAction(a);
        addAction(a); // shortcuts work while the window has the focus
        *item.action = a;
    }
    Vlastnosti1->setData(-1);
    // These three items keep a check state; Moving() reads the one on PresuvatLinky.
    PresuvatLinky->setCheckable(true);
    InvertL->setCheckable(true);
    SelectOnMoveP->setCheckable(true);
    // Enter acts only once the menu was prepared for one active key.
    Vlastnosti1->setVisible(false);
    Vlastnosti1->setEnabled(false);
    VlozitLinky->setVisible(false);
    VlozitLinky->setEnabled(false);
    InvertL->setVisible(false);
    SelectOnMoveP->setVisible(false);
}

void TMDIChild::FormCreate()
{
    // 1. The hint window.
    HintWindow = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    HintWindow->setObjectName(QStringLiteral("HintWindow"));
    HintWindow->setFrameShape(QFrame::Box);
    HintWindow->setMargin(2);
    HintWindow->setAutoFillBackground(true);
    QPalette hintPalette = HintWindow->palette();
    hintPalette.setColor(QPalette::Window, QToolTip::palette().color(QPalette::ToolTipBase));
    hintPalette.setColor(QPalette::WindowText, QToolTip::palette().color(QPalette::ToolTipText));
    HintWindow->setPalette(hintPalette);
    LastHintText = QStringLiteral("321");
    // 2. The pop-up menu.
    createMenu();
    // 3. Lists.
    KeyList.clear();
    PageList.clear();
    PanelList.clear();
    // With an invalid grid the window gets no pages or keys and keeps its provisional size;
    // created_ is still set, and FormResize also returns early while the grid is invalid.
    if (!Grid().IsValid()) {
        created_ = true;
        return;
    }
    // 4. Whole cells.
    const KeyLayout layout = currentLayout();
    // resizing_ keeps the resizeEvent caused by this snap from running FormResize again.
    resizing_ = true;
    resize(layout.window);
    resizing_ = false;
    // 5. Pages with their keys.
    for (int p = 1; p <= Tag; ++p)
        addPage(p, layout, true);
    // 6.
    placeChildren(layout);
    // FormResize does nothing until this flag is set.
    created_ = true;
}

void TMDIChild::addPage(int p, const KeyLayout &layout, bool withKeys)
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("Page") + QString::number(p));
    // The page number is stored as the Tag property on both the page and its panel.
    page->setProperty("Tag", p);
    page->setMouseTracking(true);
    page->installEventFilter(this);
    page->resize(layout.grid);
    PageControl1->addTab(page, QString::number(p));
    PageList.append(page);

    auto *panel = new QFrame(page);
    // The panel stays hidden while its keys are created and placed, and is shown only once all of
    // them exist.
    panel->hide();
    panel->setObjectName(QStringLiteral("Panel") + QString::number(p));
    panel->setProperty("Tag", p);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setLineWidth(2);
    panel->setMouseTracking(true);
    panel->installEventFilter(this);
    panel->setGeometry(QRect(QPoint(0, 0), layout.panel));
    PanelList.append(panel);

    const KeyGrid grid = Grid();
    // Keys are created column by column, and inside a column row by row; withKeys is false when
    // FormChange brings existing keys over.
    for (int c = 1; withKeys && c <= grid.columns; ++c)
        for (int r = 1; r <= grid.rows; ++r) {
            const int n = KeyAtCell(grid, p, c, r);
            // KeyAtCell gives a negative number for a cell that holds no key, and that cell stays
            // empty.
            if (n < 0)
                continue;
            TColorButton *key = createKey(n, panel, layout.cell);
            // Inserting at the column's start keeps the list ordered by number.
            const int at = std::min<int>(grid.rows * grid.columns * (p - 1) + grid.rows * (c - 1), KeyList.size());
            KeyList.insert(at, key);
        }
    panel->show();
}

TColorButton *TMDIChild::createKey(int n, QWidget *parent, const QSize &cell)
{
    auto *key = new TColorButton(parent);
    // Tag carries the key number; FormResize places keys by this number, not by their position in
    // KeyList.
    key->Tag = n;
    key->setObjectName(QStringLiteral("Button") + QString::number(n));
    key->setGeometry(KeyCellRect(n, Grid(), cell));
    key->SetCaption(QString());
    setColorOf(key, KeyColors::Normal);
    // Every key shares the window's single pop-up menu.
    key->SetPopupMenu(PopupMenu1);
    if (TConsoleHost *host = ConsoleHost())
        key->setFont(host->KeyFont());
    connect(key, &TColorButton::OnContextPopup, this, [this](TColorButton *s, QPoint pos, bool *handled) {
        // The key is recorded before ContextPopup runs, so the handler and any command chosen from
        // the menu can find it; the queued aboutToHide connection clears it only after the
        // command.
        PopupKey = s;
        guarded("ContextPopup", [&] { ContextPopup(s, pos, handled); });
    });
    connect(key, &TColorButton::OnClick, this,
            [this](TColorButton *s) { guarded("ButtonClick", [&] { ButtonClick(s); }); });
    connect(key, &TColorButton::OnMouseDown, this,
            [this](TColorButton *s, Qt::MouseButton b, Qt::MouseButtons bs, Qt::KeyboardModifiers m, QPoint pos) {
                guarded("ButtonMouseDown", [&] { ButtonMouseDown(s, b, bs, m, pos); });
            });
    connect(key, &TColorButton::OnMouseMove, this,
            [this](TColorButton *s, Qt::MouseButtons bs, Qt::KeyboardModifiers m, QPoint pos) {
                guarded("ButtonMouseMove", [&] { ButtonMouseMove(s, bs, m, pos); });
            });
    key->SetShowHint(true);
    key->HelpContext = 1;
    key->show();
    return key;
}

void TMDIChild::placeChildren(const KeyLayout &layout)
{
    // The page control sits at the top left of the client widget, and the status bar is placed
    // below it at the layout's computed top.
    PageControl1->setGeometry(0, 0, layout.pageControl.width(), layout.pageControl.height());
    StatusBar1->setGeometry(0, layout.statusBarTop, layout.statusBarWidth, StatusBarHeight());
}

TColorButton *TMDIChild::GetButton(int n) const
{
    // Out-of-range numbers, including any negative one, give null instead of touching the list.
    if (n < 0 || n >= KeyList.size())
        return nullptr;
    return qobject_cast<TColorButton *>(KeyList.at(n));
}

void TMDIChild::SetKeyFont(const QFont &font)
{
    for (TColorButton *key : std::as_const(KeyList))
        if (key)
            key->setFont(font);
}

// ---- rebuild ------------------------------------------------------------------------------

void TMDIChild::removeLastKey()
{
    // Requires a non-empty KeyList; callers loop only while the list has entries.
    TColorButton *key = KeyList.takeLast();
    // Only a key with a caption is asked to be deleted in the host; when that fails, the key's
    // details are logged and a warning shown, but the control is removed anyway.
    if (key && !key->Caption().isEmpty()) {
        TConsoleHost *host = ConsoleHost();
        if (host && !host->DeleteKeys(key->Tag, true, false, false)) {
            FillKeyInfo(key->Tag);
            const QString message = ConsoleType == 0
                                        ? QStringLiteral("Unknown Error! [MDI 495 FormChange]")
                                        : QStringLiteral("Unknown Error! Contact author. [MDI 524 FormChange]");
            host->AddLogEntry(0, message + QStringLiteral("\r\n") + KeyInfoLogText(KeyInfo));
            host->Prompt().Warning(message);
        }
    }
    // Every raw pointer member that may refer to this key is cleared so none is left dangling
    // after the delete; PopupKey is a QPointer and clears itself.
    if (key == LastPassed)
        LastPassed = nullptr;
    if (key == Anchor)
        Anchor = nullptr;
    if (key == PropertiesKey)
        PropertiesKey = nullptr;
    if (key == ColorSource)
        ColorSource = nullptr;
    delete key;
}

void TMDIChild::FormChange()
{
    TConsoleHost *host = ConsoleHost();
    // The window ignores input while its keys and pages are rebuilt, and is enabled again at the
    // end.
    setEnabled(false);
    KeyCapacityOfWindow = KeyCapacity;
    if (host && host->BoardList()) {
        const KeyGrid grid = ConsoleKeyGrid(*host->BoardList(), ConsoleType);
        Rows = Byte(grid.rows);
        Columns = Byte(grid.columns);
    }
    // For console type 0 or an invalid grid every key goes, and the page loop below then trims the
    // pages to Tag.
    if (ConsoleType == 0 || !Grid().IsValid()) {
        while (!KeyList.isEmpty())
            removeLastKey();
    } else {
        LastHintText = QStringLiteral("321");
        const int wanted = KeyCountFor(Grid(), Tag);
        const KeyLayout layout = currentLayout();
        bool removed = false;
        while (KeyList.size() > wanted) {
            removeLastKey();
            removed = true;
        }
        // The host reselects only when at least one key was actually removed.
        if (removed && host)
            host->SelectCardAndLine(false);
        while (KeyList.size() < wanted) {
            // New keys take the next number so a key's number keeps matching its index; they are
            // parented to the first panel, or to the client if there is none, until the loop below
            // places them.
            const int n = KeyList.size();
            KeyList.append(createKey(n, PanelList.isEmpty() ? client_ : PanelList.first(), layout.cell));
        }
        // The keys exist already: new pages only take them over below.
        while (PageList.size() < Tag)
            addPage(PageList.size() + 1, layout, false);
        const int perScreen = KeysPerScreen(Grid());
        // Each key moves to the panel of its screen, for example with 32 keys per screen the
        // second panel receives keys 32 to 63; the loop stops at KeyCapacity or at the end of
        // KeyList.
        for (int p = 0; p < Tag && p < PanelList.size(); ++p)
            for (int m = 0; m < perScreen; ++m) {
                const int n = p * perScreen + m;
                if (n >= KeyCapacity || n >= KeyList.size())
                    break;
                KeyList[n]->setParent(PanelList[p]);
                KeyList[n]->setGeometry(KeyCellRect(n, Grid(), layout.cell));
                KeyList[n]->show();
            }
    }
    // Surplus pages are removed from the end together with their panels; a negative Tag counts as
    // 0.
    while (PageList.size() > std::max(Tag, 0)) {
        QFrame *panel = PanelList.takeLast();
        QWidget *page = PageList.takeLast();
        delete panel;
        PageControl1->removeTab(PageControl1->indexOf(page));
        delete page;
    }
    if (Grid().IsValid())
        placeChildren(currentLayout());
    setEnabled(true);
    // The window size is re-snapped for non-zero console types once the grid may have changed.
    if (ConsoleType != 0)
        FormResize();
}

// ---- resize -------------------------------------------------------------------------------

void TMDIChild::FormResize()
{
    if (!created_ || !Grid().IsValid())
        return;
    const KeyLayout layout = currentLayout();
    // The window is resized only when it differs from the whole-cell size; resizing_ keeps this
    // from re-entering through resizeEvent.
    if (size() != layout.window) {
        resizing_ = true;
        resize(layout.window);
        resizing_ = false;
    }
    placeChildren(layout);
    QWidget *page = PageControl1->currentWidget();
    // Repaints of the visible page are held while every key and panel moves, so it redraws once at
    // the end.
    if (page)
        page->setUpdatesEnabled(false);
    for (TColorButton *key : std::as_const(KeyList))
        if (key)
            key->setGeometry(KeyCellRect(key->Tag, Grid(), layout.cell));
    for (QFrame *panel : std::as_const(PanelList))
        panel->setGeometry(QRect(QPoint(0, 0), layout.panel));
    if (page)
        page->setUpdatesEnabled(true);
}

void TMDIChild::resizeEvent(QResizeEvent *event)
{
    QMdiSubWindow::resizeEvent(event);
    // A resize by the user runs FormResize, which snaps the window back to whole cells.
    if (!resizing_)
        FormResize();
}

// ---- activation and closing -----------------------------------------------------------------

void TMDIChild::FormActivate()
{
    if (TConsoleHost *host = ConsoleHost())
        host->SyncCardWithActiveConsole();
}

void TMDIChild::FormCloseQuery(bool &canClose)
{
    TConsoleHost *host = ConsoleHost();
    if (!host)
        return;
    // A running dialogue with the hardware is aborted and this close is refused.
    if (host->DialogueRunning()) {
        host->AbortCommunication();
        canClose = false;
        return;
    }
    // Once a close has been accepted, later windows close without being asked again.
    if (host->CloseAccepted())
        return;
    // Only modified data raises the Yes, No, Cancel question; unmodified data accepts the close at
    // once.
    if (host->Modified()) {
        const int answer = host->Prompt().Ask(TPrompt::Kind::Warning, LoadStrDll(33), TPrompt::YesNoCancel);
        if (answer == TPrompt::Yes) {
            host->CloseAccepted() = 1;
            // A save that was cancelled or failed keeps the window and its changes.
            if (!host->Save2FileOrv())
                host->CloseAccepted() = 0;
            canClose = host->CloseAccepted() != 0;
        } else if (answer == TPrompt::No) {
            host->CloseAccepted() = 1;
        } else {
            host->CloseAccepted() = 0;
            canClose = false;
        }
    } else {
        host->CloseAccepted() = 1;
    }
    // A refused close stops here, before the host is told to show a card or disable writing.
    if (!canClose)
        return;
    host->ShowCard(true, 0);
    host->DisableWriteToSystem();
    if (host->AskToSave() && host->ConsoleClosing()) {
        // Closed by the user alone: every console window goes, once this close
        // event is over (a window cannot be closed again from inside its own close).
        canClose = false;
        QMetaObject::invokeMethod(
            qApp, [] { if (TConsoleHost *h = ConsoleHost()) h->CloseAllConsoles(); }, Qt::QueuedConnection);
    }
}

void TMDIChild::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    // The previous value is kept and restored afterwards, so a close query started during another
    // one leaves AsksToClose true until the outer query ends.
    const bool nested = asksToClose_;
    asksToClose_ = true;
    guarded("FormCloseQuery", [&] { FormCloseQuery(canClose); });
    asksToClose_ = nested;
    if (!canClose) {
        event->ignore();
        return;
    }
    // The hint window has no parent, so it is hidden here explicitly before the window closes.
    HideHint();
    QMdiSubWindow::closeEvent(event);
}

bool TMDIChild::event(QEvent *event)
{
    // A shortcut acts in the situations where the menu would show its item,
    // also when the menu was not opened since the keys were marked.
    if (event->type() == QEvent::ShortcutOverride)
        guarded("UpdatePopupItems", [this] { UpdatePopupItems(); });
    const bool result = QMdiSubWindow::event(event);
    // ParentChange comes when a frame adopts the window, so the activation hook follows the window
    // to its new area.
    if (event->type() == QEvent::ParentChange)
        watchArea();
    return result;
}

void TMDIChild::watchArea()
{
    // The frame's own activation signal comes once the frame counts this
    // window as its active one; the window's aboutToActivate comes before,
    // while the frame still names the previous window.
    QMdiArea *area = mdiArea();
    if (area == watchedArea_)
        return;
    // The old area's connection is dropped first, so FormActivate never runs twice for one
    // activation.
    if (watchedArea_)
        disconnect(watchedArea_, &QMdiArea::subWindowActivated, this, nullptr);
    watchedArea_ = area;
    if (area)
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
            if (w == this)
                guarded("FormActivate", [this] { FormActivate(); });
        });
}

bool TMDIChild::eventFilter(QObject *watched, QEvent *event)
{
    // Mouse moves over any filtered child, meaning the client, tab widget, tab bar, status bar,
    // pages and panels, run PageControl1MouseMove; the event is never consumed.
    if (event->type() == QEvent::MouseMove && watched != this)
        guarded("PageControl1MouseMove", [this] { PageControl1MouseMove(); });
    return QMdiSubWindow::eventFilter(watched, event);
}

void TMDIChild::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Only keys that produce text reach FormKeyPress, and only their first character; the base
    // class still sees every key.
    if (!text.isEmpty())
        guarded("FormKeyPress", [&] { FormKeyPress(text.at(0)); });
    QMdiSubWindow::keyPressEvent(event);
}

void TMDIChild::contextMenuEvent(QContextMenuEvent *event)
{
    bool handled = false;
    // Clicks away from any key pass a null sender; the shared menu opens at the cursor only when
    // ContextPopup did not mark the event handled.
    guarded("ContextPopup", [&] { ContextPopup(nullptr, event->pos(), &handled); });
    if (!handled)
        PopupMenu1->popup(event->globalPos());
    event->accept();
}
