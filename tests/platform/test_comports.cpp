// The COM map over a device folder of links: on-board UARTs keep their
// numbers, adapters take the free ones and keep them by their stable names,
// KELVARA_COMn overrides one number, and the probe opens only terminals.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/comports.h"
#include "platform/programfolder.h"

namespace
{

using Kind = platform::TComPort::Kind;

// A pseudo-terminal whose slave stands in for a device.
struct Pty {
    // Stays -1 if posix_openpt fails. slave stays empty unless all three setup calls succeed,
    // which initTestCase checks.
    int master = -1;
    QString slave;
    Pty()
    {
        // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling
        // terminal.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        // grantpt and unlockpt must both succeed before the slave side can be opened, so a failure
        // leaves slave empty.
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(ptsname(master));
    }
    ~Pty()
    {
        // The master stays open for the whole run, so the slave keeps existing and can be opened
        // by the probe.
        if (master >= 0)
            ::close(master);
    }
};

} // namespace

class TestComPorts : public QObject
{
    Q_OBJECT

    QTemporaryDir program_;
    // Held by pointer so that init() can replace it with a fresh folder before each test. The old
    // folder is deleted with its links.
    std::unique_ptr<QTemporaryDir> devices_;
    // The three terminals are shared by all tests. Links in the device folder point at their slave
    // paths, and one slave may back several links.
    Pty a_, b_, c_;

    QString dev(const QString &name) const { return devices_->filePath(name); }

    // Makes the node a symbolic link to target; the target may be missing, which leaves a broken
    // link. With an id, it also adds serial/by-id/id pointing at "../../node". The path is
    // relative so it resolves to the node two levels up inside the same folder.
    bool plug(const QString &node, const QString &target, const QString &id = QString())
    {
        if (!QFile::link(target, dev(node)))
            return false;
        return id.isEmpty() ||
               QFile::link(QStringLiteral("../../") + node, dev(QStringLiteral("serial/by-id/") + id));
    }

    static QMap<int, platform::TComPort> byNumber()
    {
        // Keyed by COM number. Indexing a missing number with [] yields a default-built port
        // rather than failing.
        QMap<int, platform::TComPort> map;
        for (const platform::TComPort &p : platform::ComPorts())
            map.insert(p.Number, p);
        return map;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(program_.isValid());
        // Set first, so the remembered-numbers file is written in the temporary folder and not
        // next to the real program.
        platform::SetProgramFolder(program_.path());
        QVERIFY(!a_.slave.isEmpty() && !b_.slave.isEmpty() && !c_.slave.isEmpty());
    }

    void init()
    {
        // Each test starts from an empty device folder, with every KELVARA_COMn override from 1 to
        // HighestComPort cleared. The memory file is deleted so numbers remembered by an earlier
        // test do not carry over.
        devices_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(devices_->path()).mkpath(QStringLiteral("serial/by-id")));
        // Points the port scan at the temporary folder instead of the system's device folder.
        qputenv("KELVARA_DEVICE_DIR", devices_->path().toLocal8Bit());
        for (int n = 1; n <= platform::HighestComPort; ++n)
            qunsetenv(qPrintable(QStringLiteral("KELVARA_COM%1").arg(n)));
        QFile::remove(platform::ComPortMemoryFile());
    }

    void cleanupTestCase() { qunsetenv("KELVARA_DEVICE_DIR"); }

    // No device at all: COM1 to COM8 are the old ttyS names, none present.
    void emptyFolder()
    {
        const QList<platform::TComPort> ports = platform::ComPorts();
        QCOMPARE(ports.size(), platform::ComPortsShown);
        for (int i = 0; i < ports.size(); ++i) {
            QCOMPARE(ports[i].Number, i + 1);
            QCOMPARE(ports[i].Type, Kind::None);
            // COM n maps to ttyS(n-1), so COM1 is ttyS0.
            QCOMPARE(ports[i].Device, dev(QStringLiteral("ttyS%1").arg(i)));
            QVERIFY(!ports[i].Present);
        }
        // With nothing to remember, no memory file is written.
        QVERIFY(!QFile::exists(platform::ComPortMemoryFile()));
    }

    // UARTs hold their numbers; adapters fill the gaps in order, ACM first.
    void adaptersTakeTheFreeNumbers()
    {
        // ttyS0 and ttyS2 take COM1 and COM3. The remaining adapters fill COM2, then COM4.
        QVERIFY(plug(QStringLiteral("ttyS0"), a_.slave));
        QVERIFY(plug(QStringLiteral("ttyS2"), a_.slave));
        QVERIFY(plug(QStringLiteral("ttyUSB3"), b_.slave, QStringLiteral("usb-B-if00-port0")));
        QVERIFY(plug(QStringLiteral("ttyACM0"), c_.slave));                           // no stable name
        // A broken link gets no number: COM5 stays None below.
        QVERIFY(plug(QStringLiteral("ttyUSB1"), QStringLiteral("/nonexistent/tty"))); // left behind
        const auto map = byNumber();
        QCOMPARE(map[1].Type, Kind::OnBoard);
        QCOMPARE(map[1].Device, dev(QStringLiteral("ttyS0")));
        QCOMPARE(map[3].Type, Kind::OnBoard);
        QCOMPARE(map[2].Type, Kind::Adapter);
        QCOMPARE(map[2].Device, dev(QStringLiteral("ttyACM0")));
        // Without a stable name, the adapter's name is just its device path. With one, the stable
        // name follows after a comma.
        QCOMPARE(map[2].Name, dev(QStringLiteral("ttyACM0")));
        QCOMPARE(map[4].Device, dev(QStringLiteral("ttyUSB3")));
        QCOMPARE(map[4].Name, dev(QStringLiteral("ttyUSB3")) + QStringLiteral(", usb-B-if00-port0"));
        QVERIFY(map[4].Present);
        QCOMPARE(map[5].Type, Kind::None);
        QCOMPARE(platform::ComPortDevice(4), dev(QStringLiteral("ttyUSB3")));
        QFile memory(platform::ComPortMemoryFile());
        QVERIFY(memory.open(QIODevice::ReadOnly));
        const QByteArray text = memory.readAll();
        // Each remembered line is "COMn=" followed by the stable name, or by the bare node name
        // when the adapter has none.
        QVERIFY2(text.contains("COM2=ttyACM0\n") && text.contains("COM4=usb-B-if00-port0\n"),
                 text.constData());
    }

    // Unplugged, an adapter's number waits for it; replugged elsewhere it
    // gets it back; a newcomer never takes it; an on-board UART wins.
    void numbersFollowTheStableName()
    {
        QVERIFY(plug(QStringLiteral("ttyUSB0"), a_.slave, QStringLiteral("usb-A")));
        QVERIFY(plug(QStringLiteral("ttyUSB1"), b_.slave, QStringLiteral("usb-B")));
        QCOMPARE(platform::ComPortDevice(1), dev(QStringLiteral("ttyUSB0")));
        QCOMPARE(platform::ComPortDevice(2), dev(QStringLiteral("ttyUSB1")));

        for (const QString &name :
             {QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB1"), QStringLiteral("serial/by-id/usb-A"),
              QStringLiteral("serial/by-id/usb-B")})
            QVERIFY(QFile::remove(dev(name)));
        QVERIFY(plug(QStringLiteral("ttyUSB0"), c_.slave, QStringLiteral("usb-C")));
        QVERIFY(plug(QStringLiteral("ttyUSB5"), b_.slave, QStringLiteral("usb-B")));
        // usb-A is absent but keeps COM1 and is shown by its by-id path. usb-B comes back to COM2
        // under a new node. usb-C is new and gets COM3, not COM1, even though it now sits at the
        // node that once held COM1.
        auto map = byNumber();
        QCOMPARE(map[1].Type, Kind::Adapter);
        QVERIFY(!map[1].Present);
        QCOMPARE(map[1].Device, dev(QStringLiteral("serial/by-id/usb-A")));
        QCOMPARE(map[1].Name, QStringLiteral("usb-A, not connected"));
        QCOMPARE(map[2].Device, dev(QStringLiteral("ttyUSB5")));
        QCOMPARE(map[3].Device, dev(QStringLiteral("ttyUSB0")));
        QCOMPARE(map[3].Name, dev(QStringLiteral("ttyUSB0")) + QStringLiteral(", usb-C"));

        // A UART appears where an adapter was remembered: the adapter moves on.
        QVERIFY(plug(QStringLiteral("ttyS1"), a_.slave));
        map = byNumber();
        QCOMPARE(map[2].Type, Kind::OnBoard);
        QCOMPARE(map[4].Device, dev(QStringLiteral("ttyUSB5")));
    }

    // KELVARA_COMn names the device of one number, even above COM8.
    void overrides()
    {
        QVERIFY(plug(QStringLiteral("ttyUSB0"), a_.slave, QStringLiteral("usb-A")));
        qputenv("KELVARA_COM1", b_.slave.toLocal8Bit());
        qputenv("KELVARA_COM12", "/nonexistent/kelvara-tty");
        const auto map = byNumber();
        QCOMPARE(map[1].Type, Kind::Override);
        // An override's device and name are the raw value given, and it counts as present because
        // it opens.
        QCOMPARE(map[1].Device, b_.slave);
        QCOMPARE(map[1].Name, b_.slave);
        QVERIFY(map[1].Present);
        QCOMPARE(map[12].Device, QStringLiteral("/nonexistent/kelvara-tty"));
        QVERIFY(!map[12].Present);
        // Numbers above the shown range appear only when an override names them, so COM9 is absent
        // while COM12 is listed.
        QVERIFY(!map.contains(9));
        // The adapter keeps its number under the override, hidden by it.
        QCOMPARE(platform::ComPortDevice(1), b_.slave);
        qunsetenv("KELVARA_COM1");
        qunsetenv("KELVARA_COM12");
        QCOMPARE(platform::ComPortDevice(1), dev(QStringLiteral("ttyUSB0")));
    }

    // The memory file: hand-edited lines and faults are read safely.
    void memoryFileIsReadSafely()
    {
        QFile memory(platform::ComPortMemoryFile());
        QVERIFY(memory.open(QIODevice::WriteOnly));
        // The lowercase "com7 = usb-A" with blanks gives usb-A COM7. The later "COM7=usb-B" and
        // "COM3=usb-A" lines do not take effect, so usb-B gets the first free number, 1, and COM3
        // stays empty. "COM0=usb-C" gives usb-C no number, so it takes 2. The comment and garbage
        // lines change nothing.
        memory.write("; comment\ncom7 = usb-A\nCOM7=usb-B\nCOM3=usb-A\nCOM0=usb-C\nCOM100=usb-D\ngarbage\n");
        memory.close();
        QVERIFY(plug(QStringLiteral("ttyUSB0"), a_.slave, QStringLiteral("usb-A")));
        QVERIFY(plug(QStringLiteral("ttyUSB1"), b_.slave, QStringLiteral("usb-B")));
        QVERIFY(plug(QStringLiteral("ttyUSB2"), c_.slave, QStringLiteral("usb-C")));
        const auto map = byNumber();
        QCOMPARE(map[7].Device, dev(QStringLiteral("ttyUSB0")));
        QCOMPARE(map[1].Device, dev(QStringLiteral("ttyUSB1")));
        QCOMPARE(map[2].Device, dev(QStringLiteral("ttyUSB2")));
        QCOMPARE(map[3].Type, Kind::None);
    }

    void probe()
    {
        QVERIFY(platform::ComPortOpens(a_.slave));
        QVERIFY(!platform::ComPortOpens(QStringLiteral("/nonexistent/kelvara-tty")));
        QVERIFY(!platform::ComPortOpens(platform::ComPortMemoryFile() + QStringLiteral(".none")));
        QFile plain(program_.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // The plain file exists and opens, but it is not a terminal, so the probe refuses it.
        QVERIFY(!platform::ComPortOpens(plain.fileName())); // no terminal
    }
};

// Creates only a core application, with no window system.
QTEST_GUILESS_MAIN(TestComPorts)
#include "test_comports.moc"
