/*
 * Hooks the program's main window for scripted use: the static file-dialog and start-dialog hooks,
 * the dialogue side's new-console and file-chooser hooks, and a recording prompt that answers each
 * message box. File answers come from the window's queue of names, one popped per dialog, and each
 * dialog's title or proposed name is logged. Helpers spin the event loop, find and activate
 * console windows, and drive the next modal dialog of a given class from a polling timer. Clone
 * makes an independent deep copy of a configuration for the law to compare against.
 */
#include "tests/roundtrip/rig.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "cardpack/dll_load.h"
#include "dialogue/dialogue.h"
#include "dialogue/netoperations.h"
#include "mainwindow/mainform.h"
#include "mainwindow/mainform_dialogue.h"
#include "model/objekty.h"
#include "windows/mdichild.h"
#include "windows/novypult.h"
#include "windows/wizard.h"
#include "comm/ftpclient.h"

namespace roundtrip
{

namespace
{

// The window the static file-dialog hook answers for; that hook captures nothing, so it serves
// only the latest window built.
TWindow *current = nullptr;

QStringList networkArguments()
{
    // A callable rather than a list, because the form takes its arguments through one in network
    // mode.
    return {QStringLiteral("kelvara"), QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("u"),
            QStringLiteral("p"), QStringLiteral("x")};
}

QString nextFile(TWindow &w, const QString &asked)
{
    // Each dialog is logged even when the queue is empty; the empty result it then gets is how the
    // hooks cancel.
    w.filesAsked << asked;
    return w.files.isEmpty() ? QString() : w.files.takeFirst();
}

} // namespace

// ---- prompt --------------------------------------------------------------------------------

int TRecordingPrompt::Ask(Kind kind, const QString &text, Buttons buttons, const QString &)
{
    // The order matters: the default first, then the unsaved-changes override, then a queued
    // answer, which wins over both.
    int answer = DefaultButton(buttons);
    // A project with unsaved changes that makes way for another is not saved:
    // the road has its own files.
    if (text == LoadStrDll(33) && (buttons & Bit(No)))
        answer = No;
    // A queued answer is used only when the box offers that button; otherwise it stays queued for
    // a later box.
    if (!answers_.isEmpty() && (buttons & Bit(Button(answers_.first()))))
        answer = answers_.takeFirst();
    // The box is recorded with the answer actually given, so a road can inspect both afterwards.
    boxes.append({kind, text, buttons, answer});
    return answer;
}

QStringList TRecordingPrompt::Texts(Kind kind) const
{
    QStringList out;
    for (const TBox &b : boxes)
        if (b.kind == kind)
            out << b.text;
    return out;
}

// ---- window --------------------------------------------------------------------------------

TWindow::TWindow(const QString &comDevice, bool network, int ftpPort)
{
    // Set first, so the file-dialog hook below finds this window.
    current = this;
    scope_ = std::make_unique<TPromptScope>(&prompt);
    // The start wizard never runs; its hook reports 0 at once.
    TMainForm1::StartDialogExec = [](TWizard &) { return 0; };
    TMainForm1::FileDialogExec = [](QFileDialog &dialog, QString &name) {
        if (!current)
            return int(QDialog::Rejected);
        // A proposed file name is logged when there is one, the dialog's title otherwise.
        const QString chosen = nextFile(*current, name.isEmpty() ? dialog.windowTitle() : name);
        if (chosen.isEmpty())
            return int(QDialog::Rejected);
        name = chosen;
        return int(QDialog::Accepted);
    };
    // An empty device name leaves the environment as it is.
    if (!comDevice.isEmpty())
        qputenv("KELVARA_COM1", comDevice.toLocal8Bit());
    form_ = std::make_unique<TMainForm1>(nullptr, QSize(1280, 1024));
    form_->resize(1200, 900);
    form_->PortNumber = 1;
    TFormDialogue &side = form_->DialogueSide();
    // Counts each showing, then fills both consoles from setup before the dialog runs.
    side.NovyPultExec = [this](TNovyPult &dialog) {
        ++newConsoleShown;
        for (int n = 0; n < 2; ++n) {
            // The type first, which gives the screens their range, then the screens.
            dialog.SetRadioIndex(n, setup.type[n]);
            dialog.Nastav(n);
            (n == 0 ? dialog.SpinEdit1 : dialog.SpinEdit2)->setValue(setup.screens[n]);
            dialog.Nastav(n);
        }
        // Queued with zero delay so the click lands once exec below has started the dialog's own
        // event loop; an immediate click would come before the dialog runs. When the do-not-read
        // button is hidden, the read button is the only choice.
        QTimer::singleShot(0, &dialog, [&dialog, this] {
            if (setup.read || !dialog.BezCitania->isVisible())
                dialog.Nacitanie->click();
            else
                dialog.BezCitania->click();
        });
        return dialog.exec();
    };
    // Draws on the same queue as the file dialogs, logging the title as what was asked.
    side.ChooseFileExec = [this](const QString &title, const QString &, QString &fileName) {
        const QString chosen = nextFile(*this, title);
        if (chosen.isEmpty())
            return false;
        fileName = chosen;
        return true;
    };
    // Only a network window builds the status window, activates the form and points its FTP
    // client, if the form made one, at the given port.
    if (network) {
        form_->Arguments = networkArguments;
        form_->CreateStatusWindow();
        form_->FormActivate();
        if (form_->FTPCL)
            form_->FTPCL->SetPort(ftpPort);
    } else {
        form_->FirstActivation = 0;
    }
    form_->show();
}

TWindow::~TWindow()
{
    // A pending WhenShown timer is removed before the form it watches; deleting a null QPointer
    // does nothing.
    delete watcher_.data();
    form_.reset();
    // The static hooks are cleared only after the form is gone, and the prompt scope is released
    // last.
    TMainForm1::FileDialogExec = nullptr;
    TMainForm1::StartDialogExec = nullptr;
    scope_.reset();
    // A newer window may have taken over current; it is left alone.
    if (current == this)
        current = nullptr;
}

TAPult *TWindow::Config() const { return form_->APult; }

void TWindow::Wait(int ms)
{
    // Processes events in slices of at most 10 ms until the deadline, whatever happens meanwhile.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool TWindow::WaitIdle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Idle means the device dialogue reports idle and no network operation runs. It is checked
        // after each slice, so the wait ends as soon as both hold and gives false at the deadline.
        const bool netBusy = form_->NetOps && form_->NetOps->Running();
        if (form_->DialogueIdle() && !netBusy)
            return true;
    }
    return false;
}

QList<TMDIChild *> TWindow::ConsoleWindows() const
{
    QList<TMDIChild *> out;
    // Hidden subwindows, and subwindows that are not console windows, are skipped.
    for (QMdiSubWindow *w : form_->MdiArea->subWindowList())
        if (auto *child = qobject_cast<TMDIChild *>(w); child && !child->isHidden())
            out << child;
    return out;
}

TMDIChild *TWindow::ConsoleWindow(int console) const
{
    for (TMDIChild *w : ConsoleWindows())
        if (w->ConsoleNo == console)
            return w;
    return nullptr;
}

bool TWindow::Activate(int console)
{
    TMDIChild *w = ConsoleWindow(console);
    if (!w)
        return false;
    form_->MdiArea->setActiveSubWindow(w);
    // Processing events lets the activation take effect before it is checked.
    QApplication::processEvents();
    return form_->MdiArea->activeSubWindow() == w;
}

void TWindow::WhenShown(const QString &className, std::function<void(QDialog &)> drive)
{
    // One watcher at a time: a new call discards one still waiting.
    delete watcher_.data();
    auto *timer = new QTimer;
    timer->setInterval(2);
    watcher_ = timer;
    // Polls every 2 ms for the active modal widget, which is the dialog while its exec runs, and
    // ignores dialogs of other classes. It stops before drive and deletes itself afterwards, so
    // drive runs once. A dialog that never shows leaves it polling until the next call or the
    // window's end.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, className, drive] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || QString::fromLatin1(dialog->metaObject()->className()) != className)
            return;
        timer->stop();
        drive(*dialog);
        timer->deleteLater();
    });
    timer->start();
}

// ---- copies and files ------------------------------------------------------------------------

std::unique_ptr<TAPult> Clone(const TAPult &a)
{
    // The constructor takes the program path; every other field is copied after it.
    auto c = std::make_unique<TAPult>(a.CestaProgramu);
    c->PocetPultov = a.PocetPultov;
    c->TypDosiek = a.TypDosiek;
    c->TypNumlinov = a.TypNumlinov;
    c->TypSystemu = a.TypSystemu;
    c->CasUkonceniaVyzvanania = a.CasUkonceniaVyzvanania;
    c->RezimDORST = a.RezimDORST;
    c->Vlastnosti = a.Vlastnosti;
    c->TabTelZozOK = a.TabTelZozOK;
    c->VerziaDat = a.VerziaDat;
    c->ReplyField5 = a.ReplyField5;
    c->ReplyField8 = a.ReplyField8;
    c->DoskySystemu = a.DoskySystemu;
    c->KodHodnota = a.KodHodnota;
    c->SlotyDosiek = a.SlotyDosiek;
    c->TabulkaPriznakov = a.TabulkaPriznakov;
    // Absent consoles, keys, boards, lines, extended lines and phone entries stay absent in the
    // copy, so Dump of the copy yields the same paths.
    for (int p = 0; p < ConsoleCount; ++p) {
        const TPult *from = a.Pulty[p].get();
        if (!from)
            continue;
        auto to = std::make_unique<TPult>();
        to->TypPultu = from->TypPultu;
        to->PocetObrazoviek = from->PocetObrazoviek;
        to->FNGSMR = from->FNGSMR;
        to->ReplyField5 = from->ReplyField5;
        to->ReplyField8 = from->ReplyField8;
        for (int k = 0; k < KeyCount; ++k)
            if (from->Klavesy[k]) {
                // Each key is copied through Assign into a key of its own.
                to->Klavesy[k] = std::make_unique<TKlavesa>();
                to->Klavesy[k]->Assign(from->Klavesy[k].get());
            }
        for (int b = 0; b < BoardCount; ++b) {
            const TDoska *d = from->Dosky[b].get();
            if (!d)
                continue;
            auto nd = std::make_unique<TDoska>();
            nd->MenoDosky = d->MenoDosky;
            nd->CisloDosky = d->CisloDosky;
            nd->PocetLiniek = d->PocetLiniek;
            for (int l = 0; l < LineCount; ++l) {
                const TLinka *line = d->Linky[l].get();
                if (!line)
                    continue;
                auto nl = std::make_unique<TLinka>();
                nl->MenoLinky = line->MenoLinky;
                nl->CisloLinky = line->CisloLinky;
                nl->Klavesa = line->Klavesa;
                nl->PocetRLiniek = line->PocetRLiniek;
                for (int e = 0; e < ExtLineCount; ++e)
                    if (const TRLinka *r = line->RLinky[e].get()) {
                        nl->RLinky[e] = std::make_unique<TRLinka>();
                        *nl->RLinky[e] = *r;
                    }
                nd->Linky[l] = std::move(nl);
            }
            to->Dosky[b] = std::move(nd);
        }
        for (int t = 0; t < PhoneCount; ++t)
            if (const TTelZoznam *e = from->TelZoznam[t].get())
                to->TelZoznam[t] = std::make_unique<TTelZoznam>(*e);
        c->Pulty[p] = std::move(to);
    }
    return c;
}

bool WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    // True only when the file opened and every byte was written; an existing file is truncated
    // first.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString &name)
{
    QFile f(name);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace roundtrip
