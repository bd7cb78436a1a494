// Key captions are never cut mid-line: the lines a caption is drawn in, and
// every key of a full two-console project in the main window at its default
// size and key font. With KELVARA_SCREENSHOT=file.png the window is saved
// there (run under xvfb-run with QT_QPA_PLATFORM=xcb to see it as drawn).
#include <QtTest>

#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include "cardpack/dll_load.h"
#include "mainwindow/mainform.h"
#include "model/objekty.h"
#include "platform/programfolder.h"
#include "tests/fixture/fixture.h"
#include "windows/colorbutton.h"
#include "windows/mdichild.h"
#include "windows/prompt.h"
#include "windows/wizard.h"

namespace
{

// Names as engineers give them: short line names, stations, long descriptions.
const QStringList Names = {
    QStringLiteral("MB 17"),
    QStringLiteral("Dispečer trate"),
    QStringLiteral("Výhybňa Čierna nad Tisou"),
    QStringLiteral("Rušňové depo Zvolen sever"),
    QStringLiteral("Hasiči"),
    QStringLiteral("E0-L3 KONF"),
    QStringLiteral("Posunovacia stanica Žilina-Teplička 2"),
    QStringLiteral("Železničná polícia"),
    QStringLiteral("ODP"),
    QStringLiteral("Traťový dispečer Bratislava hl. st."),
};

// Every key of both consoles named: a PC console of three screens and a
// mechanical one of two, with the fixture's boards (those the card package knows).
std::unique_ptr<TAPult> fullProject()
{
    auto cfg = fixture::BuildFixture();
    for (int s = 2; s <= 4; ++s)
        cfg->SlotyDosiek[s].Meno.clear();
    cfg->Pulty[1]->Dosky[2].reset();
    for (int c = 0; c < ConsoleCount; ++c) {
        TPult &p = *cfg->Pulty[c];
        for (int k = 0; k < KeyCount; ++k) {
            if (!p.Klavesy[k])
                p.Klavesy[k] = std::make_unique<TKlavesa>();
            p.Klavesy[k]->MenoKlavesy = Names[(k + 3 * c) % Names.size()];
        }
    }
    return cfg;
}

// The lines fit the area whole, each no wider than it; what they show is the
// caption from its start (the last line may end in an ellipsis).
QString checkLines(const QStringList &lines, const QString &caption, const QFont &font, const QSize &area)
{
    const QFontMetrics m(font);
    if (lines.isEmpty())
        return QStringLiteral("no line");
    const int height = int(lines.size()) * m.lineSpacing() - m.leading();
    if (lines.size() > 1 && height > area.height())
        return QStringLiteral("%1 lines, %2 px high in %3 px")
            .arg(lines.size())
            .arg(height)
            .arg(area.height());
    for (const QString &line : lines)
        if (m.horizontalAdvance(line) > std::max(area.width(), 1))
            return QStringLiteral("\"%1\" wider than %2 px").arg(line).arg(area.width());
    QString shown = lines.join(QString());
    const bool elided = shown.endsWith(QChar(0x2026));
    if (elided)
        shown.chop(1);
    QString whole = caption;
    whole.remove(u' ');
    whole.remove(u'\n');
    shown.remove(u' ');
    if (!whole.startsWith(shown) || (!elided && shown != whole))
        return QStringLiteral("shows \"%1\" of \"%2\"").arg(lines.join(u'|'), caption);
    return QString();
}

} // namespace

class TestCaptions : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    TScriptedPrompt prompt_;
    std::unique_ptr<TPromptScope> scope_;

private slots:
    void initTestCase()
    {
        fixture::LoadLanguage();
        QVERIFY(dir_.isValid());
        platform::SetProgramFolder(dir_.path());
        scope_ = std::make_unique<TPromptScope>(&prompt_);
        TMainForm1::StartDialogExec = [](TWizard &) { return 0; };
    }

    void captionLines_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<int>("elided");  // 1 yes, 0 no, -1 either
        QTest::addColumn<int>("smaller"); // 1 a smaller font, 0 the key font, -1 either
        QTest::newRow("fits") << "MB 17" << QSize(120, 60) << true << 0 << 0;
        QTest::newRow("short stays large") << "ODP" << QSize(60, 40) << true << 0 << 0;
        QTest::newRow("wraps") << "Dispečer trate" << QSize(110, 120) << true << 0 << -1;
        QTest::newRow("smaller to fit") << "Rušňové depo Zvolen" << QSize(70, 45) << true << -1 << 1;
        QTest::newRow("cut to what fits")
            << "Posunovacia stanica Žilina-Teplička 2 sever a juh" << QSize(60, 30) << true << 1 << 1;
        QTest::newRow("lower than a line") << "Rušňové depo Zvolen sever" << QSize(90, 5) << true << 1 << 1;
        QTest::newRow("one long word")
            << "Výhybňa-Čierna-nad-Tisou-sever" << QSize(50, 400) << true << 0 << 1;
        QTest::newRow("single line") << "Traťový dispečer Bratislava hlavná stanica" << QSize(90, 400)
                                     << false << 1 << 1;
        QTest::newRow("line breaks kept") << "E0\nL3" << QSize(200, 200) << true << 0 << 0;
    }

    void captionLines()
    {
        QFETCH(QString, caption);
        QFETCH(QSize, area);
        QFETCH(bool, multiLine);
        QFETCH(int, elided);
        QFETCH(int, smaller);
        const QFont font(QStringLiteral("Arial"), 14);
        const TColorButton::TCaptionFit fit = TColorButton::FitCaption(caption, font, area, multiLine, false);
        if (elided >= 0)
            QCOMPARE(fit.Lines.last().endsWith(QChar(0x2026)), elided == 1);
        if (smaller >= 0)
            QCOMPARE(fit.Font.pointSizeF() < font.pointSizeF(), smaller == 1);
        QVERIFY(fit.Font.pointSizeF() >= 7.0 - 1e-9); // half of 14 points
        if (caption.contains(u'\n') && multiLine)
            QCOMPARE(fit.Lines, caption.split(u'\n'));
        const QString fault = checkLines(
            fit.Lines, multiLine ? caption : QString(caption).replace(u'\n', u' '), fit.Font, area);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The main window as it first comes up, a full project of two consoles:
    // every key shows whole lines of its name.
    void fullProjectAtDefaultSize()
    {
        const QString name = dir_.filePath(QStringLiteral("full.orv"));
        fullProject()->SaveToFile(name);
        TMainForm1 form; // the screen it runs on, its default size and key font
        form.TimerStatus->stop();
        form.FirstActivation = 0;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QSize size = form.size();
        QVERIFY(form.OpenProjectByName(name));
        QCOMPARE(form.size(), size);
        QTest::qWait(200);

        int keys = 0, consoles = 0, elided = 0;
        for (QMdiSubWindow *w : form.MdiArea->subWindowList()) {
            auto *console = qobject_cast<TMDIChild *>(w);
            if (!console || console->isHidden())
                continue;
            ++consoles;
            for (TColorButton *key : console->KeyList) {
                if (!key || !key->isVisible() || key->Caption().trimmed().isEmpty())
                    continue;
                ++keys;
                const TColorButton::TCaptionFit fit = key->ShownCaption();
                elided += fit.Lines.last().endsWith(QChar(0x2026));
                const QString fault =
                    checkLines(fit.Lines, key->Caption(), fit.Font, key->CaptionArea().size());
                QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("%1 key %2 (%3x%4): %5")
                                                         .arg(console->objectName())
                                                         .arg(console->KeyList.indexOf(key))
                                                         .arg(key->width())
                                                         .arg(key->height())
                                                         .arg(fault)));
            }
        }
        QCOMPARE(consoles, 2);
        QVERIFY(keys >= 80);
        qInfo("%d captions shown, %d of them cut short", keys, elided);
        if (const QString shot = qEnvironmentVariable("KELVARA_SCREENSHOT"); !shot.isEmpty()) {
            QVERIFY(form.grab().save(shot));
            // Each console window whole, as it looks when brought to the front.
            for (QMdiSubWindow *w : form.MdiArea->subWindowList())
                if (auto *console = qobject_cast<TMDIChild *>(w))
                    QVERIFY(console->grab().save(QString(shot).replace(
                        QStringLiteral(".png"), u'-' + console->objectName() + ".png")));
        }
        QVERIFY2(prompt_.asked().isEmpty(), qPrintable(prompt_.texts().join(u'|')));
    }
};

QTEST_MAIN(TestCaptions)
#include "test_captions.moc"
