// The configuration report's text.
#include <QtTest>

#include "cardpack/dll_load.h"
#include "editing/configreport.h"
#include "tests/fixture/fixture.h"

namespace
{

// extCount sets PocetRLiniek, which bounds the extended lines the report walks: RLinky[12] under a
// count of 12 is left out.
std::unique_ptr<TLinka> line(const QString &name, Byte number, Byte key, Byte extCount = 0)
{
    auto l = std::make_unique<TLinka>();
    l->MenoLinky = name;
    l->CisloLinky = number;
    l->Klavesa = key;
    l->PocetRLiniek = extCount;
    return l;
}

std::unique_ptr<TRLinka> ext(const QString &name, Byte number, Byte key)
{
    auto r = std::make_unique<TRLinka>();
    r->MenoRLinky = name;
    r->CisloRLinky = number;
    r->Klavesa = key;
    return r;
}

// Lines at an index at or beyond lines are not listed, as Linky[4] on a board of 4 shows.
std::unique_ptr<TDoska> board(const QString &name, Byte code, Byte lines)
{
    auto d = std::make_unique<TDoska>();
    d->MenoDosky = name;
    d->CisloDosky = code;
    d->PocetLiniek = lines;
    return d;
}

std::unique_ptr<TTelZoznam> phone(const QString &name, const QString &number)
{
    auto t = std::make_unique<TTelZoznam>();
    t->Meno = name;
    t->Cislo = number;
    return t;
}

QString t(int n)
{
    return LoadStrDll(n);
}

} // namespace

class TestConfigReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fixture::LoadLanguage();
        QVERIFY(HInstDll > 32);
    }

    void typeText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("text");
        // Type 0 and any unknown type, such as 5, share text 7; 1 maps to 9 and 2 to 10.
        QTest::newRow("not connected") << 0 << 7;
        QTest::newRow("PC") << 1 << 9;
        QTest::newRow("mechanical") << 2 << 10;
        QTest::newRow("unknown") << 5 << 7;
    }
    void typeText()
    {
        QFETCH(int, type);
        QFETCH(int, text);
        QCOMPARE(ConfigReport::ConsoleTypeText(Byte(type)), t(text));
    }

    // Boards are listed; of their lines those whose key is not 255, so a line
    // that has keys on its extended lines only (253) heads them; of the
    // extended lines those bound to a key 0..223, also under an unbound line.
    void wholeReport()
    {
        TAPult cfg;
        cfg.PocetPultov = 2;
        cfg.Pulty[0] = std::make_unique<TPult>();
        TPult &p = *cfg.Pulty[0];
        p.TypPultu = 2;
        p.Dosky[0] = board(QStringLiteral("UL10"), 71, 4);
        TDoska &b = *p.Dosky[0];
        b.Linky[0] = line(QStringLiteral("E0-L0 - MB"), 0, 5);
        // Key 255 hides the line itself, yet its extended line bound to key 20 is still listed,
        // indented under the board.
        b.Linky[1] = line(QStringLiteral("E0-L1 - UB"), 26, 255, 1);
        b.Linky[1]->RLinky[0] = ext(QStringLiteral("E0-L1 - UB - 0"), 3, 20);
        b.Linky[2] = line(QStringLiteral("E0-L2 - MD"), 8, 253, 12);
        b.Linky[2]->RLinky[0] = ext(QStringLiteral("E0-L2 - MD - 0"), 1, 7);
        // Extended lines bound to 255 or 253 are dropped, while 223, the top of 0..223, is kept.
        b.Linky[2]->RLinky[1] = ext(QStringLiteral("E0-L2 - MD - 1"), 2, 255);
        b.Linky[2]->RLinky[5] = ext(QStringLiteral("E0-L2 - MD - 5"), 2, 253);
        b.Linky[2]->RLinky[11] = ext(QStringLiteral("E0-L2 - MD - 11"), 4, 223);
        b.Linky[2]->RLinky[12] = ext(QStringLiteral("beyond the count"), 4, 9);
        // Line 3 is missing; line 4 lies beyond the board's line count.
        b.Linky[4] = line(QStringLiteral("beyond"), 1, 1);
        // A board with no lines still gets its own heading.
        p.Dosky[12] = board(QStringLiteral("4W5"), 144, 0);
        p.TelZoznam[3] = phone(QStringLiteral("Alice"), QStringLiteral("123"));
        // The entry without a name and the entry without a number are both left out. Kept indices
        // are zero-padded to three digits: 3 becomes "003".
        p.TelZoznam[4] = phone(QString(), QStringLiteral("55"));
        p.TelZoznam[5] = phone(QStringLiteral("No number"), QString());
        p.TelZoznam[200] = phone(QStringLiteral("Bob"), QStringLiteral("*9"));
        cfg.Pulty[1] = std::make_unique<TPult>();
        // A type-0 console gets only its heading, showing the count 0; its board is not listed. An
        // empty line separates it from console 0.
        cfg.Pulty[1]->TypPultu = 0;
        cfg.Pulty[1]->Dosky[0] = board(QStringLiteral("not listed"), 71, 1);

        const QString key = u' ' + t(97) + u' ';
        const QStringList expected = {
            t(17) + "0 - " + t(10) + " (2):",
            "  0. " + t(18) + " - UL10 (71)",
            "     0. " + t(162) + " E0-L0 - MB (0) -" + key + "5",
            "         0. " + t(172) + " E0-L1 - UB - 0 (3) -" + key + "20",
            "     2. " + t(162) + " E0-L2 - MD (8) -" + key + "253",
            "         0. " + t(172) + " E0-L2 - MD - 0 (1) -" + key + "7",
            "        11. " + t(172) + " E0-L2 - MD - 11 (4) -" + key + "223",
            " 12. " + t(18) + " - 4W5 (144)",
            "003. Alice [123]",
            "200. Bob [*9]",
            "",
            t(17) + "1 - " + t(7) + " (0):",
        };
        const QStringList got = ConfigReport::ReportLines(cfg);
        QCOMPARE(got, expected);
        // 253 heads a line; no extended line shows it as a key.
        for (const QString &l : got)
            QVERIFY2(!l.contains(QLatin1String("253")) || l.startsWith(QLatin1String("     2. ")),
                     qPrintable(l));
    }

    // The shared two-console fixture: a PC console and a mechanical one.
    void fixtureHeadings()
    {
        const auto cfg = fixture::BuildFixture();
        const QStringList got = ConfigReport::ReportLines(*cfg);
        QVERIFY(got.contains(t(17) + "0 - " + t(9) + " (1):"));
        QVERIFY(got.contains(t(17) + "1 - " + t(10) + " (2):"));
        QCOMPARE(got.count(QString()), 2);
        // No line of the report names a key outside the console; a line with
        // keys on its extended lines only says so with 253, and they follow it.
        const QRegularExpression keyNumber(QStringLiteral("- ") + QRegularExpression::escape(t(97)) +
                                           QStringLiteral(" (\\d+)$"));
        // Matches only a line heading with a one-digit index after five spaces, the form used for
        // lines of a board.
        const QRegularExpression lineHeading(QStringLiteral("^ {5}\\d\\. "));
        for (const QString &l : got) {
            const auto m = keyNumber.match(l);
            if (m.hasMatch())
                QVERIFY2(m.captured(1).toInt() < 224 ||
                             (m.captured(1) == QLatin1String("253") && lineHeading.match(l).hasMatch()),
                         qPrintable(l));
        }
        const QString heading = QString(5, u' ') + "0. " + t(162) + " MD (10) - " + t(97) + " 253";
        const qsizetype at = got.indexOf(heading);
        QVERIFY2(at > 0, qPrintable(got.join(u'\n')));
        QCOMPARE(got.value(at + 1), QString(9, u' ') + "1. " + t(172) + " Pr. 01 (1) - " + t(97) + " 2");
    }

    void noConsoles()
    {
        TAPult cfg;
        // With no consoles the report is empty, without even a heading.
        QCOMPARE(ConfigReport::ReportLines(cfg), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestConfigReport)
#include "test_report.moc"
