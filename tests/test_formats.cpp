/*
 * Checks the chart's four file formats, bmp, png, svg and pdf: how a name selects one, what each
 * format's row holds, and what the written bytes contain when they are read back. sampleInputs
 * supplies the usual chart, renderImage draws it as pixels, and readSvg reduces an SVG to its
 * element names and texts. Vector output is judged by rendering it again or by running the poppler
 * tools on a temporary file, and that part is skipped where the tool looked for is not found. The
 * tests that save through the chart view or the program work in the window, folder and scripted
 * dialogs of WindowTest.
 */
#include "chart/paintersurface.h"
#include "chart/radarchart.h"
#include "files/chartformats.h"
#include "files/datafile.h"
#include "support/testfiles.h"
#include "support/tooloutput.h"
#include "support/windowtest.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace velmorquin;

namespace {

// Several expected numbers below depend on this size: the centre at 236, the radius of 118 px, and
// the page of 354 points, which is 472 * 72 / 96. Change them together.
constexpr QSize kPicture(472, 472);

ChartInputs sampleInputs()
{
    ChartInputs in = ChartInputs::startupDefaults();
    in.title = QStringLiteral("北の牧場");
    in.dataSets[0].legend = QStringLiteral("2026年");
    return in;
}

QImage renderImage(const ChartInputs &in)
{
    RasterSurface surface(kPicture);
    RadarChart chart;
    chart.DrawChart(surface, in, {});
    // The deep copy shares no pixels with the surface, which is destroyed on return.
    return surface.image().copy();
}

// What a reader of an SVG file finds in it: a fault when it is not well-formed.
struct SvgContent
{
    QString error;
    QStringList elements;
    QString desc;
    QString texts; // of every text element, in order
};

SvgContent readSvg(const QByteArray &svg)
{
    SvgContent content;
    QXmlStreamReader reader(svg);
    // Points at the text being collected, or is null while the reader is outside desc and text
    // elements.
    QString *into = nullptr;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            content.elements.append(reader.name().toString());
            // A child element also redirects the target, so only characters that stand directly in
            // a desc or text element are collected.
            into = reader.name() == QLatin1String("desc") ? &content.desc
                : reader.name() == QLatin1String("text")  ? &content.texts
                                                          : nullptr;
            break;
        case QXmlStreamReader::EndElement:
            into = nullptr;
            break;
        case QXmlStreamReader::Characters:
            // The parser may deliver one text in several pieces, hence the appending. Texts of
            // successive text elements run together without a separator.
            if (into)
                *into += reader.text();
            break;
        default:
            break;
        }
    }
    // A fault in the XML also ends the loop, because atEnd() then returns true. What was collected
    // before the fault stays in the result, so callers check error first.
    if (reader.hasError())
        content.error = reader.errorString();
    return content;
}

// A herd whose chart the export can draw, with the given title and legend.
DataFileContent herdTitled(const QString &title, const QString &legend)
{
    DataFileContent herd = ChartInputs::startupDefaults();
    herd.title = title;
    herd.dataSets[0].legend = legend;
    return herd;
}

} // namespace

class TestFormats : public WindowTest
{
    Q_OBJECT

private slots:
    // Runs after each data row, also after those that opened no window, so closeWindow has to cope
    // with that.
    void cleanup() { closeWindow(); }

    void formatFromName_data();
    void formatFromName();
    void formatRows_data();
    void formatRows();
    void pngHoldsTheImage();
    void svgIsVectors();
    void pdfIsVectors();
    void svgHoldsUserTextAsText_data();
    void svgHoldsUserTextAsText();
    void metadataTitleIsTheFirstLine_data();
    void metadataTitleIsTheFirstLine();
};

void TestFormats::formatFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format"); // -1: none

    QTest::newRow("bmp") << "herd.bmp" << int(ChartFormat::Bmp);
    QTest::newRow("upper png") << "herd.PNG" << int(ChartFormat::Png);
    // A bare format word counts as well as a file name's suffix, while "herd" below, which is
    // neither, gives no format.
    QTest::newRow("svg word") << "svg" << int(ChartFormat::Svg);
    QTest::newRow("pdf in folder") << "out.d/herd.pdf" << int(ChartFormat::Pdf);
    QTest::newRow("jpeg") << "herd.jpg" << -1;
    QTest::newRow("no suffix") << "herd" << -1;
}

void TestFormats::formatFromName()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    const auto found = chartFormatFromName(name);
    // An absent format is mapped to -1, so one int column can hold both outcomes.
    QCOMPARE(found ? int(*found) : -1, format);
}

void TestFormats::formatRows_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QByteArray>("magic");
    QTest::addColumn<bool>("fromImage"); // written from the persistent image, not drawn again

    QTest::newRow("bmp") << int(ChartFormat::Bmp) << "bmp"
                         << "BMP Files(*.bmp)|*.bmp|All Files(*.*)|*.*" << QByteArray("BM") << true;
    // The hex escape ends at P, which is no hex digit, so the bytes are 0x89 and then the three
    // letters.
    QTest::newRow("png") << int(ChartFormat::Png) << "png"
                         << "PNG Files(*.png)|*.png|All Files(*.*)|*.*" << QByteArray("\x89PNG") << true;
    QTest::newRow("svg") << int(ChartFormat::Svg) << "svg"
                         << "SVG Files(*.svg)|*.svg|All Files(*.*)|*.*" << QByteArray("<?xml") << false;
    QTest::newRow("pdf") << int(ChartFormat::Pdf) << "pdf"
                         << "PDF Files(*.pdf)|*.pdf|All Files(*.*)|*.*" << QByteArray("%PDF-") << false;
}

// Each row's suffix, filter and writer belong to its own format, and every caller
// names the formats in the same order.
void TestFormats::formatRows()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    QFETCH(QString, filter);
    QFETCH(QByteArray, magic);
    QFETCH(bool, fromImage);

    const ChartFormatRow &row = chartFormatRow(ChartFormat(format));
    QCOMPARE(int(row.format), format);
    QCOMPARE(QString::fromLatin1(row.suffix), suffix);
    QCOMPARE(QString::fromLatin1(row.filter), filter);
    QCOMPARE(chartFormatFromName(QStringLiteral("herd.") + suffix), std::optional(ChartFormat(format)));

    const ChartInputs in = sampleInputs();
    int drawn = 0;
    // The callback counts its calls. The bmp and png writers have to ask for the image exactly
    // once, and the svg and pdf writers must not ask for it at all.
    const ChartSource source{ in, kPicture, 96.0,
        [&] {
            ++drawn;
            return renderImage(in);
        },
        {} };
    QVERIFY(row.write(source).startsWith(magic));
    QCOMPARE(drawn, fromImage ? 1 : 0);

    QCOMPARE(chartFormatNames(QStringLiteral(", ")), QStringLiteral("bmp, png, svg, pdf"));
}

void TestFormats::pngHoldsTheImage()
{
    const QImage image = renderImage(sampleInputs());
    const QByteArray png = encodePng(image);
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    QImage back;
    QVERIFY(back.loadFromData(png, "PNG"));
    QCOMPARE(back.size(), image.size());
    // Images of different pixel formats do not compare equal, so the decoded one is converted
    // first. The comparison therefore also relies on renderImage giving Format_RGB32.
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), image);
}

void TestFormats::svgIsVectors()
{
    const QByteArray svg = renderSvg(sampleInputs(), kPicture);
    QVERIFY(svg.contains("<path"));
    QVERIFY(svg.contains(QStringLiteral("北の牧場").toUtf8()));
    QVERIFY(!svg.contains("<image"));
    // The same drawing: rendered back, the target circle is green where the image has it.
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    // With this view box one SVG unit is one pixel of the image below, which the sampled
    // coordinates rely on.
    QCOMPARE(renderer.viewBox(), QRect(QPoint(0, 0), kPicture));
    QImage back(kPicture, QImage::Format_RGB32);
    // A new QImage has undefined pixels, and the anti-aliased edges need a known background to
    // blend with.
    back.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&back);
        renderer.render(&p);
    }
    // Anti-aliased strokes come out lighter: look for a clearly green pixel.
    const auto nearGreen = [](QColor c) { return c.green() - c.red() > 40 && c.green() - c.blue() > 40; };
    int greenPixels = 0;
    // Along the circle of radius 2 chart units (118 px) around the centre, between the spokes.
    for (int deg = 10; deg < 360; deg += 45) {
        // The angles are 10, 55 and so on to 325, eight in all, and each must find green. The sine
        // is subtracted because pixel rows grow downwards: 10 degrees gives x 352 and y 216.
        const double a = deg * M_PI / 180;
        const int x = int(std::lround(236 + 118 * std::cos(a)));
        const int y = int(std::lround(236 - 118 * std::sin(a)));
        bool found = false;
        // The eight neighbours are searched too, so a stroke that lands one pixel off through
        // rounding still counts.
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx)
                found = found || nearGreen(back.pixelColor(x + dx, y + dy));
        }
        greenPixels += found ? 1 : 0;
    }
    QVERIFY(greenPixels >= 8);
}

void TestFormats::pdfIsVectors()
{
    // Finding pdfimages stands for the whole package: pdfinfo and pdftotext are run below without
    // a check of their own.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        QSKIP("poppler-utils is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(renderPdf(sampleInputs(), kPicture));
    // Closing writes out what is still buffered, before other programs open the file by its path.
    file.close();

    const QString info = tool(QStringLiteral("pdfinfo"), { path }, 30000);
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    // 472 px at 96 dpi is 354 points square.
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+354 x 354 pts"))));
    // No image on the page: its header line and the rule under it, nothing more.
    const QString images = tool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), path }, 30000);
    QCOMPARE(images.trimmed().split(QLatin1Char('\n')).size(), 2);
    // The texts are text.
    const QString text = tool(QStringLiteral("pdftotext"), { path, QStringLiteral("-") }, 30000);
    QVERIFY(text.contains(QStringLiteral("北の牧場")));
    QVERIFY(text.contains(QStringLiteral("目標")));
}

void TestFormats::svgHoldsUserTextAsText_data()
{
    QTest::addColumn<QString>("writer"); // "window": the chart view's save; "export": --export
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("legend");
    QTest::addColumn<QString>("shownTitle"); // as the file holds them
    QTest::addColumn<QString>("shownLegend");

    // Written without escaping, this title would end the description early and add a script
    // element and a second desc, both of which the test looks for.
    const QString script = QStringLiteral("</desc><script>alert(1)</script><desc>");
    const QString legend = QStringLiteral("今年");
    for (const char *writer : { "window", "export" }) {
        const auto row
            = [writer](const char *name) -> QTestData & { return QTest::addRow("%s: %s", writer, name); };
        row("ampersand") << writer << QStringLiteral("A & B") << legend << QStringLiteral("A & B") << legend;
        row("closing desc, script") << writer << script << legend << script << legend;
        // XML 1.0 does not allow this character even as a reference, so it has to be dropped, not
        // escaped.
        row("C0 control") << writer << QStringLiteral("北\u0001牧場") << legend << QStringLiteral("北牧場")
                          << legend;
        row("C0 control in legend") << writer << QStringLiteral("北牧場") << QStringLiteral("今\u0002年")
                                    << QStringLiteral("北牧場") << legend;
    }
    // A data file holds CP932 only, so these come from the window alone.
    QTest::newRow("window: noncharacters")
        << "window" << QStringLiteral("a\uFFFEb\uFFFFc") << legend << QStringLiteral("abc") << legend;
    QTest::newRow("window: lone surrogates")
        << "window" << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00)) << legend
        << QStringLiteral("ab") << legend;
}

// Every SVG is well-formed, whatever the user typed, and the typed texts are in it as
// character data only: in the description and in the drawn text elements.
void TestFormats::svgHoldsUserTextAsText()
{
    QFETCH(QString, writer);
    QFETCH(QString, title);
    QFETCH(QString, legend);
    QFETCH(QString, shownTitle);
    QFETCH(QString, shownLegend);

    openWindow();
    const QString path = m_dir->filePath(QStringLiteral("chart.svg"));
    if (writer == QLatin1String("window")) {
        m_ui->Text8->setText(title);
        m_ui->Text3->setText(legend);
        draw();
        // Queued before the save is triggered, since the save asks for a path and the scripted
        // dialog answers with this one.
        m_dialogs->answers = { path };
        m_ui->saveAction(ChartFormat::Svg)->trigger();
        QVERIFY(m_dialogs->messages.isEmpty());
    } else {
        const QString data = m_dir->filePath(QStringLiteral("herd.dat"));
        QVERIFY(saveDataFile(data, herdTitled(title, legend)).ok());
        const ProgramRun run
            = runProgram(qEnvironmentVariable("VELMORQUIN_BIN"), { QStringLiteral("--export"), path, data });
        // How the program ended is checked before the exit code, and its error output is shown if
        // it did not exit by itself.
        QVERIFY2(run.ending == Ending::Exited, qPrintable(run.err));
        QCOMPARE(run.exitCode, 0);
    }
    const QByteArray svg = readAll(path);
    QVERIFY(svg.startsWith("<?xml"));

    const SvgContent content = readSvg(svg);
    QVERIFY2(content.error.isEmpty(), qPrintable(content.error));
    QVERIFY(!content.elements.contains(QLatin1String("script")));
    QCOMPARE(content.elements.count(QLatin1String("desc")), 1);
    QCOMPARE(content.desc, shownTitle);
    // The title is drawn first, then the legend.
    QVERIFY2(content.texts.startsWith(shownTitle), qPrintable(content.texts.left(200)));
    QVERIFY2(content.texts.contains(shownLegend), qPrintable(content.texts.left(200)));
}

void TestFormats::metadataTitleIsTheFirstLine_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("metadata");

    QTest::newRow("short") << QStringLiteral("北の牧場") << QStringLiteral("北の牧場");
    QTest::newRow("second line") << QStringLiteral("北の牧場\n第二牛舎") << QStringLiteral("北の牧場");
    QTest::newRow("CR LF") << QStringLiteral("北の牧場\r\n第二牛舎") << QStringLiteral("北の牧場");
    QTest::newRow("256 kept") << QString(256, QChar(u'牛')) << QString(256, QChar(u'牛'));
    // 30,000,000 UTF-16 units take 60 MB in memory. The test's limit of 1,000,000 bytes fails if
    // the title is written out in full anywhere in the file, the drawn text included.
    QTest::newRow("60 MB cut") << QString(30'000'000, QChar(u'A')) << QString(256, QChar(u'A'));
    // This character takes two UTF-16 units. The cut counts characters, so 256 of them, or 512
    // units, are kept and no pair is split.
    const QString face = QStringLiteral("\U0001F404");
    QTest::newRow("pairs count once") << face.repeated(300) << face.repeated(256);
}

// The SVG's description and the PDF's title say which chart it is: no more than the
// title's first line, cut short, so that a huge title makes no huge file.
void TestFormats::metadataTitleIsTheFirstLine()
{
    QFETCH(QString, title);
    QFETCH(QString, metadata);
    ChartInputs in = sampleInputs();
    in.title = title;
    openWindow();

    const QByteArray svg = renderSvg(in, kPicture);
    QVERIFY(svg.size() < 1'000'000);
    QCOMPARE(readSvg(svg).desc, metadata);

    const QByteArray pdf = renderPdf(in, kPicture);
    QVERIFY(pdf.size() < 1'000'000);
    // The SVG and the size of the PDF have been checked by now; only the PDF's title needs the
    // tool.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("poppler-utils is not installed");
    const QString path = m_dir->filePath(QStringLiteral("chart.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    const QString info
        = tool(QStringLiteral("pdfinfo"), { QStringLiteral("-enc"), QStringLiteral("UTF-8"), path }, 30000);
    // The multiline option lets ^ and $ match at each line of the tool's output, so the capture
    // ends with the title's own line.
    const QRegularExpressionMatch line
        = QRegularExpression(QStringLiteral("^Title:\\s*(.*)$"), QRegularExpression::MultilineOption)
              .match(info);
    QVERIFY2(line.hasMatch(), qPrintable(info));
    QCOMPARE(line.captured(1), metadata);
}

// This main creates the application object that windows and fonts need. The moc file is included
// because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestFormats)
#include "test_formats.moc"
