// The print and report commands reached through the main window's menu items
// and speed buttons, offscreen, with the modal runs replaced by hooks.
#include <QtTest>

#include <QLocale>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "cardpack/dll_load.h"
#include "dialogue/dialogue.h"
#include "editing/configreport.h"
#include "mainwindow/mainform.h"
#include "platform/programfolder.h"
#include "tests/fixture/fixture.h"
#include "tests/print/printconfig.h"
#include "windows/printpreview.h"
#include "windows/prompt.h"
#include "windows/reportform.h"
#include "windows/wizard.h"

namespace
{

// What a preview showed.
struct Shown {
    // Counts preview runs. init() resets it with a fresh Shown, so a command that never reaches
    // the preview leaves it at 0, which busy() relies on.
    int runs = 0;
    QStringList titles;
    QStringList captions;
    // Stays -1 when the preview holds no QPrintPreviewWidget child, so the page-count checks then
    // fail instead of passing by chance.
    int previewPages = -1;
    int paper = -1; // QPageSize id of the preview's printer
    // The report header's caption; printItems() expects it to equal the main window's title.
    QString header;
};

} // namespace

// All tests share one program folder, one scripted prompt and one Shown record. init() resets them
// and installs the recording preview hook; cleanup() removes every hook and fails if any prompt
// box is still recorded.
class TestPrintCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Answers every box the program raises. cleanup() requires its asked() list to be empty, so a
    // test that expects a box must clear it before it ends.
    TScriptedPrompt prompt_;
    // Created in initTestCase and kept for the object's lifetime, so prompt_ stays installed
    // across every test.
    std::unique_ptr<TPromptScope> scope_;
    Shown shown_;

    // A main window with console 1 mechanical, names in its groups 0 and 8.
    std::unique_ptr<TMainForm1> makeForm()
    {
        auto form = std::make_unique<TMainForm1>(nullptr, QSize(1280, 1024));
        // The status timer is stopped and FirstActivation cleared so that no timed or start-up
        // action runs while a test drives the form.
        form->TimerStatus->stop();
        form->FirstActivation = 0;
        form->resize(1000, 700);
        form->show();
        auto cfg = printtest::Consoles(1, 2);
        printtest::Name(*cfg, 1, 0, QStringLiteral("Depot"), QStringLiteral("E0-L0 - MB"));
        printtest::Name(*cfg, 1, 1, QStringLiteral("L1 UB"), QStringLiteral("E0-L1 - UB"));
        // Key 8 * 16 + 2 = 130 lies in group 8 when a group holds 16 keys; its cell number is 224
        // + 130 = 354, as the expected captions show.
        printtest::Name(*cfg, 1, 8 * 16 + 2, QStringLiteral("Yard"), QStringLiteral("E0-L2 - MB"));
        // release() stops cfg from deleting the configuration once APult points at it.
        form->APult = cfg.release();
        // Console 0 is type 1 and console 1 is type 2, the types the report texts call PC and
        // mechanical.
        form->PultTyp[0] = 1;
        form->PultTyp[1] = 2;
        // Run after the configuration is in place; the tests then require the print items and
        // speed buttons to be enabled.
        form->MenuClick();
        return form;
    }

private slots:
    void initTestCase()
    {
        // Returns at once, so no start wizard runs modally during the tests.
        TMainForm1::StartDialogExec = [](TWizard &) { return 0; };
        fixture::LoadLanguage();
        // Every expected text comes from LoadStrDll, so the run stops here if the language module
        // did not load.
        QVERIFY(HInstDll > 32);
        scope_ = std::make_unique<TPromptScope>(&prompt_);
    }

    void init()
    {
        QVERIFY(dir_.isValid());
        // Files the program writes go to the temporary folder; cleanup() resets the folder to an
        // empty path.
        platform::SetProgramFolder(dir_.path());
        prompt_.clear();
        shown_ = Shown();
        // Replaces the modal run: it records what the preview would show and returns without
        // waiting for a user.
        TPrintPreview::Exec = [this](TPrintPreview &preview) {
            ++shown_.runs;
            shown_.header = preview.Report().Header.Caption;
            for (const PrintLayout::TPage &p : preview.Report().Pages) {
                shown_.titles << p.Title.Caption;
                // Cells with an empty label are skipped, so PrintEmpty1 records no captions at
                // all.
                for (const PrintLayout::TCell &c : p.Cells)
                    if (!c.Label.Caption.isEmpty())
                        shown_.captions << QStringLiteral("%1=%2").arg(c.Number).arg(c.Label.Caption);
            }
            // Read from the preview's own printer, which takes its paper from the default locale
            // set in printItems().
            shown_.paper = int(preview.printer()->pageLayout().pageSize().id());
            // The preview itself paints the pages through the painter.
            if (auto *widget = preview.findChild<QPrintPreviewWidget *>()) {
                // Forces the pages to be painted, so pageCount() reports what the painter actually
                // produced rather than a stale count.
                widget->updatePreview();
                shown_.previewPages = widget->pageCount();
            }
            return int(QDialog::Accepted);
        };
    }

    void cleanup()
    {
        TPrintPreview::Exec = nullptr;
        TPrintPreview::AskPdfFileName = nullptr;
        TReportForm::Exec = nullptr;
        // printItems() changes the default locale, so it is reset to C before the next test builds
        // a form.
        QLocale::setDefault(QLocale::c());
        platform::SetProgramFolder(QString());
        QVERIFY2(prompt_.asked().isEmpty(), qPrintable(prompt_.texts().join(" | ")));
    }

    // Each print item, triggered, previews its mode on the locale's paper.
    void printItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("paper");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("captions");
        // Groups 0 and 8 are printed, side by side on one page.
        const QStringList page = {"1. " + LoadStrDll(189) + " - " + LoadStrDll(17) + " 1"};
        QTest::newRow("Print1 en_US")
            << "Print1"
            << "en_US" << int(QPageSize::Letter) << page << QStringList{"224=Depot", "354=Yard"};
        QTest::newRow("Print1 de_DE")
            << "Print1"
            << "de_DE" << int(QPageSize::A4) << page << QStringList{"224=Depot", "354=Yard"};
        // Unlike Print1, PrintAll1 also lists key 1 of group 0 (cell 225).
        QTest::newRow("PrintAll1") << "PrintAll1"
                                   << "de_DE" << int(QPageSize::A4) << page
                                   << QStringList{"224=Depot", "225=L1 UB", "354=Yard"};
        // Shows the second names given in makeForm in shortened form: for example "E0-L0 - MB"
        // appears as "L0 MB".
        QTest::newRow("PrintOriginal1") << "PrintOriginal1"
                                        << "en_US" << int(QPageSize::Letter) << page
                                        << QStringList{"224=L0 MB", "225=L1 UB", "354=L2 MB"};
        // Still one page, with an empty title and no labelled cells.
        QTest::newRow("PrintEmpty1") << "PrintEmpty1"
                                     << "de_DE" << int(QPageSize::A4) << QStringList{""} << QStringList{};
    }
    void printItems()
    {
        QFETCH(QString, item);
        QFETCH(QString, locale);
        QFETCH(int, paper);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, captions);
        // Set before the form is built, so the printer created for the preview uses this locale's
        // paper.
        QLocale::setDefault(QLocale(locale));
        auto form = makeForm();
        // Looked up by object name, so each data item must match the action's objectName exactly.
        QAction *action = form->findChild<QAction *>(item);
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        action->trigger();
        QCOMPARE(shown_.runs, 1);
        QCOMPARE(shown_.header, form->windowTitle());
        QCOMPARE(shown_.titles, titles);
        QCOMPARE(shown_.captions, captions);
        QCOMPARE(shown_.paper, paper);
        // The painted page count must equal the number of page titles recorded; for PrintEmpty1
        // that is 1.
        QCOMPARE(shown_.previewPages, titles.size());
    }

    // The speed buttons run the same commands when clicked.
    void speedButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("PrintSB") << "PrintSB" << QStringList{"224=Depot", "354=Yard"};
        QTest::newRow("PrintEmptySB") << "PrintEmptySB" << QStringList{};
    }
    void speedButtons()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, captions);
        auto form = makeForm();
        // The button must be enabled and visible, because a mouse click on a hidden or disabled
        // button has no effect.
        auto *b = form->findChild<QToolButton *>(button);
        QVERIFY(b && b->isEnabled() && b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(shown_.runs, 1);
        QCOMPARE(shown_.previewPages, 1);
        QCOMPARE(shown_.captions, captions);
    }

    // Names in all 14 groups: the preview paints two pages.
    void twoPages()
    {
        auto form = makeForm();
        // Names key 3 of each group from 0 to 13, which fills more groups than fit on one page.
        for (int g = 0; g < 14; ++g)
            printtest::Name(*form->APult, 1, g * 16 + 3, QStringLiteral("G%1").arg(g));
        form->Print1->trigger();
        QCOMPARE(shown_.titles.size(), 2);
        QCOMPARE(shown_.previewPages, 2);
    }

    // No print while an operation runs.
    void busy()
    {
        auto form = makeForm();
        // A running operation is simulated; neither Print1 nor Report2 may open anything, so runs
        // stays 0.
        form->Dialogue().OperationMode = opmode::Read;
        form->Print1->trigger();
        form->Report2->trigger();
        form->Dialogue().OperationMode = opmode::Idle;
        QCOMPARE(shown_.runs, 0);
    }

    // From the preview the user writes a PDF: its pages are the preview's.
    void pdfFromPreview()
    {
        const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
        // The test fails rather than skips when pdfinfo is not installed.
        QVERIFY2(!pdfinfo.isEmpty(), "pdfinfo (poppler-utils) is needed");
        auto form = makeForm();
        const QString base = dir_.filePath(QStringLiteral("layout"));
        // Returns a name without a suffix; the file is expected at base + ".pdf".
        TPrintPreview::AskPdfFileName = [&](TPrintPreview &) { return base; };
        // The previous hook is kept so the normal recording and painting still run before SavePdf
        // is triggered.
        auto previous = TPrintPreview::Exec;
        bool onBar = false;
        TPrintPreview::Exec = [&](TPrintPreview &preview) {
            previous(preview);
            QToolBar *bar = preview.findChild<QToolBar *>();
            onBar = bar && bar->actions().contains(preview.SavePdf);
            preview.SavePdf->trigger();
            return int(QDialog::Accepted);
        };
        form->Print1->trigger();
        QVERIFY(onBar);
        QVERIFY(QFileInfo::exists(base + QStringLiteral(".pdf")));
        QProcess p;
        p.start(pdfinfo, {base + QStringLiteral(".pdf")});
        QVERIFY(p.waitForFinished(30000));
        // The written PDF must have exactly one page, the same number the preview showed for
        // Print1.
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    }

    // A PDF that cannot be written is reported.
    void pdfError()
    {
        auto form = makeForm();
        TPrintPreview::AskPdfFileName = [&](TPrintPreview &) {
            // The folder "none" does not exist, so writing the PDF must fail.
            return dir_.filePath(QStringLiteral("none/x.pdf"));
        };
        TPrintPreview::Exec = [](TPrintPreview &preview) {
            preview.SavePdf->trigger();
            return int(QDialog::Accepted);
        };
        form->Print1->trigger();
        // Exactly one error box is expected, starting with string 291. It is cleared so that
        // cleanup()'s check passes.
        QCOMPARE(prompt_.asked().size(), 1);
        QCOMPARE(prompt_.asked()[0].kind, TPrompt::Kind::Error);
        QVERIFY(prompt_.asked()[0].text.startsWith(LoadStrDll(291)));
        prompt_.clear();
    }

    // The report item and its speed button show the configuration's report,
    // placed over the main window; OK closes it.
    void report_data()
    {
        QTest::addColumn<bool>("button");
        QTest::newRow("Report2") << false;
        QTest::newRow("ReportSB") << true;
    }
    void report()
    {
        QFETCH(bool, button);
        auto form = makeForm();
        QStringList text;
        QString title, memoName;
        QRect geometry, memo, ok;
        bool readOnly = false;
        int result = -1;
        TReportForm::Exec = [&](TReportForm &f) {
            title = f.windowTitle();
            text = f.MemoReport->toPlainText().split(u'\n');
            readOnly = f.MemoReport->isReadOnly();
            memoName = f.MemoReport->objectName();
            // A zero-delay timer fires only once exec() runs its event loop, so the geometry is
            // read from the shown dialog and the click on OK ends that exec().
            QTimer::singleShot(0, &f, [&f, &geometry, &memo, &ok] {
                geometry = f.geometry();
                memo = f.MemoReport->geometry();
                ok = f.btnOK->geometry();
                QTest::mouseClick(f.btnOK, Qt::LeftButton);
            });
            result = f.exec();
            return result;
        };
        if (button)
            QTest::mouseClick(form->ReportSB, Qt::LeftButton);
        else
            form->Report2->trigger();
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(title, LoadStrDll(22));
        QCOMPARE(memoName, QStringLiteral("MemoReport"));
        QVERIFY(readOnly);
        QCOMPARE(text, ConfigReport::ReportLines(*form->APult));
        // The first report line is console 0's heading, with type text 9 and type number 1 as set
        // in makeForm.
        QCOMPARE(text.first(), LoadStrDll(17) + "0 - " + LoadStrDll(9) + " (1):");
        const QRect frame = form->frameGeometry();
        const QRect wanted = ReportGeometry(frame);
        QCOMPARE(geometry.size(), wanted.size());
        // The report sits 5% of the frame's width and height from the main window's top-left; a
        // 1000×700 frame would give an offset of (50, 35).
        QCOMPARE(wanted.topLeft(),
                 frame.topLeft() + QPoint(qRound(frame.width() * 0.05), qRound(frame.height() * 0.05)));
        // The memo starts at (5, 5) and is 17 narrower and 65 shorter than the form; a 500×400
        // form would give a 483×335 memo.
        QCOMPARE(memo, QRect(5, 5, wanted.width() - 17, wanted.height() - 65));
        // OK is 60×25 and centred, with its top 55 above the form's bottom and its bottom 30 above
        // it.
        QCOMPARE(ok, QRect((wanted.width() - 60) / 2, wanted.height() - 55, 60, 25));
    }

    // Escape answers OK too.
    void reportEscape()
    {
        auto form = makeForm();
        int result = -1;
        TReportForm::Exec = [&](TReportForm &f) {
            // QDialog normally rejects on Escape; here the result must still be Accepted.
            QTimer::singleShot(0, &f, [&f] { QTest::keyClick(&f, Qt::Key_Escape); });
            result = f.exec();
            return result;
        };
        form->Report2->trigger();
        QCOMPARE(result, int(QDialog::Accepted));
    }

    // A line whose keys sit on its extended lines only (253) heads them in the
    // report shown from the speed button.
    void reportHeadsExtendedLines()
    {
        auto form = makeForm();
        TPult &p = *form->APult->Pulty[1];
        auto board = std::make_unique<TDoska>();
        board->MenoDosky = QStringLiteral("E1");
        board->CisloDosky = 160;
        // With 5 lines on the board, the line at index 1 is within the count and is therefore
        // listed.
        board->PocetLiniek = 5;
        auto line = std::make_unique<TLinka>();
        line->MenoLinky = QStringLiteral("E1-H1 - MD-1");
        line->CisloLinky = 8;
        line->Klavesa = 253;
        // With 64 extended lines, index 32 is within the count.
        line->PocetRLiniek = 64;
        line->RLinky[32] = std::make_unique<TRLinka>();
        line->RLinky[32]->MenoRLinky = QStringLiteral("E1-H1 - MD-1 - Pr. 20");
        line->RLinky[32]->CisloRLinky = 32;
        line->RLinky[32]->Klavesa = 40;
        board->Linky[1] = std::move(line);
        p.Dosky[25] = std::move(board);
        QStringList text;
        TReportForm::Exec = [&](TReportForm &f) {
            text = f.MemoReport->toPlainText().split(u'\n');
            return int(QDialog::Accepted);
        };
        QTest::mouseClick(form->ReportSB, Qt::LeftButton);
        const QString heading =
            QString(5, u' ') + "1. " + LoadStrDll(162) + " E1-H1 - MD-1 (8) - " + LoadStrDll(97) + " 253";
        const qsizetype at = text.indexOf(heading);
        QVERIFY2(at > 0, qPrintable(text.join(u'\n')));
        // Two-digit indices are right-aligned: "32." gets 8 leading spaces where a one-digit index
        // gets 9.
        QCOMPARE(text.value(at - 1), QStringLiteral(" 25. ") + LoadStrDll(18) + " - E1 (160)");
        QCOMPARE(text.value(at + 1), QString(8, u' ') + "32. " + LoadStrDll(172) +
                                         " E1-H1 - MD-1 - Pr. 20 (32) - " + LoadStrDll(97) + " 40");
    }
};

QTEST_MAIN(TestPrintCommands)
#include "test_commands.moc"
