// The program log and the communication log, their files, the log panel's
// height, the splitter between the panes and the window size presets.
#include "mainwindow/mainform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "editing/mainrules.h"
#include "mainwindow/mainwidgets.h"
#include "platform/codepage.h"
#include "platform/programfolder.h"
#include "platform/savefile.h"
#include "windows/prompt.h"
#include "windows/udprform.h"

namespace {

// A memo's lines as a text file: Windows-1250, each line ended by CR LF.
bool writeLines(const QString &fileName, const QPlainTextEdit *memo, QString &error)
{
    const QStringList lines = memo->toPlainText().split(u'\n');
    const QByteArray bytes = platform::ToCp1250(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    return platform::ReplaceFile(fileName, bytes, error);
}

} // namespace

// One clock reading feeds both the date and the time, so an entry made across midnight cannot pair
// a new date with an old time; both texts also stay in DateTextNow and TimeTextNow.
void TMainForm1::AddLogEntry(int kind, const QString &text)
{
    const QDateTime now = QDateTime::currentDateTime();
    DateTextNow = MainRules::DateText(now);
    TimeTextNow = MainRules::TimeText(now);
    // LogEntryLines returns a list of lines; joining them with newlines appends the whole entry to
    // the memo in a single call.
    Memo1->appendPlainText(MainRules::LogEntryLines(kind, text, TimeTextNow, DateTextNow).join(u'\n'));
}

void TMainForm1::CreateStatusWindow()
{
    // Only one status window is ever made; later calls keep the first one.
    if (UDPRForm1)
        return;
    UDPRForm1 = new TUDPRForm1(this);
    UDPRForm1->SetDockTarget(this, StatusBar1->height());
}

void TMainForm1::PlaceStatusWindow()
{
    // The status window also holds the communication log, so this and the two log calls below do
    // nothing until CreateStatusWindow has run.
    if (UDPRForm1)
        ::PlaceStatusWindow(UDPRForm1, this, StatusBar1->height());
}

void TMainForm1::AppendCommLog(const QString &text)
{
    if (UDPRForm1)
        UDPRForm1->AppendLine(text);
}

void TMainForm1::ClearCommLog()
{
    if (UDPRForm1)
        UDPRForm1->ClearLog();
}

QString TMainForm1::LogFolder() const
{
    // The "log" subfolder is created when missing; if that fails, or the path is not a folder, the
    // logs go to the write folder itself.
    const QString folder = platform::WritePath(QStringLiteral("log"));
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir())
        return folder;
    return platform::WriteFolder();
}

bool TMainForm1::sbSaveLogsClick()
{
    // Both files share one stamp, so a program log "!m1_<stamp>.log" and its communication log
    // "!m2_<stamp>.log" can be matched.
    const QString stamp = MainRules::LogFileStamp(QDateTime::currentDateTime());
    const QString folder = LogFolder();
    const QString program = folder + QStringLiteral("/!m1_") + stamp + QStringLiteral(".log");
    const QString comm = folder + QStringLiteral("/!m2_") + stamp + QStringLiteral(".log");
    // Files with the same stamp are removed first, so an empty memo leaves no earlier file behind
    // under this name.
    QFile::remove(program);
    QFile::remove(comm);
    QString error;
    // An empty memo is skipped. A failed program log stops the save before the communication log
    // is written, and the caller gets false.
    if (!Memo1->toPlainText().isEmpty() && !writeLines(program, Memo1, error)) {
        Prompt().Error(QStringLiteral("I/O error: %1: %2").arg(program, error));
        return false;
    }
    if (!Memo2->toPlainText().isEmpty() && !writeLines(comm, Memo2, error)) {
        Prompt().Error(QStringLiteral("I/O error: %1: %2").arg(comm, error));
        return false;
    }
    return true;
}

void TMainForm1::bClearMemoClick() { Memo1->clear(); }

void TMainForm1::helpcloseClick() { ShowLogPanel(false); }

void TMainForm1::ShowLogPanel(bool visible)
{
    Panel2->setVisible(visible);
    // The dynamic property "placed" marks the first showing; only then is the splitter set to its
    // normal width.
    if (visible && !Splitter1->property("placed").toBool()) {
        Splitter1->setProperty("placed", true);
        btnNormClick();
    }
    // The log buttons float over the splitter, so they are placed again each time the panel
    // appears.
    if (visible)
        placeLogButtons();
}

void TMainForm1::Panel1MouseDown(int globalY)
{
    dragging_ = true;
    // dragRow_ is the screen row that each move is measured from.
    dragRow_ = globalY;
}

void TMainForm1::Panel1MouseMove(int globalY)
{
    if (!dragging_)
        return;
    // The panel may grow until the status bar, line panel, two card panels, speed bar and a
    // 75-pixel margin still fit in the window.
    const int limit = height() - StatusBar1->height() - Line_panel->height() - 2 * Card_Panel->height() -
                      SpeedBar1->height() - 75;
    const int wanted = MainRules::DraggedLogHeight(Panel2->height(), dragRow_, globalY, Panel1->Tag(), limit);
    // A negative height from DraggedLogHeight refuses the move; dragRow_ then keeps the last
    // accepted row, so the next move is measured from there.
    if (wanted < 0)
        return;
    Panel2->setFixedHeight(wanted);
    dragRow_ = globalY;
    placeLogButtons();
}

void TMainForm1::Panel1MouseUp() { dragging_ = false; }

// ---- splitter ---------------------------------------------------------------------------

int TMainForm1::SplitterLeft() const
{
    // Without a second widget there is no handle 1 to measure, so 0 is returned.
    if (Splitter1->count() < 2)
        return 0;
    // The handle's x inside the splitter plus the splitter's own x gives the handle's x in the
    // form.
    return Splitter1->x() + Splitter1->handle(1)->x();
}

void TMainForm1::placeLogButtons()
{
    // Centres a 20-pixel column on the handle; with a 30-pixel handle the buttons start 5 pixels
    // right of the handle's left edge.
    const int left = SplitterLeft() + (Splitter1->handleWidth() - 20) / 2;
    const int top = Splitter1->y();
    int y = top + 2;
    // The four buttons stack 22 pixels apart from top + 2, so they land at top + 2, 24, 46 and 68.
    // Raising keeps each above the splitter.
    for (QToolButton *b : {sbHelpClose, sbNorm, sbClearMemo, sbTimeKeeper}) {
        b->move(left, y);
        b->raise();
        y += 22;
    }
    // The save button sits 2 pixels above the lower edge of Memo1.
    sbSaveLogs->move(left, Memo1->y() + top + Memo1->height() - sbSaveLogs->height() - 2);
    sbSaveLogs->raise();
}

void TMainForm1::Splitter1Moved()
{
    placeLogButtons();
    sbNorm->setVisible(MainRules::NormButtonVisible(SplitterLeft()));
}

void TMainForm1::btnNormClick()
{
    // The memo pane gets NormMemoWidth and the other pane the rest, at least 1. If the splitter is
    // 800 wide with a 6-pixel handle and NormMemoWidth is 200, the sizes are 200 and 594.
    const int total = Splitter1->width() - Splitter1->handleWidth();
    Splitter1->setSizes({MainRules::NormMemoWidth, std::max(1, total - MainRules::NormMemoWidth)});
    // Called directly so that the buttons and the norm button's visibility follow the new sizes.
    Splitter1Moved();
}

// ---- size presets -------------------------------------------------------------------------

void TMainForm1::UpdateSizePresets()
{
    const QSize screen = ScreenSize();
    // Each preset item is shown and enabled only when SizePresetFits accepts it for the current
    // screen.
    const bool fits800 = MainRules::SizePresetFits(screen, QSize(800, 600));
    const bool fits1024 = MainRules::SizePresetFits(screen, QSize(1024, 768));
    N8006001->setEnabled(fits800);
    N8006001->setVisible(fits800);
    N10247681->setEnabled(fits1024);
    N10247681->setVisible(fits1024);
}

void TMainForm1::SetOuterSize(QSize outer)
{
    if (!MainRules::FormCanResize(outer))
        return;
    // The window leaves the maximized, minimized and full-screen states first, because the resize
    // is applied to the window's normal size.
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    // The preset is an outer size, so the frame is taken off. For example, an outer 800x600 with a
    // 16x39 frame gives a client of 784x561.
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(outer - frame);
    FormResize();
}

void TMainForm1::ApplyMinimumSize()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    // The minimum is also given as an outer size; expandedTo keeps the value set from going
    // negative when the frame is larger.
    const QSize minimum = QSize(MainRules::MinimumWidth, MainRules::MinimumHeight) - frame;
    if (minimumSize() != minimum)
        setMinimumSize(minimum.expandedTo(QSize(0, 0)));
}

void TMainForm1::N6404801Click()
{
    // Unlike the other presets, 640x480 is applied without a screen-fit check.
    SetOuterSize(QSize(640, 480));
}

void TMainForm1::N8006001Click()
{
    // The fit is checked again on the click, not only when the menu was updated.
    if (MainRules::SizePresetFits(ScreenSize(), QSize(800, 600)))
        SetOuterSize(QSize(800, 600));
}

void TMainForm1::N10247681Click()
{
    if (MainRules::SizePresetFits(ScreenSize(), QSize(1024, 768)))
        SetOuterSize(QSize(1024, 768));
}
