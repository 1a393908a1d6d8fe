/*
 * Checks how a chart picture is exported: the names offered and chosen for the file, the bytes of
 * the 24-bit BMP encoding, and the saving itself. Header cases compare fields at their byte
 * offsets with sizes worked out beforehand, then let Qt decode the result and compare pixels.
 * Chart cases draw a real chart, save it, load it again and look for the blue value label at its
 * computed place. The last cases save over an existing file and make a save fail, checking that
 * the folder holds just the expected file afterwards.
 */
#include "chart/paintersurface.h"
#include "chart/radarchart.h"
#include "files/chartexport.h"
#include "items/palette.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace velmorquin;

namespace {

// The picture's inner square at 96 dpi: 7140 twips outside less the border.
constexpr int kPicturePx = 472;

QImage chartImage(bool valueLabels)
{
    RasterSurface surface(QSize(kPicturePx, kPicturePx));
    RadarChart chart;
    ChartInputs in = ChartInputs::startupDefaults();
    // Without item labels the value labels are the text to look for, and the value 420 for item 3
    // is the one chartRoundTrip() searches.
    in.itemLabels = false;
    in.valueLabels = valueLabels;
    in.dataSets[0].values[3] = QStringLiteral("420");
    chart.DrawChart(surface, in, {});
    // copy() gives the caller pixels of its own, since the surface is destroyed on return.
    return surface.image().copy();
}

// Every pixel a different colour, so that a swapped channel, row or column shows.
QImage gradient(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // qRgb() keeps the low eight bits of each channel, so red at x = 18 is 727 - 512 = 215.
        // Red repeats after 32 columns, more than the widest gradient used here, 19, so the
        // columns stay distinct.
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 * x + 7, 50 * y + 3, 255 - 20 * (x + y)));
    }
    return image.convertToFormat(format);
}

quint32 le32(const QByteArray &bytes, int offset)
{
    // Reads through an unaligned address when needed, as for the file size at offset 2. The caller
    // has to make sure that four bytes are there.
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 le16(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

void compareRgb(const QImage &actual, const QImage &expected)
{
    // A size mismatch returns here, before the loop would read pixels outside the smaller image.
    QCOMPARE(actual.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
        }
    }
}

int countColor(const QImage &image, const QRect &area, QColor color)
{
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Counts exact matches only, so blended pixels at the edges of letters do not add to
            // the number.
            if (image.pixelColor(x, y) == color)
                ++n;
        }
    }
    return n;
}

} // namespace

// As in other Qt Test classes, a slot runs once per row of the _data slot of the same name, and
// replacesExistingFile() runs once because it has none.
class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void fileName_data();
    void fileName();
    void suggestedName_data();
    void suggestedName();
    void header_data();
    void header();
    void chartRoundTrip_data();
    void chartRoundTrip();
    void replacesExistingFile();
    void failedSave_data();
    void failedSave();
};

void TestExport::fileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");

    QTest::newRow("no extension") << "chart"
                                  << "chart.bmp";
    QTest::newRow("bmp kept") << "chart.bmp"
                              << "chart.bmp";
    // The ending is compared with its case, so .BMP does not count and gets a second extension.
    QTest::newRow("upper case is not bmp") << "chart.BMP"
                                           << "chart.BMP.bmp";
    QTest::newRow("other extension") << "chart.png"
                                     << "chart.png.bmp";
    QTest::newRow("three letters bmp") << "bmp"
                                       << "bmp.bmp";
    // The name is shorter than the extension, so a test of the last four characters must cope with
    // that.
    QTest::newRow("one character") << "a"
                                   << "a.bmp";
    QTest::newRow("only the extension") << ".bmp"
                                        << ".bmp";
    // The last four characters are "bmp" and a blank, not ".bmp". The name is not trimmed, and the
    // extension goes behind the blank.
    QTest::newRow("trailing blank") << "chart.bmp "
                                    << "chart.bmp .bmp";
    QTest::newRow("folder with dot") << "out.bmp/chart"
                                     << "out.bmp/chart.bmp";
    QTest::newRow("japanese") << QStringLiteral("牛群グラフ") << QStringLiteral("牛群グラフ.bmp");
    // An empty name stands for a cancelled choice and has to stay empty. As ".bmp" it would look
    // like a file to save.
    QTest::newRow("cancelled") << ""
                               << "";
}

void TestExport::suggestedName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");

    QTest::newRow("herd of a table") << "あおば牧場"
                                     << "2025"
                                     << "pdf"
                                     << "あおば牧場_2025.pdf";
    // With no period the underscore that joins the two parts is left out as well.
    QTest::newRow("title alone") << "年間管理情報"
                                 << ""
                                 << "png"
                                 << "年間管理情報.png";
    // Slashes would split the name into folders, so each one becomes an underscore, in the period
    // as well as in the title.
    QTest::newRow("slashes") << "東/西 牧場"
                             << "R6/7"
                             << "svg"
                             << "東_西 牧場_R6_7.svg";
    QTest::newRow("blanks stay") << " あおば  牧場 "
                                 << ""
                                 << "dat"
                                 << " あおば  牧場 .dat";
    // Replacement goes character by character: CR and LF at the end give two underscores.
    QTest::newRow("control characters") << QStringLiteral("あ\tい\x7fう\r\n") << ""
                                        << "bmp"
                                        << "あ_い_う__.bmp";
    // A name starting with a dot is a hidden file on Unix systems, so that dot is replaced while
    // later dots stay.
    QTest::newRow("leading dot") << ".hidden"
                                 << ""
                                 << "pdf"
                                 << "_hidden.pdf";
    QTest::newRow("a dot inside stays") << "a.b"
                                        << ""
                                        << "pdf"
                                        << "a.b.pdf";
    // Without a title there is no suggestion at all, even if a period is given.
    QTest::newRow("empty title") << ""
                                 << "2025"
                                 << "pdf"
                                 << "";
    // 300 characters of three bytes: 65 of them and ".pdf" make 199 bytes, 66 would be 202.
    QTest::newRow("300 japanese characters") << QString(300, u'牧') << ""
                                             << "pdf" << QString(65, u'牧') + ".pdf";
    // Four-byte characters are cut whole: 49 and ".csv" are 200 bytes.
    QTest::newRow("characters of two units") << QString("𠮷").repeated(60) << ""
                                             << "csv" << QString("𠮷").repeated(49) + ".csv";
}

void TestExport::suggestedName()
{
    QFETCH(QString, title);
    QFETCH(QString, period);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    const QString name = suggestedFileName(title, period, suffix);
    QCOMPARE(name, expected);
    // The limit is in UTF-8 bytes, not in characters, so the name is converted before it is
    // measured.
    QVERIFY(name.toUtf8().size() <= kLongestSuggestedName);
}

void TestExport::fileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QCOMPARE(bmpFileName(chosen), saved);
}

void TestExport::header_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<quint32>("fileSize");
    QTest::addColumn<quint32>("pixelBytes");
    QTest::addColumn<quint32>("dotsPerMetre");

    QImage chart = chartImage(true);
    // A row of 472 pixels takes 472 * 3 = 1416 bytes, already a multiple of 4. Times 472 rows that
    // is 668352, and 54 bytes of headers make 668406. The resolution is 96 / 0.0254 = 3779.5 dots
    // per metre, rounded to 3780.
    QTest::newRow("chart") << chart << 668406u << 668352u << 3780u;
    // Rows are padded to a multiple of 4 bytes: 3 become 4 here, and 4 + 54 = 58.
    QTest::newRow("one pixel, padded by one") << gradient(1, 1, QImage::Format_RGB32) << 58u << 4u << 3780u;
    QTest::newRow("width 2, padded by two") << gradient(2, 3, QImage::Format_RGB32) << 78u << 24u << 3780u;
    QTest::newRow("width 5, padded by one") << gradient(5, 3, QImage::Format_RGB32) << 102u << 48u << 3780u;
    QTest::newRow("width 4, no padding") << gradient(4, 2, QImage::Format_RGB32) << 78u << 24u << 3780u;
    // Rows are packed eight pixels at a time, then one by one.
    QTest::newRow("width 8, one block") << gradient(8, 2, QImage::Format_RGB32) << 102u << 48u << 3780u;
    QTest::newRow("width 13, block and five")
        << gradient(13, 3, QImage::Format_RGB32) << 174u << 120u << 3780u;
    // 19 pixels are 57 bytes, padded to 60. Two rows make 120, and with the headers 174.
    QTest::newRow("width 19, two blocks and three")
        << gradient(19, 2, QImage::Format_RGB32) << 174u << 120u << 3780u;
    QImage fine = gradient(3, 2, QImage::Format_RGB32);
    // 144 / 0.0254 = 5669.3, stored as 5669. The row shows that the image's own resolution is
    // written and not a constant.
    fine.setDotsPerMeterX(5669);
    fine.setDotsPerMeterY(5669);
    QTest::newRow("144 dpi") << fine << 78u << 24u << 5669u;
    // Sources with a palette or with alpha must come out in the same 24-bit form, so their sizes
    // follow the same sum: 6 pixels are 18 bytes, padded to 20, and two rows make 40.
    QTest::newRow("8-bit source") << gradient(3, 2, QImage::Format_Indexed8) << 78u << 24u << 3780u;
    QTest::newRow("alpha source") << gradient(6, 2, QImage::Format_ARGB32) << 94u << 40u << 3780u;
}

void TestExport::header()
{
    QFETCH(QImage, image);
    QFETCH(quint32, fileSize);
    QFETCH(quint32, pixelBytes);
    QFETCH(quint32, dotsPerMetre);

    const QByteArray bmp = encodeBmp(image);
    QCOMPARE(quint32(bmp.size()), fileSize);
    QCOMPARE(bmp.left(2), QByteArray("BM"));
    QCOMPARE(le32(bmp, 2), fileSize);
    QCOMPARE(le32(bmp, 6), 0u);
    // The pixels start right behind the two headers, 14 + 40 = 54, with no colour table in
    // between.
    QCOMPARE(le32(bmp, 10), 54u);
    QCOMPARE(le32(bmp, 14), 40u);
    QCOMPARE(le32(bmp, 18), quint32(image.width()));
    QCOMPARE(le32(bmp, 22), quint32(image.height())); // positive: bottom-up
    QCOMPARE(le16(bmp, 26), quint16(1));
    QCOMPARE(le16(bmp, 28), quint16(24));
    QCOMPARE(le32(bmp, 30), 0u); // BI_RGB
    QCOMPARE(le32(bmp, 34), pixelBytes);
    QCOMPARE(le32(bmp, 38), dotsPerMetre);
    QCOMPARE(le32(bmp, 42), dotsPerMetre);
    QCOMPARE(le32(bmp, 46), 0u);
    QCOMPARE(le32(bmp, 50), 0u);

    // The first stored pixel is the bottom-left one, blue first.
    const QRgb bottomLeft = image.pixel(0, image.height() - 1);
    QCOMPARE(quint8(bmp[54]), quint8(qBlue(bottomLeft)));
    QCOMPARE(quint8(bmp[55]), quint8(qGreen(bottomLeft)));
    QCOMPARE(quint8(bmp[56]), quint8(qRed(bottomLeft)));

    // Qt's decoder serves as an independent reader: it catches swapped rows or channels beyond the
    // one pixel checked above.
    const QImage decoded = QImage::fromData(bmp, "BMP");
    QVERIFY(!decoded.isNull());
    compareRgb(decoded.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
}

void TestExport::chartRoundTrip_data()
{
    QTest::addColumn<bool>("valueLabels");
    QTest::newRow("value labels on") << true;
    QTest::newRow("value labels off") << false;
}

void TestExport::chartRoundTrip()
{
    QFETCH(bool, valueLabels);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("chart.bmp"));
    const QImage image = chartImage(valueLabels);
    const SaveResult result = saveBmp(path, image);
    QVERIFY2(result.ok(), qPrintable(result.error));

    const QImage saved(path, "BMP");
    QCOMPARE(saved.size(), QSize(kPicturePx, kPicturePx));
    compareRgb(saved.convertToFormat(QImage::Format_RGB32), image);

    // The label of item 3, "420", right of and below its point on the left spoke.
    const float radius = float(420.0 / itemTarget(3).toDouble() * 2);
    // Together with the radius this gives the point of item 3. A value equal to its target lies at
    // radius 2, so 420 lies at 2 * 420 divided by the target.
    const double angle = double(RadarChart::spokeAngle(3));
    // Item 3's label offset: -0.4 across, 0.4 up.
    const double labelX = double(float(double(radius) * std::cos(angle))) - 0.4;
    const double labelY = double(float(double(radius) * std::sin(angle))) + 0.4;
    // The picture spans 8 chart units, from -4 to 4, so a unit is 472 / 8 = 59 pixels. Chart y
    // points up and pixel y down, hence labelX + 4 but 4 - labelY: the centre falls on pixel 236
    // in both directions.
    const double unit = kPicturePx / 8.0;
    const QRect labelBox(QPoint(int((labelX + 4) * unit), int((4 - labelY) * unit)), QSize(30, 14));
    const int blue = countColor(saved, labelBox, palette::toQColor(palette::kBlue));
    // Both rows are needed. More than 10 blue pixels show that the label is there, and exactly 0
    // with labels off shows that the box catches no other part of the chart in that blue.
    if (valueLabels)
        QVERIFY2(blue > 10, qPrintable(QString::number(blue)));
    else
        QCOMPARE(blue, 0);
}

void TestExport::replacesExistingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("chart.bmp"));
    // The first picture is far larger than the second, 668406 bytes against 102, so a save that
    // failed to shorten the old file would leave a tail that the comparison finds.
    const QImage first = chartImage(true);
    const QImage second = gradient(5, 3, QImage::Format_RGB32);
    QVERIFY(saveBmp(path, first).ok());
    const SaveResult result = saveBmp(path, second);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(readAll(path), encodeBmp(second));
    // Hidden files are listed too, so a temporary file left behind by the save would show up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{ "chart.bmp" });
}

void TestExport::failedSave_data()
{
    QTest::addColumn<bool>("parentIsFile");
    QTest::newRow("parent is a regular file") << true;
    QTest::newRow("write cut short") << false;
}

void TestExport::failedSave()
{
    QFETCH(bool, parentIsFile);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray earlier("earlier contents");
    QString path;
    QString earlierPath;
    // Here "charts" is a regular file used as if it were a folder, so nothing can be created below
    // it. Its contents are what must survive.
    if (parentIsFile) {
        earlierPath = dir.filePath(QStringLiteral("charts"));
        path = earlierPath + QStringLiteral("/chart.bmp");
    } else {
        earlierPath = path = dir.filePath(QStringLiteral("chart.bmp"));
    }
    {
        // The block closes the file, which also flushes it, before the save is attempted.
        QFile file(earlierPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }

    const QImage image = chartImage(true);
    SaveResult result;
    if (parentIsFile) {
        result = saveBmp(path, image);
    } else {
        // Tests may run as root, who writes anywhere: a file-size limit stands in for a
        // disk that fills up under the write.
        FileSizeLimit limit(4096);
        // The picture needs 668406 bytes, so the limit of 4096 stops the write partway. The limit
        // is local to this branch and ends before the files are checked.
        result = saveBmp(path, image);
    }
    QVERIFY(!result.ok());
    // The message has to name the path as the user would see it, with the platform's separators.
    QVERIFY2(result.error.contains(QDir::toNativeSeparators(path)), qPrintable(result.error));
    QCOMPARE(readAll(earlierPath), earlier);
    // The earlier file must be the only entry: no partial picture and no temporary file may
    // remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList{ QFileInfo(earlierPath).fileName() });
}

// Charts are drawn with text, which needs a GUI application object, so the guiless variant would
// not do here.
QTEST_MAIN(TestExport)
#include "test_export.moc"
