// The device dialogue wired into the main window: Read from system over the
// serial port, the answers from the window's port, the watchdog, the logs, and
// at the end the configuration with its console windows.
#include "mainwindow/mainform_dialogue.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

#include "cardpack/dll_load.h"
#include "cardpack/registry.h"
#include "comm/com_orva.h"
#include "dialogue/dialogue.h"
#include "editing/mainrules.h"
#include "mainwindow/mainform.h"
#include "mainwindow/mainwidgets.h"
#include "mainwindow/windowlog.h"
#include "model/objekty.h"
#include "records/formcards.h"
#include "records/modeltoimage.h"
#include "records/sidefiles.h"
#include "windows/consoleopen.h"
#include "windows/mdichild.h"
#include "windows/novypult.h"
#include "windows/nastav.h"
#include "windows/prompt.h"
#include "windows/ulozitprojekt.h"

// ---- the side files of PC consoles ----------------------------------------------------------------

// What the side-file routines need of the main window: its configuration,
// image, record buffers, cards, logs and the open dialog.
class TFormDialogue::SideFiles : public TSideFileHost, public TWindowLog, public TCardSlots
{
public:
    // name: the file the side files are named after; the load may change it.
    SideFiles(TFormDialogue &side, TMainForm1 &form, QString &name)
        : TWindowLog(form), context{TConfigPlace(form.APult),
                  form.SystemImage,
                  form.PcRecord,
                  form.UniRecord,
                  *form.Zoznam,
                  *this,
                  *this,
                  *this,
                  name,
                  form.Quiet(),
                  QCoreApplication::applicationFilePath()},
          side_(side), form_(form)
    {
    }

    // Routes the side-file open dialog through TFormDialogue::ChooseSideFile, so ChooseFileExec
    // answers when it is set and the window's own open dialog otherwise. fileName carries the
    // proposal in and the absolute name chosen out.
    bool ChooseFile(const QString &title, const QString &defaultExtension, const QString &filter,
                    QString &fileName) override
    {
        return side_.ChooseSideFile(title, defaultExtension, filter, fileName);
    }
    // The engine's lock and unlock emit UserInterfaceLocked. The constructor's handler then
    // disables the ten window controls and sets the wait cursor, or restores both, so a side-file
    // load blocks the window exactly as the engine's own operations do.
    void SetInterfaceLocked(bool locked) override
    {
        if (locked)
            side_.Engine().LockUserInterface();
        else
            side_.Engine().UnlockUserInterface();
    }

    // Card lookups and creation go straight to the main window, so the side-file routines find and
    // make the same card objects as the rest of the window.
    TCardOld *CardOfSlot(int slot) override { return form_.CardOfSlot(slot); }
    bool CreateCardByName(const QString &name, int slot) override
    {
        return form_.CreateCardByName(name, slot);
    }

    // Built in the constructor with this object passed three times, as side-file host, log and
    // card slots. The bases are already constructed by then. form.Zoznam is dereferenced there, so
    // both callers check for a board list before they build a SideFiles.
    TSideFileContext context;

private:
    TFormDialogue &side_;
    TMainForm1 &form_;
};

// ---- the window's side of the engine --------------------------------------------------------

class TFormDialogue::Host : public TDialogueHost
{
public:
    // The engine's view of the main window. Each override reads or writes the window's members
    // directly, so the configuration, image and board list stay owned by the window.
    Host(TFormDialogue &side, TMainForm1 &form) : side_(side), form_(form) {}

    TAPult *Model() override { return form_.APult; }
    // Any previous configuration is deleted before the new one is made. Pointers to the old TAPult
    // must not be used after this call, and the caller gets the replacement by reference.
    TAPult &CreateModel() override
    {
        delete form_.APult;
        form_.APult = new TAPult(QCoreApplication::applicationFilePath());
        return *form_.APult;
    }
    // The card buttons and both consoles' structures, 1 then 0, are freed before the configuration
    // they belong to is deleted. APult is left null, so Model() then reports no configuration.
    void FreeModel() override
    {
        form_.FreeCardButtons();
        TMainForm1::FreeConsole(form_.APult, 1);
        TMainForm1::FreeConsole(form_.APult, 0);
        delete form_.APult;
        form_.APult = nullptr;
    }
    TSystemImage &Image() override { return form_.SystemImage; }
    TZoznam *BoardList() override { return form_.Zoznam.get(); }
    bool CreateCardByName(const QString &name, int slot) override
    {
        // This name stands for the board-type list, not a slot card. It replaces form_.Zoznam and
        // gives false when the registry returns none. Every other name is created in the given
        // slot by the window.
        if (name == QLatin1String("TZOZ")) {
            form_.Zoznam = Registry::CreateBoardList(name);
            return form_.Zoznam != nullptr;
        }
        return form_.CreateCardByName(name, slot);
    }
    TCardOld *Card(int slot) override { return form_.CardOfSlot(slot); }
    bool IsBoardSlotValid(int slot) override { return form_.IsBoardSlotValid(slot); }
    void FreeCardButtons() override { form_.FreeCardButtons(); }
    Byte CardLineTypeNumber(int slot, int line) override { return form_.CardLineTypeNumber(slot, line); }
    bool LoadPcPultFile(bool &asked, bool &failed, int console, bool fromSystem, QString &rejectedBoards,
                        int &unconfiguredCount) override
    {
        // With no board list the side file cannot be read. failed is set, an entry of kind 1
        // naming the console is logged, and true is returned.
        if (!form_.Zoznam) {
            failed = true;
            form_.AddLogEntry(
                1, QStringLiteral("PC console %1: no board-type list to read its side file").arg(console));
            return true;
        }
        // The file chosen in the dialog names the side files of this read
        // only: the read makes a new project, which its first save names.
        if (!asked)
            sideFileName_ = side_.SideFileProposal();
        // Built for each call over sideFileName_. The load may rename the file, and the new name
        // survives into the next console of the same read.
        SideFiles files(side_, form_, sideFileName_);
        const bool result = ::LoadPcPultFile(files.context, asked, failed, console, fromSystem,
                                             rejectedBoards, unconfiguredCount);
        // The project made by this read is saved beside the files it came from.
        if (asked)
            side_.NoteProjectFolder(sideFileName_);
        return result;
    }

    // A PC console written to its side files beside the project file.
    bool SaveToPC(int console, const QString &projectFile)
    {
        // A project that has no file yet has no place for them.
        if (projectFile.isEmpty() || projectFile == LoadStrDll(2) || !QFileInfo(projectFile).isAbsolute()) {
            // A relative name is refused like an empty one, because the side files are placed
            // beside the project file. The text is always logged as kind 1 and is shown as an
            // error box only outside quiet mode.
            const QString text =
                LoadStrDll(1) + QStringLiteral(" \"") + projectFile + QStringLiteral("\": ") +
                QStringLiteral("the project has no file name; PC console %1 is not written").arg(console);
            form_.AddLogEntry(1, text);
            if (!form_.Quiet())
                form_.Prompt().Error(text);
            return false;
        }
        // Without a board list nothing is written and nothing is logged. SideFiles below
        // dereferences the list.
        if (!form_.Zoznam)
            return false;
        // A copy, so the routine may change the name the side files are named after without
        // touching projectFile.
        QString name = projectFile;
        SideFiles files(side_, form_, name);
        return ::SaveToPC(files.context, console, projectFile);
    }

    bool CloseAllConsoles() override { return form_.CloseAllConsoles(); }
    // Only sub-windows that are TMDIChild count as console windows. Any other MDI sub-window is
    // ignored.
    bool ConsoleWindowsOpen() override
    {
        for (QMdiSubWindow *w : form_.MdiArea->subWindowList())
            if (qobject_cast<TMDIChild *>(w))
                return true;
        return false;
    }
    bool CloseAccepted() override { return form_.CloseAccepted; }
    // The window keeps this as an integer flag, 1 or 0.
    void SetCloseAccepted(bool accepted) override { form_.CloseAccepted = accepted ? 1 : 0; }
    // Keys per screen are X×Y of the board list for index 1 (PC) and index 2 (mechanical), or the
    // window's defaults when there is no list. For example, 8 by 4 gives 32. The dialog's two
    // flags are whether the list type equals 4 and whether bit 2 of the type is set.
    bool RunNewConsoleDialog() override
    {
        TZoznam *list = form_.Zoznam.get();
        const Byte type = list ? list->GetType() : 0;
        const int pc = list ? list->XKey(1) * list->YKey(1) : form_.KeysPerScreenPC;
        const int mech = list ? list->XKey(2) * list->YKey(2) : form_.KeysPerScreenMech;
        TConsoleSetup setup;
        for (int n = 0; n < ConsoleCount; ++n) {
            setup.Typ[std::size_t(n)] = form_.PultTyp[n];
            setup.Obrazovky[std::size_t(n)] = form_.PultScreens[n];
        }
        TNovyPult dialog(&form_, pc, mech, type == 4, (type & 2) != 0, setup);
        const int result = side_.NovyPultExec ? side_.NovyPultExec(dialog) : dialog.exec();
        // Any result other than the two accepting codes leaves the open configuration untouched.
        if (result != NovyPultRead && result != NovyPultNoRead)
            return false;
        // The new configuration is taken before the old model is freed. A dialog that yields none
        // returns false and never loses the open project.
        std::unique_ptr<TAPult> config = dialog.TakeConfiguration();
        if (!config)
            return false;
        // The setup is read from the new configuration itself, not from the setup passed into the
        // dialog. Ownership then moves to the window through release(), after FreeModel has
        // cleared the old one.
        const TConsoleSetup chosen = ConsoleSetupOf(*config);
        FreeModel();
        form_.APult = config.release();
        // The window's arrays and the system image both receive each console's type and screen
        // count, so later reads and writes see one layout.
        for (int n = 0; n < ConsoleCount; ++n) {
            form_.PultTyp[n] = chosen.Typ[std::size_t(n)];
            form_.PultScreens[n] = chosen.Obrazovky[std::size_t(n)];
            form_.SystemImage.ConsoleType(n) = chosen.Typ[std::size_t(n)];
            form_.SystemImage.ScreenCount(n) = chosen.Obrazovky[std::size_t(n)];
        }
        return true;
    }
    void OpenConsoleWindows() override
    {
        form_.Nove(QStringLiteral("Pult"), LoadStrDll(18), false, form_.APult);
    }
    QString ProjectName() override { return form_.ProjectName; }
    void SetProjectName(const QString &name) override
    {
        // The old name's folder is noted first. After a switch to a project without a file, the
        // side-file dialogs and the first save still open in that folder. Keeping the same name
        // keeps ProjectFiles.
        side_.NoteProjectFolder(form_.ProjectName);
        // Another name: another configuration, which owns no file yet.
        if (name != form_.ProjectName)
            form_.ProjectFiles.clear();
        form_.ProjectName = name;
    }
    void MarkModified() override { form_.ModifiedFlag = 1; }
    void KeyCleared(int console, int key) override
    {
        // The console is marked as changing before its key control is cleared.
        form_.ConsoleChanging(console);
        form_.ClearKeyControl(console, key);
    }
    bool ProjectModified() override { return form_.ModifiedFlag != 0; }
    int AskSaveProject() override
    {
        TUlozitProjekt dialog(&form_);
        FillSavePromptTexts(dialog);
        // The dialog's code is returned as is: 1 save, 4 save under the current name, 2 cancel.
        // SavePromptExec replaces the modal exec when it is set.
        return side_.SavePromptExec ? side_.SavePromptExec(dialog) : dialog.exec();
    }
    void SaveProject(int choice) override
    {
        // Without a routine only a log entry of kind 0 is written. ModifiedFlag is not touched
        // here, so ProjectModified stays true.
        if (side_.SaveProjectRoutine) {
            side_.SaveProjectRoutine(choice);
            return;
        }
        // Saving lives with the project commands; without them the project
        // stays unsaved and the write does not start.
        form_.AddLogEntry(0, QStringLiteral("The project cannot be saved here yet: ") + LoadStrDll(147));
    }

    bool Quiet() override { return form_.Quiet(); }
    void SetConfigEnabled(bool enabled) override
    {
        if (form_.Config1)
            form_.Config1->setEnabled(enabled);
    }
    void SetStatusText(const QString &text) override { form_.StatusBar1->SetText(0, text); }
    void SetLightsMonitoring(bool on) override
    {
        // Only switching off acts, by resetting the lights controller. Switching on does nothing
        // here.
        if (!on && form_.ApdSLController1)
            form_.ApdSLController1->Reset();
    }
    void RefreshMenus() override { form_.MenuClick(); }
    void Delay(int ms) override { TMainForm1::Delay(ms); }

    QString TimeText() override
    {
        // A set TimeTextNow overrides the clock. Otherwise the current date and time are formatted
        // by MainRules.
        return form_.TimeTextNow.isEmpty() ? MainRules::TimeText(QDateTime::currentDateTime()) : form_.TimeTextNow;
    }
    // The frames go to the communication log.
    void AppendMemo1(const QString &text) override { form_.Memo2->appendPlainText(text); }
    // The time keeper's listing stands alone in the communication log.
    void ClearMemo2() override { form_.Memo2->clear(); }
    // Both append paths write to Memo2. Frames and the time keeper's listing share one pane, and
    // ClearMemo2 clears earlier frames too.
    void AppendMemo2(const QString &text) override { form_.Memo2->appendPlainText(text); }
    void AddLogEntry(int kind, const QString &text) override { form_.AddLogEntry(kind, text); }
    void SaveLogPanes() override { form_.sbSaveLogsClick(); }

    // A console of the configuration into the system image, before its tables are written.
    bool ModelToImage(int console)
    {
        // A card-slot adapter onto the window, since TRecordContext needs card slots but no log or
        // side-file host. The board list goes in as a pointer here and may be null, unlike in
        // Convert.
        class Slots : public TCardSlots
        {
        public:
            explicit Slots(TMainForm1 &form) : form_(form) {}
            TCardOld *CardOfSlot(int slot) override { return form_.CardOfSlot(slot); }
            bool CreateCardByName(const QString &name, int slot) override
            {
                return form_.CreateCardByName(name, slot);
            }

        private:
            TMainForm1 &form_;
        } cardSlots(form_);
        TRecordContext context{TConfigPlace(form_.APult), form_.SystemImage, form_.Zoznam.get(), cardSlots,
                               QCoreApplication::applicationFilePath()};
        return ::ModelToImage(context, console);
    }

    bool Convert(int console, bool fromSystem, int &unconfigured)
    {
        // Convert needs a board list and returns false without one. The conversion reports through
        // three channels. Trace lines go to Memo2, Entry to the window log with its kind mapped by
        // LogKind, and Box to message boxes.
        if (!form_.Zoznam)
            return false;
        TFormCards cards;
        cards.CardOfSlot = [this](int slot) { return form_.CardOfSlot(slot); };
        cards.CreateCardByName = [this](const QString &name, int slot) { return form_.CreateCardByName(name, slot); };
        TFormCards::Log log;
        log.Trace = [this](const QString &line) { form_.Memo2->appendPlainText(line); };
        log.Entry = [this](TReportKind kind, const QString &text) { form_.AddLogEntry(TMainForm1::LogKind(kind), text); };
        log.Box = [this](TReportKind kind, const QString &text) {
            switch (kind) {
            case TReportKind::Error: form_.Prompt().Error(text); break;
            case TReportKind::Warning: form_.Prompt().Warning(text); break;
            // Any kind other than Error or Warning is shown as information.
            default: form_.Prompt().Information(text); break;
            }
        };
        return cards.Convert(form_.APult, form_.SystemImage, *form_.Zoznam, log, form_.Quiet(),
                             QCoreApplication::applicationFilePath(), console, fromSystem, unconfigured);
    }

private:
    TFormDialogue &side_;
    TMainForm1 &form_;
    QString sideFileName_; // the side file chosen in the read running now
};

// ---- questions ---------------------------------------------------------------------------------

class TFormDialogue::Prompt : public TDialoguePrompt
{
public:
    Prompt(TFormDialogue &side, TMainForm1 &form) : side_(side), form_(form) {}

    int Ask(Kind kind, const QString &text, Buttons buttons) override
    {
        // The kind is converted through its integer value, so TDialoguePrompt::Kind and
        // TPrompt::Kind must keep the same order.
        return form_.Prompt().Ask(TPrompt::Kind(int(kind)), text, buttons);
    }

    bool AskConsole(int console, const QString &caption, const QString &okText, const QString &cancelText,
                    Byte &type) override
    {
        const QString label = LoadStrDll(56) + QLatin1Char(' ') + QString::number(console) + QLatin1Char(' ')
                              + LoadStrDll(57);
        // The plain OK/Cancel path applies only when no ConsoleDialogExec is set and the prompt is
        // not the widget one. There, type comes back exactly as it went in.
        if (!side_.ConsoleDialogExec && !dynamic_cast<TWidgetPrompt *>(&form_.Prompt()))
            return form_.Prompt().Ask(TPrompt::Kind::Confirmation, label, TPrompt::OkCancel, caption) == TPrompt::Ok;

        // The dialog lives on the stack. The label, buttons and layouts are parented to it and go
        // with it when AskConsole returns.
        QDialog dialog(&form_);
        dialog.setObjectName(QStringLiteral("ConsoleDialog"));
        dialog.setWindowTitle(caption);
        QFont font = dialog.font();
        font.setPointSize(10);
        dialog.setFont(font);
        auto *text = new QLabel(label, &dialog);
        auto *group = new QGroupBox(LoadStrDll(17), &dialog);
        auto *pc = new QRadioButton(LoadStrDll(9), group);
        auto *mech = new QRadioButton(LoadStrDll(10), group);
        pc->setObjectName(QStringLiteral("ConsoleTypePC"));
        mech->setObjectName(QStringLiteral("ConsoleTypeMech"));
        auto *columns = new QHBoxLayout(group);
        columns->addWidget(pc);
        columns->addWidget(mech);
        (type == 1 ? pc : mech)->setChecked(true);
        auto *ok = new QPushButton(okText, &dialog);
        ok->setObjectName(QStringLiteral("OK"));
        ok->setDefault(true);
        auto *cancel = new QPushButton(cancelText, &dialog);
        cancel->setObjectName(QStringLiteral("Cancel"));
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(text);
        layout->addWidget(group);
        layout->addLayout(buttons);
        // While the dialog runs, question_ lets EndConsoleQuestion reject it. The QPointer would
        // also become null if the dialog were destroyed, and it is cleared explicitly after exec.
        question_ = &dialog;
        const int result = side_.ConsoleDialogExec ? side_.ConsoleDialogExec(dialog) : dialog.exec();
        question_ = nullptr;
        if (result != QDialog::Accepted)
            return false;
        // Only after acceptance is type overwritten: 1 for PC, 2 for mechanical. For example,
        // console 2 asked with type 1 and switched to mechanical returns 2.
        type = pc->isChecked() ? 1 : 2;
        return true;
    }

    // Rejecting makes exec return a non-accepted result, so AskConsole returns false with type
    // unchanged. Nothing happens when no question is open.
    void EndConsoleQuestion() override
    {
        if (question_)
            question_->reject();
    }

private:
    TFormDialogue &side_;
    TMainForm1 &form_;
    QPointer<QDialog> question_;
};

// ---- the serial link of the window -------------------------------------------------------------

class TFormDialogue::Link : public TDialogueLink
{
public:
    Link(TFormDialogue &side, TMainForm1 &form) : side_(side), form_(form) {}

    bool Open(int comNumber, QString &reason) override
    {
        // The port is created on first use. UniqueConnection keeps repeated opens from adding
        // duplicate failure handlers.
        if (!form_.ComPort)
            form_.CreateComPort();
        TApdA &port = *form_.ComPort;
        // The link may be a new one since the last session.
        QObject::connect(&port, &TApdA::PortFailed, &side_, &TFormDialogue::ComPortFailed,
                         Qt::UniqueConnection);
        // A port already open on the requested number is kept. One open on another number, say 3
        // when 5 is asked, is closed, renumbered and reopened. On failure, reason receives the
        // port's last error text.
        if (port.Open() && port.ComNumber() == comNumber)
            return true;
        if (port.Open())
            port.SetOpen(false);
        port.SetComNumber(comNumber);
        if (port.SetOpen(true))
            return true;
        reason = port.LastErrorText();
        return false;
    }
    void Close() override
    {
        // The lights controller is reset even when the port was already closed or never created.
        if (form_.ComPort && form_.ComPort->Open())
            form_.ComPort->SetOpen(false);
        if (form_.ApdSLController1)
            form_.ApdSLController1->Reset();
    }
    // False when the window has no port yet.
    bool Send(const QByteArray &frame) override { return form_.ComPort && form_.ComPort->Send(frame); }

private:
    TFormDialogue &side_;
    TMainForm1 &form_;
};

// ---- the side itself ---------------------------------------------------------------------------

TFormDialogue::TFormDialogue(TMainForm1 &form)
    : QObject(&form), form_(form), host_(std::make_unique<Host>(*this, form)),
      prompt_(std::make_unique<Prompt>(*this, form)), link_(std::make_unique<Link>(*this, form))
{
    setObjectName(QStringLiteral("FormDialogue"));
    // engine_ is declared after host_, prompt_ and link_, so it is destroyed first, before the
    // host, prompt and link it refers to.
    engine_ = std::make_unique<TDialogue>(*host_, *prompt_);
    engine_->SetLink(link_.get());
    // The three hooks reach Host members that are not part of TDialogueHost: conversion into the
    // model, model to image, and writing a PC console's side files.
    engine_->ImageToModelHook = [this](int console, bool fromSystem, int &unconfigured) {
        return host_->Convert(console, fromSystem, unconfigured);
    };
    engine_->ModelToImageHook = [this](int console) { return host_->ModelToImage(console); };
    engine_->SaveToPcHook = [this](int console, const QString &file) {
        return host_->SaveToPC(console, file);
    };
    // Lock and unlock: the ten controls keep their states across the session.
    connect(engine_.get(), &TDialogue::UserInterfaceLocked, this, [this](bool locked) {
        TMainForm1 &f = form_;
        // Menus take part through their menuAction, the others as widgets. A missing menu gives
        // nullptr, which is saved as disabled and otherwise skipped. The list's order indexes
        // savedEnabled_, so its ten entries must match that array's size.
        QList<QObject *> controls{f.About1 ? f.About1->menuAction() : nullptr,
                                  f.Window1 ? f.Window1->menuAction() : nullptr,
                                  f.Edit1 ? f.Edit1->menuAction() : nullptr,
                                  f.File1 ? f.File1->menuAction() : nullptr,
                                  f.History1,
                                  f.SpeedBar1,
                                  f.Card_Panel,
                                  f.Line_panel,
                                  f.Panel3,
                                  f.Panel2};
        for (int i = 0; i < controls.size(); ++i) {
            QObject *c = controls[i];
            auto *action = qobject_cast<QAction *>(c);
            auto *widget = qobject_cast<QWidget *>(c);
            if (locked) {
                savedEnabled_[std::size_t(i)] = action ? action->isEnabled() : widget ? widget->isEnabled() : false;
                if (action)
                    action->setEnabled(false);
                if (widget)
                    widget->setEnabled(false);
            } else {
                if (action)
                    action->setEnabled(savedEnabled_[std::size_t(i)]);
                if (widget)
                    widget->setEnabled(savedEnabled_[std::size_t(i)]);
            }
        }
        // Qt stacks override cursors. Each lock pushes one wait cursor and each unlock pops one,
        // so they must pair, and the destructor pops one when the engine is still locked.
        if (locked)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    connect(engine_.get(), &TDialogue::RequestSent, this, [this] {
        // Each request the engine sends is reported to the lights controller.
        if (form_.ApdSLController1)
            form_.ApdSLController1->Transmitted();
    });
}

TDialogueHost &TFormDialogue::HostSide() { return *host_; }
TDialoguePrompt &TFormDialogue::PromptSide() { return *prompt_; }

bool TFormDialogue::ChooseSideFile(const QString &title, const QString &defaultExtension, const QString &filter,
                                   QString &fileName)
{
    // Without ChooseFileExec the window's dialog does the whole job, extension and absolute path
    // included.
    if (!ChooseFileExec)
        return form_.ChooseFileToOpen(defaultExtension, filter, title, fileName);
    QString chosen = fileName;
    // A blank choice counts as a cancel.
    if (!ChooseFileExec(title, filter, chosen) || chosen.trimmed().isEmpty())
        return false;
    // A name without a suffix gets the default one. For example, "/data/desk" with "cfg" becomes
    // "/data/desk.cfg", and a relative name is made absolute against the current directory.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + defaultExtension;
    fileName = QFileInfo(chosen).absoluteFilePath();
    return true;
}

void TFormDialogue::NoteProjectFolder(const QString &projectName)
{
    const QFileInfo info(projectName);
    // Relative names and names whose folder does not exist are ignored, keeping the last good
    // folder. For example, "/p/x.prj" sets "/p".
    if (info.isAbsolute() && info.dir().exists())
        projectFolder_ = info.absolutePath();
}

QString TFormDialogue::SideFileProposal()
{
    // The open project's folder is noted first, so it wins over an older one. The result names
    // only the folder and is empty when no project has had a file.
    NoteProjectFolder(form_.ProjectName);
    return projectFolder_.isEmpty() ? QString() : projectFolder_ + QLatin1Char('/');
}

TFormDialogue::~TFormDialogue()
{
    // Pops the wait cursor that a lock left pushed, so the application's cursor is restored when
    // the side goes while a session holds the interface.
    if (engine_ && !engine_->UserInterfaceUnlocked)
        QApplication::restoreOverrideCursor();
}

// ---- the main window's routines ----------------------------------------------------------------

TFormDialogue &TMainForm1::DialogueSide()
{
    // Created on first use as a child of the window. FreeDialogueSide deletes it explicitly and
    // resets the pointer.
    if (!FormDialogue)
        FormDialogue = new TFormDialogue(*this);
    return *FormDialogue;
}

TDialogue &TMainForm1::Dialogue() { return DialogueSide().Engine(); }

bool TMainForm1::DialogueIdle()
{
    const TDialogue &e = Dialogue();
    // Idle only when Kom, ktKrok and OperationMode are all zero.
    return e.Kom == 0 && e.ktKrok == 0 && e.OperationMode == 0;
}

void TMainForm1::FreeDialogueSide()
{
    // The console windows refer to the configuration and to the dialogue's
    // console host: they go first.
    for (QMdiSubWindow *w : MdiArea->subWindowList())
        if (qobject_cast<TMDIChild *>(w))
            delete w;
    delete FormDialogue;
    FormDialogue = nullptr;
    delete APult;
    APult = nullptr;
}

void TMainForm1::ReadFromSystemClick()
{
    // Only when nothing else runs.
    TFormDialogue &side = DialogueSide();
    TDialogue &engine = side.Engine();
    // The window's current port number is set on each command, so a port changed in the settings
    // applies to the next one.
    if (!engine.Idle())
        return;
    engine.SetComNumber(PortNumber);
    // A read that gives up with windows still open leaves them asking again.
    TCloseRound round(*this);
    const QString before = ProjectName;
    engine.ReadConfigClick();
    // The read names the project it makes (or none when it was cancelled
    // after the windows had closed): the caption no longer shows the old file.
    if (ProjectName != before)
        ShowFileInCaption(ProjectName);
}

void TMainForm1::WMAnswer(const QByteArray &frame, int port)
{
    // The settings dialog sees every frame while it is open.
    if (Nastav1)
        Nastav1->ComDataReceived(frame);
    TFormDialogue &side = DialogueSide();
    side.Engine().WMAnswer(frame, port);
}

void TMainForm1::TimerKomunikTimer()
{
    // The engine's own timer is the watchdog; a tick of the window's timer
    // counts as one of its ticks.
    TFormDialogue &side = DialogueSide();
    side.Engine().TimerKomunikTimer();
}

bool TMainForm1::AbortCommunication()
{
    TFormDialogue &side = DialogueSide();
    TDialogue &engine = side.Engine();
    // Only Kom and ktKrok decide whether a session runs; OperationMode alone does not. Nothing is
    // aborted and false is returned.
    if (engine.Kom == 0 && engine.ktKrok == 0)
        return false;
    // Decided by the operation, not the phase: only a read's half-built model
    // goes with the session; a boards-only read, the time keeper and the
    // writes keep the open project.
    if (engine.OperationMode == opmode::BoardsForWrite)
        engine.OperationMode = opmode::Write; // the write waiting for its boards ends too
    engine.AbortSession(engine.OperationMode == opmode::Read);
    // Resource text 118 goes to the status bar and to the log as kind 2, and to an information box
    // unless quiet.
    const QString text = LoadStrDll(118);
    StatusBar1->SetText(0, text);
    AddLogEntry(2, text);
    if (!Quiet())
        Prompt().Information(text);
    return true;
}

QString TMainForm1::CommStateText() { return TDialogue::CommStateText(Dialogue().OperationMode); }

// ---- the dialogue's commands -------------------------------------------------------------------

void TFormDialogue::DoskySBClick()
{
    // Each command first sets the window's current port number, then starts the engine's command.
    engine_->SetComNumber(form_.PortNumber);
    engine_->DoskySBClick();
}

void TFormDialogue::bbTimeKeeperClick()
{
    engine_->SetComNumber(form_.PortNumber);
    engine_->bbTimeKeeperClick();
}

void TFormDialogue::WriteConfigClick()
{
    // In network mode the write goes through the relay and FTP.
    if (form_.FTPCL) {
        // In network mode a busy engine makes the command do nothing. When idle, the menus are
        // refreshed before the network write starts.
        if (engine_->Idle()) {
            form_.MenuClick();
            form_.WriteConfigByNet();
        }
        return;
    }
    engine_->SetComNumber(form_.PortNumber);
    engine_->WriteConfigClick();
}

void TFormDialogue::VymazatPultClick()
{
    engine_->SetComNumber(form_.PortNumber);
    engine_->VymazatPultClick();
}

void TFormDialogue::ComPortFailed(TLinkError kind, const QString &message)
{
    (void)kind;
    // The kind is ignored. The engine's failure handling runs inside the window's Guard under the
    // name "PortFailed".
    form_.Guard("PortFailed", [this, &message] { engine_->PortFailed(message); });
}
