// Draws the program's artwork: the splash picture and the icon in the hicolor sizes.
// The outputs are kept in resources/, so a normal build does not run this; run it
// again after changing the drawing:
//
//   cmake --build <build> --target velmorquin_artwork
//   <build>/src/velmorquin_artwork resources

#include "items/palette.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>
#include <numbers>

using namespace velmorquin;

namespace {

QColor bgr(quint32 value, int alpha = 255)
{
    // setAlpha replaces whatever alpha the palette colour came with, so without a second argument
    // the colour is fully opaque.
    QColor colour = palette::toQColor(value);
    colour.setAlpha(alpha);
    return colour;
}

// The eight spokes start at the top and go clockwise, like the chart's.
QPointF spoke(QPointF centre, double radius, int index)
{
    // The y axis points down, hence the minus before the cosine. Index 0 gives (0, -radius), the
    // top, and index 2 gives (radius, 0), the right-hand side.
    const double angle = index * std::numbers::pi / 4;
    return centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
}

// Each ratio places one corner on its own spoke. The first point is not repeated at the end,
// because drawPolygon closes the shape.
QPolygonF series(QPointF centre, double radius, const double (&ratios)[8])
{
    QPolygonF polygon;
    for (int i = 0; i < 8; ++i)
        polygon << spoke(centre, radius * ratios[i], i);
    return polygon;
}

struct Herd
{
    // In spoke order from the top. With a radius of 62, a ratio of 0.5 lies 31 from the centre, on
    // the circle; above it the corner falls outside.
    double ratios[8]; // of the radius; the target circle is at one half
};

// Two herds against the target circle, the way the program draws them.
void drawRadar(
    QPainter &p, QPointF centre, double radius, const Herd &first, const Herd *second, bool web, double ink)
{
    // Painted from back to front: web, target circle, second herd, first herd. `ink` is the base
    // pen width from which the other widths are derived, so one number scales the strokes.
    if (web) {
        const QColor line(110, 120, 100, 120);
        p.setBrush(Qt::NoBrush);
        for (int ring = 1; ring <= 4; ++ring) {
            QPolygonF octagon;
            for (int i = 0; i < 8; ++i)
                octagon << spoke(centre, radius * ring / 4, i);
            // The outermost ring gets the full width and the inner three 0.6 of it, like the
            // spokes.
            p.setPen(QPen(line, ring == 4 ? ink : ink * 0.6));
            p.drawPolygon(octagon);
        }
        p.setPen(QPen(line, ink * 0.6));
        for (int i = 0; i < 8; ++i)
            p.drawLine(centre, spoke(centre, radius, i));
    }

    p.setPen(QPen(bgr(palette::kGreen), ink * 1.6));
    p.setBrush(bgr(palette::kGreen, 30));
    p.drawEllipse(centre, radius / 2, radius / 2);

    // A null `second` leaves that herd out, as the small icons do.
    if (second) {
        p.setPen(QPen(bgr(palette::kRed), ink * 1.2, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(series(centre, radius, second->ratios));
    }

    const QPolygonF herd = series(centre, radius, first.ratios);
    p.setPen(QPen(bgr(palette::kBlue), ink * 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Partly transparent, so the circle and the second herd painted before it still show through.
    p.setBrush(bgr(palette::kBlue, 56));
    p.drawPolygon(herd);
    if (web) {
        p.setPen(Qt::NoPen);
        p.setBrush(bgr(palette::kBlue));
        for (const QPointF &point : herd)
            p.drawEllipse(point, ink * 2, ink * 2);
    }
}

QImage icon(int size)
{
    // A new QImage holds undefined pixels, so it is cleared before painting; what the tile does
    // not cover stays transparent.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const double s = size;
    // Never thinner than one pixel: sizes up to 64 get 1, and 256 gets 4.
    const double border = std::max(1.0, s / 64);
    // At 16 pixels the half-pixel inset puts the middle of the one-pixel border on the middle of a
    // pixel, so the straight edges stay sharp. At 32 the inset is 1.
    const double inset = size <= 16 ? 0.5 : s / 32;
    const QRectF tile(inset, inset, s - 2 * inset, s - 2 * inset);
    QLinearGradient paper(tile.topLeft(), tile.bottomLeft());
    paper.setColorAt(0, QColor(255, 253, 240));
    paper.setColorAt(1, QColor(236, 230, 192));
    p.setPen(QPen(QColor(86, 110, 70), border));
    p.setBrush(paper);
    p.drawRoundedRect(tile, s / 5.5, s / 5.5);

    // Spikier than a real herd, so that the shape still reads at 16 pixels.
    static const Herd herd{ { 0.94, 0.66, 0.80, 0.42, 0.70, 0.60, 0.88, 0.50 } };
    // Seen only from size 64 up; smaller icons pass no second herd.
    static const Herd other{ { 0.62, 0.70, 0.56, 0.66, 0.60, 0.72, 0.58, 0.64 } };
    const bool small = size < 64;
    // Holds for 32 and 48. At 16 there is no web at all, only the circle and the herd.
    if (small && size >= 32) {
        // Only the outer ring of the web: the inner ones would be mud at this size.
        QPolygonF octagon;
        for (int i = 0; i < 8; ++i)
            octagon << spoke(tile.center(), tile.width() * 0.46, i);
        p.setPen(QPen(QColor(110, 120, 100, 150), s / 32));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(octagon);
    }
    // Small icons get a slightly larger chart and much heavier lines for their size: ink is 0.75
    // at 16 and 1.5 at 32, but only 0.8 at 64, where the web and the second herd come in.
    drawRadar(p, tile.center(), tile.width() * (small ? 0.46 : 0.42), herd, small ? nullptr : &other, !small,
        small ? 0.75 * s / 16 : s / 80);
    return image;
}

// The families are tried in the order given. The size is in pixels, so the text fits the fixed
// picture whatever the screen resolution, and it is rounded because Qt takes whole pixels only.
QFont face(const QStringList &families, double pixels, int weight = QFont::Normal)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(int(std::lround(pixels)));
    font.setWeight(QFont::Weight(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QImage splash()
{
    // There is no alpha channel, which JPEG could not store anyway. The sky fills the whole
    // picture first, so no undefined pixel is left.
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // A pale morning sky over a strip of pasture.
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(252, 250, 238));
    sky.setColorAt(1, QColor(232, 240, 222));
    p.fillRect(image.rect(), sky);

    QPainterPath hills;
    hills.moveTo(0, 196);
    hills.cubicTo(70, 178, 150, 192, 210, 184);
    hills.cubicTo(260, 178, 300, 182, 320, 176);
    // Down to both lower corners and back, so the curve becomes an area that can be filled.
    hills.lineTo(320, 240);
    hills.lineTo(0, 240);
    hills.closeSubpath();
    QLinearGradient grass(0, 176, 0, 240);
    grass.setColorAt(0, QColor(104, 150, 84));
    grass.setColorAt(1, QColor(46, 94, 50));
    p.fillPath(hills, grass);

    // The chart, large and light behind the right-hand side.
    p.save();
    const QPointF centre(252, 102);
    // The gradient ends at the same radius as the ellipse below, where it is fully transparent, so
    // the glow has no visible edge.
    QRadialGradient glow(centre, 84);
    glow.setColorAt(0, QColor(255, 255, 255, 230));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, 84, 84);
    static const Herd herd{ { 0.55, 0.63, 0.47, 0.58, 0.52, 0.86, 0.50, 0.68 } };
    static const Herd other{ { 0.48, 0.54, 0.60, 0.50, 0.62, 0.66, 0.56, 0.52 } };
    p.setOpacity(0.8);
    // Centred at x = 252 with radius 62, the web reaches x = 314, just inside the 320 pixels of
    // the picture.
    drawRadar(p, centre, 62, herd, &other, true, 1.0);
    p.setOpacity(1);
    p.restore();

    const QStringList serif{ QStringLiteral("P052"), QStringLiteral("TeX Gyre Pagella"),
        QStringLiteral("DejaVu Serif") };
    const QStringList mincho{ QStringLiteral("IPAPMincho"), QStringLiteral("IPAMincho") };
    const QStringList gothic{ QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic") };
    const QColor ink(30, 62, 36);

    p.setPen(ink);
    p.setFont(face(serif, 31, QFont::Bold));
    p.drawText(QPointF(18, 58), QStringLiteral("Velmorquin"));

    p.setPen(QPen(QColor(176, 146, 72), 1.2));
    p.drawLine(QPointF(20, 70), QPointF(168, 70));

    p.setPen(ink);
    p.setFont(face(mincho, 22));
    p.drawText(QPointF(20, 98), QStringLiteral("年間管理情報"));

    p.setPen(QColor(84, 96, 80));
    p.setFont(face(gothic, 11));
    p.drawText(QPointF(21, 122), QStringLiteral("牛群検定 繁殖成績"));
    p.drawText(QPointF(21, 138), QStringLiteral("レーダーチャート"));

    p.setFont(face(serif, 11));
    p.drawText(QPointF(21, 160), QStringLiteral("Version 1.2"));

    p.setPen(QColor(240, 246, 232));
    p.setFont(face(gothic, 10));
    const QString notice = QStringLiteral("© 2026 Velmorquin 開発チーム");
    // Measured with the font just set, so that the notice ends 12 pixels from the right edge
    // whatever font was found.
    const double width = QFontMetricsF(p.font()).horizontalAdvance(notice);
    p.drawText(QPointF(320 - 12 - width, 228), notice);

    // A hairline edge, so the borderless window stands apart from a light desktop.
    p.setRenderHint(QPainter::Antialiasing, false);
    // A one-pixel outline covers one pixel more than the rectangle's width and height. Taking 1
    // off each keeps the right and bottom edges inside the picture.
    p.setPen(QColor(46, 80, 44));
    p.setBrush(Qt::NoBrush);
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

bool save(const QImage &image, const QString &path, const char *format, int quality = -1)
{
    // QImage::save does not create folders, so the nested icon folders are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (image.save(path, format, quality))
        return true;
    QTextStream(stderr) << "cannot write " << path << '\n';
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the application object, which picks its platform when it is made. Painting
    // text needs that object but no screen, and a platform set by the caller is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: velmorquin_artwork <resources folder>\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Success is gathered in `ok` across all the pictures and decides the exit code: 0, or 1 if
    // one could not be written. Wrong arguments give 2.
    bool ok = save(splash(), out.filePath(QStringLiteral("splash.jpg")), "JPEG", 92);
    for (int size : { 16, 32, 48, 64, 128, 256 }) {
        const QString path = out.filePath(
            QStringLiteral("icons/hicolor/%1x%1/apps/org.velmorquin.Velmorquin.png").arg(size));
        // save() stands before `&& ok`, so after one failure the remaining sizes are still drawn
        // and written, and each failed path is reported.
        ok = save(icon(size), path, "PNG") && ok;
    }
    return ok ? 0 : 1;
}
