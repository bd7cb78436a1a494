/*
 * Runs the network read and write of a configuration with a remote system, and the plain local
 * tables file reads and writes. Relay commands go out through the link, and FTP transfers are
 * queued on the same link; each step is then awaited on a numbered result slot. WaitNetResult is
 * the one place a step's outcome is judged: it turns a failed slot into a stock text, a log entry
 * and a warning box, and drops any queued FTP. ReadConfigByNet and WriteConfigByNet both start
 * with ReadBoardsByNet, which leaves its FTP connection open for their transfer, and both end by
 * sending LeaveConfig and queueing a disconnect. Boards and tables files are checked in full
 * before the model changes, and TRunning counts nested operations so that the link hears only the
 * outermost start and end.
 */
#include "dialogue/netoperations.h"

#include <QFile>
#include <filesystem>
#include <memory>

#include "cardpack/dll_load.h"
#include "cardpack/registry.h"
#include "cardpack/sablona.h"
#include "comm/ftpclient.h"
#include "dialogue/dialogue.h"
#include "model/cardset.h"
#include "model/conversions.h"
#include "model/objekty.h"
#include "platform/programfolder.h"
#include "records/netfiles.h"
#include "records/systemimage.h"

using Prompt = TDialoguePrompt;

namespace
{

// Joins the stock failure text to the line that names the failed step.
const QString CRLF = QStringLiteral("\r\n");

// The limit of a wait as the user reads it, whatever the time scale of tests.
QString Limit() { return QStringLiteral("%1 s").arg(TNetOperations::WaitMs / 1000); }

} // namespace

TNetOperations::TNetOperations(TDialogue &engine, TDialogueHost &host, TDialoguePrompt &prompt, TNetLink &link)
    : engine_(engine), host_(host), prompt_(prompt), link_(link)
{
}

QString TNetOperations::BoardsFilePath() { return platform::WritePath(netfiles::BoardsFileName); }
QString TNetOperations::TablesFilePath() { return platform::WritePath(netfiles::TablesFileName); }
// The fetched tables land under a separate name beside the program's tables file, so a fetch that
// is refused never overwrites the file the program reads; PutInPlace renames it over that file
// once it has been loaded.
QString TNetOperations::FetchedTablesPath()
{
    return platform::WritePath(netfiles::TablesFileName + QStringLiteral(".fetched"));
}

// File and conversion errors in this class are reported here: logged at level 1 and shown as an
// error box with only an OK button.
void TNetOperations::Fail(const QString &text)
{
    host_.AddLogEntry(1, text);
    prompt_.Ask(Prompt::Kind::Error, text, Prompt::Bit(Prompt::Ok));
}

// Counts the consoles whose TypPultu is nonzero, which is the number of images a tables file must
// hold; with no model the count is 0.
int TNetOperations::ConnectedConsoles() const
{
    const TAPult *apult = host_.Model();
    int n = 0;
    if (apult)
        for (const auto &p : apult->Pulty)
            if (p && p->TypPultu != 0)
                ++n;
    return n;
}

// Nested guards share one counter, so the link hears true only on the 0 to 1 step and false only
// on the 1 to 0 step. When WriteConfigByNet calls ReadBoardsByNet, the inner guard only takes the
// count from 1 to 2 and back.
TNetOperations::TRunning::TRunning(TNetOperations &op) : op_(op)
{
    if (op_.running_++ == 0)
        op_.link_.NetworkOperationRunning(true);
}

TNetOperations::TRunning::~TRunning()
{
    if (--op_.running_ == 0)
        op_.link_.NetworkOperationRunning(false);
}

// Gives the relay command whose answer a slot carries. The FTP slots give 0, which FailureMessage
// reads as "not a relay step".
int TNetOperations::AwaitedCommand(int slot)
{
    switch (slot) {
    case 1: return EnterConfig;
    case 2: return LeaveConfig;
    case 3: return PrepareBoards;
    case 8: return TakeTables;
    default: return 0;
    }
}

// A code of -1 is treated as no answer and gives 150 even when the slot is marked done. Otherwise
// a done slot, or a slot not listed here, gives 0, which means nothing is reported. For example,
// slot 3 with done 0 and code 4 gives 153.
int TNetOperations::FailureTextNumber(int slot, Byte done, int code)
{
    if (code == -1)
        return 150;
    if (done != 0)
        return 0;
    switch (slot) {
    case 1: return 152;
    case 2: return 151;
    case 3: return 153;
    case 5: return 154;
    case 6: return 155;
    // The system answered command 9 that it did not take the tables.
    case 8: return 156;
    default: return 0;
    }
}

// The phrases are lower case so they can sit inside a sentence; FailureMessage capitalises the
// first letter when a phrase starts one.
QString TNetOperations::FtpStepText(int kind, const QString &remote)
{
    switch (kind) {
    case TCommand::Connect: return QStringLiteral("the FTP connect and login");
    case TCommand::Disconnect: return QStringLiteral("the FTP disconnect");
    case TCommand::Download: return QStringLiteral("the FTP fetch of ") + remote;
    case TCommand::Upload: return QStringLiteral("the FTP upload of ") + remote;
    case TCommand::Delete: return QStringLiteral("the FTP delete of ") + remote;
    default: return QStringLiteral("the FTP command");
    }
}

// Builds the stock text for the failure number, then adds one CRLF-separated line naming the step.
// Relay slots name the command and its answer. FTP slots use the link's last recorded failure, or,
// on a timeout, the FTP command still pending. For example, slot 2 with done 0 and code 7 gives
// text 151 followed by "Relay command <LeaveConfig> was answered with 7."
QString TNetOperations::FailureMessage(int slot, Byte done, int code, const std::optional<TCommand> &pending,
                                       const TFTPCL::TFailure &failure, const QString &server)
{
    const int number = FailureTextNumber(slot, done, code);
    // No failure gives an empty string, and the caller then shows nothing.
    if (number == 0)
        return QString();
    const int command = AwaitedCommand(slot);
    const bool ftp = slot == FetchSlot || slot == UploadSlot;
    QString step;
    if (code == -1) {
        if (command != 0)
            step = QStringLiteral("No answer to relay command %1 within %2.").arg(command).arg(Limit());
        else if (ftp) {
            // On a timeout, the pending command tells which FTP step hung; without one, only the
            // slot tells a fetch from an upload.
            const QString what = pending ? FtpStepText(pending->Kind, pending->Remote)
                                         : slot == FetchSlot ? QStringLiteral("the FTP fetch")
                                                                           : QStringLiteral("the FTP upload");
            step = QStringLiteral("No answer within %1 to %2 (FTP server %3).").arg(Limit(), what, server);
        } else {
            step = QStringLiteral("No answer within %1.").arg(Limit());
        }
    } else if (command != 0) {
        step = QStringLiteral("Relay command %1 was answered with %2.").arg(command).arg(code);
    } else if (ftp) {
        // The recorded failure is used only when it has both a kind and a text; otherwise only the
        // server and the code are given.
        if (failure.Kind != 0 && !failure.Text.isEmpty()) {
            QString what = FtpStepText(failure.Kind, failure.Remote);
            // FtpStepText never returns an empty string, so the first character always exists.
            what[0] = what[0].toUpper();
            step = what + QStringLiteral(" failed: ") + failure.Text;
        } else {
            step = QStringLiteral("The FTP server %1 answered %2.").arg(server).arg(code);
        }
    }
    const QString text = LoadStrDll(number);
    // A slot that is neither a relay slot nor an FTP slot adds no second line unless it timed out.
    return step.isEmpty() ? text : text + CRLF + step;
}

// On failure the error names the target and the system's message, and the caller decides what
// becomes of the fetched file.
bool TNetOperations::PutInPlace(const QString &from, const QString &to, QString &error)
{
    // One rename: the program's copy is the old file or the new one, never none.
    std::error_code ec;
    // QFile::encodeName turns the paths into the local 8-bit file-name encoding that the
    // std::filesystem call takes.
    std::filesystem::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), ec);
    if (!ec)
        return true;
    error = to + QStringLiteral(": the fetched file cannot be put in place (") +
            QString::fromLocal8Bit(ec.message().c_str()) + QLatin1Char(')');
    return false;
}

// Returns true when the step failed, that is, when the slot is not marked done after waiting up to
// WaitMs. A slot marked done but answered with code -1 still shows the warning, yet counts as
// success. When there is a failure text, its number is also sent to the system as a command with
// CommandText.
bool TNetOperations::WaitNetResult(int slot)
{
    link_.WaitSlot(slot, WaitMs);
    const Byte done = link_.SlotDone(slot);
    const int code = link_.SlotCode(slot);
    const bool failed = done == 0;
    // Read before the queue is dropped, so that the message can still name the FTP step that hung.
    const std::optional<TCommand> pending = link_.PendingFtp();
    // Nothing queued behind a failed step runs, not even behind its box, and
    // a step given up answers no later wait.
    if (failed)
        link_.DropQueuedFtp();
    const int number = FailureTextNumber(slot, done, code);
    if (number != 0) {
        const QString text = FailureMessage(slot, done, code, pending, link_.LastFtpFailure(), link_.FtpServer());
        link_.SendNetCommand(number, CommandText);
        host_.AddLogEntry(0, text);
        prompt_.Ask(Prompt::Kind::Warning, text, Prompt::Bit(Prompt::Ok));
    }
    return failed;
}

// Returns false with no message when the link has no FTP. The steps are LeaveConfig on slot 2,
// PrepareBoards on slot 3, then connect and download on slot 5. A failure before the connect
// queues no disconnect; a failure after it does. On success with closeAfter false, the user
// interface stays locked and the FTP connection stays open for the caller's next transfer, which
// is why the callers queue no Connect of their own.
bool TNetOperations::ReadBoardsByNet(bool onlySystemList, bool closeAfter)
{
    if (!link_.HasFtp())
        return false;
    const TRunning running(*this);
    engine_.LockUserInterface();
    const bool wasVisible = link_.ShowStatusWindow();
    auto fail = [&](bool disconnect) {
        link_.RestoreStatusWindow(wasVisible);
        engine_.UnlockUserInterface();
        if (disconnect)
            link_.QueueFtp(TCommand::Disconnect, QString(), QString());
        return false;
    };
    // Each slot is reset before its command is sent, so that an earlier result cannot answer this
    // wait.
    link_.ResetSlot(2);
    link_.SendNetCommand(LeaveConfig, CommandText);
    if (WaitNetResult(2))
        return fail(false);
    link_.ResetSlot(3);
    link_.SendNetCommand(PrepareBoards, CommandText);
    if (WaitNetResult(3))
        return fail(false);

    // Fetched to the very file it is read from; an old copy never stands in.
    const QString path = BoardsFilePath();
    QFile::remove(path);
    link_.ResetSlot(5);
    // The connect and the download are queued together, and slot 5 reports the outcome of both.
    link_.QueueFtp(TCommand::Connect, QString(), QString());
    link_.QueueFtp(TCommand::Download, netfiles::BoardsFileName, path);
    if (WaitNetResult(5))
        return fail(true);

    const bool loaded = LoadBoardsFile(onlySystemList);
    // A load failure closes the connection and unlocks here. LoadBoardsFile has already reported
    // why, except for a missing file, which fails silently.
    if (closeAfter || !loaded) {
        engine_.UnlockUserInterface();
        link_.QueueFtp(TCommand::Disconnect, QString(), QString());
    }
    link_.RestoreStatusWindow(wasVisible);
    return loaded;
}

// A missing file returns false with no box; an unreadable or invalid file is reported and the
// session is aborted. The bytes are parsed into a fresh board list from the registry, with slot
// validity asked of the host. With onlySystemList, only the names in DoskySystemu are refreshed.
// Otherwise the names in SlotyDosiek are set, a card is created per slot, and each slot's Kod
// comes from its card for the model's TypSystemu.
bool TNetOperations::LoadBoardsFile(bool onlySystemList)
{
    QFile file(BoardsFilePath());
    if (!file.exists())
        return false;
    auto fail = [&](const QString &text) {
        Fail(text);
        engine_.AbortSession(false);
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.fileName() + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = file.readAll();
    file.close();

    // The whole file is checked against a fresh list before anything changes.
    std::unique_ptr<TZoznam> check = Registry::CreateBoardList(QStringLiteral("TZOZ"));
    if (!check)
        return fail(file.fileName() + QStringLiteral(": no board-type list to read it with"));
    const netfiles::TBoardsRead read =
        netfiles::ReadBoardsFile(bytes, *check, [this](int slot) { return host_.IsBoardSlotValid(slot); });
    if (read.error != netfiles::BoardError::None) {
        QString text = read.detail;
        // For the two errors about one slot, the message is stock text 127 or 129, then the slot
        // number and its LinePosName, then the reader's detail on a new line.
        if (read.error == netfiles::BoardError::SlotNotAllowed || read.error == netfiles::BoardError::UnknownCode)
            text = LoadStrDll(read.error == netfiles::BoardError::SlotNotAllowed ? 127 : 129) + QLatin1Char(' ')
                   + QString::number(read.slot) + QStringLiteral(" (") + LinePosName(read.slot)
                   + QLatin1Char(')') + CRLF + read.detail;
        return fail(text);
    }

    host_.CreateCardByName(QStringLiteral("TZOZ"), -1);
    TZoznam *list = host_.BoardList();
    TAPult *apult = host_.Model();
    // A model created here takes its TypNumlinov from the board list, when there is one.
    if (!apult) {
        apult = &host_.CreateModel();
        if (list)
            apult->TypNumlinov = list->TypNumlin();
    }
    // Every entry is cleared to an empty name with Kod 255 first, so that slots absent from the
    // file read as empty.
    if (onlySystemList)
        for (TSlotEntry &e : apult->DoskySystemu) {
            e.Meno.clear();
            e.Kod = 255;
        }
    for (const netfiles::TBoardEntry &b : read.boards) {
        if (onlySystemList) {
            apult->DoskySystemu[std::size_t(b.slot)].Meno = b.name;
            continue;
        }
        apult->SlotyDosiek[std::size_t(b.slot)].Meno = b.name;
        host_.CreateCardByName(b.name, b.slot);
        if (TCardOld *card = host_.Card(b.slot))
            apult->SlotyDosiek[std::size_t(b.slot)].Kod = card->GetCardNum(apult->TypSystemu);
        // This is set inside the loop, so a file with no boards leaves TypDosiek as it was.
        if (list)
            apult->TypDosiek = list->GetType() & 1;
    }
    return true;
}

// Converts each configured console, in index order, into the host's system image: type 1 through
// SaveToPcHook with the project name, any other type through ModelToImageHook. A missing hook
// counts as a failure. The whole file is written only if every console converts, and the order of
// the images is the order LoadTablesFile relies on when it hands them back by count. A type 1
// failure returns false without a box of its own.
bool TNetOperations::SaveTablesFile()
{
    TAPult *apult = host_.Model();
    if (!apult)
        return false;
    QList<QByteArray> images;
    for (int n = 0; n < ConsoleCount; ++n) {
        const TPult *p = apult->Pulty[std::size_t(n)].get();
        if (!p || p->TypPultu == 0)
            continue;
        bool ok = false;
        if (p->TypPultu == 1) {
            // Its side files first: they fill the image. A project without a
            // file name has no place for them and writes nothing.
            ok = engine_.SaveToPcHook && engine_.SaveToPcHook(n, host_.ProjectName());
        } else {
            ok = engine_.ModelToImageHook && engine_.ModelToImageHook(n);
            if (!ok)
                Fail(netfiles::TablesFileName + QStringLiteral(": console %1 cannot be converted").arg(n));
        }
        if (!ok)
            return false;
        // Image() is one shared image, so each console's bytes are taken before the next console
        // overwrites it.
        netfiles::KeepWhatIsNotModelled(host_.Image(), *apult, n);
        images.append(host_.Image().ToBytes());
    }
    QString error;
    if (!netfiles::WriteWholeFile(TablesFilePath(), netfiles::BuildTablesFile(images), error)) {
        Fail(error);
        return false;
    }
    return true;
}

// A missing file returns false silently. ReadTablesFile checks the image count against
// ConnectedConsoles. Each image is decoded into the shared host image and moved into the model by
// ImageToModelHook, and then its keys are fixed. A hook failure returns false without a box. Only
// after every console has loaded are the raw images and system tables kept on the consoles for the
// next write.
bool TNetOperations::LoadTablesFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QList<QByteArray> images;
    QString reason;
    if (!netfiles::ReadTablesFile(bytes, ConnectedConsoles(), images, reason)) {
        Fail(reason);
        return false;
    }
    TAPult *apult = host_.Model();
    // A valid file with no model to load into returns false with no box.
    if (!apult)
        return false;
    int i = 0;
    for (int n = 0; n < ConsoleCount; ++n) {
        const TPult *p = apult->Pulty[std::size_t(n)].get();
        if (!p || p->TypPultu == 0)
            continue;
        TSystemImage &image = host_.Image();
        // i counts only the configured consoles, in the same order SaveTablesFile wrote them and
        // in the number ReadTablesFile checked.
        if (image.FromBytes(images[i++]) != RecordResult::Ok) {
            Fail(path + QStringLiteral(": the image of console %1 cannot be read").arg(n));
            return false;
        }
        // The file's images name the console set-up; the configuration's holds.
        for (int c = 0; c < ConsoleCount; ++c)
            if (const TPult *q = apult->Pulty[std::size_t(c)].get()) {
                image.ConsoleType(c) = q->TypPultu;
                image.ScreenCount(c) = q->PocetObrazoviek;
            }
        int unconfigured = 0;
        if (!engine_.ImageToModelHook || !engine_.ImageToModelHook(n, true, unconfigured))
            return false;
        FixKeys(n);
    }
    // What the configuration does not hold goes back with the next write as
    // it came, each console's from its own image.
    const QByteArray systemTables = netfiles::SystemTables(*apult);
    i = 0;
    for (int n = 0; n < ConsoleCount; ++n) {
        TPult *p = apult->Pulty[std::size_t(n)].get();
        if (!p || p->TypPultu == 0)
            continue;
        p->FetchedTables = images[i++];
        p->FetchedSystemTables = systemTables;
    }
    return true;
}

// Fills every empty key place with a default key, so that the console holds no null key
// afterwards. When the board list's type bit 0 is clear, each existing key's TypLinky is
// recomputed from its board slot and line. Without a list, keys keep their TypLinky.
void TNetOperations::FixKeys(int console)
{
    TAPult *apult = host_.Model();
    TZoznam *list = host_.BoardList();
    if (!apult || !apult->Pulty[std::size_t(console)])
        return;
    TPult &p = *apult->Pulty[std::size_t(console)];
    const bool byCard = list && (list->GetType() & 1) == 0;
    for (auto &key : p.Klavesy) {
        if (!key) {
            key = std::make_unique<TKlavesa>();
            continue;
        }
        if (byCard)
            key->TypLinky = host_.CardLineTypeNumber(key->HWPozicDosky, key->PozicLinky);
    }
}

// Asks every console window to close, waits 500 ms, then loops while any window is still open. If
// the host refused the close, or the user answers anything but Retry to text 29, the result is
// false; Retry closes them all again. Returns true only once none are open.
bool TNetOperations::CloseConsoles()
{
    host_.CloseAllConsoles();
    host_.Delay(500);
    while (host_.ConsoleWindowsOpen()) {
        if (!host_.CloseAccepted())
            return false;
        const int b = prompt_.Ask(Prompt::Kind::Warning, LoadStrDll(29),
                                  Prompt::Bit(Prompt::Abort) | Prompt::Bit(Prompt::Retry));
        if (b != Prompt::Retry)
            return false;
        host_.CloseAllConsoles();
    }
    return true;
}

// LastSucceeded stays false until the end. The order is: boards read for the system list only,
// VerifyWrittenTables, the local tables file written, upload on slot 6, EnterConfig on slot 1,
// TakeTables on slot 8, and the first failure stops the rest. Once past the first check,
// LeaveConfig and the disconnect are always sent, and the information box with text 71 appears
// only on success.
void TNetOperations::WriteConfigByNet()
{
    LastSucceeded = false;
    if (!link_.HasFtp() || !host_.Model())
        return;
    const TRunning running(*this);
    engine_.OperationMode = opmode::NetWrite;
    engine_.LockUserInterface();
    const bool wasVisible = link_.ShowStatusWindow();

    // With onlySystemList, only DoskySystemu is refreshed, so the slot configuration being written
    // is kept; VerifyWrittenTables runs only if the boards were read.
    bool ok = ReadBoardsByNet(true, false) && engine_.VerifyWrittenTables();
    // The board check may have ended the session: the write still holds its mode.
    engine_.OperationMode = opmode::NetWrite;
    if (ok)
        ok = SaveTablesFile();
    if (ok) {
        link_.ResetSlot(6);
        link_.QueueFtp(TCommand::Upload, netfiles::TablesFileName, TablesFilePath());
        ok = !WaitNetResult(6);
    }
    if (ok) {
        link_.ResetSlot(1);
        link_.SendNetCommand(EnterConfig, CommandText);
        ok = !WaitNetResult(1);
    }
    if (ok) {
        link_.ResetSlot(8);
        link_.SendNetCommand(TakeTables, CommandText);
        ok = !WaitNetResult(8);
    }
    // Whatever is still queued is dropped, so that nothing runs ahead of the disconnect below.
    if (!ok)
        link_.DropQueuedFtp();
    // LeaveConfig is sent without waiting for its answer, so the write does not block on it.
    link_.ResetSlot(2);
    link_.SendNetCommand(LeaveConfig, CommandText);
    link_.QueueFtp(TCommand::Disconnect, QString(), QString());
    link_.RestoreStatusWindow(wasVisible);
    engine_.UnlockUserInterface();
    if (ok)
        prompt_.Ask(Prompt::Kind::Information, LoadStrDll(71), Prompt::Bit(Prompt::Ok));
    LastSucceeded = ok;
    engine_.OperationMode = opmode::Idle;
}

// TEnd unlocks and returns to Idle on every return after it. It is declared after the TRunning
// guard, so it runs before the running count drops. A result of 2 from the new-console dialog ends
// the read before the link is touched.
void TNetOperations::ReadConfigByNet()
{
    LastSucceeded = false;
    if (!link_.HasFtp())
        return;
    const TRunning running(*this);
    engine_.OperationMode = opmode::NetRead;
    struct TEnd {
        TNetOperations &op;
        ~TEnd()
        {
            op.engine_.UnlockUserInterface();
            op.engine_.OperationMode = opmode::Idle;
        }
    } end{*this};

    if (!CloseConsoles())
        return;
    link_.DropFileFromCaption();
    if (link_.RunNewConsoleDialog() == 2)
        return;
    // What is read is no project file's: a save asks for a name, side files find no place.
    host_.SetProjectName(LoadStrDll(2));
    host_.FreeCardButtons();
    const bool wasVisible = link_.ShowStatusWindow();
    engine_.LockUserInterface();
    // The dialog's configuration holds no tables yet: a read that fails keeps
    // none, or Write to system would send its empty consoles.
    if (!ReadBoardsByNet(false, false)) {
        host_.FreeModel();
        link_.RestoreStatusWindow(wasVisible);
        return;
    }
    // Set again after the boards read, as in WriteConfigByNet.
    engine_.OperationMode = opmode::NetRead;

    link_.ResetSlot(1);
    link_.SendNetCommand(EnterConfig, CommandText);
    bool ok = !WaitNetResult(1);
    const QString fetched = FetchedTablesPath();
    if (ok) {
        // The old fetch is removed first, so a failed download cannot leave an earlier fetch to be
        // loaded.
        QFile::remove(fetched);
        link_.ResetSlot(5);
        link_.QueueFtp(TCommand::Download, netfiles::TablesFileName, fetched);
        ok = !WaitNetResult(5);
    }
    if (ok)
        ok = LoadTablesFile(fetched);
    if (ok) {
        // The checked file becomes the program's tabulky.dat; a read whose
        // file cannot take its place has failed, or the file would lie.
        QString error;
        ok = PutInPlace(fetched, TablesFilePath(), error);
        if (!ok)
            Fail(error);
    }
    if (ok) {
        engine_.ResetOperation();
        host_.OpenConsoleWindows();
        host_.SetStatusText(LoadStrDll(71));
    } else {
        QFile::remove(fetched);
        host_.FreeModel();
    }
    link_.ResetSlot(2);
    link_.SendNetCommand(LeaveConfig, CommandText);
    link_.QueueFtp(TCommand::Disconnect, QString(), QString());
    link_.RestoreStatusWindow(wasVisible);
    LastSucceeded = ok;
}

// Writes the local tables file only; nothing goes over the network.
void TNetOperations::WriteTablesFileClick()
{
    host_.RefreshMenus();
    LastSucceeded = SaveTablesFile();
}

// Runs only when no operation is running, and only if the tables file exists. A model is created
// if there is none. If any SlotyDosiek entry has a name that IsCardClassName rejects, it returns
// silently. After the mode is set, TEnd calls ResetOperation on every return, so the normal path
// calls it twice.
void TNetOperations::ReadTablesFileClick()
{
    LastSucceeded = false;
    host_.RefreshMenus();
    if (engine_.OperationMode != opmode::Idle)
        return;
    // Without the file the open project is not given up for nothing.
    if (!QFile::exists(TablesFilePath())) {
        Fail(TablesFilePath() + QStringLiteral(": no such file"));
        return;
    }
    TAPult *apult = host_.Model();
    if (!apult)
        apult = &host_.CreateModel();
    for (const TSlotEntry &e : apult->SlotyDosiek)
        if (!e.Meno.isEmpty() && !IsCardClassName(e.Meno))
            return;
    engine_.OperationMode = opmode::NetRead;
    struct TEnd {
        TNetOperations &op;
        ~TEnd()
        {
            op.engine_.ResetOperation();
        }
    } end{*this};
    if (!CloseConsoles())
        return;
    if (link_.RunNewConsoleDialog() == 2)
        return;
    host_.SetProjectName(LoadStrDll(2));
    link_.DropFileFromCaption();
    // The model's TypDosiek follows bit 0 of the current board list's type before the file is
    // loaded.
    if (TAPult *model = host_.Model(); model && host_.BoardList())
        model->TypDosiek = host_.BoardList()->GetType() & 1;
    host_.FreeCardButtons();
    LastSucceeded = LoadTablesFile(TablesFilePath());
    engine_.ResetOperation();
    // A refused file leaves the dialog's empty consoles: none is kept to be written.
    if (!LastSucceeded) {
        host_.FreeModel();
        return;
    }
    host_.OpenConsoleWindows();
}
