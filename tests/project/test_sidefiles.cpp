// What Open, Save and the side files of a PC console keep, through the main
// window's own menus, buttons and dialogs: the engineer's renames survive a
// write, a save and an open; a side file the PC console wrote later gives
// its values with one box; a save never replaces a file that is not the
// project's own without asking; what a side file cannot hold is said; a CFG
// import of a program-written console file keeps its lines; a board the
// system cannot hold is said; a full disk names its reason. The system is the
// simulator on a pseudo-terminal.
#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

#include "cardpack/dll_load.h"
#include "dialogue/dialogue.h"
#include "mainwindow/mainform.h"
#include "mainwindow/mainform_dialogue.h"
#include "model/export.h"
#include "model/objekty.h"
#include "platform/programfolder.h"
#include "records/netfiles.h"
#include "records/recordfile.h"
#include "records/sidefiles.h"
#include "tests/dialogue/simpeer.h"
#include "tests/fixture/consolewindows.h"
#include "tests/fixture/fixture.h"
#include "tests/fixture/fulldisk.h"
#include "tests/project/uniset.h"
#include "windows/colorbutton.h"
#include "windows/keypropertiesdlg.h"
#include "windows/mdichild.h"
#include "windows/novypult.h"
#include "windows/prompt.h"
#include "windows/wizard.h"

namespace
{

using fixture::ConsoleWindow;
using fixture::ConsoleWindows;

QByteArray ReadAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Sets a file's modification time, as the program that wrote it then leaves it.
void SetModified(const QString &name, const QDateTime &when)
{
    const qint64 ms = when.toMSecsSinceEpoch();
    const timespec time{ms / 1000, long(ms % 1000) * 1000000};
    const timespec times[2] = {time, time};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(name).constData(), times, 0) == 0);
}

const QString NoSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));

// The fixture project with only cards the package knows: a UL10 in slot 0,
// a 4W5 in slot 1 and an E1 in slot 3.
std::unique_ptr<TAPult> Project()
{
    auto cfg = fixture::BuildFixture();
    for (int s = 2; s <= 4; ++s)
        cfg->SlotyDosiek[s] = {QString(), 255};
    cfg->SlotyDosiek[3] = {QStringLiteral("TE1"), 160};
    return cfg;
}

// Every key of console 0, for equality checks with readable diffs.
QStringList Keys(const TAPult &cfg)
{
    QStringList keys;
    for (int k = 0; k < KeyCount; ++k)
        if (const TKlavesa *key = cfg.Pulty[0]->Klavesy[k].get())
            keys << QStringLiteral("%1: ").arg(k) + fixture::DumpKey(*key);
    return keys;
}

} // namespace

class TestSideFileKeep : public QObject
{
    Q_OBJECT

    QTemporaryDir program_;
    TScriptedPrompt prompt_;
    std::unique_ptr<TPromptScope> scope_;
    QStringList proposals_; // the names the window's file dialogs proposed
    QStringList folders_;   // and the folders they opened in
    QList<std::optional<QString>> fileAnswers_;
    int types_[2] = {1, 0};

    std::unique_ptr<TMainForm1> MakeForm(const QString &device = QString())
    {
        qputenv("KELVARA_COM1", device.toLocal8Bit());
        auto form = std::make_unique<TMainForm1>(nullptr, QSize(1280, 1024));
        form->TimerStatus->stop();
        form->FirstActivation = 0;
        form->PortNumber = 1;
        form->resize(1200, 900);
        form->DialogueSide().NovyPultExec = [this](TNovyPult &dialog) {
            for (int n = 0; n < 2; ++n) {
                dialog.SetRadioIndex(n, types_[n]);
                dialog.Nastav(n);
            }
            dialog.NacitanieClick();
            return int(NovyPultRead);
        };
        form->show();
        return form;
    }

    QString Texts() const { return prompt_.texts().join(QStringLiteral(" | ")); }

    void ExpectNoBoxes() { QVERIFY2(prompt_.asked().isEmpty(), qPrintable(Texts())); }

    // Read from system with console 0 a PC console whose side files are the
    // UNI set `uni`; the read makes a new project.
    void ReadWithPcConsole(TMainForm1 &form, const QString &uni)
    {
        form.DialogueSide().ChooseFileExec = [uni](const QString &, const QString &, QString &name) {
            name = uni;
            return true;
        };
        form.MenuClick();
        form.ZoSystemu->click();
        QTRY_VERIFY_WITH_TIMEOUT(form.DialogueIdle(), 60000);
        QVERIFY(form.APult && form.APult->Pulty[0]);
        QCOMPARE(form.APult->Pulty[0]->TypPultu, Byte(1));
        ExpectNoBoxes();
    }

    // Write to system: confirmed, the PC console written to its side files.
    // The box that says so is returned.
    QString Write(TMainForm1 &form)
    {
        prompt_.clear();
        prompt_.Answer(TPrompt::Ok); // the write confirmed
        prompt_.Answer(TPrompt::Ok); // the side file written
        form.MenuClick();
        form.DoSystemu->click();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(form.DialogueIdle(), 60000); }();
        const QString side = PcConsoleFileName(form.ProjectName, 0);
        const QString written = LoadStrDll(222).replace(QStringLiteral("%s"), side);
        QString box;
        for (const TScriptedPrompt::Asked &a : prompt_.asked()) {
            if (a.text.startsWith(written))
                box = a.text;
            [&] { QVERIFY2(a.kind != TPrompt::Kind::Error, qPrintable(Texts())); }();
        }
        [&] { QVERIFY2(!box.isEmpty(), qPrintable(Texts())); }();
        prompt_.clear();
        return box;
    }

    // The key's properties dialog from its context menu: the name and hint
    // typed over, then OK.
    void EditKey(TMainForm1 &form, int key, const QString &name, const QString &hint)
    {
        TMDIChild *w = ConsoleWindow(form, QStringLiteral("Pult0"));
        QVERIFY(w);
        form.MdiArea->setActiveSubWindow(w);
        TColorButton *button = w->GetButton(key);
        QVERIFY(button && button->isVisible());
        bool driven = false;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<TKeyPropertiesDlg *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            watch.stop();
            for (auto [edit, text] : {std::pair{dialog->EditMeno, name}, std::pair{dialog->EditHint, hint}}) {
                QVERIFY(edit);
                edit->setFocus();
                edit->selectAll();
                // Typed key by key; the letters beyond ASCII come as the text of their key.
                for (const QChar c : text)
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
            driven = true;
            QTest::mouseClick(dialog->bOK, Qt::LeftButton);
        });
        watch.start();
        const QPoint at = button->rect().center();
        QTest::mouseClick(button, Qt::RightButton, {}, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &menu);
        QTRY_VERIFY(w->PopupMenu1->isVisible());
        QVERIFY(w->Vlastnosti1->isVisible() && w->Vlastnosti1->isEnabled());
        QTest::mouseClick(w->PopupMenu1, Qt::LeftButton, {},
                          w->PopupMenu1->actionGeometry(w->Vlastnosti1).center());
        QTRY_VERIFY(driven);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // The fixture project saved and opened from its file, with its windows.
    void OpenProject(TMainForm1 &form, const QString &name)
    {
        Project()->SaveToFile(name);
        QVERIFY(form.OpenProjectByName(name));
        QVERIFY(!ConsoleWindows(form).isEmpty());
        prompt_.clear();
    }

private slots:
    void initTestCase()
    {
        fixture::LoadLanguage();
        QVERIFY(program_.isValid());
        platform::SetProgramFolder(program_.path());
        scope_ = std::make_unique<TPromptScope>(&prompt_);
        TMainForm1::StartDialogExec = [](TWizard &) { return 0; };
        TMainForm1::FileDialogExec = [this](QFileDialog &dialog, QString &name) {
            proposals_ << name;
            folders_ << dialog.directory().absolutePath();
            const std::optional<QString> answer =
                fileAnswers_.isEmpty() ? std::nullopt : fileAnswers_.takeFirst();
            if (!answer)
                return int(QDialog::Rejected);
            name = *answer;
            return int(QDialog::Accepted);
        };
    }

    void init()
    {
        prompt_.clear();
        proposals_.clear();
        folders_.clear();
        fileAnswers_.clear();
        types_[0] = 1;
        types_[1] = 0;
    }

    void cleanupTestCase()
    {
        TMainForm1::FileDialogExec = nullptr;
        TMainForm1::ExportDialogExec = nullptr;
        platform::SetProgramFolder(QString());
    }

    // Read with a PC console, save, Write to system, then the engineer
    // renames a key (longer than a side file holds) and changes its hint,
    // saves (or saves elsewhere and back) and opens the project again: both
    // kept, nothing marked modified, no box. A second write cuts the name in
    // the side file and says so; the open after it still keeps the whole
    // name. Then the PC console changes the hint in its file after the save:
    // the open takes it, with one box naming file and key.
    void renameSurvivesWriteSaveOpen_data()
    {
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("Save") << false;
        QTest::newRow("Save as elsewhere and back") << true;
    }

    void renameSurvivesWriteSaveOpen()
    {
        QFETCH(bool, elsewhere);
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("stanica"));
        uniset::WriteUniSet(base, {0});
        TSimPeer sim({});
        QVERIFY2(sim.Ok(), qPrintable(sim.error));
        auto form = MakeForm(sim.path);
        ReadWithPcConsole(*form, base + QStringLiteral(".uni"));

        // The first save asks for a name, in the folder of the side files.
        const QString project = dir.filePath(QStringLiteral("projekt.orv"));
        fileAnswers_ << project;
        form->MenuClick();
        form->SaveSB->click();
        QCOMPARE(proposals_, QStringList{dir.path() + QLatin1Char('/') + LoadStrDll(2)});
        QCOMPARE(folders_, QStringList{dir.path()});
        QCOMPARE(form->ProjectName, project);
        QVERIFY(!form->ModifiedFlag);
        ExpectNoBoxes();

        const QString side = PcConsoleFileName(project, 0);
        QCOMPARE(Write(*form), LoadStrDll(222).replace(QStringLiteral("%s"), side));
        QVERIFY(QFileInfo(side).isFile());

        const QString name = QStringLiteral("Výpravca stanice Horná Lehota");
        const QString hint = QStringLiteral("Nová nápoveda k linke");
        EditKey(*form, 0, name, hint);
        QCOMPARE(form->APult->Pulty[0]->Klavesy[0]->MenoKlavesy, name);
        QCOMPARE(form->APult->Pulty[0]->Klavesy[0]->HintKlavesy, hint);
        QVERIFY(form->ModifiedFlag);

        proposals_.clear();
        if (elsewhere) {
            QTemporaryDir other;
            fileAnswers_ << other.filePath(QStringLiteral("kopia.orv")) << project;
            form->MenuClick();
            form->Save1->trigger();
            QVERIFY(QFileInfo(other.filePath(QStringLiteral("kopia.orv"))).isFile());
            QCOMPARE(form->ProjectName, other.filePath(QStringLiteral("kopia.orv")));
            // Back onto the file it was saved to before: no question.
            form->MenuClick();
            form->Save1->trigger();
            QCOMPARE(proposals_.size(), 2);
        } else {
            form->MenuClick();
            form->SaveSB->click();
            QVERIFY(proposals_.isEmpty());
        }
        QCOMPARE(form->ProjectName, project);
        QVERIFY(!form->ModifiedFlag);
        ExpectNoBoxes();

        const auto open = [&] {
            fileAnswers_ << project;
            form->MenuClick();
            form->Open1->trigger();
            QCOMPARE(form->ProjectName, project);
            QVERIFY(form->APult && form->APult->Pulty[0]);
        };
        open();
        const TKlavesa *key = form->APult->Pulty[0]->Klavesy[0].get();
        QCOMPARE(key->MenoKlavesy, name);
        QCOMPARE(key->HintKlavesy, hint);
        QVERIFY(!form->ModifiedFlag);
        ExpectNoBoxes();
        if (elsewhere)
            return;

        // The next write puts 20 characters of the name in the side file: said.
        const QString box = Write(*form);
        QVERIFY2(box.endsWith(SideFileCutText(side, {0}, {})), qPrintable(box));
        QVERIFY(form->Memo1->toPlainText().contains(SideFileCutText(side, {0}, {})));
        TPcRecord record;
        QString error;
        QVERIFY2(ReadPcRecordFile(side, record, error), qPrintable(error));
        QCOMPARE(record.NameText(KeyAddress(0)), name.left(20));
        open();
        QCOMPARE(form->APult->Pulty[0]->Klavesy[0]->MenoKlavesy, name);
        QVERIFY(!form->ModifiedFlag);
        ExpectNoBoxes();

        // The PC console changes the hint and writes its file after the save.
        record.SetHintText(KeyAddress(0), QStringLiteral("Zmenené na PC"));
        QVERIFY2(WriteRecordFile(side, record.ToBytes(), true, error), qPrintable(error));
        SetModified(side, QFileInfo(project).lastModified().addSecs(5));
        open();
        key = form->APult->Pulty[0]->Klavesy[0].get();
        QCOMPARE(key->HintKlavesy, QStringLiteral("Zmenené na PC"));
        QCOMPARE(key->MenoKlavesy, name);
        QVERIFY(form->ModifiedFlag);
        QCOMPARE(prompt_.asked().size(), 1);
        QCOMPARE(prompt_.asked()[0].kind, TPrompt::Kind::Information);
        QCOMPARE(prompt_.texts()[0], SideFileTakenText({TSideFileTaken{side, 0, {}, {0}}}));
        QVERIFY(form->Memo1->toPlainText().contains(prompt_.texts()[0]));
        TMDIChild *w0 = ConsoleWindow(*form, QStringLiteral("Pult0"));
        QVERIFY(w0);
        QCOMPARE(w0->GetButton(0)->Hint(), QStringLiteral("Zmenené na PC"));
    }

    // Open from UNI into a folder that holds an unrelated stanica.orv: the
    // first save asks for a name; the file there is replaced only after the
    // question, and No (from the tool button, and from the save question of a
    // closing window) keeps both files. Yes replaces it, its old contents in
    // the backup folder; from then on it is the project's own file.
    void uniProjectAsksBeforeReplacing()
    {
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("stanica"));
        uniset::WriteUniSet(base, {0});
        const QString unrelated = base + QStringLiteral(".orv");
        const QByteArray unrelatedBytes = Project()->ProjectText();
        WriteAll(unrelated, unrelatedBytes);
        const QByteArray uniBytes = ReadAll(base + QStringLiteral(".uni"));
        auto form = MakeForm();
        form->DialogueSide().ChooseFileExec = [&](const QString &, const QString &, QString &name) {
            name = base + QStringLiteral(".uni");
            return true;
        };
        form->MenuClick();
        form->NacitaniezUNI1->trigger();
        ExpectNoBoxes();
        QCOMPARE(form->ProjectName, unrelated);
        QVERIFY(form->ModifiedFlag);

        const QString question = LoadStrDll(350).replace(QStringLiteral("%s"), unrelated);
        const auto expectKept = [&] {
            QCOMPARE(ReadAll(unrelated), unrelatedBytes);
            QCOMPARE(ReadAll(base + QStringLiteral(".uni")), uniBytes);
            QVERIFY(form->ModifiedFlag);
            QCOMPARE(prompt_.asked().size(), 1);
            QCOMPARE(prompt_.asked()[0].kind, TPrompt::Kind::Warning);
            QCOMPARE(prompt_.asked()[0].text, question);
            QCOMPARE(prompt_.asked()[0].buttons, TPrompt::YesNo);
            prompt_.clear();
        };

        // The tool button: the name is asked for, the question answered No.
        fileAnswers_ << unrelated;
        prompt_.Answer(TPrompt::No);
        form->MenuClick();
        form->SaveSB->click();
        QCOMPARE(proposals_, QStringList{unrelated});
        expectKept();

        // Yes to the save question of a closing console window: the same.
        fileAnswers_ << unrelated;
        prompt_.Answer(TPrompt::Yes);
        prompt_.Answer(TPrompt::No);
        TMDIChild *w0 = ConsoleWindow(*form, QStringLiteral("Pult0"));
        QVERIFY(w0);
        w0->close();
        QTest::qWait(50);
        QCOMPARE(prompt_.texts(), (QStringList{LoadStrDll(33), question}));
        prompt_.clear();
        QCOMPARE(ReadAll(unrelated), unrelatedBytes);
        QCOMPARE(ConsoleWindows(*form), QStringList{QStringLiteral("Pult0")});
        QVERIFY(form->ModifiedFlag);

        // Yes: replaced, the old file in the backup folder.
        fileAnswers_ << unrelated;
        prompt_.Answer(TPrompt::Yes);
        form->MenuClick();
        form->SaveSB->click();
        QCOMPARE(prompt_.texts(), QStringList{question});
        prompt_.clear();
        QCOMPARE(ReadAll(unrelated), form->APult->ProjectText());
        QVERIFY(!form->ModifiedFlag);
        const QDir backups(platform::WritePath(QStringLiteral("backup")));
        bool backedUp = false;
        for (const QString &b : backups.entryList({QStringLiteral("stanica_*.bak")}, QDir::Files))
            backedUp = backedUp || ReadAll(backups.filePath(b)) == unrelatedBytes;
        QVERIFY(backedUp);
        QCOMPARE(ReadAll(base + QStringLiteral(".uni")), uniBytes);

        // Its own file now: saved again without a dialog or a question.
        const int asked = int(proposals_.size());
        form->ModifiedFlag = 1;
        form->MenuClick();
        form->SaveSB->click();
        QCOMPARE(int(proposals_.size()), asked);
        QVERIFY(!form->ModifiedFlag);
        ExpectNoBoxes();
    }

    // Tools > Save console 0 as PC with a name longer than 20 characters and
    // a hint longer than 100: one box says the file was written and which
    // keys were cut; the log has it too.
    // Key 223 has no place in the record: when it holds work, the box says so.
    void savingAsPcSaysWhatWasCut_data()
    {
        QTest::addColumn<bool>("lastKeyNamed");
        QTest::newRow("last key free") << false;
        QTest::newRow("last key named") << true;
    }

    void savingAsPcSaysWhatWasCut()
    {
        QFETCH(bool, lastKeyNamed);
        QTemporaryDir dir;
        auto form = MakeForm();
        OpenProject(*form, dir.filePath(QStringLiteral("projekt.orv")));
        TPult &p0 = *form->APult->Pulty[0];
        p0.Klavesy[1]->MenoKlavesy = QStringLiteral("Výhybňa Sever, stavadlo 2");
        p0.Klavesy[2]->HintKlavesy = QString(101, QLatin1Char('h'));
        p0.Klavesy[8]->HintKlavesy = QString(100, QLatin1Char('h')) + QStringLiteral("  ");
        QVERIFY(!p0.Klavesy[223] || p0.Klavesy[223]->IsUnconfigured());
        if (lastKeyNamed) {
            p0.Klavesy[223] = std::make_unique<TKlavesa>();
            p0.Klavesy[223]->MenoKlavesy = QStringLiteral("Koniec");
        }
        const QString chosen = dir.filePath(QStringLiteral("pult.cfg"));
        fileAnswers_ << chosen;
        form->MenuClick();
        QVERIFY(form->Uloipult0akoPC1->isEnabled());
        form->Uloipult0akoPC1->trigger();
        const QString side = dir.filePath(QStringLiteral("pult_0.cfg"));
        QString cut = SideFileCutText(side, {1}, {2});
        QVERIFY(cut.contains(LoadStrDll(352) + QStringLiteral(" 1")));
        if (lastKeyNamed)
            cut += QLatin1Char('\n') + LoadStrDll(370).replace(QStringLiteral("%s"), side);
        QCOMPARE(prompt_.asked().size(), 1);
        QCOMPARE(prompt_.asked()[0].kind, TPrompt::Kind::Warning);
        QCOMPARE(prompt_.texts()[0],
                 LoadStrDll(222).replace(QStringLiteral("%s"), side) + QLatin1Char('\n') + cut);
        QVERIFY(form->Memo1->toPlainText().contains(cut));
        TPcRecord record;
        QString error;
        QVERIFY2(ReadPcRecordFile(side, record, error), qPrintable(error));
        QCOMPARE(record.NameText(KeyAddress(1)), QStringLiteral("Výhybňa Sever, stava"));
    }

    // File > Import CFG of a console file the program wrote (Save console as
    // PC): with its UNI file beside it every key keeps its line, as Open from
    // UNI gives them; without it the box says how many keys lost theirs.
    void cfgImportTakesTheUniBeside_data()
    {
        QTest::addColumn<bool>("withUni");
        QTest::newRow("UNI file beside it") << true;
        QTest::newRow("no UNI file") << false;
    }

    void cfgImportTakesTheUniBeside()
    {
        QFETCH(bool, withUni);
        QTemporaryDir dir;
        auto form = MakeForm();
        OpenProject(*form, dir.filePath(QStringLiteral("projekt.orv")));
        const auto original = Project();
        fileAnswers_ << dir.filePath(QStringLiteral("pult.cfg"));
        form->MenuClick();
        form->Uloipult0akoPC1->trigger();
        QCOMPARE(prompt_.asked().size(), 1);
        prompt_.clear();
        const QString side = dir.filePath(QStringLiteral("pult_0.cfg"));
        TPcRecord record;
        QString error;
        QVERIFY2(ReadPcRecordFile(side, record, error), qPrintable(error));
        int bound = 0;
        for (int a = 32; a < 256; ++a)
            bound += record.KeyToLineTable(0)[a] != 0xFF ? 1 : 0;
        QVERIFY(bound >= 8);
        if (!withUni)
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("pult.uni"))));

        // What Open from UNI makes of the same files.
        QStringList fromUni;
        int uniLines = 0;
        if (withUni) {
            form->DialogueSide().ChooseFileExec = [&](const QString &, const QString &, QString &name) {
                name = dir.filePath(QStringLiteral("pult.uni"));
                return true;
            };
            form->MenuClick();
            form->NacitaniezUNI1->trigger();
            ExpectNoBoxes();
            QVERIFY(form->APult && form->APult->Pulty[0]);
            fromUni = Keys(*form->APult);
            for (const auto &key : form->APult->Pulty[0]->Klavesy)
                uniLines += key && key->NumLin != 255 ? 1 : 0;
            form->ModifiedFlag = 0;
        }

        types_[0] = 1;
        types_[1] = 0;
        fileAnswers_ << side;
        form->MenuClick();
        form->KonverziaCFG->trigger();
        QVERIFY(form->APult && form->APult->Pulty[0]);
        QCOMPARE(form->ProjectName, LoadStrDll(2));
        const TPult &imported = *form->APult->Pulty[0];
        int lines = 0;
        for (const auto &key : imported.Klavesy)
            lines += key && key->NumLin != 255 ? 1 : 0;
        if (withUni) {
            ExpectNoBoxes();
            QVERIFY(form->Memo1->toPlainText().contains(dir.filePath(QStringLiteral("pult.uni"))));
            QCOMPARE(Keys(*form->APult), fromUni);
            QCOMPARE(lines, uniLines);
            QVERIFY(lines > 0);
            for (int s : {0, 1})
                QCOMPARE(form->APult->SlotyDosiek[s].Kod, original->SlotyDosiek[s].Kod);
            return;
        }
        QCOMPARE(prompt_.asked().size(), 1);
        QCOMPARE(prompt_.asked()[0].kind, TPrompt::Kind::Warning);
        QCOMPARE(prompt_.texts()[0],
                 recordfile::FileMessage(side, LoadStrDll(357)) + QStringLiteral(" %1").arg(bound));
        QCOMPARE(lines, 0);
    }

    // Open from UNI of a set that names a board in slot 15, which this
    // system cannot hold: said in the box, the rest of the set loaded.
    void uniBoardInSlotBeyondTheSystem()
    {
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("stanica"));
        uniset::WriteUniSet(base, {0}, [](TPcRecord &pc, TUniRecord &) { pc.BoardCode(15) = 71; });
        auto form = MakeForm();
        QVERIFY(!form->IsBoardSlotValid(15));
        form->DialogueSide().ChooseFileExec = [&](const QString &, const QString &, QString &name) {
            name = base + QStringLiteral(".uni");
            return true;
        };
        form->MenuClick();
        form->NacitaniezUNI1->trigger();
        QVERIFY(form->APult);
        QCOMPARE(form->APult->Pulty[0]->Klavesy[0]->MenoKlavesy, QStringLiteral("ABC"));
        QCOMPARE(prompt_.asked().size(), 1);
        QVERIFY2(Texts().contains(LoadStrDll(127) + QStringLiteral(" 15 (") + LinePosName(15) +
                                  QStringLiteral(" [$47])")),
                 qPrintable(Texts()));
        QVERIFY(form->Memo1->toPlainText().contains(LoadStrDll(127) + QStringLiteral(" 15")));
    }

    // A disk that takes no more: every file the program writes names the
    // system's reason, never "Unknown error", and the file that was there
    // stays as it was.
    void fullDiskNamesTheReason_data()
    {
        QTest::addColumn<QString>("what");
        for (const char *what : {"project", "side file", "settings", "logs", "export", "tables file"})
            QTest::newRow(what) << QString::fromLatin1(what);
    }

    void fullDiskNamesTheReason()
    {
        QFETCH(QString, what);
        TFullDisk disk;
        QVERIFY(disk.IsValid());
        auto form = MakeForm();
        const QString project = disk.FilePath(QStringLiteral("projekt.orv"));
        OpenProject(*form, project);
        QVERIFY(QDir().mkpath(disk.FilePath(QStringLiteral("log"))));
        struct TFolder {
            QString before;
            ~TFolder() { platform::SetProgramFolder(before); }
        } folder{platform::ProgramFolder()};
        QString target;
        if (what == QLatin1String("project")) {
            target = project;
        } else if (what == QLatin1String("side file")) {
            fileAnswers_ << disk.FilePath(QStringLiteral("pult.cfg"));
            form->MenuClick();
            form->Uloipult0akoPC1->trigger();
            target = disk.FilePath(QStringLiteral("pult_0.cfg"));
        } else if (what == QLatin1String("settings")) {
            platform::SetProgramFolder(disk.Path());
            target = form->SettingsFileName();
            QVERIFY(form->SaveSettings(target));
        } else if (what == QLatin1String("logs")) {
            platform::SetProgramFolder(disk.Path());
            form->Memo1->appendPlainText(QStringLiteral("log line"));
        } else if (what == QLatin1String("export")) {
            target = disk.FilePath(QStringLiteral("projekt.cfn"));
            WriteAll(target, "old export");
        } else {
            target = disk.FilePath(QStringLiteral("tabulky.dat"));
            WriteAll(target, "old tables");
        }
        const QByteArray before = target.isEmpty() ? QByteArray() : ReadAll(target);
        QVERIFY(target.isEmpty() || !before.isEmpty());
        prompt_.clear();
        disk.Fill();

        QString shown;
        if (what == QLatin1String("project")) {
            form->ModifiedFlag = 1;
            form->MenuClick();
            form->SaveSB->click();
            QVERIFY(form->ModifiedFlag);
        } else if (what == QLatin1String("side file")) {
            fileAnswers_ << disk.FilePath(QStringLiteral("pult.cfg"));
            form->MenuClick();
            form->Uloipult0akoPC1->trigger();
        } else if (what == QLatin1String("settings")) {
            QVERIFY(!form->SaveSettings(target));
        } else if (what == QLatin1String("logs")) {
            form->sbSaveLogs->click();
        } else if (what == QLatin1String("export")) {
            TMainForm1::ExportDialogExec = [&](QFileDialog &d) {
                d.selectFile(target);
                return int(QDialog::Accepted);
            };
            prompt_.Answer(TPrompt::No);
            form->MenuClick();
            form->SaveNew1->trigger();
            TMainForm1::ExportDialogExec = nullptr;
        } else {
            QString error;
            QVERIFY(!netfiles::WriteWholeFile(target, "new tables", error));
            shown = error;
        }
        if (shown.isEmpty()) {
            QVERIFY2(!prompt_.asked().isEmpty(), qPrintable(what));
            shown = prompt_.asked()[0].text;
            QVERIFY(prompt_.asked()[0].kind == TPrompt::Kind::Error);
        }
        QVERIFY2(shown.contains(NoSpace), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("Unknown error")), qPrintable(shown));
        if (!target.isEmpty())
            QCOMPARE(ReadAll(target), before);
        // Nothing half written is left beside it.
        QStringList left = QDir(disk.Path()).entryList(QDir::Files);
        left.removeAll(QStringLiteral("projekt.orv"));
        left.removeAll(QFileInfo(target).fileName());
        if (what == QLatin1String("side file"))
            left.removeAll(QStringLiteral("pult.uni"));
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }
};

QTEST_MAIN(TestSideFileKeep)
#include "test_sidefiles.moc"
