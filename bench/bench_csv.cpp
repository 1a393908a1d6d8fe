#include "files/herdtable.h"

#include <QTest>

using namespace velmorquin;

// The CSV reader over one long cell, in a column the herd table's reader passes over: the
// parser holds the cell whole however it is used, so its growth is all that is measured.
class BenchCsv : public QObject
{
    Q_OBJECT

private slots:
    void longCell_data();
    void longCell();
};

void BenchCsv::longCell_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("1 MB") << 1'000'000;
    QTest::newRow("15 MB") << 15'000'000;
}

void BenchCsv::longCell()
{
    QFETCH(int, length);
    const QByteArray file
        = "備考,牧場名,年度,平均搾乳日数,平均乾乳日数,平均分娩間隔,平均初産月齢,平均空胎日数,"
          "受胎までに要した平均受精回数,分娩後初回受精平均日数\r\n\""
        + QByteArray(length, 'x') + "\",北,2025,160,60,380,24,100,1.6,80\r\n";
    QBENCHMARK
    {
        const HerdTableRead read = readHerdTable(file);
        QVERIFY(read.complete());
    }
}

QTEST_GUILESS_MAIN(BenchCsv)
#include "bench_csv.moc"
