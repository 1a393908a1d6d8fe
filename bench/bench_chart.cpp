/*
 * Times the stages a chart goes through, from the data file's bytes to a drawn image and its BMP
 * or PNG form, each as a Qt Test slot. The helpers build on one another: a filled herd becomes
 * chart inputs, and these become a finished image, so a slot can start at the stage it needs.
 * Slots with QBENCHMARK prepare their input outside the repeated block. Two slots read a clock
 * themselves and print the result, because what they measure is to happen once and not in a loop.
 */
#include "chart/paintersurface.h"
#include "chart/picturesize.h"
#include "chart/radarchart.h"
#include "files/chartexport.h"
#include "files/chartformats.h"
#include "files/datafile.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace velmorquin;

namespace {

HerdInputs fullFile()
{
    HerdInputs in = startupInputs();
    in.dataSets[0].legend = QStringLiteral("2025年");
    in.dataSets[1].legend = QStringLiteral("2026年");
    in.dataSets[1].on = true;
    // The loop reads kItemCount entries from here, so a larger count needs more than these eight
    // values.
    const char *values2[] = { "17", "182", "55", "402", "26", "131", "2.1", "95" };
    for (int i = 0; i < kItemCount; ++i)
        in.dataSets[1].values[i] = QString::fromLatin1(values2[i]);
    return in;
}

ChartInputs fullChart()
{
    return ChartInputs::of(fullFile());
}

QImage renderedChart()
{
    RasterSurface surface(pictureInnerSize());
    RadarChart chart;
    chart.DrawChart(surface, fullChart(), {});
    // The surface ends with this function; copy() gives the caller pixels of its own.
    return surface.image().copy();
}

} // namespace

// Render of the full chart (two graphs, every label) into the persistent image, the
// image's encodings and the data file's parse and write.
class BenchChart : public QObject
{
    Q_OBJECT

private slots:
    // Has to stay first: Qt Test runs the slots in the order declared, and an earlier drawing
    // would already have loaded the fonts.
    void firstChart();
    void warmChart();
    void encodeBmpChart();
    void encodePngChart();
    void writeBmpFile();
    void parseDataFile();
    void writeDataFile();
    void longTitleChart_data();
    void longTitleChart();
    void longTitleExport();
};

void BenchChart::firstChart()
{
    // The first drawing loads the fonts; measured once, in a fresh process.
    QElapsedTimer timer;
    timer.start();
    RasterSurface surface(QSize(472, 472));
    RadarChart chart;
    // The inputs are built inside the timed span, as the surface and the chart are.
    chart.DrawChart(surface, fullChart(), {});
    surface.image();
    qInfo("first chart: %.2f ms", timer.nsecsElapsed() / 1e6);
}

void BenchChart::warmChart()
{
    const ChartInputs in = fullChart();
    RasterSurface surface(QSize(472, 472));
    RadarChart chart;
    // Drawn once untimed, so the loop measures redrawing with the same chart and surface.
    chart.DrawChart(surface, in, {});
    QBENCHMARK
    {
        chart.DrawChart(surface, in, {});
        surface.image();
    }
}

void BenchChart::encodeBmpChart()
{
    const QImage image = renderedChart();
    QBENCHMARK
    {
        encodeBmp(image);
    }
}

void BenchChart::encodePngChart()
{
    const QImage image = renderedChart();
    QBENCHMARK
    {
        encodePng(image);
    }
}

void BenchChart::writeBmpFile()
{
    // Through QSaveFile, as the save command writes it: this includes its sync.
    const QImage image = renderedChart();
    QTemporaryDir dir;
    // Each pass writes to this one path, so from the second on it replaces an existing file.
    const QString path = dir.filePath(QStringLiteral("chart.bmp"));
    QBENCHMARK
    {
        saveBmp(path, image);
    }
}

void BenchChart::parseDataFile()
{
    const QByteArray bytes = encodeDataFile(fullFile()).bytes;
    QBENCHMARK
    {
        readDataFile(bytes);
    }
}

void BenchChart::writeDataFile()
{
    const DataFileContent content = fullFile();
    QBENCHMARK
    {
        encodeDataFile(content);
    }
}

void BenchChart::longTitleChart_data()
{
    // QFETCH needs the column's exact type, hence the qsizetype casts in the rows.
    QTest::addColumn<qsizetype>("length");
    QTest::newRow("title of 6 characters") << qsizetype(6);
    QTest::newRow("title of 100 characters") << qsizetype(100);
    QTest::newRow("title of 5,000,000 characters (10 MB)") << qsizetype(5'000'000);
}

void BenchChart::longTitleChart()
{
    QFETCH(qsizetype, length);
    ChartInputs in = fullChart();
    in.title = QString(length, u'牛');
    RasterSurface surface(QSize(472, 472));
    RadarChart chart;
    chart.DrawChart(surface, in, {});
    QBENCHMARK
    {
        chart.DrawChart(surface, in, {});
        surface.image();
    }
}

void BenchChart::longTitleExport()
{
    // The whole way of one chart with a 10 MB title, as the batch export goes it, once:
    // read, decode, draw, encode and write, the fonts already loaded.
    DataFileContent content = fullFile();
    content.title = QString(5'000'000, u'牛');
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("long.dat"));
    const QString target = dir.filePath(QStringLiteral("long.bmp"));
    if (!saveDataFile(source, content).ok())
        QFAIL("cannot write the data file");
    // Drawn and thrown away before the clock starts, so that font loading stays out even when this
    // slot runs alone.
    renderedChart();

    QElapsedTimer timer;
    timer.start();
    const DataFileRead read = loadDataFile(source);
    // Only the title comes from the file; the rest is rebuilt from the same fullFile() values that
    // were saved.
    ChartInputs in = fullChart();
    in.title = read.content->title;
    RasterSurface surface(pictureInnerSize());
    RadarChart chart;
    chart.DrawChart(surface, in, {});
    saveBmp(target, surface.image());
    qInfo("10 MB title, load to written chart: %.1f ms", timer.nsecsElapsed() / 1e6);
}

// Drawing text needs the GUI application object this main creates.
QTEST_MAIN(BenchChart)
#include "bench_chart.moc"
