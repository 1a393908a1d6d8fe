#include "chart/paintersurface.h"
#include "chart/radarchart.h"
#include "items/twips.h"
#include "report/report.h"
#include "report/round.h"
#include "report/roundreport.h"
#include "shell/dialogs.h"
#include "shell/printing.h"
#include "shell/programprinter.h"
#include "support/roundherds.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"
#include "support/tooloutput.h"

#include <QDate>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

using namespace velmorquin;

namespace {

// The picture: 7140 twips square outside, 7080 inside the border.
const QSizeF kOuterTwips(7140, 7140);
constexpr double kInnerTwips = 7080;
// pdftoppm renders the pages at this resolution, so page pixels are screen pixels.
constexpr int kRenderDpi = 96;

// The picture's inner size at `screenDpi` in logical pixels, as an image of that
// device pixel ratio gives it.
QSizeF innerSize(double screenDpi, qreal pixelRatio)
{
    const int side = twipsToPx(kInnerTwips, screenDpi);
    QImage image(QSize(side, side) * pixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    return image.deviceIndependentSize();
}

// Paints the picture grey with a black square half an inch wide two inches from its
// top-left corner, so that both its extent and its offset can be found on the page.
PicturePainter markedPicture(QSizeF logical, double screenDpi)
{
    return [logical, screenDpi](QPainter &painter) {
        painter.fillRect(QRectF(QPointF(0, 0), logical), QColor(192, 192, 192));
        const double inch = screenDpi;
        painter.fillRect(QRectF(2 * inch, 2 * inch, inch / 2, inch / 2), Qt::black);
    };
}

const QSizeF kLogical(472, 472);

ChartInputs chartInputs()
{
    ChartInputs in = ChartInputs::startupDefaults();
    in.dataSets[0].values[3] = QStringLiteral("420");
    return in;
}

// A PDF printer with a custom page in points and equal margins all round.
void setUpPdf(QPrinter &printer, const QString &path, QSizeF pagePoints, double marginPoints)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(QPageLayout(
        QPageSize(pagePoints, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
        QMarginsF(marginPoints, marginPoints, marginPoints, marginPoints), QPageLayout::Point));
}

int pageCount(const QString &pdf)
{
    const QString info = tool(QStringLiteral("pdfinfo"), { pdf }, 30000);
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
              .match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QImage renderPage(const QString &pdf)
{
    const QString prefix = pdf + QStringLiteral("-page");
    tool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QString::number(kRenderDpi), QStringLiteral("-png"),
            QStringLiteral("-singlefile"), pdf, prefix },
        30000);
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

QRect boundsWhere(const QImage &image, const std::function<bool(QRgb)> &test)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (test(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

bool notWhite(QRgb c)
{
    return qRed(c) < 240 || qGreen(c) < 240 || qBlue(c) < 240;
}

bool dark(QRgb c)
{
    return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80;
}

// Edges of a drawn image may be blended into the next page pixel.
bool closeTo(const QRect &actual, const QRect &expected)
{
    return std::abs(actual.left() - expected.left()) <= 1 && std::abs(actual.top() - expected.top()) <= 1
        && std::abs(actual.right() - expected.right()) <= 1
        && std::abs(actual.bottom() - expected.bottom()) <= 1;
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

// Accepts the print dialog with the printer pointed at a letter-sized PDF file.
std::function<bool(QPrinter &)> printToPdf(const QString &path)
{
    return [path](QPrinter &printer) {
        setUpPdf(printer, path, QSizeF(612, 792), 36);
        return true;
    };
}

// Accepts the print dialog with the printer pointed at an A4 PDF file, at `resolution`
// unless it is 0; the page and margins the same whichever print comes first.
std::function<bool(QPrinter &)> printToA4Pdf(const QString &path, int resolution)
{
    return [path, resolution](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageLayout(QPageLayout(
            QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36), QPageLayout::Point));
        if (resolution > 0)
            printer.setResolution(resolution);
        return true;
    };
}

ReportPage reportPage()
{
    ChartInputs in = chartInputs();
    in.title = QStringLiteral("印刷牧場");
    return { in, QStringLiteral("herd.dat") };
}

const QDate kReportDate(2026, 12, 20);

// What is missing from a report's page rendered at kRenderDpi: its heading and its date
// line, dark text in their bands, or the chart, drawn well inside its frame. Empty when
// the page is whole. The bands are the page's own, in millimetres from its corner.
QString missingFromReport(const QImage &page)
{
    const auto band = [&page](double x, double y, double w, double h) {
        const double perMm = kRenderDpi / 25.4;
        return page.copy(QRectF(x * perMm, y * perMm, w * perMm, h * perMm).toRect());
    };
    QStringList missing;
    if (boundsWhere(band(20, 14, 170, 10), dark).isEmpty())
        missing << QStringLiteral("heading");
    if (boundsWhere(band(20, 32, 170, 6), dark).isEmpty())
        missing << QStringLiteral("date");
    // The frame is 120 mm square from (45, 40); the chart fills most of it.
    const QImage inside = band(48, 43, 114, 114);
    const QRect chart = boundsWhere(inside, notWhite);
    if (chart.width() < inside.width() / 2 || chart.height() < inside.height() / 2)
        missing << QStringLiteral("chart (%1)").arg(describe(chart));
    return missing.join(QStringLiteral(", "));
}

enum class Command { Chart, Report };

} // namespace

Q_DECLARE_METATYPE(QList<Command>)

class TestPrinting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void origin_data();
    void origin();
    void imageRect_data();
    void imageRect();
    void placementOnPage_data();
    void placementOnPage();
    void chartOnPage();
    void printCommand_data();
    void printCommand();
    void eachPrintIsOneDocument();
    void nextDialogStartsFromTheLastChoice();
    void printsInTurn_data();
    void printsInTurn();
    void cupsQueue();
    void cupsSquare();
    void cupsReport();

private:
    std::optional<ScriptedDialogs> m_dialogs;
};

void TestPrinting::init()
{
    m_dialogs.emplace();
}

void TestPrinting::cleanup()
{
    m_dialogs.reset();
}

void TestPrinting::origin_data()
{
    QTest::addColumn<QSizeF>("printable");
    QTest::addColumn<QPointF>("origin");

    QTest::newRow("3 in wider, 5 in taller")
        << QSizeF(7140 + 3 * 1440, 7140 + 5 * 1440) << QPointF(2160, 3600);
    QTest::newRow("exact fit") << QSizeF(7140, 7140) << QPointF(0, 0);
    QTest::newRow("smaller page") << QSizeF(3600, 5040) << QPointF(-1770, -1050);
    QTest::newRow("odd difference halves") << QSizeF(7141, 7143) << QPointF(0.5, 1.5);
    // Letter at 600 dpi less a quarter inch all round: 4800 x 6300 pixels.
    QTest::newRow("letter") << QSizeF(11520, 15120) << QPointF(2190, 3990);
    // Single precision: half of 16777217 - 7140 is not representable and rounds.
    QTest::newRow("single precision") << QSizeF(16777217.0 + 7140, 7140) << QPointF(8388608, 0);
}

void TestPrinting::origin()
{
    QFETCH(QSizeF, printable);
    QFETCH(QPointF, origin);
    QCOMPARE(printOrigin(printable, kOuterTwips), origin);
}

void TestPrinting::imageRect_data()
{
    QTest::addColumn<QPointF>("origin");
    QTest::addColumn<QSizeF>("imagePx");
    QTest::addColumn<double>("screenDpi");
    QTest::addColumn<double>("printerDpi");
    QTest::addColumn<QRectF>("rect");

    QTest::newRow("96 dpi screen, 1200 dpi printer")
        << QPointF(2160, 3600) << QSizeF(472, 472) << 96.0 << 1200.0 << QRectF(1800, 3000, 5900, 5900);
    QTest::newRow("printer at screen resolution")
        << QPointF(2160, 3600) << QSizeF(472, 472) << 96.0 << 96.0 << QRectF(144, 240, 472, 472);
    QTest::newRow("144 dpi screen") << QPointF(0, 0) << QSizeF(708, 708) << 144.0 << 600.0
                                    << QRectF(0, 0, 2950, 2950);
    QTest::newRow("negative origin") << QPointF(-1770, -1050) << QSizeF(472, 472) << 96.0 << 300.0
                                     << QRectF(-368.75, -218.75, 1475, 1475);
}

void TestPrinting::imageRect()
{
    QFETCH(QPointF, origin);
    QFETCH(QSizeF, imagePx);
    QFETCH(double, screenDpi);
    QFETCH(double, printerDpi);
    QFETCH(QRectF, rect);
    QCOMPARE(printedImageRect(origin, imagePx, screenDpi, printerDpi), rect);
}

void TestPrinting::placementOnPage_data()
{
    QTest::addColumn<QSizeF>("pagePoints");
    QTest::addColumn<double>("marginPoints");
    QTest::addColumn<int>("printerDpi");
    QTest::addColumn<double>("screenDpi");
    QTest::addColumn<qreal>("pixelRatio");
    // Where the whole image lies on the page, in page pixels at 96 dpi.
    QTest::addColumn<QRect>("image");

    // Printable 573 x 717 pt = 11460 x 14340 twips: 3 in wider and 5 in taller than
    // the picture, so the image starts 1.5 in and 2.5 in into the printable area.
    const QSizeF large(573 + 72, 717 + 72);
    const QRect centred(48 + 144, 48 + 240, 472, 472);
    QTest::newRow("3 in wider, 5 in taller") << large << 36.0 << 1200 << 96.0 << 1.0 << centred;
    QTest::newRow("printer at 300 dpi") << large << 36.0 << 300 << 96.0 << 1.0 << centred;
    QTest::newRow("screen at 144 dpi") << large << 36.0 << 1200 << 144.0 << 1.0 << centred;
    QTest::newRow("device pixel ratio 2") << large << 36.0 << 1200 << 96.0 << 2.0 << centred;
    // Printable 2.5 x 3.5 in: x = -1770 and y = -1050 twips, cut off at the margins.
    QTest::newRow("page smaller than picture")
        << QSizeF(216, 288) << 18.0 << 1200 << 96.0 << 1.0 << QRect(24 - 118, 24 - 70, 472, 472);
    // Printable 3.5 x 8.5 in: only x is negative.
    QTest::newRow("page narrower than picture")
        << QSizeF(288, 648) << 18.0 << 1200 << 96.0 << 1.0 << QRect(24 - 70, 24 + 170, 472, 472);
}

void TestPrinting::placementOnPage()
{
    QFETCH(QSizeF, pagePoints);
    QFETCH(double, marginPoints);
    QFETCH(int, printerDpi);
    QFETCH(double, screenDpi);
    QFETCH(qreal, pixelRatio);
    QFETCH(QRect, image);
    if (!havePoppler())
        QSKIP("pdftoppm and pdfinfo (poppler-utils) are needed");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, pdf, pagePoints, marginPoints);
    printer.setResolution(printerDpi);
    QCOMPARE(printer.resolution(), printerDpi);

    const QSizeF logical = innerSize(screenDpi, pixelRatio);
    const PrintResult result = printPicture(printer, QStringLiteral("placement"), logical, kOuterTwips,
        screenDpi, markedPicture(logical, screenDpi));
    QCOMPARE(result.outcome, PrintResult::Done);
    QCOMPARE(pageCount(pdf), 1);

    const QImage page = renderPage(pdf);
    const int margin = int(marginPoints * kRenderDpi / 72);
    const QRect printable = QRect(QPoint(0, 0), page.size()).adjusted(margin, margin, -margin, -margin);
    QCOMPARE(page.size(), (pagePoints * kRenderDpi / 72).toSize());

    const QRect visible = boundsWhere(page, notWhite);
    QVERIFY2(closeTo(visible, image & printable), qPrintable(describe(visible)));
    const QRect marker = boundsWhere(page, dark);
    const QRect expectedMarker(
        image.topLeft() + QPoint(2 * kRenderDpi, 2 * kRenderDpi), QSize(kRenderDpi / 2, kRenderDpi / 2));
    QVERIFY2(closeTo(marker, expectedMarker), qPrintable(describe(marker)));
}

void TestPrinting::chartOnPage()
{
    if (!havePoppler() || QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdfimages, pdftotext and pdftoppm (poppler-utils) are needed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, pdf, QSizeF(573 + 72, 717 + 72), 36);
    const ChartInputs in = chartInputs();
    QCOMPARE(printPicture(
                 printer, printJobName(in.title), kLogical, kOuterTwips, 96, chartPainter(in, kLogical, 96))
                 .outcome,
        PrintResult::Done);

    // Vectors and text, no picture of the chart: pdfimages lists only its two header lines.
    const QString images = tool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf }, 30000);
    QCOMPARE(images.trimmed().split(QLatin1Char('\n')).size(), 2);
    const QString text = tool(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") }, 30000);
    QVERIFY2(text.contains(in.title), qPrintable(text));
    // The value labels are text too, not outlines.
    QVERIFY2(text.contains(QStringLiteral("420")), qPrintable(text));

    // Everything drawn lies inside the square the image print covered, 472 page pixels at
    // 96 dpi from (192, 288), and reaches close to its edges as the chart does.
    const QRect square(192, 288, 472, 472);
    const QRect drawn = boundsWhere(renderPage(pdf), notWhite);
    QVERIFY2(square.contains(drawn), qPrintable(describe(drawn)));
    QVERIFY2(drawn.width() > square.width() * 3 / 4, qPrintable(describe(drawn)));
}

void TestPrinting::printCommand_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("unwritable");
    QTest::addColumn<int>("outcome");

    QTest::newRow("printed") << true << false << int(PrintResult::Done);
    QTest::newRow("dialog cancelled") << false << false << int(PrintResult::Cancelled);
    QTest::newRow("printer cannot be opened") << true << true << int(PrintResult::Failed);
}

void TestPrinting::printCommand()
{
    QFETCH(bool, accept);
    QFETCH(bool, unwritable);
    QFETCH(int, outcome);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString blocked
        = unwritablePath(dir.filePath(QStringLiteral("file")), QStringLiteral("chart.pdf"), {});
    const QString output = unwritable ? blocked : dir.filePath(QStringLiteral("chart.pdf"));
    if (accept)
        m_dialogs->onPrint = printToPdf(output);

    CommonDialog dialog;
    ProgramPrinter printer;
    const PrintResult result = printChart(dialog, printer, chartInputs(), kLogical, kOuterTwips, 96);
    QCOMPARE(int(result.outcome), outcome);
    if (outcome == PrintResult::Failed)
        QCOMPARE(result.error, QStringLiteral("「%1」で印刷を始められませんでした。").arg(output));
    else
        QVERIFY(result.error.isEmpty());
    QCOMPARE(m_dialogs->printFlags, QList<int>{ 0x80004 });
    QCOMPARE(dialog.Flags, 0x80004);
    QCOMPARE(QFile::exists(output), outcome == PrintResult::Done);
}

void TestPrinting::eachPrintIsOneDocument()
{
    if (!havePoppler())
        QSKIP("pdfinfo (poppler-utils) is needed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CommonDialog dialog;
    ProgramPrinter printer;
    const ChartInputs chart = chartInputs();
    const QStringList outputs{ dir.filePath(QStringLiteral("first.pdf")),
        dir.filePath(QStringLiteral("second.pdf")) };
    for (const QString &output : outputs) {
        m_dialogs->onPrint = printToPdf(output);
        QCOMPARE(printChart(dialog, printer, chart, kLogical, kOuterTwips, 96).outcome, PrintResult::Done);
    }
    for (const QString &output : outputs)
        QCOMPARE(pageCount(output), 1);
}

// What a print dialog shows preselected.
struct PrinterChoice
{
    QString outputFile;
    int copies = 0;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF pagePoints;

    explicit PrinterChoice(const QPrinter &printer)
        : outputFile(printer.outputFileName())
        , copies(printer.copyCount())
        , orientation(printer.pageLayout().orientation())
        , pagePoints(printer.pageLayout().pageSize().size(QPageSize::Point))
    { }
    friend bool operator==(const PrinterChoice &, const PrinterChoice &) = default;
};

void TestPrinting::nextDialogStartsFromTheLastChoice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("chosen.pdf"));
    ProgramPrinter printer;
    CommonDialog dialog;
    const ChartInputs chart = chartInputs();

    std::optional<PrinterChoice> firstShown;
    std::optional<PrinterChoice> chosen;
    m_dialogs->onPrint = [&](QPrinter &p) {
        firstShown.emplace(p);
        setUpPdf(p, output, QSizeF(420, 595), 18);
        p.setCopyCount(2);
        p.setPageOrientation(QPageLayout::Landscape);
        chosen.emplace(p);
        return true;
    };
    QCOMPARE(printChart(dialog, printer, chart, kLogical, kOuterTwips, 96).outcome, PrintResult::Done);
    QVERIFY(firstShown && chosen);
    // The first dialog started from the system's printer, not from a file.
    QVERIFY(firstShown->outputFile.isEmpty());
    QVERIFY(QFile::remove(output));

    // A cancelled dialog in between changes nothing.
    m_dialogs->onPrint = nullptr;
    QCOMPARE(printChart(dialog, printer, chart, kLogical, kOuterTwips, 96).outcome, PrintResult::Cancelled);

    std::optional<PrinterChoice> secondShown;
    m_dialogs->onPrint = [&](QPrinter &p) {
        secondShown.emplace(p);
        return true;
    };
    QCOMPARE(printChart(dialog, printer, chart, kLogical, kOuterTwips, 96).outcome, PrintResult::Done);
    QVERIFY(secondShown);
    QCOMPARE(secondShown->outputFile, output);
    QCOMPARE(secondShown->copies, 2);
    QCOMPARE(secondShown->orientation, QPageLayout::Landscape);
    QVERIFY(*secondShown == *chosen);
    // And the second page went where the first choice pointed.
    QVERIFY(QFile::exists(output));
}

void TestPrinting::printsInTurn_data()
{
    QTest::addColumn<QList<Command>>("commands");
    QTest::addColumn<int>("resolution");

    using enum Command;
    QTest::newRow("report after chart") << QList<Command>{ Chart, Report } << 0;
    QTest::newRow("report after chart, 300 dpi") << QList<Command>{ Chart, Report } << 300;
    QTest::newRow("chart after report") << QList<Command>{ Report, Chart } << 0;
    QTest::newRow("report after report") << QList<Command>{ Report, Report } << 0;
    QTest::newRow("chart, report, chart") << QList<Command>{ Chart, Report, Chart } << 600;
}

// Each print on the program's printer gives the page it gives as the run's first print,
// whatever was printed on that printer before it.
void TestPrinting::printsInTurn()
{
    QFETCH(QList<Command>, commands);
    QFETCH(int, resolution);
    if (!havePoppler() || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext, pdftoppm and pdfinfo (poppler-utils) are needed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CommonDialog dialog;
    const ReportPage page = reportPage();
    const auto print = [&](ProgramPrinter &printer, Command command, const QString &pdf) {
        m_dialogs->onPrint = printToA4Pdf(pdf, resolution);
        return command == Command::Chart ? printChart(dialog, printer, page.inputs, kLogical, kOuterTwips, 96)
                                         : printReport(dialog, printer, page, kReportDate);
    };

    ProgramPrinter kept;
    for (qsizetype n = 0; n < commands.size(); ++n) {
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(n));
        const QString first = dir.filePath(QStringLiteral("%1-first.pdf").arg(n));
        QCOMPARE(print(kept, commands[n], pdf).outcome, PrintResult::Done);
        ProgramPrinter fresh;
        QCOMPARE(print(fresh, commands[n], first).outcome, PrintResult::Done);
        QCOMPARE(pageCount(pdf), 1);

        const QImage shown = renderPage(pdf);
        QVERIFY(!shown.isNull());
        if (commands[n] == Command::Report) {
            const QString text = tool(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") }, 30000);
            QVERIFY2(text.contains(page.inputs.title), qPrintable(text));
            const QString missing = missingFromReport(shown);
            QVERIFY2(
                missing.isEmpty(), qPrintable(QStringLiteral("print %1 lacks %2").arg(n + 1).arg(missing)));
        }
        QVERIFY2(shown == renderPage(first), qPrintable(QStringLiteral("print %1 differs").arg(n + 1)));
    }
}

// Run by the print-queue script with two queues, the first the server's default: the
// first print starts on the default and chooses the other queue; the second print
// starts on the queue chosen before and goes there as well. Each chart carries its own
// title, which names its job. A third page, the grey picture, goes through the same
// placement onto the kept queue, for cupsSquare to find, a fourth, the report
// printed after them, for cupsReport, and a fifth, a round; a second round, stopped
// part-way, sends nothing.
void TestPrinting::cupsQueue()
{
    const QString defaultQueue = qEnvironmentVariable("VELMORQUIN_PRINT_QUEUE");
    const QString otherQueue = qEnvironmentVariable("VELMORQUIN_PRINT_OTHER_QUEUE");
    if (defaultQueue.isEmpty() || otherQueue.isEmpty())
        QSKIP("VELMORQUIN_PRINT_QUEUE and VELMORQUIN_PRINT_OTHER_QUEUE name no print queues");
    const QString title = qEnvironmentVariable("VELMORQUIN_PRINT_TITLE", QStringLiteral("velmorquin-chart"));

    ProgramPrinter printer;
    CommonDialog dialog;
    QStringList shownOn;
    m_dialogs->onPrint = [&](QPrinter &p) {
        shownOn.append(p.printerName());
        if (shownOn.size() == 1)
            p.setPrinterName(otherQueue);
        return true;
    };
    for (int i = 1; i <= 2; ++i) {
        ChartInputs in = chartInputs();
        in.title = QStringLiteral("%1-%2").arg(title).arg(i);
        const PrintResult result = printChart(dialog, printer, in, kLogical, kOuterTwips, 96);
        QVERIFY2(result.outcome == PrintResult::Done, qPrintable(result.error));
    }
    QCOMPARE(shownOn, (QStringList{ defaultQueue, otherQueue }));
    QCOMPARE(printer.printer().outputFormat(), QPrinter::NativeFormat);
    const PrintResult square = printPicture(printer.printer(), printJobName(title + QStringLiteral("-3")),
        kLogical, kOuterTwips, 96, markedPicture(kLogical, 96));
    QVERIFY2(square.outcome == PrintResult::Done, qPrintable(square.error));

    m_dialogs->onPrint = [&](QPrinter &p) {
        shownOn.append(p.printerName());
        return true;
    };
    ReportPage page = reportPage();
    page.inputs.title = title + QStringLiteral("-4");
    const PrintResult report = printReport(dialog, printer, page, kReportDate);
    QVERIFY2(report.outcome == PrintResult::Done, qPrintable(report.error));
    QCOMPARE(shownOn.last(), otherQueue);

    // The round goes out as one job of every page; one stopped after its first herd must
    // not reach the queue at all.
    const Round round = computeRound(sixHerds(), levelSet());
    const PrintResult whole = printRound(dialog, printer, round, levelSet(), kReportDate, {});
    QVERIFY2(whole.outcome == PrintResult::Done, qPrintable(whole.error));
    const PrintResult stopped = printRound(dialog, printer, round, levelSet(), kReportDate,
        [](qsizetype drawn, qsizetype) { return drawn < 1; });
    QCOMPARE(stopped.outcome, PrintResult::Cancelled);
    qInfo("round of %d pages", int(roundPagePlan(round).size()));
}

// Run by the print-queue script on the third page that came out of the queue: the grey
// picture covers, to the point, the rectangle that the image print gives on the
// queue's page.
void TestPrinting::cupsSquare()
{
    const QString queue = qEnvironmentVariable("VELMORQUIN_PRINT_OTHER_QUEUE");
    const QString pdf = qEnvironmentVariable("VELMORQUIN_PRINTED_PDF");
    if (queue.isEmpty() || pdf.isEmpty())
        QSKIP("VELMORQUIN_PRINT_OTHER_QUEUE and VELMORQUIN_PRINTED_PDF name no queue and page");
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue);
    const int resolution = printer.resolution();
    const QRect printable = printer.pageLayout().paintRectPixels(resolution);
    const QSizeF printableTwips(
        pxToTwips(printable.width(), resolution), pxToTwips(printable.height(), resolution));
    // In points, which a page rendered at 72 dpi has as its pixels.
    const QRectF rect = printedImageRect(printOrigin(printableTwips, kOuterTwips), kLogical, 96, 72)
                            .translated(QPointF(printable.topLeft()) * 72.0 / resolution);

    const QString prefix = pdf + QStringLiteral("-72");
    tool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
            pdf, prefix },
        30000);
    const QImage page = QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!page.isNull());
    QFile::remove(prefix + QStringLiteral(".png"));
    const QRect grey = boundsWhere(page, notWhite);
    const QString seen = describe(grey)
        + QStringLiteral(" for %1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    QVERIFY2(std::abs(grey.left() - rect.left()) <= 1 && std::abs(grey.top() - rect.top()) <= 1
            && std::abs(grey.right() + 1 - rect.right()) <= 1
            && std::abs(grey.bottom() + 1 - rect.bottom()) <= 1,
        qPrintable(seen));
    qInfo("square at %s", qPrintable(seen));
}

// Run by the print-queue script on the fourth page that came out of the queue: the
// report printed after the charts is whole.
void TestPrinting::cupsReport()
{
    const QString pdf = qEnvironmentVariable("VELMORQUIN_PRINTED_PDF");
    if (pdf.isEmpty())
        QSKIP("VELMORQUIN_PRINTED_PDF names no page");
    const QImage page = renderPage(pdf);
    QVERIFY(!page.isNull());
    QFile::remove(pdf + QStringLiteral("-page.png"));
    const QString missing = missingFromReport(page);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("the report lacks ") + missing));
    qInfo("report whole, %dx%d", page.width(), page.height());
}

QTEST_MAIN(TestPrinting)
#include "test_printing.moc"
