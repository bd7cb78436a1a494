// UNI sets the program wrote itself (Tools > Save consoles as PC), opened
// again through File > Open from UNI on the real main window: the keys come
// back in the shape editing gave them, line numbers stay whole through later
// edits and saves, a write to the simulated system (tools/orvasim.py on a
// pseudo-terminal) rings every key on its own line, and the keys of a PC
// console's last screen survive the record both ways.
#include <QtTest>

#include <QFileDialog>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <map>
#include <optional>

#include "cardpack/dll_load.h"
#include "dialogue/dialogue.h"
#include "editing/keybinding.h"
#include "editing/keygrid.h"
#include "mainwindow/mainform.h"
#include "mainwindow/mainform_dialogue.h"
#include "mainwindow/speedbutton.h"
#include "model/conversions.h"
#include "model/objekty.h"
#include "platform/langlib.h"
#include "platform/programfolder.h"
#include "platform/timing.h"
#include "records/pcrecord.h"
#include "records/sidefiles.h"
#include "tests/dialogue/simpeer.h"
#include "tests/fixture/consolewindows.h"
#include "tests/fixture/fixture.h"
#include "windows/colorbutton.h"
#include "windows/mdichild.h"
#include "windows/novypult.h"
#include "windows/prompt.h"
#include "windows/wizard.h"

namespace
{

using fixture::ConsoleWindow;

QString Text(int n)
{
    return LoadStrDll(n);
}

// A binding as the engineer clicks it: the card, the line, the type on the
// line-type panel (empty: as the panel stands), the extended line in its
// window (empty: the line itself), the key.
struct TBind {
    int slot;
    int line;
    const char *type;
    const char *ext;
    int key;
};

// Keys on lines of a UL10 (slot 0), a 4W5 (slot 1: MD, MM and HLS lines) and
// an E1 (slot 2: an MS line whose last key sits on the third screen).
const TBind Bindings[] = {
    {0, 0, "HTP", "", 0},       {0, 1, "MB", "", 8},         {1, 0, "MD", "Pr. 01", 1},
    {1, 0, "", "Pr. 02", 2},    {1, 0, "", "Linka/GV", 3},   {1, 1, "MM", "Disp. 1", 4},
    {1, 1, "", "Linka/GV", 10}, {1, 2, "HLS", "", 7},        {2, 0, "MS", "Pr. 03", 5},
    {2, 0, "", "Pr. 04", 6},    {2, 0, "", "Linka/GV", 170},
};

// The speed-dial keys of a PC console's last screen.
constexpr int SpeedDialKeys[] = {200, 201, 202, 203, 204};

// A project of boards and no keys (UL10 in slot 0, 4W5 in slot 1, E1 in slot
// 2), console 0 a PC console of three screens (or a mechanical console of
// two), console 1 not connected; with `speedDial` keys 200 to 204 are
// speed-dial keys.
void WriteProject(const QString &file, bool speedDial, Byte type0 = 1)
{
    TAPult a(QStringLiteral("/opt/kelvara/kelvara"));
    a.PocetPultov = 2;
    a.TypDosiek = 1;
    a.TypNumlinov = 1;
    a.SlotyDosiek[0] = {QStringLiteral("TUL10"), 71};
    a.SlotyDosiek[1] = {QStringLiteral("T4W5"), 148};
    a.SlotyDosiek[2] = {QStringLiteral("TE1"), 160};
    for (int c = 0; c < 2; ++c) {
        auto p = std::make_unique<TPult>();
        p->TypPultu = c == 0 ? type0 : 0;
        p->PocetObrazoviek = c == 0 ? (type0 == 1 ? 3 : 2) : 0;
        for (auto &k : p->Klavesy)
            k = std::make_unique<TKlavesa>();
        a.Pulty[c] = std::move(p);
    }
    if (speedDial) {
        for (int k : SpeedDialKeys) {
            TKlavesa &key = *a.Pulty[0]->Klavesy[k];
            key.MenoKlavesy = QStringLiteral("Rýchla %1").arg(k);
            key.HintKlavesy = QStringLiteral("Volí %1").arg(k);
            key.MenoLinky = Text(163);
            key.ObsluhaKlavesy = 12;
            key.CisloUcastnika = Byte(k - 197);
            key.Led = Byte(k);
            key.Volba = 0xA3;
            key.TextColor = 0x00AA00 + k;
            const QByteArray digits = DialDigitsToCode(QStringLiteral("0905%1").arg(k));
            std::copy(digits.begin(), digits.end(), key.SkratenaVolba.begin());
        }
    }
    a.SaveToFile(file);
}

// The fields of a key that a PC console record holds.
QString RecordFields(const TKlavesa &key)
{
    QString digits;
    for (int i = 0; i < 11; ++i)
        digits += QStringLiteral("%1").arg(key.SkratenaVolba[i], 2, 16, QLatin1Char('0'));
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(key.MenoKlavesy, key.HintKlavesy)
        .arg(key.ObsluhaKlavesy)
        .arg(key.CisloUcastnika)
        .arg(key.Volba)
        .arg(key.TextColor)
        .arg(digits);
}

// The lines of a field dump that belong to console 0 and to the slot entries.
QStringList ConsoleZeroDump(const TAPult &config)
{
    QStringList out;
    for (const QString &l : fixture::DumpFields(config, fixture::DumpScope::Stored).split(u'\n'))
        if (l.startsWith(QLatin1String("Pulty[0].")) || l.startsWith(QLatin1String("SlotyDosiek")))
            out << l;
    return out;
}

QString Differences(const QStringList &a, const QStringList &b)
{
    QStringList out;
    for (const QString &l : a)
        if (!b.contains(l))
            out << QStringLiteral("- ") + l;
    for (const QString &l : b)
        if (!a.contains(l))
            out << QStringLiteral("+ ") + l;
    return out.join(u'\n');
}

// Every line number of the file stands for one board line, and a line's keys
// carry one number.
QString NumbersOfFile(const QString &file, QString &faults)
{
    TAPult saved;
    if (saved.LoadFromFile(file) != 0)
        return QStringLiteral("unreadable");
    faults = LineNumberFaults(saved).join(QStringLiteral(" | "));
    QStringList numbers;
    for (const auto &k : saved.Pulty[0]->Klavesy)
        if (k && k->HWPozicDosky < BoardCount && k->MenoLinky != NekonfName)
            numbers << QStringLiteral("%1/%2:%3").arg(k->HWPozicDosky).arg(k->PozicLinky).arg(k->NumLin);
    return numbers.join(u' ');
}

} // namespace

class TestRoadUniSet : public QObject
{
    Q_OBJECT

    QTemporaryDir folder_;
    TScriptedPrompt prompt_;
    std::unique_ptr<TPromptScope> scope_;
    QList<std::optional<QString>> fileAnswers_;

    std::unique_ptr<TMainForm1> MakeForm()
    {
        auto form = std::make_unique<TMainForm1>(nullptr, QSize(1280, 1024));
        form->FirstActivation = 0;
        form->PortNumber = 1;
        form->resize(1200, 900);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            return nullptr;
        return form;
    }

    QString Texts() const { return prompt_.texts().join(QStringLiteral(" | ")); }

    static void ClickIn(TMainForm1 &form, QWidget *w)
    {
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          w->mapTo(&form, w->rect().center()));
    }

    static TMDIChild *ActivateConsole(TMainForm1 &form, int console)
    {
        TMDIChild *w = ConsoleWindow(form, QStringLiteral("Pult%1").arg(console));
        if (w)
            form.MdiArea->setActiveSubWindow(w);
        return w;
    }

    static void ShowKey(TMDIChild *w, int key)
    {
        const int page = key / KeysPerScreen(w->Grid());
        QTabBar *bar = w->PageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    }

    // Binds by clicks: the card button, the line button, the type's radio
    // button, the extended line's button, the key.
    static bool Bind(TMainForm1 &form, const TBind &b)
    {
        TMDIChild *w = ActivateConsole(form, 0);
        if (!w || !form.GetCardButton(b.slot))
            return false;
        QTest::mouseClick(form.GetCardButton(b.slot), Qt::LeftButton);
        TSpeedButton *line = form.GetLineButton(b.line);
        if (!line || !line->isEnabled())
            return false;
        if (!line->Down())
            QTest::mouseClick(line, Qt::LeftButton);
        if (*b.type) {
            for (QRadioButton *r : form.RadioButtons())
                if (r->text().remove(u'&') == QLatin1String(b.type) && !r->isChecked())
                    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
        }
        if (*b.ext) {
            if (!form.rozForm)
                return false;
            TSpeedButton *button = nullptr;
            for (TSpeedButton *s : form.rozForm->findChildren<TSpeedButton *>())
                if (s->text() == QLatin1String(b.ext) && s->isEnabled())
                    button = s;
            if (!button)
                return false;
            QTest::mouseClick(button, Qt::LeftButton);
        }
        ShowKey(w, b.key);
        ClickIn(form, w->GetButton(b.key));
        const TKlavesa *key = form.APult->Pulty[0]->Klavesy[b.key].get();
        return key && key->HWPozicDosky == b.slot && key->PozicLinky == b.line;
    }

    // Tools > Save consoles as PC: the UNI file and the side files beside it.
    bool SaveAsPc(TMainForm1 &form, const QString &uni)
    {
        fileAnswers_ << uni;
        form.MenuClick();
        if (!form.UlozitpultyakoPC1->isEnabled())
            return false;
        form.UlozitpultyakoPC1->trigger();
        const bool saved = prompt_.texts() ==
                           QStringList{Text(222).replace(QStringLiteral("%s"), PcConsoleFileName(uni, 0))};
        prompt_.clear();
        return saved && fileAnswers_.isEmpty();
    }

    // File > Open from UNI, the file chosen in its dialog.
    static bool OpenUni(TMainForm1 &form, const QString &uni)
    {
        form.DialogueSide().ChooseFileExec = [uni](const QString &, const QString &filter, QString &name) {
            if (filter != QLatin1String("*.uni|*.uni"))
                return false;
            name = uni;
            return true;
        };
        form.MenuClick();
        form.NacitaniezUNI1->trigger();
        return form.APult && ConsoleWindow(form, QStringLiteral("Pult0"));
    }

    // File > Save under a name chosen in its dialog.
    bool SaveAs(TMainForm1 &form, const QString &file)
    {
        fileAnswers_ << file;
        form.MenuClick();
        form.Save1->trigger();
        return QFile::exists(file) && !form.ModifiedFlag && fileAnswers_.isEmpty();
    }

    // Marks the key by a click and deletes it with Del.
    static void DeleteKey(TMainForm1 &form, int key)
    {
        TMDIChild *w = ActivateConsole(form, 0);
        ShowKey(w, key);
        ClickIn(form, w->GetButton(key));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        w->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(w, Qt::Key_Delete);
    }

    // A system with the project's boards, console 0 a PC (or mechanical) console, console 1 none.
    static QString SystemFile(const QString &file, int type0 = 1)
    {
        QJsonObject root{{"format", "orvasim-1"},
                         {"feature", 15},
                         {"system_kind", "P"},
                         {"boards", QJsonObject{{"0", 71}, {"1", 148}, {"2", 160}}}};
        root["consoles"] = QJsonArray{QJsonObject{{"type", type0}}, QJsonObject{{"type", 0}}};
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(root).toJson());
        return file;
    }

    // The new-console dialog answered by clicks: console 0 of the type with
    // its screens, console 1 not connected, then "read".
    static void AnswerNewConsole(TMainForm1 &form, int type0, int screens)
    {
        form.DialogueSide().NovyPultExec = [type0, screens](TNovyPult &dialog) {
            QTimer::singleShot(0, &dialog, [&dialog, type0, screens] {
                const int types[2] = {type0, 0};
                for (int n = 0; n < 2; ++n) {
                    QGroupBox *box = n == 0 ? dialog.RadioGroup1 : dialog.RadioGroup2;
                    auto *item = box->findChild<QRadioButton *>(box->objectName() +
                                                                QStringLiteral("Item%1").arg(types[n]));
                    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
                }
                dialog.SpinEdit1->setFocus();
                dialog.SpinEdit1->selectAll();
                QTest::keyClicks(dialog.SpinEdit1, QString::number(screens));
                QTest::mouseClick(dialog.Nacitanie, Qt::LeftButton);
            });
            return dialog.exec();
        };
    }

    // Write to system through its button; the project has its file.
    bool WriteThroughTheButton(TMainForm1 &form, const TSimPeer &sim)
    {
        qputenv("KELVARA_COM1", sim.path.toLocal8Bit());
        form.MenuClick();
        prompt_.clear();
        for (int i = 0; i < 3; ++i)
            prompt_.Answer(TPrompt::Ok);
        form.DoSystemu->click();
        if (!QTest::qWaitFor([&] { return form.DialogueIdle(); }, 120000))
            return false;
        const bool done = !prompt_.texts().isEmpty() && prompt_.texts().last() == Text(71) + u' ' + Text(72);
        prompt_.clear();
        return done;
    }

private slots:
    void initTestCase()
    {
        TMainForm1::StartDialogExec = [](TWizard &) { return 0; };
        TMainForm1::FileDialogExec = [this](QFileDialog &, QString &name) {
            const std::optional<QString> answer =
                fileAnswers_.isEmpty() ? std::nullopt : fileAnswers_.takeFirst();
            if (!answer)
                return int(QDialog::Rejected);
            name = *answer;
            return int(QDialog::Accepted);
        };
        HInstDll = platform::LoadLanguageLibrary(QStringLiteral(KELVARA_BIN_DIR "/LANG.DLL"));
        QVERIFY(HInstDll > 32);
        QVERIFY(folder_.isValid());
        platform::SetProgramFolder(folder_.path());
        scope_ = std::make_unique<TPromptScope>(&prompt_);
    }

    void init()
    {
        prompt_.clear();
        fileAnswers_.clear();
        platform::SetTimeScale(1.0);
    }

    void cleanupTestCase()
    {
        TMainForm1::FileDialogExec = nullptr;
        platform::SetProgramFolder(QString());
    }

    // Keys bound by clicks to lines and extended lines of a UL10, a 4W5 and
    // an E1 board, saved as a PC console and opened again from the UNI file:
    // the same console as editing made it, field by field (extended-line
    // positions, the extended lines on the boards, the names of boards,
    // lines and extended lines), with no binding fault.
    void uniSetComesBackAsEdited()
    {
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("edit.orv"));
        WriteProject(project, false);
        auto form = MakeForm();
        QVERIFY(form);
        QVERIFY(form->OpenProjectByName(project));
        for (const TBind &b : Bindings)
            QVERIFY2(Bind(*form, b), b.ext);
        QVERIFY2(BindingFaults(*form->APult, form->Zoznam.get()).isEmpty(),
                 qPrintable(BindingFaults(*form->APult, form->Zoznam.get()).join(u'\n')));
        QVERIFY(SaveAs(*form, project));
        const QStringList edited = ConsoleZeroDump(*form->APult);
        QVERIFY(edited.contains(
            QStringLiteral("Pulty[0].Dosky[1].Linky[0].RLinky[1]=\"E0-L1 - MD-0 - Pr. 01\"/1/1")));
        QVERIFY(edited.contains(QStringLiteral("Pulty[0].Dosky[2].Linky[0]=\"E0-L2 - MS-0\"/9/170/64")));
        const QString uni = dir.filePath(QStringLiteral("stanica.uni"));
        QVERIFY(SaveAsPc(*form, uni));

        auto back = MakeForm();
        QVERIFY(back);
        QVERIFY(OpenUni(*back, uni));
        QVERIFY2(prompt_.asked().isEmpty(), qPrintable(Texts()));
        QVERIFY2(BindingFaults(*back->APult, back->Zoznam.get()).isEmpty(),
                 qPrintable(BindingFaults(*back->APult, back->Zoznam.get()).join(u'\n')));
        const TPult &p = *back->APult->Pulty[0];
        QCOMPARE(p.Klavesy[1]->PozicRLinky, Byte(1));
        QCOMPARE(p.Klavesy[1]->MenoLinky, QStringLiteral("E0-L1 - MD-0 - Pr. 01"));
        QCOMPARE(p.Dosky[2]->Linky[0]->RLinky[4]->Klavesa, Byte(6));
        QCOMPARE(back->CardOfSlot(1)->GetNameLin(1), QStringLiteral("MM-1"));
        // The console windows show the keys.
        TMDIChild *w = ConsoleWindow(*back, QStringLiteral("Pult0"));
        QCOMPARE(w->GetButton(170)->Caption(), p.Klavesy[170]->MenoKlavesy);

        QVERIFY(SaveAs(*back, dir.filePath(QStringLiteral("spat.orv"))));
        const QStringList opened = ConsoleZeroDump(*back->APult);
        QVERIFY2(opened == edited, qPrintable(Differences(edited, opened)));
    }

    // The same bindings on a mechanical console, written to the system and
    // read back from it (the system's own tables, no side file): the same
    // console as editing made it, but for the hints, which the system does
    // not hold.
    void readFromSystemComesBackAsEdited()
    {
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("mech.orv"));
        WriteProject(project, false, 2);
        TSimPeer sim({"--config", SystemFile(dir.filePath(QStringLiteral("a.json")), 2)});
        QVERIFY2(sim.Ok(), qPrintable(sim.error));
        QStringList edited;
        {
            auto form = MakeForm();
            QVERIFY(form);
            QVERIFY(form->OpenProjectByName(project));
            for (const TBind &b : Bindings)
                QVERIFY2(Bind(*form, b), b.ext);
            QVERIFY(SaveAs(*form, project));
            edited = ConsoleZeroDump(*form->APult);
            QVERIFY2(WriteThroughTheButton(*form, sim), qPrintable(Texts()));
        }

        auto reader = MakeForm();
        QVERIFY(reader);
        AnswerNewConsole(*reader, 2, 2);
        qputenv("KELVARA_COM1", sim.path.toLocal8Bit());
        for (int i = 0; i < 3; ++i)
            prompt_.Answer(TPrompt::Ok);
        reader->ZoSystemu->click();
        QVERIFY(QTest::qWaitFor([&] { return reader->DialogueIdle(); }, 120000));
        QVERIFY2(reader->APult, qPrintable(Texts()));
        prompt_.clear();
        QVERIFY2(BindingFaults(*reader->APult, reader->Zoznam.get()).isEmpty(),
                 qPrintable(BindingFaults(*reader->APult, reader->Zoznam.get()).join(u'\n')));
        QCOMPARE(reader->APult->Pulty[0]->Klavesy[2]->MenoLinky, QStringLiteral("E0-L1 - MD-0 - Pr. 02"));
        QVERIFY(SaveAs(*reader, dir.filePath(QStringLiteral("precitane.orv"))));
        static const QRegularExpression hint(QStringLiteral("HintKlavesy=\"[^\"]*\""));
        QStringList read = ConsoleZeroDump(*reader->APult);
        for (QStringList *dump : {&edited, &read})
            for (QString &l : *dump)
                l.replace(hint, QStringLiteral("HintKlavesy=*"));
        QVERIFY2(read == edited, qPrintable(Differences(edited, read)));
    }

    // Open from UNI a set with several keys on one 4W5 line and on one E1
    // line (and, as a system may hold it, a second key on a plain line, whose
    // line then loses its own key), delete the key of the first line
    // ("L0 HTP-0") by click and Del, Save: every line number stands for one
    // line. Write to system: every key of the key-to-line table rings its own
    // line by the UNI table.
    void deleteKeepsLineNumbersWhole_data()
    {
        QTest::addColumn<bool>("secondKey");
        QTest::newRow("keys on extended lines") << false;
        QTest::newRow("and a second key on a plain line") << true;
    }

    void deleteKeepsLineNumbersWhole()
    {
        QFETCH(bool, secondKey);
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("edit.orv"));
        WriteProject(project, false);
        const QString uni = dir.filePath(QStringLiteral("stanica.uni"));
        {
            auto form = MakeForm();
            QVERIFY(form);
            QVERIFY(form->OpenProjectByName(project));
            for (const TBind &b : Bindings)
                QVERIFY2(Bind(*form, b), b.ext);
            QVERIFY(SaveAs(*form, project));
            QVERIFY(SaveAsPc(*form, uni));
        }
        constexpr int plainKey = 7, secondPlain = 12;
        if (secondKey) {
            // Key 12 rings the HLS line of key 7 as well, with its own name.
            const QString side = PcConsoleFileName(uni, 0);
            TPcRecord record;
            QString error;
            QVERIFY2(ReadPcRecordFile(side, record, error), qPrintable(error));
            for (std::span<Byte, 256> t : {record.KeyToLineTable(0), record.KeyToSubscriberTable(0)})
                t[KeyAddress(secondPlain)] = t[KeyAddress(plainKey)];
            std::ranges::copy(record.KeyEntry(0, KeyAddress(plainKey)),
                              record.KeyEntry(0, KeyAddress(secondPlain)).begin());
            record.SetNameText(KeyAddress(secondPlain), QStringLiteral("Druhá HLS"));
            QFile::setPermissions(side, QFile::ReadOwner | QFile::WriteOwner);
            QVERIFY2(WriteRecordFile(side, record.ToBytes(), true, error), qPrintable(error));
        }

        auto form = MakeForm();
        QVERIFY(form);
        QVERIFY(OpenUni(*form, uni));
        QVERIFY2(prompt_.asked().isEmpty(), qPrintable(Texts()));
        const TPult &p = *form->APult->Pulty[0];
        QCOMPARE(p.Klavesy[0]->MenoKlavesy, QStringLiteral("L0 HTP-0"));
        if (secondKey) {
            QCOMPARE(p.Klavesy[secondPlain]->MenoKlavesy, QStringLiteral("Druhá HLS"));
            QCOMPARE(p.Klavesy[secondPlain]->PozicLinky, Byte(2));
        }
        DeleteKey(*form, 0);
        QVERIFY(p.Klavesy[0]->IsUnconfigured());
        // The second key stays when the line's own key goes.
        if (secondKey) {
            DeleteKey(*form, plainKey);
            QVERIFY(p.Klavesy[plainKey]->IsUnconfigured());
            QCOMPARE(p.Klavesy[secondPlain]->PozicLinky, Byte(2));
        }
        QVERIFY(LineNumberFaults(*form->APult).isEmpty());
        const QString saved = dir.filePath(QStringLiteral("zmazane.orv"));
        QVERIFY(SaveAs(*form, saved));
        QString faults;
        const QString numbers = NumbersOfFile(saved, faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults + QStringLiteral("\n") + numbers));
        // The keys of one line share its number; the lines after the deleted one moved down.
        QCOMPARE(p.Klavesy[8]->NumLin, Byte(0));
        for (int k : {1, 2, 3})
            QCOMPARE(p.Klavesy[k]->NumLin, Byte(1));
        for (int k : {4, 10})
            QCOMPARE(p.Klavesy[k]->NumLin, Byte(2));
        QCOMPARE(p.Klavesy[secondKey ? secondPlain : plainKey]->NumLin, Byte(3));
        for (int k : {5, 6, 170})
            QCOMPARE(p.Klavesy[k]->NumLin, Byte(4));
        // Whatever the key check thinks of a second key on a plain line, the numbers hold.
        const QStringList all = BindingFaults(*form->APult, form->Zoznam.get());
        QCOMPARE(all, secondKey
                          ? QStringList{QStringLiteral("console 0 key 12: its line does not point back")}
                          : QStringList());

        // Write to a system with the same boards.
        const QString after = dir.filePath(QStringLiteral("system.json"));
        TSimPeer sim({"--config", SystemFile(dir.filePath(QStringLiteral("a.json"))), "--save", after});
        QVERIFY2(sim.Ok(), qPrintable(sim.error));
        QVERIFY2(WriteThroughTheButton(*form, sim), qPrintable(Texts()));
        sim.Stop();
        QFile f(after);
        QVERIFY(f.open(QIODevice::ReadOnly));
        TSimFixture system;
        system.json = QJsonDocument::fromJson(f.readAll()).object();
        const QByteArray keyToLine = system.Console(0, "key_line");
        const QByteArray uniTable = system.System("uni");
        QCOMPARE(keyToLine.size(), 256);
        QVERIFY(uniTable.size() >= 8 * 130);
        std::map<int, QString> lineOfNumber;
        int ringing = 0;
        for (int k = 0; k < KeyCount; ++k) {
            const TKlavesa &key = *p.Klavesy[k];
            const Byte n = Byte(keyToLine[KeyAddress(k)]);
            if (key.HWPozicDosky >= BoardCount) {
                QCOMPARE(n, Byte(0xFF));
                continue;
            }
            QVERIFY(n < 130);
            const QByteArray e = uniTable.mid(8 * n, 8);
            const int slot = (Byte(e[3]) == 254 ? 16 : 0) + (Byte(e[4]) >> 4);
            QVERIFY2(Byte(e[0]) == n && slot == key.HWPozicDosky && Byte(e[5]) == key.PozicLinky,
                     qPrintable(QStringLiteral("key %1 of slot %2 line %3 rings number %4: entry %5")
                                    .arg(k)
                                    .arg(key.HWPozicDosky)
                                    .arg(key.PozicLinky)
                                    .arg(n)
                                    .arg(QString::fromLatin1(e.toHex(' ')))));
            ++ringing;
        }
        QCOMPARE(ringing, int(std::size(Bindings)) - 1);
    }

    // Speed-dial keys 200 to 204 of a three-screen PC console: Save consoles
    // as PC, then Open from UNI, brings them back as they were.
    void lastScreenSurvivesTheUniSet()
    {
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("rychle.orv"));
        WriteProject(project, true);
        auto form = MakeForm();
        QVERIFY(form);
        QVERIFY(form->OpenProjectByName(project));
        QStringList want;
        for (int k : SpeedDialKeys)
            want << RecordFields(*form->APult->Pulty[0]->Klavesy[k]);
        const QString uni = dir.filePath(QStringLiteral("rychle.uni"));
        QVERIFY(SaveAsPc(*form, uni));

        auto back = MakeForm();
        QVERIFY(back);
        QVERIFY(OpenUni(*back, uni));
        QVERIFY2(prompt_.asked().isEmpty(), qPrintable(Texts()));
        const TPult &p = *back->APult->Pulty[0];
        QCOMPARE(p.PocetObrazoviek, Byte(3));
        QStringList got;
        for (int k : SpeedDialKeys)
            got << RecordFields(*p.Klavesy[k]);
        QCOMPARE(got, want);
        TMDIChild *w = ConsoleWindow(*back, QStringLiteral("Pult0"));
        QCOMPARE(w->GetButton(202)->Caption(), QStringLiteral("Rýchla 202"));
        QVERIFY(BindingFaults(*back->APult, back->Zoznam.get()).isEmpty());
    }

    // The same keys written to the system with the PC console (its side
    // files beside the project) and read back with a PC console.
    void lastScreenSurvivesWriteAndRead()
    {
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("rychle.orv"));
        WriteProject(project, true);
        TSimPeer sim({"--config", SystemFile(dir.filePath(QStringLiteral("a.json")))});
        QVERIFY2(sim.Ok(), qPrintable(sim.error));
        QStringList want;
        {
            auto form = MakeForm();
            QVERIFY(form);
            QVERIFY(form->OpenProjectByName(project));
            for (int k : SpeedDialKeys)
                want << RecordFields(*form->APult->Pulty[0]->Klavesy[k]);
            QVERIFY2(WriteThroughTheButton(*form, sim), qPrintable(Texts()));
        }
        QVERIFY(QFile::exists(PcConsoleFileName(project, 0)));

        auto reader = MakeForm();
        QVERIFY(reader);
        AnswerNewConsole(*reader, 1, 3);
        reader->DialogueSide().ChooseFileExec = [&](const QString &, const QString &filter, QString &name) {
            if (filter != QLatin1String("*.uni|*.uni"))
                return false;
            name = dir.filePath(QStringLiteral("rychle.uni"));
            return true;
        };
        qputenv("KELVARA_COM1", sim.path.toLocal8Bit());
        prompt_.clear();
        prompt_.Answer(TPrompt::Ok);
        reader->ZoSystemu->click();
        QVERIFY(QTest::qWaitFor([&] { return reader->DialogueIdle(); }, 120000));
        QVERIFY2(reader->APult, qPrintable(Texts()));
        const TPult &p = *reader->APult->Pulty[0];
        QCOMPARE(p.TypPultu, Byte(1));
        QCOMPARE(p.PocetObrazoviek, Byte(3));
        QStringList got;
        for (int k : SpeedDialKeys)
            got << RecordFields(*p.Klavesy[k]);
        QCOMPARE(got, want);
        QVERIFY(BindingFaults(*reader->APult, reader->Zoznam.get()).isEmpty());
    }
};

QTEST_MAIN(TestRoadUniSet)
#include "test_uniset.moc"
