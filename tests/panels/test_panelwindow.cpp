// Card buttons, line buttons, the line-type panel and the extended-line window
// of the main window under offscreen.
#include <QtTest>

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QWindow>

#include "cardpack/dll_load.h"
#include "cardpack/karty.h"
#include "cardpack/registry.h"
#include "cardpack/t4w5card.h"
#include "mainwindow/mainform.h"
#include "mainwindow/mainwidgets.h"
#include "mainwindow/speedbutton.h"
#include "model/objekty.h"
#include "platform/programfolder.h"
#include "tests/fixture/fixture.h"
#include "windows/helpchm.h"
#include "windows/helptarget.h"
#include "windows/helpviewer.h"
#include "windows/prompt.h"
#include "windows/wizard.h"

using namespace LinePanels;

namespace
{

// A board of one line with extended lines (MM).
class TOneLineCard : public T4W5Card
{
public:
    TOneLineCard() { SetNameLin(0, QStringLiteral("MM")); }
    // oneLineCardOpensWindowDirectly creates this card as TOneLine. The name with the Card suffix
    // is the one initTestCase registers, just as TUL10 yields a TUL10Card in createCardByName.
    QString ClassName() const override { return QStringLiteral("TOneLineCard"); }
    // With a single line the card click opens the extended-line window itself and leaves the line
    // panel without buttons.
    Byte LinCount() override { return 1; }
};

// One line whose first position is a packed code: A 10, B 3, C 1, D 4.
class TPackCard : public TCardOld
{
public:
    QString ClassName() const override { return QStringLiteral("TPackCard"); }
    Byte LinCount() override { return 1; }
    Byte TypLinCount() override { return 1; }
    QString GetNameLin(Byte) override { return QStringLiteral("PK"); }
    bool IsRozsirLin(Byte) override { return true; }
    Byte GetNumRozsir(Byte) override { return 1; }
    std::int32_t ChangePos(Byte, Byte index) override
    {
        // Position 0 packs four bytes, high to low: (10 << 24) | (3 << 16) | (1 << 8) | 4 =
        // 167969028 = 0x0A030104. Every other position answers 5, so the cell's label shows the
        // help of position 5.
        return index == 0 ? (10 << 24) | (3 << 16) | (1 << 8) | 4 : 5;
    }
    QString GetRozsirLinName(Byte, Byte pos) override
    {
        // Captions exist only below position 60; from 60 up the name is empty.
        return pos < 60 ? QStringLiteral("P%1").arg(pos) : QString();
    }
    // The trailing "xyz" lets packedCell see the window drop the last three characters, so "Page
    // 5xyz" shows as "Page 5".
    QString GetRozsirLinHelp(Byte, Byte pos) override { return QStringLiteral("Page %1xyz").arg(pos); }
    // Reads the digits after the first character: "P20".mid(1) is "20", giving 20. A caption
    // without digits converts to 0, and values above 255 are cut to a Byte.
    Byte GetRozsirLinNum(Byte, const QString &name) override { return Byte(name.mid(1).toInt()); }
    // Every line reports the same card number, 77.
    Byte GetCardNum(Byte) override { return 77; }
};

// A console window that reports what happened while it closed.
class TProbeWindow : public QMdiSubWindow
{
public:
    // Set by the test after construction. An empty function is skipped in closeEvent.
    std::function<void()> onClose;

protected:
    // The hook runs before the base close handling, so it sees the MDI area while this window is
    // still listed (closeAllConsolesReentry counts 2 there).
    void closeEvent(QCloseEvent *e) override
    {
        if (onClose)
            onClose();
        QMdiSubWindow::closeEvent(e);
    }
};

// Only direct children are scanned, in child order. mmWindow relies on that order matching the
// planned cells, and buttons nested deeper are not found.
QList<TSpeedButton *> buttonsOf(QWidget *w)
{
    QList<TSpeedButton *> list;
    for (QObject *o : w->children())
        if (auto *b = dynamic_cast<TSpeedButton *>(o))
            list << b;
    return list;
}

// The window does not free a configuration that is still loaded at its end.
struct TFormDeleter {
    // Deletes the configuration first and nulls the pointer, so nothing the form's destructor runs
    // meets a freed TAPult. A null APult, as after CloseAllConsoles, is simply skipped by delete.
    void operator()(TMainForm1 *f) const
    {
        if (!f)
            return;
        delete f->APult;
        f->APult = nullptr;
        delete f;
    }
};
using TFormPtr = std::unique_ptr<TMainForm1, TFormDeleter>;

// The program's own help pages beside the program.
bool copyHelpPages(const QString &folder)
{
    // KELVARA_SOURCE_DIR is pasted into the literal at compile time. Missing source pages or a
    // failed mkpath make the copy fail as a whole.
    QDir source(QStringLiteral(KELVARA_SOURCE_DIR "/help"));
    if (!source.exists() || !QDir().mkpath(folder + QStringLiteral("/help")))
        return false;
    // Files already present are kept rather than copied again. dir_ lives for the whole run, so
    // the second and third rows of boardHelp find them there, and QFile::copy would fail onto an
    // existing file.
    for (const QString &f : source.entryList(QDir::Files))
        if (!QFile::exists(folder + QStringLiteral("/help/") + f) &&
            !QFile::copy(source.filePath(f), folder + QStringLiteral("/help/") + f))
            return false;
    return true;
}

} // namespace

// Reads the value the configuration pairs with a board code; typeChangeStoresValue expects 3 for
// code 148 once the MM type is chosen.
std::int32_t FindPairValue(const TAPult *config, std::int32_t Code);

class TestPanelWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Answers dialogs by script; cleanup fails any test function that left a question asked.
    TScriptedPrompt prompt_;
    // Installed once in initTestCase and kept for every test function.
    std::unique_ptr<TPromptScope> scope_;

    // The form goes into a TFormPtr so that a configuration still loaded at the end is freed
    // together with it.
    TFormPtr makeForm()
    {
        TFormPtr form(new TMainForm1(nullptr, QSize(1024, 768)));
        form->resize(1000, 700);
        return form;
    }

    // A configuration of two consoles and the window of console 0.
    QMdiSubWindow *openConsole(TMainForm1 &form)
    {
        // Two consoles exist in the model but only console 0 gets a window. The line buttons need
        // that window; noConsoleWindowNoLineButtons shows that none appear without one.
        form.APult = new TAPult;
        form.APult->Pulty[0] = std::make_unique<TPult>();
        form.APult->Pulty[1] = std::make_unique<TPult>();
        auto *w = new QMdiSubWindow;
        w->setWindowTitle(QStringLiteral("Pult0"));
        // Lets CloseAllConsoles actually free the window when it closes it.
        w->setAttribute(Qt::WA_DeleteOnClose);
        form.MdiArea->addSubWindow(w);
        w->show();
        // Making it active is what lets the form find console 0 as the active console.
        form.MdiArea->setActiveSubWindow(w);
        return w;
    }

private slots:
    void initTestCase()
    {
        // The idle window offers the start dialog; here it is left at once.
        TMainForm1::StartDialogExec = [](TWizard &) { return 0; };
        fixture::LoadLanguage();
        // The card package must be loaded; the cards created below come from it.
        QVERIFY(HInstDll > 32);
        scope_ = std::make_unique<TPromptScope>(&prompt_);
        // Both test cards are registered under their ClassName strings so CreateCardByName can
        // build them like the package's own cards.
        Registry::RegisterClass(QStringLiteral("TOneLineCard"), [] { return std::unique_ptr<TPersistent>(new TOneLineCard); });
        Registry::RegisterClass(QStringLiteral("TPackCard"), [] { return std::unique_ptr<TPersistent>(new TPackCard); });
    }

    void init()
    {
        QVERIFY(dir_.isValid());
        // Each test function sees the temporary folder as the program folder, which is where
        // copyHelpPages puts the help pages.
        platform::SetProgramFolder(dir_.path());
        prompt_.clear();
    }

    void cleanup()
    {
        // Resets the folder first, then reports every prompt text asked during the function,
        // joined with " | ".
        platform::SetProgramFolder(QString());
        QVERIFY2(prompt_.asked().isEmpty(), qPrintable(prompt_.texts().join(" | ")));
    }

    void slotValidityOfTheWindow()
    {
        auto form = makeForm();
        QVERIFY(form->Zoznam);
        const Byte type = form->Zoznam->GetType();
        for (int s = -1; s <= 32; ++s) {
            // A slot is valid below SlotCount and 16, or from 16 to 28 only when the board-type
            // list's type is odd. For example, with an even type and SlotCount 20, slot 17 is
            // invalid; slot -1 and slot 29 are invalid in every case.
            const bool expected = (s >= 0 && s < form->SlotCount && s < 16) || (s >= 16 && s <= 28 && (type & 1));
            QCOMPARE(form->IsBoardSlotValid(s), expected);
        }
    }

    void createCardByName()
    {
        auto form = makeForm();
        TZoznam *list = form->Zoznam.get();
        QVERIFY(form->CreateCardByName(QStringLiteral("TUL10"), 3));
        auto *b = form->Card_Panel->findChild<TSpeedButton *>(QStringLiteral("card3"));
        QVERIFY(b);
        // The named child and the slot lookup must give the same button.
        QCOMPARE(b, form->GetCardButton(3));
        QCOMPARE(b->parentWidget(), static_cast<QWidget *>(form->Card_Panel));
        // The button takes over the board panel's place and the panel is hidden; FreeCardButton
        // shows the panel again.
        QCOMPARE(b->geometry(), form->BoardPanels[3]->geometry());
        QVERIFY(form->BoardPanels[3]->isHidden());
        QCOMPARE(form->CardOfButton(b)->ClassName(), QStringLiteral("TUL10Card"));
        QCOMPARE(b->text(), b->Tag->GetCardName());
        QCOMPARE(b->GroupIndex, 10);

        // The short name without the leading T is refused and leaves slot 4 empty.
        QVERIFY(!form->CreateCardByName(QStringLiteral("UL10"), 4));
        QVERIFY(!form->GetCardButton(4));
        // A slot named like the board-type list keeps the list as it is.
        QVERIFY(!form->CreateCardByName(QStringLiteral("TZOZ"), 4));
        QVERIFY(!form->GetCardButton(4));
        QCOMPARE(form->Zoznam.get(), list);
        // Slot 32 is out of range: nothing is created, and lookups at 32 and -1 answer null.
        QVERIFY(!form->CreateCardByName(QStringLiteral("TUL10"), 32));
        QVERIFY(!form->GetCardButton(32));
        QVERIFY(!form->GetCardButton(-1));
        QCOMPARE(form->CardCaptionByName(QStringLiteral("TZOZ")), QString());

        form->FreeCardButton(3);
        QVERIFY(!form->GetCardButton(3));
        QVERIFY(!form->BoardPanels[3]->isHidden());
        form->FreeCardButtons();
        // FreeCardButtons also drops the list itself, not only its buttons.
        QVERIFY(!form->CardButtonList);
    }

    void pressingStoresBoardCodeOnce()
    {
        auto form = makeForm();
        openConsole(*form);
        QVERIFY(form->CreateCardByName(QStringLiteral("T4W5"), 1));
        form->GetCardButton(1)->click();
        form->GetCardButton(1)->click(); // a second click keeps it down
        QVERIFY(form->GetCardButton(1)->Down());
        int n = 0;
        // 148 is the board code the T4W5 card stores, as SelectedCard confirms below. Despite two
        // clicks, exactly one pair with that code may exist.
        for (const TKodHodnota &e : form->APult->KodHodnota)
            n += e.Kod == 148;
        QCOMPARE(n, 1);
        TSelCard sel;
        form->SelectedCard(sel);
        QCOMPARE(int(sel.Slot), 1);
        QCOMPARE(int(sel.Code), 148);
        // The T4W5 card reports five lines.
        QCOMPARE(int(sel.Lines), 5);
        // Showing the card makes no board in either console: Save writes
        // what it wrote before.
        QVERIFY(!form->APult->Pulty[0]->Dosky[1]);
        QVERIFY(!form->APult->Pulty[1]->Dosky[1]);
    }

    // The right button on a card button: the press names it, the release
    // over it opens the board menu; the left button still selects the board.
    void cardButtonRightButton()
    {
        auto form = makeForm();
        openConsole(*form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(form->CreateCardByName(QStringLiteral("TUL10"), 3));
        TSpeedButton *card = form->GetCardButton(3);
        QWindow *window = form->windowHandle();
        const QPoint at = card->mapTo(form.get(), card->rect().center());
        // Set to a non-default value so that the right press can be seen resetting it to -1.
        form->ContextTarget = 5;
        QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, at);
        QCOMPARE(form->ContextCard.data(), card);
        QCOMPARE(form->ContextTarget, -1);
        QVERIFY(!form->PopupMenu1->isVisible());
        QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, at);
        // The menu opens only on release, and it may appear after the event returns, hence the
        // polling check.
        QTRY_VERIFY(form->PopupMenu1->isVisible());
        QVERIFY(form->Delete2->isVisible());
        QVERIFY(form->miHelp->isVisible());
        // The previous and next entries are hidden for a card button's menu.
        QVERIFY(!form->predchadzajuca->isVisible());
        QVERIFY(!form->dalsia->isVisible());
        form->PopupMenu1->close();
        QTRY_VERIFY(!form->PopupMenu1->isVisible());

        // Released off the button: no menu.
        QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, at);
        // The release happens 120 pixels below the press, off the button, so no menu may follow.
        QTest::mouseMove(window, at + QPoint(0, 120));
        QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, at + QPoint(0, 120));
        // A short wait gives a late menu time to appear before its absence is checked.
        QTest::qWait(20);
        QVERIFY(!form->PopupMenu1->isVisible());
        QVERIFY(!card->Down());

        // The right-button sequences left the card up; a left click still selects it and builds
        // the line buttons.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(card->Down());
        QVERIFY(form->GetLineButton(0));

        // Without a configuration the menu offers nothing.
        delete form->APult;
        form->APult = nullptr;
        QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, at);
        QTRY_VERIFY(form->PopupMenu1->isVisible());
        for (QAction *a : form->PopupMenu1->actions())
            QVERIFY2(!a->isVisible(), qPrintable(a->objectName()));
        form->PopupMenu1->close();
    }

    // Help from the board menu: the topic of the slot's card, else the contents.
    void boardHelp_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<unsigned>("command");
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("page");
        // The slot's Meno, not the created card, picks the topic. A name without a topic gets the
        // contents page with command 3, while the SK5 names give command 1 with contexts 20 and
        // 21.
        QTest::newRow("no topic") << QStringLiteral("TUL10") << 3u << 0 << QStringLiteral("index.html");
        QTest::newRow("SK5") << QStringLiteral("TSK5") << 1u << 20 << QStringLiteral("sk5.html");
        QTest::newRow("SK5_SIG") << QStringLiteral("TSK5_SIG") << 1u << 21 << QStringLiteral("sk5_sig.html");
    }
    void boardHelp()
    {
        QFETCH(QString, name);
        QFETCH(unsigned, command);
        QFETCH(int, context);
        QFETCH(QString, page);
        // The help viewer reads the pages from the program folder, so they must be copied first.
        QVERIFY(copyHelpPages(dir_.path()));
        auto form = makeForm();
        openConsole(*form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(form->CreateCardByName(QStringLiteral("TUL10"), 3));
        // Only the slot's name changes; the card on the button stays TUL10.
        form->APult->SlotyDosiek[3].Meno = name;
        TSpeedButton *card = form->GetCardButton(3);
        const QPoint at = card->mapTo(form.get(), card->rect().center());
        QTest::mousePress(form->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(form->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
        QTRY_VERIFY(form->PopupMenu1->isVisible());
        form->miHelp->trigger();
        form->PopupMenu1->close();
        QCOMPARE(form->LastHelpCommand, command);
        QCOMPARE(form->LastHelpData, std::intptr_t(context));
        QVERIFY(CurrentHelpViewer());
        // The viewer's file is polled until it ends with the expected page name.
        QTRY_VERIFY(CurrentHelpViewer()->CurrentFile().endsWith(QStringLiteral("/") + page));
        // Help is shut down before the form is destroyed.
        FormHelp(HELP_QUIT, 0, form.get());
    }

    // Moving the mouse over a line button or an extended-line button shows
    // its help in the status bar.
    void hintsOnMouseMove()
    {
        auto form = makeForm();
        openConsole(*form);
        QVERIFY(form->CreateCardByName(QStringLiteral("T4W5"), 1));
        // Pair {148, 3} gives the T4W5 board code the MM type.
        form->APult->KodHodnota[0] = {148, 3}; // MM lines have extended lines
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->GetCardButton(1)->click();
        TCardOld *card = form->CardOfSlot(1);
        TSpeedButton *line = form->GetLineButton(2);
        QVERIFY(line);
        QWindow *window = form->windowHandle();
        QTest::mouseMove(window, line->mapTo(form.get(), QPoint(5, 5)));
        // The second move, one pixel on, gives the button a move event after its enter event, and
        // it is the move that writes the hint.
        QTest::mouseMove(window, line->mapTo(form.get(), QPoint(6, 5)));
        QTRY_COMPARE(form->StatusBar1->Text(0), card->GetHelpLin(2));

        form->GetLineButton(0)->click();
        QWidget *roz = form->rozForm;
        QVERIFY(roz);
        QVERIFY(QTest::qWaitForWindowExposed(roz));
        TSpeedButton *ext = nullptr;
        // The first direct child named roz… or hlr… is taken; other children are skipped.
        for (TSpeedButton *b : buttonsOf(roz))
            if (!ext && (b->objectName().startsWith(QStringLiteral("roz")) ||
                         b->objectName().startsWith(QStringLiteral("hlr"))))
                ext = b;
        QVERIFY(ext);
        QCOMPARE(HelpContextOf(ext), 1);
        // mid(3) drops the three-letter prefix: "roz12" gives position 12.
        const int n = ext->objectName().mid(3).toInt();
        QTest::mouseMove(roz->windowHandle(), ext->mapTo(roz, QPoint(4, 4)));
        QTest::mouseMove(roz->windowHandle(), ext->mapTo(roz, QPoint(5, 4)));
        QTRY_COMPARE(form->StatusBar1->Text(0), card->GetRozsirLinHelp(0, Byte(n)));
    }

    void noConsoleWindowNoLineButtons()
    {
        auto form = makeForm();
        // A configuration is built here without any console window, unlike openConsole.
        form->APult = new TAPult;
        form->APult->Pulty[0] = std::make_unique<TPult>();
        QVERIFY(form->CreateCardByName(QStringLiteral("TUL10"), 0));
        form->GetCardButton(0)->click();
        // A card click with no window writes no board into console 0.
        QVERIFY(!form->APult->Pulty[0]->Dosky[0]);
        QVERIFY(!form->GetLineButton(0));
    }

    void cardAndLineSelection()
    {
        auto form = makeForm();
        openConsole(*form);
        QVERIFY(form->CreateCardByName(QStringLiteral("TUL10"), 0));
        QVERIFY(form->CreateCardByName(QStringLiteral("T4W5"), 1));
        form->GetCardButton(0)->click();
        QVERIFY(form->GetCardButton(0)->Down());
        for (int i = 0; i < 10; ++i) {
            TSpeedButton *b = form->GetLineButton(i);
            QVERIFY(b);
            QCOMPARE(b->objectName(), QStringLiteral("line%1").arg(i));
            QCOMPARE(b->geometry(), QRect(5 + 62 * i, 5, 62, 44));
            QCOMPARE(b->parentWidget(), static_cast<QWidget *>(form->Line_panel));
        }
        QVERIFY(!form->GetLineButton(10));
        QVERIFY(form->PanelRB);
        // The TUL10 card offers seven line types, with the first checked; T4W5 offers five in
        // typeChangeStoresValue.
        QCOMPARE(form->RadioButtons().size(), 7);
        QVERIFY(form->findChild<QRadioButton *>(QStringLiteral("RButton0"))->isChecked());

        form->GetLineButton(2)->click();
        TSelCard card;
        form->SelectedCard(card);
        QCOMPARE(int(card.Slot), 0);
        TSelLine line;
        form->SelectedLine(line);
        QCOMPARE(int(line.Index), 2);
        // The selected line's name is the checked type's caption plus "-" and the line index.
        const QString typed = form->findChild<QRadioButton *>(QStringLiteral("RButton0"))->text() + QStringLiteral("-2");
        QCOMPARE(line.Name, typed);
        // The line is shown with its type, not written: no board, no line.
        QVERIFY(!form->APult->Pulty[0]->Dosky[0]);

        // Another card releases the first one and its lines.
        form->GetCardButton(1)->click();
        QVERIFY(!form->GetCardButton(0)->Down());
        QVERIFY(form->GetLineButton(4));
        QVERIFY(!form->GetLineButton(5));
        form->SelectedLine(line);
        // 255 here means no line is selected after the card changed.
        QCOMPARE(int(line.Index), 255);
    }

    // A free line with no type checked takes the type stored for its board code.
    void noRadioChecked()
    {
        auto form = makeForm();
        openConsole(*form);
        QVERIFY(form->CreateCardByName(QStringLiteral("TUL10"), 0));
        form->GetCardButton(0)->click();
        for (QRadioButton *r : form->RadioButtons())
            r->setChecked(false);
        form->GetLineButton(3)->click();
        TSelLine line;
        form->SelectedLine(line);
        Byte g = 0;
        // With every type unchecked, the name comes from the card's type name for index 0; g is
        // filled by reference and not checked.
        QCOMPARE(line.Name, form->CardOfSlot(0)->GetTypLinName(0, g) + QStringLiteral("-3"));
    }

    void typeChangeStoresValue()
    {
        auto form = makeForm();
        openConsole(*form);
        QVERIFY(form->CreateCardByName(QStringLiteral("T4W5"), 1));
        form->GetCardButton(1)->click();
        QCOMPARE(form->RadioButtons().size(), 5);
        form->GetLineButton(0)->click();
        auto *mm = form->findChild<QRadioButton *>(QStringLiteral("RButton3"));
        mm->click();
        QVERIFY(mm->isChecked());
        // Choosing MM stores 3 against board code 148 in the configuration.
        QCOMPARE(FindPairValue(form->APult, 148), 3);
        // The type panel is not rebuilt with extra buttons, and exactly one type stays checked.
        QCOMPARE(form->RadioButtons().count(), 5);
        int checked = 0;
        for (QRadioButton *r : form->RadioButtons())
            checked += r->isChecked();
        QCOMPARE(checked, 1);
    }

    void mmWindow()
    {
        auto form = makeForm();
        openConsole(*form);
        QVERIFY(form->CreateCardByName(QStringLiteral("T4W5"), 1));
        form->APult->KodHodnota[0] = {148, 3}; // MM
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->GetCardButton(1)->click();
        form->GetLineButton(0)->click();
        QWidget *roz = form->rozForm;
        QVERIFY(roz);
        QCOMPARE(roz->objectName(), QStringLiteral("rozForm"));
        QCOMPARE(roz->windowTitle(), form->CardOfSlot(1)->GetCardName());
        // The window's outer size is kept as a property, 119 by 124 pixels.
        QCOMPARE(roz->property("OuterSize").toSize(), QSize(119, 124));
        // Tag holds the slot number, 1.
        QCOMPARE(roz->property("Tag").toInt(), 1);
        const QList<TSpeedButton *> buttons = buttonsOf(roz);
        QCOMPARE(buttons.size(), 9);
        const QList<TRozCell> cells = PlanExtendedLines(*form->CardOfSlot(1), 0);
        // Ten cells are planned but one is blank, which is why there are only nine buttons; blank
        // cells are skipped while walking them.
        QCOMPARE(cells.size(), 10);
        int b = 0;
        for (const TRozCell &c : cells) {
            if (c.Blank)
                continue;
            // Cells form a 58-by-20 pixel grid from (1, 1); column 2, row 3 gives x = 59, y = 41,
            // each cell 53 by 20.
            QCOMPARE(buttons[b]->geometry(), QRect((c.Column - 1) * 58 + 1, (c.Row - 1) * 20 + 1, 53, 20));
            const QString name = buttons[b]->objectName();
            QVERIFY(name == QStringLiteral("roz%1").arg(c.Code) || name == QStringLiteral("hlr%1").arg(c.Code));
            QCOMPARE(buttons[b]->text(), c.Name);
            ++b;
        }
        // First opening: 25 pixels inside the main window's right edge, 73 below its top.
        const QRect main = form->frameGeometry();
        // The window's left edge is the main frame's left plus width, minus its 119-pixel width
        // and 25 more. With left 0 and width 1000, that gives x = 856.
        QCOMPARE(roz->frameGeometry().topLeft(), QPoint(main.left() + main.width() - 119 - 25, main.top() + 73));

        // Pressing an extended line selects it; the consoles get it only
        // with a binding.
        buttons[1]->click();
        TSelRLine r;
        form->SelectedRLine(r);
        QCOMPARE(r.Name, buttons[1]->text());
        // Neither console gets an extended line from the selection alone.
        QVERIFY(!RLine(form->APult->Pulty[0].get(), 1, 0, r.Position));
        QVERIFY(!RLine(form->APult->Pulty[1].get(), 1, 0, r.Position));
        // With -1, FindRozButton answers the button just pressed.
        QCOMPARE(form->FindRozButton(-1), buttons[1]);

        // Moved and closed, it opens again where it was.
        roz->move(40, 30);
        // Closing clears the pointer but keeps the place; ClickRB reopens the window there.
        form->CloseRozForm();
        QVERIFY(!form->rozForm);
        form->ClickRB();
        QVERIFY(form->rozForm);
        QCOMPARE(form->rozForm->frameGeometry().topLeft(), QPoint(40, 30));
        // The user's close forgets the window too.
        form->rozForm->close();
        QVERIFY(!form->rozForm);
    }

    void oneLineCardOpensWindowDirectly()
    {
        auto form = makeForm();
        openConsole(*form);
        QVERIFY(form->CreateCardByName(QStringLiteral("TOneLine"), 2));
        form->APult->KodHodnota[0] = {148, 3};
        form->GetCardButton(2)->click();
        QVERIFY(form->rozForm);
        QVERIFY(!form->GetLineButton(0));
        QVERIFY(form->Line_panel->findChildren<TSpeedButton *>().isEmpty());
        QCOMPARE(buttonsOf(form->rozForm).size(), 9);
        TSelLine line;
        form->SelectedLine(line);
        QCOMPARE(int(line.Index), 0);
    }

    void packedCell()
    {
        auto form = makeForm();
        openConsole(*form);
        QVERIFY(form->CreateCardByName(QStringLiteral("TPack"), 3));
        // The card button is set down without a click, so the line panel is not driven and only
        // Vytvor builds the window.
        form->GetCardButton(3)->SetDown(true);
        // Vytvor fills form->rozForm, which the next lines read.
        form->Vytvor(form->rozForm, form->CardOfSlot(3), 0);
        QWidget *roz = form->rozForm;
        QVERIFY(roz);
        auto *label = roz->findChild<QLabel *>(QStringLiteral("lab03000A"));
        QVERIFY(label);
        // The label sits at (2, 5) and the spin box at (1, 21). Page buttons follow every 20
        // pixels from y = 41, so the fourth is at y = 101.
        QCOMPARE(label->pos(), QPoint(2, 5));
        QCOMPARE(label->text(), QStringLiteral("Page 5")); // help of position 5 less three characters
        auto *spin = roz->findChild<QSpinBox *>(QStringLiteral("spe03000A"));
        QVERIFY(spin);
        QCOMPARE(spin->pos(), QPoint(1, 21));
        QCOMPARE(spin->value(), 1);
        QList<TSpeedButton *> pages;
        for (int k = 0; k < 4; ++k) {
            auto *b = roz->findChild<TSpeedButton *>(QStringLiteral("b0") + QString::number(k) + QStringLiteral("03000A"));
            QVERIFY(b);
            QCOMPARE(b->pos(), QPoint(1, 41 + 20 * k));
            // The spin box starts at 1 with captions P10 to P13. Value 2 shows P18 to P21, and
            // going back to 1 shows P14 to P17.
            QCOMPARE(b->text(), QStringLiteral("P%1").arg(10 + k));
            pages << b;
        }
        spin->setValue(2);
        for (int k = 0; k < 4; ++k)
            QCOMPARE(pages[k]->text(), QStringLiteral("P%1").arg(18 + k));
        spin->setValue(1);
        for (int k = 0; k < 4; ++k)
            QCOMPARE(pages[k]->text(), QStringLiteral("P%1").arg(14 + k));
        spin->setValue(4); // above its highest page
        for (TSpeedButton *b : pages)
            QVERIFY(b->isHidden());
        spin->setValue(2);
        // Selecting a page takes the position the card gives its caption.
        pages[2]->click();
        TSelRLine r;
        form->SelectedRLine(r);
        QCOMPARE(int(r.Position), 20);
    }

    void closeAllConsolesReentry()
    {
        auto form = makeForm();
        openConsole(*form);
        auto *probe = new TProbeWindow;
        probe->setWindowTitle(QStringLiteral("Pult1"));
        probe->setAttribute(Qt::WA_DeleteOnClose);
        form->MdiArea->addSubWindow(probe);
        probe->show();
        QVERIFY(form->CreateCardByName(QStringLiteral("TUL10"), 0));
        // The flag is set on beforehand; the probe records that it reads 0 while the outer close
        // runs.
        form->ConsoleClosingFlag = 1;
        bool inner = true;
        int openDuringInner = -1;
        Byte closingFlagSeen = 255;
        TMainForm1 *f = form.get();
        // f is captured by value, and the result variables by reference, so the hook writes
        // straight into them.
        probe->onClose = [&, f] {
            openDuringInner = int(f->MdiArea->subWindowList().size());
            inner = f->CloseAllConsoles();
            closingFlagSeen = f->ConsoleClosingFlag;
        };
        // Accepted closing lets the outer call go through and free everything.
        form->CloseAccepted = 1;
        QVERIFY(form->CloseAllConsoles());
        QVERIFY(!inner);                    // returned at once
        QCOMPARE(openDuringInner, 2);       // and closed nothing itself
        QCOMPARE(int(closingFlagSeen), 0);  // the user's closing flag is off meanwhile
        // After success the configuration, the card buttons, the modified flag and the guard are
        // all cleared.
        QVERIFY(!form->APult);
        QVERIFY(!form->CardButtonList);
        QCOMPARE(int(form->ModifiedFlag), 0);
        QCOMPARE(int(form->ClosingGuard), 0);
    }

    void closeAllConsolesRefused()
    {
        auto form = makeForm();
        openConsole(*form);
        auto *probe = new TProbeWindow;
        probe->setWindowTitle(QStringLiteral("Pult1"));
        form->MdiArea->addSubWindow(probe);
        probe->show();
        TMainForm1 *f = form.get();
        // Refusing during the probe's close makes CloseAllConsoles fail. The configuration stays,
        // the modified flag reads 1, and the guard is still released.
        probe->onClose = [f] { f->CloseAccepted = 0; };
        QVERIFY(!form->CloseAllConsoles());
        QVERIFY(form->APult);
        QCOMPARE(int(form->ModifiedFlag), 1);
        QCOMPARE(int(form->ClosingGuard), 0);
    }

    void freeAndClearConsole()
    {
        std::unique_ptr<TAPult> config = fixture::BuildFixture();
        // Clearing unbinds each line and extended line (Klavesa 255) and renames each key's line
        // "nekonf", but keeps the board objects.
        TMainForm1::ClearConsole(config.get(), 0);
        const TPult &p = *config->Pulty[0];
        for (const auto &board : p.Dosky)
            if (board)
                for (int l = 0; l < board->PocetLiniek; ++l)
                    if (board->Linky[l]) {
                        QCOMPARE(int(board->Linky[l]->Klavesa), 255);
                        for (int r = 0; r < board->Linky[l]->PocetRLiniek; ++r)
                            if (board->Linky[l]->RLinky[r])
                                QCOMPARE(int(board->Linky[l]->RLinky[r]->Klavesa), 255);
                    }
        for (const auto &k : p.Klavesy)
            if (k)
                QCOMPARE(k->MenoLinky, QStringLiteral("nekonf"));
        // Only console 0 is freed; console 1 stays.
        TMainForm1::FreeConsole(config.get(), 0);
        QVERIFY(!config->Pulty[0]);
        QVERIFY(config->Pulty[1]);
        // A console number with nothing there, and -1 for clearing, must return without fault.
        TMainForm1::FreeConsole(config.get(), 5); // nothing there
        TMainForm1::ClearConsole(config.get(), -1);
    }

    void queriesWithoutSelection()
    {
        auto form = makeForm();
        TSelCard c;
        form->SelectedCard(c);
        // With no card, no line and no console, each query answers its empty value: 255, or
        // "nekonf" for the line name.
        QCOMPARE(int(c.Slot), 255);
        TSelLine l;
        form->SelectedLine(l);
        QCOMPARE(l.Name, QStringLiteral("nekonf"));
        TSelRLine r;
        form->SelectedRLine(r);
        QCOMPARE(int(r.Position), 255);
        TConsoleInfo i;
        form->ActiveConsoleInfo(i);
        QCOMPARE(int(i.Number), 255);
        QVERIFY(!form->GetLineButton(0));
        QVERIFY(!form->GetRLineButton(0));
        QVERIFY(!form->CardModeMatches(3, 0));
        QCOMPARE(form->CardLineText(40, 0), QString());
        QCOMPARE(int(form->CardLineTypeNumber(-1, 0)), 255);
        // These calls must return without fault when nothing is selected or loaded.
        form->ShowCard(false, -1);
        form->SelectCardAndLine(true);
        form->SyncCardWithActiveConsole();
    }

    // Pictures for a look by eye, when a folder is named for them.
    void screenshots()
    {
        // Pictures are written only when the environment names a folder; otherwise the function is
        // skipped.
        const QString out = qEnvironmentVariable("KELVARA_SCREENSHOTS");
        if (out.isEmpty())
            QSKIP("KELVARA_SCREENSHOTS not set");
        auto form = makeForm();
        openConsole(*form);
        form->show();
        QVERIFY(form->CreateCardByName(QStringLiteral("TUL10"), 0));
        QVERIFY(form->CreateCardByName(QStringLiteral("T4W5"), 1));
        form->APult->KodHodnota[0] = {148, 3};
        form->GetCardButton(1)->click();
        form->GetLineButton(0)->click();
        // A 50-millisecond wait lets the windows paint before grab.
        QTest::qWait(50);
        QVERIFY(form->grab().save(out + QStringLiteral("/main.png")));
        QVERIFY(form->rozForm);
        QVERIFY(form->rozForm->grab().save(out + QStringLiteral("/rozform.png")));
        form->GetCardButton(0)->click();
        form->GetLineButton(1)->click();
        QTest::qWait(50);
        QVERIFY(form->grab().save(out + QStringLiteral("/main_ul10.png")));
    }
};

// QTEST_MAIN builds the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestPanelWindow)
#include "test_panelwindow.moc"
