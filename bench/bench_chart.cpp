#include "chart/paintersurface.h"
#include "chart/radarchart.h"

#include <QElapsedTimer>
#include <QTest>

using namespace velmorquin;

namespace {

ChartInputs fullChart()
{
    ChartInputs in = ChartInputs::startupDefaults();
    in.legend1 = QStringLiteral("2025年");
    in.legend2 = QStringLiteral("2026年");
    in.graph2 = true;
    const char *values2[] = { "17", "182", "55", "402", "26", "131", "2.1", "95" };
    for (int i = 0; i < kItemCount; ++i)
        in.values2[i] = QString::fromLatin1(values2[i]);
    return in;
}

} // namespace

// Render of the full chart (two graphs, every label) into the persistent image.
class BenchChart : public QObject
{
    Q_OBJECT

private slots:
    void firstChart();
    void warmChart();
};

void BenchChart::firstChart()
{
    // The first drawing loads the fonts; measured once, in a fresh process.
    QElapsedTimer timer;
    timer.start();
    RasterSurface surface(QSize(472, 472));
    RadarChart chart;
    chart.DrawChart(surface, fullChart(), {});
    surface.image();
    qInfo("first chart: %.2f ms", timer.nsecsElapsed() / 1e6);
}

void BenchChart::warmChart()
{
    const ChartInputs in = fullChart();
    RasterSurface surface(QSize(472, 472));
    RadarChart chart;
    chart.DrawChart(surface, in, {});
    QBENCHMARK
    {
        chart.DrawChart(surface, in, {});
        surface.image();
    }
}

QTEST_MAIN(BenchChart)
#include "bench_chart.moc"
