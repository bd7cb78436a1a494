#pragma once

#include <QList>
#include <QString>

// The COM map: port numbers to serial devices, as Windows numbers every serial
// device. An on-board UART keeps COM n = ttyS(n-1); USB and ACM adapters
// (ttyUSB*, ttyACM*) take the numbers left free, each keeping its number by its
// stable identity (its /dev/serial/by-id name) in comports.ini beside cfg.ini,
// also while it is unplugged. KELVARA_COMn=/dev/... overrides one number.
// KELVARA_DEVICE_DIR names another device folder than /dev (tests link
// pseudo-terminals there as adapters; every ttyS entry there counts as a UART).
namespace platform
{

constexpr int ComPortsShown = 8;   // COM1 to COM8 are always probed
constexpr int HighestComPort = 99; // "COM" and two digits

struct TComPort {
    enum class Kind { None, OnBoard, Adapter, Override };
    int Number = 0;
    Kind Type = Kind::None;
    QString Device; // the path that is opened
    QString Name;   // what the engineer reads: the device, and an adapter's identity
    bool Present = false;
};

// Every numbered port: COM1 to COM8 and any higher number that is on-board,
// an adapter (present or remembered) or overridden, in ascending order. New
// adapters get their numbers (and comports.ini is written) on the way.
QList<TComPort> ComPorts();

// One number of the map; a number nothing claims is /dev/ttyS(n-1) as before.
TComPort ComPort(int number);

// COM n (1..99) to the device path to open.
QString ComPortDevice(int number);

// The device folder (default /dev) and the file that remembers the adapters.
QString DeviceFolder();
QString ComPortMemoryFile();

// Opening and closing the device works: read and write, no controlling
// terminal, never blocking on modem lines. Any thread; touches no state.
bool ComPortOpens(const QString &device);

} // namespace platform
