// The settings dialog through the main window's menu item and tool button:
// the port list and the port test on pseudo-terminals, what OK and Cancel
// apply, the capacity question, the function numbers, and the console layout
// change that follows a new layout.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QThread>
#include <QToolButton>

#include <atomic>

#include <functional>

#include "cardpack/dll_load.h"
#include "editing/keybinding.h"
#include "mainwindow/mainform.h"
#include "mainwindow/mainwidgets.h"
#include "model/objekty.h"
#include "platform/comports.h"
#include "platform/programfolder.h"
#include "platform/timing.h"
#include "tests/comm/ptypeer.h"
#include "tests/dialogue/simpeer.h"
#include "tests/fixture/fixture.h"
#include "windows/colorbutton.h"
#include "windows/mdichild.h"
#include "windows/nastav.h"
#include "windows/prompt.h"
#include "windows/wizard.h"

namespace
{

// Device path that pointPorts gives every port number it is not told about; configuredPortKept
// expects it as the shown device of the configured but unplugged COM4.
const QString Nowhere = QStringLiteral("/nonexistent/kelvara-tty");

// Returns an empty array when the file cannot be opened, so a missing cfg.ini or memory file makes
// the contains() checks fail instead of raising an error.
QByteArray readAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture with card types the card package knows.
std::unique_ptr<TAPult> project()
{
    // Slots 2 to 4 lose their names. Board 2 of console 1 is dropped with them, so the saved
    // project only refers to cards that the card package resolves.
    auto cfg = fixture::BuildFixture();
    for (int s = 2; s <= 4; ++s)
        cfg->SlotyDosiek[s].Meno.clear();
    cfg->Pulty[1]->Dosky[2].reset(); // its card went with the slot's name
    return cfg;
}

// Only visible MDI children count, because windows that are being closed can still be hidden in
// the list until the event loop runs. The order follows the area's subWindowList, and
// cancelAppliesTheSystemOptions compares two such lists directly.
QList<TMDIChild *> consoleWindows(TMainForm1 &form)
{
    QList<TMDIChild *> list;
    for (QMdiSubWindow *w : form.MdiArea->subWindowList())
        if (auto *c = qobject_cast<TMDIChild *>(w); c && !c->isHidden())
            list << c;
    return list;
}

void click(QWidget *w)
{
    // Presses 6 px in from the left edge at half height rather than at the centre, so on wide
    // check and radio buttons the click lands on their left end.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
}

// Chooses a port in the list with the arrow keys, as the user does.
bool choosePort(QComboBox *list, const QString &text)
{
    // If the text is not in the list the function fails at once. Otherwise it presses Down or Up
    // one step at a time, so the combo emits its change signals as it would for a user. A key
    // press that leaves the index unchanged ends with false instead of looping forever. Example:
    // current index 0, wanted 2 gives two Down presses.
    const int wanted = list->findText(text);
    if (wanted < 0)
        return false;
    list->setFocus();
    while (list->currentIndex() != wanted) {
        const int before = list->currentIndex();
        QTest::keyClick(list, list->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
        if (list->currentIndex() == before)
            return false;
    }
    return true;
}

// A wire frame of the system: A5 5A, header, data, sum.
QByteArray wire(Byte command, const QByteArray &data)
{
    // Layout: the two preamble bytes, the command, two zero bytes, the data length as a 16-bit
    // big-endian value, the data, then the low byte of the sum of every earlier byte. Example:
    // command 0 with no data sums 0xA5 + 0x5A = 0xFF, giving the 8-byte frame a5 5a 00 00 00 00 00
    // ff.
    QByteArray f = QByteArray::fromHex("a55a");
    f += char(command);
    f += '\0';
    f += '\0';
    // 10235 data bytes give the length bytes 0x27 0xFB. A size above 0xFFFF would lose its high
    // bits here.
    f += char(data.size() >> 8);
    f += char(data.size() & 0xFF);
    f += data;
    unsigned sum = 0;
    for (char c : f)
        sum += Byte(c);
    f += char(sum & 0xFF);
    return f;
}

} // namespace

// prompt_ records every message box the code under test asks for and answers it as scripted.
// scope_ installs it for the whole run. shown_ counts how often the settings dialog was executed
// and is reset in init.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    TScriptedPrompt prompt_;
    std::unique_ptr<TPromptScope> scope_;
    int shown_ = 0;

    std::unique_ptr<TMainForm1> makeForm()
    {
        // The status timer is stopped so its handler cannot run during a test's waits. The window
        // is shown so that isVisible checks on the dialog's panes reflect real visibility.
        auto form = std::make_unique<TMainForm1>(nullptr, QSize(1280, 1024));
        form->TimerStatus->stop();
        form->FirstActivation = 0;
        form->resize(1200, 900);
        form->show();
        return form;
    }

    // Every call overwrites proj.orv in the temporary folder with a fresh fixture, after the
    // optional change has been applied. The result is nullptr when opening fails, which is why
    // callers QVERIFY it. The prompts are cleared after opening so that boxes raised while loading
    // do not count against expectNoBoxes.
    std::unique_ptr<TMainForm1> openProject(std::function<void(TAPult &)> change = {})
    {
        auto cfg = project();
        if (change)
            change(*cfg);
        const QString name = dir_.filePath(QStringLiteral("proj.orv"));
        cfg->SaveToFile(name);
        auto form = makeForm();
        if (!form->OpenProjectByName(name))
            return nullptr;
        prompt_.clear();
        return form;
    }

    // Opens the dialog as the user does (menu item, or the tool button) and
    // runs `drive` inside its modal loop; the dialog's result.
    // Unless `atOnce`, `drive` starts when every port has answered the probe.
    int settings(TMainForm1 &form, const std::function<void(TNastav1 &)> &drive, bool toolButton = false,
                 bool atOnce = false)
    {
        // Stays -1 if the hook never runs, that is, if the menu item or tool button did not open
        // the dialog.
        int result = -1;
        // The hook replaces the dialog's own exec. The zero-time single shot is queued on the
        // dialog, so it runs inside d.exec()'s event loop after the dialog is shown. Capturing
        // drive by reference holds because that timer fires before settings returns.
        TMainForm1::SettingsDialogExec = [&](TNastav1 &d) {
            ++shown_;
            QTimer::singleShot(0, &d, [&d, &drive, atOnce] {
                // Waits up to 20 s for the probe. On a time-out only a warning is printed and
                // drive still runs, so the test's own checks report the failure.
                if (!atOnce && !QTest::qWaitFor([&d] { return d.ProbeFinished(); }, 20000))
                    QWARN("the port probe did not finish");
                drive(d);
                // A drive that only reads, as in dorstModeClamped, leaves the dialog open.
                // Rejecting it lets exec return instead of hanging the test.
                if (d.isVisible())
                    d.reject();
            });
            result = d.exec();
            return result;
        };
        if (toolButton)
            form.sbConfig->click();
        else
            form.Config1->trigger();
        // Cleared so that later code opening the dialog gets its normal exec, not this test's
        // drive.
        TMainForm1::SettingsDialogExec = nullptr;
        return result;
    }

    // All eight COM variables are set on every call. Numbers missing from the map point at
    // Nowhere, so no device from an earlier test is left behind. Example: {{3, sim.path}} maps
    // COM3 to the simulator and the other seven to Nowhere.
    static void pointPorts(const QHash<int, QString> &ports)
    {
        for (int n = 1; n <= 8; ++n)
            qputenv(qPrintable(QStringLiteral("KELVARA_COM%1").arg(n)), ports.value(n, Nowhere).toLocal8Bit());
    }

    void expectNoBoxes()
    {
        // On failure the message lists the texts of the boxes that were asked, joined by " | ".
        QVERIFY2(prompt_.asked().isEmpty(), qPrintable(prompt_.texts().join(QStringLiteral(" | "))));
    }

private slots:
    void initTestCase()
    {
        // The temporary folder becomes the program folder, so cfg.ini, the port memory and the
        // trace files are written there. The start wizard is answered with 0 at once so it never
        // blocks a test.
        fixture::LoadLanguage();
        QVERIFY(dir_.isValid());
        platform::SetProgramFolder(dir_.path());
        scope_ = std::make_unique<TPromptScope>(&prompt_);
        TMainForm1::StartDialogExec = [](TWizard &) { return 0; };
    }

    void init()
    {
        // Each test starts without a device folder, probe hook, port memory, cfg.ini, prompts or
        // port devices, and at normal time scale.
        qunsetenv("KELVARA_DEVICE_DIR");
        TNastav1::ProbeHook = nullptr;
        QFile::remove(platform::ComPortMemoryFile());
        // Every test starts from the default settings, not from a port an earlier one chose.
        QFile::remove(platform::WritePath(QStringLiteral("cfg.ini")));
        prompt_.clear();
        pointPorts({});
        platform::SetTimeScale(1.0);
        shown_ = 0;
    }

    void cleanup()
    {
        // Repeats the resets that could affect the next test if a test stopped at a failed check.
        platform::SetTimeScale(1.0);
        TNastav1::ProbeHook = nullptr;
        qunsetenv("KELVARA_DEVICE_DIR");
    }

    // A port whose open blocks for a second: the dialog opens at once with
    // the configured port, the others join the list as they answer.
    void opensAtOnceWhileAPortIsSlow()
    {
        // The hook delays only the slow port's probe. The dialog is driven with atOnce set, so the
        // drive sees the list before the probe ends.
        PtyPeer slow, fast;
        QVERIFY(slow.Ok() && fast.Ok());
        pointPorts({{2, slow.slavePath}, {3, fast.slavePath}});
        std::atomic<bool> slowDone{false};
        const QString slowPath = slow.slavePath;
        // The hook runs for each probed device and returns whether it opens. The dialog must
        // appear before the one-second sleep ends, so the probe runs off the GUI thread, and
        // slowDone is atomic because the drive reads it on another thread.
        TNastav1::ProbeHook = [slowPath, &slowDone](const QString &device) {
            if (device == slowPath) {
                QThread::msleep(1000);
                slowDone = true;
            }
            return platform::ComPortOpens(device);
        };
        auto form = makeForm();
        // COM1 is mapped to Nowhere by init, so the configured port cannot open.
        form->PortNumber = 1; // names no device
        QElapsedTimer clock;
        qint64 shownAfter = -1;
        bool slowAnsweredBeforeShown = true;
        QStringList atFirst, atLast;
        QString selectedAtLast, deviceOfSlow;
        const auto list = [](QComboBox *c) {
            QStringList items;
            for (int i = 0; i < c->count(); ++i)
                items << c->itemText(i);
            return items;
        };
        clock.start();
        settings(*form, [&](TNastav1 &d) {
            shownAfter = clock.elapsed();
            // Still false here means the dialog was driven before the slow port answered.
            slowAnsweredBeforeShown = slowDone;
            atFirst = list(d.ComboBox1);
            QVERIFY(!d.ProbeFinished());
            QSignalSpy probed(&d, &TNastav1::PortsProbed);
            // Waits up to 20 s for the signal that ends the probe. Afterwards the list must hold
            // COM1, COM2 and COM3 in that order.
            QVERIFY(probed.wait(20000));
            atLast = list(d.ComboBox1);
            selectedAtLast = d.ComboBox1->currentText();
            // Each list item carries its device path in the tool-tip role.
            deviceOfSlow = d.ComboBox1->itemData(d.ComboBox1->findText(QStringLiteral("COM2")), Qt::ToolTipRole).toString();
            QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
        }, false, true);
        // The dialog must be shown within the slow port's one-second delay.
        QVERIFY2(shownAfter >= 0 && shownAfter < 1000, qPrintable(QString::number(shownAfter)));
        QVERIFY(!slowAnsweredBeforeShown);
        // The configured port at once; the slow one only when it has answered.
        QVERIFY(!atFirst.isEmpty());
        QCOMPARE(atFirst.first(), QStringLiteral("COM1"));
        QVERIFY(!atFirst.contains(QStringLiteral("COM2")));
        QCOMPARE(atLast, (QStringList{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3")}));
        QCOMPARE(selectedAtLast, QStringLiteral("COM1"));
        QCOMPARE(deviceOfSlow, slowPath);
        QCOMPARE(form->PortNumber, Byte(1));
        expectNoBoxes();
    }

    // Two pseudo-terminals linked as serial adapters in the device folder:
    // both are listed with their devices, the chosen one reaches the
    // simulator, and its number holds across a restart and a replug in
    // another socket, while a new adapter takes a free number.
    void adaptersKeepTheirNumbers()
    {
        // The KELVARA_COM variables are unset, so only the links in this device folder can supply
        // ports.
        QTemporaryDir devices;
        QVERIFY(devices.isValid());
        QVERIFY(QDir(devices.path()).mkpath(QStringLiteral("serial/by-id")));
        qputenv("KELVARA_DEVICE_DIR", devices.path().toLocal8Bit());
        for (int n = 1; n <= 8; ++n)
            qunsetenv(qPrintable(QStringLiteral("KELVARA_COM%1").arg(n)));
        TSimPeer sim({});
        QVERIFY2(sim.Ok(), qPrintable(sim.error));
        PtyPeer modem;
        QVERIFY(modem.Ok());
        const QString simId = QStringLiteral("usb-Orva_Link_A1B2-if00-port0");
        const QString modemId = QStringLiteral("usb-Modem_Works_77-if00");
        const QString newId = QStringLiteral("usb-Other_Cable_9-if00-port0");
        // Makes two links: the node name points at the pseudo-terminal, and serial/by-id/<id>
        // points back to the node through a relative ../../ path. The pair counts as plugged only
        // if both links are made.
        const auto plug = [&devices](const QString &node, const QString &target, const QString &id) {
            return QFile::link(target, devices.filePath(node))
                   && QFile::link(QStringLiteral("../../") + node, devices.filePath(QStringLiteral("serial/by-id/") + id));
        };
        // Removes both links. It fails if either link is missing.
        const auto unplug = [&devices](const QString &node, const QString &id) {
            return QFile::remove(devices.filePath(node))
                   && QFile::remove(devices.filePath(QStringLiteral("serial/by-id/") + id));
        };
        QVERIFY(plug(QStringLiteral("ttyUSB0"), sim.path, simId));
        QVERIFY(plug(QStringLiteral("ttyACM0"), modem.slavePath, modemId));

        struct Seen {
            QStringList ports, names;
            QString selected, device, answer;
        };
        // Opens Settings, notes the list, tests the port `test` and leaves with OK or Cancel.
        const auto look = [this](TMainForm1 &form, const QString &test, bool ok) {
            Seen seen;
            settings(form, [&](TNastav1 &d) {
                for (int i = 0; i < d.ComboBox1->count(); ++i) {
                    seen.ports << d.ComboBox1->itemText(i);
                    seen.names << d.ComboBox1->itemData(i, Qt::ToolTipRole).toString();
                }
                seen.selected = d.ComboBox1->currentText();
                QVERIFY(choosePort(d.ComboBox1, test));
                seen.device = d.lDevice->text();
                // Ticks the system test before pressing Test, so the system test is what runs.
                click(d.TestOrvy);
                QTest::mouseClick(d.Test, Qt::LeftButton);
                seen.answer = d.LabTestA->text();
                QTest::mouseClick(ok ? d.BtnOK : d.BtnCancel, Qt::LeftButton);
            });
            return seen;
        };

        {
            auto form = openProject(); // OK needs a console layout
            QVERIFY(form);
            QCOMPARE(form->PortNumber, Byte(1));
            const Seen seen = look(*form, QStringLiteral("COM2"), true);
            // ACM before USB: the modem is COM1, the system's adapter COM2.
            QCOMPARE(seen.ports, (QStringList{QStringLiteral("COM1"), QStringLiteral("COM2")}));
            // Each tool tip is the node's path, a comma and space, then the by-id name.
            QCOMPARE(seen.names, (QStringList{devices.filePath(QStringLiteral("ttyACM0")) + QStringLiteral(", ") + modemId,
                                              devices.filePath(QStringLiteral("ttyUSB0")) + QStringLiteral(", ") + simId}));
            QCOMPARE(seen.selected, QStringLiteral("COM1"));
            QCOMPARE(seen.device, seen.names[1]);
            QCOMPARE(seen.answer, LoadStrDll(31)); // the simulator answered through the adapter
            QCOMPARE(form->PortNumber, Byte(2));
            // OK wrote the chosen port into cfg.ini.
            QVERIFY(readAll(form->SettingsFileName()).contains("COMport=2"));
        }
        // The memory file ties each COM number to its by-id name, one COMn=id line each. This is
        // what lets the numbers survive the replug below.
        const QByteArray memory = readAll(platform::ComPortMemoryFile());
        QVERIFY2(memory.contains(("COM1=" + modemId + "\n").toUtf8()), memory.constData());
        QVERIFY2(memory.contains(("COM2=" + simId + "\n").toUtf8()), memory.constData());

        // Replugged: the system's adapter comes back as ttyUSB1, another
        // adapter takes ttyUSB0, the modem stays away.
        QVERIFY(unplug(QStringLiteral("ttyUSB0"), simId));
        QVERIFY(unplug(QStringLiteral("ttyACM0"), modemId));
        QVERIFY(plug(QStringLiteral("ttyUSB0"), modem.slavePath, newId));
        QVERIFY(plug(QStringLiteral("ttyUSB1"), sim.path, simId));
        {
            auto form = openProject(); // a restart: cfg.ini and the adapters' numbers read anew
            QVERIFY(form);
            // Read back from the cfg.ini that the first OK wrote.
            QCOMPARE(form->PortNumber, Byte(2));
            // This time the dialog is left with Cancel. The test still sends its frame.
            const Seen seen = look(*form, QStringLiteral("COM2"), false);
            // COM1 waits for its modem; the new adapter takes COM3.
            QCOMPARE(seen.ports, (QStringList{QStringLiteral("COM2"), QStringLiteral("COM3")}));
            QCOMPARE(seen.names, (QStringList{devices.filePath(QStringLiteral("ttyUSB1")) + QStringLiteral(", ") + simId,
                                              devices.filePath(QStringLiteral("ttyUSB0")) + QStringLiteral(", ") + newId}));
            QCOMPARE(seen.selected, QStringLiteral("COM2"));
            QCOMPARE(seen.answer, LoadStrDll(31));
        }
        // One request per dialog session: only the system test was ticked, once in each of the two
        // sessions.
        QCOMPARE(sim.Frames(QStringLiteral("rx")).size(), 2);
        // The unknown adapter was given COM3, the first number that neither remembered adapter
        // holds.
        QVERIFY(readAll(platform::ComPortMemoryFile()).contains(("COM3=" + newId + "\n").toUtf8()));
        expectNoBoxes();
    }

    // An answering system: both tests end with the success text well within 4.2 s.
    void portTestAnswers()
    {
        // There is no project here (makeForm only), and the dialog is opened through the tool
        // button.
        TSimPeer sim({});
        QVERIFY2(sim.Ok(), qPrintable(sim.error));
        pointPorts({{3, sim.path}});
        auto form = makeForm();
        QStringList ports;
        QString device, a, p, log;
        qint64 elapsed = -1;
        bool memoShown = true;
        QString selected;
        settings(*form, [&](TNastav1 &d) {
            for (int i = 0; i < d.ComboBox1->count(); ++i)
                ports << d.ComboBox1->itemText(i);
            selected = d.ComboBox1->currentText();
            QVERIFY(choosePort(d.ComboBox1, QStringLiteral("COM3")));
            device = d.lDevice->text();
            click(d.TestOrvy);
            // Both tests are ticked, so Test sends two frames, and the sim's log below must show
            // commands 0 and 80.
            click(d.TestPultu);
            QElapsedTimer clock;
            clock.start();
            QTest::mouseClick(d.Test, Qt::LeftButton);
            elapsed = clock.elapsed();
            a = d.LabTestA->text();
            p = d.LabTestP->text();
            log = d.Memo1->toPlainText();
            memoShown = d.Memo1->isVisible();
            QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
        }, true);
        QCOMPARE(shown_, 1);
        // The configured port is offered, and chosen, though it does not open now.
        QCOMPARE(ports, (QStringList{QStringLiteral("COM1"), QStringLiteral("COM3")}));
        QCOMPARE(selected, QStringLiteral("COM1"));
        QCOMPARE(device, sim.path);
        QCOMPARE(a, LoadStrDll(31));
        QCOMPARE(p, LoadStrDll(31));
        // The two tests together must finish within 4.2 s.
        QVERIFY2(elapsed < 4200, qPrintable(QString::number(elapsed)));
        QVERIFY(!memoShown);
        QVERIFY(log.contains(QStringLiteral("poslany prikaz:")));
        QVERIFY(log.contains(QStringLiteral("80 00 00 00 00 [Hex]")));
        QVERIFY(log.contains(QStringLiteral("prijate data:")));
        QStringList commands;
        for (const QByteArray &f : sim.Frames(QStringLiteral("rx")))
            commands << QString::number(Byte(f[2]), 16);
        QCOMPARE(commands, (QStringList{"0", "80"}));
        // The port's trace file in the write folder must hold the transmitted bytes.
        QVERIFY(readAll(platform::WritePath(QStringLiteral("COM3.trc"))).contains("tx 00 00 00 00 00"));
        // Cancel: the port stays as it was.
        QCOMPARE(form->PortNumber, Byte(1));
        expectNoBoxes();
    }

    // A silent system: the time-out text, and the log stays in view.
    void portTestSilent()
    {
        // The simulator is started so that it never answers.
        TSimPeer sim({QStringLiteral("--fault"), QStringLiteral("no-answer,always")});
        QVERIFY2(sim.Ok(), qPrintable(sim.error));
        pointPorts({{2, sim.path}});
        // Shortens the program's waits. The elapsed time is then expected between 400 ms and 3 s.
        platform::SetTimeScale(0.1);
        auto form = openProject();
        QVERIFY(form);
        QString a;
        bool memoShown = false;
        qint64 elapsed = 0;
        settings(*form, [&](TNastav1 &d) {
            QVERIFY(choosePort(d.ComboBox1, QStringLiteral("COM2")));
            click(d.TestOrvy);
            QElapsedTimer clock;
            clock.start();
            QTest::mouseClick(d.Test, Qt::LeftButton);
            elapsed = clock.elapsed();
            a = d.LabTestA->text();
            memoShown = d.Memo1->isVisible();
            QVERIFY(d.TestOrvy->isChecked()); // put back as it was
            // After the time-out, the Test button shows its caption string 196 again.
            QCOMPARE(d.Test->text(), LoadStrDll(196));
            QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        });
        QCOMPARE(a, LoadStrDll(197));
        QVERIFY(memoShown);
        QVERIFY2(elapsed >= 400 && elapsed < 3000, qPrintable(QString::number(elapsed)));
        // OK takes the port and writes it down.
        QCOMPARE(form->PortNumber, Byte(2));
        // OK after a failed test still takes the chosen port.
        QVERIFY(readAll(form->SettingsFileName()).contains("COMport=2"));
        expectNoBoxes();
    }

    // The largest frame the link takes, and frames whose length field lies.
    void portTestOversizedFrame()
    {
        // The peer stands for the system on COM1. A 5 ms timer reads the request from the master
        // side and answers it.
        PtyPeer peer;
        QVERIFY(peer.Ok());
        pointPorts({{1, peer.slavePath}});
        auto form = makeForm();
        QString a, log;
        QTimer answer;
        answer.setInterval(5);
        QByteArray seen;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            char buffer[256];
            // Reads without waiting for more. Zero or negative counts add nothing, and the timer
            // tries again 5 ms later.
            const ssize_t n = ::read(peer.master, buffer, sizeof buffer);
            if (n > 0)
                seen.append(buffer, n);
            // 8 bytes is the size of a request with no data, as wire builds it.
            if (seen.size() >= 8) { // the whole request
                answer.stop();
                // 10235 data bytes, written as one frame through wire with command 0.
                QByteArray data(10235, '\x7F');
                peer.Write(wire(0x00, data));
            }
        });
        settings(*form, [&](TNastav1 &d) {
            click(d.TestOrvy);
            answer.start();
            QTest::mouseClick(d.Test, Qt::LeftButton);
            a = d.LabTestA->text();
            // A frame far shorter than its length field says, straight from a handler.
            d.Memo1->clear();
            // Sets the awaited count by hand and feeds the handler two chunks of 5 and 1 bytes.
            // Afterwards the count must be back at 0.
            d.FAwaited = 6;
            d.ComDataReceived(QByteArray::fromHex("00000fffff"));
            d.ComDataReceived(QByteArray::fromHex("0a"));
            log = d.Memo1->toPlainText();
            QCOMPARE(d.FAwaited, 0);
            QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
        });
        QCOMPARE(a, LoadStrDll(31));
        // Each byte is logged as three hex digits followed by [Hex], one line per chunk.
        QVERIFY(log.contains(QStringLiteral("000 000 00F 0FF 0FF [Hex]")));
        QVERIFY(log.contains(QStringLiteral("00A [Hex]")));
        expectNoBoxes();
    }

    // No usable port and none configured: the list is empty, the test
    // refuses, OK leaves port 0.
    void portTestWithoutPorts()
    {
        // init pointed every port at Nowhere, and port 0 names none, so the list stays empty.
        auto form = openProject();
        QVERIFY(form);
        form->PortNumber = 0;
        int count = -1;
        settings(*form, [&](TNastav1 &d) {
            count = d.ComboBox1->count();
            click(d.TestOrvy);
            QTest::mouseClick(d.Test, Qt::LeftButton);
            // The test leaves the answer label empty and raises exactly one error box instead.
            QCOMPARE(d.LabTestA->text(), QString());
            QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        });
        QCOMPARE(count, 0);
        QCOMPARE(prompt_.asked().size(), 1);
        QCOMPARE(prompt_.asked()[0].kind, TPrompt::Kind::Error);
        // The box text starts with string 143 and names the missing list.
        QVERIFY(prompt_.texts()[0].startsWith(LoadStrDll(143)));
        QVERIFY(prompt_.texts()[0].contains(QStringLiteral("no serial port is listed")));
        QCOMPARE(form->PortNumber, Byte(0));
        // The status bar's field 3 shows the port padded with two spaces on each side.
        QCOMPARE(form->StatusBar1->Text(3), QStringLiteral("  COM0  "));
    }

    void configuredPortKept_data()
    {
        // Rows: with nothing chosen, the configured COM4 survives OK. An explicit choice replaces
        // it, and a port that opens is listed before COM4.
        QTest::addColumn<int>("usable");     // a port that opens now; 0 none
        QTest::addColumn<QString>("chosen"); // the engineer's choice; empty: none
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<int>("expected");
        QTest::newRow("no port opens") << 0 << QString() << QStringList{"COM4"} << 4;
        QTest::newRow("another port opens") << 2 << QString() << QStringList{"COM2", "COM4"} << 4;
        QTest::newRow("another port chosen") << 2 << "COM2" << QStringList{"COM2", "COM4"} << 2;
    }
    // The configured port is unplugged: the list still offers it, selected,
    // and OK keeps it in cfg.ini unless the engineer chose another.
    void configuredPortKept()
    {
        QFETCH(int, usable);
        QFETCH(QString, chosen);
        QFETCH(QStringList, listed);
        QFETCH(int, expected);
        PtyPeer peer;
        QVERIFY(peer.Ok());
        QHash<int, QString> ports;
        if (usable)
            ports.insert(usable, peer.slavePath);
        pointPorts(ports);
        auto form = openProject();
        QVERIFY(form);
        // Saved before the dialog opens, so cfg.ini already holds COMport=4 and OK must keep it or
        // change it.
        form->PortNumber = 4;
        QVERIFY(form->SaveSettings(form->SettingsFileName()));
        QVERIFY(readAll(form->SettingsFileName()).contains("COMport=4"));
        QStringList offered;
        QString selected, device;
        const int result = settings(*form, [&](TNastav1 &d) {
            for (int i = 0; i < d.ComboBox1->count(); ++i)
                offered << d.ComboBox1->itemText(i);
            selected = d.ComboBox1->currentText();
            device = d.lDevice->text();
            if (!chosen.isEmpty())
                QVERIFY(choosePort(d.ComboBox1, chosen));
            QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(offered, listed);
        // COM4 is offered and selected although it maps to Nowhere.
        QCOMPARE(selected, QStringLiteral("COM4"));
        QCOMPARE(device, Nowhere);
        QCOMPARE(form->PortNumber, Byte(expected));
        QCOMPARE(form->StatusBar1->Text(3), QStringLiteral("  COM%1  ").arg(expected));
        const QByteArray written = readAll(form->SettingsFileName());
        // Either line ending is accepted. The failure message shows the written file.
        QVERIFY2(written.contains(QStringLiteral("COMport=%1\r\n").arg(expected).toLatin1()) ||
                     written.contains(QStringLiteral("COMport=%1\n").arg(expected).toLatin1()),
                 written.constData());
        expectNoBoxes();
    }

    // Cancel still applies the system type, ring time-out, DORST mode,
    // function numbers and font; the layout, the port and the key
    // information stay, and cfg.ini is not written.
    void cancelAppliesTheSystemOptions()
    {
        auto form = openProject();
        QVERIFY(form);
        // Kept to show at the end that Cancel left cfg.ini byte for byte unchanged.
        const QByteArray settingsBefore = readAll(form->SettingsFileName());
        const QList<TMDIChild *> windowsBefore = consoleWindows(*form);
        // Cleared so that the 1 checked later can only come from the dialog.
        form->ModifiedFlag = 0;
        // Stands in for the font dialog. It returns a 14-point font without showing anything.
        TNastav1::FontDialogExec = [](QFont &font) {
            font = QFont(QStringLiteral("Courier"), 14);
            return true;
        };
        bool systemShown = false;
        settings(*form, [&](TNastav1 &d) {
            systemShown = d.pSystemZP->isVisible();
            QCOMPARE(d.eFunkcneCislo0->text(), QStringLiteral("12345678"));
            click(d.rbPrepojovac);
            // Ticked only if it is not ticked already, since the ring time-out combo is expected
            // to be enabled only while this box is ticked.
            if (!d.cbUkoncitPo5min->isChecked())
                click(d.cbUkoncitPo5min);
            QVERIFY(d.cbCasUkoncit->isEnabled());
            // Index 3 must turn up as the value 8 in the configuration.
            d.cbCasUkoncit->setCurrentIndex(3);
            d.cbRezimDORST->setCurrentIndex(1);
            d.eFunkcneCislo0->clear();
            // The x must be dropped by the field, leaving 987.
            QTest::keyClicks(d.eFunkcneCislo0, QStringLiteral("98x7"));
            // A layout choice for console 1, which Cancel must drop: PultTyp[1] and the windows
            // are checked unchanged below.
            click(d.p2->Items[1]);
            // Also dropped on Cancel: VlAkoHint stays 0.
            click(d.Vlastnosti);
            // Opens the font dialog through the hook above.
            QTest::mouseClick(d.Button1, Qt::LeftButton);
            QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
        });
        TNastav1::FontDialogExec = nullptr;
        QVERIFY(systemShown);
        TAPult &cfg = *form->APult;
        QCOMPARE(cfg.TypSystemu, Byte(1));
        // The slot codes follow the new system type.
        for (int s : {0, 1})
            QCOMPARE(cfg.SlotyDosiek[s].Kod, form->CardOfSlot(s)->GetCardNum(1));
        QCOMPARE(cfg.CasUkonceniaVyzvanania, Byte(8));
        QCOMPARE(cfg.RezimDORST, Byte(1));
        QCOMPARE(cfg.Pulty[0]->FNGSMR, QStringLiteral("987"));
        QCOMPARE(form->KeyFont.family(), QStringLiteral("Courier"));
        // The font reaches the key controls of the windows already open.
        QVERIFY(!windowsBefore.isEmpty());
        // Every key control of every window that was open gets the new family and size.
        for (TMDIChild *w : windowsBefore)
            for (TColorButton *key : std::as_const(w->KeyList)) {
                QCOMPARE(key->font().family(), QStringLiteral("Courier"));
                QCOMPARE(key->font().pointSize(), 14);
            }
        QCOMPARE(form->ModifiedFlag, Byte(1));
        QCOMPARE(form->PultTyp[1], Byte(2));
        QCOMPARE(cfg.Pulty[1]->TypPultu, Byte(2));
        QCOMPARE(consoleWindows(*form), windowsBefore);
        QCOMPARE(form->VlAkoHint, Byte(0));
        QCOMPARE(readAll(form->SettingsFileName()), settingsBefore);
        expectNoBoxes();
    }

    void capacityQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << int(TPrompt::No);
        QTest::newRow("yes") << int(TPrompt::Yes);
    }
    void capacityQuestion()
    {
        QFETCH(int, answer);
        // Console 1's HLS line bound to a key of its second screen.
        auto form = openProject([](TAPult &cfg) {
            TPult &p = *cfg.Pulty[1];
            // Moves key 100's object to 150 and leaves an empty key at 100, so the named key now
            // sits above what one screen holds.
            p.Klavesy[150] = std::move(p.Klavesy[100]);
            p.Klavesy[100] = std::make_unique<TKlavesa>();
            // The line now refers to key 150, which the capacity question must either keep or
            // unbind.
            p.Dosky[1]->Linky[2]->Klavesa = 150;
        });
        QVERIFY(form);
        // Starts from the first window so a missing Pult1 fails at the name check instead of
        // dereferencing null.
        TMDIChild *pult1 = consoleWindows(*form).value(0);
        for (TMDIChild *w : consoleWindows(*form))
            if (w->objectName() == QLatin1String("Pult1"))
                pult1 = w;
        QCOMPARE(pult1->objectName(), QStringLiteral("Pult1"));
        QCOMPARE(form->APult->Pulty[1]->Klavesy[150]->MenoKlavesy, QStringLiteral("HLS Ťahač"));
        // Scripts the answer to the capacity question.
        prompt_.Answer(answer);
        const int result = settings(*form, [&](TNastav1 &d) {
            // Console 1 goes down to one screen, and its keys from 112 up no longer fit.
            d.op2->setValue(1);
            click(d.Vlastnosti);
            QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // One question, built from strings 122, 123 and 124 joined by \r.
        QCOMPARE(prompt_.texts(), QStringList{LoadStrDll(122) + "\r" + LoadStrDll(123) + "\r" + LoadStrDll(124)});
        QCOMPARE(prompt_.asked()[0].kind, TPrompt::Kind::Warning);
        const bool yes = answer == TPrompt::Yes;
        // Yes applies one screen and clears key 150, whose line falls back to 255. No keeps two
        // screens, all 224 keys and the binding.
        QCOMPARE(form->PultScreens[1], Byte(yes ? 1 : 2));
        QCOMPARE(form->APult->Pulty[1]->PocetObrazoviek, Byte(yes ? 1 : 2));
        QCOMPARE(pult1->Tag, yes ? 1 : 2);
        QCOMPARE(pult1->KeyList.size(), yes ? 112 : 224);
        QCOMPARE(form->VlAkoHint, Byte(yes ? 1 : 0));
        QCOMPARE(form->APult->Pulty[1]->Klavesy[150]->IsUnconfigured(), yes);
        QCOMPARE(form->APult->Pulty[1]->Dosky[1]->Linky[2]->Klavesa, Byte(yes ? 255 : 150));
        // Either answer leaves no binding faults.
        QCOMPARE(BindingFaults(*form->APult), QStringList());
    }

    // Closing the dialog by its frame is a cancel: a smaller layout chosen
    // before it is dropped without the question, and no key is lost.
    void closedByFrameKeepsLayout()
    {
        // The same setup as capacityQuestion, with key 150 above one screen and bound.
        auto form = openProject([](TAPult &cfg) {
            TPult &p = *cfg.Pulty[1];
            p.Klavesy[150] = std::move(p.Klavesy[100]);
            p.Klavesy[100] = std::make_unique<TKlavesa>();
            p.Dosky[1]->Linky[2]->Klavesa = 150;
        });
        QVERIFY(form);
        const int result = settings(*form, [&](TNastav1 &d) {
            click(d.p1->Items[2]);
            d.op2->setValue(1);
            // Closing by the frame must return Rejected without any box.
            QVERIFY(d.close());
        });
        QCOMPARE(result, int(QDialog::Rejected));
        expectNoBoxes();
        QCOMPARE(form->PultTyp[0], Byte(1));
        QCOMPARE(form->PultScreens[1], Byte(2));
        QCOMPARE(form->APult->Pulty[0]->TypPultu, Byte(1));
        QCOMPARE(form->APult->Pulty[1]->PocetObrazoviek, Byte(2));
        QCOMPARE(form->APult->Pulty[1]->Klavesy[150]->MenoKlavesy, QStringLiteral("HLS Ťahač"));
        QCOMPARE(form->APult->Pulty[1]->Dosky[1]->Linky[2]->Klavesa, Byte(150));
    }

    // A console with a GSM-R key needs its function number: Enter cannot
    // pass a disabled OK, and a paste keeps 18 digits.
    void functionNumberGuardsOk()
    {
        // Board code 0x72 on key 50 gives console 0 a key of the kind that PultHasKindRKey checks.
        // The number is cleared so that OK starts disabled.
        auto form = openProject([](TAPult &cfg) {
            cfg.Pulty[0]->FNGSMR.clear();
            if (!cfg.Pulty[0]->Klavesy[50])
                cfg.Pulty[0]->Klavesy[50] = std::make_unique<TKlavesa>();
            cfg.Pulty[0]->Klavesy[50]->KodDosky = 0x72;
        });
        QVERIFY(form);
        QVERIFY(form->PultHasKindRKey(0));
        bool disabled = false, stillOpen = false;
        QString typed;
        const int result = settings(*form, [&](TNastav1 &d) {
            disabled = !d.BtnOK->isEnabled();
            d.eFunkcneCislo0->setFocus();
            // Return on the dialog must not accept it while OK is disabled.
            QTest::keyClick(&d, Qt::Key_Return);
            stillOpen = d.isVisible();
            // The letter and the dash must be dropped.
            QTest::keyClicks(d.eFunkcneCislo0, QStringLiteral("a-"));
            // Only digits are kept, at most 18. From "+421 2 1234 5678 9012 3456 7890" the first
            // 18 digits are 421212345678901234, and 567890 is cut off.
            d.eFunkcneCislo0->insert(QStringLiteral("+421 2 1234 5678 9012 3456 7890"));
            typed = d.eFunkcneCislo0->text();
            QVERIFY(d.BtnOK->isEnabled());
            // Return in the field now accepts the dialog.
            QTest::keyClick(d.eFunkcneCislo0, Qt::Key_Return);
        });
        QVERIFY(disabled);
        QVERIFY(stillOpen);
        QCOMPARE(typed, QStringLiteral("421212345678901234"));
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(form->APult->Pulty[0]->FNGSMR, typed);
    }

    // A DORST value outside the list selects its last item.
    void dorstModeClamped()
    {
        // Set in the saved project and again on the loaded one, so the dialog reads 3 whatever the
        // loader does with it.
        auto form = openProject([](TAPult &cfg) { cfg.RezimDORST = 3; });
        QVERIFY(form);
        form->APult->RezimDORST = 3;
        int index = -1;
        // The drive leaves the dialog open, so settings rejects it. That is why nothing is
        // written.
        settings(*form, [&](TNastav1 &d) { index = d.cbRezimDORST->currentIndex(); });
        QCOMPARE(index, 2);
        QCOMPARE(form->APult->RezimDORST, Byte(3)); // nothing chosen, nothing written
    }

    // Without a configuration: Cancel makes none; OK makes one with windows.
    void withoutConfiguration()
    {
        auto form = makeForm();
        bool systemShown = true;
        settings(*form, [&](TNastav1 &d) {
            // Without a configuration neither the system pane nor the function number pane may be
            // visible.
            systemShown = d.pSystemZP->isVisible() || d.pFunkcneCisla->isVisible();
            // Chosen and then cancelled, so no configuration may appear.
            click(d.p1->Items[1]);
            QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
        });
        QVERIFY(!systemShown);
        QVERIFY(!form->APult);
        QVERIFY(consoleWindows(*form).isEmpty());

        settings(*form, [&](TNastav1 &d) {
            click(d.p1->Items[1]);
            // Console 0 gets two screens. Console 1 gets the type of item 2 and keeps the spin's
            // starting value.
            d.op1->setValue(2);
            click(d.p2->Items[2]);
            QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        });
        QVERIFY(form->APult);
        QStringList windows;
        for (TMDIChild *w : consoleWindows(*form))
            windows << QStringLiteral("%1:%2/%3/%4").arg(w->objectName()).arg(w->ConsoleType).arg(w->Tag).arg(w->KeyList.size());
        windows.sort();
        QCOMPARE(windows, (QStringList{"Pult0:1/2/160", "Pult1:2/1/112"}));
        QCOMPARE(form->APult->Pulty[0]->TypPultu, Byte(1));
        QCOMPARE(form->ModifiedFlag, Byte(1));
        expectNoBoxes();
    }

    // Each step: console 0 type and screens, console 1 type and screens.
    void layoutChange_data()
    {
        // Each step holds console 0's type and screens, then console 1's. Type 0 means the console
        // has no window and no capacity.
        QTest::addColumn<QList<QList<int>>>("steps");
        QTest::addColumn<int>("pcScreens"); // console 0's screens in the project
        QTest::newRow("remove console 1") << QList<QList<int>>{{1, 3, 0, 1}} << 3;
        QTest::newRow("add console 1") << QList<QList<int>>{{1, 3, 0, 1}, {1, 3, 2, 2}} << 3;
        QTest::newRow("shrink PC") << QList<QList<int>>{{1, 1, 2, 2}} << 3;
        QTest::newRow("grow PC") << QList<QList<int>>{{1, 3, 2, 2}} << 1;
        QTest::newRow("shrink mechanical") << QList<QList<int>>{{1, 3, 2, 1}} << 3;
        QTest::newRow("PC to mechanical and back") << QList<QList<int>>{{2, 2, 2, 2}, {1, 3, 2, 2}} << 3;
        QTest::newRow("mechanical to PC") << QList<QList<int>>{{1, 3, 1, 1}} << 3;
    }
    void layoutChange()
    {
        QFETCH(QList<QList<int>>, steps);
        QFETCH(int, pcScreens);
        // The project's console 0 starts with pcScreens screens. With one screen it also gets a
        // named key at 100.
        auto form = openProject([pcScreens](TAPult &cfg) {
            cfg.Pulty[0]->PocetObrazoviek = Byte(pcScreens);
            if (pcScreens == 1) {
                cfg.Pulty[0]->Klavesy[100] = std::make_unique<TKlavesa>();
                cfg.Pulty[0]->Klavesy[100]->MenoKlavesy = QStringLiteral("Hore"); // above one screen
            }
        });
        QVERIFY(form);
        QCOMPARE(BindingFaults(*form->APult), QStringList());
        for (const QList<int> &step : steps) {
            // Yes answers any capacity question that a smaller layout raises.
            prompt_.Answer(TPrompt::Yes);
            settings(*form, [&](TNastav1 &d) {
                TTypeGroup *groups[2] = {d.p1, d.p2};
                QSpinBox *spins[2] = {d.op1, d.op2};
                for (int n = 0; n < 2; ++n) {
                    // Items are indexed by type, so step value 0 picks the group's first item.
                    click(groups[n]->Items[step[2 * n]]);
                    spins[n]->setValue(step[2 * n + 1]);
                }
                QTest::mouseClick(d.BtnOK, Qt::LeftButton);
            });
            QTest::qWait(0); // closed windows go
            TAPult &cfg = *form->APult;
            QCOMPARE(BindingFaults(cfg), QStringList());
            for (int n = 0; n < 2; ++n) {
                const TPult &p = *cfg.Pulty[n];
                QCOMPARE(int(p.TypPultu), step[2 * n]);
                QCOMPARE(int(p.PocetObrazoviek), step[2 * n + 1]);
                // Capacity is keys per screen for the type times the screens, capped at 224. A
                // type-0 console has none.
                const int perScreen = p.TypPultu == 1 ? form->KeysPerScreenPC : form->KeysPerScreenMech;
                const int capacity = p.TypPultu == 0 ? 0 : std::min(224, perScreen * p.PocetObrazoviek);
                QList<TMDIChild *> windows;
                for (TMDIChild *w : consoleWindows(*form))
                    if (w->ConsoleNo == n)
                        windows << w;
                QCOMPARE(windows.size(), p.TypPultu == 0 ? 0 : 1);
                // No configured key may remain at or above the capacity of a console that is
                // present.
                for (int k = capacity; k < KeyCount; ++k)
                    QVERIFY2(!p.Klavesy[k] || p.Klavesy[k]->IsUnconfigured() || p.TypPultu == 0,
                             qPrintable(QStringLiteral("console %1 key %2").arg(n).arg(k)));
                if (windows.isEmpty())
                    continue;
                TMDIChild *w = windows[0];
                QCOMPARE(int(w->ConsoleType), step[2 * n]);
                QCOMPARE(w->Tag, step[2 * n + 1]);
                QCOMPARE(int(w->KeyList.size()), capacity);
                // Each button's caption is the key's name, or empty when the slot holds no key.
                for (int k = 0; k < capacity; ++k)
                    QCOMPARE(w->GetButton(k)->Caption(), p.Klavesy[k] ? p.Klavesy[k]->MenoKlavesy : QString());
            }
        }
        // A console connected again takes over the other's boards.
        if (steps.size() == 2 && steps[0][2] == 0) {
            QVERIFY(form->APult->Pulty[1]->Dosky[0]);
            QCOMPARE(form->APult->Pulty[1]->Dosky[0]->CisloDosky, form->APult->Pulty[0]->Dosky[0]->CisloDosky);
        }
        // Growing a PC console gives keys above its old capacity their captions back.
        if (pcScreens == 1) {
            QCOMPARE(form->APult->Pulty[0]->Klavesy[100]->MenoKlavesy, QStringLiteral("Hore"));
            for (TMDIChild *w : consoleWindows(*form))
                if (w->ConsoleNo == 0)
                    QCOMPARE(w->GetButton(100)->Caption(), QStringLiteral("Hore"));
        }
    }
};

// Builds the application object and runs the private slots in order, calling init before each and
// cleanup after it.
QTEST_MAIN(TestSettingsDialog)
#include "test_dialog.moc"
