// The program under test, its folder and fixture files, the answers to its
// questions and dialogs, and the checks after every step.
#include "tests/sequence/rig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <limits>

#include <sys/stat.h>

#include "cardpack/dll_load.h"
#include "editing/keybinding.h"
#include "mainwindow/mainform.h"
#include "mainwindow/mainform_dialogue.h"
#include "model/conversions.h"
#include "model/objekty.h"
#include "model/reporter.h"
#include "platform/handover.h"
#include "platform/programfolder.h"
#include "records/oldimport.h"
#include "records/pcrecord.h"
#include "records/sidefiles.h"
#include "tests/comm/ptypeer.h"
#include "tests/fixture/fixture.h"
#include "tests/image/roundtripfixture.h"
#include "tests/fixture/oldfiles.h"
#include "tests/records/oldrecords.h"
#include "windows/keyedit.h"
#include "windows/mdichild.h"
#include "windows/nastav.h"
#include "windows/novypult.h"
#include "windows/reportform.h"
#include "windows/wizard.h"

namespace sequence
{

namespace
{

QStringList programArguments()
{
    return {QStringLiteral("kelvara")};
}

bool writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Which file a name stands for, and when it was last written: a save writes a
// new file in the old one's place, also when its bytes are the same.
QByteArray fileStamp(const QString &name)
{
    struct stat st {};
    if (::stat(QFile::encodeName(name).constData(), &st) != 0)
        return {};
    return QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) +
           '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
}

// The fixture with only the card types the card package knows, and no
// board left in a slot whose card went.
std::unique_ptr<TAPult> fixtureProject()
{
    auto cfg = fixture::BuildFixture();
    // Keys typed by their cards, as a binding types them: a UNI set carries a
    // key's type as its line's kind, which the card must know.
    TCardSet cards;
    roundtrip::PlaceCards(cards, *cfg);
    for (auto &p : cfg->Pulty)
        for (auto &k : p->Klavesy)
            if (k && k->HWPozicDosky < BoardCount && k->PozicLinky < LineCount)
                if (TCardOld *card = cards.CardOfSlot(k->HWPozicDosky))
                    k->TypLinky = card->GetTypLinNum(card->GetNameLin(k->PozicLinky));
    // So are its lines: a line named by a type the card knows carries that type.
    for (auto &p : cfg->Pulty)
        for (int s = 0; s < BoardCount; ++s) {
            TCardOld *card = cards.CardOfSlot(s);
            if (!p || !p->Dosky[s] || !card)
                continue;
            for (auto &line : p->Dosky[s]->Linky)
                if (line) {
                    const Byte type = card->GetTypLinNum(StripLinePosPrefix(line->MenoLinky));
                    if (type < 254)
                        line->CisloLinky = type;
                }
        }
    // The fixture's keys that no editing makes: a key on a line whose
    // extended lines carry keys, and a key bound under the name "nekonf".
    TPult &p0 = *cfg->Pulty[0];
    p0.Klavesy[4] = std::make_unique<TKlavesa>();
    p0.Dosky[1]->Linky[1]->Klavesa = 253;
    p0.Klavesy[10] = std::make_unique<TKlavesa>();
    for (int s = 2; s < BoardCount; ++s) {
        cfg->SlotyDosiek[s].Meno.clear();
        cfg->SlotyDosiek[s].Kod = 255;
        for (auto &p : cfg->Pulty) {
            if (!p)
                continue;
            p->Dosky[s].reset();
            for (auto &k : p->Klavesy)
                if (k && k->HWPozicDosky == s)
                    k = std::make_unique<TKlavesa>();
        }
    }
    return cfg;
}

// Two keys of a console may ring one line without extended lines: a system or
// a UNI set holds such keys, and the program keeps both while the line names
// one of them. No editing makes them.
bool SecondKeyOfAPlainLine(const TAPult &cfg, const QString &fault)
{
    static const QRegularExpression shape(QStringLiteral("^console (\\d) key (\\d+): its line does not point back$"));
    const QRegularExpressionMatch m = shape.match(fault);
    if (!m.hasMatch())
        return false;
    const int c = m.captured(1).toInt(), k = m.captured(2).toInt();
    const TPult *p = c < ConsoleCount ? cfg.Pulty[c].get() : nullptr;
    const TKlavesa *key = p && k < KeyCount ? p->Klavesy[k].get() : nullptr;
    if (!key || key->PozicRLinky != 255 || key->HWPozicDosky >= BoardCount || key->PozicLinky >= LineCount)
        return false;
    const TDoska *board = p->Dosky[key->HWPozicDosky].get();
    const TLinka *line = board ? board->Linky[key->PozicLinky].get() : nullptr;
    if (!line || line->Klavesa >= KeyCount || line->Klavesa == k)
        return false;
    const TKlavesa *holder = p->Klavesy[line->Klavesa].get();
    return holder && holder->HWPozicDosky == key->HWPozicDosky && holder->PozicLinky == key->PozicLinky &&
           holder->PozicRLinky == 255;
}

// Where a box's text comes from, when it is one of the questions that matter.
QString boxName(const QString &text)
{
    static const QList<QPair<int, const char *>> known = {
        {33, "the save question"}, {36, "the board removal question"}, {122, "the capacity question"}};
    for (const auto &[number, name] : known)
        if (text.startsWith(LoadStrDll(number)))
            return QString::fromLatin1(name);
    QString shown = text.simplified();
    if (shown.size() > 60)
        shown = shown.left(57) + QStringLiteral("...");
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

QString buttonName(int button)
{
    switch (button) {
    case TPrompt::Ok:
        return QStringLiteral("OK");
    case TPrompt::Cancel:
        return QStringLiteral("Cancel");
    case TPrompt::Abort:
        return QStringLiteral("Abort");
    case TPrompt::Retry:
        return QStringLiteral("Retry");
    case TPrompt::Ignore:
        return QStringLiteral("Ignore");
    case TPrompt::Yes:
        return QStringLiteral("Yes");
    case TPrompt::No:
        return QStringLiteral("No");
    }
    return QString::number(button);
}

// The model's reports while the checks read a text back: they are no boxes of the program.
class TQuietReports : public TModelReporter
{
public:
    TQuietReports() : previous_(ModelReporter()) { SetModelReporter(this); }
    ~TQuietReports() override { SetModelReporter(previous_); }
    void Report(TReportKind, const QString &) override {}

private:
    TModelReporter *previous_;
};

} // namespace

namespace
{

// A text as the project file keeps it: without trailing blanks.
QString kept(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ')
        --n;
    return text.left(n);
}

} // namespace

QByteArray WorkText(const TAPult *cfg)
{
    if (!cfg)
        return QByteArray();
    QStringList out;
    out << QStringLiteral("system %1, ring %2, DORST %3, %4 consoles")
               .arg(cfg->TypSystemu)
               .arg(cfg->CasUkonceniaVyzvanania)
               .arg(cfg->RezimDORST)
               .arg(cfg->PocetPultov);
    for (int s = 0; s < BoardCount; ++s)
        if (!cfg->SlotyDosiek[s].Meno.isEmpty() || cfg->SlotyDosiek[s].Kod != 255)
            out << QStringLiteral("slot %1: %2 %3")
                       .arg(s)
                       .arg(kept(cfg->SlotyDosiek[s].Meno))
                       .arg(cfg->SlotyDosiek[s].Kod);
    for (int r = 0; r < FlagRecordCount; ++r)
        out << QStringLiteral("flags %1: %2")
                   .arg(r)
                   .arg(BytesToHex(cfg->TabulkaPriznakov[r].data(), FlagRecordSize));
    for (int c = 0; c < ConsoleCount; ++c) {
        const TPult *p = cfg->Pulty[c].get();
        if (!p) {
            out << QStringLiteral("Pult%1: none").arg(c);
            continue;
        }
        out << QStringLiteral("Pult%1: type %2, %3 screens, function number %4")
                   .arg(c)
                   .arg(p->TypPultu)
                   .arg(p->PocetObrazoviek)
                   .arg(kept(p->FNGSMR));
        for (int k = 0; k < KeyCount; ++k) {
            const TKlavesa *key = p->Klavesy[k].get();
            if (!key)
                continue;
            if (IsConfiguredKey(key))
                out << QStringLiteral(
                           "Pult%1 key %2: \"%3\" \"%4\" line \"%5\" type %6 board %7 at %8/%9/%10 lamp %11 "
                           "subscriber %12 handling %13 bits %14 dial %15 colour %16 %17 %18 %19")
                           .arg(c)
                           .arg(k)
                           .arg(kept(key->MenoKlavesy), kept(key->HintKlavesy), kept(key->MenoLinky))
                           .arg(key->TypLinky)
                           .arg(key->KodDosky)
                           .arg(key->HWPozicDosky)
                           .arg(key->PozicLinky)
                           .arg(key->PozicRLinky)
                           .arg(key->Led)
                           .arg(key->CisloUcastnika)
                           .arg(key->ObsluhaKlavesy)
                           .arg(key->bitovyByte)
                           .arg(key->Volba)
                           .arg(key->TextColor)
                           .arg(BytesToHex(key->SkratenaVolba.data(), 27),
                                BytesToHex(key->MSNpriznak.data(), 3), BytesToHex(key->MSNcislo.data(), 12));
            else if (!kept(key->MenoKlavesy).isEmpty() || !kept(key->HintKlavesy).isEmpty())
                out << QStringLiteral("Pult%1 key %2: free \"%3\" \"%4\"")
                           .arg(c)
                           .arg(k)
                           .arg(kept(key->MenoKlavesy), kept(key->HintKlavesy));
        }
        for (int s = 0; s < BoardCount; ++s) {
            const TDoska *b = p->Dosky[s].get();
            if (!b)
                continue;
            // A board's name, code and line count come from the slot's card,
            // filled in when its console shows the card: they count with a binding.
            bool bound = false;
            for (const auto &line : b->Linky)
                bound = bound || (line && line->Klavesa != 255);
            if (bound)
                out << QStringLiteral("Pult%1 slot %2: board %3 %4, %5 lines")
                           .arg(c)
                           .arg(s)
                           .arg(kept(b->MenoDosky))
                           .arg(b->CisloDosky)
                           .arg(b->PocetLiniek);
            // A free line's name and type are the card's to show; only bindings count.
            for (int l = 0; l < LineCount; ++l) {
                const TLinka *line = b->Linky[l].get();
                if (!line)
                    continue;
                if (line->Klavesa != 255)
                    out << QStringLiteral("Pult%1 slot %2 line %3: key %4 type %5")
                               .arg(c)
                               .arg(s)
                               .arg(l)
                               .arg(line->Klavesa)
                               .arg(line->CisloLinky);
                for (int e = 0; e < ExtLineCount; ++e)
                    if (const TRLinka *ext = line->RLinky[e].get(); ext && ext->Klavesa != 255)
                        out << QStringLiteral("Pult%1 slot %2 line %3 ext %4: key %5 type %6")
                                   .arg(c)
                                   .arg(s)
                                   .arg(l)
                                   .arg(e)
                                   .arg(ext->Klavesa)
                                   .arg(ext->CisloRLinky);
            }
        }
        for (int n = 0; n < PhoneCount; ++n)
            if (const TTelZoznam *t = p->TelZoznam[n].get();
                t && (!kept(t->Meno).isEmpty() || !kept(t->Cislo).isEmpty()))
                out << QStringLiteral("Pult%1 phone %2: \"%3\" %4")
                           .arg(c)
                           .arg(n)
                           .arg(kept(t->Meno), kept(t->Cislo));
    }
    return out.join(u'\n').toUtf8();
}

QByteArray TRig::WorkOfText(const QByteArray &text)
{
    const QString name = scratchDir_ + QStringLiteral("/work.orv");
    if (!writeFile(name, text))
        return QByteArrayLiteral("(cannot be written)");
    const TQuietReports quiet;
    TAPult cfg(QCoreApplication::applicationFilePath());
    try {
        if (cfg.LoadFromFile(name) != 1)
            return WorkText(&cfg);
    } catch (const std::exception &) {
    }
    return QByteArrayLiteral("(cannot be read)");
}

bool SameButFilledBoardNames(const QByteArray &before, const QByteArray &after)
{
    if (before == after)
        return true;
    // A console shows a card (the command may reclick the selected one): a
    // board of that slot without a name takes the card's name and code;
    // nothing else may change.
    static const QRegularExpression board(QStringLiteral("^(Pult\\d slot \\d+: board) (.*) (\\d+), (\\d+ lines)$"));
    const QList<QByteArray> x = before.split('\n'), y = after.split('\n');
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        if (x[i] == y[i])
            continue;
        const auto a = board.match(QString::fromUtf8(x[i])), b = board.match(QString::fromUtf8(y[i]));
        if (!a.hasMatch() || !b.hasMatch() || !a.captured(2).isEmpty() || a.captured(1) != b.captured(1) ||
            a.captured(4) != b.captured(4))
            return false;
    }
    return true;
}

QString FirstDifference(const QByteArray &a, const QByteArray &b)
{
    const QList<QByteArray> x = a.split('\n'), y = b.split('\n');
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i)
        if (x.value(i) != y.value(i))
            return QStringLiteral("line %1: \"%2\" against \"%3\"")
                .arg(i + 1)
                .arg(QString::fromLatin1(x.value(i).trimmed()), QString::fromLatin1(y.value(i).trimmed()));
    return QStringLiteral("the same lines");
}

int TChoosingPrompt::Ask(Kind kind, const QString &text, Buttons buttons, const QString &)
{
    return rig_.AnswerBox(kind, text, buttons);
}

// ---- the program and its folder ---------------------------------------------------------------

TRig::TRig()
{
    fixture::LoadLanguage();
    if (HInstDll <= 32 || !MakeFolder())
        return;
    promptScope_ = std::make_unique<TPromptScope>(&prompt_);

    TMainForm1::FileDialogExec = [this](QFileDialog &dialog, QString &name) {
        return AnswerFile(dialog, name);
    };
    TMainForm1::SettingsDialogExec = [this](TNastav1 &dialog) { return AnswerSettings(dialog); };
    TMainForm1::StartDialogExec = [this](TWizard &dialog) { return AnswerStart(dialog); };
    // No four-wire card of two line types is registered: the question never comes.
    TMainForm1::CardTypeDialogExec = [this](QDialog &) {
        Say(QStringLiteral("card-type question -> cancel"));
        return int(QDialog::Rejected);
    };
    TReportForm::Exec = [this](TReportForm &) {
        Say(QStringLiteral("report shown"));
        return int(QDialog::Accepted);
    };

    // The running copy's end of the hand-over, as the program entry makes it.
    server_ = std::make_unique<HandOver::TServer>([this](const QString &name) {
        if (form_)
            form_->Guard("WMCopyData", [this, &name] { form_->HandOverFile(name); });
        handOverDone_ = true;
    });
    if (!server_->Listen(socketPath_))
        return;
    ok = StartProgram();
}

TRig::~TRig()
{
    StopWatching();
    delete sender_;
    sender_ = nullptr;
    EndProgram();
    server_.reset();
    TMainForm1::FileDialogExec = nullptr;
    TMainForm1::SettingsDialogExec = nullptr;
    TMainForm1::StartDialogExec = nullptr;
    TMainForm1::CardTypeDialogExec = nullptr;
    TReportForm::Exec = nullptr;
    promptScope_.reset();
    platform::SetProgramFolder(QString());
}

bool TRig::MakeFolder()
{
    if (!dir_.isValid())
        return false;
    programDir_ = dir_.filePath(QStringLiteral("program"));
    projectDir_ = dir_.filePath(QStringLiteral("projects"));
    importDir_ = dir_.filePath(QStringLiteral("import"));
    scratchDir_ = dir_.filePath(QStringLiteral("scratch"));
    socketPath_ = dir_.filePath(QStringLiteral("handover"));
    for (const QString &d : {programDir_, projectDir_, importDir_ + QStringLiteral("/uni"), scratchDir_})
        if (!QDir().mkpath(d))
            return false;
    platform::SetProgramFolder(programDir_);

    // COM2 is a port that opens; every other port names no device.
    port_ = std::make_unique<PtyPeer>();
    for (int n = 1; n <= 8; ++n) {
        const QString device =
            n == 2 && port_->Ok() ? port_->slavePath : dir_.filePath(QStringLiteral("no-tty"));
        qputenv(qPrintable(QStringLiteral("KELVARA_COM%1").arg(n)), device.toLocal8Bit());
    }
    WriteFixtures();
    return true;
}

void TRig::WriteFixtures()
{
    // Three projects: the fixture, the same with other key names, and the
    // fixture in the older 2.0 layout.
    fixtureProject()->SaveToFile(projectDir_ + QStringLiteral("/stanica.orv"));
    auto other = fixtureProject();
    for (int c = 0; c < ConsoleCount; ++c)
        for (auto &k : other->Pulty[c]->Klavesy)
            if (k && !k->MenoKlavesy.isEmpty())
                k->MenoKlavesy = QStringLiteral("Iná ") + k->MenoKlavesy.left(8);
    other->SaveToFile(projectDir_ + QStringLiteral("/druha.orv"));
    writeFile(projectDir_ + QStringLiteral("/stara.orv"),
              OldProjectText(*fixtureProject(), QStringLiteral("2.0"), true));

    // Older console files: keys on lines 2 and 4 of a UL10 in slot 0.
    const auto keys = [](bool acf, int console) {
        oldfile::Builder b(acf);
        b.Board(0, 71).KeyLine(console, 32, 2).KeyLine(console, 37, 4);
        if (!acf)
            b.Name(32, "ABC").Hint(32, "Line two").Name(37, "DEF").Hint(37, "Line four");
        return b.Bytes();
    };
    writeFile(importDir_ + QStringLiteral("/stara.acf"), keys(true, 0));
    writeFile(importDir_ + QStringLiteral("/pult0.cfg"), keys(false, 0));
    oldfile::Builder second(false);
    second.Board(0, 71).Board(1, 71).KeyLine(1, 32, 7).KeyLine(1, 37, 4).Name(32, "GHI");
    writeFile(importDir_ + QStringLiteral("/pult1.cfg"), second.Bytes());

    // A UNI file with the side file of its PC console 0 beside it.
    TOldRecord parsed;
    TPcRecord pc;
    TUniRecord uni;
    InitUniRecord(uni);
    QString error;
    if (parsed.FromBytes(keys(false, 0), false) == RecordResult::Ok &&
        ConvertOldCfgRecord(parsed, pc, uni, nullptr, error)) {
        for (int c = 0; c < ConsoleCount; ++c)
            WriteRecordFile(importDir_ + QStringLiteral("/uni/stanica_%1.cfg").arg(c), pc.ToBytes(), true,
                            error);
        WriteRecordFile(importDir_ + QStringLiteral("/uni/stanica.uni"), uni.ToBytes(), false, error);
    }
}

bool TRig::StartProgram()
{
    form_ = std::make_unique<TMainForm1>(nullptr, QSize(1280, 1024));
    TMainForm1 &form = *form_;
    // The command line is read at the first activation: here there is none.
    form.FirstActivation = 0;
    form.Arguments = programArguments;
    form.resize(1200, 900);
    form.DialogueSide().NovyPultExec = [this](TNovyPult &dialog) { return AnswerNewConsole(dialog); };
    form.DialogueSide().ChooseFileExec = [this](const QString &, const QString &, QString &name) {
        return AnswerUni(name);
    };
    // The rig is the program's clock: its timers never fire by themselves,
    // the rig runs them at fixed points of a step (Tick), so a run replays.
    for (QTimer *t : {form.TimerStatus, form.HandOverTimer, form.TimerKomunik, form.Timer2})
        t->setInterval(std::numeric_limits<int>::max());
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    ActivateForm();
    logSeen_ = int(form.Memo1->toPlainText().size());
    lastFile_.clear();
    baseline_.clear();
    return true;
}

void TRig::EndProgram()
{
    if (!form_)
        return;
    form_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QByteArray TRig::Normalized(const QByteArray &text)
{
    if (const auto it = normalized_.constFind(text); it != normalized_.constEnd())
        return *it;
    const QString name = scratchDir_ + QStringLiteral("/readback.orv");
    QByteArray result = QByteArrayLiteral("(cannot be read back)");
    if (writeFile(name, text)) {
        const TQuietReports quiet;
        TAPult cfg(QCoreApplication::applicationFilePath());
        try {
            if (cfg.LoadFromFile(name) != 1)
                result = cfg.ProjectText();
        } catch (const std::exception &) {
        }
    }
    normalized_.insert(text, result);
    return result;
}

QHash<QString, QByteArray> TRig::ProjectFiles() const
{
    // The project folder, and the folder of the UNI file a project is named after.
    QHash<QString, QByteArray> files;
    for (const QDir &d : {QDir(projectDir_), QDir(importDir_ + QStringLiteral("/uni"))})
        for (const QString &name : d.entryList({QStringLiteral("*.orv")}, QDir::Files))
            files.insert(d.filePath(name), readFile(d.filePath(name)));
    return files;
}

TState TRig::Snapshot()
{
    TState s;
    if (!form_)
        return s;
    s.alive = form_->isVisible();
    s.port = form_->PortNumber;
    s.projectName = form_->ProjectName;
    s.saveFile = form_->SaveFileName;
    const TAPult *cfg = form_->APult;
    s.generation = cfg ? cfg->Generation : 0;
    s.loaded = cfg != nullptr;
    if (cfg) {
        for (const auto &p : cfg->Pulty)
            s.consoles = s.consoles || p;
        s.text = cfg->ProjectText();
        s.work = WorkText(cfg);
    }
    s.unsaved = s.consoles && (lastFile_.isEmpty() || s.work != baseline_);
    for (TMDIChild *w : Windows())
        s.windows << QStringLiteral("Pult%1:%2/%3").arg(w->ConsoleNo).arg(w->ConsoleType).arg(w->Tag);
    s.windows.sort();
    return s;
}

void TRig::Settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

void TRig::Say(const QString &text)
{
    said_ << text;
    if (live) {
        std::fputs(qPrintable(QStringLiteral("  > ") + text + u'\n'), stdout);
        std::fflush(stdout);
    }
}

// ---- answers ----------------------------------------------------------------------------------

int TRig::AnswerBox(TPrompt::Kind kind, const QString &text, TPrompt::Buttons buttons)
{
    // The program's box is modal: while it is open, the program takes no
    // handed-over file and no command. A modal window stands in for it.
    QDialog shown(form_ && form_->isVisible() ? form_.get() : nullptr);
    shown.setObjectName(QStringLiteral("box"));
    shown.setModal(true);
    shown.resize(240, 120);
    shown.show();

    QList<int> offered;
    for (int b : {TPrompt::Ok, TPrompt::Yes, TPrompt::No, TPrompt::Cancel, TPrompt::Retry, TPrompt::Abort,
                  TPrompt::Ignore})
        if (buttons & TPrompt::Bit(TPrompt::Button(b)))
            offered << b;
    if (offered.isEmpty())
        offered << TPrompt::Ok;
    QStringList names;
    for (int b : offered)
        names << buttonName(b);
    // Named without the run's own folder, so that a step says the same in every run.
    const QString box = boxName(QString(text).replace(dir_.path() + QLatin1Char('/'), QString()));
    const int answer = offered[Choose(box, names)];
    boxes_ << TBox{kind, text, buttons, answer};
    Say(box + QStringLiteral(" -> ") + buttonName(answer));
    if (text == LoadStrDll(33) && answer == TPrompt::Cancel)
        saveCancelled_ = true;
    // Now and then a second copy hands a file over while the box is open.
    if (!sender_ && !inBox_ && Chance(QStringLiteral("a second copy hands over meanwhile"), 8)) {
        inBox_ = true;
        if (StartHandOver(QStringLiteral("meanwhile "))) {
            QElapsedTimer clock;
            clock.start();
            while (!handOverDone_ && clock.elapsed() < 10000)
                QTest::qWait(5);
            if (!handOverDone_)
                Fail(QStringLiteral("hand-over"), QStringLiteral("the running copy did not take the name"));
        }
        inBox_ = false;
    }
    // A box stays open for a while, its own event loop running; a second
    // copy that waits for the hand-over may give up meanwhile.
    if (sender_ && senderGivesUp_) {
        senderGivesUp_ = false;
        Say(QStringLiteral("the second copy stops waiting"));
        sender_->abort();
        QTest::qWait(20);
    } else {
        // Long enough for one status tick, as a box the engineer reads.
        Tick();
    }
    shown.hide();
    return answer;
}

int TRig::AnswerFile(QFileDialog &dialog, QString &name)
{
    const QString suffix = dialog.defaultSuffix();
    QStringList choices;
    if (dialog.acceptMode() == QFileDialog::AcceptSave && (suffix == QLatin1String("cfg") || suffix == QLatin1String("uni"))) {
        // A console saved as PC: beside the project, named after it, as a write leaves its side files.
        const QString base = QFileInfo(form_->ProjectName).completeBaseName();
        choices << projectDir_ + QLatin1Char('/') + (base.isEmpty() ? QStringLiteral("stanica") : base) +
                       QLatin1Char('.') + suffix;
    } else if (dialog.acceptMode() == QFileDialog::AcceptSave) {
        choices << projectDir_ + QStringLiteral("/nova.orv") << projectDir_ + QStringLiteral("/ina.orv");
        // The name it proposes, when that is a project file of the folder.
        // (A folder alone is no name the dialog accepts.)
        if (QFileInfo(name).isAbsolute() && !QFileInfo(name).fileName().isEmpty() &&
            QFileInfo(name).absolutePath() == projectDir_)
            choices << name << name;
    } else if (suffix == QLatin1String("orv") && !forcedOpen_.isEmpty()) {
        choices << forcedOpen_;
    } else if (suffix == QLatin1String("orv")) {
        for (const QString &f : QDir(projectDir_).entryList({QStringLiteral("*.orv")}, QDir::Files))
            choices << projectDir_ + QLatin1Char('/') + f;
    } else if (suffix == QLatin1String("acf")) {
        choices << importDir_ + QStringLiteral("/stara.acf");
    } else if (suffix == QLatin1String("cfg")) {
        choices << importDir_ + QStringLiteral("/pult0.cfg") << importDir_ + QStringLiteral("/pult1.cfg");
    }
    const QString what = dialog.acceptMode() == QFileDialog::AcceptSave ? QStringLiteral("save dialog")
                                                                        : QStringLiteral("open dialog");
    QStringList options;
    for (const QString &c : choices)
        options << QDir(dir_.path()).relativeFilePath(c);
    options << QStringLiteral("Cancel");
    const int chosen = Choose(what, options, [this, &choices] {
        if (choices.isEmpty() || (forcedOpen_.isEmpty() && RawChance(15)))
            return int(choices.size());
        return Pick(int(choices.size()));
    });
    if (chosen == choices.size()) {
        Say(what + QStringLiteral(" -> Cancel"));
        if (dialog.acceptMode() == QFileDialog::AcceptSave) {
            for (const TBox &b : boxes_)
                if (b.text == LoadStrDll(33) && b.answer == TPrompt::Yes)
                    saveCancelled_ = true;
        }
        return int(QDialog::Rejected);
    }
    name = choices[chosen];
    Say(what + QStringLiteral(" -> ") + QDir(dir_.path()).relativeFilePath(name));
    if (dialog.acceptMode() == QFileDialog::AcceptOpen && suffix == QLatin1String("orv"))
        openChosen_ = name;
    return int(QDialog::Accepted);
}

int TRig::AnswerNewConsole(TNovyPult &dialog)
{
    const bool readOffered = dialog.BezCitania->isVisibleTo(&dialog);
    QTimer::singleShot(0, &dialog, [this, &dialog, readOffered] {
        QStringList chosen;
        for (int n = 0; n < ConsoleCount; ++n) {
            // Mostly a connected console.
            const int type = ChooseNumber(QStringLiteral("console %1 type").arg(n), {0, 1, 2},
                                          [this] { return RawChance(20) ? 0 : 1 + Pick(2); });
            QGroupBox *box = n == 0 ? dialog.RadioGroup1 : dialog.RadioGroup2;
            auto *item =
                box->findChild<QRadioButton *>(box->objectName() + QStringLiteral("Item%1").arg(type));
            if (item && item->isEnabled())
                QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
            QSpinBox *spin = n == 0 ? dialog.SpinEdit1 : dialog.SpinEdit2;
            if (spin && spin->isEnabled() && spin->maximum() > spin->minimum()) {
                QList<int> counts;
                for (int v = spin->minimum(); v <= spin->maximum(); ++v)
                    counts << v;
                spin->setValue(ChooseNumber(QStringLiteral("console %1 screens").arg(n), counts));
            }
            chosen << QStringLiteral("console %1 type %2/%3").arg(n).arg(type).arg(spin ? spin->value() : 0);
        }
        // "Read the boards" would talk to a system: the new project is made without it.
        QPushButton *go = readOffered ? dialog.BezCitania : dialog.Nacitanie;
        QPushButton *button =
            Choose(QStringLiteral("new-console dialog"), {QStringLiteral("OK"), QStringLiteral("Cancel")},
                   [this] { return RawChance(15) ? 1 : 0; }) == 1
                ? dialog.Koniec
                : go;
        Say(QStringLiteral("new-console dialog: %1 -> %2")
                .arg(chosen.join(QStringLiteral(", ")),
                     button == dialog.Koniec ? QStringLiteral("Cancel") : QStringLiteral("OK")));
        QTest::mouseClick(button, Qt::LeftButton);
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.exec();
}

int TRig::AnswerSettings(TNastav1 &d)
{
    QTimer::singleShot(0, &d, [this, &d] {
        // The port list fills from the probe's threads: the same list for every run of a seed.
        (void)QTest::qWaitFor([&d] { return d.ProbeFinished(); }, 10000);
        QStringList did;
        TTypeGroup *groups[2] = {d.p1, d.p2};
        QSpinBox *spins[2] = {d.op1, d.op2};
        if (Chance(QStringLiteral("settings: console types"), 60)) {
            for (int n = 0; n < ConsoleCount; ++n) {
                if (!groups[n]->isEnabled() || Chance(QStringLiteral("settings: console %1 left").arg(n), 40))
                    continue;
                const int type = ChooseNumber(QStringLiteral("settings: console %1 type").arg(n), {0, 1, 2});
                QRadioButton *item = groups[n]->Items[type];
                QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
                QSpinBox *spin = spins[n];
                if (spin->isEnabled() && spin->maximum() > spin->minimum()) {
                    QList<int> counts;
                    for (int v = spin->minimum(); v <= spin->maximum(); ++v)
                        counts << v;
                    spin->setValue(ChooseNumber(QStringLiteral("settings: console %1 screens").arg(n), counts));
                }
                did << QStringLiteral("console %1 type %2, %3 screens").arg(n).arg(type).arg(spin->value());
            }
        }
        if (d.pSystemZP->isVisible() && Chance(QStringLiteral("settings: the other system type"), 15)) {
            QRadioButton *other = d.rbZapojovac->isChecked() ? d.rbPrepojovac : d.rbZapojovac;
            QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(6, other->height() / 2));
            did << QStringLiteral("system type %1").arg(other == d.rbPrepojovac ? 1 : 0);
        }
        if (d.ComboBox1->count() > 0 && Chance(QStringLiteral("settings: another port"), 20)) {
            d.ComboBox1->setFocus();
            const bool down = Choose(QStringLiteral("settings: port key"), {QStringLiteral("Down"), QStringLiteral("Up")},
                                     [this] { return RawChance(50) ? 0 : 1; }) == 0;
            QTest::keyClick(d.ComboBox1, down ? Qt::Key_Down : Qt::Key_Up);
            portChosen_ = true;
            did << QStringLiteral("port %1").arg(d.ComboBox1->currentText());
        }
        if (Chance(QStringLiteral("settings: key information"), 15)) {
            QTest::mouseClick(d.Vlastnosti, Qt::LeftButton, {}, QPoint(6, d.Vlastnosti->height() / 2));
            did << QStringLiteral("key information %1").arg(d.Vlastnosti->isChecked() ? "on" : "off");
        }
        QStringList ends{QStringLiteral("Cancel"), QStringLiteral("closed by its frame")};
        const bool okOffered = d.BtnOK->isEnabled();
        if (okOffered)
            ends.prepend(QStringLiteral("OK"));
        const QString end = ends[Choose(QStringLiteral("settings dialog"), ends, [this, okOffered] {
            const int n = Pick(10);
            return n < 6 && okOffered ? 0 : (n < 9 ? 0 : 1) + (okOffered ? 1 : 0);
        })];
        QString how;
        if (end == QLatin1String("OK")) {
            how = QStringLiteral("OK");
            Say(QStringLiteral("settings: %1 -> %2")
                    .arg(did.isEmpty() ? QStringLiteral("nothing") : did.join(", "), how));
            QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        } else if (end == QLatin1String("Cancel")) {
            how = QStringLiteral("Cancel");
            Say(QStringLiteral("settings: %1 -> %2")
                    .arg(did.isEmpty() ? QStringLiteral("nothing") : did.join(", "), how));
            QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
        } else {
            how = QStringLiteral("closed by its frame");
            Say(QStringLiteral("settings: %1 -> %2")
                    .arg(did.isEmpty() ? QStringLiteral("nothing") : did.join(", "), how));
            d.close();
        }
        if (how != QLatin1String("OK"))
            portChosen_ = false;
        if (d.isVisible())
            d.reject();
    });
    return d.exec();
}

int TRig::AnswerStart(TWizard &dialog)
{
    if (startChoice_ == 0)
        return 0; // left at once: the program is idle
    const int choice = startChoice_;
    startChoice_ = 0;
    startShown_ = true;
    QTimer::singleShot(0, &dialog, [&dialog, choice] {
        if (choice < 0) {
            dialog.reject();
            return;
        }
        for (const TWizardButton &b : WizardButtons())
            if (b.Choice == choice)
                if (QPushButton *button = dialog.Button(QString::fromLatin1(b.Name))) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    break;
                }
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.exec();
}

bool TRig::AnswerUni(QString &name)
{
    // The fixture's set, and the sets Save consoles as PC wrote beside the projects.
    QStringList files{importDir_ + QStringLiteral("/uni/stanica.uni")};
    for (const QString &f : QDir(projectDir_).entryList({QStringLiteral("*.uni")}, QDir::Files))
        files << projectDir_ + QLatin1Char('/') + f;
    QStringList options;
    for (const QString &f : files)
        options << QDir(dir_.path()).relativeFilePath(f);
    options << QStringLiteral("Cancel");
    const int chosen = Choose(QStringLiteral("UNI dialog"), options, [this, &files] {
        return RawChance(15) ? int(files.size()) : Pick(int(files.size()));
    });
    Say(QStringLiteral("UNI dialog -> ") + options[chosen]);
    if (chosen == files.size())
        return false;
    name = files[chosen];
    return true;
}

// ---- a step and its checks ----------------------------------------------------------------------

bool TRig::Step(TChooser &chooser)
{
    chooser_ = &chooser;
    said_.clear();
    chosen_.clear();
    failure = TFailure();
    Settle();

    QList<QPair<const TCommand *, int>> usable;
    int total = 0;
    const bool windows = !Windows().isEmpty();
    const bool loaded = form_->APult != nullptr;
    for (const TCommand &c : Commands())
        if (c.needs == TNeeds::Nothing || (c.needs == TNeeds::Windows && windows) ||
            (c.needs == TNeeds::NoConfiguration && !loaded)) {
            if (const int w = Weight(c); w > 0) {
                usable << qMakePair(&c, w);
                total += w;
            }
        }
    QStringList names;
    for (const auto &[c, w] : usable)
        names << QString::fromLatin1(c->name);
    const TCommand *command = usable[Choose(QStringLiteral("command"), names, [this, &usable, total] {
                                  int ticket = Pick(total);
                                  for (qsizetype i = 0; i < usable.size(); ++i) {
                                      if (ticket < usable[i].second)
                                          return int(i);
                                      ticket -= usable[i].second;
                                  }
                                  return int(usable.size() - 1);
                              })].first;
    TPhase phase = BeginPhase();
    const TKind kind = (this->*command->run)();
    StopWatching();
    Settle();
    if (sender_)
        EndHandOver();
    bool passed = EndPhase(phase, kind);

    // Time passes before the engineer's next command: the status tick runs,
    // and a file handed over while a question was open is taken now.
    if (passed && form_ && form_->isVisible()) {
        TPhase later = BeginPhase();
        TKind tickKind = TKind::Other;
        if (form_->PendingHandOver) {
            openChosen_ = *form_->PendingHandOver;
            tickKind = TKind::Replace;
            Say(QStringLiteral("the file handed over meanwhile is taken"));
        }
        Tick();
        Settle();
        if (sender_)
            EndHandOver();
        passed = EndPhase(later, tickKind);
    }

    lastStep = said_.join(QStringLiteral("; "));
    lastChoices = chosen_;
    chooser_ = nullptr;

    // After Exit the engineer starts the program again.
    if (form_ && !form_->isVisible()) {
        EndProgram();
        if (!StartProgram())
            return Fail(QStringLiteral("start"), QStringLiteral("the program did not start again"));
        ++restarts_;
    }
    return passed;
}

TRig::TPhase TRig::BeginPhase()
{
    boxes_.clear();
    openChosen_.clear();
    portChosen_ = false;
    saveCancelled_ = false;
    TPhase p;
    p.before = Snapshot();
    p.files = ProjectFiles();
    for (auto it = p.files.constBegin(); it != p.files.constEnd(); ++it)
        p.stamps.insert(it.key(), fileStamp(it.key()));
    return p;
}

bool TRig::EndPhase(const TPhase &phase, TKind kind)
{
    if (!failure.check.isEmpty())
        return false;
    const TState &before = phase.before;
    // The project's file: the one opened now, else the one written now.
    const QHash<QString, QByteArray> filesAfter = ProjectFiles();
    QString written;
    for (auto it = filesAfter.constBegin(); it != filesAfter.constEnd(); ++it)
        if ((phase.files.value(it.key()) != it.value() || phase.stamps.value(it.key()) != fileStamp(it.key())) &&
            (written.isEmpty() || it.key() == form_->ProjectName))
            written = it.key();
    const TAPult *config = form_ ? form_->APult : nullptr;
    // Another configuration took the place of this one (or none did).
    const bool replaced = !form_->isVisible() || (config ? config->Generation : 0) != before.generation;
    // What the program made of the file it opened, or what it wrote.
    // (A file handed over again may be the one already open.)
    const bool opened = !openChosen_.isEmpty() && form_->ProjectName == openChosen_;
    if (replaced && form_->isVisible() && config && opened) {
        lastFile_ = form_->ProjectName;
        baseline_ = WorkText(config);
    } else if (replaced) {
        // A file written before the configuration went holds the one before.
        lastFile_.clear();
        baseline_.clear();
    } else if (!written.isEmpty()) {
        lastFile_ = written;
        baseline_ = WorkOfText(filesAfter.value(written));
    }
    return Check(before, kind);
}

void TRig::Tick()
{
    if (!form_ || !form_->isVisible())
        return;
    // As with the program's own timers, neither runs again from inside itself.
    if (!takingHandOver_ && form_->HandOverTimer->isActive()) {
        takingHandOver_ = true;
        form_->Guard("TakeHandOver", [this] { form_->TakeHandOver(); });
        takingHandOver_ = false;
    }
    if (!ticking_ && form_->TimerStatus->isActive()) {
        ticking_ = true;
        ++ticks_;
        form_->Guard("TimerStatusTimer", [this] { form_->TimerStatusTimer(); });
        ticking_ = false;
    }
}

int TRig::Choose(const QString &what, const QStringList &offered, const std::function<int()> &random)
{
    if (offered.isEmpty())
        return -1;
    // A case keeps a choice as "what: option", split at its last ": ".
    QStringList options = offered;
    for (QString &o : options)
        o.replace(QLatin1String(": "), QLatin1String(":"));
    int index = 0;
    if (chooser_ && chooser_->Named(what, options, index))
        index = std::max(index, 0);
    else
        index = std::clamp(random ? random() : Pick(int(options.size())), 0, int(options.size() - 1));
    chosen_ << TChoice{what, options[index]};
    return index;
}

bool TRig::Chance(const QString &what, int percent)
{
    return Choose(what, {QStringLiteral("yes"), QStringLiteral("no")},
                  [this, percent] { return RawChance(percent) ? 0 : 1; }) == 0;
}

int TRig::ChooseNumber(const QString &what, const QList<int> &numbers, const std::function<int()> &random)
{
    QStringList options;
    for (int n : numbers)
        options << QString::number(n);
    const int index = Choose(what, options, random);
    return index < 0 ? -1 : numbers[index];
}

bool TRig::Fail(const QString &check, const QString &detail)
{
    if (ignored.contains(check))
        return true;
    // Named without the run's own folder, so that a failure reads the same
    // in every run (a shrink looks for the same failure).
    if (failure.check.isEmpty())
        failure = TFailure{check, QString(detail).replace(dir_.path() + QLatin1Char('/'), QString())};
    return false;
}

QStringList TRig::ExceptionsReported()
{
    // A handler that caught an exception logs "where: what" as an error.
    static const QRegularExpression handler(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*: "));
    QStringList found;
    if (!form_)
        return found;
    const QString log = form_->Memo1->toPlainText();
    if (logSeen_ > log.size())
        logSeen_ = 0;
    const QStringList lines = log.mid(logSeen_).split(u'\n');
    logSeen_ = int(log.size());
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].endsWith(QLatin1String(" ERROR:")) && handler.match(lines[i + 1]).hasMatch())
            found << lines[i + 1];
    return found;
}

QStringList TRig::ExpectedWindows() const
{
    QStringList expected;
    const TAPult *cfg = form_ ? form_->APult : nullptr;
    for (int n = 0; cfg && n < ConsoleCount; ++n)
        if (const TPult *p = cfg->Pulty[n].get(); p && p->TypPultu != 0)
            expected << QStringLiteral("Pult%1:%2/%3").arg(n).arg(p->TypPultu).arg(p->PocetObrazoviek);
    return expected;
}

bool TRig::Check(const TState &before, TKind kind)
{
    if (!failure.check.isEmpty())
        return false;
    // 1. No exception was caught and only logged.
    if (const QStringList e = ExceptionsReported(); !e.isEmpty())
        return Fail(QStringLiteral("exception"), e.join(QStringLiteral(" | ")));

    const TState after = Snapshot();
    TAPult *cfg = form_ ? form_->APult : nullptr;
    if (trace) {
        // What the step changed of the work.
        const QList<QByteArray> a = before.work.split('\n'), b = after.work.split('\n');
        for (const QByteArray &l : a)
            if (!b.contains(l))
                std::fprintf(stderr, "  - %s\n", l.constData());
        for (const QByteArray &l : b)
            if (!a.contains(l))
                std::fprintf(stderr, "  + %s\n", l.constData());
    }

    // 2. Lines and keys point at each other; bound keys have their card and fit the console.
    if (cfg) {
        QStringList faults = BindingFaults(*cfg, form_->Zoznam.get());
        faults.removeIf([&](const QString &f) { return SecondKeyOfAPlainLine(*cfg, f); });
        if (!faults.isEmpty())
            return Fail(QStringLiteral("binding"), faults.mid(0, 6).join(QStringLiteral(" | ")));
    }
    // The console windows follow the consoles.
    if (after.alive && after.windows != ExpectedWindows())
        return Fail(QStringLiteral("windows"),
                    QStringLiteral("shown %1, the consoles are %2")
                        .arg(after.windows.join(u' '), ExpectedWindows().join(u' ')));

    // A block that waits to be placed holds its console as it is: a change
    // from outside the window ends the wait, so the window never shows keys
    // the console no longer has.
    for (TMDIChild *w : Windows()) {
        const auto *editor =
            w->findChild<const TKeyEditor *>(QStringLiteral("KeyEditor"), Qt::FindDirectChildrenOnly);
        if (!cfg || !editor || !editor->Moving())
            continue;
        const TKeyBinding binding(cfg, w->ConsoleNo, {});
        const TBlockMover &mover = *editor->Mover();
        if (!mover.Stale(binding) && mover.Last == w->LastKeyNumber())
            continue;
        QString first;
        const TPult *p = cfg->Pulty[w->ConsoleNo].get();
        for (int k = 0; p && k < KeyCount && first.isEmpty(); ++k) {
            const TKlavesa *now = p->Klavesy[k].get();
            const TKlavesa *held = mover.KeysA()[k].get();
            if (IsConfiguredKey(now) != IsConfiguredKey(held) ||
                (now && held && (now->MenoKlavesy != held->MenoKlavesy || now->MenoLinky != held->MenoLinky)))
                first = QStringLiteral(" (first key %1: \"%2\", the console's \"%3\")")
                            .arg(k)
                            .arg(held ? held->MenoKlavesy : QString(), now ? now->MenoKlavesy : QString());
        }
        return Fail(QStringLiteral("pending block"),
                    QStringLiteral("the block waiting in Pult%1 holds a console that changed since%2")
                        .arg(w->ConsoleNo)
                        .arg(first));
    }

    // 3. Honest saved state.
    if (after.alive && after.unsaved && !form_->ModifiedFlag)
        return Fail(QStringLiteral("modified mark"),
                    lastFile_.isEmpty()
                        ? QStringLiteral("a project without a file is not marked modified (its name: \"%1\")")
                              .arg(form_->ProjectName)
                        : QStringLiteral("the project differs from %1 (%2) and is not marked modified")
                              .arg(QFileInfo(lastFile_).fileName(), FirstDifference(baseline_, after.work)));
    bool asked = false;
    for (const TBox &b : boxes_)
        asked = asked || b.text == LoadStrDll(33);
    // Only a configuration that went counts: a command given up before it
    // replaced anything may still have shown a card (which fills in its name).
    const bool went = !after.alive || after.generation != before.generation;
    if (kind == TKind::Replace && before.unsaved && went && (!after.loaded || after.work != before.work) && !asked) {
        bool kept = false;
        const QHash<QString, QByteArray> files = ProjectFiles();
        for (auto it = files.constBegin(); it != files.constEnd() && !kept; ++it)
            kept = WorkOfText(it.value()) == before.work;
        if (!kept)
            return Fail(QStringLiteral("asked before discarding"),
                        after.loaded ? QStringLiteral("the unsaved project was replaced without a question")
                                     : QStringLiteral("the unsaved project was closed without a question"));
    }
    if (saveCancelled_ && kind != TKind::Settings &&
        (!after.loaded || !SameButFilledBoardNames(before.work, after.work) || after.windows != before.windows))
        return Fail(QStringLiteral("cancel kept the project"),
                    !after.loaded ? QStringLiteral("nothing is loaded after the Cancel")
                    : after.work != before.work
                        ? FirstDifference(before.work, after.work)
                        : QStringLiteral("windows %1 became %2")
                              .arg(before.windows.join(u' '), after.windows.join(u' ')));

    // 4. The project saved and opened again is the same project.
    if (after.loaded) {
        const QByteArray back = Normalized(after.text);
        if (back != after.text)
            return Fail(QStringLiteral("save and open"), FirstDifference(after.text, back));
    }

    // The status clock keeps going while the program runs.
    if (after.alive && !form_->TimerStatus->isActive())
        return Fail(QStringLiteral("status timer"), QStringLiteral("the status timer stopped"));
    // The serial port changes only when the engineer chose one.
    if (before.alive && after.alive && !portChosen_ && after.port != before.port)
        return Fail(QStringLiteral("port"),
                    QStringLiteral("the port changed from COM%1 to COM%2").arg(before.port).arg(after.port));
    return true;
}

} // namespace sequence
