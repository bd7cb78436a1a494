// The phone-book dialog offscreen: real keys typed into the grid's cells, real
// clicks on OK and Cancel, and what reaches the console's phone book.
#include <QtTest>

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "cardpack/dll_load.h"
#include "model/conversions.h"
#include "platform/codepage.h"
#include "tests/fixture/fixture.h"
#include "tests/phonebook/phonebooktest.h"
#include "windows/telzoznam.h"

namespace
{

using Script = std::function<void(TfTelZoznam &)>;

QLineEdit *openEditor(TfTelZoznam &d)
{
    // Returns the line edit the delegate has placed over the current cell, or null when no editor
    // is open; the tests use null to mean that an edit has ended.
    return qobject_cast<QLineEdit *>(d.ValueListEditor1->indexWidget(d.ValueListEditor1->currentIndex()));
}

QString cell(TfTelZoznam &d, int row, int column)
{
    const QTableWidgetItem *item = d.ValueListEditor1->item(row, column);
    // A cell without an item reads as an empty string, so new rows and cleared cells both compare
    // equal to QString().
    return item ? item->text() : QString();
}

} // namespace

class TestPhoneBookDialog : public QObject
{
    Q_OBJECT

    // Key by key; characters outside ASCII come as key events carrying their text.
    static void typeText(QWidget *w, const QString &text)
    {
        for (const QChar c : text) {
            // ASCII characters go through keyClick as ordinary keys. Others, such as Ú or ň, are
            // sent with Key_unknown and the character as the event text, so the line edit still
            // inserts them.
            if (c.unicode() < 0x80)
                QTest::keyClick(w, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // F2 on the cell, everything selected, the text typed, and Enter unless told not to.
    static void type(TfTelZoznam &d, int row, int column, const QString &text, bool enter = true)
    {
        QTableWidget *grid = d.ValueListEditor1;
        grid->setCurrentCell(row, column);
        QTest::keyClick(grid, Qt::Key_F2);
        QLineEdit *editor = openEditor(d);
        QVERIFY(editor);
        // Ctrl+A selects the cell's whole text, so the typed text replaces it instead of being
        // appended to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // With nothing to type, Backspace deletes the selection and leaves the cell empty.
        // clearedNumberDropsRow and cancelChangesNothing clear cells this way.
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            typeText(editor, text);
        // Passing enter=false leaves the editor open. okCommitsOpenEditor uses this to check that
        // OK commits it.
        if (enter) {
            QTest::keyClick(editor, Qt::Key_Return);
            // The delegate commits on its next turn of the event loop.
            QTRY_VERIFY(!openEditor(d));
        }
    }

    // Runs the command's dialog over the console; the script ends with a click.
    static PhoneBook::TWriteResult run(TPult &console, const Script &script, int *result = nullptr)
    {
        // Stays -1 if the hook is never called, so a dialog that was never shown fails the result
        // comparisons.
        int shown = -1;
        // The hook receives the dialog that EditPhoneBook builds. It returns the result of exec(),
        // and that result is kept in shown for the caller.
        TfTelZoznam::Exec = [&](TfTelZoznam &d) {
            // exec() blocks, so the script is queued to run once the dialog's event loop is
            // turning. With the dialog as the timer's context, the call is dropped if the dialog
            // is destroyed first.
            QTimer::singleShot(0, &d, [&d, &script] {
                script(d);
                // A failed QVERIFY or QCOMPARE returns from the script before its click. done(99)
                // then ends the modal loop so the test does not hang, and 99 makes the result
                // comparison fail.
                if (d.isVisible()) // the script failed before its click
                    d.done(99);
            });
            shown = d.exec();
            return shown;
        };
        const PhoneBook::TWriteResult r = EditPhoneBook(nullptr, console);
        // Clears the hook so later tests that build the dialog directly, such as
        // buttonsTakeThirds, run it without any script.
        TfTelZoznam::Exec = nullptr;
        if (result)
            *result = shown;
        return r;
    }

private slots:
    void initTestCase()
    {
        fixture::LoadLanguage();
        // Captions and messages are compared against LoadStrDll strings, so the language library
        // must be loaded before any test runs.
        QVERIFY(HInstDll > 32);
    }

    void captionsAndRows()
    {
        TPult console;
        // The "-" slot is not shown as a row, and the rows arrive sorted by name, as the
        // comparison below expects.
        phonebooktest::Fill(console, {"B=2", "A=1", "-", "C=3"});
        QStringList shownRows;
        QString title, ok, cancel, names, numbers;
        int result = -1;
        const auto r = run(
            console,
            [&](TfTelZoznam &d) {
                title = d.windowTitle();
                ok = d.bOK->text();
                cancel = d.bCancel->text();
                names = d.ValueListEditor1->horizontalHeaderItem(0)->text();
                numbers = d.ValueListEditor1->horizontalHeaderItem(1)->text();
                for (const PhoneBook::TRow &row : d.Rows())
                    shownRows << row.Name + u'=' + row.Number;
                QTest::mouseClick(d.bCancel, Qt::LeftButton);
            },
            &result);
        QCOMPARE(result, int(TelZoznamCancel));
        QCOMPARE(title, LoadStrDll(230));
        QCOMPARE(ok, LoadStrDll(31));
        QCOMPARE(cancel, LoadStrDll(30));
        QCOMPARE(names, LoadStrDll(231));
        QCOMPARE(numbers, LoadStrDll(232));
        QCOMPARE(shownRows, (QStringList{"A=1", "B=2", "C=3"}));
        // Opening the dialog and cancelling leaves the book marked unmodified.
        QVERIFY(!r.Modified);
    }

    // Entries B, A and C come back as A, B, C.
    void okSortsAndCompacts()
    {
        TPult console;
        // The gap and the unsorted order mean that OK alone rewrites the slots, so Modified is set
        // even though no cell was edited.
        phonebooktest::Fill(console, {"B=2", "-", "A=1", "C=3"});
        int result = -1;
        const auto r = run(
            console, [](TfTelZoznam &d) { QTest::mouseClick(d.bOK, Qt::LeftButton); }, &result);
        QCOMPARE(result, int(TelZoznamOK));
        QVERIFY(r.Modified);
        QCOMPARE(phonebooktest::Dump(console), (QStringList{"A=1", "B=2", "C=3"}));
    }

    void okWithoutChangeIsNoChange()
    {
        TPult console;
        phonebooktest::Fill(console, {"A=1", "B=2"});
        // The book is already sorted and has no gaps, so OK with no edits reports no change.
        const auto r = run(console, [](TfTelZoznam &d) { QTest::mouseClick(d.bOK, Qt::LeftButton); });
        QVERIFY(!r.Modified);
        QCOMPARE(phonebooktest::Dump(console), (QStringList{"A=1", "B=2"}));
    }

    // A row whose number is cleared is dropped and the entries after it move up.
    void clearedNumberDropsRow()
    {
        TPult console;
        phonebooktest::Fill(console, {"A=1", "B=2", "C=3"});
        const auto r = run(console, [](TfTelZoznam &d) {
            // Clears the number of row 1 ("B"). The rows stay A, B, C in order, so this is B's
            // row.
            type(d, 1, 1, QString());
            QCOMPARE(cell(d, 1, 1), QString());
            QTest::mouseClick(d.bOK, Qt::LeftButton);
        });
        QVERIFY(r.Modified);
        QCOMPARE(phonebooktest::Dump(console), (QStringList{"A=1", "C=3"}));
        // After C moves up into slot 1, slot 2 is left empty.
        QVERIFY(!console.TelZoznam[2]);
    }

    // Typed over the number column's text, only the accepted characters arrive;
    // a refused key leaves the text as it was.
    void numberColumnFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("x refused") << "x"
                                   << "7";
        QTest::newRow("digits with letters") << "12x3a4"
                                             << "1234";
        QTest::newRow("pause and tone") << "0p1t2"
                                        << "0p1t2";
        QTest::newRow("signs") << "#*.9"
                               << "#*.9";
        // Lowercase p and t pass, as the row above shows, but capitals, blanks, plus and comma are
        // refused. From "P T+5,6" only 5 and 6 are kept, which gives 56.
        QTest::newRow("capitals and blanks") << "P T+5,6"
                                             << "56";
    }
    void numberColumnFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TPult console;
        phonebooktest::Fill(console, {"Anna=7"});
        run(console, [&](TfTelZoznam &d) {
            // type selects the old "7" first, so accepted characters replace it. If every key is
            // refused, the "7" stays, as in the "x refused" row.
            type(d, 0, 1, typed);
            QTest::mouseClick(d.bOK, Qt::LeftButton);
        });
        QCOMPARE(phonebooktest::Dump(console), QStringList{"Anna=" + stored});
    }

    // Keys on the grid itself: in the number column a refused key opens no
    // editor and changes nothing, an accepted one starts editing with it; the
    // name column takes every key.
    void keysOnTheGrid()
    {
        TPult console;
        phonebooktest::Fill(console, {"Anna=7"});
        run(console, [](TfTelZoznam &d) {
            QTableWidget *grid = d.ValueListEditor1;
            grid->setCurrentCell(0, 1);
            // 'x' is refused in the number column, so no editor opens and the cell keeps "7".
            QTest::keyClick(grid, 'x');
            QVERIFY(!openEditor(d));
            QCOMPARE(cell(d, 0, 1), QStringLiteral("7"));
            QTest::keyClick(grid, '5');
            QLineEdit *editor = openEditor(d);
            QVERIFY(editor);
            QCOMPARE(editor->text(), QStringLiteral("5")); // the key replaces the cell's text
            // The filter still applies inside the open editor: 'x' is dropped and '9' is appended
            // after '5'.
            QTest::keyClicks(editor, "x9");
            QCOMPARE(editor->text(), QStringLiteral("59"));
            QTest::keyClick(editor, Qt::Key_Return);
            // The commit after Return is queued, so the cell is polled until it reads "59".
            QTRY_COMPARE(cell(d, 0, 1), QStringLiteral("59"));

            grid->setCurrentCell(0, 0);
            // In the name column the same 'x' opens an editor.
            QTest::keyClick(grid, 'x');
            editor = openEditor(d);
            QVERIFY(editor);
            QTest::keyClick(editor, Qt::Key_Escape); // the edit is dropped
            QCOMPARE(cell(d, 0, 0), QStringLiteral("Anna"));
            QTest::mouseClick(d.bCancel, Qt::LeftButton);
        });
    }

    // Pasted text obeys the same filter.
    void pasteIntoNumber()
    {
        TPult console;
        phonebooktest::Fill(console, {"Anna=7"});
        run(console, [](TfTelZoznam &d) {
            d.ValueListEditor1->setCurrentCell(0, 1);
            QTest::keyClick(d.ValueListEditor1, Qt::Key_F2);
            QLineEdit *editor = openEditor(d);
            QVERIFY(editor);
            // End moves the cursor after "7", so a paste is appended instead of replacing the
            // text.
            QTest::keyClick(editor, Qt::Key_End);
            QGuiApplication::clipboard()->setText(QStringLiteral("12ab"));
            // The paste is refused as a whole. "12ab" adds nothing, not even its digits, unlike
            // typed text, where only the bad characters are dropped.
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(editor->text(), QStringLiteral("7"));
            QGuiApplication::clipboard()->setText(QStringLiteral("12"));
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            // "12" passes and is appended to "7", giving "712".
            QCOMPARE(editor->text(), QStringLiteral("712"));
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_VERIFY(!openEditor(d));
            QTest::mouseClick(d.bOK, Qt::LeftButton);
        });
        QCOMPARE(phonebooktest::Dump(console), QStringList{"Anna=712"});
    }

    // A name and a number take at most the 32 characters the system stores,
    // typed or pasted, so that writing to the console cuts nothing.
    void textsTakeWhatTheSystemStores()
    {
        TPult console;
        phonebooktest::Fill(console, {"Anna=7"});
        // The name is 34 characters long, so the cell keeps only its first 32.
        const QString name = QStringLiteral("Ústredňa Žilina, oddelenie dopravy");
        // Forty digits. The paste is cut to the first 32.
        const QString digits = QStringLiteral("0123456789012345678901234567890123456789");
        run(console, [&](TfTelZoznam &d) {
            type(d, 0, 0, name);
            d.ValueListEditor1->setCurrentCell(0, 1);
            QTest::keyClick(d.ValueListEditor1, Qt::Key_F2);
            QLineEdit *editor = openEditor(d);
            QVERIFY(editor);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QGuiApplication::clipboard()->setText(digits);
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_End);
            // The number is already full at 32 characters, so this extra key adds nothing.
            QTest::keyClick(editor, Qt::Key_5);
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_VERIFY(!openEditor(d));
            QCOMPARE(cell(d, 0, 0), name.left(32));
            QCOMPARE(cell(d, 0, 1), digits.left(32));
            QTest::mouseClick(d.bOK, Qt::LeftButton);
        });
        QCOMPARE(phonebooktest::Dump(console), QStringList{name.left(32) + u'=' + digits.left(32)});
        const TTelZoznam &entry = *console.TelZoznam[0];
        // The console encodings of the name and number must match the encodings of the stored
        // texts, so writing to the console cuts nothing.
        QCOMPARE(entry.GetPaddedName(), platform::ToCp1250(entry.Meno));
        QCOMPARE(entry.GetCodedNumber(), DialDigitsToCode(entry.Cislo));
    }

    void nameColumnTakesEverything()
    {
        TPult console;
        phonebooktest::Fill(console, {"Anna=7"});
        run(console, [](TfTelZoznam &d) {
            // Letters outside ASCII, 'x', '+' and '#' are all kept in the name column, although
            // the number column refuses several of them.
            type(d, 0, 0, QStringLiteral("Ústredňa x+1 #"));
            QTest::mouseClick(d.bOK, Qt::LeftButton);
        });
        QCOMPARE(phonebooktest::Dump(console), QStringList{"Ústredňa x+1 #=7"});
    }

    // OK stores what the open editor holds.
    void okCommitsOpenEditor()
    {
        TPult console;
        phonebooktest::Fill(console, {"Anna=7"});
        run(console, [](TfTelZoznam &d) {
            type(d, 0, 1, QStringLiteral("42"), false);
            // The editor is still open when OK is clicked, so "42" reaches the book only if OK
            // commits the editor itself.
            QVERIFY(openEditor(d));
            QTest::mouseClick(d.bOK, Qt::LeftButton);
        });
        QCOMPARE(phonebooktest::Dump(console), QStringList{"Anna=42"});
    }

    // Rows added with Down on the last row and with Insert, in sorted order at OK.
    void addRows()
    {
        TPult console;
        phonebooktest::Fill(console, {"Bob=2"});
        const auto r = run(console, [](TfTelZoznam &d) {
            QTableWidget *grid = d.ValueListEditor1;
            grid->setCurrentCell(0, 0);
            // Down on the last row, which holds Bob, appends a row and moves to it.
            QTest::keyClick(grid, Qt::Key_Down);
            QCOMPARE(grid->rowCount(), 2);
            QCOMPARE(grid->currentRow(), 1);
            // Below an empty last row nothing more is added.
            QTest::keyClick(grid, Qt::Key_Down);
            QCOMPARE(grid->rowCount(), 2);
            type(d, 1, 0, QStringLiteral("Cyril"));
            type(d, 1, 1, QStringLiteral("3"));
            grid->setCurrentCell(0, 0);
            // Insert adds an empty row above the current row: Bob moves from row 0 to row 1, and
            // the cursor stays on the new row 0.
            QTest::keyClick(grid, Qt::Key_Insert);
            QCOMPARE(grid->rowCount(), 3);
            QCOMPARE(grid->currentRow(), 0);
            QCOMPARE(cell(d, 1, 0), QStringLiteral("Bob"));
            type(d, 0, 0, QStringLiteral("Adam"));
            type(d, 0, 1, QStringLiteral("1"));
            // An added row left without a number is not stored.
            grid->setCurrentCell(2, 0);
            QTest::keyClick(grid, Qt::Key_Down);
            // Dana gets a name but no number, so OK leaves her out of the book.
            type(d, 3, 0, QStringLiteral("Dana"));
            QTest::mouseClick(d.bOK, Qt::LeftButton);
        });
        QVERIFY(r.Modified);
        QCOMPARE(phonebooktest::Dump(console), (QStringList{"Adam=1", "Bob=2", "Cyril=3"}));
    }

    // Deleting every row (Ctrl+Delete) and OK frees all 256 entries.
    void deleteAllRows()
    {
        TPult console;
        phonebooktest::Fill(console, phonebooktest::Numbered(256));
        const auto r = run(console, [](TfTelZoznam &d) {
            QTableWidget *grid = d.ValueListEditor1;
            QCOMPARE(grid->rowCount(), 256);
            grid->setCurrentCell(0, 0);
            // Each Ctrl+Delete removes the current row. After 256 presses every filled row is
            // gone.
            for (int i = 0; i < 256; ++i)
                QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
            // The grid keeps one empty row to type into.
            QCOMPARE(grid->rowCount(), 1);
            // The one row that remains is a default, empty TRow.
            QCOMPARE(d.Rows(), QList<PhoneBook::TRow>{PhoneBook::TRow()});
            QTest::mouseClick(d.bOK, Qt::LeftButton);
        });
        QVERIFY(r.Modified);
        // OK left every one of the console's slots empty.
        for (const auto &entry : console.TelZoznam)
            QVERIFY(!entry);
    }

    // A full grid takes no further row and says so; one place free takes one row.
    void limitOf256()
    {
        TPult console;
        phonebooktest::Fill(console, phonebooktest::Numbered(256));
        run(console, [](TfTelZoznam &d) {
            QTableWidget *grid = d.ValueListEditor1;
            // No message is shown until a row is refused.
            QCOMPARE(d.StatusPanel->text(), QString());
            grid->setCurrentCell(255, 0);
            QTest::keyClick(grid, Qt::Key_Down);
            QCOMPARE(grid->rowCount(), 256);
            // Down on the 256th row adds nothing and shows message 301 in the status panel.
            QCOMPARE(d.StatusPanel->text(), LoadStrDll(301));
            grid->setCurrentCell(10, 0);
            // Insert is refused too when the grid is full.
            QTest::keyClick(grid, Qt::Key_Insert);
            QCOMPARE(grid->rowCount(), 256);
            QTest::mouseClick(d.bOK, Qt::LeftButton);
        });
        // The refused keys left the book as it was.
        QCOMPARE(phonebooktest::Dump(console), phonebooktest::Numbered(256));

        phonebooktest::Fill(console, phonebooktest::Numbered(255, 1));
        const auto r = run(console, [](TfTelZoznam &d) {
            QTableWidget *grid = d.ValueListEditor1;
            grid->setCurrentCell(254, 0);
            QTest::keyClick(grid, Qt::Key_Down);
            QCOMPARE(grid->rowCount(), 256);
            // The typed entry makes the book equal to Numbered(256), as the comparison below
            // checks.
            type(d, 255, 0, QStringLiteral("Name000"));
            type(d, 255, 1, QStringLiteral("1000"));
            // Now that the grid holds 256 rows, Down adds nothing more.
            QTest::keyClick(grid, Qt::Key_Down);
            QCOMPARE(grid->rowCount(), 256);
            QTest::mouseClick(d.bOK, Qt::LeftButton);
        });
        QVERIFY(r.Modified);
        // No entry was lost when the book was written to the console.
        QCOMPARE(r.Dropped, 0);
        QCOMPARE(phonebooktest::Dump(console), phonebooktest::Numbered(256));
    }

    // Cancel, Escape and the frame close change nothing, whatever was edited.
    void cancelChangesNothing_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close") << 2;
    }
    void cancelChangesNothing()
    {
        QFETCH(int, how);
        // A whole fixture is used so that every field of the configuration can be compared
        // afterwards, not only the phone book.
        auto cfg = fixture::BuildFixture();
        TPult &console = *cfg->Pulty[0];
        const QString before = fixture::DumpFields(*cfg);
        const QStringList book = phonebooktest::Dump(console);
        // The entry objects are recorded so the last check can confirm that cancelling does not
        // even replace them.
        QList<const TTelZoznam *> objects;
        for (const auto &entry : console.TelZoznam)
            objects << entry.get();
        int result = -1;
        const auto r = run(
            console,
            [how](TfTelZoznam &d) {
                type(d, 0, 1, QStringLiteral("999"));
                type(d, 1, 0, QString());
                // The current cell is still on row 1 after the last type call, so this deletes
                // that row.
                QTest::keyClick(d.ValueListEditor1, Qt::Key_Delete, Qt::ControlModifier);
                if (how == 0)
                    QTest::mouseClick(d.bCancel, Qt::LeftButton);
                else if (how == 1)
                    QTest::keyClick(d.ValueListEditor1, Qt::Key_Escape);
                else
                    d.close();
            },
            &result);
        // All three ways of leaving must give TelZoznamCancel.
        QCOMPARE(result, int(TelZoznamCancel));
        QVERIFY(!r.Modified);
        QCOMPARE(phonebooktest::Dump(console), book);
        QCOMPARE(fixture::DumpFields(*cfg), before);
        // Same pointers in every slot: cancelling does not rebuild or reorder the entries.
        for (int i = 0; i < PhoneCount; ++i)
            QCOMPARE(console.TelZoznam[std::size_t(i)].get(), objects[i]);
    }

    // Renaming a row to a name another row has: Anna taken, Ann free, Ann stored.
    void uniqueNames()
    {
        TPult console;
        phonebooktest::Fill(console, {"Anna=1", "Bob=2"});
        QString note, shown;
        run(console, [&](TfTelZoznam &d) {
            // "Anna" is taken by row 0, so the cell becomes "Ann", as the comparisons below
            // expect.
            type(d, 1, 0, QStringLiteral("Anna"));
            shown = cell(d, 1, 0);
            note = d.StatusPanel->text();
            QTest::mouseClick(d.bOK, Qt::LeftButton);
        });
        QCOMPARE(shown, QStringLiteral("Ann"));
        QString expected = LoadStrDll(300);
        expected.replace(QStringLiteral("%s"), QStringLiteral("Anna"));
        // The message is string 300 with %s replaced by the taken name, followed by " 1".
        QCOMPARE(note, expected + QStringLiteral(" 1"));
        // Dump lists the book sorted by name: "Ann" comes before "Anna".
        QCOMPARE(phonebooktest::Dump(console), (QStringList{"Ann=2", "Anna=1"}));
    }

    // A name cut to end in a blank is stored without it, as the project file
    // keeps names: renaming Cyril to "Ann B" beside "Ann" stores "An", and the
    // saved book holds three different names.
    void uniqueNamesAsSaved()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The configuration is built by hand with a single console so that it can be saved to a
        // file and loaded back.
        TAPult config(dir.filePath(QStringLiteral("kelvara")));
        config.PocetPultov = 1;
        config.Pulty[0] = std::make_unique<TPult>();
        TPult &console = *config.Pulty[0];
        phonebooktest::Fill(console, {"Ann=1", "Ann B=2", "Cyril=3"});
        QString shown;
        run(console, [&](TfTelZoznam &d) {
            // "Ann B" is taken by row 1, so the name is cut, and the dialog shows "An".
            type(d, 2, 0, QStringLiteral("Ann B"));
            shown = cell(d, 2, 0);
            QTest::mouseClick(d.bOK, Qt::LeftButton);
        });
        QCOMPARE(shown, QStringLiteral("An"));
        const QString file = dir.filePath(QStringLiteral("kniha.orv"));
        config.SaveToFile(file);
        TAPult back(dir.filePath(QStringLiteral("kelvara")));
        // LoadFromFile must return 0 for this file.
        QCOMPARE(back.LoadFromFile(file), 0);
        QStringList names;
        for (const auto &entry : back.Pulty[0]->TelZoznam)
            if (entry)
                names << entry->Meno;
        // Reading the saved file back must give three different names.
        QCOMPARE(names, (QStringList{"An", "Ann", "Ann B"}));
    }

    // Each button takes a third of the dialog's width.
    void buttonsTakeThirds_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("300") << 300;
        QTest::newRow("451") << 451;
        QTest::newRow("800") << 800;
    }
    void buttonsTakeThirds()
    {
        QFETCH(int, width);
        // The dialog is built directly, without EditPhoneBook or the Exec hook.
        TfTelZoznam d(nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.resize(width, 400);
        // The resize can reach the widget later, so the width is polled.
        QTRY_COMPARE(d.width(), width);
        // Integer division: at 451 pixels each button is 150 pixels wide.
        QCOMPARE(d.bOK->width(), width / 3);
        QCOMPARE(d.bCancel->width(), width / 3);
        // OK lies left of Cancel, and the two do not overlap.
        QVERIFY(d.bOK->geometry().right() < d.bCancel->geometry().left());
        QVERIFY(d.bOK->x() > 0);
        // Cancel ends inside Panel1's width.
        QVERIFY(d.bCancel->geometry().right() < d.Panel1->width());
        QVERIFY(d.bOK->isVisible() && d.bCancel->isVisible());
    }
};

// QTEST_MAIN builds the application object the widgets need and runs every private slot as a test.
QTEST_MAIN(TestPhoneBookDialog)
#include "test_dialog.moc"
