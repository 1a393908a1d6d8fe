#include "chart/paintersurface.h"
#include "chart/radarchart.h"
#include "files/chartformats.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

using namespace velmorquin;

namespace {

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
    return surface.image().copy();
}

QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestFormats : public QObject
{
    Q_OBJECT

private slots:
    void formatFromName_data();
    void formatFromName();
    void formatRows_data();
    void formatRows();
    void pngHoldsTheImage();
    void svgIsVectors();
    void pdfIsVectors();
};

void TestFormats::formatFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format"); // -1: none

    QTest::newRow("bmp") << "herd.bmp" << int(ChartFormat::Bmp);
    QTest::newRow("upper png") << "herd.PNG" << int(ChartFormat::Png);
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
    QCOMPARE(renderer.viewBox(), QRect(QPoint(0, 0), kPicture));
    QImage back(kPicture, QImage::Format_RGB32);
    back.fill(Qt::white);
    {
        QPainter p(&back);
        renderer.render(&p);
    }
    // Anti-aliased strokes come out lighter: look for a clearly green pixel.
    const auto nearGreen = [](QColor c) { return c.green() - c.red() > 40 && c.green() - c.blue() > 40; };
    int greenPixels = 0;
    // Along the circle of radius 2 chart units (118 px) around the centre, between the spokes.
    for (int deg = 10; deg < 360; deg += 45) {
        const double a = deg * M_PI / 180;
        const int x = int(std::lround(236 + 118 * std::cos(a)));
        const int y = int(std::lround(236 - 118 * std::sin(a)));
        bool found = false;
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
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        QSKIP("poppler-utils is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(renderPdf(sampleInputs(), kPicture));
    file.close();

    const QString info = runTool(QStringLiteral("pdfinfo"), { path });
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    // 472 px at 96 dpi is 354 points square.
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+354 x 354 pts"))));
    // No image on the page: its header line and the rule under it, nothing more.
    const QString images = runTool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), path });
    QCOMPARE(images.trimmed().split(QLatin1Char('\n')).size(), 2);
    // The texts are text.
    const QString text = runTool(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
    QVERIFY(text.contains(QStringLiteral("北の牧場")));
    QVERIFY(text.contains(QStringLiteral("目標")));
}

QTEST_MAIN(TestFormats)
#include "test_formats.moc"
