/*
 * Runs FTP commands through libcurl on a dedicated thread, one command at a time, for a queue
 * owned by TFTPCL. AddCommand appends to FQueue. ExecuteNext takes the head, creates the FtpWorker
 * on first use, and posts Run to the worker thread together with a fresh cancel flag. The worker
 * logs in when needed, performs the command over a fresh control connection and returns a Result
 * of events. Finish, back on the owner's thread, pops the command, records its first error and
 * fires each event to the callbacks. Cancelling and destruction reach a running transfer through
 * shared atomic flags checked in the socket and progress callbacks, and through Interrupt.
 */
#include "comm/ftpclient.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <curl/curl.h>
#include <mutex>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/timing.h"

namespace
{

// Indexed by operation number. Event codes add 100 for failure, 200 for success and 300 for an
// unsupported command to the same index.
const char *const OperationNames[] = {"ChangeDir", "MakeDir", "Delete",        "RemoveDir",
                                      "List",      "Rename",  "UploadRestore", "DownloadRestore",
                                      "Download",  "Upload",  "UploadAppend",  "ReInit",
                                      "Allocate",  "NList",   "DoCommand"};

void initialiseCurl()
{
    // call_once runs curl_global_init at most once per process, however many clients are created.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Accepts either a name made of letters, digits, dots and hyphens, or a bracketed IPv6 literal. A
// host with spaces, or with a colon outside brackets, is refused before any connection attempt.
bool validHost(const QString &host)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9.\\-]+$|^\\[[0-9A-Fa-f:.]+\\]$"));
    return !host.isEmpty() && pattern.match(host).hasMatch();
}

// Errors after which the control connection cannot be trusted any more.
bool connectionLost(CURLcode rc)
{
    switch (rc) {
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_REMOTE_ACCESS_DENIED:
        return false;
    default:
        return true;
    }
}

} // namespace

// Runs the blocking libcurl calls on its own thread; one command at a time.
class FtpWorker : public QObject
{
public:
    // timeOut is in milliseconds before ScaledInterval. Host and port go into the URL, and the
    // user and password into their own options.
    struct Settings {
        QString user, host, password;
        int port;
        int timeOut;
    };

    // abort is shared with TFTPCL, and its destructor sets it.
    FtpWorker(const Settings &settings, std::shared_ptr<std::atomic<bool>> abort)
        : FSettings(settings), FAbort(std::move(abort))
    {
    }
    ~FtpWorker() override { Drop(); }

    // cancel: set when the owner gives the command up.
    TFTPCL::Result Run(const TCommand &command, std::shared_ptr<std::atomic<bool>> cancel);
    void Quit()
    {
        if (FLoggedIn)
            Drop();
    }
    // From the owner's thread: breaks off the exchange under way at once (a
    // given-up command would otherwise run on until libcurl's next progress call).
    void Interrupt()
    {
        // Locked because OpenSocket and CloseSocket change the set on the worker thread. shutdown
        // leaves the descriptor open, so libcurl still closes it through CloseSocket.
        const std::lock_guard<std::mutex> lock(FSocketsLock);
        for (const curl_socket_t fd : FSockets)
            ::shutdown(fd, SHUT_RDWR);
    }

private:
    using Event = TFTPCL::Event;

    CURL *Handle();
    static void Defaults(CURL *curl);
    void Drop()
    {
        if (FCurl)
            curl_easy_cleanup(FCurl); // sends QUIT on a live connection
        FCurl = nullptr;
        FLoggedIn = false;
    }
    QByteArray Url(const QString &remote) const;
    CURLcode Perform(CURL *curl);
    Event ErrorFor(CURLcode rc, const QString &local = QString()) const;
    QString Server() const { return QStringLiteral("FTP %1:%2").arg(FSettings.host).arg(FSettings.port); }
    bool Cancelled() const { return FCancel && FCancel->load(); }
    bool EnsureConnected(std::vector<Event> &events);
    void Failed(std::vector<Event> &events, CURLcode rc, int cmd, QString &information,
                const QString &local = QString());

    static size_t WriteToFile(char *data, size_t size, size_t count, void *file);
    static size_t ReadFromFile(char *data, size_t size, size_t count, void *file);
    static size_t Response(char *data, size_t size, size_t count, void *self);
    static int Progress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static curl_socket_t OpenSocket(void *self, curlsocktype purpose, curl_sockaddr *address);
    static int CloseSocket(void *self, curl_socket_t fd);

    Settings FSettings;
    std::shared_ptr<std::atomic<bool>> FAbort;
    // The per-command flag from ExecuteNext, replaced at each Run.
    std::shared_ptr<std::atomic<bool>> FCancel;
    CURL *FCurl = nullptr;
    // Set by a successful login and cleared by Drop. It decides whether Run logs in first.
    bool FLoggedIn = false;
    // Emptied before each perform, so a message left from an earlier failure is never reported.
    char FErrorBuffer[CURL_ERROR_SIZE] = {};
    // A deadline of twice the scaled time-out, restarted whenever the transferred byte count
    // moves.
    QDeadlineTimer FStall;
    // Starts at -1, so the first progress call always counts as movement.
    qint64 FLastProgress = -1;
    // Tells ErrorFor that an abort by the callback was a stall, which is then reported as a
    // time-out.
    bool FStalled = false;
    TFtpReplies FResponses; // reply codes of the server during one perform
    std::mutex FSocketsLock;
    std::set<curl_socket_t> FSockets; // the sockets libcurl has open
};

// Refuses new sockets once the command has been given up or the client is going away, so libcurl
// fails instead of connecting. Each socket opened is recorded for Interrupt.
curl_socket_t FtpWorker::OpenSocket(void *self, curlsocktype purpose, curl_sockaddr *address)
{
    (void)purpose;
    auto *worker = static_cast<FtpWorker *>(self);
    if (worker->Cancelled() || worker->FAbort->load())
        return CURL_SOCKET_BAD;
    // SOCK_CLOEXEC keeps the socket out of processes started by this one.
    const curl_socket_t fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd != CURL_SOCKET_BAD) {
        const std::lock_guard<std::mutex> lock(worker->FSocketsLock);
        worker->FSockets.insert(fd);
    }
    return fd;
}

// Removed from the set before close, so Interrupt never shuts down a descriptor number that the
// system may already have handed out again.
int FtpWorker::CloseSocket(void *self, curl_socket_t fd)
{
    auto *worker = static_cast<FtpWorker *>(self);
    {
        const std::lock_guard<std::mutex> lock(worker->FSocketsLock);
        worker->FSockets.erase(fd);
    }
    return ::close(fd);
}

// A reply line starts with a digit from 1 to 5 and two more digits, then a space, a line end or
// nothing. "550 No such file" gives 550, while "550-more" or "Hello" gives -1.
int TFtpReplies::ReplyCode(const char *line, std::size_t length)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (length < 3 || line[0] < '1' || line[0] > '5' || !digit(line[1]) || !digit(line[2]))
        return -1;
    if (length > 3 && line[3] != ' ' && line[3] != '\r' && line[3] != '\n')
        return -1;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

void TFtpReplies::TakeLine(const char *line, std::size_t length)
{
    // Lines without a reply code, such as the middle of a multi-line reply, are ignored.
    const int code = ReplyCode(line, length);
    if (code >= 0)
        FCodes.push_back(code);
}

int TFtpReplies::LastBeforeQuit() const
{
    // Skips trailing 221 replies so that the last real command's code counts. With no other code
    // it gives 0.
    for (auto it = FCodes.rbegin(); it != FCodes.rend(); ++it)
        if (*it != 221)
            return *it;
    return 0;
}

bool TFtpReplies::Unsupported() const
{
    // 502 and 504 are the FTP replies for a command or parameter that is not implemented.
    const int code = LastBeforeQuit();
    return code == 502 || code == 504;
}

size_t FtpWorker::Response(char *data, size_t size, size_t count, void *self)
{
    // Returning the full count accepts the reply line; libcurl treats any other count as an error.
    const size_t n = size * count;
    static_cast<FtpWorker *>(self)->FResponses.TakeLine(data, n);
    return n;
}

// Back to the plain options between commands. Not curl_easy_reset: on a reused
// connection it makes the data connection time out at once.
void FtpWorker::Defaults(CURL *curl)
{
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    // -1 marks the upload size as unknown until an upload sets it.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(-1));
}

CURL *FtpWorker::Handle()
{
    // The handle is created once and kept. The socket callbacks are set only here, because
    // Defaults never clears them.
    if (!FCurl) {
        FCurl = curl_easy_init();
        curl_easy_setopt(FCurl, CURLOPT_OPENSOCKETFUNCTION, &FtpWorker::OpenSocket);
        curl_easy_setopt(FCurl, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(FCurl, CURLOPT_CLOSESOCKETFUNCTION, &FtpWorker::CloseSocket);
        curl_easy_setopt(FCurl, CURLOPT_CLOSESOCKETDATA, this);
    }
    return FCurl;
}

QByteArray FtpWorker::Url(const QString &remote) const
{
    const QString url = QStringLiteral("ftp://%1:%2/").arg(FSettings.host).arg(FSettings.port);
    // No credentials here: they go in their own options.
    return url.toLatin1() + QUrl::toPercentEncoding(remote, "/");
}

// Returning 1 makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK. The abort and cancel
// flags are checked first. After that, a change in dlnow + ulnow restarts the stall deadline, and
// an unchanged total past it marks a stall. With a scaled time-out of 5000 ms, 10 s without a byte
// ends the transfer.
int FtpWorker::Progress(void *self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                        curl_off_t ulnow)
{
    (void)dltotal;
    (void)ultotal;
    auto *worker = static_cast<FtpWorker *>(self);
    if (worker->FAbort->load() || worker->Cancelled())
        return 1;
    const qint64 moved = qint64(dlnow + ulnow);
    if (moved != worker->FLastProgress) {
        worker->FLastProgress = moved;
        worker->FStall.setRemainingTime(platform::ScaledInterval(worker->FSettings.timeOut) * 2);
    } else if (worker->FStall.hasExpired()) {
        worker->FStalled = true;
        return 1;
    }
    return 0;
}

CURLcode FtpWorker::Perform(CURL *curl)
{
    const int timeOut = platform::ScaledInterval(FSettings.timeOut);
    // Rounded up to whole seconds, at least 1, for the options that take seconds: 2500 ms gives 3.
    const long seconds = std::max(1L, long((timeOut + 999) / 1000));
    FErrorBuffer[0] = '\0';
    FLastProgress = -1;
    FStalled = false;
    // Armed here as well, because a transfer whose count never moves is measured from this start.
    FStall.setRemainingTime(timeOut * 2);
    FResponses.Clear();
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &FtpWorker::Response);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, FErrorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The UTF-8 temporaries end with the statement, which is enough because libcurl copies string
    // options.
    curl_easy_setopt(curl, CURLOPT_USERNAME, FSettings.user.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, FSettings.password.toUtf8().constData());
    // Every command logs in on a fresh control connection: on a reused one this
    // libcurl times the data connection from a stale start and fails it.
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeOut));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, long(timeOut));
    // Fewer than 1 byte per second for that many seconds fails the transfer as a time-out.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &FtpWorker::Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // Only the ftp scheme is allowed for this handle.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    return curl_easy_perform(curl);
}

TFTPCL::Event FtpWorker::ErrorFor(CURLcode rc, const QString &local) const
{
    const QString detail =
        FErrorBuffer[0] ? QString::fromLocal8Bit(FErrorBuffer) : QString::fromLatin1(curl_easy_strerror(rc));
    // Host errors come first, then a given-up command, then a mapping of the code to an error
    // kind.
    if (rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_URL_MALFORMAT)
        return {true, -1, QStringLiteral("Invalid host!"), FtpErrorMessage(TFtpError::NoHost, Server(), detail)};
    if (Cancelled())
        return {true, std::int32_t(rc), Server() + QStringLiteral(": given up, no longer awaited")};
    TFtpError kind = TFtpError::Broken;
    switch (rc) {
    case CURLE_COULDNT_CONNECT:
        kind = TFtpError::Refused;
        break;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        kind = TFtpError::Timeout;
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        // An abort by the callback that was not a stall came from the abort flag, since a given-up
        // command returned above.
        kind = FStalled ? TFtpError::Timeout : TFtpError::Broken;
        break;
    case CURLE_LOGIN_DENIED:
        kind = TFtpError::LoginRefused;
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
        kind = TFtpError::RemoteFile;
        break;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
        kind = TFtpError::Protocol;
        break;
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
        kind = TFtpError::LocalFile;
        break;
    default:
        break;
    }
    // Local-file errors name the local path when one is given; every other kind names the server.
    const QString where = kind == TFtpError::LocalFile && !local.isEmpty() ? local : Server();
    return {true, std::int32_t(rc), FtpErrorMessage(kind, where, detail)};
}

bool FtpWorker::EnsureConnected(std::vector<Event> &events)
{
    if (FLoggedIn)
        return true;
    // An invalid host is reported without touching libcurl.
    if (!validHost(FSettings.host)) {
        events.push_back({true, -1, QStringLiteral("Invalid host!"),
                          FtpErrorMessage(TFtpError::NoHost, QStringLiteral("FTP ") + FSettings.host)});
        return false;
    }
    CURL *curl = Handle();
    Defaults(curl);
    // A request with no body on the root path logs in and leaves without a listing.
    curl_easy_setopt(curl, CURLOPT_URL, Url(QString()).constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L); // log in, no listing
    const CURLcode rc = Perform(curl);
    if (rc != CURLE_OK) {
        events.push_back(ErrorFor(rc));
        // Dropping the handle makes the next command start with a new one.
        Drop();
        return false;
    }
    FLoggedIn = true;
    events.push_back({false, -1, QStringLiteral("connect!")});
    return true;
}

void FtpWorker::Failed(std::vector<Event> &events, CURLcode rc, int cmd, QString &information,
                       const QString &local)
{
    // When the last real reply was 502 or 504, the command counts as finished with code 300 plus
    // cmd, and only the information text says it is unsupported.
    if (!Cancelled() && FResponses.Unsupported()) {
        // The server does not implement the command.
        events.push_back({false, 300 + cmd, QStringLiteral("Data Transfer Complete")});
        information = TFTPCL::OperationName(cmd) + QStringLiteral(" unsupported");
        return;
    }
    // Otherwise the cause is reported first, then the 100 plus cmd failure event.
    events.push_back(ErrorFor(rc, local));
    events.push_back({true, 100 + cmd, TFTPCL::OperationName(cmd) + QStringLiteral(" failure")});
    if (connectionLost(rc))
        Drop();
}

size_t FtpWorker::WriteToFile(char *data, size_t size, size_t count, void *file)
{
    const qint64 n = qint64(size * count);
    // A short write returns 0, which libcurl reports as CURLE_WRITE_ERROR.
    return static_cast<QSaveFile *>(file)->write(data, n) == n ? size * count : 0;
}

size_t FtpWorker::ReadFromFile(char *data, size_t size, size_t count, void *file)
{
    const qint64 n = static_cast<QFile *>(file)->read(data, qint64(size * count));
    // A read error aborts the upload. A return of 0 at end of file ends it normally.
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

TFTPCL::Result FtpWorker::Run(const TCommand &command, std::shared_ptr<std::atomic<bool>> cancel)
{
    FCancel = std::move(cancel);
    TFTPCL::Result result;
    std::vector<Event> &events = result.events;
    // Disconnect and Connect never reach the per-command handle setup below.
    if (command.Kind == TCommand::Disconnect) {
        // Disconnecting when not connected does nothing.
        if (FLoggedIn) {
            Drop();
            events.push_back({false, -1, QStringLiteral("disconect!")});
        }
        // Each path back to the caller leaves result.connected equal to FLoggedIn.
        result.connected = FLoggedIn;
        return result;
    }
    // Connect stops after the login. Any other command stops here when the login fails, with the
    // login's events already in the list.
    if (!EnsureConnected(events) || command.Kind == TCommand::Connect) {
        result.connected = FLoggedIn;
        return result;
    }
    CURL *curl = Handle();
    // Defaults runs before each command, so options set for the previous command do not carry
    // over.
    Defaults(curl);
    switch (command.Kind) {
    case TCommand::Download: {
        const int cmd = TFTPCL::DownloadOp;
        // Into a temporary file beside the target, renamed only on success.
        QSaveFile file(command.Local);
        // Unbuffered: a write the disk cannot take fails at once with the
        // system's reason, and the commit has nothing left to lose.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            events.push_back({true, std::int32_t(CURLE_WRITE_ERROR),
                              FtpErrorMessage(TFtpError::LocalFile, command.Local, file.errorString())});
            events.push_back({true, 100 + cmd, TFTPCL::OperationName(cmd) + QStringLiteral(" failure")});
            break;
        }
        events.push_back({false, -1, QStringLiteral("Beginning Data Transfer")});
        curl_easy_setopt(curl, CURLOPT_URL, Url(command.Remote).constData());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &FtpWorker::WriteToFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &file);
        CURLcode rc = Perform(curl);
        // A download given up is never put in place, however far it came.
        if (rc == CURLE_OK && Cancelled())
            rc = CURLE_ABORTED_BY_CALLBACK;
        if (rc == CURLE_OK && file.commit()) {
            events.push_back({false, -1, QStringLiteral("Data Transfer complete")});
            events.push_back({false, 200 + cmd, TFTPCL::OperationName(cmd) + QStringLiteral(" success")});
        } else {
            // Taken before the cancel, which puts its own text in its place.
            const bool fileFailed = file.error() != QFileDevice::NoError;
            const QString reason = file.errorString();
            file.cancelWriting();
            // The transfer finished but the commit failed, so this is reported as a local write
            // error with the file's reason.
            if (rc == CURLE_OK) {
                events.push_back({true, std::int32_t(CURLE_WRITE_ERROR),
                                  FtpErrorMessage(TFtpError::LocalFile, command.Local, reason)});
                events.push_back({true, 100 + cmd, TFTPCL::OperationName(cmd) + QStringLiteral(" failure")});
            } else if (rc == CURLE_WRITE_ERROR && fileFailed) {
                // libcurl's write error with the file in error: the file's own reason is reported
                // instead of libcurl's.
                events.push_back(
                    {true, std::int32_t(rc), FtpErrorMessage(TFtpError::LocalFile, command.Local, reason)});
                events.push_back({true, 100 + cmd, TFTPCL::OperationName(cmd) + QStringLiteral(" failure")});
            } else {
                // Any other outcome goes through Failed, which may also drop the connection.
                Failed(events, rc, cmd, result.information, command.Local);
            }
        }
        break;
    }
    case TCommand::Upload: {
        const int cmd = TFTPCL::UploadOp;
        QFile file(command.Local);
        if (!file.open(QIODevice::ReadOnly)) {
            events.push_back({true, std::int32_t(CURLE_READ_ERROR),
                              FtpErrorMessage(TFtpError::LocalFile, command.Local, file.errorString())});
            events.push_back({true, 100 + cmd, TFTPCL::OperationName(cmd) + QStringLiteral(" failure")});
            break;
        }
        events.push_back({false, -1, QStringLiteral("Beginning Data Transfer")});
        curl_easy_setopt(curl, CURLOPT_URL, Url(command.Remote).constData());
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &FtpWorker::ReadFromFile);
        curl_easy_setopt(curl, CURLOPT_READDATA, &file);
        // The local file's size is passed to libcurl before the transfer starts.
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
        const CURLcode rc = Perform(curl);
        if (rc == CURLE_OK) {
            events.push_back({false, -1, QStringLiteral("Data Transfer complete")});
            events.push_back({false, 200 + cmd, TFTPCL::OperationName(cmd) + QStringLiteral(" success")});
        } else {
            Failed(events, rc, cmd, result.information, command.Local);
        }
        break;
    }
    case TCommand::Delete: {
        const int cmd = TFTPCL::DeleteOp;
        // DELE is sent as a quote command, before the bodiless request on the root path.
        const QByteArray dele = "DELE " + command.Remote.toUtf8();
        curl_slist *quote = curl_slist_append(nullptr, dele.constData());
        curl_easy_setopt(curl, CURLOPT_URL, Url(QString()).constData());
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl, CURLOPT_QUOTE, quote);
        const CURLcode rc = Perform(curl);
        // Unset before the list is freed, so the handle never points at freed memory.
        curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
        curl_slist_free_all(quote);
        if (rc == CURLE_OK)
            events.push_back({false, 200 + cmd, TFTPCL::OperationName(cmd) + QStringLiteral(" success")});
        else
            Failed(events, rc, cmd, result.information);
        break;
    }
    default:
        break; // unknown kinds do nothing
    }
    result.connected = FLoggedIn;
    return result;
}

QString TFTPCL::OperationName(int cmd)
{
    // Out-of-range numbers give an empty name.
    if (cmd < 0 || cmd >= int(std::size(OperationNames)))
        return QString();
    return QString::fromLatin1(OperationNames[cmd]);
}

TFTPCL::TFTPCL(const QString &user, const QString &host, const QString &password, QObject *parent)
    : QObject(parent), FUser(user), FHost(host), FPassword(password),
      FAbort(std::make_shared<std::atomic<bool>>(false))
{
    initialiseCurl();
    FThread.setObjectName(QStringLiteral("ftp"));
    // The thread starts at once; the worker that runs on it is created by ExecuteNext.
    FThread.start();
}

TFTPCL::~TFTPCL()
{
    FAbort->store(true); // a running transfer ends at its next progress call
    if (FWorker) {
        FWorker->Interrupt(); // or at once
        FtpWorker *worker = FWorker;
        // Waits for a running command, which the abort flag cuts short; the
        // worker thread never waits for this one, so this cannot deadlock.
        QMetaObject::invokeMethod(
            worker,
            [worker] {
                worker->Quit();
                delete worker;
            },
            Qt::BlockingQueuedConnection);
        FWorker = nullptr;
    }
    FThread.quit();
    FThread.wait();
    // Cleared only after the thread has stopped, so no result can arrive for it.
    FQueue.clear();
}

// Returns the new command's index, so the first command added to an empty queue gets 0. Nothing
// starts until ExecuteNext is called.
int TFTPCL::AddCommand(std::int32_t kind, const QString &remote, const QString &local)
{
    FQueue.emplace_back(kind, remote, local);
    return int(FQueue.size()) - 1;
}

void TFTPCL::ClearQueue()
{
    // A running command stays at the head until its end removes it.
    const std::size_t keep = FBusy && !FQueue.empty() ? 1 : 0;
    FQueue.erase(FQueue.begin() + std::ptrdiff_t(keep), FQueue.end());
    // The running command is told to stop and its sockets are shut down. Finish still removes it
    // from the head.
    if (FBusy && FCancel) {
        FCancel->store(true);
        if (FWorker)
            FWorker->Interrupt();
    }
}

std::optional<TCommand> TFTPCL::Pending() const
{
    if (FQueue.empty())
        return std::nullopt;
    // While a command runs, the head is that command.
    return FQueue.front();
}

void TFTPCL::ExecuteNext()
{
    // Does nothing while busy, so only one command runs at a time. The next one starts only when
    // this is called again.
    if (FQueue.empty() || FBusy)
        return;
    if (!FWorker) {
        // Made on first use so that the port can still be changed after creation.
        FWorker = new FtpWorker({FUser, FHost, FPassword, FPort, FTimeOut}, FAbort);
        FWorker->moveToThread(&FThread);
    }
    FBusy = true;
    const TCommand command = FQueue.front();
    FtpWorker *worker = FWorker;
    // Each command gets its own flag, so cancelling one never reaches the next. Its value at the
    // end becomes Finish's late argument.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    FCancel = cancel;
    QMetaObject::invokeMethod(
        worker,
        [this, worker, command, cancel] {
            const Result result = worker->Run(command, cancel);
            // Queued back onto this object's thread, where Finish updates the queue and fires the
            // callbacks.
            QMetaObject::invokeMethod(
                this, [this, result, cancel] { Finish(result, cancel->load()); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TFTPCL::Fire(const Event &event, const TCommand &command, bool late)
{
    // The message is the firing side's: it lives only for the call.
    auto fill = [&](TFtpMsg &message) {
        message.Code = event.code;
        message.Text = event.text;
        message.Kind = command.Kind;
        message.Remote = command.Remote;
        message.Late = late;
    };
    // Error events go to OnErrorEvent and the others to OnstatusEvent. An unset callback skips the
    // event.
    if (event.error) {
        TErrMsg message;
        fill(message);
        if (OnErrorEvent)
            OnErrorEvent(message);
    } else {
        TStatusMsg message;
        fill(message);
        if (OnstatusEvent)
            OnstatusEvent(message);
    }
}

void TFTPCL::Finish(const Result &result, bool late)
{
    // An empty queue gives a blank command of kind 0.
    const TCommand command = FQueue.empty() ? TCommand(0, QString(), QString()) : FQueue.front();
    // The command ends here whatever the outcome: a failure never holds the queue.
    if (!FQueue.empty())
        FQueue.pop_front();
    FBusy = false;
    FCancel.reset();
    FConnected = result.connected;
    // Only a command still awaited records its first error, preferring the advice text over the
    // plain text.
    if (!late)
        for (const Event &event : result.events)
            if (event.error) {
                FLastFailure = {command.Kind, command.Remote, event.code,
                                event.advice.isEmpty() ? event.text : event.advice};
                break;
            }
    // Events of a given-up command are still fired, marked Late.
    for (const Event &event : result.events)
        Fire(event, command, late);
    if (!result.information.isEmpty() && OnInformation && !late)
        OnInformation(result.information);
    // Emitted on every outcome, including a given-up command.
    emit CommandFinished(command.Kind);
}
