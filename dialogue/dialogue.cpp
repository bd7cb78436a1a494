/*
 * Runs the serial dialogue with the system: a full read of the configuration, a boards-only read,
 * a time keeper memory listing, a write and an erase of the consoles. TDialogue is a step machine
 * on Kom (the phase), ktKrok (the step in it) and KomPult (the console): each step builds a
 * request into RequestBuffer, SendRequest sets AnswerAwaited, and TimerKomunik counts Tag ticks as
 * a watchdog. WMAnswer checks each frame with the Check method of the current phase, storing it in
 * the answer slots or the image, and Advance picks the next step and calls ReadFromSystemStep or
 * WriteToSystemStep again. A session ends in FinishSession or AbortSession; a write first runs a
 * boards re-read (BoardsForWrite) and resumes through ContinueWrite once BoardsReadState is 1 or
 * 2.
 */
#include "dialogue/dialogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

#include "cardpack/dll_load.h"
#include "cardpack/sablona.h"
#include "dialogue/boardcheck.h"
#include "dialogue/framelog.h"
#include "dialogue/writerequests.h"
#include "model/conversions.h"
#include "model/objekty.h"
#include "platform/timing.h"
#include "records/systemimage.h"

using Prompt = TDialoguePrompt;

namespace
{

// Line break used in the multi-line box and log texts built here.
const QString CRLF = QStringLiteral("\r\n");

// Answer slot of the boards answer of step 1. Each console's system tables sit nine slots apart
// and its console blocks five apart from 20: console 0 uses 2 to 4, 6 and 20 to 24, console 1 uses
// 11 to 13, 15 and 25 to 29, so no two tables share a slot.
constexpr int SlotBoards = 1;
constexpr int SlotKeyTable(int console, int step) // steps 2, 3, 4
{
    return 9 * console + step;
}
constexpr int SlotUni(int console)
{
    return 9 * console + 6;
}
constexpr int SlotConsole(int console, int j) // 0 names, 1 key records, 2 and 3 phone book, 4 symbols
{
    return 20 + 5 * console + j;
}

// Two upper-case hex digits of the low byte only: 300 gives "2C", -1 gives "FF".
QString Hex2(int value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// The bytes after the header; negative for a frame shorter than the header.
int AnswerDataLength(const DynPole &a)
{
    return int(a.size()) - dlg::HeaderSize;
}

// Cuts at the first "Card": "TUL10Card" gives "TUL10"; a name without it comes back whole.
QString CutBeforeCard(const QString &name)
{
    const qsizetype at = name.indexOf(QStringLiteral("Card"));
    return at >= 0 ? name.left(at) : name;
}

// A table from an answer: what the answer holds, the rest empty, so that a
// short answer never leaves an earlier console's or read's bytes behind.
void TakeTable(TSystemImage &image, ImageTable table, const Byte *data, int length, Byte empty)
{
    // The fill must come before the copy; the other order would overwrite the answer's bytes.
    auto span = image.Table(table);
    std::fill(span.begin(), span.end(), empty);
    image.CopyIntoTable(table, data, length);
}

} // namespace

// processEvents runs once even for ms <= 0; a positive wait runs a local event loop that the
// single-shot timer quits, so other slots and timers can run inside Delay.
void TDialogueHost::Delay(int ms)
{
    // Served once at least, then asleep until an event or the time comes.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (ms <= 0)
        return;
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
}

// Each answer slot starts zeroed; the watchdog ticks every TickMs, scaled by
// platform::ScaledInterval, and calls TimerKomunikTimer.
TDialogue::TDialogue(TDialogueHost &host, TDialoguePrompt &prompt, QObject *parent)
    : QObject(parent), host_(host), prompt_(prompt), store_(dlg::AnswerSlotCount)
{
    TimerKomunik.setInterval(platform::ScaledInterval(TickMs));
    connect(&TimerKomunik, &QTimer::timeout, this, &TDialogue::TimerKomunikTimer);
    for (auto &slot : store_)
        slot.fill(0);
}

TDialogue::~TDialogue() = default;

// ---- state helpers -----------------------------------------------------------------------

std::span<Byte, dlg::AnswerSlotSize> TDialogue::Slot(int slot)
{
    // at() throws std::out_of_range for a slot outside the store rather than reading past it.
    return store_.at(std::size_t(slot));
}

std::span<const Byte, dlg::AnswerSlotSize> TDialogue::Slot(int slot) const
{
    return store_.at(std::size_t(slot));
}

// The length the stored header gives in bytes 3 and 4, high byte first, capped at what the slot
// holds after the header: bytes 0x01 and 0x00 give 256.
int TDialogue::SlotDataLength(int slot) const
{
    const auto s = Slot(slot);
    return std::min((s[3] << 8) | s[4], dlg::AnswerSlotSize - dlg::HeaderSize);
}

// Returns 0 for no model, a console index outside 0..ConsoleCount-1, or a console not created; the
// read and write loops treat 0 as no console, 1 as a PC console kept in a side file and 2 as one
// served over the line.
Byte TDialogue::ConsoleType(int console)
{
    TAPult *a = host_.Model();
    if (!a || console < 0 || console >= ConsoleCount || !a->Pulty[console])
        return 0;
    return a->Pulty[console]->TypPultu;
}

// Code 10 gives " (10 [$0AH])".
QString TDialogue::CodeSuffix(int code)
{
    return QStringLiteral(" (") + QString::number(code) + QStringLiteral(" [$") + Hex2(code) + QStringLiteral("H])");
}

// The read and the time keeper share one status text, the two boards reads another, and any other
// mode has none.
QString TDialogue::CommStateText(Byte mode)
{
    switch (mode) {
    case opmode::Read:
    case opmode::TimeKeeper:
        return LoadStrDll(67);
    case opmode::Write:
        return LoadStrDll(68);
    case opmode::OpenProject:
        return LoadStrDll(69);
    case opmode::SaveProject:
        return LoadStrDll(70);
    case opmode::BoardsOnly:
    case opmode::BoardsForWrite:
        return LoadStrDll(131);
    default:
        return {};
    }
}

QString TDialogue::CommStateText() const
{
    return CommStateText(OperationMode);
}

void TDialogue::LockUserInterface()
{
    // Signals only on a real change, so listeners see locked and unlocked in turn however often
    // the helpers are called.
    if (!UserInterfaceUnlocked)
        return;
    UserInterfaceUnlocked = 0;
    emit UserInterfaceLocked(true);
}

void TDialogue::UnlockUserInterface()
{
    if (UserInterfaceUnlocked)
        return;
    UserInterfaceUnlocked = 1;
    emit UserInterfaceLocked(false);
}

void TDialogue::ReportFailure(const char *where, const std::exception &e)
{
    // Logs the failure, tells the hook, then ends any running session. A failure during the
    // re-read for a write becomes a Write first, since AbortSession leaves a BoardsForWrite
    // session's port, timer and lock untouched; only a failing read frees its model.
    host_.AddLogEntry(1, QString::fromLatin1(where) + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
    if (CaughtFailureHook)
        CaughtFailureHook(where, e);
    if (OperationMode == opmode::BoardsForWrite)
        OperationMode = opmode::Write;
    if (SessionRunning())
        AbortSession(OperationMode == opmode::Read);
}

bool TDialogue::AskConsole(int console, const QString &caption, const QString &okText, const QString &cancelText,
                           Byte &type)
{
    // boxDepth_ and inConsoleQuestion_ stay raised for as long as the prompt is open, so
    // PortFailed neither stacks a box over it nor misses it; the Depth guard lowers them even if
    // the prompt throws.
    ++boxDepth_;
    inConsoleQuestion_ = true;
    failureAfterQuestion_.clear();
    bool yes = false;
    {
        struct Depth {
            int &depth;
            bool &question;
            ~Depth()
            {
                --depth;
                question = false;
            }
        } depth{boxDepth_, inConsoleQuestion_};
        yes = prompt_.AskConsole(console, caption, okText, cancelText, type);
    }
    // A port failure while the question was open left its text here: it is shown now that the
    // question has gone, and the console counts as declined.
    if (!failureAfterQuestion_.isEmpty()) {
        const QString text = std::exchange(failureAfterQuestion_, QString());
        Ask(Prompt::Kind::Error, text, Prompt::Bit(Prompt::Ok));
        return false;
    }
    return yes;
}

int TDialogue::Ask(TDialoguePrompt::Kind kind, const QString &text, TDialoguePrompt::Buttons buttons)
{
    // boxDepth_ counts the boxes open at once; PortFailed shows its own box only at depth 0.
    ++boxDepth_;
    struct Depth {
        int &depth;
        ~Depth() { --depth; }
    } depth{boxDepth_};
    return prompt_.Ask(kind, text, buttons);
}

// ---- port and sending ----------------------------------------------------------------------

bool TDialogue::OpenPort()
{
    // Once a session: a boards re-read leaves the port open for its write.
    if (portOpen_ && link_)
        return true;
    // reason receives the port's own message on failure; without link_ the open fails with an
    // empty reason and only the number is shown.
    QString reason;
    if (link_ && link_->Open(ComNumber, reason)) {
        portOpen_ = true;
        return true;
    }
    // The port's own reason names the device behind the number and what to do.
    QString text = LoadStrDll(143) + QStringLiteral(" (COM ") + QString::number(ComNumber) + QLatin1Char(')');
    if (!reason.isEmpty())
        text += CRLF + reason;
    host_.AddLogEntry(1, text);
    Ask(Prompt::Kind::Error, text, Prompt::Bit(Prompt::Ok));
    return false;
}

void TDialogue::ClosePort()
{
    // The flag drops before the link closes, so the next OpenPort opens the port afresh, also when
    // link_ is null.
    portOpen_ = false;
    if (link_)
        link_->Close();
}

void TDialogue::LogFrame(std::span<const Byte> bytes, int lastIndex, bool sent, int length)
{
    // Nothing is formatted while the frame log is hidden.
    if (!host_.FrameLogShown())
        return;
    const dlg::FrameLogContext context{Kom, ktKrok, host_.TimeText()};
    host_.AppendMemo1(dlg::FrameLogLines(bytes, lastIndex, sent, length, context).join(QLatin1Char('\n')));
}

void TDialogue::SendRequest(int length)
{
    // The length is clamped to the buffer: a negative length sends an empty frame, and one above
    // RequestBufferSize sends the whole buffer.
    RequestLength = std::clamp(length, 0, dlg::RequestBufferSize);
    LogFrame(RequestBuffer, dlg::RequestBufferSize - 1, true, RequestLength);
    const QByteArray frame(reinterpret_cast<const char *>(RequestBuffer.data()), RequestLength);
    if (!link_ || !link_->Send(frame)) {
        const QString text = QStringLiteral("Data was not send. Try again.");
        host_.AddLogEntry(1, text);
        // Only the writes show a box on a failed send; a read learns of it through the watchdog's
        // Retry box.
        if (Kom == dlg::KomWriteSystem || Kom == dlg::KomWriteConsoles)
            Ask(Prompt::Kind::Error, text, Prompt::Bit(Prompt::Ok));
    }
    // Even a frame that was not taken is awaited: the watchdog then offers Retry.
    AnswerAwaited = 1;
    // RequestSent carries the frame as built, also one the link refused.
    emit RequestSent(frame);
}

// The identical frame once more, for Retry.
void TDialogue::Resend()
{
    // Clears the error and AskFlag, sends the RequestLength bytes still in RequestBuffer, and
    // restarts the watchdog count from zero.
    LastErrorText.clear();
    AskFlag = 0;
    SendRequest(RequestLength);
    Tag = 0;
    TimerKomunik.start(platform::ScaledInterval(TickMs));
}

// ---- commands -------------------------------------------------------------------------------

void TDialogue::ReadConfigClick()
{
    // Only an idle dialogue starts a read; the 100 ms delay lets pending events run first.
    if (OperationMode != opmode::Idle)
        return;
    try {
        host_.Delay(100);
        host_.RefreshMenus();
        ReadFromSystemStep();
    } catch (const std::exception &e) {
        ReportFailure("ReadConfigClick", e);
    }
}

void TDialogue::DoskySBClick()
{
    // Entered from idle by the user, or by StartWrite in BoardsForWrite, which has already locked
    // the interface and set writePending_.
    if (OperationMode != opmode::Idle && OperationMode != opmode::BoardsForWrite)
        return;
    try {
        host_.RefreshMenus();
        host_.RefreshShownCard();
        if (!host_.Model()) {
            // State 2 tells StartWrite the re-read ended without boards, so it calls
            // ContinueWrite, which ends the write.
            if (OperationMode == opmode::BoardsForWrite)
                BoardsReadState = 2;
            return;
        }
        // The session's own open: the read's start finds the port open.
        if (!OpenPort()) {
            // A failed open leaves the mode idle and BoardsReadState 2, which a waiting write
            // reads as a failed re-read.
            BoardsReadState = 2;
            OperationMode = opmode::Idle;
            return;
        }
        // A re-read for a write keeps its mode; only the user's boards read becomes BoardsOnly.
        if (OperationMode != opmode::BoardsForWrite) {
            LockUserInterface();
            OperationMode = opmode::BoardsOnly;
        }
        ReadFromSystemStep();
    } catch (const std::exception &e) {
        ReportFailure("DoskySBClick", e);
    }
}

void TDialogue::bbTimeKeeperClick()
{
    // The time keeper runs only on an open project, which AbortSession never frees for it.
    if (OperationMode != opmode::Idle || !host_.Model())
        return;
    try {
        host_.Delay(100);
        if (!OpenPort())
            return;
        LockUserInterface();
        OperationMode = opmode::TimeKeeper;
        Kom = dlg::KomReadSystem;
        // Setting Kom and ktKrok first makes ReadFromSystemStep take its time keeper branch
        // instead of starting a fresh read.
        ktKrok = dlg::TimeKeeperStep;
        ReadFromSystemStep();
    } catch (const std::exception &e) {
        ReportFailure("bbTimeKeeperClick", e);
    }
}

// ---- the read, step by step ---------------------------------------------------------------

void TDialogue::PresetAnswerStore()
{
    // Each slot gets a header with its command and length and a body of the fill byte, so
    // SlotDataLength reports the full length and an unanswered step converts as an empty table:
    // spaces for key names, 0xFF for most tables, zeros for symbols.
    auto preset = [this](int slot, Byte command, int length, Byte fill) {
        auto s = Slot(slot);
        std::fill(s.begin(), s.end(), Byte(0));
        dlg::PutHeader(s, command, 0, length);
        std::fill_n(s.begin() + dlg::HeaderSize, length, fill);
    };
    // The boards slot is only zeroed; Boards overwrites it with the answer.
    std::fill(Slot(SlotBoards).begin(), Slot(SlotBoards).end(), Byte(0));
    for (int n = 0; n < ConsoleCount; ++n) {
        // An earlier read's tables must never be taken for this one's: the
        // system tables of a skipped step convert as empty tables.
        preset(SlotKeyTable(n, 2), 0x02, img::KeyToLineSize, 0xFF);
        preset(SlotKeyTable(n, 3), 0x03, img::LineToLampSize, 0xFF);
        preset(SlotKeyTable(n, 4), 0x04, img::KeyToSubscriberSize, 0xFF);
        preset(SlotUni(n), 0x05, img::UniSize, 0xFF);
        preset(SlotConsole(n, 0), 0x81, 8192, 0x20);
        preset(SlotConsole(n, 1), 0x82, 8192, 0xFF);
        auto records = Slot(SlotConsole(n, 1));
        // Each empty key record gets 0x01 in byte 0 and 0x07 in byte 29, the values
        // CopyAnswersToImage gives a record the answer lacks.
        for (int i = 0; i < img::KeyCount; ++i) {
            Byte *r = records.data() + dlg::HeaderSize + i * img::KeyRecordWireSize;
            r[0] = 0x01;
            r[29] = 0x07;
        }
        preset(SlotConsole(n, 2), 0x88, 8192, 0xFF);
        preset(SlotConsole(n, 3), 0x89, 8192, 0xFF);
        preset(SlotConsole(n, 4), 0x83, 8192, 0x00);
    }
}

void TDialogue::PresetImageTables()
{
    // Run only for a full read: the optional tables go to 0xFF and the data version to zeros, so
    // steps the system skips leave no earlier project's values behind.
    TSystemImage &image = host_.Image();
    for (ImageTable t : {ImageTable::GsmrFunction, ImageTable::Msn, ImageTable::LineFlags}) {
        auto span = image.Table(t);
        std::fill(span.begin(), span.end(), Byte(0xFF));
    }
    auto version = image.DataVersion();
    std::fill(version.begin(), version.end(), Byte(0));
}

void TDialogue::ReadFromSystemStep()
{
    // Every step of a read, of the time keeper and of the boards reads comes through here; the
    // previous step's error and AskFlag are cleared and the watchdog stopped first.
    host_.RefreshShownCard();
    TimerKomunik.stop();
    LastErrorText.clear();
    AskFlag = 0;

    // fresh is a session not yet started; keeper is the time keeper, whose click set Kom and
    // ktKrok before calling.
    const bool fresh = Kom == 0 && ktKrok == 0;
    const bool keeper = Kom == dlg::KomReadSystem && ktKrok == dlg::TimeKeeperStep;
    if (fresh || keeper) {
        if (fresh) {
            if (OperationMode == opmode::Idle)
                OperationMode = opmode::Read;
            // Mode 7 starts with the consoles, skipping the system phase.
            if (OperationMode == 7)
                Kom = dlg::KomReadConsoles;
            if (OperationMode == opmode::Read) {
                // CloseAllConsoles and a 500 ms delay let the windows go before they are checked.
                host_.CloseAllConsoles();
                host_.Delay(500);
                // The loop repeats while console windows stay open: a refused close or any answer
                // but Retry ends the read before the port is opened.
                while (host_.ConsoleWindowsOpen()) {
                    if (!host_.CloseAccepted()) {
                        OperationMode = opmode::Idle;
                        return;
                    }
                    const int b = Ask(Prompt::Kind::Warning, LoadStrDll(29),
                                      Prompt::Bit(Prompt::Abort) | Prompt::Bit(Prompt::Retry));
                    if (b != Prompt::Retry) {
                        OperationMode = opmode::Idle;
                        return;
                    }
                }
                // The project name is set before the new console dialog and cleared again when
                // that dialog is cancelled.
                host_.SetProjectName(LoadStrDll(2));
                if (!host_.RunNewConsoleDialog()) {
                    OperationMode = opmode::Idle;
                    host_.SetProjectName(QString());
                    return;
                }
                // The card buttons are freed and the interface locked only once the new console
                // dialog is accepted.
                host_.FreeCardButtons();
                LockUserInterface();
            }
        }
        if (!OpenPort()) {
            // A boards-only read or the time keeper works on the open project: keep it.
            AbortSession(OperationMode == opmode::Read);
            UnlockUserInterface();
            OperationMode = opmode::Idle;
            return;
        }
        host_.SetLightsMonitoring(true);
        // Only a session starting at step 0 resets the console counter, the block counts and the
        // answer store; 0xFF in BlockCount marks a console that has sent nothing yet.
        if (ktKrok == 0) {
            KomPult = 0;
            BlockCount = {0xFF, 0xFF};
            pcAsked_ = false;
            PresetAnswerStore();
            if (OperationMode == opmode::Read)
                PresetImageTables();
            // Each session is numbered in the first log pane.
            ++SessionCounter;
            host_.AppendMemo1(QString::number(SessionCounter) + QLatin1Char(':'));
            if (Kom == 0)
                Kom = dlg::KomReadSystem;
        }
    }

    int length = 0;
    // A step whose answer is still awaited sends nothing new; only the watchdog restarts below.
    if (!AnswerAwaited) {
        if (Kom == dlg::KomReadSystem)
            length = BuildReadRequest();
        if (Kom == dlg::KomReadConsoles) {
            for (;;) {
                // Consoles not read over the line: none, or a PC console from its side file.
                while (KomPult < ConsoleCount && ConsoleType(KomPult) != 2) {
                    // A side file that fails to load has already aborted the session, so the step
                    // stops here.
                    if (ConsoleType(KomPult) == 1 && !LoadPcConsole(KomPult))
                        return;
                    ++KomPult;
                    ktKrok = 0;
                }
                // Past the last console the read is finished and the project marked modified.
                if (KomPult >= ConsoleCount) {
                    FinishSession(false);
                    host_.MarkModified();
                    return;
                }
                length = BuildPultReadRequest();
                // Kom 0 means the session ended while the console was chosen, either finished or
                // aborted.
                if (Kom == 0)
                    return;
                if (length > 0)
                    break;
                // A console with nothing left to request gives way to the next one, from step 0.
                ++KomPult;
                ktKrok = 0;
            }
        }
        // System steps below 11 and the time keeper step are sent, console steps below 6; other
        // steps send nothing.
        const bool send = (Kom == dlg::KomReadSystem && (ktKrok < 11 || ktKrok == dlg::TimeKeeperStep))
                          || (Kom == dlg::KomReadConsoles && ktKrok < 6);
        if (send && length > 0)
            SendRequest(length);
    }
    // A session that ended during this step gets no watchdog.
    if (Kom == 0)
        return;
    Tag = 0;
    TimerKomunik.start(platform::ScaledInterval(TickMs));
}

int TDialogue::BuildReadRequest()
{
    // Returns the request length of the current step, or 0 after switching to the console phase;
    // the loop skips steps until one has a request.
    TAPult *a = host_.Model();
    for (;;) {
        if (ktKrok == dlg::TimeKeeperStep)
            return dlg::SystemReadRequest(RequestBuffer, ktKrok, KomPult);
        // The optional tables only where the system announced them.
        if (ktKrok >= 5 && ktKrok <= 8 && (!a || !a->Vlastnosti[ktKrok - 4])) {
            ++ktKrok;
            continue;
        }
        // Step 9 is read only where TypDosiek is nonzero.
        if (ktKrok == 9 && a && a->TypDosiek == 0)
            ktKrok = 10;
        if (ktKrok >= 10) {
            // After console 0's system tables, console 1's follow from step 2 if it exists;
            // otherwise the console phase starts, and ReadFromSystemStep goes straight on with it
            // in the same call.
            if (KomPult == 0 && ConsoleType(1) != 0) {
                KomPult = 1;
                ktKrok = 2;
                continue;
            }
            ktKrok = 0;
            KomPult = 0;
            Kom = dlg::KomReadConsoles;
            return 0;
        }
        return dlg::SystemReadRequest(RequestBuffer, ktKrok, KomPult);
    }
}

bool TDialogue::SelectPultToRead()
{
    // Walks from KomPult over the existing consoles, asking for each unless quiet; a declined
    // console is skipped, a PC console is loaded from its side file, and the first line console
    // found becomes KomPult.
    TAPult *a = host_.Model();
    for (int n = KomPult; a && n < ConsoleCount; ++n) {
        if (ConsoleType(n) == 0)
            continue;
        bool yes = true;
        if (!host_.Quiet()) {
            Byte type = ConsoleType(n);
            // The interface is unlocked only while the question is open and relocked afterwards.
            UnlockUserInterface();
            yes = AskConsole(n, LoadStrDll(63), LoadStrDll(64), LoadStrDll(120), type);
            if (!SessionRunning())
                return false; // ended while the question was open
            LockUserInterface();
            // Only a confirmed type 1 or 2 is stored; the test below then uses the type as
            // changed.
            if (yes && (type == 1 || type == 2) && a->Pulty[n])
                a->Pulty[n]->TypPultu = type; // the type the user confirmed is the one read
        }
        if (!yes)
            continue;
        if (ConsoleType(n) == 2) {
            KomPult = Byte(n);
            return true;
        }
        // Turned into a PC console: its side file instead of the line.
        if (!LoadPcConsole(n))
            return false;
    }
    // No line console left: the read finishes, the project is marked modified, and false tells the
    // caller to send nothing.
    FinishSession(false);
    host_.MarkModified();
    return false;
}

int TDialogue::BuildPultReadRequest()
{
    TAPult *a = host_.Model();
    // Only step 0 chooses the console; the later steps read the one in KomPult.
    if (ktKrok == 0) {
        host_.SetConfigEnabled(false);
        if (!SelectPultToRead())
            return 0;
    }
    // The phone book steps 4 and 5 are skipped unless TabTelZozOK is set, and a step past 5
    // returns 0 so the next console follows.
    if ((ktKrok == 4 || ktKrok == 5) && (!a || a->TabTelZozOK == 0))
        ktKrok = 6;
    if (ktKrok > 5)
        return 0;
    return dlg::ConsoleReadRequest(RequestBuffer, ktKrok, KomPult);
}

bool TDialogue::LoadPcConsole(int console)
{
    // pcAsked_ goes to the host with each load and is reset when a read starts at step 0. A failed
    // load and a refused conversion both abort a running session, freeing the model, and return
    // false.
    bool failed = false;
    QString rejected;
    int unconfigured = 0;
    const bool converted = host_.LoadPcPultFile(pcAsked_, failed, console, true, rejected, unconfigured);
    if (failed) {
        if (Kom != 0 || OperationMode != 0)
            AbortSession(true);
        return false;
    }
    if (!converted) {
        // A refused conversion ends the read: nothing half converted is shown.
        if (Kom != 0 || OperationMode != 0)
            AbortSession(true);
        return false;
    }
    return true;
}

// ---- the write, step by step --------------------------------------------------------------

void TDialogue::WriteConfigClick()
{
    // A write may not start while a previous write still waits for its boards.
    if (OperationMode != opmode::Idle || writePending_)
        return;
    try {
        host_.RefreshMenus();
        WriteToSystemStep();
    } catch (const std::exception &e) {
        ReportFailure("WriteConfigClick", e);
    }
}

void TDialogue::VymazatPultClick()
{
    if (OperationMode != opmode::Idle || writePending_)
        return;
    try {
        host_.RefreshShownCard();
        TimerKomunik.stop();
        LastErrorText.clear();
        AskFlag = 0;
        // The consoles to erase are those of the open project.
        if (!host_.Model())
            return;
        if (!OpenPort())
            return;
        // An erase skips the boards re-read and the system phase: it starts with the consoles from
        // step 0.
        OperationMode = opmode::Write;
        LockUserInterface();
        ktKrok = 0;
        KomPult = 0;
        Kom = dlg::KomWriteConsoles;
        host_.SetLightsMonitoring(true);
        ++SessionCounter;
        host_.AppendMemo1(QString::number(SessionCounter) + QLatin1Char(':'));
        sideFileFailed_ = false;
        // The image is emptied now, and EraseFlag makes each step 1 empty it again instead of
        // converting the model.
        ClearImageForErase();
        EraseFlag = 1;
        WriteToSystemStep();
    } catch (const std::exception &e) {
        ReportFailure("VymazatPultClick", e);
    }
}

void TDialogue::WriteToSystemStep()
{
    try {
        host_.RefreshShownCard();
        TimerKomunik.stop();
        LastErrorText.clear();
        AskFlag = 0;
        // At the start of a session a write begins only from idle, with a model, no awaited answer
        // and no pending write; StartWrite then hands over to the boards re-read.
        if (Kom == 0 && ktKrok == 0) {
            if (host_.Model() && !AnswerAwaited && OperationMode == opmode::Idle && !writePending_)
                StartWrite();
            return;
        }
        if (Kom == dlg::KomWriteSystem || Kom == dlg::KomWriteConsoles)
            WriteStep();
    } catch (const std::exception &e) {
        ReportFailure("WriteToSystemStep", e);
    }
}

void TDialogue::StartWrite()
{
    // A project with unsaved changes is never written.
    if (host_.ProjectModified()) {
        // Choices 1 and 4 go on to SaveProject with that choice; any other choice, or a save that
        // leaves the project modified, stops the write.
        const int choice = host_.AskSaveProject();
        if (choice != 1 && choice != 4)
            return;
        host_.SaveProject(choice);
        if (host_.ProjectModified()) {
            host_.AddLogEntry(0, LoadStrDll(147));
            return;
        }
    }
    if (Ask(Prompt::Kind::Warning, LoadStrDll(94), Prompt::Bit(Prompt::Ok) | Prompt::Bit(Prompt::Cancel)) !=
        Prompt::Ok)
        return;
    TAPult *apult = host_.Model();
    if (!apult)
        return;

    // The boards of the running system, read again into DoskySystemu.
    OperationMode = opmode::BoardsForWrite;
    // DoskySystemu is emptied, so CompareBoards sees only boards this re-read reports.
    for (TSlotEntry &entry : apult->DoskySystemu) {
        entry.Meno.clear();
        entry.Kod = 0xFF;
    }
    // BoardsReadState 0 marks the re-read as running; FinishSession sets 1 and AbortSession 2.
    BoardsReadState = 0;
    sideFileFailed_ = false;
    writePending_ = true;
    // Nothing may change the project while its boards are compared.
    LockUserInterface();
    // The project name is saved and put back around the re-read.
    const QString name = host_.ProjectName();
    DoskySBClick();
    host_.SetProjectName(name);
    // When the re-read has already ended, as after a failed open, the write continues at once;
    // otherwise FinishSession or AbortSession queues ContinueWrite.
    if (BoardsReadState != 0)
        ContinueWrite();
}

// The boards re-read has ended (BoardsReadState 1 or 2): compare, then write.
void TDialogue::ContinueWrite()
{
    // writePending_ is dropped first, so a second queued call returns at once.
    if (!writePending_)
        return;
    writePending_ = false;
    try {
        if (BoardsReadState != 1) {
            // The boards could not be read: the write ends, keeping the project.
            if (SessionRunning()) {
                // Write instead of BoardsForWrite makes AbortSession close the port, stop the
                // timer and unlock.
                OperationMode = opmode::Write;
                AbortSession(false);
            } else {
                UnlockUserInterface();
            }
            return;
        }
        // A board check that ends the write has already aborted it.
        if (!VerifyWrittenTables())
            return;
        if (host_.ProjectModified()) {
            // Changed while the boards were read: not written either.
            EndWrite(LoadStrDll(147));
            return;
        }
        // The port is normally still open from the re-read, and OpenPort then returns at once.
        if (!OpenPort()) {
            OperationMode = opmode::Write;
            AbortSession(false);
            return;
        }
        OperationMode = opmode::Write;
        LockUserInterface();
        // The write starts at step 0 of console 0's system phase.
        ktKrok = 0;
        KomPult = 0;
        AnswerAwaited = 0;
        host_.SetLightsMonitoring(true);
        Kom = dlg::KomWriteSystem;
        ++SessionCounter;
        host_.AppendMemo1(QString::number(SessionCounter) + QLatin1Char(':'));
        TimerKomunik.stop();
        LastErrorText.clear();
        AskFlag = 0;
        WriteStep();
    } catch (const std::exception &e) {
        ReportFailure("ContinueWrite", e);
    }
}

// Ends a write that cannot go on, keeping the project.
void TDialogue::EndWrite(const QString &error)
{
    // Logs the error, aborts as a Write so the port closes and the model stays, then puts the
    // error after LoadStrDll(139) in the status bar, which is set after AbortSession has emptied
    // it.
    host_.AddLogEntry(1, error);
    OperationMode = opmode::Write;
    AbortSession(false);
    host_.SetStatusText(LoadStrDll(139) + QStringLiteral(" - ") + error);
}

bool TDialogue::ConvertForWrite(int console)
{
    // A missing hook counts as a failed conversion and ends the write.
    const bool converted = ModelToImageHook && ModelToImageHook(console);
    if (!converted) {
        EndWrite(QStringLiteral("ModelToImage: console %1 could not be converted into the system image")
                     .arg(console));
        return false;
    }
    return true;
}

void TDialogue::SavePcConsole(int console)
{
    // The PC console is saved under the project's name; a missing hook is logged, and any failure
    // makes FinishSession leave LoadStrDll(72) out of its closing message.
    const QString file = host_.ProjectName();
    const bool saved = SaveToPcHook && SaveToPcHook(console, file);
    if (!SaveToPcHook)
        host_.AddLogEntry(
            1, QStringLiteral("SaveToPC is not available: PC console %1 not written").arg(console));
    if (!saved)
        sideFileFailed_ = true;
}

// An erase sends each console the empty tables, whatever an earlier console
// (or a PC console's side file) left in the image.
void TDialogue::ClearImageForErase()
{
    // Both the system tables and the phone book are emptied.
    TSystemImage &image = host_.Image();
    image.ClearSystemImage();
    dlg::ClearPhoneBook(image);
}

// Phase 4 after the last table of a console (or its phone book given up).
void TDialogue::AfterConsoleWritten()
{
    // ktKrok above 5 means the console is done: console 0 hands over to console 1 from step 0 if
    // it exists, otherwise the session finishes.
    if (ktKrok > 5) {
        ktKrok = 0;
        if (KomPult == 0 && ConsoleType(1) != 0) {
            KomPult = 1;
        } else {
            FinishSession(false);
            return;
        }
    }
    // The next step follows only while the console phase and a console step below 6 remain.
    if (Kom == dlg::KomWriteConsoles && ktKrok < 6 && KomPult <= 1)
        WriteToSystemStep();
}

void TDialogue::WriteStep()
{
    // Step 1 prepares the image for KomPult: the model is converted into it, or for an erase it is
    // emptied; a console number past the last switches to the console phase.
    if (ktKrok == 1) {
        if (KomPult < ConsoleCount) {
            if (!EraseFlag) {
                if (!ConvertForWrite(KomPult))
                    return;
            } else {
                ClearImageForErase();
            }
        } else {
            ktKrok = 0;
            KomPult = 0;
            Kom = dlg::KomWriteConsoles;
        }
    }

    int length = 0;
    // BuildWriteRequest may end the session when a conversion fails, or move on to the console
    // phase with length 0.
    if (Kom == dlg::KomWriteSystem) {
        length = BuildWriteRequest();
        if (!SessionRunning())
            return;
    }
    if (Kom == dlg::KomWriteConsoles) {
        for (;;) {
            // Consoles not written over the line: none, or a PC console to its side files.
            while (KomPult < ConsoleCount && ConsoleType(KomPult) != 2) {
                // PC consoles are saved to their side files; a failed save does not stop the
                // write.
                if (ConsoleType(KomPult) == 1)
                    SavePcConsole(KomPult);
                ++KomPult;
                ktKrok = 0;
            }
            if (KomPult >= ConsoleCount) {
                FinishSession(false);
                return;
            }
            // A console past step 5 has nothing left, so the next console follows.
            length = ktKrok > 5 ? 0 : BuildPultWriteRequest();
            if (!SessionRunning())
                return;
            if (length > 0)
                break;
            ++KomPult;
            ktKrok = 0;
        }
    }
    // Only a system step below 10, or a console step below 6 of a line console, is sent.
    const bool send =
        KomPult < ConsoleCount && ((Kom == dlg::KomWriteSystem && ktKrok < 10) ||
                                   (Kom == dlg::KomWriteConsoles && ktKrok < 6 && ConsoleType(KomPult) == 2));
    if (send && length > 0)
        SendRequest(length);
    // The watchdog restarts even when nothing was sent.
    Tag = 0;
    TimerKomunik.start(platform::ScaledInterval(TickMs));
}

int TDialogue::BuildWriteRequest()
{
    TAPult *a = host_.Model();
    // A flag counts as set only with a model.
    auto flag = [a](int i) { return a && a->Vlastnosti[i]; };
    for (;;) {
        // Step 9 is skipped where TypDosiek is 0 or the console does not exist.
        if (ktKrok == 9 && a && (a->TypDosiek == 0 || ConsoleType(KomPult) == 0))
            ktKrok = 10;
        if (ktKrok >= 10) {
            if (KomPult == 0) {
                // Console 1's system tables follow, whatever its type.
                KomPult = 1;
                ktKrok = 1;
                // Console 1 begins at step 1 with its own conversion; a failed conversion has
                // already ended the write, so nothing is sent.
                if (!EraseFlag && !ConvertForWrite(1))
                    return 0;
                continue;
            }
            ktKrok = 0;
            KomPult = 0;
            Kom = dlg::KomWriteConsoles;
            return 0;
        }
        // The system-wide tables go once, where the system announced them.
        if ((ktKrok == 4 || ktKrok == 5) && !flag(0)) {
            ktKrok = 6;
            continue;
        }
        if (ktKrok >= 6 && ktKrok <= 8 && !flag(ktKrok - 4)) {
            ++ktKrok;
            continue;
        }
        // Step 8 first sets the two flags from CasUkonceniaVyzvanania and RezimDORST in the model.
        if (ktKrok == 8 && a) {
            a->SetMBUBFlag(a->CasUkonceniaVyzvanania != 0, a->CasUkonceniaVyzvanania);
            a->SetPR3Flag(a->RezimDORST);
        }
        return dlg::SystemWriteRequest(RequestBuffer, ktKrok, KomPult, host_.Image(), a,
                                       dlg::SystemWriteTables(a));
    }
}

bool TDialogue::SelectPultToWrite()
{
    // Unlike the read, a declined console ends the selection and finishes the write, and the
    // confirmed type is not stored.
    for (int n = KomPult; n < ConsoleCount; ++n) {
        if (ConsoleType(n) == 0)
            continue;
        bool yes = true;
        if (!host_.Quiet()) {
            Byte type = ConsoleType(n);
            UnlockUserInterface();
            yes = AskConsole(n, LoadStrDll(65), LoadStrDll(66), LoadStrDll(13), type);
            if (!SessionRunning())
                return false; // ended while the question was open
            LockUserInterface();
        }
        if (!yes)
            break;
        KomPult = Byte(n);
        return true;
    }
    // With no console chosen the write finishes and the project is marked modified.
    FinishSession(false);
    host_.MarkModified();
    return false;
}

int TDialogue::BuildPultWriteRequest()
{
    TAPult *a = host_.Model();
    // Step 0 chooses the console; phone book steps 4 and 5 are skipped unless TabTelZozOK is set.
    if (ktKrok == 0 && !SelectPultToWrite())
        return 0;
    if ((ktKrok == 4 || ktKrok == 5) && (!a || a->TabTelZozOK == 0))
        ktKrok = 6;
    if (ktKrok > 5)
        return 0;
    return dlg::ConsoleWriteRequest(RequestBuffer, ktKrok, KomPult, host_.Image());
}

// ---- a port that fails while open ---------------------------------------------------------

void TDialogue::PortFailed(const QString &message)
{
    // Handles a port that fails while a session or a pending write needs it.
    try {
        // Closed now, whatever runs: the next operation opens it afresh.
        ClosePort();
        // Outside a session and a pending write the failure only closes the port.
        if (!SessionRunning() && !writePending_)
            return;
        TimerKomunik.stop();
        host_.AddLogEntry(1, message);
        // The mode is taken before any box, since a box may end the session while it is open.
        const Byte mode = OperationMode;
        const QString text = LoadStrDll(61) + CRLF + CRLF + message;
        // A box already open (a question, the watchdog) is not stacked with a
        // second one: the session ends and the status bar says why.
        if (boxDepth_ == 0) {
            Ask(Prompt::Kind::Error, text, Prompt::Bit(Prompt::Ok));
        } else if (inConsoleQuestion_) {
            // The question can no longer be answered: it ends, and the box
            // follows as soon as it has gone.
            failureAfterQuestion_ = text;
            prompt_.EndConsoleQuestion();
        }
        // The session may have ended while the box was open; a re-read for a write is turned into
        // a Write so AbortSession tears it down and the waiting write ends.
        if (SessionRunning()) {
            if (mode == opmode::BoardsForWrite)
                OperationMode = opmode::Write; // ends the write that waits for the boards too
            // Only a failing read frees its model.
            AbortSession(mode == opmode::Read);
        }
        host_.SetStatusText(LoadStrDll(61) + QStringLiteral(" - ") + message);
    } catch (const std::exception &e) {
        ReportFailure("PortFailed", e);
    }
}

// ---- answers -------------------------------------------------------------------------------

void TDialogue::WMAnswer(const QByteArray &frame, int port)
{
    // The host sees every frame first; frames arriving while no answer is awaited go no further.
    try {
        host_.SettingsFrame(frame, port);
        // Whether the watchdog ran is taken before the checks, which may stop it.
        const bool timerWasOn = TimerKomunik.isActive();
        if (!AnswerAwaited)
            return;
        LastErrorText.clear();

        // The answer's length is its own header's; a shorter frame leaves zeros.
        const auto *raw = reinterpret_cast<const Byte *>(frame.constData());
        // Example: header bytes 3 and 4 of 0x00 and 0x40 give 64 + HeaderSize bytes; a shorter
        // frame is padded with zeros, a longer one cut.
        int length = dlg::HeaderSize;
        if (frame.size() >= dlg::HeaderSize)
            length = ((raw[3] << 8) | raw[4]) + dlg::HeaderSize;
        DynPole answer(std::size_t(length), 0);
        std::copy_n(raw, std::min<qsizetype>(frame.size(), length), answer.begin());

        LogFrame(answer, length - 1, false, length);
        // An empty frame is logged but never checked.
        if (frame.isEmpty())
            return;

        Check check = Check::Ignored;
        switch (Kom) {
        case dlg::KomReadSystem:
            check = CheckReadSystem(answer);
            break;
        case dlg::KomWriteSystem:
            check = CheckWriteSystem(answer);
            break;
        case dlg::KomReadConsoles:
            check = CheckReadConsoles(answer);
            break;
        case dlg::KomWriteConsoles:
            check = CheckWriteConsoles(answer);
            break;
        default:
            break;
        }
        // Ended means the check has already shown its error and ended the session.
        if (check == Check::Ended)
            return;
        // An answer a read step did not take may be an acknowledgement, which can report a refusal
        // or keep the step waiting.
        if (check == Check::Ignored && (Kom == dlg::KomReadSystem || Kom == dlg::KomReadConsoles))
            ReadAcknowledgement(answer);

        // Advance runs only when the answer was taken, the watchdog was running and no error came
        // with it.
        if (!AnswerAwaited && timerWasOn && LastErrorText.isEmpty())
            Advance();
        // An error is handled at once: Tag 60 and a direct call run the watchdog now, unless its
        // box is already open.
        if (!LastErrorText.isEmpty() && !inWatchdogBox_) {
            Tag = 60;
            TimerKomunikTimer();
        }
    } catch (const std::exception &e) {
        ReportFailure("WMAnswer", e);
    }
}

bool TDialogue::StoreAnswer(int slot, const DynPole &a)
{
    // A frame longer than its slot is no answer of this step.
    if (a.size() > std::size_t(dlg::AnswerSlotSize))
        return false;
    // The rest of the slot is zeroed, so bytes of an earlier, longer answer do not remain.
    auto s = Slot(slot);
    std::fill(s.begin(), s.end(), Byte(0));
    std::copy(a.begin(), a.end(), s.begin());
    return true;
}

TDialogue::Check TDialogue::CheckReadSystem(const DynPole &a)
{
    TAPult *apult = host_.Model();
    const int n = KomPult;
    const int length = int(a.size());
    // take marks the answer as taken; Advance then moves on.
    const auto take = [this] {
        AnswerAwaited = 0;
        return Check::Accepted;
    };
    switch (ktKrok) {
    case 0:
        if (a[0] != 0x00)
            return Check::Ignored;
        // Step 0 creates the model for a new read; a ReplyField5.Value of 15 or more announces the
        // four optional tables, and a ReplyField8.Kind of 0x50 sets TypSystemu to 1.
        if (!apult)
            apult = &host_.CreateModel();
        DecodeSystemReplyField5(a, apult->ReplyField5);
        DecodeSystemReplyField8(a, apult->ReplyField8);
        apult->TypSystemu = apult->ReplyField8.Kind == 0x50 ? 1 : 0;
        for (int i = 1; i <= 4; ++i)
            apult->Vlastnosti[i] = apult->ReplyField5.Value >= 15 ? 1 : 0;
        return take();
    case 1:
        if (length <= 32 || a[0] != 0x01)
            return Check::Ignored;
        return Boards(a);
    case 2:
    case 3:
    case 4:
        // Steps 2 to 4 expect more than 256 bytes whose first byte is the step number, stored in
        // the console's key table slot.
        if (length <= 256 || a[0] != ktKrok || !StoreAnswer(SlotKeyTable(n, ktKrok), a))
            return Check::Ignored;
        return take();
    case 5:
        if (length <= 6 || a[0] != 0x0F)
            return Check::Ignored;
        DataVersion(a);
        // Clearing the flag once the version is taken makes console 1's pass, which runs steps 2
        // to 9 again, skip this step.
        if (apult)
            apult->Vlastnosti[1] = 0;
        return take();
    case 6:
    case 7:
    case 8: {
        // Example: step 7 needs an answer longer than 54 bytes and copies at most 54 data bytes
        // into GsmrFunction; the flag is then cleared so console 1's pass does not read the table
        // again.
        static constexpr int minimum[] = {512, 54, 480};
        static constexpr ImageTable table[] = {ImageTable::Msn, ImageTable::GsmrFunction, ImageTable::LineFlags};
        const int i = ktKrok - 6;
        if (length <= minimum[i] || a[0] != 0x0F)
            return Check::Ignored;
        TakeTable(host_.Image(), table[i], a.data() + dlg::HeaderSize,
                  std::min(AnswerDataLength(a), minimum[i]), 0xFF);
        if (apult)
            apult->Vlastnosti[ktKrok - 4] = 0;
        return take();
    }
    case 9:
        // Step 9 expects more than 1024 bytes with command 0x05, stored in the console's uni slot.
        if (length <= 1024 || a[0] != 0x05 || !StoreAnswer(SlotUni(n), a))
            return Check::Ignored;
        return take();
    case dlg::TimeKeeperStep:
        // An acknowledgement is no memory listing: a refusal is reported as
        // one (ReadAcknowledgement), never listed and finished as a success.
        if (length >= 6 && (a[0] == 0x0A || a[0] == 0x87))
            return Check::Ignored;
        // Any other frame is taken as the listing and ends the time keeper on Advance.
        TimeKeeperListing(a);
        return take();
    default:
        return Check::Ignored;
    }
}

void TDialogue::DataVersion(const DynPole &a)
{
    TAPult *apult = host_.Model();
    const int data = AnswerDataLength(a);
    const Byte *d = a.data() + dlg::HeaderSize;
    // At most six bytes go into the DataVersion table.
    const int c = std::min(data - 1, 5);
    TakeTable(host_.Image(), ImageTable::DataVersion, d, c + 1, 0x00);
    if (!apult)
        return;
    apult->VerziaDat = 0;
    // A record of fewer than six bytes cannot hold "VER", the version and
    // its sum: it is an invalid record, never read past its end.
    bool valid = data >= 6;
    if (valid) {
        Byte sum = 0;
        for (int i = 0; i < c; ++i)
            sum = Byte(sum + d[i]);
        // The sixth byte must be the sum of the first five modulo 256: "VER", 0x00, 0x03 sums to
        // 0xF0, so a record ending in 0xF0 is valid.
        valid = d[c] == sum && d[0] == 0x56 && d[1] == 0x45 && d[2] == 0x52;
    }
    if (valid) {
        // The version is big-endian: 0x00, 0x03 gives 3, which keeps Vlastnosti[2] and [3] if set
        // and clears [4]; version 1 clears all three.
        apult->VerziaDat = d[3] * 256 + d[4];
        apult->Vlastnosti[2] = apult->Vlastnosti[2] && apult->VerziaDat > 1;
        apult->Vlastnosti[3] = apult->Vlastnosti[3] && apult->VerziaDat > 2;
        apult->Vlastnosti[4] = apult->Vlastnosti[4] && apult->VerziaDat > 3;
    } else {
        apult->Vlastnosti[2] = apult->Vlastnosti[3] = apult->Vlastnosti[4] = 0;
    }
}

void TDialogue::TimeKeeperListing(const DynPole &a)
{
    // The text of each byte value, made once: the memory is 8 KB.
    static const std::array<QString, 256> byteTexts = [] {
        std::array<QString, 256> texts;
        for (int b = 0; b < 256; ++b)
            texts[std::size_t(b)] = QStringLiteral(" %1").arg(b, 2, 16, QLatin1Char('0'));
        return texts;
    }();
    host_.ClearMemo2();
    const int data = AnswerDataLength(a);
    QStringList rows;
    // Rows of eight bytes from address 0xE000: 20 data bytes give rows at e000, e008 and e010, the
    // last holding four bytes.
    for (int offset = 0; offset < data - 1; offset += 8) {
        QString row = QStringLiteral("%1:").arg(0xE000 + offset, 4, 16, QLatin1Char('0'));
        // A last short row shows only the bytes the answer has.
        for (int i = offset; i < std::min(offset + 8, data); ++i)
            row += byteTexts[a[std::size_t(dlg::HeaderSize + i)]];
        rows << row;
    }
    if (!rows.isEmpty())
        host_.AppendMemo2(rows.join(QLatin1Char('\n')));
}

TDialogue::Check TDialogue::Boards(const DynPole &a)
{
    // Only a read frees its model; a boards-only read keeps the open project.
    const bool freeModel = OperationMode == opmode::Read;
    // fail stops the watchdog, logs and shows the text, marks the boards read failed and aborts;
    // Ended then tells WMAnswer to do nothing more.
    auto fail = [&](const QString &text) {
        // No watchdog behind a box that may stay open: it would stack its own
        // box and abort a second time.
        TimerKomunik.stop();
        host_.AddLogEntry(1, text);
        Ask(Prompt::Kind::Error, text, Prompt::Bit(Prompt::Ok));
        BoardsReadState = 2;
        if (SessionRunning())
            AbortSession(freeModel);
        return Check::Ended;
    };
    if (!StoreAnswer(SlotBoards, a))
        return Check::Ignored;
    // The answer counts as taken even when a record fails below.
    AnswerAwaited = 0;
    const int data = AnswerDataLength(a);
    // Each board is a three-byte record, so the data length must divide by three.
    if (data % 3 != 0)
        return fail(LoadStrDll(58));

    // The board list is fetched after the "TZOZ" card is created at slot -1; without a list every
    // record with a code fails as unnamed.
    host_.CreateCardByName(QStringLiteral("TZOZ"), -1);
    TZoznam *list = host_.BoardList();

    // Every record is checked before anything changes: a board error leaves
    // the slots, the card buttons and the bindings as they were.
    std::vector<dlg::BoardRead> boards;
    for (int r = 0; r < data / 3; ++r) {
        const Byte *rec = a.data() + dlg::HeaderSize + 3 * r;
        // The slot is the high nibble of byte 1, plus 16 when byte 0 is 0xFE: FE 30 0A is slot 19
        // with code 0x0A.
        const int slot = (rec[1] >> 4) + (rec[0] == 0xFE ? 16 : 0);
        const Byte code = rec[2];
        const QString name = code != 0xFF && list ? list->Num2Name(code) : QString();
        // An invalid slot fails at once only with a 'T' board; any other record there may still
        // fail the checks below and is never taken.
        const bool valid = host_.IsBoardSlotValid(slot);
        if (!valid && name.startsWith(QLatin1Char('T')))
            return fail(LoadStrDll(127) + QLatin1Char(' ') + QString::number(slot) + QStringLiteral(" (")
                        + LinePosName(slot) + QLatin1Char(')'));
        if (slot > 31)
            return fail(LoadStrDll(58) + QLatin1Char(' ') + QString::number(slot));
        // An unknown code is reported with the slot counted from 1.
        if (code != 0xFF && name.isEmpty())
            return fail(LoadStrDll(129) + QLatin1Char(' ') + QString::number(slot + 1) + QStringLiteral(" (")
                        + LinePosName(slot) + QStringLiteral(" [$") + Hex2(code) + QStringLiteral("])"));
        const QString cut = CutBeforeCard(name);
        // Only a valid slot with a code other than 0xFF and a name starting with 'T' after the cut
        // at "Card" becomes a board.
        if (code != 0xFF && valid && cut.startsWith(QLatin1Char('T')))
            boards.push_back({slot, code, cut});
    }

    // A boards-only read works on the open project: the boards are taken
    // when the session ends, and only when the engineer agrees to what they
    // change (TakeBoardsRead).
    if (OperationMode == opmode::BoardsOnly) {
        // A boards-only read keeps the valid records for TakeBoardsRead and changes nothing now.
        boardsRead_ = std::move(boards);
        return Check::Accepted;
    }
    // The card buttons are freed in every mode but the re-read for a write, which leaves the
    // project's cards as they are.
    if (OperationMode != opmode::BoardsForWrite)
        host_.FreeCardButtons();
    bool created = false;
    TAPult *apult = host_.Model();
    if (!apult) {
        apult = &host_.CreateModel();
        created = true;
    }
    // A console count of 0 becomes 2, and each missing console is created with the type and screen
    // count the image gives it.
    if (apult->PocetPultov == 0)
        apult->PocetPultov = 2;
    TSystemImage &image = host_.Image();
    for (int n = 0; n < ConsoleCount; ++n)
        if (!apult->Pulty[n]) {
            apult->Pulty[n] = std::make_unique<TPult>();
            apult->Pulty[n]->TypPultu = image.ConsoleType(n);
            apult->Pulty[n]->PocetObrazoviek = image.ScreenCount(n);
        }
    host_.SetCloseAccepted(false);
    if (created && list)
        apult->TypNumlinov = list->TypNumlin();

    for (const dlg::BoardRead &board : boards) {
        // A re-read for a write fills DoskySystemu with the names and codes as read; otherwise
        // SlotyDosiek is filled, each card created and its code taken from the card.
        if (OperationMode == opmode::BoardsForWrite) {
            apult->DoskySystemu[board.slot].Meno = board.name;
            apult->DoskySystemu[board.slot].Kod = board.code;
        } else {
            apult->SlotyDosiek[board.slot].Meno = board.name;
            host_.CreateCardByName(board.name, board.slot);
            if (TCardOld *card = host_.Card(board.slot))
                apult->SlotyDosiek[board.slot].Kod = card->GetCardNum(apult->TypSystemu);
        }
        // TypDosiek follows bit 0 of the list type once any board is taken.
        if (list)
            apult->TypDosiek = list->GetType() & 1;
    }
    return Check::Accepted;
}

TDialogue::Check TDialogue::CheckReadConsoles(const DynPole &a)
{
    TAPult *apult = host_.Model();
    const int n = KomPult;
    // Console answers need a model and a console index in range.
    if (!apult || n >= ConsoleCount)
        return Check::Ignored;
    switch (ktKrok) {
    case 0:
        if (a[0] != 0x00)
            return Check::Ignored;
        DecodeSystemReplyField5(a, apult->ReplyField5);
        DecodeSystemReplyField8(a, apult->ReplyField8);
        BlockCount[n] = 0;
        // TabTelZozOK needs a system value of at least 14 and then a console value of at least 21;
        // it decides whether the phone book steps run.
        apult->TabTelZozOK = apult->ReplyField5.Value >= 14 ? 1 : 0;
        break;
    case 1: {
        if (a[0] != 0x80 || !apult->Pulty[n])
            return Check::Ignored;
        TPult &pult = *apult->Pulty[n];
        DecodePultReplyField5(a, pult.ReplyField5);
        DecodePultReplyField8(a, pult.ReplyField8);
        apult->TabTelZozOK = (apult->TabTelZozOK && pult.ReplyField5.Value >= 21) ? 1 : 0;
        BlockCount[n] = 1;
        break;
    }
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
        // Steps 2 to 6 expect more than 8192 bytes with the commands PresetAnswerStore wrote,
        // stored in the console's five block slots; BlockCount keeps the last step taken, so
        // FinishSession converts from 3 and CopyAnswersToImage takes the phone book above 3.
        static constexpr Byte commands[] = {0x81, 0x82, 0x88, 0x89, 0x83};
        if (a.size() <= 8192 || a[0] != commands[ktKrok - 2] || !StoreAnswer(SlotConsole(n, ktKrok - 2), a))
            return Check::Ignored;
        BlockCount[n] = ktKrok;
        break;
    }
    default:
        return Check::Ignored;
    }
    AnswerAwaited = 0;
    return Check::Accepted;
}

TDialogue::Check TDialogue::CheckWriteSystem(const DynPole &a)
{
    TAPult *apult = host_.Model();
    // Step 0's system reply decides what the write sends: Vlastnosti[0] from value 14 for steps 4
    // and 5, Vlastnosti[2] to [4] from 15 for steps 6 to 8, while Vlastnosti[1] is cleared.
    if (ktKrok == 0) {
        if (a[0] != 0x00)
            return TestStepAcknowledgement(a, false);
        if (!apult)
            return Check::Ignored;
        DecodeSystemReplyField5(a, apult->ReplyField5);
        DecodeSystemReplyField8(a, apult->ReplyField8);
        // BlockCount is reset for the console being written.
        if (KomPult < ConsoleCount)
            BlockCount[KomPult] = 0;
        const int value = apult->ReplyField5.Value;
        apult->Vlastnosti[0] = value >= 14;
        apult->Vlastnosti[1] = 0;
        apult->Vlastnosti[2] = apult->Vlastnosti[3] = apult->Vlastnosti[4] = value >= 15;
        AnswerAwaited = 0;
        return Check::Accepted;
    }
    // An acknowledgement carries its result code in byte 5: a shorter frame is none.
    if (ktKrok <= 9 && a.size() >= 6 && a[0] == 0x0A) {
        Acknowledgement(a, false);
        return Check::Accepted;
    }
    return Check::Ignored;
}

TDialogue::Check TDialogue::CheckWriteConsoles(const DynPole &a)
{
    TAPult *apult = host_.Model();
    const int n = KomPult;
    if (!apult || n >= ConsoleCount)
        return Check::Ignored;
    // Steps 0 and 1 take the system and console replies as the read does, and a frame with another
    // first byte is tried as an acknowledgement; steps 2 to 6 expect the 0x87 acknowledgement.
    switch (ktKrok) {
    case 0:
        if (a[0] != 0x00)
            return TestStepAcknowledgement(a, true);
        DecodeSystemReplyField5(a, apult->ReplyField5);
        DecodeSystemReplyField8(a, apult->ReplyField8);
        apult->TabTelZozOK = apult->ReplyField5.Value >= 14 ? 1 : 0;
        break;
    case 1:
        if (a[0] != 0x80)
            return TestStepAcknowledgement(a, true);
        if (!apult->Pulty[n])
            return Check::Ignored;
        DecodePultReplyField5(a, apult->Pulty[n]->ReplyField5);
        DecodePultReplyField8(a, apult->Pulty[n]->ReplyField8);
        apult->TabTelZozOK = (apult->TabTelZozOK && apult->Pulty[n]->ReplyField5.Value >= 21) ? 1 : 0;
        break;
    default:
        if (ktKrok > 6 || a.size() < 6 || a[0] != 0x87)
            return Check::Ignored;
        // Steps beyond 6 and frames shorter than six bytes are ignored.
        Acknowledgement(a, true);
        return Check::Accepted;
    }
    AnswerAwaited = 0;
    return Check::Accepted;
}

void TDialogue::Acknowledgement(const DynPole &a, bool console)
{
    // Code 0 accepts the step; 1 sets AskFlag, so the watchdog asks whether to wait on; 2, 3 and
    // any other code are errors, which WMAnswer shows at once.
    const int code = a[5];
    const QString T = console ? LoadStrDll(17) : LoadStrDll(91);
    const QString inner = QStringLiteral(" (") + T + QStringLiteral(" - ") + QString::number(code) + QStringLiteral(" [$")
                          + Hex2(code) + QStringLiteral("H])");
    switch (code) {
    case 0: {
        AnswerAwaited = 0;
        AskFlag = 0;
        TAPult *apult = host_.Model();
        // A system-wide table, once acknowledged, is cleared from Vlastnosti so the second
        // console's pass skips it: step 5 clears [0], which covers steps 4 and 5, and steps 6 to 8
        // clear [2] to [4].
        if (!console && apult) {
            if (ktKrok == 5)
                apult->Vlastnosti[0] = 0;
            else if (ktKrok >= 6 && ktKrok <= 8)
                apult->Vlastnosti[ktKrok - 4] = 0;
        }
        return;
    }
    case 1:
        // LastErrorText set here makes WMAnswer run the watchdog at once, which with AskFlag asks
        // rather than aborts.
        LastErrorText = (console ? LoadStrDll(81) : LoadStrDll(79)) + CodeSuffix(code);
        AskFlag = 1;
        return;
    case 2:
        LastErrorText = LoadStrDll(109) + inner;
        return;
    case 3:
        LastErrorText = LoadStrDll(110) + inner + CRLF + CRLF + LoadStrDll(83) + CRLF + QStringLiteral(" - ")
                        + LoadStrDll(173) + CRLF + QStringLiteral(" - ") + LoadStrDll(174) + CRLF
                        + QStringLiteral(" - ") + LoadStrDll(175) + CRLF + CRLF + LoadStrDll(176);
        return;
    default:
        LastErrorText = (console ? LoadStrDll(82) : LoadStrDll(80)) + CodeSuffix(code);
        AskFlag = 0;
        return;
    }
}

// An acknowledgement where a write's test expects its answer: 0 keeps
// waiting, any other code is an error of the write, with the write's texts.
TDialogue::Check TDialogue::TestStepAcknowledgement(const DynPole &a, bool console)
{
    if (a.size() < 6 || (a[0] != 0x0A && a[0] != 0x87))
        return Check::Ignored;
    // Code 0 is Ignored, so WMAnswer neither advances nor reports: the step keeps waiting.
    if (a[5] == 0) {
        AskFlag = 0;
        return Check::Ignored;
    }
    Acknowledgement(a, console);
    return Check::Accepted;
}

// An acknowledgement where a read expects its table: 0 keeps waiting, any
// other code is an error of the read.
void TDialogue::ReadAcknowledgement(const DynPole &a)
{
    if (a.size() < 6 || (a[0] != 0x0A && a[0] != 0x87))
        return;
    const int code = a[5];
    AskFlag = 0;
    // Code 0 keeps AnswerAwaited set, so WMAnswer does not advance and the watchdog goes on
    // counting.
    if (code == 0) {
        AnswerAwaited = 1;
        return;
    }
    const QString inner = QStringLiteral(" (") + LoadStrDll(91) + QStringLiteral(" - ") + QString::number(code)
                          + QStringLiteral(" [$") + Hex2(code) + QStringLiteral("H])");
    // The texts match Acknowledgement's system texts for codes 2 and 3; code 1 here is an error
    // like any other, without AskFlag.
    if (code == 2)
        LastErrorText = LoadStrDll(109) + inner;
    else if (code == 3)
        LastErrorText = LoadStrDll(110) + inner + CRLF + CRLF + LoadStrDll(83) + CRLF + QStringLiteral(" - ")
                        + LoadStrDll(173) + CRLF + QStringLiteral(" - ") + LoadStrDll(174) + CRLF
                        + QStringLiteral(" - ") + LoadStrDll(175) + CRLF + CRLF + LoadStrDll(176);
    else
        LastErrorText = LoadStrDll(80) + CodeSuffix(code);
}

void TDialogue::Advance()
{
    TAPult *apult = host_.Model();
    auto flag = [apult](int i) { return apult && apult->Vlastnosti[i]; };
    TimerKomunik.stop();
    // The next step, skipping those the state rules out: with Kom 2 and Vlastnosti[0] clear, step
    // 3 becomes 4, then 6, and then 7, 8 or 9 while Vlastnosti[2], [3] and [4] are clear in turn.
    ++ktKrok;
    if ((ktKrok == 4 || ktKrok == 5) && (Kom == 3 || Kom == 4) && (!apult || apult->TabTelZozOK == 0))
        ktKrok = 6;
    if ((ktKrok == 4 || ktKrok == 5) && Kom == 2 && !flag(0))
        ktKrok = 6;
    if (ktKrok == 5 && Kom == 1 && !flag(1))
        ktKrok = 6;
    if (ktKrok == 6 && (Kom == 1 || Kom == 2) && !flag(2))
        ktKrok = 7;
    if (ktKrok == 7 && (Kom == 1 || Kom == 2) && !flag(3))
        ktKrok = 8;
    if (ktKrok == 8 && (Kom == 1 || Kom == 2) && !flag(4))
        ktKrok = 9;

    // nextConsole moves to console 1 at step 0 when that console exists.
    auto nextConsole = [this] {
        ktKrok = 0;
        if (ConsoleType(1) != 0) {
            KomPult = 1;
            return true;
        }
        return false;
    };
    switch (Kom) {
    case dlg::KomReadSystem:
        // The boards reads and mode 6 finish once the boards of step 1 are answered, the time
        // keeper at TimeKeeperDone.
        if (((OperationMode == opmode::BoardsOnly || OperationMode == opmode::BoardsForWrite || OperationMode == 6)
             && ktKrok == 2)
            || (OperationMode == opmode::TimeKeeper && ktKrok == dlg::TimeKeeperDone)) {
            FinishSession(false);
            return;
        }
        // After console 1's step 9 the console phase begins with console 0.
        if (ktKrok > 9 && KomPult == 1) {
            Kom = dlg::KomReadConsoles;
            ktKrok = 0;
            KomPult = 0;
        }
        ReadFromSystemStep();
        return;
    case dlg::KomWriteSystem:
        if (ktKrok > 9 && KomPult == 1) {
            Kom = dlg::KomWriteConsoles;
            ktKrok = 0;
            KomPult = 0;
        }
        WriteToSystemStep();
        return;
    case dlg::KomReadConsoles:
        if (OperationMode == 7 && ktKrok == 2) {
            FinishSession(false);
            return;
        }
        // With console 0 done and no console 1, the state is set as if console 1 were done, so the
        // next check finishes the read.
        if (ktKrok > 5 && KomPult == 0 && !nextConsole()) {
            ktKrok = 6;
            KomPult = 1;
        }
        if (ktKrok > 5 && KomPult == 1) {
            FinishSession(false);
            host_.MarkModified();
            return;
        }
        ReadFromSystemStep();
        return;
    case dlg::KomWriteConsoles:
        AfterConsoleWritten();
        return;
    default:
        return;
    }
}

// ---- the watchdog ------------------------------------------------------------------------------

int TDialogue::Limit() const
{
    // Step 0, and step 1 when Kom is 3 or 4, wait TestLimit ticks; other steps wait SystemLimit
    // when Kom is 1 or 2, else ConsoleLimit.
    if (ktKrok == 0 || (ktKrok == 1 && (Kom == 3 || Kom == 4)))
        return TestLimit;
    return (Kom == 1 || Kom == 2) ? SystemLimit : ConsoleLimit;
}

QString TDialogue::TimeoutText() const
{
    // Kom 3 and 4 add two lines to the list.
    QString text = LoadStrDll(61) + CRLF + CRLF + LoadStrDll(83) + CRLF;
    if (Kom == 3 || Kom == 4)
        text += QStringLiteral(" - ") + LoadStrDll(114) + CRLF + QStringLiteral(" - ") + LoadStrDll(115) + CRLF;
    text += QStringLiteral(" - ") + LoadStrDll(84) + CRLF + QStringLiteral(" - ") + LoadStrDll(85) + CRLF
            + QStringLiteral(" - ") + LoadStrDll(86) + CRLF + QStringLiteral(" - ") + LoadStrDll(87) + CRLF
            + QStringLiteral(" - ") + LoadStrDll(88);
    return text;
}

void TDialogue::TimerKomunikTimer()
{
    try {
        if (Kom == 0) {
            TimerKomunik.stop();
            Tag = 0;
            return;
        }
        // Each tick adds one to Tag; nothing happens until Tag passes Limit.
        ++Tag;
        if (Tag <= Limit())
            return;

        struct BoxGuard {
            bool &flag;
            explicit BoxGuard(bool &f) : flag(f) { flag = true; }
            ~BoxGuard() { flag = false; }
        };

        // With AskFlag set the user chooses: OK starts the count again, Cancel falls through to
        // the error box below.
        if (AskFlag) {
            TimerKomunik.stop();
            UnlockUserInterface();
            const QString text = LastErrorText + CRLF + LoadStrDll(59) + CRLF + LoadStrDll(60);
            int b;
            {
                BoxGuard guard(inWatchdogBox_);
                b = Ask(Prompt::Kind::Warning, text, Prompt::Bit(Prompt::Ok) | Prompt::Bit(Prompt::Cancel));
            }
            // The box may have ended the session, which then needs nothing more.
            if (!SessionRunning())
                return; // the session ended while the box was open
            AskFlag = b == Prompt::Ok ? 1 : 0;
            host_.AddLogEntry(0, text + CRLF + (AskFlag ? QStringLiteral("mrOK") : QStringLiteral("mrCancel")));
            LockUserInterface();
            if (AskFlag) {
                // The real answer came while the box was open: take it now.
                if (!AnswerAwaited && LastErrorText.isEmpty()) {
                    AskFlag = 0;
                    Advance();
                    return;
                }
                Tag = 0;
                TimerKomunik.start(platform::ScaledInterval(TickMs));
                return;
            }
        }

        TimerKomunik.stop();
        // An error text from the system takes the place of TimeoutText.
        const QString message = LastErrorText.isEmpty() ? TimeoutText() : LastErrorText;
        host_.AddLogEntry(1, message);
        UnlockUserInterface();
        int b;
        {
            BoxGuard guard(inWatchdogBox_);
            b = Ask(Prompt::Kind::Error, message, Prompt::Bit(Prompt::Ok) | Prompt::Bit(Prompt::Retry));
        }
        if (!SessionRunning() || Kom == 0)
            return; // the session ended while the box was open

        // Retry relocks the interface and sends the same frame again with a fresh count.
        if (b == Prompt::Retry) {
            LockUserInterface();
            Resend();
            return;
        }
        if ((Kom == 3 || Kom == 4) && ktKrok == 4) {
            // OK at the phone book: give the two halves up and go on with the next console.
            ktKrok = 6;
            LockUserInterface();
            // Tag and AnswerAwaited are reset so the next step starts clean.
            Tag = 0;
            AnswerAwaited = 0;
            ContinueAfterGivingUp();
            return;
        }

        const Byte mode = OperationMode;
        // Only a read frees its model: the writes, the boards-only read and
        // the time keeper work on the open project.
        const bool freeModel = mode == opmode::Read;
        // Any mode but the time keeper becomes Read, so AbortSession tears the session down even
        // for a re-read for a write; the model is freed only when the session was a read.
        if (mode != opmode::TimeKeeper)
            OperationMode = opmode::Read;
        // The error is kept for the status bar, which is set after AbortSession empties it.
        const QString error = LastErrorText;
        AbortSession(freeModel);
        host_.SetStatusText(error.isEmpty() ? LoadStrDll(61) : LoadStrDll(61) + QStringLiteral(" - ") + error);
    } catch (const std::exception &e) {
        ReportFailure("TimerKomunikTimer", e);
    }
}

void TDialogue::ContinueAfterGivingUp()
{
    // Giving up the phone book in the console read finishes it on console 1 and goes on otherwise,
    // where step 6 makes the next request come from the next console.
    if (Kom == dlg::KomReadConsoles) {
        if (KomPult >= 1) {
            FinishSession(false);
            host_.MarkModified();
        } else {
            ReadFromSystemStep();
        }
    } else {
        // The phone book of this console is given up: on with the next one.
        AfterConsoleWritten();
    }
}

// ---- the end of a session ---------------------------------------------------------------------

void TDialogue::CopyAnswersToImage(int n)
{
    // Fills every image table from console n's answer slots; a shorter or missing answer leaves
    // the table's empty value, as PresetAnswerStore prepared.
    TSystemImage &image = host_.Image();
    auto data = [this](int slot) { return Slot(slot).data() + dlg::HeaderSize; };

    TakeTable(image, ImageTable::KeyToLine, data(SlotKeyTable(n, 2)), SlotDataLength(SlotKeyTable(n, 2)),
              0xFF);
    TakeTable(image, ImageTable::LineToLamp, data(SlotKeyTable(n, 3)), SlotDataLength(SlotKeyTable(n, 3)),
              0xFF);
    TakeTable(image, ImageTable::KeyToSubscriber, data(SlotKeyTable(n, 4)),
              SlotDataLength(SlotKeyTable(n, 4)), 0xFF);
    // Only whole entries are taken, capped at UniCount; the same holds for key names and records.
    const int uni = std::min(SlotDataLength(SlotUni(n)) / img::UniEntrySize, img::UniCount);
    TakeTable(image, ImageTable::Uni, data(SlotUni(n)), uni * img::UniEntrySize, 0xFF);

    const int names = std::min(SlotDataLength(SlotConsole(n, 0)) / img::KeyNameSize, img::KeyCount);
    // Key names missing from the answer stay spaces.
    TakeTable(image, ImageTable::KeyNames, data(SlotConsole(n, 0)), names * img::KeyNameSize, ' ');

    // Records the answer does not hold are the console's empty record.
    const int records = std::min(SlotDataLength(SlotConsole(n, 1)) / img::KeyRecordWireSize, img::KeyCount);
    for (int i = 0; i < img::KeyCount; ++i) {
        auto r = image.KeyRecord(i);
        if (i < records) {
            std::copy_n(data(SlotConsole(n, 1)) + i * img::KeyRecordWireSize, img::KeyRecordWireSize,
                        r.begin());
        } else {
            std::fill_n(r.begin(), img::KeyRecordWireSize, Byte(0xFF));
            r[img::KrObsluhaKlavesy] = 0x01;
            r[img::KrBitovyByte] = 0x07;
        }
        // Every record then gets KrVolba 0xA0 and zeros from KrTextColor to its end, whether it
        // was read or not.
        r[img::KrVolba] = 0xA0;
        std::fill(r.begin() + img::KrTextColor, r.end(), Byte(0));
    }

    // The phone book is emptied first and filled only when its first half was read (BlockCount
    // above 3); each entry is 64 bytes, at most 128 per half, the second half from index 128: 640
    // data bytes there fill entries 128 to 137.
    for (int i = 0; i < img::PhoneBookCount; ++i) {
        image.SetPhoneName(i, QByteArray());
        image.SetPhoneNumber(i, QByteArray());
    }
    if (BlockCount[n] > 3) {
        for (int half = 0; half < 2; ++half) {
            const int slot = SlotConsole(n, 2 + half);
            const int entries = std::min(SlotDataLength(slot) / 64, 128);
            // As the console holds them: the image has one form of the phone book.
            for (int i = 0; i < entries; ++i)
                image.SetPhoneBookWire(128 * half + i, data(slot) + 64 * i);
        }
    }
    // Symbols missing from the answer are zeros.
    TakeTable(image, ImageTable::Symbols, data(SlotConsole(n, 4)), SlotDataLength(SlotConsole(n, 4)), 0x00);
}

bool TDialogue::ConvertConsole(int n)
{
    int unconfigured = 0;
    bool converted = false;
    // A missing hook is logged and counts as a failed conversion.
    if (ImageToModelHook)
        converted = ImageToModelHook(n, true, unconfigured);
    else
        host_.AddLogEntry(1, QStringLiteral("ImageToModel is not available: console %1 not converted").arg(n));
    if (!converted)
        return false;
    TAPult *apult = host_.Model();
    if (!apult || !apult->Pulty[n])
        return false;
    TPult &pult = *apult->Pulty[n];
    TZoznam *list = host_.BoardList();
    // With bit 0 of the list type clear, each existing key takes its line type from the card in
    // its slot; a missing key is created empty.
    const bool lineTypesFromCards = list && (list->GetType() & 1) == 0;
    for (auto &key : pult.Klavesy) {
        if (!key)
            key = std::make_unique<TKlavesa>();
        else if (lineTypesFromCards)
            key->TypLinky = host_.CardLineTypeNumber(key->HWPozicDosky, key->PozicLinky);
    }
    return true;
}

void TDialogue::FinishSession(bool free)
{
    (void)free;
    // A read copies and converts each line console that sent at least its names and records; 0xFF,
    // which marks a console that sent nothing, is tested apart since it would pass the test for 3.
    const Byte mode = OperationMode;
    if (mode == opmode::Read) {
        ClosePort();
        TimerKomunik.stop();
        for (int n = 0; n < ConsoleCount; ++n) {
            if (ConsoleType(n) != 2 || BlockCount[n] == 0xFF || BlockCount[n] < 3)
                continue;
            CopyAnswersToImage(n);
            // Without a model the image is filled but not converted.
            if (!host_.Model())
                continue;
            if (!ConvertConsole(n)) {
                // No half-converted configuration, no console windows, no success.
                if (Kom != 0 || OperationMode != 0)
                    AbortSession(true);
                return;
            }
        }
        UnlockUserInterface();
        host_.SetConfigEnabled(true);
        ResetOperation();
        AnswerAwaited = 0;
        if (!host_.Quiet())
            host_.OpenConsoleWindows();
        host_.SetStatusText(LoadStrDll(71));
    } else if (mode == opmode::Write || mode == opmode::BoardsOnly || mode == opmode::TimeKeeper || mode == 6
               || mode == 7) {
        // The other finished modes close the port and reset the step state; a re-read for a write
        // matches neither branch, so its port stays open for the write.
        ClosePort();
        TimerKomunik.stop();
        UnlockUserInterface();
        host_.SetConfigEnabled(true);
        Kom = ktKrok = KomPult = 0;
        AnswerAwaited = 0;
        host_.SetStatusText(LoadStrDll(71));
        // A side file that could not be written is no success "without errors".
        const bool clean = mode != opmode::BoardsOnly && !(mode == opmode::Write && sideFileFailed_);
        // The mode goes to idle before TakeBoardsRead, whose question and changes then run outside
        // the session.
        OperationMode = opmode::Idle;
        if (mode == opmode::BoardsOnly)
            TakeBoardsRead();
        // Modes 6 and 7 show no closing box; the boards-only read and a write with a failed side
        // file show LoadStrDll(71) alone.
        if (!host_.Quiet() && mode != 6 && mode != 7)
            Ask(Prompt::Kind::Information,
                clean ? LoadStrDll(71) + QLatin1Char(' ') + LoadStrDll(72) : LoadStrDll(71),
                Prompt::Bit(Prompt::Ok));
    }
    if (!host_.Quiet())
        host_.SaveLogPanes();
    EraseFlag = 0;
    // BoardsReadState 1 marks the boards read as done for a waiting write.
    BoardsReadState = 1;
    // The queued ContinueWrite runs after the current answer's handling has returned, and no
    // SessionFinished is emitted for the re-read.
    if (mode == opmode::BoardsForWrite) {
        // The write that waits for these boards goes on, port and phase as they are.
        if (writePending_)
            QTimer::singleShot(0, this, &TDialogue::ContinueWrite);
        return;
    }
    // A finished session other than a re-read for a write reports success.
    emit SessionFinished(true);
}

void TDialogue::TakeBoardsRead()
{
    // Swapping empties boardsRead_, so the boards of one read are taken once at most.
    std::optional<std::vector<dlg::BoardRead>> read;
    read.swap(boardsRead_);
    TAPult *apult = host_.Model();
    if (!apult || !read)
        return;
    // A slot with a card shown would lose that card unless the read reports a board there.
    const QList<dlg::BoardChange> changes =
        dlg::BoardsReadChanges(*apult, *read, [this](int slot) { return host_.Card(slot) != nullptr; });
    // The same boards: nothing of the project changes.
    if (changes.isEmpty())
        return;
    // Keys would ring lines of another card: never without the engineer's
    // word. Boards that no key uses (a new project's) are taken as they are.
    bool keysBound = false;
    for (const dlg::BoardChange &c : changes)
        keysBound = keysBound || !c.keys[0].isEmpty() || !c.keys[1].isEmpty();
    if (keysBound) {
        const QString text = dlg::BoardsReadQuestion(changes);
        // In quiet mode no question is asked, and bound keys then keep the boards from being
        // taken.
        const bool take =
            !host_.Quiet() && Ask(Prompt::Kind::Confirmation, text,
                                  Prompt::Bit(Prompt::Yes) | Prompt::Bit(Prompt::No)) == Prompt::Yes;
        host_.AddLogEntry(0, text + CRLF + (take ? QStringLiteral("mrYes") : QStringLiteral("mrNo")));
        if (!take)
            return;
    }
    // The changed slots are cleared from every console and their keys reset before the new cards
    // are created; slots with no reported board are emptied too.
    dlg::UnbindChangedSlots(*apult, changes,
                            [this](int console, int key) { host_.KeyCleared(console, key); });
    host_.FreeCardButtons();
    for (const dlg::BoardChange &c : changes)
        if (c.system.isEmpty())
            apult->SlotyDosiek[c.slot] = TSlotEntry();
    TZoznam *list = host_.BoardList();
    // Each read board is written into SlotyDosiek, its card created and its code taken from the
    // card.
    for (const dlg::BoardRead &board : *read) {
        apult->SlotyDosiek[board.slot].Meno = board.name;
        host_.CreateCardByName(board.name, board.slot);
        if (TCardOld *card = host_.Card(board.slot))
            apult->SlotyDosiek[board.slot].Kod = card->GetCardNum(apult->TypSystemu);
        if (list)
            apult->TypDosiek = list->GetType() & 1;
    }
    host_.MarkModified();
    host_.RefreshShownCard();
}

void TDialogue::AbortSession(bool freeModel)
{
    const Byte mode = OperationMode;
    // A re-read for a write keeps its port, timer and lock, and ContinueWrite, queued below, ends
    // the write itself. Other modes are torn down, the model freed only when asked and never for
    // the time keeper.
    if (OperationMode != opmode::BoardsForWrite) {
        if (freeModel && OperationMode != opmode::TimeKeeper)
            host_.FreeModel();
        ClosePort();
        TimerKomunik.stop();
        AnswerAwaited = 0;
        UnlockUserInterface();
        host_.SetConfigEnabled(true);
        ktKrok = KomPult = Kom = 0;
        OperationMode = opmode::Idle;
    }
    if (OperationMode == opmode::TimeKeeper)
        OperationMode = opmode::Idle;
    // BoardsReadState 2 tells a waiting write that the boards were not read.
    BoardsReadState = 2;
    if (!host_.Quiet())
        host_.SaveLogPanes();
    EraseFlag = 0;
    host_.SetStatusText(QString());
    // A write waiting for its boards re-read learns of the failure and ends itself.
    if (writePending_)
        QTimer::singleShot(0, this, &TDialogue::ContinueWrite);
    // A re-read for a write emits no SessionFinished.
    if (mode != opmode::BoardsForWrite)
        emit SessionFinished(false);
}

// ---- the board check before a write -------------------------------------------------------------

bool TDialogue::VerifyWrittenTables()
{
    TAPult *apult = host_.Model();
    if (!apult)
        return false;
    // A trace line goes to the first log pane for every differing slot.
    const dlg::BoardComparison cmp = dlg::CompareBoards(*apult);
    for (const QString &line : cmp.trace)
        host_.AppendMemo1(line);
    const QString sep = QStringLiteral(", ");
    // A differing board ends the write with an error box; missing boards only ask, and Yes writes
    // anyway.
    if (!cmp.differing.isEmpty()) {
        const QString text = LoadStrDll(135) + CRLF + LoadStrDll(134) + QStringLiteral(": ") + cmp.differing.join(sep)
                             + CRLF + LoadStrDll(139);
        host_.AddLogEntry(1, text);
        Ask(Prompt::Kind::Error, text, Prompt::Bit(Prompt::Ok));
        OperationMode = opmode::Write;
        // As a Write, the abort closes the port the re-read left open and keeps the project.
        AbortSession(false);
        return false;
    }
    if (!cmp.missing.isEmpty()) {
        const QString text = LoadStrDll(136) + CRLF + LoadStrDll(134) + QStringLiteral(": ") + cmp.missing.join(sep)
                             + CRLF + LoadStrDll(137);
        const int b = Ask(Prompt::Kind::Error, text, Prompt::Bit(Prompt::Yes) | Prompt::Bit(Prompt::No));
        host_.AddLogEntry(0, text + CRLF + (b == Prompt::Yes ? QStringLiteral("mrYes") : QStringLiteral("mrNo")));
        if (b != Prompt::Yes) {
            OperationMode = opmode::Write;
            AbortSession(false);
            return false;
        }
    }
    return true;
}
