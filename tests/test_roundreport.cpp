#include "chart/chartfont.h"
#include "cli/batchreport.h"
#include "cli/commandline.h"
#include "files/filewriter.h"
#include "files/herdtable.h"
#include "items/palette.h"
#include "items/shorttext.h"
#include "report/report.h"
#include "report/round.h"
#include "report/roundreport.h"
#include "support/failingdevice.h"
#include "support/roundherds.h"
#include "support/testfiles.h"
#include "support/tooloutput.h"

#include <QBuffer>
#include <QColor>
#include <QDate>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <optional>

using namespace velmorquin;

namespace {

// A page's text laid out as on the page, every run of blanks made one, blank lines left
// out. pdftotext keeps the narrow blanks around a rank's slash or drops them as it
// likes: "3 / 6" reads "3/6" here.
QStringList pageLines(const QString &pdf, int page)
{
    const QString text = tool(QStringLiteral("pdftotext"),
        { QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
            QString::number(page), pdf, QStringLiteral("-") });
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.simplified().replace(QStringLiteral(" / "), QStringLiteral("/")));
    }
    return lines;
}

int pageCount(const QString &pdf)
{
    const QString info = tool(QStringLiteral("pdfinfo"), { pdf });
    for (const QString &line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// Each of `expected` is a whole line of `lines`, in this order.
void compareInOrder(const QStringList &lines, const QStringList &expected)
{
    qsizetype from = 0;
    for (const QString &line : expected) {
        const qsizetype at = lines.indexOf(line, from);
        QVERIFY2(at >= 0, qPrintable(line + QStringLiteral("\n--\n") + lines.join(QLatin1Char('\n'))));
        from = at + 1;
    }
}

// The PDF without the second its writer started it in.
QByteArray withoutCreationDate(QByteArray pdf)
{
    static const QRegularExpression date(QStringLiteral("/CreationDate \\(D:[0-9]+Z?\\)"));
    return QString::fromLatin1(pdf).replace(date, QString()).toLatin1();
}

// pdftotext's complaints about the file: empty when it reads it cleanly.
QString pdfComplaints(const QString &pdf)
{
    const ProgramRun run = runProgram(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    if (!run.succeeded())
        return QStringLiteral("<pdftotext failed>");
    return run.err;
}

struct Reported
{
    int status = -1;
    QString err;
};

Reported report(const QString &pdf, const QString &table, const TargetSet &set = levelSet())
{
    Reported out;
    QTextStream err(&out.err);
    ReportRequest request{ pdf, { table } };
    request.targetSet = set;
    out.status = runBatchReport(request, err);
    return out;
}

// A round of `herds` herds of `periods` periods each, with `notices` lines under the cover.
Round plainRound(int herds, int periods, int notices)
{
    Round round;
    for (int h = 0; h < herds; ++h) {
        RoundHerd herd;
        herd.name = QStringLiteral("牧場%1").arg(h + 1);
        for (int p = 0; p < periods; ++p)
            herd.history.append(row(herd.name, QString::number(2020 + p), QString()));
        round.herds.append(herd);
    }
    for (int n = 0; n < notices; ++n)
        round.notices.append(QStringLiteral("お知らせ%1").arg(n + 1));
    return round;
}

// The plan as "cover 0, herd 0, history 0, …".
QString planText(const QList<RoundPage> &plan)
{
    QStringList pages;
    for (const RoundPage &page : plan) {
        const char *kind = page.kind == RoundPage::Kind::Cover ? "cover"
            : page.kind == RoundPage::Kind::Herd               ? "herd"
            : page.kind == RoundPage::Kind::History            ? "history"
                                                               : "single";
        pages.append(QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(page.index));
    }
    return pages.join(QStringLiteral(", "));
}

QString mm(double v)
{
    return QString::number(v, 'f', 2);
}

QString colourName(quint32 color)
{
    switch (color) {
    case palette::kBlack:
        return QStringLiteral("black");
    case palette::kGreen:
        return QStringLiteral("green");
    case palette::kBlue:
        return QStringLiteral("blue");
    case palette::kRed:
        return QStringLiteral("red");
    case palette::kOrange:
        return QStringLiteral("orange");
    default:
        return QString::number(color, 16);
    }
}

// "(left, top, width × height) points[ bold] colour[ centre]: text"
QString historyText(const HistoryText &t)
{
    return QStringLiteral("(%1, %2, %3 × %4) %5%6 %7%8: %9")
        .arg(mm(t.box.left()), mm(t.box.top()), mm(t.box.width()), mm(t.box.height()))
        .arg(t.points)
        .arg(t.bold ? QStringLiteral(" bold") : QString(), colourName(t.color),
            (t.align & Qt::AlignHCenter) ? QStringLiteral(" centre") : QString(), t.text);
}

// The small chart as lines: its title, plot, level lines, then each period's name and point.
// A line's width as the PDF's page measures it, in millimetres.
double pageWidthMm(const QString &text, double points)
{
    return QFontMetricsF(programFont(points, false, kReportPdfDpi)).horizontalAdvance(text)
        / (kReportPdfDpi / 25.4);
}

QStringList historyLines(const HistoryChart &chart)
{
    QStringList lines{ QStringLiteral("title ") + historyText(chart.title),
        QStringLiteral("plot (%1, %2, %3 × %4)")
            .arg(mm(chart.plot.left()), mm(chart.plot.top()), mm(chart.plot.width()),
                mm(chart.plot.height())) };
    for (const HistoryLevel &level : chart.levels) {
        const char *kind = level.kind == HistoryLevel::Kind::Goal ? "goal"
            : level.kind == HistoryLevel::Kind::Intervention      ? "intervention"
                                                                  : "lower";
        lines.append(
            QStringLiteral("%1 at %2 ").arg(QLatin1String(kind), mm(level.y)) + historyText(level.label));
    }
    for (qsizetype k = 0; k < chart.periods.size(); ++k) {
        lines.append(QStringLiteral("period ") + historyText(chart.periods[k]));
        const std::optional<HistoryPoint> &point = chart.points.value(k);
        lines.append(point ? QStringLiteral("point (%1, %2) ").arg(mm(point->x), mm(point->y))
                    + historyText(point->label)
                           : QStringLiteral("no point"));
    }
    for (const std::optional<QPointF> &point : chart.reference) {
        lines.append(point ? QStringLiteral("reference (%1, %2)").arg(mm(point->x()), mm(point->y()))
                           : QStringLiteral("no reference"));
    }
    return lines;
}

} // namespace

class TestRoundReport : public QObject
{
    Q_OBJECT

private slots:
    void coverAndHerdPages();
    void coverRunsOverPages();
    void referenceRowsOnTheCover();
    void rateSetPages();
    void oneHerdOnePeriod();
    void pagePlan_data();
    void pagePlan();
    void leftOutRowsAreNamed();
    void newestRowLeftOut();
    void latestNote();
    void noPeers_data();
    void noPeers();
    void bandOnTheChart_data();
    void bandOnTheChart();
    void historyChartLayout_data();
    void historyChartLayout();
    void historyChartOfMonths_data();
    void historyChartOfMonths();
    void historyLevelsInOrange();
    void tableCellsFitTheirBoxes_data();
    void tableCellsFitTheirBoxes();
    void writtenAsDrawn_data();
    void stopsWhenAsked();
    void writtenAsDrawn();
    void longTextsCut();
    void valuesBeyondSinglePrecision();

private:
    QTemporaryDir m_dir;
};

// Six herds against levels on every item: the cover's lines in the round's order, then
// さくら's first page with its marks, changes and ranks, and her history.
void TestRoundReport::coverAndHerdPages()
{
    const QString table = m_dir.filePath(QStringLiteral("six.csv"));
    QVERIFY(saveHerdTable(table, sixHerdRows()).ok());
    const QString pdf = m_dir.filePath(QStringLiteral("six.pdf"));
    const Reported run = report(pdf, table);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(pageCount(pdf), 1 + 6 * 2);

    const QStringList cover = pageLines(pdf, 1);
    compareInOrder(cover,
        { QStringLiteral("巡回レポート"), QStringLiteral("目標セット：巡回用"), QStringLiteral("牧場数：6"),
            QStringLiteral("牧場名 最新の年度 印の項目 良化 悪化"), QStringLiteral("さくら 2026 4 1 5"),
            QStringLiteral("かわせ 2026 2 2 4"), QStringLiteral("たかはし 2026 2 0 1"),
            QStringLiteral("牧場2 2026 2 4 0"), QStringLiteral("牧場10 2026 2 1 3"),
            QStringLiteral("あおば 2026 0 5 2"), QStringLiteral("1/13") });
    // The note under the table wraps to the table's width, none of it cut off.
    const QString note = cover.join(QString()).remove(u' ');
    QVERIFY2(note.contains(QStringLiteral("「目標に近いほど良い」項目は目標に近づけば良化）。")),
        qPrintable(cover.join(u'\n')));

    // さくら comes first: pages 2 and 3. Worked out from her 2026 and 2025 rows.
    compareInOrder(pageLines(pdf, 2),
        { QStringLiteral("さくら"), QStringLiteral("目標セット：巡回用"),
            QStringLiteral("今期：2026 前期：2025"),
            QStringLiteral("項目 目標数値 要注意 下限 今期 前期 増減 評価 目標比 順位"),
            QStringLiteral("平均搾乳日数 160 180 170 165 +5 悪化 106.3% 3/6"),
            QStringLiteral("平均乾乳日数 60 70 40 65 70 -5 良化 108.3% 2/6"),
            QStringLiteral("△ 平均分娩間隔 380 440 450 430 +20 悪化 △118.4% 6/6"),
            QStringLiteral("▽ 平均初産月齢 24 26 22 21 23 -2 悪化 ▽87.5% 4/6"),
            QStringLiteral("▲ 平均空胎日数 100 160 210 150 +60 悪化 ▲210.0% 6/6"),
            // Her previous 2 has the decimal of the goal and of the latest 2.1.
            QStringLiteral("△ 受胎までに要した平均受精回数 1.6 2.0 2.1 2.0 +0.1 悪化 △131.3% 6/6"),
            QStringLiteral("分娩後初回受精平均日数 80 100 90 90 0 変化なし 112.5% 4/6"),
            QStringLiteral("未経産牛初回受精平均月齢 15 16 16 0 変化なし 106.7% 3/4"),
            QStringLiteral("▲：目標数値の2倍を超えている項目"),
            QStringLiteral("△：要注意水準を超えている項目"), QStringLiteral("▽：下限を下回っている項目"),
            QStringLiteral("今期（2026）の警告"), QStringLiteral("2/13") });
    // 牧場2 (pages 8 and 9) is above two levels in both periods: each heading names its year.
    // The two columns of warnings stand side by side, on the same lines.
    const QStringList farm2 = pageLines(pdf, 8);
    compareInOrder(farm2,
        { QStringLiteral("牧場2"), QStringLiteral("今期（2026）の警告 前期（2025）の警告"),
            QStringLiteral("8/13") });
    QVERIFY(!farm2.join(QLatin1Char('\n')).contains(QStringLiteral("グラフ")));

    const QStringList history = pageLines(pdf, 3);
    compareInOrder(history,
        { QStringLiteral("さくら 推移"), QStringLiteral("項目 目標数値 2024 2025 2026"),
            QStringLiteral("平均搾乳日数 160 165 165 170"), QStringLiteral("平均分娩間隔 380 430 430 450"),
            QStringLiteral("平均空胎日数 100 150 150 210"),
            QStringLiteral("受胎までに要した平均受精回数 1.6 2.0 2.0 2.1"),
            QStringLiteral("未経産牛初回受精平均月齢 15 16 16 16"), QStringLiteral("3/13") });
    // Every small chart names its item, its goal and levels, and every period.
    const QString text = history.join(QLatin1Char('\n'));
    QCOMPARE(text.count(QStringLiteral("2024")), 8 + 1);
    QVERIFY(text.contains(QStringLiteral("要注意 440")));
    QVERIFY(text.contains(QStringLiteral("下限 22")));

    // かわせ's item 0 is empty in 2026: no value, no rank, no change.
    compareInOrder(pageLines(pdf, 4),
        { QStringLiteral("かわせ"), QStringLiteral("未経産牛初回受精平均月齢 15 15"),
            QStringLiteral("4/13") });
}

// A 地域平均 row marked 参考 is listed after the herds and counted as none; each herd's
// chart names it in the legend.
void TestRoundReport::referenceRowsOnTheCover()
{
    QList<QByteArray> lines = encodeHerdTable(sixHerdRows()).bytes.split('\n');
    lines.removeLast(); // after the last line end
    for (qsizetype k = 0; k < lines.size(); ++k) {
        lines[k].chop(1);
        lines[k] += k == 0 ? ",区分\r" : ",\r";
    }
    lines.append(QStringLiteral("地域平均,2026,160,60,400,24,120,1.8,85,15,参考\r").toUtf8());
    lines.append(QStringLiteral("地域平均,2025,160,60,390,24,110,1.7,85,15,参考\r").toUtf8());
    const QString table = m_dir.filePath(QStringLiteral("reference.csv"));
    QVERIFY(writeFile(table, lines.join('\n') + '\n').ok());
    const QString pdf = m_dir.filePath(QStringLiteral("reference.pdf"));
    const Reported run = report(pdf, table);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(pageCount(pdf), 1 + 6 * 2);
    compareInOrder(pageLines(pdf, 1),
        { QStringLiteral("牧場数：6"), QStringLiteral("さくら 2026 4 1 5"),
            QStringLiteral("あおば 2026 0 5 2"), QStringLiteral("地域平均 2025 参考"),
            QStringLiteral("地域平均 2026 参考"), QStringLiteral("1/13") });
    const QString herdPage = pageLines(pdf, 2).join(u'\n');
    QVERIFY2(herdPage.contains(QStringLiteral("地域平均")), qPrintable(herdPage));
    // Ranked among the six herds alone.
    QVERIFY(herdPage.contains(QStringLiteral("3/6")));
}

// The round against the rate set (the figures of test_round.cpp's rateSetAsTable): the
// notes read both ways, the tables' rows are the set's items with their units after the
// goals, the history page has a small chart per item.
void TestRoundReport::rateSetPages()
{
    const QString pdf = m_dir.filePath(QStringLiteral("rates.pdf"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray bytes
        = renderRoundReport(computeRound(threeRateHerds(), rateSet()), rateSet(), QDate(2026, 5, 1));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QCOMPARE(pdfComplaints(pdf), QString());
    QCOMPARE(pageCount(pdf), 1 + 3 * 2);

    const QStringList cover = pageLines(pdf, 1);
    compareInOrder(cover,
        { QStringLiteral("目標セット：繁殖率（参考）"), QStringLiteral("牧場数：3"),
            QStringLiteral("さくら 2026 6 0 0"), QStringLiteral("かわせ 2026 2 0 5"),
            QStringLiteral("あおば 2026 0 7 0"), QStringLiteral("1/7") });
    const QString note = cover.join(QString()).remove(u' ');
    QVERIFY2(note.contains(QStringLiteral("目標数値の2倍を超える、または半分を下回る、")), qPrintable(note));
    QVERIFY2(note.contains(QStringLiteral("「高いほど良い」項目は上がれば良化）。")), qPrintable(note));

    const QStringList kawase = pageLines(pdf, 4);
    compareInOrder(kawase,
        { QStringLiteral("今期：2026 前期：2025"),
            QStringLiteral("項目 目標数値 要注意 下限 今期 前期 増減 評価 目標比 順位"),
            QStringLiteral("21日妊娠率 20 % 15 16 20 -4 悪化 80.0% 2/3"),
            QStringLiteral("発情発見率 70 % 40 70 70 0 変化なし 100.0% 1/3"),
            QStringLiteral("▲ 受胎率 50 % 30 24 50 -26 悪化 ▲48.0% 2/3"),
            QStringLiteral("△ 初回受胎率 55 % 30 28 55 -27 悪化 △50.9% 3/3"),
            QStringLiteral("空胎150日超の牛の割合 10 % 10 10 0 変化なし 100.0% 2/3"),
            QStringLiteral("平均空胎日数 115 日 160 130 115 +15 悪化 113.0% 2/3"),
            QStringLiteral("分娩後初回受精平均日数 75 日 100 90 75 +15 悪化 120.0% 2/3"),
            QStringLiteral("▲：目標数値の2倍を超える、または半分を下回る項目"),
            QStringLiteral("△：要注意水準を超える、または下回る項目"), QStringLiteral("4/7") });
    const QString warnings = kawase.join(QString()).remove(u' ');
    QVERIFY2(warnings.contains(QStringLiteral("[受胎率]24は目標50の半分を下回っています。")),
        qPrintable(warnings));
    QVERIFY2(warnings.contains(QStringLiteral("[初回受胎率]28は要注意水準30を下回っています。")),
        qPrintable(warnings));

    const QStringList history = pageLines(pdf, 5);
    compareInOrder(history,
        { QStringLiteral("かわせ 推移"), QStringLiteral("項目 目標数値 2025 2026"),
            QStringLiteral("21日妊娠率 20 % 20 16"), QStringLiteral("発情発見率 70 % 70 70"),
            QStringLiteral("受胎率 50 % 50 24"), QStringLiteral("初回受胎率 55 % 55 28"),
            QStringLiteral("空胎150日超の牛の割合 10 % 10 10"), QStringLiteral("平均空胎日数 115 日 115 130"),
            QStringLiteral("分娩後初回受精平均日数 75 日 75 90"), QStringLiteral("5/7") });
    // Seven small charts name every period, and the table once.
    QCOMPARE(history.join(QLatin1Char('\n')).count(QStringLiteral("2025")), 7 + 1);
}

void TestRoundReport::coverRunsOverPages()
{
    // The cover's table runs from 48 mm to 272 mm in rows of 6.5 mm, its heading one of them.
    const int perPage = 33;
    QList<HerdTableRow> rows;
    for (int n = 1; n <= perPage + 2; ++n)
        rows.append(row(QStringLiteral("牧場%1").arg(n), QStringLiteral("2026"),
            QStringLiteral("15,160,60,380,24,100,1.6,80")));
    const QString table = m_dir.filePath(QStringLiteral("many.csv"));
    QVERIFY(saveHerdTable(table, rows).ok());
    const QString pdf = m_dir.filePath(QStringLiteral("many.pdf"));
    QCOMPARE(report(pdf, table, standardSet()).status, 0);
    const int herds = perPage + 2;
    QCOMPARE(pageCount(pdf), 2 + 2 * herds);

    const QString last = QStringLiteral("牧場%1 2026 0 0 0").arg(perPage);
    const QString next = QStringLiteral("牧場%1 2026 0 0 0").arg(perPage + 1);
    const QStringList first = pageLines(pdf, 1);
    const QStringList second = pageLines(pdf, 2);
    QVERIFY(first.contains(last));
    QVERIFY(!first.contains(next));
    // The heading again, then the lines that did not fit the first page.
    compareInOrder(second,
        { QStringLiteral("巡回レポート"), QStringLiteral("牧場数：%1").arg(herds),
            QStringLiteral("牧場名 最新の年度 印の項目 良化 悪化"), next,
            QStringLiteral("牧場%1 2026 0 0 0").arg(perPage + 2) });
    QVERIFY(!second.contains(last));
    QCOMPARE(pageLines(pdf, 3).first(), QStringLiteral("牧場1"));
}

// One herd and one period: its first page alone, with no previous period to compare.
void TestRoundReport::oneHerdOnePeriod()
{
    const QString table = m_dir.filePath(QStringLiteral("one.csv"));
    QVERIFY(saveHerdTable(table,
        { row(
            QStringLiteral("西牧場"), QStringLiteral("R7"), QStringLiteral("15,175,60,380,24,230,1.6,80")) })
                .ok());
    const QString pdf = m_dir.filePath(QStringLiteral("one.pdf"));
    const Reported run = report(pdf, table, standardSet());
    QCOMPARE(run.status, 0);
    QCOMPARE(pageCount(pdf), 1);
    const QStringList page = pageLines(pdf, 1);
    compareInOrder(page,
        { QStringLiteral("西牧場"), QStringLiteral("今期：R7"),
            QStringLiteral("項目 目標数値 今期 前期 増減 評価 目標比 順位"),
            QStringLiteral("平均搾乳日数 160 175 109.4% 1/1"),
            QStringLiteral("▲ 平均空胎日数 100 230 ▲230.0% 1/1"), QStringLiteral("1/1") });
    const QString text = page.join(QLatin1Char('\n'));
    QVERIFY(!text.contains(QStringLiteral("巡回レポート")));
    QVERIFY(!text.contains(QStringLiteral("推移")));
    QVERIFY(!text.contains(QStringLiteral("前期：")));
}

// The pages a round makes, their kinds and order: its first pages (up to four) and its
// last two. The footer's "n / N" and the page count read the same list.
void TestRoundReport::pagePlan_data()
{
    QTest::addColumn<int>("herds");
    QTest::addColumn<int>("periods");
    QTest::addColumn<int>("notices");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("count");
    QTest::newRow("no herd") << 0 << 1 << 0 << QString() << QString() << 0;
    QTest::newRow("one herd, one period")
        << 1 << 1 << 0 << QStringLiteral("single 0") << QStringLiteral("single 0") << 1;
    QTest::newRow("one herd, one period, a notice")
        << 1 << 1 << 1 << QStringLiteral("cover 0, herd 0, history 0") << QStringLiteral("herd 0, history 0")
        << 3;
    QTest::newRow("one herd, two periods") << 1 << 2 << 0 << QStringLiteral("cover 0, herd 0, history 0")
                                           << QStringLiteral("herd 0, history 0") << 3;
    QTest::newRow("two herds") << 2 << 1 << 0 << QStringLiteral("cover 0, herd 0, history 0, herd 1")
                               << QStringLiteral("herd 1, history 1") << 5;
    // 33 lines a cover page: the 34th, a herd's or a notice's, opens a second.
    QTest::newRow("33 herds") << 33 << 1 << 0 << QStringLiteral("cover 0, herd 0, history 0, herd 1")
                              << QStringLiteral("herd 32, history 32") << 67;
    QTest::newRow("33 herds, a notice")
        << 33 << 1 << 1 << QStringLiteral("cover 0, cover 1, herd 0, history 0")
        << QStringLiteral("herd 32, history 32") << 68;
    QTest::newRow("34 herds") << 34 << 2 << 0 << QStringLiteral("cover 0, cover 1, herd 0, history 0")
                              << QStringLiteral("herd 33, history 33") << 70;
    QTest::newRow("66 herds") << 66 << 1 << 0 << QStringLiteral("cover 0, cover 1, herd 0, history 0")
                              << QStringLiteral("herd 65, history 65") << 134;
    QTest::newRow("67 herds") << 67 << 1 << 0 << QStringLiteral("cover 0, cover 1, cover 2, herd 0")
                              << QStringLiteral("herd 66, history 66") << 137;
}

void TestRoundReport::pagePlan()
{
    QFETCH(int, herds);
    QFETCH(int, periods);
    QFETCH(int, notices);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, count);
    const Round round = plainRound(herds, periods, notices);
    const QList<RoundPage> plan = roundPagePlan(round);
    QCOMPARE(planText(plan.first(std::min<qsizetype>(plan.size(), 4))), first);
    QCOMPARE(planText(plan.last(std::min<qsizetype>(plan.size(), 2))), last);
    QCOMPARE(plan.size(), count);
    QCOMPARE(roundPageCount(round), count);
}

void TestRoundReport::leftOutRowsAreNamed()
{
    const QString table = m_dir.filePath(QStringLiteral("damaged.csv"));
    QList<HerdTableRow> rows = sixHerdRows();
    rows[4].herd = QStringLiteral("   "); // line 6 of the file
    QVERIFY(saveHerdTable(table, rows).ok());
    const QString pdf = m_dir.filePath(QStringLiteral("damaged.pdf"));
    const Reported run = report(pdf, table);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QStringLiteral("velmorquin: %1: 6行目は使いません：牧場名がありません。\n").arg(table));
    // The other rows still make the report.
    QCOMPARE(pageCount(pdf), 1 + 6 * 2);
}

// A herd whose newest row is left out stands with the period before it, and says so on
// the cover and on standard error; an older row left out is only named.
void TestRoundReport::newestRowLeftOut()
{
    const QString table = m_dir.filePath(QStringLiteral("newest.csv"));
    QList<HerdTableRow> rows = sixHerdRows();
    rows[2].values[5] = QStringLiteral("0"); // あおば 2026, line 4
    rows[3].values[1] = QStringLiteral("abc"); // 牧場10 2024, line 5
    rows.append(
        row(QStringLiteral("北斗牧場"), QStringLiteral("2025"), QStringLiteral("15,,60,380,24,100,1.6,80")));
    QVERIFY(saveHerdTable(table, rows).ok());
    const QString pdf = m_dir.filePath(QStringLiteral("newest.pdf"));
    const Reported run = report(pdf, table);
    QCOMPARE(run.status, 1);
    const QString newest
        = QStringLiteral("あおば：2026 の行（4行目）が使えないため、2025 を最新の期間としました。");
    const QString none = QStringLiteral("北斗牧場：使える行がないため載せていません。");
    QCOMPARE(run.err.split(u'\n'),
        QStringList(
            { QStringLiteral("velmorquin: %1: 4行目は使いません：「平均空胎日数」が0です。").arg(table),
                QStringLiteral(
                    "velmorquin: %1: 5行目は使いません：「平均搾乳日数」の「abc」は数として読めません。")
                    .arg(table),
                QStringLiteral("velmorquin: %1: 20行目は使いません：「平均搾乳日数」が空欄です。").arg(table),
                QStringLiteral("velmorquin: %1: %2").arg(table, newest),
                QStringLiteral("velmorquin: %1: %2").arg(table, none), QString() }));
    QCOMPARE(pageCount(pdf), 1 + 6 * 2);
    const QStringList cover = pageLines(pdf, 1);
    // あおば's latest period is the one before its row left out; the lines follow the table.
    const auto herdLine = std::find_if(cover.begin(), cover.end(),
        [](const QString &line) { return line.startsWith(QStringLiteral("あおば 2025 ")); });
    QVERIFY2(herdLine != cover.end(), qPrintable(cover.join(u'\n')));
    compareInOrder(cover.mid(herdLine - cover.begin()), { newest, none });
}

// The latest period's note follows the warnings, as wide as the table, at most six lines;
// an older period's note is not printed.
void TestRoundReport::latestNote()
{
    Round round = computeRound(sixHerds(), levelSet());
    QCOMPARE(round.herds[0].name, QStringLiteral("さくら"));
    round.herds[0].history.last().note = QStringLiteral("乾乳期は良好。");
    round.herds[0].history.first().note = QStringLiteral("古い所見");
    QString longNote;
    for (int i = 1; i <= 99; ++i)
        longNote += QStringLiteral("所見%1。").arg(i, 2, 10, QLatin1Char('0'));
    round.herds[1].history.last().note = longNote;
    const QString pdf = m_dir.filePath(QStringLiteral("note.pdf"));
    writeAll(pdf, renderRoundReport(round, levelSet(), QDate(2026, 5, 1)));

    const QStringList first = pageLines(pdf, 2);
    const qsizetype warning = first.indexOf(QStringLiteral("今期（2026）の警告"));
    QVERIFY2(warning >= 0, qPrintable(first.join(u'\n')));
    QCOMPARE(
        first.indexOf(QStringLiteral("備考（2026）：乾乳期は良好。")), first.size() - 2); // then the footer
    QVERIFY(!first.join(u'\n').contains(QStringLiteral("古い所見")));

    const QStringList second = pageLines(pdf, 4);
    qsizetype at = -1;
    for (qsizetype k = 0; k < second.size(); ++k) {
        if (second[k].startsWith(QStringLiteral("備考（2026）：所見01。")))
            at = k;
    }
    QVERIFY2(at > second.indexOf(QStringLiteral("今期（2026）の警告")), qPrintable(second.join(u'\n')));
    QCOMPARE(second.size() - 1 - at, 6); // six lines, then the footer
    QVERIFY2(second[second.size() - 2].endsWith(u'…'), qPrintable(second[second.size() - 2]));
    QVERIFY(!second.join(QString()).contains(QStringLiteral("所見99。")));
}

// A herd name of a megabyte and a long period: kept as read, shown cut on the page.
void TestRoundReport::longTextsCut()
{
    const QString name = QString(1 << 20, u'x');
    const QString period = QString(2000, u'7');
    const QString table = m_dir.filePath(QStringLiteral("long.csv"));
    const QString values = QStringLiteral("15,175,60,380,24,230,1.6,80");
    QVERIFY(saveHerdTable(
        table, { row(name, period, values), row(QStringLiteral("南牧場"), QStringLiteral("R7"), values) })
                .ok());
    const QString pdf = m_dir.filePath(QStringLiteral("long.pdf"));
    const Reported run = report(pdf, table, standardSet());
    QCOMPARE(run.status, 0);
    const QString shownName = QString(kLongestNameText - 1, u'x') + QChar(0x2026);
    const QString shownPeriod = QString(kLongestPeriodText - 1, u'7') + QChar(0x2026);
    // The cover's line shrinks the name into its cell; the herd's page names the periods.
    const QStringList cover = pageLines(pdf, 1);
    QVERIFY2(cover.contains(shownName), qPrintable(cover.join(u'\n').left(3000)));
    QStringList herdPages;
    for (int page = 2; page <= pageCount(pdf); ++page)
        herdPages += pageLines(pdf, page);
    QVERIFY(herdPages.contains(QStringLiteral("今期：") + shownPeriod));
}

void TestRoundReport::noPeers_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("peers");
    QTest::newRow("band") << QStringList{} << true;
    QTest::newRow("no band") << QStringList{ QStringLiteral("--no-peers") } << false;
}

void TestRoundReport::noPeers()
{
    QFETCH(QStringList, options);
    QFETCH(bool, peers);
    const QString table = m_dir.filePath(QStringLiteral("peers.csv"));
    QVERIFY(saveHerdTable(table, sixHerdRows()).ok());
    const CommandLine line = parseCommandLine(
        QStringList{ QStringLiteral("--report"), QStringLiteral("p.pdf") } + options + QStringList{ table });
    QCOMPARE(line.action, CommandLine::Action::Report);
    QVERIFY(line.reportRequest);
    QCOMPARE(line.reportRequest->files, QStringList{ table });
    QCOMPARE(line.reportRequest->peers, peers);
}

void TestRoundReport::bandOnTheChart_data()
{
    QTest::addColumn<int>("herds");
    QTest::addColumn<bool>("peers");
    QTest::addColumn<bool>("band");
    QTest::newRow("six herds") << 6 << true << true;
    QTest::newRow("six herds, --no-peers") << 6 << false << false;
    QTest::newRow("five herds") << 5 << true << true;
    QTest::newRow("four herds") << 4 << true << false;
}

// The band stands on each herd's chart, named in its legend, only where four other herds
// or more have values and without --no-peers.
void TestRoundReport::bandOnTheChart()
{
    QFETCH(int, herds);
    QFETCH(bool, peers);
    QFETCH(bool, band);
    QList<HerdTableRow> rows;
    QStringList kept;
    for (const HerdTableRow &r : sixHerdRows()) {
        if (!kept.contains(r.herd)) {
            if (kept.size() == herds)
                continue;
            kept.append(r.herd);
        }
        rows.append(r);
    }
    const QString table = m_dir.filePath(QStringLiteral("band%1.csv").arg(herds));
    QVERIFY(saveHerdTable(table, rows).ok());
    const QString pdf = m_dir.filePath(QStringLiteral("band%1-%2.pdf").arg(herds).arg(peers));
    QString err;
    QTextStream errStream(&err);
    ReportRequest request{ pdf, { table } };
    request.targetSet = levelSet();
    request.peers = peers;
    QCOMPARE(runBatchReport(request, errStream), 0);
    // Page 2 is the first herd's chart page.
    const QString text = pageLines(pdf, 2).join(QLatin1Char('\n'));
    QCOMPARE(text.contains(QStringLiteral("他牧場（中央50%）")), band);
}

// The small history chart of 平均空胎日数 in the page's first cell (20, 26) of 85 × 45 mm:
// its plot spans the lowest to the highest of its values and lines, a fifth of the span
// below and a quarter above.
void TestRoundReport::historyChartLayout_data()
{
    QTest::addColumn<QString>("values"); // by period, oldest first; empty for none
    QTest::addColumn<QString>("reference"); // the reference row's, likewise; empty: no row at all
    QTest::addColumn<QStringList>("levels"); // goal, intervention, lower
    QTest::addColumn<int>("mark");
    QTest::addColumn<QStringList>("lines");
    // 66 to 240 over the plot's 30 mm: 210 at the top of the values, 90 at the bottom.
    QTest::newRow("five periods, a level")
        << QStringLiteral("120,210,,90,150") << QString() << QStringList{ "100", "160", "" }
        << int(ItemMark::AboveIntervention)
        << QStringList{ "title (21.00, 26.50, 83.00 × 5.00) 8.5 bold black: △ 平均空胎日数",
               "plot (25.00, 33.00, 63.00 × 30.00)",
               "goal at 57.14 (88.50, 55.14, 16.00 × 4.00) 6 green: 目標 100",
               "intervention at 46.79 (88.50, 44.79, 16.00 × 4.00) 6 orange: 要注意 160",
               "period (25.00, 63.50, 12.60 × 4.00) 6 black centre: 2021",
               "point (31.30, 53.69) (25.00, 49.19, 12.60 × 3.50) 6 blue centre: 120",
               "period (37.60, 63.50, 12.60 × 4.00) 6 black centre: 2022",
               "point (43.90, 38.17) (37.60, 33.67, 12.60 × 3.50) 6 blue centre: 210",
               "period (50.20, 63.50, 12.60 × 4.00) 6 black centre: 2023", "no point",
               "period (62.80, 63.50, 12.60 × 4.00) 6 black centre: 2024",
               "point (69.10, 58.86) (62.80, 54.36, 12.60 × 3.50) 6 blue centre: 90",
               "period (75.40, 63.50, 12.60 × 4.00) 6 black centre: 2025",
               "point (81.70, 48.52) (75.40, 44.02, 12.60 × 3.50) 6 blue centre: 150" };
    // No value at all: the lines alone make the span, 76 to 105.
    QTest::newRow("one period without a value, a lower limit")
        << QString() << QString() << QStringList{ "100", "", "80" } << int(ItemMark::BeyondTwice)
        << QStringList{ "title (21.00, 26.50, 83.00 × 5.00) 8.5 bold red: ▲ 平均空胎日数",
               "plot (25.00, 33.00, 63.00 × 30.00)",
               "goal at 38.17 (88.50, 36.17, 16.00 × 4.00) 6 green: 目標 100",
               "lower at 58.86 (88.50, 56.86, 16.00 × 4.00) 6 orange: 下限 80",
               "period (25.00, 63.50, 63.00 × 4.00) 6 black centre: 2021", "no point" };
    // The reference's values inside the herd's span leave the plot as it was.
    QTest::newRow("five periods, a reference row")
        << QStringLiteral("120,210,,90,150") << QStringLiteral("100,,130,200,160")
        << QStringList{ "100", "160", "" } << int(ItemMark::AboveIntervention)
        << QStringList{ "title (21.00, 26.50, 83.00 × 5.00) 8.5 bold black: △ 平均空胎日数",
               "plot (25.00, 33.00, 63.00 × 30.00)",
               "goal at 57.14 (88.50, 55.14, 16.00 × 4.00) 6 green: 目標 100",
               "intervention at 46.79 (88.50, 44.79, 16.00 × 4.00) 6 orange: 要注意 160",
               "period (25.00, 63.50, 12.60 × 4.00) 6 black centre: 2021",
               "point (31.30, 53.69) (25.00, 49.19, 12.60 × 3.50) 6 blue centre: 120",
               "period (37.60, 63.50, 12.60 × 4.00) 6 black centre: 2022",
               "point (43.90, 38.17) (37.60, 33.67, 12.60 × 3.50) 6 blue centre: 210",
               "period (50.20, 63.50, 12.60 × 4.00) 6 black centre: 2023", "no point",
               "period (62.80, 63.50, 12.60 × 4.00) 6 black centre: 2024",
               "point (69.10, 58.86) (62.80, 54.36, 12.60 × 3.50) 6 blue centre: 90",
               "period (75.40, 63.50, 12.60 × 4.00) 6 black centre: 2025",
               "point (81.70, 48.52) (75.40, 44.02, 12.60 × 3.50) 6 blue centre: 150",
               "reference (31.30, 57.14)", "no reference", "reference (56.50, 51.97)",
               "reference (69.10, 39.90)", "reference (81.70, 46.79)" };
    // Beyond them it widens the span, 72 to 130: a fifth below 80, a quarter above 120.
    QTest::newRow("a reference above the lines")
        << QString() << QStringLiteral("120") << QStringList{ "100", "", "80" } << int(ItemMark::None)
        << QStringList{ "title (21.00, 26.50, 83.00 × 5.00) 8.5 bold black: 平均空胎日数",
               "plot (25.00, 33.00, 63.00 × 30.00)",
               "goal at 48.52 (88.50, 46.52, 16.00 × 4.00) 6 green: 目標 100",
               "lower at 58.86 (88.50, 56.86, 16.00 × 4.00) 6 orange: 下限 80",
               "period (25.00, 63.50, 63.00 × 4.00) 6 black centre: 2021", "no point",
               "reference (56.50, 38.17)" };
}

void TestRoundReport::historyChartLayout()
{
    QFETCH(QString, values);
    QFETCH(QString, reference);
    QFETCH(QStringList, levels);
    QFETCH(int, mark);
    QFETCH(QStringList, lines);
    RoundHerd herd;
    RoundItem item;
    item.mark = ItemMark(mark);
    const QStringList cells = values.split(u',');
    for (qsizetype k = 0; k < cells.size(); ++k) {
        herd.history.append(row(QStringLiteral("牧場"), QString::number(2021 + k), QString()));
        item.history.append(cells[k].isEmpty() ? std::nullopt : std::optional<float>(cells[k].toFloat()));
    }
    for (const QString &cell : reference.isEmpty() ? QStringList() : reference.split(u','))
        item.referenceHistory.append(cell.isEmpty() ? std::nullopt : std::optional<float>(cell.toFloat()));
    TargetSet set = standardSet();
    set.items[5] = ItemTargets{ levels[0], levels[1], levels[2], ItemDirection::LowerIsBetter };
    const HistoryChart chart
        = historyChart(QRectF(20, 26, 85, 45), herd, item, 5, set, kReportPdfDpi / 25.4, pageWidthMm);
    QCOMPARE(historyLines(chart), lines);
}

// A year of months in the same cell: 13 periods of 4.85 mm each under the longest month
// labels (令和10年 gives R10/01). Values at the plot's top and bottom by turns.
void TestRoundReport::historyChartOfMonths_data()
{
    QTest::addColumn<QString>("values"); // by period, oldest first
    QTest::addColumn<QString>("marked"); // x for a marked period
    QTest::addColumn<QList<int>>("labelled"); // the periods whose values keep a label
    const QList<int> all{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    QTest::newRow("short values, all labelled")
        << QStringLiteral("1,9,1,9,1,9,1,9,1,9,1,9,1") << QStringLiteral(".............") << all;
    QTest::newRow("long values, first and last")
        << QStringLiteral("999.9,100.1,999.9,100.1,999.9,100.1,999.9,100.1,999.9,100.1,999.9,100.1,999.9")
        << QStringLiteral(".............") << QList<int>{ 0, 12 };
    // Marked values side by side at the top (5 and 6) are labelled one over its point and
    // the other under it; 2 at the top and 3 at the bottom, both over.
    QTest::newRow("long values, marked ones")
        << QStringLiteral("999.9,100.1,999.9,100.1,999.9,999.9,999.9,100.1,100.1,100.1,999.9,100.1,999.9")
        << QStringLiteral("..xx.xx..x.x.") << QList<int>{ 0, 2, 3, 5, 6, 9, 11, 12 };
    // Labels wider than two periods: of three marked at the top side by side, 11 goes over
    // its point and 10 under its own; 9 meets 11's over and 10's under, and keeps none.
    QTest::newRow("wide values, three marked side by side")
        << QStringLiteral("1,1,1,1,1,1,1,1,1,12345678,12345678,12345678,1") << QStringLiteral(".........xxx.")
        << QList<int>{ 0, 10, 11, 12 };
}

void TestRoundReport::historyChartOfMonths()
{
    QFETCH(QString, values);
    QFETCH(QString, marked);
    QFETCH(QList<int>, labelled);
    RoundHerd herd;
    RoundItem item;
    const QStringList cells = values.split(u',');
    for (qsizetype k = 0; k < cells.size(); ++k) {
        const QString month = k == 0 ? QStringLiteral("令和9年12月") : QStringLiteral("令和10年%1月").arg(k);
        herd.history.append(row(QStringLiteral("牧場"), month, QString()));
        item.history.append(cells[k].toFloat());
        item.historyMarks.append(marked[k] == u'x' ? ItemMark::AboveIntervention : ItemMark::None);
    }
    TargetSet set = standardSet();
    set.items[5] = ItemTargets{ QStringLiteral("500"), QString(), QString(), ItemDirection::LowerIsBetter };
    const HistoryChart chart
        = historyChart(QRectF(20, 26, 85, 45), herd, item, 5, set, kReportPdfDpi / 25.4, pageWidthMm);
    QCOMPARE(chart.periods.size(), 13);
    QCOMPARE(chart.periods.first().text, QStringLiteral("R9/12"));
    QCOMPARE(chart.periods.last().text, QStringLiteral("R10/12"));
    QList<int> shown;
    QList<int> named;
    QList<QRectF> boxes;
    for (qsizetype k = 0; k < chart.periods.size(); ++k) {
        const HistoryText &period = chart.periods[k];
        if (!period.text.isEmpty()) {
            named.append(int(k));
            QVERIFY2(pageWidthMm(period.text, period.points) <= period.box.width(), qPrintable(period.text));
            // Under the plot, over the next cell's title and within its own.
            QVERIFY(period.box.top() >= chart.plot.bottom());
            QVERIFY(period.box.bottom() <= 26 + 45 + 0.5);
            QVERIFY(period.box.left() >= 20 && period.box.right() <= 20 + 85);
            boxes.append(period.box);
        }
        const HistoryText &label = chart.points[k]->label;
        if (label.text.isEmpty())
            continue;
        shown.append(int(k));
        QVERIFY2(pageWidthMm(label.text, label.points) <= label.box.width(), qPrintable(label.text));
        QVERIFY2(chart.plot.contains(label.box), qPrintable(label.text));
        boxes.append(label.box);
    }

    QCOMPARE(shown, labelled);
    // Thirteen month labels do not fit a row: the latest and every third before it.
    QCOMPARE(named, (QList<int>{ 0, 3, 6, 9, 12 }));
    for (qsizetype a = 0; a < boxes.size(); ++a) {
        for (qsizetype b = a + 1; b < boxes.size(); ++b) {
            // Boxes side by side may meet within rounding.
            const QRectF common = boxes[a].intersected(boxes[b]);
            QVERIFY2(common.width() < 1e-9 || common.height() < 1e-9,
                qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
        }
    }
}

// The history page's small charts draw the lower limit in the levels' orange, as the radar
// chart does: no line there is teal, blue-green with hardly any red.
void TestRoundReport::historyLevelsInOrange()
{
    const QString table = m_dir.filePath(QStringLiteral("history.csv"));
    QVERIFY(saveHerdTable(table, sixHerdRows()).ok());
    const QString pdf = m_dir.filePath(QStringLiteral("history.pdf"));
    QCOMPARE(report(pdf, table).status, 0);
    const QString stem = m_dir.filePath(QStringLiteral("history-page"));
    tool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-f"), QStringLiteral("3"), QStringLiteral("-l"), QStringLiteral("3"),
            QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
            QStringLiteral("-singlefile"), pdf, stem });
    const QImage page(stem + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    int teal = 0;
    int orange = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            teal += c.red() < 60 && c.green() > 90 && c.blue() > 90 && std::abs(c.green() - c.blue()) < 40
                ? 1
                : 0;
            orange += c.red() > 200 && c.green() > 90 && c.green() < 170 && c.blue() < 60 ? 1 : 0;
        }
    }
    QCOMPARE(teal, 0);
    QVERIFY(orange > 0);
}

void TestRoundReport::tableCellsFitTheirBoxes_data()
{
    QTest::addColumn<bool>("levels");
    QTest::addColumn<bool>("extremes");
    QTest::addColumn<QString>("goal");
    QTest::newRow("levels") << true << false << QString();
    QTest::newRow("goals only") << false << false << QString();
    QTest::newRow("levels, extreme cells") << true << true << QString();
    QTest::newRow("goals only, extreme cells") << false << true << QString();
    // A goal as a spreadsheet may write it, with every decimal it keeps.
    QTest::newRow("goal with many zeros") << true << false << QStringLiteral("160.000000000000");
}

// Every heading and cell of every herd's table, in the bold the page uses for headings and
// marked items, fits its box, and the table keeps within the 170 mm of text width.
void TestRoundReport::tableCellsFitTheirBoxes()
{
    QFETCH(bool, levels);
    QFETCH(bool, extremes);
    QFETCH(QString, goal);
    TargetSet set = levelSet();
    if (!goal.isEmpty())
        set.items[1].goal = goal;
    if (!levels) {
        for (ItemTargets &item : set.items)
            item.intervention = item.lower = QString();
    }
    const Round round = computeRound(sixHerds(), set);
    for (const RoundHerd &herd : round.herds) {
        std::vector<ReportRow> rows = herdPageRows(herd, set);
        if (extremes) {
            for (ReportRow &r : rows) {
                r.caption = QStringLiteral("受胎までに要した平均受精回数");
                r.cells[0] = { QStringLiteral("999.9"), QStringLiteral("999.9%"), ItemMark::BeyondTwice };
                r.cells[1].value = QStringLiteral("999.9");
                r.change = QStringLiteral("-999.9");
                r.rank = QStringLiteral("200 / 200");
            }
        }
        const ReportTableLayout layout = herdTableLayout(set, rows);
        QVERIFY(layout.points >= 7.5);
        // A table that takes the whole text width sums its shares of it within rounding.
        QVERIFY(layout.left >= 20 - 1e-9);
        QVERIFY(layout.left + layout.width <= 190 + 1e-9);
        const double perMm = kReportPdfDpi / 25.4;
        const QFontMetricsF bold(programFont(layout.points, true, kReportPdfDpi));
        QVERIFY(bold.height() / perMm <= layout.rowHeight);
        double right = layout.left;
        for (const ReportColumn &column : layout.columns) {
            QVERIFY2(column.left >= right, qPrintable(column.heading));
            right = column.left + column.width;
            QStringList texts{ column.heading };
            for (const ReportRow &r : rows)
                texts.append(herdTableCell(column, r));
            for (const QString &text : std::as_const(texts)) {
                const double width = bold.horizontalAdvance(text) / perMm;
                QVERIFY2(width <= column.width,
                    qPrintable(QStringLiteral("%1 (%2): %3 mm in %4 mm")
                                   .arg(text, herd.name)
                                   .arg(width)
                                   .arg(column.width)));
            }
        }
        QVERIFY(right <= layout.left + layout.width);
    }
}

void TestRoundReport::writtenAsDrawn_data()
{
    QTest::addColumn<qint64>("room"); // -1: as much as it takes
    QTest::newRow("whole") << qint64(-1);
    QTest::newRow("device full at once") << qint64(0);
    QTest::newRow("device full after 70,000 bytes") << qint64(70000);
}

// The round written into a device as its pages are drawn is the PDF made in memory, over
// more than one of the pieces of 64 KiB it is handed on in; each herd is told of once its pages are
// drawn; a device that refuses a write makes it fail.
void TestRoundReport::writtenAsDrawn()
{
    QFETCH(qint64, room);
    const Round round = computeRound(sixHerds(), levelSet());
    const QDate date(2026, 12, 20);
    const QByteArray whole = renderRoundReport(round, levelSet(), date);
    QVERIFY(whole.size() > 70000);

    FailingDevice device(room < 0 ? whole.size() : room);
    QList<qsizetype> told;
    QList<qsizetype> totals;
    const bool ok = writeRoundReport(device, round, levelSet(), date, [&](qsizetype drawn, qsizetype herds) {
        told.append(drawn);
        totals.append(herds);
        return true;
    });
    QCOMPARE(totals, QList<qsizetype>(6, 6));
    QCOMPARE(told, (QList<qsizetype>{ 1, 2, 3, 4, 5, 6 }));
    QCOMPARE(ok, room < 0);
    if (ok)
        QCOMPARE(withoutCreationDate(device.written), withoutCreationDate(whole));
    else
        QVERIFY(device.written.size() <= room);
}

// A progress that asks to stop ends the drawing after that herd, and the writing fails.
void TestRoundReport::stopsWhenAsked()
{
    const Round round = computeRound(sixHerds(), levelSet());
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QList<qsizetype> told;
    QVERIFY(
        !writeRoundReport(buffer, round, levelSet(), QDate(2026, 12, 20), [&](qsizetype drawn, qsizetype) {
            told.append(drawn);
            return drawn < 2;
        }));
    QCOMPARE(told, (QList<qsizetype>{ 1, 2 }));
}

QTEST_MAIN(TestRoundReport)
#include "test_roundreport.moc"

// A cell beyond single precision leaves its row out of the table; a round that holds such
// values all the same (made without the reader) draws the rest of its charts, and the
// PDF stays readable.
void TestRoundReport::valuesBeyondSinglePrecision()
{
    const QString table = m_dir.filePath(QStringLiteral("large.csv"));
    QList<HerdTableRow> rows = sixHerdRows();
    rows[1].values[5] = QStringLiteral("1e39"); // line 3 of the file
    QVERIFY(saveHerdTable(table, rows).ok());
    const QString pdf = m_dir.filePath(QStringLiteral("large.pdf"));
    const Reported run = report(pdf, table);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err,
        QStringLiteral(
            "velmorquin: %1: 3行目は使いません：「平均空胎日数」の「1e39」は大きすぎて扱えません。\n")
            .arg(table));
    QCOMPARE(pdfComplaints(pdf), QString());

    QList<HerdTableHerd> herds = sixHerds();
    herds[0].periods[0].values[5] = QStringLiteral("1e39");
    herds[0].periods[1].values[5] = QStringLiteral("-1e39");
    herds[0].periods[1].values[2] = QStringLiteral("1e300");
    const Round round = computeRound(herds, levelSet());
    const QString drawn = m_dir.filePath(QStringLiteral("drawn.pdf"));
    QFile file(drawn);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(renderRoundReport(round, levelSet(), QDate(2026, 4, 1)));
    file.close();
    QCOMPARE(pdfComplaints(drawn), QString());
    // あおば has no mark and comes last: her history page is the last, and each of its
    // eight charts names every period.
    QCOMPARE(round.herds.last().name, QStringLiteral("あおば"));
    const QString history = pageLines(drawn, 1 + 6 * 2).join(QLatin1Char('\n'));
    QCOMPARE(history.count(QStringLiteral("2026")), 8 + 1);
    QVERIFY(history.contains(QStringLiteral("要注意 160")));
}
