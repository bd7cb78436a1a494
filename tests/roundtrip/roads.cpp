/*
 * Runs the round trips for one seed. Each road gets a TRun with its own numbered folder, whose bin
 * folder becomes the program folder. The run builds a configuration with the generator in a fresh
 * window, keeps a deep copy as the expectation, sends it out through the road's commands and back
 * in, and hands both to the law. Error and warning boxes shown on the way become findings ahead of
 * the law's differences. The serial road talks to a simulator. The network road talks to an FTP
 * server and a relay, started once per TRoads and reused, and also yields the Tables result.
 */
#include "tests/roundtrip/roads.h"

#include <QAction>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProcess>

#include <optional>

#include "cardpack/dll_load.h"
#include "dialogue/dialogue.h"
#include "dialogue/netoperations.h"
#include "mainwindow/mainform.h"
#include "mainwindow/mainform_dialogue.h"
#include "model/cardset.h"
#include "model/objekty.h"
#include "platform/programfolder.h"
#include "records/netfiles.h"
#include "records/systemimage.h"
#include "tests/dialogue/simpeer.h"
#include "tests/roundtrip/generator.h"
#include "tests/roundtrip/rig.h"
#include "tests/roundtrip/tablesbytes.h"
#include "windows/keypropertiesdlg.h"
#include "windows/colorbutton.h"
#include "windows/mdichild.h"

namespace roundtrip
{

namespace
{

// The limit for each write or read to go idle: two minutes.
constexpr int OperationMs = 120000;

// One road for one seed: its folders, its clock and its result.
class TRun
{
public:
    // The caller numbers the runs, so each road of each seed gets a run folder of its own.
    TRun(QTemporaryDir &root, int number, std::uint64_t seed, unsigned road)
        : dir(root.filePath(QStringLiteral("run%1").arg(number)))
    {
        result.seed = seed;
        result.road = road;
        QDir().mkpath(dir + QStringLiteral("/bin"));
        QDir().mkpath(dir + QStringLiteral("/projects"));
        // The program folder points into this run until the run ends; the destructor clears it.
        platform::SetProgramFolder(dir + QStringLiteral("/bin"));
        clock.start();
    }
    ~TRun() { platform::SetProgramFolder(QString()); }

    QString Project(const QString &name) const { return dir + QStringLiteral("/projects/") + name; }
    QString Bin(const QString &name) const { return dir + QStringLiteral("/bin/") + name; }

    bool Generate(TWindow &w)
    {
        // The generator's steps are kept even when it fails, for the failure's print.
        const TGenerated g = roundtrip::Generate(result.seed, w);
        result.generated = g.steps;
        if (!g.ok) {
            Fail(QStringLiteral("the generator could not build the configuration: ") + g.why);
            return false;
        }
        // A generated configuration that breaks the invariants fails here, before any road, so its
        // faults are never charged to a road.
        const QStringList faults = Invariants(*w.Config(), w.Form().Zoznam.get());
        if (!faults.isEmpty()) {
            Fail(QStringLiteral("the generated configuration is not consistent: ") + faults.first());
            return false;
        }
        // What the editing asked is not part of the road.
        w.prompt.Clear();
        return true;
    }

    // A failure always counts at least one difference, even when nothing was compared.
    TRoadResult Fail(const QString &why)
    {
        result.passed = false;
        result.failure = why;
        result.differences = std::max(result.differences, 1);
        result.seconds = clock.elapsed() / 1000.0;
        return result;
    }

    // The boxes the road showed: errors and warnings are findings unless the
    // caller expects them.
    void Boxes(TWindow &w, const QStringList &expectedWarnings = {})
    {
        for (const TRecordingPrompt::TBox &b : w.prompt.boxes) {
            // Questions are the road's own steps; messages are findings.
            const bool question = (b.buttons & ~TPrompt::OkOnly) != 0;
            if (b.kind != TPrompt::Kind::Error && (question || b.kind != TPrompt::Kind::Warning))
                continue;
            bool expected = false;
            for (const QString &e : expectedWarnings)
                expected = expected || b.text.startsWith(e);
            // A PC record cuts names to 20 characters and hints to 100, and says which.
            const QString cut = LoadStrDll(355).section(QStringLiteral("%s"), 1);
            expected = expected || (cut.size() > 10 && b.kind == TPrompt::Kind::Warning && b.text.contains(cut));
            // Nor has it a place for key 223 (its key address is the tables' empty mark), and says so.
            const QString lastKey = LoadStrDll(370).section(QStringLiteral("%s"), 0, 0);
            expected =
                expected || (lastKey.size() > 10 && b.kind == TPrompt::Kind::Warning && b.text.contains(lastKey));
            // Line breaks become " | " so each finding stays on one line.
            if (!expected)
                boxes << TDifference{QStringLiteral("box"), QStringLiteral("none"),
                                     TPrompt::KindWord(b.kind) + QStringLiteral(": ") +
                                         QString(b.text).replace(QStringLiteral("\r\n"), QStringLiteral(" | "))};
        }
        // Cleared so a later call does not count the same boxes twice; the findings themselves
        // accumulate in boxes across calls.
        w.prompt.Clear();
    }

    TRoadResult Judge(const TAPult &original, const TAPult &actual, const TLawContext &ctx)
    {
        const TVerdict v = roundtrip::Judge(original, actual, ctx);
        // Box findings come first, so a box is reported as the failure ahead of the law's first
        // difference.
        QList<TDifference> all = boxes + v.differences;
        result.differences = int(all.size());
        result.knownOpen = v.knownIssues;
        for (const TDifference &d : all)
            result.detail << d.Text();
        for (const TDifference &d : v.knownOpen)
            result.knownDetail << d.Text();
        result.passed = all.isEmpty();
        if (!all.isEmpty())
            result.failure = all.first().Text();
        result.seconds = clock.elapsed() / 1000.0;
        return result;
    }

    TLawContext Context(TWindow &w) const
    {
        // Only the road and the list are set here; Judge fills in the two configurations.
        TLawContext ctx;
        ctx.road = result.road;
        ctx.list = w.Form().Zoznam.get();
        return ctx;
    }

    QString dir;
    TRoadResult result;
    QElapsedTimer clock;
    QList<TDifference> boxes;
};

bool Open(TWindow &w, const QString &file);

// The project opened the next day, in the program started afresh, and judged.
TRoadResult NextDay(TRun &run, const TAPult &saved, const QString &file, const TAPult *sideFiles = nullptr,
                    const QList<int> *editedKeys = nullptr)
{
    // A window with no device: opening a file is all it does.
    TWindow w{QString()};
    if (!Open(w, file))
        return run.Fail(QStringLiteral("Open brought no configuration back"));
    run.Boxes(w);
    TLawContext ctx = run.Context(w);
    ctx.sideFiles = sideFiles;
    // The edited keys are copied per console only when the caller has them.
    if (editedKeys)
        for (int c = 0; c < ConsoleCount; ++c)
            ctx.editedKeys[c] = editedKeys[c];
    return run.Judge(saved, *w.Config(), ctx);
}

bool SaveAs(TWindow &w, const QString &file)
{
    // The single queued name answers the save dialog, and clearing it afterwards keeps an unasked
    // name from answering a later dialog. Success needs the file on disk and the form no longer
    // marked modified.
    w.files = {file};
    w.Form().Save1Click(true);
    w.files.clear();
    return QFileInfo::exists(file) && w.Form().ModifiedFlag == 0;
}

bool Open(TWindow &w, const QString &file)
{
    // Success only means some configuration is loaded; its content is judged later.
    w.files = {file};
    w.Form().Open1Click();
    w.files.clear();
    return w.Config() != nullptr;
}

// Save console as PC for every connected console into the UNI set `uni`.
bool SaveAsPc(TWindow &w, const QString &uni)
{
    // Success is judged only by the UNI file existing.
    w.files = {uni};
    w.Form().UlozitpultyakoPC1Click();
    w.files.clear();
    return QFileInfo::exists(uni);
}

bool OpenFromUni(TWindow &w, const QString &uni)
{
    w.files = {uni};
    w.Form().readcfg1Click();
    w.files.clear();
    return w.Config() != nullptr;
}

// The boards of the configuration's slots, as the system reports them.
QJsonObject SimulatorBoards(const TAPult &a, TMainForm1 &form)
{
    QJsonObject boards;
    // A slot counts when the configuration names a board there, the form accepts the slot and has
    // a card for it. The value is that card's number for the system type, keyed by the slot index
    // as text.
    for (int s = 0; s < BoardCount; ++s)
        if (!a.SlotyDosiek[s].Meno.isEmpty() && form.IsBoardSlotValid(s))
            if (TCardOld *card = form.CardOfSlot(s))
                boards[QString::number(s)] = card->GetCardNum(a.TypSystemu);
    return boards;
}

QByteArray BoardsFile(const TAPult &a, TMainForm1 &form)
{
    QByteArray out;
    for (int s = 0; s < BoardCount; ++s) {
        if (a.SlotyDosiek[s].Meno.isEmpty() || !form.IsBoardSlotValid(s))
            continue;
        TCardOld *card = form.CardOfSlot(s);
        if (!card)
            continue;
        // Four bytes per board: the slot modulo 16 in the high nibble, then 0xFE for slots from 16
        // on and 0x00 below, the card number, and a zero. Slot 18 with card number 5 gives 20 FE
        // 05 00.
        out.append(char((s % 16) << 4));
        out.append(char(s >= 16 ? 0xFE : 0x00));
        out.append(char(card->GetCardNum(a.TypSystemu)));
        out.append(char(0));
    }
    return out;
}

// Renames keys as the engineer does after a write: new names and hints
// through the key properties dialog. Returns the keys renamed per console.
void RenameKeys(TRandom &r, TWindow &w, QList<int> edited[2], QStringList &steps)
{
    // Consoles without a window are skipped; each of the others is activated before its keys are
    // opened.
    for (int c = 0; c < ConsoleCount; ++c) {
        TMDIChild *window = w.ConsoleWindow(c);
        if (!window)
            continue;
        w.Activate(c);
        // Keys run up to the window's last key number and stay below KeyCount. Keys with an empty
        // caption are never renamed; the others are renamed with a 40 percent chance.
        for (int k = 0; k <= window->LastKeyNumber() && k < KeyCount; ++k) {
            TColorButton *b = window->GetButton(k);
            if (!b || b->Caption().isEmpty() || !r.Chance(40))
                continue;
            // The name has at least one character; the hint may be as short as Length allows.
            const QString name = r.Text(std::max(1, r.Length()));
            const QString hint = r.Text(r.Length());
            bool shown = false;
            // The driver is registered before the click because the properties dialog is modal and
            // the click returns only after it closes. It types the name and hint and presses OK.
            w.WhenShown(QStringLiteral("TKeyPropertiesDlg"), [&](QDialog &dialog) {
                auto &d = static_cast<TKeyPropertiesDlg &>(dialog);
                shown = true;
                if (d.EditMeno)
                    d.EditMeno->setText(name);
                if (d.EditHint)
                    d.EditHint->setText(hint);
                d.bOK->click();
            });
            // The action's data tells the handler which key to open.
            window->Vlastnosti1->setData(k);
            window->Vlastnosti1Click();
            // A key is recorded as edited only when its dialog actually came up.
            if (shown) {
                edited[c] << k;
                steps << QStringLiteral("edit Pult%1 key %2: name \"%3\", hint \"%4\"").arg(c).arg(k).arg(name, hint);
            }
        }
    }
}

} // namespace

QString TRoadResult::Line() const
{
    // Example: seed 7 failing with 3 differences gives "seed 7 road serial: FAIL " with the first
    // failure and " (and 2 more differences)". One line per known issue follows, and the time,
    // such as " [1.3 s]", ends the last line.
    QString s = QStringLiteral("seed %1 road %2: ").arg(seed).arg(RoadName(road));
    if (passed)
        s += QStringLiteral("ok");
    else
        s += QStringLiteral("FAIL %1%2")
                 .arg(failure)
                 .arg(differences > 1 ? QStringLiteral(" (and %1 more differences)").arg(differences - 1) : QString());
    for (const QString &k : knownOpen)
        s += QStringLiteral("\n    known open, %1").arg(k);
    return s + QStringLiteral(" [%1 s]").arg(seconds, 0, 'f', 1);
}

// ---- peers ---------------------------------------------------------------------------------

TPeer::TPeer() = default;
TPeer::~TPeer() { Stop(); }

bool TPeer::Start(const QStringList &args)
{
    // Starting again replaces a process that is still running.
    Stop();
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->start(QStringLiteral("/usr/bin/python3"), args);
    if (!process_->waitForStarted(5000))
        return false;
    // Allows up to 5 s to start and 10 s for the first line, which First returns trimmed; a peer
    // that prints nothing counts as not started.
    QDeadlineTimer deadline(10000);
    while (!process_->canReadLine() && !deadline.hasExpired())
        process_->waitForReadyRead(50);
    first_ = QString::fromUtf8(process_->readLine()).trimmed();
    // The peers print a line per datagram or command: nobody reads them.
    process_->setStandardOutputFile(QProcess::nullDevice());
    return !first_.isEmpty();
}

void TPeer::Stop()
{
    if (!process_)
        return;
    // The process is killed outright and waited for up to 5 s; with no process, Stop does nothing.
    process_->kill();
    process_->waitForFinished(5000);
    process_.reset();
}

// ---- roads ---------------------------------------------------------------------------------

TRoads::TRoads() = default;
TRoads::~TRoads() = default;

QList<TRoadResult> TRoads::Run(std::uint64_t seed, unsigned roads)
{
    QList<TRoadResult> out;
    // Roads run in this order whatever the order of the bits. Network and Tables share one run,
    // which adds one or two results.
    if (roads & Project)
        out << RunProject(seed);
    if (roads & PcUni)
        out << RunPcUni(seed);
    if (roads & SideFiles)
        out << RunSideFiles(seed);
    if (roads & UniEdit)
        out << RunUniEdit(seed);
    if (roads & Serial)
        out << RunSerial(seed);
    if (roads & (Network | Tables))
        out << RunNetwork(seed, roads);
    return out;
}

TRoadResult TRoads::RunProject(std::uint64_t seed)
{
    // ++runs_ gives each run a new folder number.
    TRun run(root_, ++runs_, seed, roundtrip::Project);
    // The program ends before the project is opened the next day.
    std::optional<TWindow> window;
    // Held in an optional so it can be destroyed before the next day's window is built.
    TWindow &w = window.emplace(QString());
    if (!run.Generate(w))
        return run.result;
    // The expectation is copied before Save, so anything Save changes in the configuration shows
    // up as a difference.
    const auto original = Clone(*w.Config());
    const QString file = run.Project(QStringLiteral("stanica.orv"));
    if (!SaveAs(w, file))
        return run.Fail(QStringLiteral("Save wrote no project file"));
    // The save's boxes are collected before the window and its prompt are destroyed.
    run.Boxes(w);
    window.reset();
    return NextDay(run, *original, file);
}

TRoadResult TRoads::RunPcUni(std::uint64_t seed)
{
    TRun run(root_, ++runs_, seed, roundtrip::PcUni);
    // This road stays in one window: the UNI set is read back without a restart.
    TWindow w{QString()};
    if (!run.Generate(w))
        return run.result;
    const auto original = Clone(*w.Config());
    const QString uni = run.Project(QStringLiteral("pult.uni"));
    if (!SaveAsPc(w, uni))
        return run.Fail(QStringLiteral("Save console as PC wrote no UNI file"));
    if (!OpenFromUni(w, uni))
        return run.Fail(QStringLiteral("Open from UNI brought no configuration back"));
    run.Boxes(w);
    return run.Judge(*original, *w.Config(), run.Context(w));
}

TRoadResult TRoads::RunSideFiles(std::uint64_t seed)
{
    TRun run(root_, ++runs_, seed, roundtrip::SideFiles);
    // The program ends before the project is opened the next day.
    std::optional<TWindow> window;
    TWindow &w = window.emplace(QString());
    if (!run.Generate(w))
        return run.result;
    const QString file = run.Project(QStringLiteral("stanica.orv"));
    if (!SaveAs(w, file))
        return run.Fail(QStringLiteral("Save wrote no project file"));
    // The side files a write leaves for the PC consoles, written a minute ago.
    TDialogue &engine = w.Form().DialogueSide().Engine();
    bool anyPc = false;
    for (int c = 0; c < ConsoleCount; ++c) {
        const TPult *p = w.Config()->Pulty[c].get();
        // Only consoles of type 1 get a side file, and for each one the hook must exist and
        // succeed.
        if (!p || p->TypPultu != 1)
            continue;
        anyPc = true;
        if (!engine.SaveToPcHook || !engine.SaveToPcHook(c, file))
            return run.Fail(QStringLiteral("the side file of console %1 was not written").arg(c));
    }
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
    // Every file in the projects folder but the project itself, hidden ones included, is made
    // owner-writable and backdated by 60 s. The file must be open for its time to be set.
    for (const QString &name : QDir(run.Project(QString())).entryList(QDir::Files | QDir::Hidden))
        if (!name.endsWith(QLatin1String(".orv"))) {
            QFile f(run.Project(name));
            QFile::setPermissions(f.fileName(), QFile::permissions(f.fileName()) | QFile::WriteOwner);
            if (f.open(QIODevice::ReadWrite))
                f.setFileTime(before, QFileDevice::FileModificationTime);
        }
    // The configuration as the side files hold it, taken before any rename.
    const auto sideFiles = Clone(*w.Config());
    w.prompt.Clear();

    // The work after the write: renamed keys, then Save and Open.
    TRandom r(seed ^ 0x5EED5EEDull);
    TLawContext ctx;
    RenameKeys(r, w, ctx.editedKeys, run.result.generated);
    const auto edited = Clone(*w.Config());
    // No file answer is queued for this save, and it must leave the project unmodified.
    w.Form().Save1Click(false);
    if (w.Form().ModifiedFlag != 0)
        return run.Fail(QStringLiteral("Save left the project modified"));
    run.Boxes(w);
    if (!anyPc)
        run.result.generated << QStringLiteral("(no PC console: no side files)");
    window.reset();
    // The renamed configuration is the expectation; the side-file copy and the renamed keys go
    // with it to the law.
    return NextDay(run, *edited, file, sideFiles.get(), ctx.editedKeys);
}

TRoadResult TRoads::RunUniEdit(std::uint64_t seed)
{
    TRun run(root_, ++runs_, seed, roundtrip::UniEdit);
    // The program ends before the project is opened the next day.
    std::optional<TWindow> window;
    TWindow &w = window.emplace(QString());
    if (!run.Generate(w))
        return run.result;
    const QString uni = run.Project(QStringLiteral("pult.uni"));
    if (!SaveAsPc(w, uni))
        return run.Fail(QStringLiteral("Save console as PC wrote no UNI file"));
    if (!OpenFromUni(w, uni))
        return run.Fail(QStringLiteral("Open from UNI brought no configuration back"));
    w.prompt.Clear();
    // Delete one bound key: the one of the earliest line, or any.
    TRandom r(seed ^ 0xDE1E7Eull);
    // best starts far above any order value, so the first bound key always replaces it.
    int console = -1, key = -1, best = 1 << 30;
    QList<QPair<int, int>> bound;
    for (int c = 0; c < ConsoleCount; ++c) {
        const TPult *p = w.Config()->Pulty[c].get();
        if (!p || !w.ConsoleWindow(c))
            continue;
        for (int k = 0; k < KeyCount; ++k) {
            const TKlavesa *kk = p->Klavesy[k].get();
            // A key counts as bound when its board position lies below BoardCount and its line
            // name is not NekonfName.
            if (!kk || kk->HWPozicDosky >= BoardCount || kk->MenoLinky == NekonfName)
                continue;
            bound.append({c, k});
            const int order = c * 1000 + kk->HWPozicDosky * 10 + kk->PozicLinky;
            if (order < best)
                best = order, console = c, key = k;
        }
    }
    if (bound.isEmpty()) {
        run.result.generated << QStringLiteral("(no bound key to delete)");
    } else {
        // With a 40 percent chance, a random bound key replaces the earliest one.
        if (r.Chance(40)) {
            const auto pick = bound[r.Pick(int(bound.size()))];
            console = pick.first;
            key = pick.second;
        }
        w.Activate(console);
        TMDIChild *window = w.ConsoleWindow(console);
        // Clicking the key makes it the active one, which ZmazAktivnuClick then deletes.
        window->ButtonClick(window->GetButton(key));
        window->ZmazAktivnuClick();
        run.result.generated << QStringLiteral("after Open from UNI: delete Pult%1 key %2").arg(console).arg(key);
    }
    const QString file = run.Project(QStringLiteral("upraveny.orv"));
    // The copy after the delete is the expectation for the next day.
    const auto edited = Clone(*w.Config());
    if (!SaveAs(w, file))
        return run.Fail(QStringLiteral("Save wrote no project file"));
    run.Boxes(w);
    window.reset();
    return NextDay(run, *edited, file);
}

TRoadResult TRoads::RunSerial(std::uint64_t seed)
{
    TRun run(root_, ++runs_, seed, roundtrip::Serial);
    TWindow w{QString()};
    if (!run.Generate(w))
        return run.result;
    const QString file = run.Project(QStringLiteral("stanica.orv"));
    if (!SaveAs(w, file))
        return run.Fail(QStringLiteral("Save wrote no project file"));
    // Cloned after Save on this road, so the expectation is the configuration as saved.
    const auto original = Clone(*w.Config());

    // The simulated system has the project's boards and consoles.
    QJsonObject fixture{{"format", "orvasim-1"}, {"feature", 15}};
    fixture["boards"] = SimulatorBoards(*original, w.Form());
    // system_kind follows TypSystemu: 1 gives "P", any other value "Z".
    fixture["system_kind"] = original->TypSystemu == 1 ? "P" : "Z";
    QJsonArray consoles;
    for (int c = 0; c < ConsoleCount; ++c)
        consoles.append(QJsonObject{{"type", original->Pulty[c] ? original->Pulty[c]->TypPultu : 0}});
    fixture["consoles"] = consoles;
    const QString fixtureFile = run.Bin(QStringLiteral("system.json"));
    WriteFile(fixtureFile, QJsonDocument(fixture).toJson());
    TSimPeer sim({QStringLiteral("--config"), fixtureFile});
    if (!sim.Ok())
        return run.Fail(QStringLiteral("the simulator did not start: ") + sim.error);
    // The simulator's device goes into the environment only now, because the window was built with
    // none.
    qputenv("KELVARA_COM1", sim.path.toLocal8Bit());
    w.prompt.Clear();

    w.Form().WriteConfig->trigger();
    if (!w.WaitIdle(OperationMs))
        return run.Fail(QStringLiteral("Write to system did not end"));
    const QStringList written = w.prompt.Texts(TPrompt::Kind::Information);
    run.Boxes(w);
    // Any finding ends the road here, and the judgment fails with the boxes as its reasons.
    if (!run.boxes.isEmpty())
        return run.Judge(*original, *w.Config(), run.Context(w));
    // The write says it is complete (after the side files' own messages).
    if (written.isEmpty() || !written.last().startsWith(LoadStrDll(71)))
        return run.Fail(QStringLiteral("Write to system did not say it was complete: ") + written.join(u'|'));

    // Read from system into a new configuration of the same consoles; the PC
    // consoles from the side files the write left beside the project.
    for (int c = 0; c < ConsoleCount; ++c) {
        // The read's new-console dialog is answered with the original's types and screen counts;
        // an absent console gets type 0 and one screen.
        w.setup.type[c] = original->Pulty[c] ? original->Pulty[c]->TypPultu : 0;
        w.setup.screens[c] = original->Pulty[c] ? original->Pulty[c]->PocetObrazoviek : 1;
        // Each PC console queues the project file once, in console order, as a file answer for the
        // read.
        if (w.setup.type[c] == 1)
            w.files << file;
    }
    // With read set, the new-console dialog presses its read button.
    w.setup.read = true;
    w.Form().ReadConfig->trigger();
    if (!w.WaitIdle(OperationMs))
        return run.Fail(QStringLiteral("Read from system did not end"));
    if (!w.Config())
        return run.Fail(QStringLiteral("Read from system brought no configuration"));
    run.Boxes(w);
    return run.Judge(*original, *w.Config(), run.Context(w));
}

bool TRoads::StartNetworkPeers(QString &why)
{
    // The peers start once per TRoads and are reused by later seeds. A failed start leaves
    // networkUp_ false, so the next call tries again.
    if (networkUp_)
        return true;
    ftpDir_ = root_.filePath(QStringLiteral("ftp"));
    QDir().mkpath(ftpDir_);
    // The FTP server's first line must be a positive number; it is later used as the window's FTP
    // port.
    if (!ftp_.Start({QStringLiteral(KELVARA_SOURCE_DIR "/tests/comm/ftpserver.py"), "--user", "u", "--password", "p",
                     "--dir", ftpDir_}) ||
        ftp_.First().toInt() <= 0) {
        why = QStringLiteral("the FTP server did not start");
        return false;
    }
    // The relay must announce itself ready with this exact address and port.
    if (!relay_.Start({QStringLiteral(KELVARA_SOURCE_DIR "/tools/fakerelay.py"), "--check", "--system",
                       "127.0.0.1"}) ||
        !relay_.First().startsWith(QLatin1String("READY 127.0.0.1:60001"))) {
        why = QStringLiteral("the relay did not start: ") + relay_.First();
        return false;
    }
    networkUp_ = true;
    return true;
}

QList<TRoadResult> TRoads::RunNetwork(std::uint64_t seed, unsigned roads)
{
    QList<TRoadResult> out;
    // The run is filed under Network even when only Tables is asked for; the Tables result is kept
    // apart in tables.
    TRun run(root_, ++runs_, seed, roundtrip::Network);
    TRoadResult tables;
    tables.seed = seed;
    tables.road = roundtrip::Tables;
    // Builds a failure result only for the roads requested: Network through the run, Tables with
    // the reason and one difference.
    auto both = [&](const QString &why) {
        QList<TRoadResult> r;
        if (roads & roundtrip::Network)
            r << run.Fail(why);
        if (roads & roundtrip::Tables) {
            tables.failure = why;
            tables.differences = 1;
            r << tables;
        }
        return r;
    };
    QString why;
    if (!StartNetworkPeers(why))
        return both(why);
    const QString remoteTables = ftpDir_ + QStringLiteral("/") + netfiles::TablesFileName;
    const QString remoteBoards = ftpDir_ + QStringLiteral("/") + netfiles::BoardsFileName;
    // Files left by an earlier seed are removed, so a stale file cannot pass for an upload.
    QFile::remove(remoteTables);
    QFile::remove(remoteBoards);

    TWindow w(QString(), true, ftp_.First().toInt());
    if (!run.Generate(w)) {
        tables.failure = run.result.failure;
        return both(run.result.failure);
    }
    // The boards file goes into the FTP folder before the write.
    WriteFile(remoteBoards, BoardsFile(*w.Config(), w.Form()));
    const QString file = run.Project(QStringLiteral("stanica.orv"));
    if (!SaveAs(w, file))
        return both(QStringLiteral("Save wrote no project file"));
    // Cloned after Save, as on the serial road.
    const auto original = Clone(*w.Config());
    w.prompt.Clear();

    // Write: the tables file goes up.
    w.Form().WriteConfig->trigger();
    // A write counts only when the window went idle in time and the network operations report
    // success; the first box, if any, is added to the reason.
    if (!w.WaitIdle(OperationMs) || !w.Form().NetOperations().LastSucceeded) {
        run.Boxes(w);
        return both(QStringLiteral("the network write did not succeed") +
                    (run.boxes.isEmpty() ? QString() : QStringLiteral(": ") + run.boxes.first().actual));
    }
    w.prompt.Clear();
    const QByteArray uploaded = ReadFile(remoteTables);
    if (uploaded.isEmpty())
        return both(QStringLiteral("no tables file was uploaded"));

    // What the program does not model is put into the file, different for
    // each console, as a system would hold it.
    const QByteArray fetched = InjectUnmodelled(uploaded, seed);
    // The altered bytes replace the upload, so the read fetches them.
    WriteFile(remoteTables, fetched);

    // Read: a new configuration of the same consoles.
    for (int c = 0; c < ConsoleCount; ++c) {
        // A new configuration with the original's console types and screen counts, as on the
        // serial road.
        w.setup.type[c] = original->Pulty[c] ? original->Pulty[c]->TypPultu : 0;
        w.setup.screens[c] = original->Pulty[c] ? original->Pulty[c]->PocetObrazoviek : 1;
    }
    w.setup.read = true;
    w.Form().ReadConfig->trigger();
    if (!w.WaitIdle(OperationMs) || !w.Form().NetOperations().LastSucceeded || !w.Config()) {
        run.Boxes(w);
        return both(QStringLiteral("the network read did not succeed") +
                    (run.boxes.isEmpty() ? QString() : QStringLiteral(": ") + run.boxes.first().actual));
    }
    run.Boxes(w);
    // A copy of the read, because later reads replace the window's configuration.
    const auto read = Clone(*w.Config());
    if (roads & roundtrip::Network)
        out << run.Judge(*original, *read, run.Context(w));

    if (roads & roundtrip::Tables) {
        // Written back with no edit: what no configuration holds comes back as
        // fetched; read and written once more, the file comes back whole.
        QElapsedTimer clock;
        clock.start();
        // The Tables result starts with the generator's steps.
        tables.generated = run.result.generated;
        // A read names no project file: the PC consoles' side files need one.
        w.files = {run.Project(QStringLiteral("gelesen.orv"))};
        w.Form().Save1Click(true);
        w.files.clear();
        auto writeBack = [&](QByteArray &written) {
            // The old file is removed first, so an empty download means this write uploaded
            // nothing. The text of the last error or warning box is kept for the reason.
            QFile::remove(remoteTables);
            w.prompt.Clear();
            w.Form().WriteConfig->trigger();
            const bool ok = w.WaitIdle(OperationMs) && w.Form().NetOperations().LastSucceeded;
            written = ReadFile(remoteTables);
            QString box;
            for (const auto &b : w.prompt.boxes)
                if (b.kind == TPrompt::Kind::Error || b.kind == TPrompt::Kind::Warning)
                    box = b.text;
            if (!ok || written.isEmpty())
                return QStringLiteral("the network write after the read did not succeed") +
                       (box.isEmpty() ? QString() : QStringLiteral(": ") + box);
            return QString();
        };
        // Each byte difference is recorded with the pass label in front; each known issue is
        // listed once.
        auto judge = [&](const TBytesVerdict &v, const QString &pass) {
            for (const QString &d : v.differences)
                tables.detail << pass + d;
            for (const QString &k : v.knownIssues)
                if (!tables.knownOpen.contains(k))
                    tables.knownOpen << k;
        };
        QByteArray second, third;
        QString failed = writeBack(second);
        if (failed.isEmpty()) {
            // First pass: the fetched bytes against those written back, judged with the read
            // configuration and the original.
            judge(JudgeTables(fetched, second, *read, *original, true), QString());
            // Read what the program wrote, and write it once more.
            w.prompt.Clear();
            w.Form().ReadConfig->trigger();
            if (!w.WaitIdle(OperationMs) || !w.Form().NetOperations().LastSucceeded || !w.Config()) {
                failed = QStringLiteral("the second network read did not succeed");
                for (const auto &b : w.prompt.boxes)
                    failed += QStringLiteral(": ") + QString(b.text).replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
                // On failure, the log lines holding "pd=" or "Kody=" are kept among the steps, cut
                // to 400 characters.
                for (const QString &line : w.Form().Memo2->toPlainText().split(u'\n'))
                    if (line.contains(QLatin1String("pd=")) || line.contains(QLatin1String("Kody=")))
                        tables.generated << QStringLiteral("log: ") + line.left(400);
            }
        }
        if (failed.isEmpty()) {
            const auto again = Clone(*w.Config());
            w.files = {run.Project(QStringLiteral("wieder.orv"))};
            w.Form().Save1Click(true);
            w.files.clear();
            failed = writeBack(third);
            if (failed.isEmpty())
                judge(JudgeTables(second, third, *again, *original, false), QStringLiteral("again: "));
        }
        if (!failed.isEmpty()) {
            // A file written from a configuration that a known fault left
            // inconsistent may be refused when it is read again.
            TLawContext ctx;
            ctx.road = roundtrip::Tables;
            ctx.original = original.get();
            ctx.actual = read.get();
            bool known = false;
            // The failure text is offered to each Tables known-open entry as the actual value of
            // the path "tables". The first entry that accepts it turns it into a known issue.
            for (const TKnownOpen &k : KnownOpen())
                if ((k.roads & roundtrip::Tables) && k.matches &&
                    k.matches(QStringLiteral("tables"), QString(), failed, ctx)) {
                    const QString issue = QStringLiteral("issue %1: %2").arg(k.issue).arg(QLatin1String(k.what));
                    if (!tables.knownOpen.contains(issue))
                        tables.knownOpen << issue;
                    tables.knownDetail << failed;
                    known = true;
                    break;
                }
            if (!known)
                tables.detail.prepend(failed);
        }
        // The count, the pass and the failure come from the detail lines alone; known-open details
        // do not fail the road.
        tables.differences = int(tables.detail.size());
        tables.passed = tables.detail.isEmpty();
        if (!tables.passed)
            tables.failure = tables.detail.first();
        // The time covers only the Tables part, measured on its own clock.
        tables.seconds = clock.elapsed() / 1000.0;
        out << tables;
    }
    return out;
}

} // namespace roundtrip
