/*
 * Checks the herd report from its computed rows up to the finished page. The lower tests call the
 * report functions on inputs built in code and compare rows, marks, warnings, text widths and
 * column boxes. Tests further up write PDFs and read them back with the poppler tools, as text, as
 * word boxes or as pixels. The window tests drive a Form1 through its menu actions and dropped
 * files, with scripted dialogs in place of real ones. A dialog's answer must be set before the
 * action is triggered, because the dialog runs inside that call. What the window writes goes to
 * the test's own directory, and several tests check everything left in it.
 */
#include "chart/chartfont.h"
#include "cli/batchreport.h"
#include "files/datafile.h"
#include "files/herdtable.h"
#include "items/itemtable.h"
#include "items/leadingnumber.h"
#include "items/palette.h"
#include "report/messages.h"
#include "report/report.h"
#include "report/reportsheet.h"
#include "report/round.h"
#include "report/roundreport.h"
#include "report/roundtable.h"
#include "shell/form1.h"
#include "support/datafiles.h"
#include "support/form1controls.h"
#include "support/form1fixture.h"
#include "support/roundherds.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"
#include "support/tooloutput.h"
#include "support/windowtest.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMimeData>
#include <QPdfWriter>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using namespace velmorquin;

namespace {

// Both the rendering and the rows in fileLineRows() depend on this value. A millimetre is 60 /
// 25.4 = 2.36 pixels here, so one spare pixel is about 0.4 mm.
constexpr int kRenderDpi = 60;

// Renders the first page and loads it in one fixed pixel format, so that two pages can be compared
// directly. With -singlefile pdftoppm writes exactly the prefix plus .png, without a page number,
// which is the name loaded below. If that file cannot be read the result is a null image, so
// callers check for null before comparing.
QImage renderPage(const QString &pdf)
{
    const QString prefix = pdf + QStringLiteral("-page");
    tool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QString::number(kRenderDpi), QStringLiteral("-png"),
            QStringLiteral("-singlefile"), pdf, prefix });
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The rows of a rendered page that the file name line covers, with a pixel to spare.
std::pair<int, int> fileLineRows()
{
    const QRectF mm = reportFileLineMm();
    const double perMm = kRenderDpi / 25.4;
    // The second number is one past the last row. A line from 30 to 35 mm would lie at 70.9 to
    // 82.7 pixels and give 69 and 84, that is rows 69 to 83: the touched rows 70 to 82 and one
    // more on either side.
    return { int(mm.top() * perMm) - 1, int(mm.bottom() * perMm) + 2 };
}

// Whitens the rows and gives back a changed copy; the image is taken by value, so the caller's
// page keeps its pixels.
QImage withoutRows(QImage image, std::pair<int, int> rows)
{
    // The range is cut to the image, since the spare rows could reach past its edge and setPixel()
    // needs a valid position.
    for (int y = std::max(0, rows.first); y < std::min(image.height(), rows.second); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    return image;
}

// The counterpart of withoutRows(): just the band, whose height is the plain difference because
// the second row number is exclusive.
QImage onlyRows(const QImage &image, std::pair<int, int> rows)
{
    return image.copy(0, rows.first, image.width(), rows.second - rows.first);
}

// A herd with graph 2 on and one item beyond twice its target in each graph.
DataFileContent twoGraphHerd()
{
    // The numbers are chosen against goals of 160 for item 1 and 100 for item 5. Graph 1 has 330,
    // over 320, and graph 2 has 250, over 200, so drawing this herd gives one warning for each
    // graph.
    DataFileContent c = startupInputs();
    c.title = QStringLiteral("西牧場");
    c.dataSets[0].legend = QStringLiteral("今年");
    c.dataSets[1].on = true;
    c.dataSets[1].legend = QStringLiteral("昨年");
    c.dataSets[0].values[1] = QStringLiteral("330");
    // Copied after graph 1 got its 330, so item 1 of graph 2 has to be set back to 170 in the next
    // line or it would be beyond twice its goal as well.
    c.dataSets[1].values = c.dataSets[0].values;
    c.dataSets[1].values[1] = QStringLiteral("170");
    c.dataSets[1].values[5] = QStringLiteral("250");
    c.valueLabels = false;
    return c;
}

// Puts the content into the boxes as the user would type it.
void type(Form1 &f, const DataFileContent &c)
{
    // The target boxes, Text1, are left alone: the content holds no goals, so the page is made
    // against whatever target set the window has.
    const Form1Controls ui(f);
    ui.Check2->setChecked(c.dataSets[1].on);
    ui.Text8->setText(c.title);
    ui.Text3->setText(c.dataSets[0].legend);
    ui.Text4->setText(c.dataSets[1].legend);
    (c.valueLabels ? ui.Option1 : ui.Option2)->setChecked(true);
    (c.itemLabels ? ui.Option3 : ui.Option4)->setChecked(true);
    for (int i = 0; i < kItemCount; ++i) {
        ui.Text2[i]->setText(c.dataSets[0].values[i]);
        ui.Text7[i]->setText(c.dataSets[1].values[i]);
    }
}

// The example set, with a lower limit on item 0 too, so that its empty value can show it
// gets no mark.
TargetSet levelsWithItem0Lower()
{
    TargetSet set = exampleSet();
    set.items[0].lower = QStringLiteral("10");
    return set;
}

// The PDF's text laid out as on the page, every run of blanks made one.
QStringList reportLines(const QString &pdf)
{
    // With -layout pdftotext keeps the cells of a table row on one line, which lets a test compare
    // a whole row as one string. The final dash sends the text to standard output.
    const QString text
        = tool(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    QStringList lines;
    // Lines of nothing but blanks are dropped, and a form feed at a page end counts as blank too.
    // What remains keeps the order of the page, which pageShowsTheTargetSet() relies on.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.simplified());
    }
    return lines;
}

// Builds what a file manager hands over in a drag: local paths as file URLs. The caller owns the
// result and must keep it alive as long as the events made from it, because a drag or drop event
// stores the bare pointer.
std::unique_ptr<QMimeData> filesMime(const QStringList &paths)
{
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime->setUrls(urls);
    return mime;
}

// A one-page PDF at the report's resolution, painted by `paint`, its creation date blanked.
QByteArray sheetPdf(const std::function<void(QPainter &, Sheet &)> &paint)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The block around the writer and painter ends them before the bytes are read. A PDF is
        // completed when painting ends, so reading earlier would give a truncated file.
        QPdfWriter writer(&buffer);
        writer.setResolution(kReportPdfDpi);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        // The sheet must get the same resolution as the writer, as it turns millimetres and points
        // into the writer's dots.
        Sheet sheet(painter, kReportPdfDpi);
        paint(painter, sheet);
    }
    // Latin-1 maps every byte to one character and back, so the binary streams survive the text
    // replacement. Without blanking the date, two equal pages made in different seconds would
    // compare as different.
    return QString::fromLatin1(bytes)
        .replace(QRegularExpression(QStringLiteral("/CreationDate \\([^)]*\\)")), QString())
        .toLatin1();
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. The helpers at the end are plain private functions, since as slots
// without parameters they would be run as tests too.
class TestReport : public WindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void markNotes_data();
    void markNotes();

    void fittedTextLandsWhereTheBoxPutsIt_data();
    void fittedTextLandsWhereTheBoxPutsIt();
    void textMeasuresStayWithinTheirCaps();
    void rowsFollowTheWarningRule_data();
    void rowsFollowTheWarningRule();
    void rowDecimals_data();
    void rowDecimals();
    void rowOrderAndDate();
    void marksFollowTheLevels_data();
    void marksFollowTheLevels();
    void tableCellsFitTheirBoxes_data();
    void tableCellsFitTheirBoxes();
    void pageShowsTheTargetSet_data();
    void pageShowsTheTargetSet();
    void secondWarningsColumnStandsInItsPlace();

    void windowPageIsTheCommandLinePage();
    void fileNameLineFollowsTheDataFile();
    void saveDialogAndFailure();
    void print_data();
    void print();

    void printStartsFromTheLastChoice();
    void roundFromTheWindow_data();
    void roundFromTheWindow();
    void roundBox_data();
    void roundBox();
    void roundCancelled_data();
    void roundCancelled();
    void drop_data();
    void drop();
    void dragEnter_data();
    void dragEnter();
    void droppedBadFileGivesTheLoadMessage();

    void accessibleNames_data();
    void accessibleNames();
    void everyValueBoxHasItsOwnName();

private:
    void back();
    QString saveReport(const QString &name);
    // Reports failure by its return value because QVERIFY leaves just the function it stands in:
    // used inside the helper it would let the calling test run on.
    bool answerRound(int answer, const QString &out);
};

// Runs before every data row, not just once per test. The tests count on this fresh start:
// saveDialogAndFailure() expects no file in the directory, and print() expects its own print
// dialog to be the first one recorded.
void TestReport::init()
{
    openWindow();
}

// QtTest calls this after a failed test as well, so the window does not outlive the row that
// opened it.
void TestReport::cleanup()
{
    closeWindow();
}

// Leaves the chart view for the input view. One button serves both directions, so this must be
// called while the chart is shown; in the input view the same click would draw instead. The
// caption confirms that the input view is back.
void TestReport::back()
{
    QTest::mouseClick(m_ui->Command2, Qt::LeftButton);
    QCOMPARE(m_ui->Command2->text(), Form1::drawCaption());
}

// Saves the window's report through the save dialog; the path written.
QString TestReport::saveReport(const QString &name)
{
    // The path returned is the one handed to the dialog, and nothing here checks that a file
    // appeared. An extension the window adds is not in it: for "herd" the file is herd.pdf.
    const QString path = m_dir->filePath(name);
    m_dialogs->answers = QStringList{ path };
    m_ui->mnuReportPdf->trigger();
    return path;
}

void TestReport::fittedTextLandsWhereTheBoxPutsIt_data()
{
    // The rows cover the three alignments, both weights and text with Japanese characters. The
    // boxes start at fractions of a millimetre, where a different rounding could move the text by
    // a dot.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("align");
    QTest::addColumn<QRectF>("box");
    QTest::newRow("number centred") << QStringLiteral("12.5") << 6.0 << false << int(Qt::AlignHCenter)
                                    << QRectF(31.3, 102.17, 14.2, 4);
    QTest::newRow("change right") << QStringLiteral("+1.25") << kTablePoints << false << int(Qt::AlignRight)
                                  << QRectF(120.05, 40.33, 18, 6.5);
    QTest::newRow("caption left bold") << QStringLiteral("▲ 平均空胎日数") << kSmallPoints << true
                                       << int(Qt::AlignLeft) << QRectF(21.7, 77.77, 50, 5);
    QTest::newRow("period centred") << QStringLiteral("2023年度") << 6.0 << false << int(Qt::AlignHCenter)
                                    << QRectF(60.01, 250.9, 12.3, 4);
    QTest::newRow("level right") << QStringLiteral("目標 85.0") << kCompactTablePoints << false
                                 << int(Qt::AlignRight) << QRectF(150.5, 199.93, 16, 5.5);
}

// A fitted text is placed by its measured width; it must come out where drawing it in
// its box puts it, byte for byte.
void TestReport::fittedTextLandsWhereTheBoxPutsIt()
{
    QFETCH(QString, text);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(int, align);
    QFETCH(QRectF, box);
    const auto alignment = Qt::Alignment(align);
    // The same size is passed twice, and the other page checks that the text fits its box at that
    // size, so the comparison is about position and not about shrinking.
    const QByteArray fitted = sheetPdf([&](QPainter &, Sheet &sheet) {
        sheet.fittedText(box, text, points, points, bold, palette::kBlue, alignment);
    });
    const QByteArray boxed = sheetPdf([&](QPainter &painter, Sheet &sheet) {
        // A failure here leaves just the lambda: the failure is recorded, the page stays without
        // its text, and the test goes on to the comparison.
        QVERIFY(sheet.widthMm(text, points, bold) <= box.width());
        painter.setFont(programFont(points, bold, kReportPdfDpi));
        painter.setPen(palette::toQColor(palette::kBlue));
        // This is the reference: Qt itself aligns the text in the box, centred in height and on a
        // single line.
        painter.drawText(sheet.rect(box), int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), text);
    });
    // Checked first because two empty results would compare as equal.
    QVERIFY(!fitted.isEmpty());
    QCOMPARE(fitted, boxed);
}

// However many texts and sizes a document measures, the kept ones stay within their caps,
// and a kept width is the one the font gives.
void TestReport::textMeasuresStayWithinTheirCaps()
{
    TextMeasures measures(kReportPdfDpi);
    const QFontMetricsF metrics(programFont(kTablePoints, false, kReportPdfDpi));
    // A hundred more distinct texts than the cap, so the store has to give some up on the way. The
    // width is compared with the font's own metrics at every step, whether or not it is being
    // kept.
    for (qsizetype n = 0; n < TextMeasures::kWidthCapacity + 100; ++n) {
        const QString text = QString::number(n);
        QCOMPARE(measures.width(text, kTablePoints, false), metrics.horizontalAdvance(text));
        QVERIFY(measures.keptWidths() <= TextMeasures::kWidthCapacity);
    }
    // Measured again after it was forgotten, the width is the same.
    QCOMPARE(measures.width(QStringLiteral("0"), kTablePoints, false),
        metrics.horizontalAdvance(QStringLiteral("0")));

    // A text one character over kLongestKept must still be measured correctly but not stored. The
    // count taken before it therefore has to be the same afterwards.
    const qsizetype kept = measures.keptWidths();
    const QString longText(TextMeasures::kLongestKept + 1, QLatin1Char('8'));
    QCOMPARE(measures.width(longText, kTablePoints, false), metrics.horizontalAdvance(longText));
    QCOMPARE(measures.keptWidths(), kept);

    // Every whole pixel size is a font of its own.
    for (qsizetype n = 1; n <= TextMeasures::kFontCapacity + 10; ++n) {
        // Turns n pixels into points at the report's resolution: n * 72 / dpi points is exactly n
        // pixels. Every step thus asks for a new font, and the loop goes ten past the cap.
        const double points = double(n) * 72.0 / kReportPdfDpi;
        QCOMPARE(measures.font(points, true).font, programFont(points, true, kReportPdfDpi));
        QVERIFY(measures.keptFonts() <= TextMeasures::kFontCapacity);
    }
}

void TestReport::rowsFollowTheWarningRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<bool>("beyond");

    // Item 1, target 160.
    QTest::newRow("exactly twice") << "320"
                                   << "320"
                                   << "200.0%" << false;
    // The limit is exclusive. 320 is twice 160 and still passes, while 320.5 / 160 = 200.3125 % is
    // shown as 200.3 % and counts as beyond.
    QTest::newRow("just beyond") << "320.5"
                                 << "320.5"
                                 << "200.3%" << true;
    // 174 / 160 is exactly 108.75 %, a tie at one decimal, which has to go up to 108.8 and not to
    // the even digit by luck of another value.
    QTest::newRow("half rounded up") << "174"
                                     << "174"
                                     << "108.8%" << false;
    // A negative value keeps its sign in the percentage, -400 / 160 = -250 %, and is not beyond
    // although its size is more than twice the goal.
    QTest::newRow("negative") << "-400"
                              << "-400"
                              << "-250.0%" << false;
    // The unit after the number is dropped before anything is computed: 171 / 160 = 106.875 %,
    // shown as 106.9 %.
    QTest::newRow("leading number only") << "171日"
                                         << "171"
                                         << "106.9%" << false;
    // The text has eight decimals, yet the cell shows a plain 160 without a decimal point.
    QTest::newRow("more than 7 digits") << "160.00001234"
                                        << "160"
                                        << "100.0%" << false;
}

void TestReport::rowsFollowTheWarningRule()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, percent);
    QFETCH(bool, beyond);

    ChartInputs in = ChartInputs::startupDefaults();
    // Both graphs get the same text, so their cells and their warnings must agree with each other
    // as well as with the expected values.
    in.dataSets[0].values[1] = text;
    in.dataSets[1].on = true;
    in.dataSets[1].values[1] = text;
    const auto rows = reportRows(in);
    const ReportRow &row = rows[0]; // the first screen row shows item 1
    QCOMPARE(row.item, 1);
    QCOMPARE(row.cells[0].value, value);
    QCOMPARE(row.cells[0].percent, percent);
    QCOMPARE(row.cells[0].beyond(), beyond);
    QCOMPARE(row.cells[1].value, value);
    QCOMPARE(row.cells[1].beyond(), beyond);
    // The page's warning says the same as the window's.
    const std::array<QString, 2> warnings = reportWarnings(in);
    // Item 1 stands in the first screen row, so its warning leads the text whenever there is one.
    // That makes the start of the string enough to tell whether the item was warned of.
    QCOMPARE(warnings[0].startsWith(QStringLiteral("[平均搾乳日数]\r")), beyond);
    QCOMPARE(warnings[1], warnings[0]);
}

// A row's values share its decimals: the goal's or any value's, at most 2.
void TestReport::rowDecimals_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("firstShown");
    QTest::addColumn<QString>("secondShown");

    // The goal 1.6 has one decimal, so a typed 2 is shown as 2.0 to line up with it.
    QTest::newRow("goal 1.6") << 6 << "2"
                              << "1.9"
                              << "2.0"
                              << "1.9";
    QTest::newRow("goal 380") << 3 << "412"
                              << "380"
                              << "412"
                              << "380";
    // 1.234 asks for three decimals and gets the maximum of two. The other value follows and
    // becomes 2.00, though it was typed without any.
    QTest::newRow("two decimals at most") << 6 << "1.234"
                                          << "2"
                                          << "1.23"
                                          << "2.00";
    // Here neither the goal, 24, nor the second value has a decimal; the 23.7 of graph 1 alone
    // turns the 25 of graph 2 into 25.0.
    QTest::newRow("a value's decimal") << 4 << "23.7"
                                       << "25"
                                       << "23.7"
                                       << "25.0";
}

void TestReport::rowDecimals()
{
    QFETCH(int, item);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, firstShown);
    QFETCH(QString, secondShown);
    ChartInputs in = ChartInputs::startupDefaults();
    in.dataSets[1].on = true;
    in.dataSets[0].values[item] = first;
    in.dataSets[1].values[item] = second;
    // Rows come in screen order, not in item order, so the wanted one is found by its item number
    // and not by its index.
    for (const ReportRow &row : reportRows(in)) {
        if (row.item != item)
            continue;
        QCOMPARE(row.cells[0].value, firstShown);
        QCOMPARE(row.cells[1].value, secondShown);
    }
}

void TestReport::rowOrderAndDate()
{
    ChartInputs in = ChartInputs::startupDefaults();
    const auto rows = reportRows(in);
    // Item 0 is shown last. Row r therefore shows item r + 1 up to row 6, and row 7 shows item 0;
    // the caption and goal checks below use those row numbers, row 5 being item 6 with its goal of
    // 1.6.
    const int expected[] = { 1, 2, 3, 4, 5, 6, 7, 0 };
    for (int r = 0; r < kItemCount; ++r)
        QCOMPARE(rows[size_t(r)].item, expected[r]);
    QCOMPARE(rows[7].caption, QStringLiteral("未経産牛初回受精平均月齢"));
    QCOMPARE(rows[5].target, QStringLiteral("1.6"));
    QVERIFY(rows[0].cells[1].value.isEmpty()); // graph 2 off

    // Graph 2's kept texts, far beyond the scale, stay off the page while it is off.
    ChartInputs off = ChartInputs::startupDefaults();
    off.dataSets[1].values.fill(QStringLiteral("900"));
    for (const ReportRow &row : reportRows(off)) {
        // A graph that is off has to give cells equal to a default ReportCell, whatever its boxes
        // still hold, and its warning text has to be empty too.
        QCOMPARE(row.cells[1], ReportCell());
        QVERIFY(!row.beyond());
    }
    QCOMPARE(reportWarnings(off)[1], QString());

    QCOMPARE(reportDateText(QDate(2026, 12, 20)), QStringLiteral("2026年12月20日"));
    // Month and day are written without a leading zero, which the first date, with two digits in
    // both, could not show.
    QCOMPARE(reportDateText(QDate(2027, 1, 5)), QStringLiteral("2027年1月5日"));
}

void TestReport::marksFollowTheLevels_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("graph1");
    QTest::addColumn<QString>("graph2");
    QTest::addColumn<int>("mark1");
    QTest::addColumn<int>("mark2");
    QTest::addColumn<int>("captionMark");

    // The marks travel through the data table as int, because a QtTest column needs a type known
    // to Qt's meta-type system; the test casts the row's marks the same way.
    constexpr int none = int(ItemMark::None);
    constexpr int beyond = int(ItemMark::BeyondTwice);
    constexpr int above = int(ItemMark::AboveIntervention);
    constexpr int below = int(ItemMark::BelowLower);
    // 平均乾乳日数: goal 60, level 70, lower 40; 平均初産月齢: 24, 26, 22; 平均空胎日数: 100, 160;
    // 分娩後初回受精平均日数: 80, 100; 平均搾乳日数: 160, 180; item 0: 15, lower 10 here.
    QTest::newRow("below the lower limit") << 2 << "35"
                                           << "60" << below << none << below;
    // Both limits are exclusive: 40 is not below a lower limit of 40, and 70 is not above a level
    // of 70.
    QTest::newRow("at the limit and at the level") << 2 << "40"
                                                   << "70" << none << none << none;
    // For goal 100 and level 160, 170 is over the level but under 200, while 250 is over both. The
    // caption takes the stronger mark, here the one from graph 2.
    QTest::newRow("above the level, beyond twice") << 5 << "170"
                                                   << "250" << above << beyond << beyond;
    // 161 is over the level of 100 and also over twice the goal of 80, so two marks would apply
    // and just the stronger is given.
    QTest::newRow("beyond twice outranks the level") << 7 << "161"
                                                     << "80" << beyond << none << beyond;
    // 27 is over the level of 26 and 21 is under the limit of 22. The caption shows the mark for
    // above, so that one outranks the mark for below.
    QTest::newRow("above in one, below in the other") << 4 << "27"
                                                      << "21" << above << below << above;
    // The same two values with the graphs exchanged. The caption's mark stays the same, which
    // shows that rank decides and not which graph comes first.
    QTest::newRow("below in one, above in the other") << 4 << "21"
                                                      << "27" << below << above << above;
    QTest::newRow("just above the level") << 1 << "180.1"
                                          << "160" << above << none << above;
    // 0 is under the lower limit of 10, but for item 0 it stands for no value, so there is no
    // mark. The next row shows that the limit does work, with 5.
    QTest::newRow("item 0 at 0 has no value") << 0 << "0"
                                              << "0" << none << none << none;
    QTest::newRow("item 0 below its limit") << 0 << "5"
                                            << "0" << below << none << below;
}

void TestReport::marksFollowTheLevels()
{
    QFETCH(int, item);
    QFETCH(QString, graph1);
    QFETCH(QString, graph2);
    QFETCH(int, mark1);
    QFETCH(int, mark2);
    QFETCH(int, captionMark);

    ChartInputs in = ChartInputs::of(startupInputs(), levelsWithItem0Lower());
    in.dataSets[1].on = true;
    // Graph 2 starts with graph 1's startup values, which carry no mark, so a mark in any other
    // row would be an error and the loop can expect None there.
    in.dataSets[1].values = in.dataSets[0].values;
    in.dataSets[0].values[item] = graph1;
    in.dataSets[1].values[item] = graph2;
    for (const ReportRow &row : reportRows(in)) {
        const bool shown = row.item == item;
        QCOMPARE(int(row.cells[0].mark), shown ? mark1 : int(ItemMark::None));
        QCOMPARE(int(row.cells[1].mark), shown ? mark2 : int(ItemMark::None));
        QCOMPARE(int(row.mark()), shown ? captionMark : int(ItemMark::None));
        // The row counts as beyond just for the strongest mark; a row above its level or below its
        // limit does not.
        QCOMPARE(row.beyond(), shown && captionMark == int(ItemMark::BeyondTwice));
        QCOMPARE(row.intervention, in.targetSet.items[row.item].intervention);
        QCOMPARE(row.lower, in.targetSet.items[row.item].lower);
    }
}

void TestReport::tableCellsFitTheirBoxes_data()
{
    QTest::addColumn<bool>("levels");
    QTest::addColumn<bool>("graph2");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("headings");

    // The expected headings, joined by single spaces in column order. A second graph adds two
    // columns at the end, and a set with levels adds two after the goal.
    const QString one = QStringLiteral("牛群平均値 目標比");
    const QString two = one + QStringLiteral(" グラフ2 目標比");
    const QString plain = QStringLiteral("項目 目標数値 ");
    const QString withLevels = QStringLiteral("項目 目標数値 要注意 下限 ");
    QTest::newRow("no levels, one graph") << false << false << kReportPdfDpi << plain + one;
    QTest::newRow("no levels, two graphs") << false << true << kReportPdfDpi << plain + two;
    QTest::newRow("levels, one graph") << true << false << kReportPdfDpi << withLevels + one;
    QTest::newRow("levels, two graphs") << true << true << kReportPdfDpi << withLevels + two;
    // A font's size and advances depend on the device's dots, so the same text can be slightly
    // wider in millimetres at another resolution. The printer rows guard against a layout that
    // fits at the PDF's resolution alone.
    QTest::newRow("levels, two graphs, 600 dpi printer") << true << true << 600 << withLevels + two;
    QTest::newRow("levels, two graphs, 300 dpi printer") << true << true << 300 << withLevels + two;
    QTest::newRow("no levels, two graphs, 300 dpi printer") << false << true << 300 << plain + two;
}

// The widest text each column can be given fits its box, in the bold the page uses for
// headings and for values beyond twice the goal, and the table keeps within the page's
// 170 mm of text width.
void TestReport::tableCellsFitTheirBoxes()
{
    QFETCH(bool, levels);
    QFETCH(bool, graph2);
    QFETCH(int, dpi);
    QFETCH(QString, headings);

    // The example set brings the level columns and the standard set has none, so the choice of set
    // is what switches them on.
    ChartInputs in = ChartInputs::of(startupInputs(), levels ? exampleSet() : standardSet());
    in.dataSets[1].on = graph2;
    const ReportTableLayout layout = reportTableLayout(in);
    QStringList shown;
    for (const ReportColumn &column : layout.columns)
        shown.append(column.heading);
    QCOMPARE(shown.join(QLatin1Char(' ')), headings);

    constexpr double textLeft = 20;
    constexpr double textRight = 190;
    QVERIFY(layout.left >= textLeft);
    QVERIFY(layout.left + layout.width <= textRight);
    // Font metrics come in device dots while the layout is in millimetres. At 300 dpi a millimetre
    // is 11.8 dots.
    const double perMm = dpi / 25.4;
    const QFontMetricsF bold(programFont(layout.points, true, dpi));
    QVERIFY2(bold.height() / perMm <= layout.rowHeight, qPrintable(QString::number(bold.height() / perMm)));

    // Holds the right edge of the previous column. It starts at the table's left edge, so the
    // first column is also checked for not sticking out on that side.
    double right = layout.left;
    for (const ReportColumn &column : layout.columns) {
        QVERIFY2(column.left >= right, qPrintable(column.heading)); // no box overlaps its neighbour
        right = column.left + column.width;
        QVERIFY(right <= layout.left + layout.width);
        QStringList texts{ column.heading };
        // The samples stand for the widest content of a kind: the caption with a mark before it, a
        // percentage with each of the three marks, whose glyphs may differ in width, and a pair of
        // numbers for the remaining columns.
        switch (column.kind) {
        case ReportColumn::Kind::Caption:
            texts << QStringLiteral("▲ 受胎までに要した平均受精回数");
            break;
        case ReportColumn::Kind::Percent:
            texts << QStringLiteral("▲999.9%") << QStringLiteral("▽999.9%") << QStringLiteral("△999.9%");
            break;
        default:
            texts << QStringLiteral("200 / 200");
            break;
        }
        for (const QString &text : texts) {
            const double width = bold.horizontalAdvance(text) / perMm;
            QVERIFY2(width <= column.width,
                qPrintable(QStringLiteral("%1: %2 mm in %3 mm").arg(text).arg(width).arg(column.width)));
        }
    }
}

void TestReport::pageShowsTheTargetSet_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QStringList>("lines"); // whole lines of the page, in order
    QTest::addColumn<QStringList>("absent"); // found in no line

    // The label of the line that names the set. The standard set's page must not contain it, and
    // the pages of the other two sets must show it with the set's name.
    const QString setLine = QStringLiteral("目標セット：");
    const QString legendBeyond = QStringLiteral("▲：目標数値の2倍を超えている項目");
    const QString legendAbove = QStringLiteral("△：要注意水準を超えている項目");
    const QString legendBelow = QStringLiteral("▽：下限を下回っている項目");

    QTest::newRow("standard set") << standardSetName()
                                  << QStringList{ "項目 目標数値 牛群平均値 目標比 グラフ2 目標比",
                                         "平均乾乳日数 60 35 58.3% 60 100.0%",
                                         "▲ 平均空胎日数 100 170 170.0% 250 ▲250.0%", legendBeyond }
                                  << QStringList{ setLine, "要注意", legendAbove, legendBelow, "下回って" };
    // With levels the same values gain marks: 35 is under the limit of 40, and 170 is over the
    // level of 160. The caption of the second row still has the strongest mark, because graph 2's
    // 250 is over twice 100. Item 0, at 0, has a percentage but no mark.
    QTest::newRow("example set") << exampleSetName()
                                 << QStringList{ setLine + exampleSetName(),
                                        "項目 目標数値 要注意 下限 牛群平均値 目標比 グラフ2 目標比",
                                        "▽ 平均乾乳日数 60 70 40 35 ▽58.3% 60 100.0%",
                                        "▲ 平均空胎日数 100 160 170 △170.0% 250 ▲250.0%",
                                        "未経産牛初回受精平均月齢 15 0 0.0% 15 100.0%", legendBeyond,
                                        legendAbove, legendBelow,
                                        "[平均乾乳日数] 35 は下限 40 を下回っています。",
                                        "[平均空胎日数] 170 は要注意水準 160 を超えています。" }
                                 << QStringList{};
    // This name belongs to no built-in set, so the test uses the standard goals under it. The page
    // names the set but has neither level columns nor their notes.
    QTest::newRow("user set without levels")
        << "西牧場の目標"
        << QStringList{ setLine + "西牧場の目標", "項目 目標数値 牛群平均値 目標比 グラフ2 目標比",
               "▲ 平均空胎日数 100 170 170.0% 250 ▲250.0%", legendBeyond }
        << QStringList{ "要注意", legendAbove, legendBelow };
}

// What a page made from a set other than the standard one adds, read back from the PDF.
void TestReport::pageShowsTheTargetSet()
{
    QFETCH(QString, set);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, absent);

    // An unknown name falls back to the standard set's items. The name is then set in either case,
    // so the page carries the one from the data row.
    TargetSet targets = builtInSet(set).value_or(standardSet());
    targets.name = set;
    HerdInputs herd = startupInputs();
    herd.title = QStringLiteral("東牧場");
    herd.dataSets[1].on = true;
    for (int i = 0; i < kItemCount; ++i)
        herd.dataSets[0].values[i] = targets.items[i].goal;
    // Copied while every value still equals its goal, so graph 2 stands at 100.0 % throughout. The
    // changes to graph 1 below must come after this, and graph 2 then gets its single high value.
    herd.dataSets[1].values = herd.dataSets[0].values;
    herd.dataSets[0].values[0] = QStringLiteral("0");
    herd.dataSets[0].values[2] = QStringLiteral("35");
    herd.dataSets[0].values[5] = QStringLiteral("170");
    herd.dataSets[1].values[5] = QStringLiteral("250");

    const QString pdf = m_dir->filePath(QStringLiteral("set.pdf"));
    writeAll(
        pdf, renderReport({ ReportPage{ ChartInputs::of(herd, targets), QString() } }, QDate(2026, 12, 20)));
    const QStringList page = reportLines(pdf);
    // Graph 1's warnings start the lines they share with graph 2's.
    qsizetype from = 0;
    for (const QString &line : lines) {
        // The search starts after the previous match, which enforces the order of the lines. A
        // line matches as a whole or when a blank follows it, so further text to the right is
        // allowed but a longer word is not.
        const auto at = std::find_if(page.begin() + from, page.end(),
            [&](const QString &l) { return l == line || l.startsWith(line + QLatin1Char(' ')); });
        QVERIFY2(
            at != page.end(), qPrintable(line + QStringLiteral("\n--\n") + page.join(QLatin1Char('\n'))));
        // Moves past the line just found, so one line of the page cannot satisfy two expected
        // lines.
        from = at - page.begin() + 1;
    }
    for (const QString &text : absent) {
        for (const QString &line : page)
            QVERIFY2(!line.contains(text), qPrintable(line));
    }
}

// Both graphs at three times every goal: each warns of every item, and graph 2's warnings
// stand in the right half of the text width, under the table and its one legend line.
void TestReport::secondWarningsColumnStandsInItsPlace()
{
    const TargetSet set = standardSet();
    HerdInputs herd = startupInputs();
    herd.dataSets[1].on = true;
    // Three times the goal is over the limit of twice the goal for every item: a goal of 1.6
    // becomes 4.8, against a limit of 3.2. The goals are texts, so they are read as numbers first.
    for (int i = 0; i < kItemCount; ++i)
        herd.dataSets[0].values[i] = QString::number(leadingNumberValue(set.items[i].goal) * 3);
    herd.dataSets[1].values = herd.dataSets[0].values;
    const QString pdf = m_dir->filePath(QStringLiteral("warnings.pdf"));
    writeAll(pdf, renderReport({ ReportPage{ ChartInputs::of(herd, set), QString() } }, QDate(2026, 12, 20)));

    // pdftotext parts the heading where the script changes: "グラフ2", "の", "警告".
    const QString words
        = tool(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    // With -bbox pdftotext lists every word with its corners in points. The pattern asks for the
    // three parts of the heading in a row, since the table has a column headed グラフ2 as well and
    // that word alone would match there first. The groups are left, top and bottom.
    const QRegularExpression heading(QStringLiteral(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">グラフ2</word>)re"
        R"re(\s*<word [^>]*>の</word>\s*<word [^>]*>警告</word>)re"));
    const QRegularExpressionMatch found = heading.match(words);
    QVERIFY2(found.hasMatch(), qPrintable(words.right(3000)));
    // In points: the column starts at 20 + 80 + 10 mm (311.8 pt). The table's 9 rows of
    // 6.5 mm from 166 mm and its legend line of 5 mm end at 229.5 mm; 2 mm under them the
    // heading's 4.2 mm line spans 656.2 pt to 668.1 pt.
    const double left = found.captured(1).toDouble();
    const double top = found.captured(2).toDouble();
    const double bottom = found.captured(3).toDouble();
    // Half a point is about 0.18 mm, enough for rounding in the output but far too little for a
    // column that starts elsewhere.
    QVERIFY2(std::abs(left - 311.8) < 0.5, qPrintable(found.captured(0)));
    QVERIFY2(top >= 656.2 && bottom <= 668.2, qPrintable(found.captured(0)));
}

// The window names no file for typed inputs; apart from that line its page is the
// command line's page for a file holding the same inputs.
void TestReport::windowPageIsTheCommandLinePage()
{
    const DataFileContent herd = twoGraphHerd();
    const QString dataFile = m_dir->filePath(QStringLiteral("west.dat"));
    QVERIFY(saveDataFile(dataFile, herd).ok());

    type(*m_form, herd);
    draw();
    const QString windowPdf = saveReport(QStringLiteral("window.pdf"));
    QVERIFY(m_dialogs->messages.size() >= 2); // the two warnings of the drawing
    // Counted after the drawing's own warnings, so the later comparison concerns the saving and
    // the batch run alone.
    const qsizetype shown = m_dialogs->messages.size();

    const QString cliPdf = m_dir->filePath(QStringLiteral("cli.pdf"));
    QString err;
    QTextStream errStream(&err);
    // The same herd goes through the command line's code in this process. The result 0 and an
    // empty error text mean that nothing was left out.
    QCOMPARE(runBatchReport({ cliPdf, { dataFile } }, errStream), 0);
    QCOMPARE(err, QString());
    QCOMPARE(m_dialogs->messages.size(), shown); // saving showed nothing

    const QImage fromWindow = renderPage(windowPdf);
    const QImage fromCli = renderPage(cliPdf);
    // Two failed renderings would give equal null images, so a missing page has to be ruled out
    // before the comparisons.
    QVERIFY(!fromWindow.isNull());
    QCOMPARE(fromWindow.size(), fromCli.size());
    const auto band = fileLineRows();
    // Makes sure that the masked band really holds the difference. If the band were misplaced,
    // blanking it would hide something else, and the final comparison would say less than it seems
    // to.
    QVERIFY(onlyRows(fromWindow, band) != onlyRows(fromCli, band)); // the name is in the band
    QCOMPARE(withoutRows(fromWindow, band), withoutRows(fromCli, band));
}

void TestReport::fileNameLineFollowsTheDataFile()
{
    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    const QString loaded = m_dir->filePath(QStringLiteral("loaded.dat"));
    QVERIFY(saveDataFile(loaded, twoGraphHerd()).ok());
    const auto text = [](const QString &pdf) {
        return tool(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    };

    draw();
    // Nothing has been loaded or saved yet, so the page must not even have the label.
    QVERIFY(!text(saveReport(QStringLiteral("none.pdf"))).contains(QStringLiteral("データファイル")));
    back();

    QVERIFY(f.loadFile(loaded));
    draw();
    QVERIFY(text(saveReport(QStringLiteral("loaded.pdf")))
                .contains(QStringLiteral("データファイル：loaded.dat")));
    back();

    const QString saved = m_dir->filePath(QStringLiteral("saved.dat"));
    // Saving the data makes the saved file the window's current one. The page made afterwards has
    // to name it in place of the file loaded earlier.
    m_dialogs->answers = QStringList{ saved };
    ui.mnuAveSave->trigger();
    QVERIFY(QFile::exists(saved));
    draw();
    const QString afterSave = text(saveReport(QStringLiteral("saved.pdf")));
    QVERIFY(afterSave.contains(QStringLiteral("データファイル：saved.dat")));
    QVERIFY(!afterSave.contains(QStringLiteral("loaded.dat")));
}

void TestReport::saveDialogAndFailure()
{
    const Form1Controls &ui = *m_ui;
    draw();
    // Cancelled: no file, no message.
    const qsizetype before = m_dialogs->messages.size();
    // Without an answer the scripted dialog behaves as if cancelled. The directory must then stay
    // empty, so no file may be created before a name is known.
    m_dialogs->answers.clear();
    ui.mnuReportPdf->trigger();
    QCOMPARE(m_dialogs->lastFileDialog().filter, QStringLiteral("PDF Files(*.pdf)|*.pdf|All Files(*.*)|*.*"));
    QCOMPARE(m_dialogs->lastFileDialog().filterIndex, 1);
    QVERIFY(m_dialogs->lastFileDialog().save);
    QCOMPARE(m_dialogs->messages.size(), before);
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());

    // The extension is added as for the chart's files.
    saveReport(QStringLiteral("herd"));
    // The dialog was given a bare "herd", and the file has to exist with .pdf added. Its first
    // bytes show that a PDF was really written.
    QVERIFY(readAll(m_dir->filePath(QStringLiteral("herd.pdf"))).startsWith("%PDF"));
    QCOMPARE(m_dialogs->messages.size(), before);

    const QString unwritable
        = unwritablePath(m_dir->filePath(QStringLiteral("plain")), QStringLiteral("r.pdf"), "x");
    m_dialogs->answers = QStringList{ unwritable };
    ui.mnuReportPdf->trigger();
    // Exactly one message for the failure, critical and naming the path, so that the user can tell
    // which file was not written.
    QCOMPARE(m_dialogs->messages.size(), before + 1);
    QCOMPARE(m_dialogs->messages.last().icon, DialogBackend::Icon::Critical);
    QVERIFY2(
        m_dialogs->messages.last().text.contains(unwritable), qPrintable(m_dialogs->messages.last().text));
}

void TestReport::print_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("printed") << true;
    QTest::newRow("cancelled") << false;
}

void TestReport::print()
{
    QFETCH(bool, accept);
    const Form1Controls &ui = *m_ui;
    ui.Text8->setText(QStringLiteral("印刷牧場"));
    draw();
    const QString out = m_dir->filePath(QStringLiteral("printed.pdf"));
    // With no handler set the scripted print dialog is cancelled. The other row points the printer
    // at a file, so the test needs no real printer.
    if (accept) {
        m_dialogs->onPrint = [out](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            return true;
        };
    }
    const qsizetype before = m_dialogs->messages.size();
    ui.mnuReportPrint->trigger();
    QCOMPARE(m_dialogs->printFlags, QList<int>{ 0x80004 });
    QCOMPARE(m_dialogs->messages.size(), before);
    QCOMPARE(QFile::exists(out), accept);
    if (!accept)
        return;
    const QString info = tool(QStringLiteral("pdfinfo"), { out });
    // The newline after the 1 matters: without it, 10 or more pages would match too.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    // The handler chose no page size, so the A4 reported here was set by the program.
    QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
    const QString text = tool(QStringLiteral("pdftotext"), { out, QStringLiteral("-") });
    QVERIFY2(text.contains(QStringLiteral("印刷牧場")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("平均分娩間隔")));
}

// The report's print dialog starts from the printer chosen for the chart, with its copies.
void TestReport::roundFromTheWindow_data()
{
    QTest::addColumn<bool>("chartView");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("saved"); // the save dialog answered
    QTest::newRow("input view") << false << false << true;
    QTest::newRow("chart view") << true << false << true;
    QTest::newRow("row left out") << false << true << true;
    QTest::newRow("save cancelled") << false << false << false;
}

// The item asks for a table, then saves the whole round through the save dialog, against
// the window's target set: the same pages the command line writes of that table.
void TestReport::roundFromTheWindow()
{
    QFETCH(bool, chartView);
    QFETCH(bool, damaged);
    QFETCH(bool, saved);
    // The table is written from the same six herds that the round tests compute with, so both
    // describe one round.
    QList<HerdTableRow> rows = sixHerdRows();
    if (damaged)
        rows[1].herd.clear(); // line 3
    const QString table = m_dir->filePath(QStringLiteral("round.csv"));
    QVERIFY(saveHerdTable(table, rows).ok());
    if (chartView)
        draw();
    // Taken after the optional drawing, which may show messages of its own.
    const qsizetype before = m_dialogs->messages.size();
    const QString out = m_dir->filePath(QStringLiteral("round.pdf"));

    auto *item = m_form->findChild<QAction *>(QStringLiteral("mnuRoundReport"));
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    // Answers are used up in the order the file dialogs open: first the table, then the file to
    // write. With just one answer the save dialog finds none and counts as cancelled, though it is
    // still recorded.
    m_dialogs->answers = saved ? QStringList{ table, out } : QStringList{ table };
    m_dialogs->choiceAnswers = { 0 };
    item->trigger();

    QCOMPARE(m_dialogs->fileDialogs.size(), 2);
    QVERIFY(!m_dialogs->fileDialogs[0].save);
    QCOMPARE(m_dialogs->fileDialogs[0].filter,
        QStringLiteral("牛群一覧 (*.csv)|*.csv|すべてのファイル (*.*)|*.*"));
    QVERIFY(m_dialogs->fileDialogs[1].save);
    QCOMPARE(m_dialogs->fileDialogs[1].filter, QStringLiteral("PDF Files(*.pdf)|*.pdf|All Files(*.*)|*.*"));
    QCOMPARE(m_dialogs->messages.size(), before + (damaged ? 1 : 0));
    if (damaged) {
        QCOMPARE(m_dialogs->messages.last().icon, DialogBackend::Icon::Exclamation);
        QVERIFY2(m_dialogs->messages.last().text.contains(QStringLiteral("3行目は使いません")),
            qPrintable(m_dialogs->messages.last().text));
    }
    QCOMPARE(QFile::exists(out), saved);
    if (!saved)
        return;

    const QString cli = m_dir->filePath(QStringLiteral("cli.pdf"));
    QString err;
    QTextStream errStream(&err);
    ReportRequest request{ cli, { table } };
    // The command line would otherwise use its own target set, and the two reports could differ
    // for that reason alone.
    request.targetSet = m_form->chartInputs().targetSet;
    // A left-out row makes the result 1 although the report is written; the comparison below reads
    // that file in either case.
    QCOMPARE(runBatchReport(request, errStream), damaged ? 1 : 0);
    const auto text = [](const QString &pdf) {
        return tool(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    };
    const QString fromWindow = text(out);
    // Rules out two empty or failed outputs, which would pass the comparison that follows.
    QVERIFY(fromWindow.contains(QStringLiteral("巡回レポート")));
    QCOMPARE(fromWindow, text(cli));
}

// The six herds' table saved, and the round's dialogs scripted: the table to open, `out`
// for a save dialog, `answer` in the round's box, and a print dialog that prints into
// `out`. False when the table could not be saved.
bool TestReport::answerRound(int answer, const QString &out)
{
    const QString table = m_dir->filePath(QStringLiteral("round.csv"));
    if (!saveHerdTable(table, sixHerdRows()).ok())
        return false;
    m_dialogs->answers = { table, out };
    // The answer is the position of a button in the box: 0 saves a PDF, 1 prints, 2 saves the
    // table and 3 cancels.
    m_dialogs->choiceAnswers = { answer };
    m_dialogs->onPrint = [out](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    };
    return true;
}

void TestReport::roundBox_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("written"); // the file the answer makes; empty for none

    // For answers 0 and 2 this is also the name the save dialog must suggest: the table's own
    // name, round, with _巡回 and the matching extension. The printed file's name comes from the
    // script.
    QTest::newRow("PDF") << 0 << "round_巡回.pdf";
    QTest::newRow("print") << 1 << "printed.pdf";
    QTest::newRow("table") << 2 << "round_巡回.csv";
    QTest::newRow("cancel") << 3 << "";
}

// Once the table is read the box asks what to do: the PDF and the table through a save
// dialog that suggests the table's name, the print through the print dialog onto A4 with
// every page, the cancel with nothing.
void TestReport::roundBox()
{
    QFETCH(int, answer);
    QFETCH(QString, written);
    // In the cancel row the name is empty and this is no usable file path. It does no harm, as no
    // save or print dialog opens to take it.
    const QString out = m_dir->filePath(written);
    QVERIFY(answerRound(answer, out));
    m_form->findChild<QAction *>(QStringLiteral("mnuRoundReport"))->trigger();

    QCOMPARE(m_dialogs->choices.size(), 1);
    QCOMPARE(m_dialogs->choices[0].text, QStringLiteral("巡回レポートをどうしますか？"));
    QCOMPARE(m_dialogs->choices[0].buttons,
        (QStringList{ QStringLiteral("PDFとして保存(&S)"), QStringLiteral("印刷(&P)"),
            QStringLiteral("表として保存(&C)"), QStringLiteral("キャンセル") }));
    QCOMPARE(m_dialogs->printFlags.size(), answer == 1 ? 1 : 0);
    const bool saved = answer == 0 || answer == 2;
    // The first dialog asks for the table in every row, so printing and cancelling leave the count
    // at 1.
    QCOMPARE(m_dialogs->fileDialogs.size(), saved ? 2 : 1);
    if (saved)
        QCOMPARE(m_dialogs->fileDialogs[1].fileName, written);
    QStringList files{ QStringLiteral("round.csv") };
    if (!written.isEmpty())
        files.append(written);
    files.sort();
    // Compares the whole directory, hidden files included, so a forgotten temporary file fails the
    // test. Both lists are sorted by name: printed.pdf comes before round.csv, and round.csv
    // before round_巡回.pdf.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    QVERIFY(m_dialogs->messages.isEmpty());

    // Computed here independently from the same herds and the window's target set, to give the
    // expected table bytes and page count.
    const Round round = computeRound(sixHerds(), m_form->chartInputs().targetSet);
    if (answer == 2) {
        QFile csv(out);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // Read in binary and compared byte for byte, so encoding and line ends are covered as well
        // as the values.
        QCOMPARE(csv.readAll(), encodeRoundTable(round, m_form->chartInputs().targetSet));
    } else if (!written.isEmpty()) {
        const QString info = tool(QStringLiteral("pdfinfo"), { out });
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages: +%1\n").arg(roundPageCount(round)))),
            qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
        if (answer == 1)
            QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title: +Velmorquin - 巡回レポート\n"))),
                qPrintable(info));
    }
}

void TestReport::roundCancelled_data()
{
    QTest::addColumn<int>("answer");

    QTest::newRow("PDF") << 0;
    QTest::newRow("print to a file") << 1;
}

// キャンセル in the progress dialog after the first herd: nothing written, no temporary
// left, no message. (A print engine ends a stopped job with what it was given, which
// left the first pages behind.)
void TestReport::roundCancelled()
{
    QFETCH(int, answer);
    const QString out = m_dir->filePath(QStringLiteral("out.pdf"));
    QVERIFY(answerRound(answer, out));
    // Counts that the progress dialog was found and cancelled. If the timer fired when there was
    // no such dialog, the count would stay 0 and the test would fail rather than pass without
    // having stopped anything.
    int cancelled = 0;
    // Runs from the events the drawing lets through after its first herd.
    QTimer::singleShot(0, m_form.get(), [&] {
        auto *progress = m_form->findChild<QProgressDialog *>(QStringLiteral("roundProgress"));
        if (progress) {
            progress->cancel();
            ++cancelled;
        }
    });
    m_form->findChild<QAction *>(QStringLiteral("mnuRoundReport"))->trigger();

    QCOMPARE(cancelled, 1);
    // The input table is the one file allowed to remain, both for the PDF save and for a print
    // into a file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
        QStringList{ QStringLiteral("round.csv") });
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestReport::printStartsFromTheLastChoice()
{
    const Form1Controls &ui = *m_ui;
    draw();
    const QString out = m_dir->filePath(QStringLiteral("chosen.pdf"));
    m_dialogs->onPrint = [out](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        printer.setCopyCount(2);
        return true;
    };
    ui.mnuPicPrint->trigger();
    // Removing the file proves that the chart's print wrote it, and it ensures that the text read
    // at the end comes from the report's print to the same path.
    QVERIFY(QFile::remove(out));

    QString shownFile;
    int shownCopies = 0;
    // This handler reads the printer before anything changes it and then accepts it as it is, so
    // the report goes out with the settings kept from the chart's print.
    m_dialogs->onPrint = [&](QPrinter &printer) {
        shownFile = printer.outputFileName();
        shownCopies = printer.copyCount();
        return true;
    };
    ui.mnuReportPrint->trigger();
    QCOMPARE(shownFile, out);
    QCOMPARE(shownCopies, 2);
    const QString text = tool(QStringLiteral("pdftotext"), { out, QStringLiteral("-") });
    QVERIFY2(text.contains(QStringLiteral("平均分娩間隔")), qPrintable(text));
}

void TestReport::drop_data()
{
    // The object name of the box that receives the drop; an empty name stands for the window
    // itself.
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("chartView");

    QTest::newRow("window, input view") << "" << false;
    QTest::newRow("herd average box") << "Text2_3" << false;
    QTest::newRow("title box") << "Text8" << false;
    QTest::newRow("target box") << "Text1_5" << false;
    QTest::newRow("window, chart view") << "" << true;
    QTest::newRow("title box, chart view") << "Text8" << true;
}

void TestReport::drop()
{
    QFETCH(QString, target);
    QFETCH(bool, chartView);
    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    const QString path = m_dir->filePath(QStringLiteral("dropped.dat"));
    QVERIFY(saveDataFile(path, twoGraphHerd()).ok());
    if (chartView)
        draw();
    const qsizetype before = m_dialogs->messages.size();

    // A line edit can take dropped URLs as text by itself. Sending the drop straight to a box
    // shows that the window deals with it first.
    QWidget *receiver = target.isEmpty() ? static_cast<QWidget *>(&f) : f.findChild<QLineEdit *>(target);
    QVERIFY(receiver);
    const auto mime = filesMime({ path });
    // Qt hands a drop on only to a widget whose drag entered first, as in a real drag.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &enter);
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &event);
    // Lets anything the drop has posted to the event queue run before the results are read.
    QCoreApplication::processEvents();

    // The chart view refuses the drop. All the comparisons that follow expect the window's
    // contents unchanged in that case and the file's contents otherwise.
    QCOMPARE(event.isAccepted(), !chartView);
    const bool loaded = !chartView;
    QCOMPARE(ui.Text8->text() == QStringLiteral("西牧場"), loaded);
    QCOMPARE(ui.Check2->isChecked(), loaded);
    QCOMPARE(ui.Text2[1]->text() == QStringLiteral("330"), loaded);
    QCOMPARE(f.dataFile() == path, loaded);
    // The file's address never ends up as text in a box.
    for (QLineEdit *box : f.findChildren<QLineEdit *>())
        QVERIFY2(!box->text().contains(QStringLiteral("file:")), qPrintable(box->objectName()));
    QVERIFY2(m_dialogs->messages.size() == before, // a good file loads silently
        qPrintable(m_dialogs->messages.isEmpty() ? QString() : m_dialogs->messages.last().text));
}

void TestReport::dragEnter_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("chartView");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("one file") << 1 << false << true;
    // A window holds one data file, so a drag of two is refused as a whole rather than loading one
    // of them.
    QTest::newRow("two files") << 2 << false << false;
    QTest::newRow("chart view") << 1 << true << false;
}

void TestReport::dragEnter()
{
    QFETCH(int, files);
    QFETCH(bool, chartView);
    QFETCH(bool, accepted);
    if (chartView)
        draw();
    QStringList paths;
    // The files are not created: whether a drag is accepted depends on the number of files and the
    // view, and reading waits for the drop.
    for (int i = 0; i < files; ++i)
        paths.append(m_dir->filePath(QStringLiteral("f%1.dat").arg(i)));
    const auto mime = filesMime(paths);
    for (QWidget *receiver : { static_cast<QWidget *>(m_form.get()), static_cast<QWidget *>(m_ui->Text3) }) {
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        // Starts out refused, so an accepted event shows that a handler took it and is not just
        // the event's initial state.
        event.setAccepted(false);
        QApplication::sendEvent(receiver, &event);
        QCOMPARE(event.isAccepted(), accepted);
    }
}

void TestReport::droppedBadFileGivesTheLoadMessage()
{
    const Form1Controls &ui = *m_ui;
    const QString bad = m_dir->filePath(QStringLiteral("short.dat"));
    // The first 20 lines of a valid data file, so that loading fails part-way.
    writeAll(bad, firstLines(fixture("datafile-startup.dat"), 20));

    m_dialogs->answers = QStringList{ bad };
    ui.mnuAveOpen->trigger();
    QCOMPARE(m_dialogs->messages.size(), 1);
    // Copied, not referenced, because the list grows with the second message and may move its
    // elements.
    const ScriptedDialogs::Message fromMenu = m_dialogs->messages.first();

    const auto mime = filesMime({ bad });
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ui.Text2[2], &enter);
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ui.Text2[2], &event);
    QCoreApplication::processEvents();
    // The menu's message is the reference, so the drop must add exactly one more, with the same
    // text and icon.
    QCOMPARE(m_dialogs->messages.size(), 2);
    QCOMPARE(m_dialogs->messages.last().text, fromMenu.text);
    QCOMPARE(m_dialogs->messages.last().icon, fromMenu.icon);
    // The startup title is still there after both attempts, so a file that fails part-way leaves
    // the boxes as they were.
    QCOMPARE(ui.Text8->text(), QStringLiteral("年間管理情報")); // nothing changed
}

void TestReport::accessibleNames_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");

    QTest::newRow("target") << "Text1_1"
                            << "平均搾乳日数 目標数値";
    // The number in the object name is the item, not the screen row: Text2_0 belongs to item 0,
    // which is shown last.
    QTest::newRow("herd average, last row") << "Text2_0"
                                            << "未経産牛初回受精平均月齢 牛群平均値";
    QTest::newRow("graph 2") << "Text7_6"
                             << "受胎までに要した平均受精回数 グラフ2";
    QTest::newRow("title") << "Text8"
                           << "タイトル";
    QTest::newRow("legend 1") << "Text3"
                              << "グラフ1の説明";
    QTest::newRow("legend 2") << "Text4"
                              << "グラフ2の説明";
    QTest::newRow("value labels on") << "Option1"
                                     << "数値ラベル 表示";
    QTest::newRow("value labels off") << "Option2"
                                      << "数値ラベル 非表示";
    QTest::newRow("item labels on") << "Option3"
                                    << "項目ラベル 表示";
    QTest::newRow("item labels off") << "Option4"
                                     << "項目ラベル 非表示";
    QTest::newRow("graph 2 box") << "Check2"
                                 << "グラフを2本描く";
    QTest::newRow("draw button") << "Command2"
                                 << "次へ >>";
}

void TestReport::accessibleNames()
{
    QFETCH(QString, object);
    QFETCH(QString, name);
    auto *widget = m_form->findChild<QWidget *>(object);
    QVERIFY(widget);
    // Asks for the name through the interface that a screen reader uses, which covers names set by
    // hand as well as those Qt takes from a caption.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), name);
}

void TestReport::everyValueBoxHasItsOwnName()
{
    // A set keeps one copy of equal names. Three groups of 8 boxes must therefore leave 24
    // entries, and any two boxes sharing a name would lower the count.
    QSet<QString> names;
    for (const auto *boxes : { &m_ui->Text1, &m_ui->Text2, &m_ui->Text7 }) {
        for (QLineEdit *box : *boxes) {
            const QString name = QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), qPrintable(box->objectName()));
            names.insert(name);
        }
    }
    QCOMPARE(names.size(), 3 * kItemCount);

    // The button is read by its caption in either view.
    draw();
    // The button's caption changes with the view, and a fixed accessible name would still announce
    // the step forward here.
    QCOMPARE(QAccessible::queryAccessibleInterface(m_ui->Command2)->text(QAccessible::Name),
        QStringLiteral("<< 戻る"));
}

// The notes under a table and on the cover: with a higher-is-better item in the set the
// marks read both ways.
void TestReport::markNotes_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<bool>("higher");
    QTest::addColumn<QString>("note");
    const int twice = int(ItemMark::BeyondTwice);
    const int intervention = int(ItemMark::AboveIntervention);
    const int lower = int(ItemMark::BelowLower);
    QTest::newRow("▲") << twice << false << "▲：目標数値の2倍を超えている項目";
    QTest::newRow("▲ with a higher item")
        << twice << true << "▲：目標数値の2倍を超える、または半分を下回る項目";
    QTest::newRow("△") << intervention << false << "△：要注意水準を超えている項目";
    QTest::newRow("△ with a higher item")
        << intervention << true << "△：要注意水準を超える、または下回る項目";
    // The note for the lower limit has no second reading, so its wording stays the same with a
    // higher-is-better item in the set.
    QTest::newRow("▽ with a higher item") << lower << true << "▽：下限を下回っている項目";
}

void TestReport::markNotes()
{
    QFETCH(int, mark);
    QFETCH(bool, higher);
    QFETCH(QString, note);
    QCOMPARE(markNote(ItemMark(mark), higher), note);
    // Comparing with the flag checks both directions: the sentence must be there with a
    // higher-is-better item and must be missing without one.
    QCOMPARE(coverNote(higher).contains(QStringLiteral("「高いほど良い」項目は上がれば良化")), higher);
    QCOMPARE(coverNote(higher).contains(QStringLiteral("または半分を下回る")), higher);
}

// Supplies main() with the application object that the widgets need. The moc output has to be
// included below it because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_MAIN(TestReport)
#include "test_report.moc"
