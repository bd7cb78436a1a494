// A pending move or paste in a console window while the console changes
// from outside it, all through the real main window and its menus: the mode
// ends, and the placing click brings back nothing the change removed. The
// paste from a key's own menu starts at that key. A paste into a console
// without the keys' board brings the board whole; selections, also during a
// paste, change nothing Save writes; a binding made while a move waits keeps
// every binding.
#include <QtTest>

#include <QFile>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>

#include "cardpack/dll_load.h"
#include "editing/keybinding.h"
#include "mainwindow/mainform.h"
#include "mainwindow/mainwidgets.h"
#include "mainwindow/speedbutton.h"
#include "model/conversions.h"
#include "model/objekty.h"
#include "platform/programfolder.h"
#include "tests/fixture/consolewindows.h"
#include "tests/fixture/fixture.h"
#include "windows/colorbutton.h"
#include "windows/keystates.h"
#include "windows/mdichild.h"
#include "windows/nastav.h"
#include "windows/prompt.h"
#include "windows/wizard.h"

namespace
{

constexpr int FreeSlot = 5;

// The fixture with the card types the card package knows; `change` adjusts it
// before it is saved and opened.
std::unique_ptr<TAPult> project(const std::function<void(TAPult &)> &change)
{
    auto cfg = fixture::BuildFixture();
    for (int s = 2; s <= 4; ++s)
        cfg->SlotyDosiek[s].Meno.clear();
    cfg->Pulty[1]->Dosky[2].reset();
    cfg->Pulty[0]->Dosky[1]->Linky[0]->MenoLinky = LinePosName(1) + QStringLiteral(" - MD");
    if (change)
        change(*cfg);
    return cfg;
}

// Key k of console c bound to line l of the slot's board, the board made when
// the console has none there.
void bindInModel(TAPult &cfg, int c, int k, int slot, int l, const TKlavesa *like = nullptr)
{
    TPult &p = *cfg.Pulty[c];
    if (!p.Dosky[slot]) {
        p.Dosky[slot] = std::make_unique<TDoska>();
        p.Dosky[slot]->MenoDosky = QStringLiteral("UL10");
        p.Dosky[slot]->CisloDosky = 71;
        p.Dosky[slot]->PocetLiniek = 10;
    }
    TDoska &board = *p.Dosky[slot];
    board.PocetLiniek = std::max<Byte>(board.PocetLiniek, Byte(l + 1));
    if (!board.Linky[l]) {
        board.Linky[l] = std::make_unique<TLinka>();
        board.Linky[l]->CisloLinky = Byte(l);
        board.Linky[l]->MenoLinky = LinePosName(slot) + QStringLiteral(" - MB");
    }
    board.Linky[l]->Klavesa = Byte(k);
    if (like) {
        p.Klavesy[k] = std::make_unique<TKlavesa>(*like);
        p.Klavesy[k]->Led = Byte(k);
    } else {
        p.Klavesy[k] =
            fixture::BoundKey(QStringLiteral("UL %1").arg(k), Byte(slot), Byte(l), 255, 71, Byte(k));
    }
}

TMDIChild *window(TMainForm1 &form, int console)
{
    return fixture::ConsoleWindow(form, QStringLiteral("Pult%1").arg(console));
}

QPoint centreIn(TMainForm1 &form, QWidget *w)
{
    return w->mapTo(&form, w->rect().center());
}

void leftClick(TMainForm1 &form, QWidget *w)
{
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, centreIn(form, w));
}

void rightClick(TMainForm1 &form, QWidget *w)
{
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, centreIn(form, w));
}

void mouseOver(TMainForm1 &form, QWidget *w)
{
    QTest::mouseMove(form.windowHandle(), centreIn(form, w));
}

// Clicks an item of a shown pop-up menu.
bool clickItem(QMenu *menu, QAction *item)
{
    if (!menu->isVisible() || !item || !item->isVisible() || !item->isEnabled())
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return true;
}

// The user comes back from the extended-line window (a window of its own) to
// the main window, whose console windows are laid out again (the line buttons
// took room from them).
bool backToTheMainWindow(TMainForm1 &form)
{
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        return false;
    form.MdiArea->tileSubWindows();
    return true;
}

// The user clicks the window's title bar.
bool activate(TMainForm1 &form, TMDIChild *w)
{
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, w->mapTo(&form, QPoint(w->width() / 2, 6)));
    return QTest::qWaitFor([&] { return form.MdiArea->activeSubWindow() == w; });
}

std::uint32_t colourOf(const TColorButton *key)
{
    return TColorFromColor(key->Color());
}

// Every key control of the window shows its console's key as the
// configuration holds it.
QStringList shownOtherwise(TMainForm1 &form, TMDIChild *w)
{
    QStringList wrong;
    const TPult &p = *form.APult->Pulty[w->ConsoleNo];
    for (int k = 0; k < w->KeyList.size(); ++k) {
        const QString caption = p.Klavesy[k] ? p.Klavesy[k]->MenoKlavesy : QString();
        if (w->GetButton(k)->Caption() != caption)
            wrong << QStringLiteral("%1: \"%2\" for \"%3\"").arg(k).arg(w->GetButton(k)->Caption(), caption);
    }
    return wrong;
}

// The project text Save writes.
QByteArray savedText(const TAPult &cfg, const QString &file)
{
    cfg.SaveToFile(file);
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Bound keys of a console that name the same line or extended line.
QStringList sharedLines(const TAPult &cfg)
{
    QStringList shared;
    for (int c = 0; c < ConsoleCount; ++c) {
        const TPult *p = cfg.Pulty[c].get();
        QHash<QString, int> holder;
        for (int k = 0; p && k < KeyCount; ++k) {
            const TKlavesa *key = p->Klavesy[k].get();
            if (!IsConfiguredKey(key) || key->HWPozicDosky >= BoardCount)
                continue;
            const QString at = QStringLiteral("%1/%2/%3/%4")
                                   .arg(c)
                                   .arg(key->HWPozicDosky)
                                   .arg(key->PozicLinky)
                                   .arg(key->PozicRLinky);
            if (holder.contains(at))
                shared << QStringLiteral("%1: keys %2 and %3").arg(at).arg(holder[at]).arg(k);
            holder[at] = k;
        }
    }
    return shared;
}

// A 4W5 board in slot 4 of console 0 whose HLS line 0 is held by key 40 and
// whose MD line 1 has keys 41 and 42 on its extended lines 5 and 6; line 3
// (SL) is free. Console 1 has no board there.
void w5InSlot4(TAPult &cfg)
{
    cfg.SlotyDosiek[4] = {QStringLiteral("T4W5"), 148};
    auto board = std::make_unique<TDoska>();
    board->MenoDosky = QStringLiteral("4W5");
    board->CisloDosky = 148;
    board->PocetLiniek = 5;
    const QString pos = LinePosName(4);
    auto line = [](const QString &name, Byte type, Byte key, Byte exts = 0) {
        auto l = std::make_unique<TLinka>();
        l->MenoLinky = name;
        l->CisloLinky = type;
        l->Klavesa = key;
        l->PocetRLiniek = exts;
        return l;
    };
    board->Linky[0] = line(pos + QStringLiteral(" - HLS-0"), 7, 40);
    board->Linky[1] = line(pos + QStringLiteral(" - MD-1"), 8, 253, 64);
    board->Linky[3] = line(pos + QStringLiteral(" - SL-3"), 10, 255);
    TPult &p = *cfg.Pulty[0];
    auto key = [&](int k, const QString &name, Byte type, Byte l, Byte ext, Byte subscriber, Byte handling) {
        auto x = std::make_unique<TKlavesa>();
        x->MenoKlavesy = QStringLiteral("L4 ") + name.mid(pos.size() + 3);
        x->HintKlavesy = name;
        x->MenoLinky = name;
        x->TypLinky = type;
        x->KodDosky = 148;
        x->HWPozicDosky = 4;
        x->PozicLinky = l;
        x->PozicRLinky = ext;
        x->Led = Byte(k);
        x->CisloUcastnika = subscriber;
        x->ObsluhaKlavesy = handling;
        p.Klavesy[k] = std::move(x);
    };
    key(40, pos + QStringLiteral(" - HLS-0"), 7, 0, 255, 255, 20);
    for (int e : {5, 6}) {
        auto ext = std::make_unique<TRLinka>();
        ext->MenoRLinky = pos + QStringLiteral(" - MD-1 - Pr. 0%1").arg(e);
        ext->CisloRLinky = Byte(e);
        ext->Klavesa = Byte(36 + e);
        board->Linky[1]->RLinky[e] = std::move(ext);
        key(36 + e, pos + QStringLiteral(" - MD-1 - Pr. 0%1").arg(e), 8, 1, Byte(e), Byte(e), 22);
    }
    p.Dosky[4] = std::move(board);
    cfg.Pulty[1]->Dosky[4].reset();
}

} // namespace

class TestPendingModes : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    TScriptedPrompt prompt_;
    std::unique_ptr<TPromptScope> scope_;

    std::unique_ptr<TMainForm1> openForm(const std::function<void(TAPult &)> &change = {})
    {
        const QString name = dir_.filePath(QStringLiteral("proj.orv"));
        project(change)->SaveToFile(name);
        auto form = std::make_unique<TMainForm1>(nullptr, QSize(1280, 1024));
        form->TimerStatus->stop();
        form->FirstActivation = 0;
        form->resize(1240, 1000);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()) || !form->OpenProjectByName(name))
            return nullptr;
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            return nullptr;
        form->MdiArea->tileSubWindows();
        form->ModifiedFlag = 0;
        prompt_.clear();
        return form;
    }

    // Marks the key with a click and starts moving it with Ctrl+M, then
    // previews it over `target`.
    static bool startMove(TMainForm1 &form, TMDIChild *w, int key, int target)
    {
        if (!activate(form, w))
            return false;
        TColorButton *source = w->GetButton(key);
        const QString caption = source->Caption();
        leftClick(form, source);
        if (!TMDIChild::IsMarked(source))
            return false;
        QTest::keyClick(w, Qt::Key_M, Qt::ControlModifier);
        if (!w->Moving())
            return false;
        TColorButton *to = w->GetButton(target);
        mouseOver(form, to);
        return w->Moving() && colourOf(to) == KeyColors::Move && to->Caption() == caption;
    }

    // Runs the settings dialog from its menu item; `drive` works it.
    static void settings(TMainForm1 &form, const std::function<void(TNastav1 &)> &drive)
    {
        TMainForm1::SettingsDialogExec = [&](TNastav1 &d) {
            QTimer::singleShot(0, &d, [&d, &drive] {
                drive(d);
                if (d.isVisible())
                    d.reject();
            });
            return d.exec();
        };
        form.Config1->trigger();
        TMainForm1::SettingsDialogExec = nullptr;
    }

    // The engineer binds with the mouse: the card, its line, a type on the
    // line-type panel when one is named, the n-th enabled extended line of
    // the line's window when ext is 0 or more, then the console's key.
    // Answers the key's caption afterwards.
    static QString bindByClicks(TMainForm1 &form, TMDIChild *w, int slot, int line, const QString &type,
                                int ext, int key)
    {
        if (!backToTheMainWindow(form) || !activate(form, w))
            return QStringLiteral("<not active>");
        leftClick(form, form.GetCardButton(slot));
        TSpeedButton *lineButton = form.GetLineButton(line);
        if (!lineButton || !lineButton->isEnabled())
            return QStringLiteral("<line not offered>");
        leftClick(form, lineButton);
        if (!type.isEmpty()) {
            QRadioButton *chosen = nullptr;
            for (QRadioButton *r : form.RadioButtons())
                if (r->text().remove(u'&') == type)
                    chosen = r;
            if (!chosen || !chosen->isEnabled())
                return QStringLiteral("<type not offered>");
            QTest::mouseClick(chosen, Qt::LeftButton, {}, QPoint(6, chosen->height() / 2));
        }
        if (ext >= 0) {
            if (!form.rozForm)
                return QStringLiteral("<no extended lines>");
            QList<TSpeedButton *> offered;
            for (TSpeedButton *b : form.rozForm->findChildren<TSpeedButton *>())
                if (b->isVisible() && b->isEnabled())
                    offered << b;
            if (ext >= offered.size())
                return QStringLiteral("<extended line not offered>");
            QTest::mouseClick(offered[ext], Qt::LeftButton);
        }
        if (!backToTheMainWindow(form) || !activate(form, w))
            return QStringLiteral("<not active>");
        leftClick(form, w->GetButton(key));
        return w->GetButton(key)->Caption();
    }

    void checkBindings(TMainForm1 &form)
    {
        const QStringList faults = BindingFaults(*form.APult, form.Zoznam.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

private slots:
    void initTestCase()
    {
        fixture::LoadLanguage();
        QVERIFY(dir_.isValid());
        platform::SetProgramFolder(dir_.path());
        // No real serial port is probed by the settings dialog.
        for (int n = 1; n <= 8; ++n)
            qputenv(qPrintable(QStringLiteral("KELVARA_COM%1").arg(n)), "/nonexistent/kelvara-tty");
        scope_ = std::make_unique<TPromptScope>(&prompt_);
        TMainForm1::StartDialogExec = [](TWizard &) { return 0; };
    }

    void init() { prompt_.clear(); }

    void cleanup()
    {
        QVERIFY2(prompt_.asked().isEmpty(), qPrintable(prompt_.texts().join(QStringLiteral(" | "))));
    }

    // A card removed through its slot menu while its key is being moved.
    void cardRemovedDuringMove()
    {
        auto form = openForm();
        QVERIFY(form);
        TMDIChild *w0 = window(*form, 0);
        QVERIFY(w0);
        // The card goes in through the card-type menu; key 20 carries its first line.
        rightClick(*form, form->BoardPanels.value(FreeSlot));
        QAction *ul10 = nullptr;
        for (QAction *a : form->CardTypeMenu->actions())
            if (a->objectName() == QStringLiteral("CardType_TUL10Card"))
                ul10 = a;
        QVERIFY(clickItem(form->CardTypeMenu, ul10));
        QVERIFY(form->GetCardButton(FreeSlot));
        bindInModel(*form->APult, 0, 20, FreeSlot, 0);
        w0->GetButton(20)->SetCaption(form->APult->Pulty[0]->Klavesy[20]->MenoKlavesy);
        checkBindings(*form);

        QVERIFY(startMove(*form, w0, 20, 21));
        QCOMPARE(w0->GetButton(21)->Caption(), form->APult->Pulty[0]->Klavesy[20]->MenoKlavesy);

        prompt_.Answer(TPrompt::Ok);
        TSpeedButton *card = form->GetCardButton(FreeSlot);
        QTest::mouseClick(card, Qt::RightButton, {}, card->rect().center());
        QVERIFY(clickItem(form->PopupMenu1, form->Delete2));
        QCOMPARE(prompt_.texts(), QStringList{LoadStrDll(36)});
        prompt_.clear();
        QVERIFY(!form->GetCardButton(FreeSlot));
        QVERIFY(!w0->Moving());
        QCOMPARE(shownOtherwise(*form, w0), QStringList());

        // Where the block was to be placed, the click places nothing.
        QVERIFY(activate(*form, w0));
        leftClick(*form, w0->GetButton(21));
        const TPult &p = *form->APult->Pulty[0];
        QVERIFY(p.Klavesy[20]->IsUnconfigured());
        QVERIFY(p.Klavesy[21]->IsUnconfigured());
        QVERIFY(!p.Dosky[FreeSlot]);
        QCOMPARE(w0->GetButton(21)->Caption(), QString());
        checkBindings(*form);
    }

    void screensLoweredDuringMove_data()
    {
        QTest::addColumn<int>("key");    // the key moved
        QTest::addColumn<int>("target"); // where it is previewed
        // Key 150 of the second screen stands by while key 20 is moved.
        QTest::newRow("a key beyond the capacity stands by") << 20 << 21;
        // The key moved lies beyond the new capacity itself.
        QTest::newRow("the key moved lies beyond it") << 150 << 151;
    }
    // The mechanical console goes down to one screen in Settings, the loss of
    // the keys above it accepted, while a move is pending on its window.
    void screensLoweredDuringMove()
    {
        QFETCH(int, key);
        QFETCH(int, target);
        auto form = openForm([](TAPult &cfg) {
            TPult &p = *cfg.Pulty[1];
            p.Klavesy[150] = std::move(p.Klavesy[100]);
            p.Klavesy[150]->Led = 150;
            p.Klavesy[100] = std::make_unique<TKlavesa>();
            p.Dosky[1]->Linky[2]->Klavesa = 150;
            bindInModel(cfg, 1, 20, 0, 1);
        });
        QVERIFY(form);
        checkBindings(*form);
        TMDIChild *w1 = window(*form, 1);
        QVERIFY(w1);
        QVERIFY(activate(*form, w1));
        if (key >= 112) {
            QTabBar *tabs = w1->PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            QCOMPARE(w1->PageControl1->currentIndex(), 1);
        }
        QVERIFY(startMove(*form, w1, key, target));

        prompt_.Answer(TPrompt::Yes);
        settings(*form, [](TNastav1 &d) {
            d.op2->setValue(1);
            QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        });
        QCOMPARE(prompt_.texts(),
                 QStringList{LoadStrDll(122) + "\r" + LoadStrDll(123) + "\r" + LoadStrDll(124)});
        prompt_.clear();
        QCOMPARE(w1->KeyList.size(), 112);
        QVERIFY(!w1->Moving());
        QCOMPARE(shownOtherwise(*form, w1), QStringList());

        // The click that would have placed the block, on the first screen.
        QVERIFY(activate(*form, w1));
        leftClick(*form, w1->GetButton(21));
        const TPult &p = *form->APult->Pulty[1];
        for (int k = 112; k < KeyCount; ++k)
            QVERIFY2(!IsConfiguredKey(p.Klavesy[k].get()), qPrintable(QString::number(k)));
        QCOMPARE(p.Dosky[1]->Linky[2]->Klavesa, Byte(255));
        QVERIFY(!IsConfiguredKey(p.Klavesy[21].get()));
        // The key of the first screen was not moved: it stays where it was.
        QCOMPARE(p.Klavesy[20]->MenoKlavesy, QStringLiteral("UL 20"));
        QCOMPARE(p.Dosky[0]->Linky[1]->Klavesa, Byte(20));
        checkBindings(*form);
    }

    // Shift+Del in console 0's window deletes a key on all consoles while
    // console 1's window moves that key.
    void keyDeletedOnAllConsolesDuringMove()
    {
        auto form = openForm([](TAPult &cfg) {
            // Console 1's key 30 carries the same line as console 0's key 0.
            bindInModel(cfg, 1, 30, 0, 0, cfg.Pulty[0]->Klavesy[0].get());
        });
        QVERIFY(form);
        checkBindings(*form);
        TMDIChild *w0 = window(*form, 0);
        TMDIChild *w1 = window(*form, 1);
        QVERIFY(w0 && w1);
        const QString name = form->APult->Pulty[1]->Klavesy[30]->MenoKlavesy;
        QCOMPARE(w1->GetButton(30)->Caption(), name);
        QVERIFY(startMove(*form, w1, 30, 31));

        QVERIFY(activate(*form, w0));
        leftClick(*form, w0->GetButton(0));
        QVERIFY(TMDIChild::IsMarked(w0->GetButton(0)));
        QTest::keyClick(w0, Qt::Key_Delete, Qt::ShiftModifier);
        QVERIFY(!IsConfiguredKey(form->APult->Pulty[0]->Klavesy[0].get()));
        QVERIFY(!IsConfiguredKey(form->APult->Pulty[1]->Klavesy[30].get()));
        QVERIFY(!w1->Moving());
        QCOMPARE(shownOtherwise(*form, w1), QStringList());

        // The placing click in console 1's window brings nothing back.
        QVERIFY(activate(*form, w1));
        leftClick(*form, w1->GetButton(31));
        const TPult &p = *form->APult->Pulty[1];
        QVERIFY(!IsConfiguredKey(p.Klavesy[30].get()));
        QVERIFY(!IsConfiguredKey(p.Klavesy[31].get()));
        QCOMPARE(p.Dosky[0]->Linky[0]->Klavesa, Byte(255));
        QCOMPARE(w1->GetButton(31)->Caption(), QString());
        checkBindings(*form);
    }

    // Paste from a free key's menu previews and places the block at that
    // key, not at the window's active key.
    void pasteFromAKeysMenu()
    {
        auto form = openForm();
        QVERIFY(form);
        TMDIChild *w0 = window(*form, 0);
        TMDIChild *w1 = window(*form, 1);
        QVERIFY(w0 && w1);
        const TKlavesa copied = *form->APult->Pulty[0]->Klavesy[0];
        QVERIFY(activate(*form, w0));
        leftClick(*form, w0->GetButton(0));
        QTest::keyClick(w0, Qt::Key_C, Qt::ControlModifier);

        QVERIFY(activate(*form, w1));
        w1->move(0, 0); // the engineer drags it where the screen shows its keys
        const int active = w1->ActiveKeyIndex;
        // A free key away from the active one, where the screen shows it (the
        // menu opens over the control under the mouse).
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        int at = -1;
        for (int k = w1->LastKeyNumber(); k > active + 1 && at < 0; --k) {
            TColorButton *b = w1->GetButton(k);
            if (b->isVisible() && b->Caption().isEmpty() &&
                screen.contains(b->mapToGlobal(b->rect().center())))
                at = k;
        }
        QVERIFY2(at > active + 1, qPrintable(QString::number(at)));
        rightClick(*form, w1->GetButton(at));
        QVERIFY(w1->PopupMenu1->isVisible());
        QVERIFY(clickItem(w1->PopupMenu1, w1->VlozitLinky));
        QVERIFY(w1->Moving());
        QCOMPARE(w1->GetButton(at)->Caption(), copied.MenoKlavesy);
        QCOMPARE(colourOf(w1->GetButton(at)), KeyColors::Move);
        QCOMPARE(w1->GetButton(active)->Caption(), QString());
        QVERIFY(form->MoveListing &&
                form->MoveListing->toPlainText().contains(QStringLiteral("(od 0 kam %1)").arg(at)));

        // "+" places the block where it is shown.
        QTest::keyClick(w1, '+');
        QVERIFY(!w1->Moving());
        const TPult &p = *form->APult->Pulty[1];
        QCOMPARE(p.Klavesy[at]->MenoKlavesy, copied.MenoKlavesy);
        QCOMPARE(p.Klavesy[at]->Led, Byte(at));
        QVERIFY(!IsConfiguredKey(p.Klavesy[active].get()));
        QCOMPARE(p.Dosky[0]->Linky[0]->Klavesa, Byte(at));
        QCOMPARE(w1->GetButton(at)->Caption(), copied.MenoKlavesy);
        checkBindings(*form);
    }
    // Keys copied from console 0 and pasted into console 1, which has no
    // board in their slot: the board comes whole (name, code, lines and their
    // types), Save writes its lines, Open binds the keys back, and a line the
    // paste bound is offered to no second key.
    void pasteBringsItsBoard()
    {
        auto form = openForm([](TAPult &cfg) { w5InSlot4(cfg); });
        QVERIFY(form);
        checkBindings(*form);
        TMDIChild *w0 = window(*form, 0);
        TMDIChild *w1 = window(*form, 1);
        QVERIFY(w0 && w1);
        QVERIFY(activate(*form, w0));
        for (int k : {40, 41, 42})
            leftClick(*form, w0->GetButton(k));
        QCOMPARE(w0->CountMarked(), 3);
        QTest::keyClick(w0, Qt::Key_C, Qt::ControlModifier);

        QVERIFY(activate(*form, w1));
        QTest::keyClick(w1, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(prompt_.asked().isEmpty());
        QVERIFY(w1->Moving());
        QTest::keyClick(w1, '+');
        QVERIFY(!w1->Moving());
        checkBindings(*form);
        QCOMPARE(sharedLines(*form->APult), QStringList());
        const TDoska &from = *form->APult->Pulty[0]->Dosky[4];
        const TDoska *board = form->APult->Pulty[1]->Dosky[4].get();
        QVERIFY(board);
        QCOMPARE(board->MenoDosky, QStringLiteral("4W5"));
        QCOMPARE(int(board->CisloDosky), 148);
        QCOMPARE(int(board->PocetLiniek), 5);
        for (int l : {0, 1, 3}) {
            QVERIFY(board->Linky[l]);
            QCOMPARE(board->Linky[l]->CisloLinky, from.Linky[l]->CisloLinky);
        }
        QList<int> pasted;
        const TPult &p1 = *form->APult->Pulty[1];
        for (int k = 0; k < KeyCount; ++k)
            if (IsConfiguredKey(p1.Klavesy[k].get()) && p1.Klavesy[k]->HWPozicDosky == 4)
                pasted << k;
        QCOMPARE(pasted.size(), 3);
        QCOMPARE(int(form->ModifiedFlag), 1);

        // Save, then open the file again.
        const QString name = form->SaveFileName;
        QVERIFY(!name.isEmpty());
        form->MenuClick();
        QVERIFY(form->SaveSB->isEnabled());
        QTest::mouseClick(form->SaveSB, Qt::LeftButton);
        QCOMPARE(int(form->ModifiedFlag), 0);
        const QByteArray saved = savedText(*form->APult, dir_.filePath(QStringLiteral("check.orv")));
        QVERIFY(form->OpenProjectByName(name));
        prompt_.clear();
        checkBindings(*form);
        QCOMPARE(savedText(*form->APult, dir_.filePath(QStringLiteral("check.orv"))), saved);
        for (int k : pasted) {
            const TKlavesa &key = *form->APult->Pulty[1]->Klavesy[k];
            const TLinka &line = *form->APult->Pulty[1]->Dosky[4]->Linky[key.PozicLinky];
            QVERIFY(line.Klavesa == k ||
                    (key.PozicRLinky != 255 && line.RLinky[key.PozicRLinky]->Klavesa == k));
        }

        // The HLS line the paste bound is offered to no other key of console 1;
        // the free SL line is, and takes one key.
        w1 = window(*form, 1);
        QVERIFY(w1);
        QCOMPARE(bindByClicks(*form, w1, 4, 0, QString(), -1, 60), QStringLiteral("<line not offered>"));
        QCOMPARE(bindByClicks(*form, w1, 4, 3, QStringLiteral("SL"), -1, 61), QStringLiteral("L4 SL-3"));
        checkBindings(*form);
        QCOMPARE(sharedLines(*form->APult), QStringList());
    }

    // Keys copied before the lines were numbered anew (another project
    // opened since, here the same without its first line) are pasted with
    // today's line numbers: no number names two lines, and the pasted key
    // rings its line by the number the other console's key on it has.
    void pasteTakesTodaysLineNumbers()
    {
        auto form = openForm();
        QVERIFY(form);
        TMDIChild *w0 = window(*form, 0);
        QVERIFY(w0 && activate(*form, w0));
        const TKlavesa copied = *form->APult->Pulty[0]->Klavesy[9];
        QCOMPARE(int(copied.HWPozicDosky), 0);
        QCOMPARE(int(copied.PozicLinky), 3);
        leftClick(*form, w0->GetButton(9));
        QCOMPARE(w0->CountMarked(), 1);
        QTest::keyClick(w0, Qt::Key_C, Qt::ControlModifier);

        const QString other = dir_.filePath(QStringLiteral("other.orv"));
        project([](TAPult &cfg) {
            cfg.Pulty[0]->Klavesy[0]->Reset();
            cfg.Pulty[0]->Dosky[0]->Linky[0]->Reset();
        })->SaveToFile(other);
        QVERIFY(form->OpenProjectByName(other));
        prompt_.clear();
        checkBindings(*form);
        const Byte today = form->APult->Pulty[0]->Klavesy[9]->NumLin;
        QVERIFY2(today != copied.NumLin, qPrintable(QString::number(today)));

        TMDIChild *w1 = window(*form, 1);
        QVERIFY(w1 && activate(*form, w1));
        QTest::keyClick(w1, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(prompt_.asked().isEmpty());
        QVERIFY(w1->Moving());
        QTest::keyClick(w1, '+');
        QVERIFY(!w1->Moving());
        const QStringList faults = LineNumberFaults(*form->APult);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        checkBindings(*form);
        int pasted = -1;
        const TPult &p1 = *form->APult->Pulty[1];
        for (int k = 0; k < KeyCount; ++k)
            if (IsConfiguredKey(p1.Klavesy[k].get()) && p1.Klavesy[k]->MenoKlavesy == copied.MenoKlavesy)
                pasted = k;
        QVERIFY(pasted >= 0);
        QCOMPARE(int(p1.Klavesy[pasted]->NumLin), int(today));
        QCOMPARE(int(form->ModifiedFlag), 1);
    }

    // Selecting cards, lines and extended lines in both consoles, also while
    // a paste waits, changes nothing Save writes and leaves the project
    // unmarked; a bound line keeps its type whatever its card showed.
    void selectionWritesNothing()
    {
        auto form = openForm([](TAPult &cfg) {
            // A line name the binding did not write (no position prefix):
            // its line button is offered.
            cfg.Pulty[0]->Dosky[0]->Linky[3]->MenoLinky = QStringLiteral("KONF");
        });
        QVERIFY(form);
        TMDIChild *w0 = window(*form, 0);
        TMDIChild *w1 = window(*form, 1);
        QVERIFY(w0 && w1);
        const QString file = dir_.filePath(QStringLiteral("selected.orv"));
        const QByteArray before = savedText(*form->APult, file);
        // The card shows line 3 with another type than its binding's.
        form->CardOfSlot(0)->SetNameLin(3, QStringLiteral("MB-3"));

        auto select = [&](TMDIChild *w, int slot, QList<int> lines, bool ext) {
            QVERIFY(backToTheMainWindow(*form));
            QVERIFY(activate(*form, w));
            leftClick(*form, form->GetCardButton(slot));
            for (int l : lines) {
                TSpeedButton *b = form->GetLineButton(l);
                QVERIFY(b);
                if (!b->isEnabled())
                    continue;
                leftClick(*form, b);
                if (ext && form->rozForm)
                    for (TSpeedButton *e : form->rozForm->findChildren<TSpeedButton *>())
                        if (e->isVisible() && e->isEnabled()) {
                            QTest::mouseClick(e, Qt::LeftButton);
                            break;
                        }
            }
        };
        select(w0, 0, {3, 4, 5}, false);
        select(w1, 0, {0, 3, 4}, false);
        select(w1, 1, {0, 1, 3, 4}, true);
        select(w0, 1, {0, 1, 2, 3}, true);
        // While a paste waits in console 0.
        QVERIFY(backToTheMainWindow(*form));
        QVERIFY(activate(*form, w0));
        leftClick(*form, w0->GetButton(0));
        QTest::keyClick(w0, Qt::Key_C, Qt::ControlModifier);
        leftClick(*form, w0->GetButton(0));
        QTest::keyClick(w0, Qt::Key_V, Qt::ControlModifier);
        prompt_.clear(); // the key's line is bound here: the paste refuses it
        leftClick(*form, form->GetCardButton(0));
        QVERIFY(!w0->Moving());
        TSpeedButton *line3 = form->GetLineButton(3);
        QVERIFY(line3 && line3->isEnabled());
        leftClick(*form, line3);

        QCOMPARE(int(form->ModifiedFlag), 0);
        QCOMPARE(savedText(*form->APult, file), before);
        QCOMPARE(form->APult->Pulty[0]->Dosky[0]->Linky[3]->CisloLinky, Byte(3));
        QVERIFY(!form->APult->Pulty[1]->Dosky[0]);
    }

    // A line bound while a move waits: the click on the card ends the move
    // first, the selection shows the line as bound, and the binding keeps
    // the key on the move's line and the line's type. Saved and opened, the
    // project is the same.
    void bindingWhileAMoveWaits_data()
    {
        QTest::addColumn<int>("line"); // the line bound during the move
        QTest::newRow("the moving key's line") << 3;
        QTest::newRow("a free line") << 4;
    }
    void bindingWhileAMoveWaits()
    {
        QFETCH(int, line);
        auto form = openForm([](TAPult &cfg) { cfg.Pulty[0]->Dosky[1]->Linky[4].reset(); });
        QVERIFY(form);
        TMDIChild *w0 = window(*form, 0);
        QVERIFY(w0);
        const QString first = bindByClicks(*form, w0, 1, 3, QStringLiteral("MS"), 1, 50);
        QVERIFY2(first.startsWith(QStringLiteral("L1 MS-3 ")), qPrintable(first));
        checkBindings(*form);
        const Byte ms = form->APult->Pulty[0]->Dosky[1]->Linky[3]->CisloLinky;
        QVERIFY(backToTheMainWindow(*form));
        QVERIFY(startMove(*form, w0, 50, 51));

        const QString caption = bindByClicks(*form, w0, 1, line, QString(), 2, 60);
        QVERIFY(!w0->Moving());
        QVERIFY2(caption.startsWith(QStringLiteral("L1 MS-%1 Pr. ").arg(line)), qPrintable(caption));
        checkBindings(*form);
        const TPult &p = *form->APult->Pulty[0];
        QCOMPARE(p.Dosky[1]->Linky[3]->CisloLinky, ms);
        QCOMPARE(p.Dosky[1]->Linky[3]->MenoLinky, LinePosName(1) + QStringLiteral(" - MS-3"));
        QCOMPARE(p.Dosky[1]->Linky[line]->CisloLinky, ms);
        QCOMPARE(p.Klavesy[50]->MenoKlavesy, first);
        QCOMPARE(p.Klavesy[60]->TypLinky, ms);

        const QString name = form->SaveFileName;
        form->MenuClick();
        QVERIFY(form->SaveSB->isEnabled());
        QTest::mouseClick(form->SaveSB, Qt::LeftButton);
        QCOMPARE(int(form->ModifiedFlag), 0);
        const QByteArray saved = savedText(*form->APult, dir_.filePath(QStringLiteral("check.orv")));
        QVERIFY(form->OpenProjectByName(name));
        prompt_.clear();
        checkBindings(*form);
        QCOMPARE(savedText(*form->APult, dir_.filePath(QStringLiteral("check.orv"))), saved);
        QCOMPARE(form->APult->Pulty[0]->Klavesy[50]->MenoKlavesy, first);
        QCOMPARE(form->APult->Pulty[0]->Dosky[1]->Linky[3]->CisloLinky, ms);
    }
};

QTEST_MAIN(TestPendingModes)
#include "test_pending.moc"
