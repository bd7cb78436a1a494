/*
 * Drives a framed serial link with one sender thread and one receiver thread. Send checks a caller
 * frame and queues it under FLock. The sender thread turns the head of the send queue into wire
 * bytes in FPendingWire, and its synchronised step takes those bytes and writes them to the port,
 * then parks the sender once nothing is left. Bytes from readyRead go one at a time through the
 * HandleByte state machine into the receive queue. A frame that passes its checksum wakes the
 * receiver, whose synchronised step posts FrameReceived through a queued call.
 */
#include "comm/com_orva.h"

#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>

#include "platform/comports.h"
#include "platform/timing.h"

namespace
{

// The two start bytes open every wire frame, and both are counted in the checksum.
constexpr std::uint8_t StartByte1 = 0xA5;
constexpr std::uint8_t StartByte2 = 0x5A;
// Replaces the caller's second header byte in every outgoing frame longer than one byte.
constexpr std::uint8_t SecondHeaderByte = 0xA6;
// Command, second byte and argument, then the two-byte big-endian data length; the data follows.
constexpr int HeaderSize = 5;

// Gives upper-case hex with a space between bytes for the traffic trace, so the bytes 0xA5 0x5A
// give "A5 5A".
QString hexBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

// Copies at most DataSize bytes and stores the copied count, not the frame's size, low byte first
// in the two trailing bytes. A 300-byte frame leaves 0x2C, 0x01 there. A longer frame is cut and
// recorded as 10240.
TFrameBlock TFrameBlock::FromFrame(const QByteArray &frame)
{
    TFrameBlock block;
    const int length = std::min<int>(int(frame.size()), DataSize);
    std::copy_n(reinterpret_cast<const std::uint8_t *>(frame.constData()), length, block.Bytes.begin());
    block.Bytes[DataSize] = std::uint8_t(length & 0xFF);
    block.Bytes[DataSize + 1] = std::uint8_t(length >> 8);
    return block;
}

TApdA::TApdA(QObject *owner, int wm)
    : QObject(owner), FReceiveQueue(std::make_unique<TBuffer>()), FSendQueue(std::make_unique<TBuffer>()),
      FOwner(owner), FWM(wm)
{
    FReceiveQueue->SetName(QStringLiteral("receive queue"));
    FSendQueue->SetName(QStringLiteral("send queue"));
    // Queue reports may come from the sender thread: the signal crosses threads.
    auto queueLog = [this](TLogKind kind, const QString &text) { WriteLog(kind, text); };
    FReceiveQueue->SetLogHook(queueLog);
    FSendQueue->SetLogHook(queueLog);
    // Puts the state machine at state 1 with the sum, counts and expected length at zero before
    // any byte can arrive.
    ResetReceiver();

    // Single-shot, and restarted by each data byte, so it fires only after a gap inside a frame's
    // data.
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TApdA::TriggerTimer);
    connect(&FPort, &QSerialPort::readyRead, this, &TApdA::TriggerAvail);
    connect(&FPort, &QSerialPort::errorOccurred, this, &TApdA::PortErrorOccurred);
    connect(&FPort, &QSerialPort::bytesWritten, this, [this](qint64 count) { emit BytesSent(int(count)); });

    // Created before the threads that take it, because both loops lock it from their first turn.
    FLock = std::make_unique<TThreadMemoryStream>();
    FSender = std::make_unique<TThreading>();
    FSender->OnExecute = [this](QObject *sender) { SenderExecute(sender); };
    FSender->OnSynchronize = [this](QObject *sender) { SenderSynchronize(sender); };
    FReceiver = std::make_unique<TThreading>();
    FReceiver->OnExecute = [this](QObject *sender) { ReceiverExecute(sender); };
    FReceiver->OnSynchronize = [this](QObject *sender) { DeliverReceivedFrame(sender); };
    // The receiver runs from now on (it parks while nothing is waiting); the
    // sender starts with the first frame.
    FReceiver->Resume();
}

// Each worker gets Terminate and then Resume, so a parked loop wakes, sees Terminated and leaves.
// WaitFor joins both threads before either pointer is reset.
TApdA::~TApdA()
{
    // Threads first: a pending synchronised step is abandoned, never waited for.
    // Stopped before the pointers go, as the loops reach them through the link.
    for (TThreading *worker : {FSender.get(), FReceiver.get()}) {
        worker->Terminate();
        worker->Resume();
    }
    FSender->WaitFor();
    FReceiver->WaitFor();
    FSender.reset();
    FReceiver.reset();
    // The timer and port are released only after no thread can reach them any more.
    FTimer.stop();
    if (FPort.isOpen())
        FPort.close();
}

QString TApdA::DeviceName() const
{
    // An explicit device path wins. Otherwise the platform layer maps the COM number to a device.
    return FDevice.isEmpty() ? platform::ComPortDevice(FComNumber) : FDevice;
}

QString TApdA::PortLabel() const
{
    // Asked for in every log entry: the device folder is read once per port.
    if (FLabel.isEmpty())
        FLabel = QStringLiteral("COM%1 (%2)").arg(FComNumber).arg(FDevice.isEmpty() ? platform::ComPort(FComNumber).Name
                                                                                   : FDevice);
    // The cache is emptied by SetComNumber, SetDeviceName and every open, so the label follows the
    // current device.
    return FLabel;
}

bool TApdA::Open() const
{
    return FPort.isOpen();
}

void TApdA::WriteLog(TLogKind kind, const QString &text)
{
    // Always by a queued hop: a handler then never runs inside a synchronised
    // step or under the link's lock, where destroying the link would deadlock.
    QMetaObject::invokeMethod(
        this, [this, kind, text] { emit LogEntry(kind, text); }, Qt::QueuedConnection);
}

// Stores the kind and the full text for LastError and LastErrorText before logging.
// PortErrorOccurred reads both fields right after this call.
void TApdA::Fail(TLinkError kind, const QString &detail)
{
    FLastError = kind;
    FLastErrorText = LinkErrorMessage(kind, PortLabel(), detail);
    WriteLog(TLogKind::Error, FLastErrorText);
}

bool TApdA::SetOpen(bool open)
{
    // Asking for the state the port already has succeeds without touching the queues.
    if (open == FPort.isOpen())
        return true;
    if (!open) {
        // Closing drops frames still waiting to go out and any half-received frame.
        FPort.close();
        ResetLink();
        return true;
    }
    // Runs before opening as well, so nothing queued while the port was closed goes out on the new
    // port.
    ResetLink();
    // Cleared so that LastError describes only this attempt.
    FLastError = TLinkError::None;
    FLastErrorText.clear();
    FLabel.clear(); // an adapter may have come or gone since
    const QString device = DeviceName();
    FPort.setPortName(device);
    FPort.setBaudRate(FBaud);
    FPort.setParity(FParity);
    FPort.setStopBits(FStopBits);
    FPort.setDataBits(FDataBits);
    FPort.setFlowControl(QSerialPort::NoFlowControl);
    FPort.setReadBufferSize(FInSize);
    FSettingLines = true; // open errors are reported here, not by the error slot
    const bool opened = FPort.open(QIODevice::ReadWrite);
    if (!opened) {
        const QSerialPort::SerialPortError error = FPort.error();
        const QString detail = FPort.errorString();
        // Cleared before Fail, so that later errors reach PortErrorOccurred again.
        FSettingLines = false;
        FPort.clearError();
        // Whether the path exists and can be read and written decides between the kinds below.
        const QFileInfo info(device);
        switch (error) {
        case QSerialPort::DeviceNotFoundError:
            Fail(TLinkError::NoDevice, detail);
            break;
        case QSerialPort::PermissionError:
            // Qt reports a port held by another program the same way.
            Fail(info.exists() && info.isReadable() && info.isWritable() ? TLinkError::Busy
                                                                         : TLinkError::NoAccess,
                 detail);
            break;
        default:
            // Any other open error counts as I/O when the path exists, and as a missing device
            // otherwise.
            Fail(info.exists() ? TLinkError::Io : TLinkError::NoDevice, detail);
            break;
        }
        return false;
    }
    // A pseudo-terminal or a bare adapter has no modem lines: go on without.
    const bool rts = FPort.setRequestToSend(true);
    const bool dtr = FPort.setDataTerminalReady(false);
    // Any error signal raised by the two line calls reached PortErrorOccurred while FSettingLines
    // was set, and was ignored there.
    FPort.clearError();
    FSettingLines = false;
    if (!rts || !dtr)
        WriteLog(TLogKind::Information,
                 PortLabel() + QStringLiteral(": RTS/DTR cannot be set on this device; going on without"));
    PortOpened();
    return true;
}

void TApdA::PortOpened()
{
    // The inter-byte time-out is a plain single-shot timer, set up at construction.
    WriteLog(TLogKind::Information, PortLabel() + QStringLiteral(": open"));
}

void TApdA::PortErrorOccurred(QSerialPort::SerialPortError error)
{
    // NoError is skipped, and so are the errors raised inside SetOpen, which reports them itself.
    if (error == QSerialPort::NoError || FSettingLines)
        return;
    // Read before clearError, so the text describes this error.
    const QString detail = FPort.errorString();
    FPort.clearError();
    switch (error) {
    case QSerialPort::ResourceError:
        // The device went away (adapter unplugged, peer closed): close cleanly.
        Fail(TLinkError::Io, detail);
        // The port may already be closed, so ResetLink runs only after a close made here.
        if (FPort.isOpen()) {
            FPort.close();
            ResetLink();
        }
        break;
    case QSerialPort::TimeoutError:
        Fail(TLinkError::Timeout, detail);
        break;
    default:
        Fail(TLinkError::Io, detail);
        break;
    }
    // Copied so that the queued PortFailed carries this error even if another Fail replaces the
    // fields first.
    const TLinkError kind = FLastError;
    const QString message = FLastErrorText;
    QMetaObject::invokeMethod(
        this, [this, kind, message] { emit PortFailed(kind, message); }, Qt::QueuedConnection);
}

void TApdA::ResetReceiver()
{
    // Stops the timer, calls ResetFrame for the frame being assembled, and goes back to waiting
    // for the first start byte. Frames already ended in the queue are not touched here.
    FTimer.stop();
    FReceiveQueue->ResetFrame();
    FState = 1;
    FSum = 0;
    FByteCount = 0;
    FExpected = 0;
}

void TApdA::ResetLink()
{
    ResetReceiver();
    FReceiveQueue->Clear();
    // The send queue and FPendingWire are cleared under FLock because the sender thread touches
    // both under it.
    FLock->Lock();
    FSendQueue->Clear();
    FPendingWire.clear();
    FLock->Unlock();
}

bool TApdA::Send(const QByteArray &frame)
{
    if (frame.size() > MaxSendFrame) {
        // Before the 16-bit cast below, which would wrap it into range.
        WriteLog(TLogKind::Warning, PortLabel() + QStringLiteral(": frame of %1 bytes not sent (%2 to %3)")
                                                      .arg(frame.size())
                                                      .arg(MinFrame)
                                                      .arg(MaxSendFrame));
        return false;
    }
    // The size now fits in 16 bits. The pointer overload makes the remaining checks.
    return Send(reinterpret_cast<const std::uint8_t *>(frame.constData()), std::uint16_t(frame.size()));
}

bool TApdA::Send(const std::uint8_t *frame, std::uint16_t length)
{
    // Any exception from logging or queueing becomes a false return, so neither overload throws.
    try {
        // Checks run in order: a null pointer, then a length outside MinFrame..MaxSendFrame, then
        // the length field.
        if (!frame || length < MinFrame || length > MaxSendFrame) {
            WriteLog(TLogKind::Warning,
                     PortLabel() + QStringLiteral(": frame of %1 bytes not sent (%2 to %3)")
                                       .arg(length)
                                       .arg(MinFrame)
                                       .arg(MaxSendFrame));
            return false;
        }
        // Bytes 3 and 4 give the data length big-endian, so an 8-byte frame must announce 00 03.
        const int announced = frame[3] * 256 + frame[4];
        if (announced + HeaderSize != length) {
            WriteLog(TLogKind::Warning,
                     PortLabel() +
                         QStringLiteral(": frame not sent: its header announces %1 data bytes, it has %2")
                             .arg(announced)
                             .arg(length - HeaderSize));
            return false;
        }
        // Under FLock because the sender thread takes frames off the same queue.
        FLock->Lock();
        const bool queued = FSendQueue->PutFrame(frame, length);
        FLock->Unlock();
        // Only a frame that PutFrame accepted wakes the sender; a refused frame leaves it parked.
        if (queued)
            FSender->Resume();
        return queued;
    } catch (...) {
        return false;
    }
}

int TApdA::SendQueueCount()
{
    FLock->Lock();
    // A wire frame that is built but not yet taken counts as one, so a frame counts from Send
    // until its step writes it.
    const int count = FSendQueue->FrameCount() + (FPendingWire.isEmpty() ? 0 : 1);
    FLock->Unlock();
    return count;
}

// The frame 01 00 07 00 01 2A becomes A5 5A 01 A6 07 00 01 2A D8. D8 is the low byte of 255 + 1 +
// 166 + 7 + 0 + 1 + 42, which is 472.
QByteArray TApdA::FrameToWire(const QByteArray &frame)
{
    QByteArray wire;
    wire.reserve(frame.size() + 3);
    wire.append(char(StartByte1));
    wire.append(char(StartByte2));
    wire.append(frame);
    // wire[3] is the caller's second byte, because two start bytes now sit in front of the frame.
    if (frame.size() > 1)
        wire[3] = char(SecondHeaderByte);
    // Starts with both start bytes and adds from index 2 onwards, after the A6 replacement, so the
    // checksum covers exactly what goes on the wire.
    std::uint32_t sum = StartByte1 + StartByte2;
    for (qsizetype i = 2; i < wire.size(); ++i)
        sum += std::uint8_t(wire[i]);
    wire.append(char(sum & 0xFF));
    return wire;
}

// Builds at most one wire frame at a time. While FPendingWire still holds bytes the step has not
// taken, the queue is left alone, so frames go out in queue order.
void TApdA::TransmitNextFrame()
{
    // Runs on the sender thread under the lock.
    if (!FPendingWire.isEmpty())
        return;
    QByteArray frame;
    if (!FSendQueue->GetFrame(frame))
        return;
    FPendingWire = FrameToWire(frame);
}

void TApdA::SenderExecute(QObject *)
{
    // Each turn prepares under the lock, then runs the synchronised step, which writes the frame
    // and parks the sender when nothing remains.
    while (!FSender->Terminated()) {
        FLock->Lock();
        TransmitNextFrame();
        FLock->Unlock();
        FSender->DoSynchronize();
    }
}

void TApdA::SenderSynchronize(QObject *)
{
    FLock->Lock();
    // Taken out under the lock and written after it is released, so the sender thread does not
    // wait on FLock during the port write.
    const QByteArray wire = std::exchange(FPendingWire, QByteArray());
    FLock->Unlock();
    if (!wire.isEmpty()) {
        if (!FPort.isOpen()) {
            WriteLog(TLogKind::Error, PortLabel() + QStringLiteral(": frame not sent: the port is closed"));
        } else {
            if (FLoggingOn)
                WriteLog(TLogKind::Information, PortLabel() + QStringLiteral(" out: ") + hexBytes(wire));
            const qint64 written = FPort.write(wire);
            // A short write is reported as an I/O failure, and the frame is not sent again.
            if (written != wire.size()) {
                const QString detail = FPort.errorString();
                FPort.clearError();
                Fail(TLinkError::Io, QStringLiteral("frame not sent: ") + detail);
            }
        }
    }
    // Decided under the lock, so that a frame queued by Send in the meantime keeps the sender
    // running instead of parking it.
    FLock->Lock();
    if (FSendQueue->FrameCount() == 0 && FPendingWire.isEmpty())
        FSender->Suspend();
    else
        FSender->Resume();
    FLock->Unlock();
}

void TApdA::ReceiverExecute(QObject *)
{
    // The loop has no work of its own: each turn passes through FLock and then runs
    // DeliverReceivedFrame as the synchronised step.
    while (!FReceiver->Terminated()) {
        FLock->Lock();
        FLock->Unlock();
        FReceiver->DoSynchronize();
    }
}

// Hands over at most one frame per step. With more frames queued the receiver stays awake, and the
// next turns deliver the rest in arrival order.
void TApdA::DeliverReceivedFrame(QObject *)
{
    QByteArray frame;
    if (FReceiveQueue->GetFrame(frame)) {
        // A queued hop, so that the owner's handler never runs inside this
        // step (it may well destroy the link).
        const int port = FComNumber;
        QMetaObject::invokeMethod(
            this, [this, frame, port] { emit FrameReceived(frame, port); }, Qt::QueuedConnection);
    }
    if (FReceiveQueue->FrameCount() == 0)
        FReceiver->Suspend();
}

void TApdA::TriggerAvail()
{
    // Takes everything available at once. BytesReceived and the trace come before parsing, so they
    // also show bytes of frames that are dropped later.
    const QByteArray bytes = FPort.readAll();
    if (bytes.isEmpty())
        return;
    emit BytesReceived(int(bytes.size()));
    if (FLoggingOn)
        WriteLog(TLogKind::Information, PortLabel() + QStringLiteral(" in: ") + hexBytes(bytes));
    ReceiveBytes(bytes);
}

// TriggerAvail feeds the port's bytes through here, and tests can call it directly.
void TApdA::ReceiveBytes(const QByteArray &bytes)
{
    for (const char c : bytes)
        HandleByte(std::uint8_t(c));
}

// States: 1 waits for the first start byte and 2 for the second. States 3 to 5 take the command,
// second byte and argument, 6 and 7 the big-endian data length, 8 the data and 9 the checksum.
// Each header and data byte goes into the receive queue and into FSum.
void TApdA::HandleByte(std::uint8_t b)
{
    switch (FState) {
    case 1:
        if (b == StartByte1) {
            FSum = StartByte1;
            FByteCount = 0;
            FState = 2;
        } else {
            // Noise outside a frame resets the machine, which also discards a partial frame.
            ResetReceiver();
        }
        break;
    case 2:
        // A repeated first start byte leaves the state at 2, so A5 A5 5A still starts a frame.
        if (b == StartByte2) {
            FSum += b;
            FByteCount = 0;
            FState = 3;
        } else if (b != StartByte1) {
            FByteCount = 0;
            ResetReceiver();
        }
        break;
    case 3:
    case 4:
    case 5:
        FReceiveQueue->PutByte(b);
        FSum += b;
        ++FState;
        break;
    case 6:
        FReceiveQueue->PutByte(b);
        FSum += b;
        // The high byte of the length; 01 followed by 2C gives 300 data bytes.
        FExpected = std::uint32_t(b) * 256;
        FState = 7;
        break;
    case 7:
        FReceiveQueue->PutByte(b);
        FSum += b;
        FExpected += b;
        FByteCount = 0;
        // The limit counts the header too, so at most MaxReceiveFrame minus 5 data bytes are
        // accepted. A larger announcement is dropped before any data is read.
        if (FExpected + HeaderSize > std::uint32_t(MaxReceiveFrame)) {
            WriteLog(TLogKind::Warning,
                     PortLabel() + QStringLiteral(": frame announcing %1 data bytes dropped (at most %2)")
                                       .arg(FExpected)
                                       .arg(MaxReceiveFrame - HeaderSize));
            ResetReceiver();
        } else if (FExpected == 0) {
            // With no data, the next byte is the checksum.
            FState = 9;
        } else {
            // The timer is armed only when data is expected, and each data byte restarts it.
            FTimer.start(platform::ScaledInterval(InterByteTimeout));
            FState = 8;
        }
        break;
    case 8:
        ++FByteCount;
        FTimer.start(platform::ScaledInterval(InterByteTimeout));
        FReceiveQueue->PutByte(b);
        // Only the low byte of FSum matters, because state 9 compares FSum & 0xFF.
        FSum = (FSum + b) & 0xFF;
        if (FByteCount == FExpected)
            FState = 9;
        break;
    case 9:
        FTimer.stop();
        // On a match, EndFrame closes the frame in the queue, and the receiver is woken only when
        // EndFrame reports success.
        if (b == (FSum & 0xFF)) {
            if (FReceiveQueue->EndFrame())
                FReceiver->Resume();
            FState = 1;
        } else {
            WriteLog(TLogKind::Warning, PortLabel() + QStringLiteral(": frame with a bad checksum dropped"));
            ResetReceiver();
        }
        FByteCount = 0;
        break;
    // Any other state value restarts the machine from state 1.
    default:
        FByteCount = 0;
        ResetReceiver();
        break;
    }
}

void TApdA::TriggerTimer()
{
    // Only a gap inside the data drops a frame. A firing in state 9, which waits for the checksum,
    // is ignored, so that wait has no limit.
    if (FState == 8) {
        WriteLog(TLogKind::Warning, PortLabel() + QStringLiteral(": frame dropped: no byte for %1 ms")
                                                      .arg(platform::ScaledInterval(InterByteTimeout)));
        ResetReceiver();
    }
}

bool TApdA::Log()
{
    // Only while Enable_Log is set does each call toggle the trace: two calls in a row give true,
    // then false.
    if (!Enable_Log) {
        FLoggingOn = false;
        return false;
    }
    FLoggingOn = !FLoggingOn;
    return FLoggingOn;
}

// Parameters are only stored here; the port opens with SetOpen(true).
TApdA *CreateComPort(QObject *owner, int number)
{
    auto *link = new TApdA(owner, TApdA::DefaultWM);
    link->SetBaud(9600);
    link->SetComNumber(number);
    link->SetParity(QSerialPort::SpaceParity);
    link->SetStopBits(QSerialPort::OneStop);
    link->SetDataBits(QSerialPort::Data8);
    link->SetInSize(TBuffer::SlotSize);
    link->SetOutSize(TBuffer::SlotSize);
    return link;
}
