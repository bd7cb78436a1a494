/*
 * Maps COM numbers to serial devices under a device folder, /dev unless KELVARA_DEVICE_DIR names
 * another. On-board UARTs take their index plus one, USB and ACM adapters take numbers remembered
 * by their stable by-id names in a memory file so each keeps its number across replugging, and
 * KELVARA_COMn variables override any number. ComPorts reads the memory, drops entries that clash
 * with on-board UARTs, gives new adapters the lowest free numbers, writes the memory back only
 * when it changed, then lists ports from 1 upward. ComPort and ComPortDevice rescan through
 * ComPorts on each call.
 */
#include "platform/comports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include "platform/programfolder.h"

namespace platform
{
namespace
{

const QString SystemDevices = QStringLiteral("/dev");

struct TAdapter {
    QString Entry;    // ttyUSB0
    // This is the value stored in the memory file.
    QString Identity; // its by-id name, or the entry itself without one
    QString ById;     // the by-id name; empty when there is none
};

QString overrideOf(int number)
{
    // Number 3 reads KELVARA_COM3; an unset variable gives an empty string.
    return qEnvironmentVariable(QStringLiteral("KELVARA_COM%1").arg(number).toLatin1().constData());
}

// A ttyS node exists for every possible UART; the kernel tells which have one.
bool uartPresent(const QString &folder, int index)
{
    const QString node = folder + QStringLiteral("/ttyS%1").arg(index);
    if (!QFileInfo::exists(node))
        return false;
    // Sysfs describes the real system only, so under any other folder the node alone counts.
    if (folder != SystemDevices)
        return true;
    QFile type(QStringLiteral("/sys/class/tty/ttyS%1/type").arg(index));
    if (!type.open(QIODevice::ReadOnly))
        return true; // no sysfs to ask: the node is all there is to go by
    // A type of "0" in sysfs means the node has no UART behind it.
    return type.readAll().trimmed() != "0";
}

QSet<int> onBoardNumbers(const QString &folder)
{
    // One or two digits only, so a name like ttyS100 is skipped.
    static const QRegularExpression uart(QStringLiteral("^ttyS(\\d{1,2})$"));
    QSet<int> numbers;
    const QStringList entries =
        QDir(folder).entryList({QStringLiteral("ttyS*")}, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &e : entries) {
        const auto m = uart.match(e);
        if (!m.hasMatch())
            continue;
        const int index = m.captured(1).toInt();
        // ttyS0 becomes COM1; indices whose number would pass HighestComPort are dropped.
        if (index + 1 <= HighestComPort && uartPresent(folder, index))
            numbers.insert(index + 1);
    }
    return numbers;
}

QList<TAdapter> presentAdapters(const QString &folder)
{
    static const QRegularExpression adapter(QStringLiteral("^tty(ACM|USB)(\\d+)$"));
    // The stable names, by the device they lead to.
    QHash<QString, QString> byId;
    const QDir idFolder(folder + QStringLiteral("/serial/by-id"));
    for (const QFileInfo &link :
         idFolder.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString target = link.canonicalFilePath();
        // Links are read in name order and the first name per device wins; broken links resolve to
        // an empty path and are skipped.
        if (!target.isEmpty() && !byId.contains(target))
            byId.insert(target, link.fileName());
    }
    QList<TAdapter> list;
    const QStringList entries = QDir(folder).entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                                                       QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &e : entries) {
        // The glob also matches names like ttyUSBx; the pattern keeps digit-only endings.
        if (!adapter.match(e).hasMatch())
            continue;
        const QFileInfo info(folder + u'/' + e);
        if (!info.exists())
            continue; // a link left behind by an adapter that went
        // Matching on the resolved path finds the by-id name even when the entry is itself a link.
        const QString id = byId.value(info.canonicalFilePath());
        list.append({e, id.isEmpty() ? e : id, id});
    }
    // ACM before USB, each by its number: the order adapters are numbered in.
    std::sort(list.begin(), list.end(), [](const TAdapter &a, const TAdapter &b) {
        const auto ma = adapter.match(a.Entry), mb = adapter.match(b.Entry);
        if (ma.captured(1) != mb.captured(1))
            return ma.captured(1) < mb.captured(1);
        // Numbers compare as integers, so ttyUSB10 sorts after ttyUSB2.
        return ma.captured(2).toInt() < mb.captured(2).toInt();
    });
    return list;
}

QMap<int, QString> readMemory()
{
    // " com3 = usb-Foo " gives 3 and "usb-Foo"; the lazy capture drops trailing spaces.
    static const QRegularExpression line(QStringLiteral("^\\s*COM(\\d{1,2})\\s*=\\s*(\\S.*?)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QMap<int, QString> memory;
    QFile file(ComPortMemoryFile());
    if (!file.open(QIODevice::ReadOnly))
        return memory;
    QSet<QString> seen;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const auto m = line.match(QString::fromUtf8(raw));
        if (!m.hasMatch())
            continue;
        const int number = m.captured(1).toInt();
        const QString identity = m.captured(2);
        // One number per identity and one identity per number: the first line holds.
        if (number < 1 || number > HighestComPort || memory.contains(number) || seen.contains(identity))
            continue;
        memory.insert(number, identity);
        seen.insert(identity);
    }
    return memory;
}

void writeMemory(const QMap<int, QString> &memory)
{
    // The header starts with ';', which the reading pattern never matches.
    QByteArray text = "; COM numbers of the serial adapters, by their stable names (written by Kelvara)\n";
    for (auto it = memory.cbegin(); it != memory.cend(); ++it)
        text += QStringLiteral("COM%1=%2\n").arg(it.key()).arg(it.value()).toUtf8();
    QSaveFile file(ComPortMemoryFile());
    // A failed open or short write skips commit, leaving the old file in place without reporting
    // it.
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size())
        file.commit();
}

} // namespace

QString DeviceFolder()
{
    const QString folder = qEnvironmentVariable("KELVARA_DEVICE_DIR");
    // cleanPath turns "/dev/" into "/dev", so the sysfs check still applies to it.
    return folder.isEmpty() ? SystemDevices : QDir::cleanPath(folder);
}

QString ComPortMemoryFile()
{
    return WritePath(QStringLiteral("comports.ini"));
}

QList<TComPort> ComPorts()
{
    const QString folder = DeviceFolder();
    const QSet<int> onBoard = onBoardNumbers(folder);
    const QList<TAdapter> adapters = presentAdapters(folder);
    QMap<int, QString> memory = readMemory();
    bool changed = false;

    // An on-board UART holds its own number: an adapter remembered there moves.
    for (int n : onBoard)
        if (memory.remove(n))
            changed = true;
    // Points into adapters, which lives until this function returns.
    QMap<int, const TAdapter *> placed;
    for (const TAdapter &a : adapters) {
        // Zero means not remembered; remembered numbers start at 1.
        const int n = memory.key(a.Identity, 0);
        if (n != 0)
            placed.insert(n, &a);
    }
    for (const TAdapter &a : adapters) {
        if (memory.key(a.Identity, 0) != 0)
            continue;
        // The lowest number neither on-board nor remembered: with on-board {1, 2} and memory {3},
        // a new adapter gets 4.
        int n = 1;
        while (n <= HighestComPort && (onBoard.contains(n) || memory.contains(n)))
            ++n;
        if (n > HighestComPort)
            break; // every number is taken: the adapter stays without one
        memory.insert(n, a.Identity);
        placed.insert(n, &a);
        changed = true;
    }
    if (changed)
        writeMemory(memory);

    // The list reaches at least ComPortsShown, the highest on-board or remembered number, and any
    // higher overridden number.
    int highest = ComPortsShown;
    for (int n : onBoard)
        highest = std::max(highest, n);
    if (!memory.isEmpty())
        highest = std::max(highest, memory.lastKey());
    for (int n = highest + 1; n <= HighestComPort; ++n)
        if (!overrideOf(n).isEmpty())
            highest = n;

    QList<TComPort> ports;
    for (int n = 1; n <= highest; ++n) {
        TComPort p;
        p.Number = n;
        // Precedence runs override, on-board, plugged adapter, remembered but unplugged, then a
        // ttyS placeholder.
        if (const QString path = overrideOf(n); !path.isEmpty()) {
            p.Type = TComPort::Kind::Override;
            p.Device = p.Name = path;
            p.Present = QFileInfo::exists(path);
        } else if (onBoard.contains(n)) {
            p.Type = TComPort::Kind::OnBoard;
            p.Device = p.Name = folder + QStringLiteral("/ttyS%1").arg(n - 1);
            p.Present = true;
        } else if (const TAdapter *a = placed.value(n)) {
            p.Type = TComPort::Kind::Adapter;
            p.Device = folder + u'/' + a->Entry;
            p.Name = a->ById.isEmpty() ? p.Device : p.Device + QStringLiteral(", ") + a->ById;
            p.Present = true;
        } else if (memory.contains(n)) {
            // Unplugged: its number waits for it.
            const QString identity = memory.value(n);
            p.Type = TComPort::Kind::Adapter;
            // An identity starting with tty is an entry that had no by-id name; Present keeps its
            // default.
            p.Device = identity.startsWith(QStringLiteral("tty"))
                           ? folder + u'/' + identity
                           : folder + QStringLiteral("/serial/by-id/") + identity;
            p.Name = identity + QStringLiteral(", not connected");
        } else if (n <= ComPortsShown) {
            p.Device = p.Name = folder + QStringLiteral("/ttyS%1").arg(n - 1);
        } else {
            // Numbers past ComPortsShown with nothing behind them are left out, so the list can
            // skip numbers.
            continue;
        }
        ports.append(p);
    }
    return ports;
}

TComPort ComPort(int number)
{
    // Numbers outside the listed range fall through to a port built here; zero or below maps to
    // ttyS0.
    for (const TComPort &p : ComPorts())
        if (p.Number == number)
            return p;
    TComPort p;
    p.Number = number;
    if (const QString path = overrideOf(number); !path.isEmpty()) {
        p.Type = TComPort::Kind::Override;
        p.Device = p.Name = path;
        p.Present = QFileInfo::exists(path);
    } else {
        p.Device = p.Name = DeviceFolder() + QStringLiteral("/ttyS%1").arg(std::max(number - 1, 0));
    }
    return p;
}

QString ComPortDevice(int number)
{
    // Each call rescans the devices and may rewrite the memory file.
    return ComPort(number).Device;
}

bool ComPortOpens(const QString &device)
{
    // Non-blocking so the open does not wait on modem lines; O_NOCTTY keeps the device from
    // becoming the controlling terminal.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // True only for a device that opens and is a terminal; it is closed at once either way.
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

} // namespace platform
