// The write and the erase against an in-process system: the requests byte for
// byte, the save prompt and the confirmation, the boards re-read, every
// acknowledgement code, silence, and the faults the dialogue must not have.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include "dialogue/dialogue.h"
#include "expected.h"
#include "minisystem.h"
#include "platform/timing.h"
#include "testhost.h"
#include "writeproject.h"

namespace
{

// Runs the dialogue's write and erase against TMiniSystem, an in-process system that records each
// frame it is sent and answers it, and compares the sent frames byte for byte with
// ExpectedWriteRequests. Writer wires the parts together. The dialogue sends through the system,
// and the system's filter lets a test replace or withhold the answer to a request by its index.
// The hooks record which consoles were converted and which side files were saved. The prompt gives
// scripted answers in order and records each box, so each test reads the course of the session
// from the boxes, the sent frames and the SessionFinished results. Time runs at the scale set in
// initTestCase, so watchdog periods pass quickly.
constexpr double Scale = 0.05; // watchdog tick 50 ms

const QString CRLF = QStringLiteral("\r\n");

// Language text n; boxes, status and log lines are compared against these texts.
QString Text(int n)
{
    return LoadStrDll(n);
}

// toUpper runs on the whole string, which leaves $ and H unchanged, so 171 gives " (171 [$ABH])".
QString Suffix(int code)
{
    return QStringLiteral(" (%1 [$%2H])").arg(code).arg(code, 2, 16, QLatin1Char('0')).toUpper();
}

// The error text of a negative acknowledgement; console: phase 4.
QString AckError(int code, bool console)
{
    // inner names the side with text 17 for a console or text 91 for the system, followed by the
    // code in the same decimal and hex form.
    const QString inner = QStringLiteral(" (") + Text(console ? 17 : 91) + QStringLiteral(" - ") +
                          QString::number(code) +
                          QStringLiteral(" [$%1H])").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    // Code 1 and any code from 4 up use the plain Suffix, with text 81/79 or 82/80. Code 2 uses
    // text 109. Code 3 uses text 110, followed by a three-item list and text 176.
    switch (code) {
    case 1:
        return Text(console ? 81 : 79) + Suffix(code);
    case 2:
        return Text(109) + inner;
    case 3:
        return Text(110) + inner + CRLF + CRLF + Text(83) + CRLF + QStringLiteral(" - ") + Text(173) + CRLF +
               QStringLiteral(" - ") + Text(174) + CRLF + QStringLiteral(" - ") + Text(175) + CRLF + CRLF +
               Text(176);
    default:
        return Text(console ? 82 : 80) + Suffix(code);
    }
}

// A fixture for one session. host and prompt are declared before d, so they exist when d is built
// from them. converted and sideFiles hold the console numbers the hooks saw, ends holds each
// SessionFinished result, and silent holds the indexes of requests that get no answer at all.
struct Writer {
    TTestHost host;
    TScriptPrompt prompt;
    TMiniSystem sys;
    TDialogue d{host, prompt};
    QList<int> converted;
    QList<int> sideFiles;
    QStringList sideFileNames;
    bool sideFileOk = true;
    QList<bool> ends;
    // Answers replaced by index of the request (0 = the first frame sent).
    QMap<int, QByteArray> replaced;
    QSet<int> silent;

    // types are the two consoles' types. The system, the host and the project are all built for
    // the same pair.
    explicit Writer(std::array<int, 2> types = {2, 2})
    {
        sys.dialogue = &d;
        sys.consoleTypes = {Byte(types[0]), Byte(types[1])};
        host.consoleTypes = sys.consoleTypes;
        d.SetLink(&sys);
        host.model = writeproject::MakeProject(types);
        host.projectName = QStringLiteral("/tmp/kelvara-write/project.orv");
        // Conversion succeeds and copies the project's console into the host's image, which the
        // expected tables assume.
        d.ModelToImageHook = [this](int console) {
            converted << console;
            writeproject::PutConsoleIntoImage(host.image, console);
            return true;
        };
        // Saving a side file returns sideFileOk, which a test can clear to make the save fail.
        d.SaveToPcHook = [this](int console, const QString &file) {
            sideFiles << console;
            sideFileNames << file;
            return sideFileOk;
        };
        sys.filter = [this](const QByteArray &, const QByteArray &a) {
            // The request being answered is the last one in sent, so its index is sent.size() - 1.
            const int index = int(sys.sent.size()) - 1;
            // An empty answer means nothing comes back, which leaves the dialogue waiting.
            if (silent.contains(index))
                return QByteArray();
            return replaced.value(index, a);
        };
        // Each session end is recorded, so a test can check that there was exactly one and how it
        // ended.
        QObject::connect(&d, &TDialogue::SessionFinished, [this](bool ok) { ends.append(ok); });
    }

    // Spins the event loop until the dialogue is idle and awaits no answer, or until ms have
    // passed. It returns false if the dialogue is still busy, which fails the calling QVERIFY.
    bool WaitIdle(int ms = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!(d.Idle() && d.AnswerAwaited == 0) && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Posted steps of an ended session run out.
        QCoreApplication::processEvents();
        return d.Idle();
    }
};

// The console tables of consoles 0 and 1, from which the expected console requests are built.
std::array<ConsoleTables, 2> Tables()
{
    return {writeproject::MakeConsoleTables(0), writeproject::MakeConsoleTables(1)};
}

// The last box of a clean write: text 71 and text 72. A session with a failed side file ends with
// text 71 alone.
QString Success()
{
    return Text(71) + QLatin1Char(' ') + Text(72);
}

// Returns the index of frame in list, searching from from, or -1. Tests start later in the list
// where the same frame, such as the system test, is sent more than once.
int IndexOf(const QList<QByteArray> &list, const QByteArray &frame, int from = 0)
{
    return int(list.indexOf(frame, from));
}

} // namespace

class TestWrite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(LoadProgramTexts());
        // The time scale is set once, before any dialogue starts a timer.
        platform::SetTimeScale(Scale);
    }

    void fullWrite_data()
    {
        QTest::addColumn<int>("feature");
        QTest::addColumn<int>("t0");
        QTest::addColumn<int>("t1");
        QTest::addColumn<int>("typDosiek");
        QTest::addColumn<int>("consoleVersion");
        // Features 13 to 15 with each mix of console types, where 2 is mechanical, 1 is PC and 0
        // is none, plus one row with board type 0 and one with console version 20.
        for (int feature : {13, 14, 15}) {
            QTest::addRow("f%d mech+mech", feature) << feature << 2 << 2 << 1 << 21;
            QTest::addRow("f%d pc+mech", feature) << feature << 1 << 2 << 1 << 21;
            QTest::addRow("f%d mech+pc", feature) << feature << 2 << 1 << 1 << 21;
            QTest::addRow("f%d mech+none", feature) << feature << 2 << 0 << 1 << 21;
        }
        QTest::newRow("boards of type 0: no UNI table") << 15 << 2 << 2 << 0 << 21;
        QTest::newRow("console version 20: no phone books") << 15 << 2 << 2 << 1 << 20;
    }

    void fullWrite()
    {
        QFETCH(int, feature);
        QFETCH(int, t0);
        QFETCH(int, t1);
        QFETCH(int, typDosiek);
        QFETCH(int, consoleVersion);
        Writer w({t0, t1});
        w.sys.feature = feature;
        w.sys.consoleVersion = consoleVersion;
        SystemTables sys = writeproject::ExpectedSystemTables({t0, t1});
        // For board type 0 the project's slots are emptied. The system answers with 32 copies of
        // one three-byte entry, and the expected boards table is 32 bytes of 0xFF.
        if (typDosiek == 0) {
            // No board the board-type list knows: TypDosiek stays as the project has it.
            w.host.model->TypDosiek = 0;
            for (TSlotEntry &slot : w.host.model->SlotyDosiek)
                slot = TSlotEntry{};
            w.sys.boards = QByteArray::fromHex("0000FF").repeated(32);
            sys.boards = QByteArray(32, char(0xFF));
        }
        w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle());

        WriteSetup s;
        s.feature = feature;
        s.types = {t0, t1};
        s.typDosiek = typDosiek;
        s.consoleVersion = consoleVersion;
        const QList<QByteArray> expected = ExpectedWriteRequests(s, Tables(), sys);
        QCOMPARE(w.sys.sent.size(), expected.size());
        // On a mismatch, both frames are shown by their first 12 bytes in hex.
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(w.sys.sent[i] == expected[i],
                     qPrintable(QStringLiteral("request %1: %2 instead of %3")
                                    .arg(i)
                                    .arg(QString::fromLatin1(w.sys.sent[i].left(12).toHex(' ')))
                                    .arg(QString::fromLatin1(expected[i].left(12).toHex(' ')))));

        // Confirmation, then success; each mechanical console asked in turn.
        QCOMPARE(w.prompt.texts(), (QStringList{Text(94), Success()}));
        QCOMPARE(w.prompt.asked[0].kind, TDialoguePrompt::Kind::Warning);
        // Both consoles are converted once at the start (0, then 1), and each mechanical console
        // is converted again when its turn comes. PC consoles get a side file instead of a
        // question.
        QList<int> asked, converted{0, 1}, sideFiles;
        for (int n = 0; n < 2; ++n) {
            const int type = n == 0 ? t0 : t1;
            if (type == 2) {
                asked << n;
                converted << n;
            }
            if (type == 1)
                sideFiles << n;
        }
        QList<int> consoles;
        // Every console question carries text 65 as its caption, and the questions come in console
        // order.
        for (const auto &c : w.prompt.consoleAsked) {
            consoles << c.console;
            QCOMPARE(c.caption, Text(65));
        }
        QCOMPARE(consoles, asked);
        QCOMPARE(w.converted, converted);
        QCOMPARE(w.sideFiles, sideFiles);
        // Side files are saved under the project's file name.
        for (const QString &name : w.sideFileNames)
            QCOMPARE(name, QStringLiteral("/tmp/kelvara-write/project.orv"));

        // One open for the whole session, boards re-read included.
        QCOMPARE(w.sys.opens, 1);
        QVERIFY(!w.sys.open);
        QCOMPARE(w.ends, QList<bool>{true});
        QVERIFY(w.host.model);
        // The re-read boards are stored in the project's DoskySystemu, so slot 1 holds T4W5 with
        // code 148.
        if (typDosiek == 1) {
            QCOMPARE(w.host.model->DoskySystemu[1].Meno, QStringLiteral("T4W5"));
            QCOMPARE(w.host.model->DoskySystemu[1].Kod, Byte(148));
        }
        // At the end the user interface is unlocked and the status shows text 71.
        QCOMPARE(w.d.UserInterfaceUnlocked, Byte(1));
        QCOMPARE(w.host.status, Text(71));
        QCOMPARE(w.d.SessionCounter, std::int64_t(2)); // the boards re-read and the write
    }

    // Every acknowledgement code at every kind of step: 1 asks to wait (OK,
    // then 0 comes), the errors show their text at once; Retry sends the
    // same request again and the write goes on, OK ends it keeping the project.
    void acknowledgementCodes_data()
    {
        QTest::addColumn<QByteArray>("request"); // the request answered with the code
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("console");
        QTest::addColumn<int>("answer"); // to the error box
        // The frames come from several steps: console 0's key-to-line table, console 1's lamps,
        // the line flags, console 1's key names and the second half of console 0's phone book.
        // Each is tried with codes 2, 3 and 5, answered by Retry or OK.
        const QByteArray keyToLine = Req(0x06, 0, writeproject::MakeConsoleTables(0).keyToLine);
        const QByteArray lamps1 = Req(0x07, 1, writeproject::MakeConsoleTables(1).lineToLamp);
        const QByteArray flags =
            Req(0x10, 0,
                QByteArray::fromHex("0000E70001E0") + writeproject::ExpectedSystemTables({2, 2}).lineFlags);
        const QByteArray names1 = Req(0x84, 1, writeproject::MakeConsoleTables(1).keyNames);
        const QByteArray book0 = Req(0x8B, 0, writeproject::MakeConsoleTables(0).phoneBook.mid(8192));
        for (int code : {2, 3, 5}) {
            QTest::addRow("key-to-line %d retry", code)
                << keyToLine << code << false << int(TDialoguePrompt::Retry);
            QTest::addRow("key-to-line %d ok", code)
                << keyToLine << code << false << int(TDialoguePrompt::Ok);
            QTest::addRow("console 1 lamps %d retry", code)
                << lamps1 << code << false << int(TDialoguePrompt::Retry);
            QTest::addRow("line flags %d ok", code) << flags << code << false << int(TDialoguePrompt::Ok);
            QTest::addRow("key names 1 %d retry", code)
                << names1 << code << true << int(TDialoguePrompt::Retry);
            QTest::addRow("phone book 0 %d ok", code) << book0 << code << true << int(TDialoguePrompt::Ok);
        }
        QTest::newRow("system test 2 retry") << Req(0x00, 0) << 2 << false << int(TDialoguePrompt::Retry);
        QTest::newRow("system test 5 ok") << Req(0x00, 0) << 5 << false << int(TDialoguePrompt::Ok);
        // Req(0x00, 1) is the console phase's test, so it gets the console acknowledgement.
        QTest::newRow("console system test 5 retry")
            << Req(0x00, 1) << 5 << true << int(TDialoguePrompt::Retry);
        QTest::newRow("console test 2 ok") << Req(0x80, 0) << 2 << true << int(TDialoguePrompt::Ok);
        QTest::newRow("console test 3 retry") << Req(0x80, 1) << 3 << true << int(TDialoguePrompt::Retry);
    }

    void acknowledgementCodes()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, code);
        QFETCH(bool, console);
        QFETCH(int, answer);
        Writer w;
        const QList<QByteArray> expected =
            ExpectedWriteRequests(WriteSetup{}, Tables(), writeproject::ExpectedSystemTables({2, 2}));
        // The phase's own request: a system test of phase 2 comes after the boards re-read.
        const int at = IndexOf(expected, request, request == Req(0x00, 0) ? 2 : 0);
        QVERIFY(at >= 0);
        // The acknowledgement is 0x87 in the console phase and 0x0A otherwise. It carries the
        // request's console byte and the code under test.
        w.replaced[at] = TMiniSystem::Ack(console ? 0x87 : 0x0A, request[2], Byte(code));
        // The first answer is OK to the confirmation; the second is the answer to the error box.
        w.prompt.answers << TDialoguePrompt::Ok << answer;
        w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle());

        const QString error = AckError(code, console);
        QCOMPARE(w.prompt.texts().value(1), error);
        QCOMPARE(w.prompt.asked.value(1).kind, TDialoguePrompt::Kind::Error);
        // The error box offers OK and Retry, and its text is logged with the prefix 1:.
        QCOMPARE(w.prompt.asked.value(1).buttons,
                 TDialoguePrompt::Bit(TDialoguePrompt::Ok) | TDialoguePrompt::Bit(TDialoguePrompt::Retry));
        QVERIFY(w.host.log.contains(QStringLiteral("1: ") + error));
        QVERIFY(w.host.model);
        QVERIFY(!w.sys.open);
        // Retry sends the same frame once more, right after the failed one, and the write
        // completes. OK sends nothing more, ends the session with false and puts text 61 and the
        // error into the status.
        if (answer == TDialoguePrompt::Retry) {
            QList<QByteArray> again = expected;
            again.insert(at + 1, request);
            QCOMPARE(w.sys.sent, again);
            QCOMPARE(w.prompt.texts().size(), 3);
            QCOMPARE(w.prompt.texts().value(2), Success());
            QCOMPARE(w.ends, QList<bool>{true});
        } else {
            QCOMPARE(w.sys.sent, expected.mid(0, at + 1));
            QCOMPARE(w.prompt.texts().size(), 2);
            QCOMPARE(w.ends, QList<bool>{false});
            QCOMPARE(w.host.status, Text(61) + QStringLiteral(" - ") + error);
        }
    }

    // Code 1: the device asks to wait; OK waits, and the 0 that follows lets
    // the write go on without sending anything twice.
    void busyThenWritten_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("console");
        QTest::newRow("key-to-subscriber")
            << Req(0x08, 0, writeproject::MakeConsoleTables(0).keyToSubscriber) << false;
        QTest::newRow("key records 1") << Req(0x85, 1, writeproject::MakeConsoleTables(1).keyRecords) << true;
    }

    void busyThenWritten()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, console);
        Writer w;
        const QList<QByteArray> expected =
            ExpectedWriteRequests(WriteSetup{}, Tables(), writeproject::ExpectedSystemTables({2, 2}));
        const int at = IndexOf(expected, request);
        const Byte ack = console ? 0x87 : 0x0A;
        // This filter replaces the Writer's, so only the request at index at gets the busy answer.
        w.sys.filter = [&w, at, ack, request](const QByteArray &, const QByteArray &a) {
            if (int(w.sys.sent.size()) - 1 != at)
                return a;
            // The real acknowledgement a little later.
            TDialogue *d = &w.d;
            // The code 0 answer reaches the dialogue through WMAnswer after a scaled 3000 ms.
            QTimer::singleShot(platform::ScaledInterval(3000), d,
                               [d, ack, request] { d->WMAnswer(TMiniSystem::Ack(ack, request[2], 0), 1); });
            return TMiniSystem::Ack(ack, request[2], 1);
        };
        w.prompt.answers << TDialoguePrompt::Ok << TDialoguePrompt::Ok;
        w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle());
        // The wait question is the code 1 text followed by texts 59 and 60. It is shown as a
        // warning and logged with the prefix 0: and the answer mrOK.
        const QString question = AckError(1, console) + CRLF + Text(59) + CRLF + Text(60);
        QCOMPARE(w.prompt.texts(), (QStringList{Text(94), question, Success()}));
        QCOMPARE(w.prompt.asked[1].kind, TDialoguePrompt::Kind::Warning);
        QVERIFY(w.host.log.contains(QStringLiteral("0: ") + question + CRLF + QStringLiteral("mrOK")));
        // Nothing is sent twice, because the code 0 answer alone lets the write go on.
        QCOMPARE(w.sys.sent, expected);
        QCOMPARE(w.ends, QList<bool>{true});
    }

    // The 0 comes while the question is still open: taken after OK, at once.
    void writtenWhileTheQuestionIsOpen()
    {
        Writer w;
        const QByteArray request = Req(0x07, 0, writeproject::MakeConsoleTables(0).lineToLamp);
        const QList<QByteArray> expected =
            ExpectedWriteRequests(WriteSetup{}, Tables(), writeproject::ExpectedSystemTables({2, 2}));
        const int at = IndexOf(expected, request);
        w.replaced[at] = TMiniSystem::Ack(0x0A, 0, 1);
        // whileOpen runs while a box is shown. When the box is the system's code 1 text, the code
        // 0 answer reaches the dialogue before the user answers.
        w.prompt.whileOpen = [&w](const QString &text) {
            if (text.startsWith(Text(79)))
                w.d.WMAnswer(TMiniSystem::Ack(0x0A, 0, 0), 1);
        };
        w.prompt.answers << TDialoguePrompt::Ok << TDialoguePrompt::Ok;
        w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle());
        // Taken at once: no second question after a watchdog period.
        QCOMPARE(w.prompt.texts().size(), 3);
        QCOMPARE(w.prompt.texts()[2], Success());
        QCOMPARE(w.sys.sent, expected);
    }

    // No answer: the watchdog's box; Retry sends the request again, OK ends
    // the write keeping the project.
    void silence_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("console");
        QTest::addColumn<int>("answer");
        const QByteArray uni1 = Req(0x09, 0, writeproject::MakeConsoleTables(1).uni);
        const QByteArray records0 = Req(0x85, 0, writeproject::MakeConsoleTables(0).keyRecords);
        // Each request gets no answer, once with Retry and once with OK in the box that follows.
        for (int answer : {int(TDialoguePrompt::Retry), int(TDialoguePrompt::Ok)}) {
            const char *how = answer == TDialoguePrompt::Retry ? "retry" : "ok";
            QTest::addRow("system test %s", how) << Req(0x00, 0) << false << answer;
            QTest::addRow("console 1 UNI %s", how) << uni1 << false << answer;
            QTest::addRow("console test %s", how) << Req(0x80, 1) << true << answer;
            QTest::addRow("key records %s", how) << records0 << true << answer;
        }
    }

    void silence()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, console);
        QFETCH(int, answer);
        Writer w;
        const QList<QByteArray> expected =
            ExpectedWriteRequests(WriteSetup{}, Tables(), writeproject::ExpectedSystemTables({2, 2}));
        // The search starts from index 2 for the system test, as in acknowledgementCodes.
        const int at = IndexOf(expected, request, request == Req(0x00, 0) ? 2 : 0);
        w.silent << at;
        w.prompt.answers << TDialoguePrompt::Ok << answer;
        w.d.WriteConfigClick();
        // A longer limit, because the session has to sit through a watchdog period before the box
        // appears.
        QVERIFY(w.WaitIdle(60000));
        const QString box = w.prompt.texts().value(1);
        QVERIFY(box.startsWith(Text(61)));
        // The box starts with text 61 and contains text 114 only for a console-phase request.
        QCOMPARE(box.contains(Text(114)), console);
        QVERIFY(w.host.model);
        if (answer == TDialoguePrompt::Retry) {
            QList<QByteArray> again = expected;
            again.insert(at + 1, request);
            QCOMPARE(w.sys.sent, again);
            QCOMPARE(w.prompt.texts().value(2), Success());
            QCOMPARE(w.ends, QList<bool>{true});
        } else {
            QCOMPARE(w.sys.sent, expected.mid(0, at + 1));
            QCOMPARE(w.ends, QList<bool>{false});
            QCOMPARE(w.host.status, Text(61));
        }
        QVERIFY(!w.sys.open);
    }

    // OK in the box when the first phone-book half was lost: the console's
    // phone book is given up and the next console is written at once.
    void phoneBookGivenUpGoesOnWithTheNextConsole()
    {
        Writer w;
        const QList<QByteArray> expected =
            ExpectedWriteRequests(WriteSetup{}, Tables(), writeproject::ExpectedSystemTables({2, 2}));
        // The first 8192 bytes of console 0's phone book get no answer. After OK, only the frame
        // at at + 1 is missing from what is sent.
        const QByteArray book = Req(0x8A, 0, writeproject::MakeConsoleTables(0).phoneBook.left(8192));
        const int at = IndexOf(expected, book);
        w.silent << at;
        w.prompt.answers << TDialoguePrompt::Ok << TDialoguePrompt::Ok;
        w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle(60000));
        QList<QByteArray> sent = expected;
        sent.removeAt(at + 1); // the second half of console 0
        QCOMPARE(w.sys.sent, sent);
        QCOMPARE(w.prompt.texts().size(), 3);
        QVERIFY(w.prompt.texts()[1].startsWith(Text(61)));
        QCOMPARE(w.prompt.texts()[2], Success());
        QCOMPARE(w.ends, QList<bool>{true});
    }

    // A project with unsaved changes is never written: the save prompt, and
    // the write only when the project is saved afterwards.
    void modifiedProjectIsNeverWritten_data()
    {
        // choice is the answer to the host's save prompt: 2 cancels, while 1 and 4 try a save.
        // saveSucceeds decides whether that save works, and only a successful save lets the write
        // run.
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("written");
        QTest::newRow("cancel") << 2 << false << false;
        QTest::newRow("save refused") << 1 << false << false;
        QTest::newRow("save under the current name refused") << 4 << false << false;
        QTest::newRow("saved") << 1 << true << true;
        QTest::newRow("saved under the current name") << 4 << true << true;
    }

    void modifiedProjectIsNeverWritten()
    {
        QFETCH(int, choice);
        QFETCH(bool, saved);
        QFETCH(bool, written);
        Writer w;
        w.host.modified = true;
        w.host.saveChoice = choice;
        w.host.saveSucceeds = saved;
        w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle());
        QCOMPARE(w.host.savePrompts, 1);
        // A cancel saves nothing; any other choice tries the chosen save once.
        QCOMPARE(w.host.saves, choice == 2 ? QList<int>{} : QList<int>{choice});
        if (written) {
            QCOMPARE(w.prompt.texts(), (QStringList{Text(94), Success()}));
            QCOMPARE(w.ends, QList<bool>{true});
        } else {
            QVERIFY(w.prompt.asked.isEmpty()); // not even the confirmation
            QVERIFY(w.sys.sent.isEmpty());
            QCOMPARE(w.sys.opens, 0);
            QVERIFY(w.ends.isEmpty());
        }
        QCOMPARE(w.d.UserInterfaceUnlocked, Byte(1));
        QVERIFY(w.d.Idle());
    }

    // Changed while its boards were read: not written either.
    void changedDuringTheBoardsReReadIsNotWritten()
    {
        Writer w;
        // The project is marked modified when the boards read (0x01) goes out. The session then
        // stops after the test and the boards read, and it ends with false.
        w.sys.filter = [&w](const QByteArray &r, const QByteArray &a) {
            if (Byte(r[0]) == 0x01)
                w.host.modified = true;
            return a;
        };
        w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle());
        QCOMPARE(w.sys.sent, (QList<QByteArray>{Req(0x00, 0), Req(0x01, 0)}));
        QCOMPARE(w.ends, QList<bool>{false});
        QVERIFY(w.host.model);
        QVERIFY(!w.sys.open);
        QCOMPARE(w.d.UserInterfaceUnlocked, Byte(1));
    }

    void confirmationCancelled()
    {
        Writer w;
        // Cancel at the confirmation opens no port and sends nothing.
        w.prompt.answers << TDialoguePrompt::Cancel;
        w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle());
        QCOMPARE(w.prompt.texts(), QStringList{Text(94)});
        QVERIFY(w.sys.sent.isEmpty());
        QCOMPARE(w.sys.opens, 0);
        QCOMPARE(w.d.UserInterfaceUnlocked, Byte(1));
    }

    // The boards of the system against the project's.
    void boardCheck_data()
    {
        QTest::addColumn<QString>("slot1");     // the project's board in slot 1
        QTest::addColumn<bool>("removeSlot16"); // the system has no board in slot 16
        QTest::addColumn<int>("answer");        // to the question about missing boards
        QTest::addColumn<bool>("written");
        QTest::newRow("differs") << QStringLiteral("TUL10") << false << 0 << false;
        QTest::newRow("differs and missing") << QStringLiteral("TUL10") << true << 0 << false;
        QTest::newRow("missing, yes") << QStringLiteral("T4W5") << true << int(TDialoguePrompt::Yes) << true;
        QTest::newRow("missing, no") << QStringLiteral("T4W5") << true << int(TDialoguePrompt::No) << false;
    }

    void boardCheck()
    {
        QFETCH(QString, slot1);
        QFETCH(bool, removeSlot16);
        QFETCH(int, answer);
        QFETCH(bool, written);
        Writer w;
        // Naming slot 1 TUL10 makes the project differ from the system's T4W5 in that slot.
        w.host.model->SlotyDosiek[1].Meno = slot1;
        // Replaces the three bytes of slot 16 in the system's boards answer, so the system has no
        // board there.
        if (removeSlot16)
            w.sys.boards.replace(16 * 3, 3, QByteArray::fromHex("FE00FF"));
        w.prompt.answers << TDialoguePrompt::Ok;
        if (answer)
            w.prompt.answers << answer;
        w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle());
        const QString box = w.prompt.texts().value(1);
        // A difference gives box 135, which ends with text 139, has only an OK button and adds a
        // memo1 line. A missing slot alone gives box 136, with the slot's position and text 137,
        // answered by Yes or No.
        if (slot1 != QStringLiteral("T4W5")) {
            QVERIFY(box.startsWith(Text(135)));
            QVERIFY(box.endsWith(Text(139)));
            QVERIFY(w.host.memo1.contains(LinePosName(1) +
                                          QStringLiteral("[povodna=TUL10, v systeme=T4W5=$94]")));
            QCOMPARE(w.prompt.asked[1].buttons, TDialoguePrompt::Bit(TDialoguePrompt::Ok));
        } else {
            QCOMPARE(box, Text(136) + CRLF + Text(134) + QStringLiteral(": ") + LinePosName(16) + CRLF +
                              Text(137));
        }
        // If the write goes ahead, the whole write follows; otherwise only the test and the boards
        // read were sent.
        if (written) {
            QCOMPARE(w.sys.sent.size(),
                     ExpectedWriteRequests(WriteSetup{}, Tables(), writeproject::ExpectedSystemTables({2, 2}))
                         .size());
            QCOMPARE(w.ends, QList<bool>{true});
        } else {
            QCOMPARE(w.sys.sent, (QList<QByteArray>{Req(0x00, 0), Req(0x01, 0)}));
            QCOMPARE(w.ends, QList<bool>{false});
            QVERIFY(w.host.model);
            QVERIFY(!w.sys.open);
        }
        QCOMPARE(w.d.UserInterfaceUnlocked, Byte(1));
    }

    // A frame the link does not take: the box, then the watchdog's Retry sends it.
    void frameNotTakenIsSentOnRetry()
    {
        Writer w;
        w.sys.filter = [&w](const QByteArray &r, const QByteArray &a) {
            // refusals is set while console 0's 0x06 frame is being answered, so the system
            // refuses the frame after it.
            if (Byte(r[0]) == 0x06 && r[2] == 0)
                w.sys.refusals = 1; // the next frame, the lamps of console 0
            return a;
        };
        // The answers go to the confirmation, to the not-sent box, and then Retry in the
        // watchdog's box.
        w.prompt.answers << TDialoguePrompt::Ok << TDialoguePrompt::Ok << TDialoguePrompt::Retry;
        w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle());
        const QStringList boxes = w.prompt.texts();
        QCOMPARE(boxes.size(), 4);
        QCOMPARE(boxes[1], QStringLiteral("Data was not send. Try again."));
        QVERIFY(boxes[2].startsWith(Text(61)));
        QCOMPARE(boxes[3], Success());
        // The refused frame ends up sent once, so the list matches a plain write.
        QCOMPARE(w.sys.sent,
                 ExpectedWriteRequests(WriteSetup{}, Tables(), writeproject::ExpectedSystemTables({2, 2})));
        QCOMPARE(w.ends, QList<bool>{true});
    }

    // The boards cannot be read: the write ends once, keeping the project.
    void boardsReReadFails()
    {
        Writer w;
        // The boards read gets no answer. The session ends after one watchdog box, answered with
        // OK, and leaves BoardsReadState at 2.
        w.sys.filter = [](const QByteArray &r, const QByteArray &a) {
            return Byte(r[0]) == 0x01 ? QByteArray() : a;
        };
        w.prompt.answers << TDialoguePrompt::Ok << TDialoguePrompt::Ok;
        w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle());
        QCOMPARE(w.sys.sent, (QList<QByteArray>{Req(0x00, 0), Req(0x01, 0)}));
        QCOMPARE(w.prompt.texts().size(), 2);
        QVERIFY(w.prompt.texts()[1].startsWith(Text(61)));
        QCOMPARE(w.ends, QList<bool>{false});
        QVERIFY(w.host.model);
        QCOMPARE(w.d.BoardsReadState, Byte(2));
        QVERIFY(!w.sys.open);
        QCOMPARE(w.d.UserInterfaceUnlocked, Byte(1));
    }

    void portThatCannotOpen()
    {
        Writer w;
        // The port fails to open. The box after the confirmation shows text 143 and COM 4.
        w.sys.openFails = true;
        w.d.ComNumber = 4;
        w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle());
        // The port's reason follows the number.
        QCOMPARE(w.prompt.texts(), (QStringList{Text(94), Text(143) + QStringLiteral(" (COM 4)\r\nno such port")}));
        QVERIFY(w.sys.sent.isEmpty());
        QVERIFY(w.host.model);
        QCOMPARE(w.d.UserInterfaceUnlocked, Byte(1));
    }

    // Without the conversion nothing is written after the system test.
    void writeWithoutConversionWritesNothing()
    {
        Writer w;
        // With no conversion hook, the session stops after the second system test, and the status
        // starts with text 139.
        w.d.ModelToImageHook = nullptr;
        w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle());
        QCOMPARE(w.sys.sent, (QList<QByteArray>{Req(0x00, 0), Req(0x01, 0), Req(0x00, 0)}));
        QCOMPARE(w.ends, QList<bool>{false});
        QVERIFY(w.host.model);
        QVERIFY(w.host.status.startsWith(Text(139)));
    }

    // A PC console's side file that cannot be written: the write goes on,
    // and ends without "without errors".
    void sideFileFailureIsNoCleanSuccess()
    {
        Writer w({1, 2});
        // Console 0 is a PC console whose side file fails. The write still finishes and reports
        // true, but the last box lacks text 72.
        w.sideFileOk = false;
        w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle());
        QCOMPARE(w.prompt.texts(), (QStringList{Text(94), Text(71)}));
        QCOMPARE(w.sideFiles, QList<int>{0});
        QCOMPARE(w.ends, QList<bool>{true});
    }

    // Erase: empty tables to every mechanical console, however full the image
    // was and whatever a PC console's side file put into it on the way.
    void erase_data()
    {
        QTest::addColumn<int>("t0");
        QTest::addColumn<int>("t1");
        QTest::newRow("mech+mech") << 2 << 2;
        QTest::newRow("pc+mech") << 1 << 2;
        QTest::newRow("mech+none") << 2 << 0;
    }

    void erase()
    {
        QFETCH(int, t0);
        QFETCH(int, t1);
        Writer w({t0, t1});
        // Console 1's tables are put into the image first, so an erase that sent the image would
        // show them.
        writeproject::PutConsoleIntoImage(w.host.image, 1);
        // Saving a PC console's side files converts it into the image.
        w.d.SaveToPcHook = [&w](int console, const QString &) {
            w.sideFiles << console;
            writeproject::PutConsoleIntoImage(w.host.image, console);
            return true;
        };
        w.d.VymazatPultClick();
        QVERIFY(w.WaitIdle());
        // The erase sends 8192 spaces of key names, 8192 bytes of 0xFF key records and 16384 bytes
        // of 0xFF phone book. The other tables keep ConsoleTables' defaults.
        ConsoleTables empty;
        empty.keyNames = QByteArray(8192, ' ');
        empty.keyRecords = QByteArray(8192, char(0xFF));
        empty.phoneBook = QByteArray(16384, char(0xFF));
        QList<QByteArray> expected;
        QList<int> asked;
        // Only mechanical consoles are written and asked about, in console order.
        for (int n = 0; n < 2; ++n)
            if ((n == 0 ? t0 : t1) == 2) {
                expected << ExpectedConsoleWrite(WriteSetup{}, empty, n);
                asked << n;
            }
        QCOMPARE(w.sys.sent, expected);
        // The erase converts nothing, asks for no confirmation and shows only the success box.
        // EraseFlag is back at 0 at the end.
        QVERIFY(w.converted.isEmpty());
        QCOMPARE(w.sideFiles, t0 == 1 ? QList<int>{0} : QList<int>{});
        QList<int> consoles;
        for (const auto &c : w.prompt.consoleAsked)
            consoles << c.console;
        QCOMPARE(consoles, asked);
        QCOMPARE(w.prompt.texts(), QStringList{Success()});
        QCOMPARE(w.sys.opens, 1);
        QVERIFY(!w.sys.open);
        QCOMPARE(w.d.EraseFlag, Byte(0));
        QCOMPARE(w.ends, QList<bool>{true});
    }

    // Stop at the console question: nothing more is written.
    void consoleQuestionStopsTheWrite()
    {
        Writer w;
        // The first console question is answered with false.
        w.prompt.consoleAnswers << std::pair<bool, Byte>{false, 0};
        w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle());
        const QList<QByteArray> expected =
            ExpectedWriteRequests(WriteSetup{}, Tables(), writeproject::ExpectedSystemTables({2, 2}));
        // The sent frames stop just before the first system test found from index 3, and the
        // session still ends with true.
        QCOMPARE(w.sys.sent, expected.mid(0, IndexOf(expected, Req(0x00, 0), 3)));
        QCOMPARE(w.prompt.consoleAsked.size(), 1);
        QCOMPARE(w.ends, QList<bool>{true});
    }

    // The port fails on its own: the running dialogue ends with the port's
    // message, the project stays unless a read was building it, and the next
    // operation opens the port afresh.
    void portFailure_data()
    {
        QTest::addColumn<int>("command"); // 0 read, 1 boards only, 2 write, 3 time keeper
        QTest::addColumn<int>("request"); // failing after this many requests
        QTest::addColumn<bool>("modelKept");
        QTest::newRow("read") << 0 << 4 << false;
        QTest::newRow("boards only") << 1 << 1 << true;
        QTest::newRow("boards re-read of a write") << 2 << 1 << true;
        QTest::newRow("write") << 2 << 6 << true;
        QTest::newRow("console write") << 2 << 18 << true;
        QTest::newRow("time keeper") << 3 << 1 << true;
    }

    void portFailure()
    {
        QFETCH(int, command);
        QFETCH(int, request);
        QFETCH(bool, modelKept);
        Writer w;
        const QString message = QStringLiteral("COM1 (/dev/ttyUSB0): input/output error.");
        // When the request-th frame goes out it gets no answer, and PortFailed is posted to run
        // next in the event loop.
        w.sys.filter = [&w, request, message](const QByteArray &, const QByteArray &a) {
            if (int(w.sys.sent.size()) == request) {
                TDialogue *d = &w.d;
                QTimer::singleShot(0, d, [d, message] { d->PortFailed(message); });
                return QByteArray();
            }
            return a;
        };
        switch (command) {
        case 0:
            // A read builds the model, so the model is removed first, and a failure leaves none.
            w.host.model.reset();
            w.d.ReadConfigClick();
            break;
        case 1:
            w.d.DoskySBClick();
            break;
        case 2:
            w.d.WriteConfigClick();
            break;
        default:
            w.d.bbTimeKeeperClick();
            break;
        }
        QVERIFY(w.WaitIdle());
        QCOMPARE(w.sys.sent.size(), request);
        // The box is text 61, an empty line and the port's message, and it is shown once. The
        // status joins text 61 and the message.
        const QString box = Text(61) + CRLF + CRLF + message;
        QVERIFY2(w.prompt.texts().contains(box), qPrintable(w.prompt.texts().join(QStringLiteral(" | "))));
        QCOMPARE(w.prompt.texts().count(box), 1);
        QCOMPARE(w.host.model != nullptr, modelKept);
        QCOMPARE(w.ends, QList<bool>{false});
        QCOMPARE(w.host.status, Text(61) + QStringLiteral(" - ") + message);
        QVERIFY(!w.sys.open);
        QCOMPARE(w.d.UserInterfaceUnlocked, Byte(1));
        QVERIFY(w.host.log.contains(QStringLiteral("1: ") + message));

        // The next operation opens the port again.
        const int opens = w.sys.opens;
        // With the filter cleared, a boards-only read has to open the port one more time and
        // succeed.
        w.sys.filter = nullptr;
        if (!w.host.model)
            w.host.model = writeproject::MakeProject({2, 2});
        w.d.DoskySBClick();
        QVERIFY(w.WaitIdle());
        QCOMPARE(w.sys.opens, opens + 1);
        QCOMPARE(w.ends.last(), true);
    }

    // The port fails while the watchdog's box is open: no second box.
    void portFailureUnderABoxStacksNoBox()
    {
        Writer w;
        // Request 2, the phase 2 system test, gets no answer, so the watchdog's box opens. The
        // port fails while that box is open, and the Retry chosen there sends nothing.
        w.silent << 2;
        w.prompt.whileOpen = [&w](const QString &text) {
            if (text.startsWith(Text(61)))
                w.d.PortFailed(QStringLiteral("COM1 (/dev/ttyUSB0): gone"));
        };
        w.prompt.answers << TDialoguePrompt::Ok << TDialoguePrompt::Retry;
        w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle());
        QCOMPARE(w.prompt.texts().size(), 2);
        QCOMPARE(w.sys.sent.size(), 3); // no Retry after the port has gone
        QCOMPARE(w.ends, QList<bool>{false});
        QVERIFY(w.host.model);
    }

    // A board-error box left open: the watchdog stays quiet behind it, so no
    // second box and one abort only.
    void boardErrorBoxStopsTheWatchdog_data()
    {
        QTest::addColumn<int>("command"); // 0 read, 1 boards only, 2 write
        QTest::addColumn<QByteArray>("boards");
        QTest::addColumn<int>("text");
        // Ten copies of a three-byte entry, followed by either one extra byte or a further entry.
        // Each variant raises its own text.
        const QByteArray ten = QByteArray::fromHex("0000FF").repeated(10);
        const struct {
            const char *name;
            QByteArray boards;
            int text;
        } errors[] = {
            {"length", ten + QByteArray::fromHex("00"), 58},
            {"invalid slot", ten + QByteArray::fromHex("00E047"), 127},
            {"unknown code", ten + QByteArray::fromHex("002033"), 129},
        };
        const char *const commands[] = {"read", "boards only", "write"};
        for (int c = 0; c < 3; ++c)
            for (const auto &e : errors)
                QTest::addRow("%s, %s", commands[c], e.name) << c << e.boards << e.text;
    }

    void boardErrorBoxStopsTheWatchdog()
    {
        QFETCH(int, command);
        QFETCH(QByteArray, boards);
        QFETCH(int, text);
        Writer w;
        w.sys.boards = boards;
        // Keeps the board-error box open for a scaled 25000 ms while events keep running, so any
        // running watchdog timer would fire.
        w.prompt.whileOpen = [text](const QString &shown) {
            if (!shown.startsWith(Text(text)))
                return;
            // Longer than the watchdog's limit at the boards step.
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < platform::ScaledInterval(25000))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        };
        if (command == 0) {
            w.host.model.reset();
            w.d.ReadConfigClick();
        } else if (command == 1) {
            w.d.DoskySBClick();
        } else {
            // For a write, the confirmation's answer is queued before the click, which comes after
            // this branch.
            w.prompt.answers << TDialoguePrompt::Ok;
        }
        if (command == 2)
            w.d.WriteConfigClick();
        QVERIFY(w.WaitIdle());
        QStringList boxes = w.prompt.texts();
        if (command == 2)
            boxes.removeFirst(); // the confirmation
        // Exactly one box, and two frames sent: the test and the boards read. The read leaves no
        // model; the other commands keep theirs.
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith(Text(text)), qPrintable(boxes[0]));
        QCOMPARE(w.ends, QList<bool>{false});
        QCOMPARE(w.host.model != nullptr, command != 0);
        QCOMPARE(w.sys.sent.size(), 2);
    }

    // A short table answer that passes the length test: the rest of the table
    // holds no bytes of the console read before it.
    void shortTableAnswerLeavesNoEarlierBytes()
    {
        Writer w;
        w.host.model.reset();
        QList<TConversion> seen;
        // The read runs on an empty model, and RecordConversions collects the image of each
        // console that the read converts.
        RecordConversions(w.d, w.host, seen);
        // Console 1's answers to 0x02, 0x05, 0x81 and 0x82 are rebuilt without their last three
        // data bytes: mid(5, size - 8) drops the five header bytes and the tail.
        w.sys.filter = [](const QByteArray &r, const QByteArray &a) {
            const Byte cmd = Byte(r[0]);
            if (Byte(r[2]) == 1 && (cmd == 0x02 || cmd == 0x05 || cmd == 0x81 || cmd == 0x82))
                return Frame(cmd, 1, a.mid(5, a.size() - 5 - 3));
            return a;
        };
        w.d.ReadConfigClick();
        QVERIFY(w.WaitIdle());
        // Two conversions, console 0's and then console 1's, and each must parse.
        QCOMPARE(seen.size(), 2);
        TSystemImage first, second;
        QCOMPARE(first.FromBytes(seen[0].image), RecordResult::Ok);
        QCOMPARE(second.FromBytes(seen[1].image), RecordResult::Ok);
        // Console 0's key-to-line table is full to the end, so 0xFF in console 1's last three
        // entries cannot come from console 0's bytes.
        for (int i = 253; i < 256; ++i) {
            QVERIFY(first.KeyToLine(i) != 0xFF); // console 0's table reaches the end
            QCOMPARE(second.KeyToLine(i), Byte(0xFF));
        }
        // 1037 bytes: 129 whole entries, the last one empty.
        for (Byte b : second.UniEntry(129))
            QCOMPARE(b, Byte(0xFF));
        // The shortened key names and key records end as a blank name and a record with 0x01
        // first, 0x07 at byte 29 and 0xFF at the other checked bytes.
        QCOMPARE(second.KeyNameBytes(255), QByteArray(32, ' '));
        const auto record = second.KeyRecord(255);
        QCOMPARE(record[0], Byte(0x01));
        QCOMPARE(record[29], Byte(0x07));
        for (int i : {1, 2, 28, 30, 31})
            QCOMPARE(record[std::size_t(i)], Byte(0xFF));
    }
};

QTEST_GUILESS_MAIN(TestWrite)
#include "test_write.moc"
