#include "paintersurface.h"

#include "chartfont.h"
#include "items/palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace velmorquin {

namespace {

// Anything drawn further than this outside the picture cannot show; clipping there
// keeps huge or infinite coordinates away from the painter's integer rasteriser.
constexpr double kClipMargin = 64.0;
// Stands in for an infinite pixel coordinate, far beyond any real picture.
constexpr double kFar = 1e30;

// Texts up to this length are laid out whole; every real label is far shorter.
constexpr qsizetype kShortText = 256;
// However narrow its characters, no text is laid out further than this: a run of
// characters without width could otherwise make a picture-wide prefix any length.
constexpr qsizetype kLongestLaidOut = qsizetype(1) << 16;
// Glyphs and the bold stroke overhang the line box by less than this many line heights.
constexpr double kOverhangLines = 4.0;

// What every surface of the process has learnt about fonts and texts, shared because
// each thread has fonts of its own: without it, every thread of a batch export would
// look up its fonts and draw every label's glyphs again, and those steps queue on
// process-wide locks, so that the first chart of fifteen threads took three times as
// long as one. A surface keeps its own copy of what it uses and asks here only for
// what it has not seen.
struct FontMetricsEntry
{
    QString key;
    double ascent;
    double height;
};

struct SharedTextCache
{
    std::mutex lock;
    std::vector<FontMetricsEntry> metrics; // a handful: the chart uses two sizes
    QHash<QString, PainterSurface::TextImage> images;
};

SharedTextCache &sharedTextCache()
{
    static SharedTextCache cache;
    return cache;
}

double finiteOrFar(double v)
{
    if (std::isinf(v))
        return v > 0 ? kFar : -kFar;
    return v;
}

// How far a point lies from the rectangle's centre, in the larger of the two directions.
double reachFrom(QPointF p, const QRectF &rect)
{
    const QPointF c = rect.center();
    return std::max(std::fabs(p.x() - c.x()), std::fabs(p.y() - c.y()));
}

// Liang-Barsky: clips the segment a-b to the rectangle; false when nothing is left.
// The segment is walked from its nearer end: measured from a point far off the picture
// (10^17 pixels and more), the other end and the edge crossings vanish below the
// precision of the far coordinate, and the line would leave in the wrong direction.
bool clipSegment(QPointF &a, QPointF &b, const QRectF &rect)
{
    const bool fromB = reachFrom(b, rect) < reachFrom(a, rect);
    QPointF &nearEnd = fromB ? b : a;
    QPointF &farEnd = fromB ? a : b;

    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = farEnd.x() - nearEnd.x();
    const double dy = farEnd.y() - nearEnd.y();
    const double p[4] = { -dx, dx, -dy, dy };
    const double q[4] = { nearEnd.x() - rect.left(), rect.right() - nearEnd.x(), nearEnd.y() - rect.top(),
        rect.bottom() - nearEnd.y() };
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    const QPointF start = nearEnd;
    if (t0 > 0)
        nearEnd = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    if (t1 < 1)
        farEnd = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    return true;
}

Qt::PenStyle penStyle(int lineStyle)
{
    switch (lineStyle) {
    case Surface::Dashed:
        return Qt::DashLine;
    case Surface::Dotted:
        return Qt::DotLine;
    case Surface::DashDot:
        return Qt::DashDotLine;
    default:
        return Qt::SolidLine;
    }
}

bool isFinite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Sutherland-Hodgman: the polygon cut to the rectangle, one edge of it at a time, so
// that far vertices never reach the rasteriser and the visible part keeps its shape.
QPolygonF clipPolygon(const QPolygonF &polygon, const QRectF &rect)
{
    QPolygonF out = polygon;
    const auto cut = [&out](auto inside, auto crossing) {
        const QPolygonF in = out;
        out.clear();
        for (qsizetype k = 0; k < in.size(); ++k) {
            const QPointF &a = in[(k + in.size() - 1) % in.size()];
            const QPointF &b = in[k];
            if (inside(b)) {
                if (!inside(a))
                    out.append(crossing(a, b));
                out.append(b);
            } else if (inside(a)) {
                out.append(crossing(a, b));
            }
        }
    };
    const auto atX = [](double x) {
        return [x](QPointF a, QPointF b) {
            return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
        };
    };
    const auto atY = [](double y) {
        return [y](QPointF a, QPointF b) {
            return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
        };
    };
    cut([&rect](QPointF p) { return p.x() >= rect.left(); }, atX(rect.left()));
    cut([&rect](QPointF p) { return p.x() <= rect.right(); }, atX(rect.right()));
    cut([&rect](QPointF p) { return p.y() >= rect.top(); }, atY(rect.top()));
    cut([&rect](QPointF p) { return p.y() <= rect.bottom(); }, atY(rect.bottom()));
    return out;
}

} // namespace

// Text is laid out left to right, so what follows the part starts further right. (A
// right-to-left run past the cut would be placed differently, but it is not drawn at
// all.) Without this a megabyte title takes gigabytes to lay out.
QString reachingPart(const QString &text, const QFont &font, double width)
{
    if (text.size() <= kShortText)
        return text;
    // Wider than any character's cluster: a cut inside a longer one falls past the
    // picture's edge anyway.
    constexpr qsizetype kClusterSlack = 64;
    const QFontMetricsF metrics(font);
    for (qsizetype length = kShortText; length < text.size(); length *= 2) {
        // The finder looks at the whole text it is given, so it is given only the end
        // of the part.
        const qsizetype from = length - kClusterSlack;
        const qsizetype window = std::min(text.size() - from, 2 * kClusterSlack);
        QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text.constData() + from, window);
        boundaries.setPosition(kClusterSlack);
        if (!boundaries.isAtBoundary())
            boundaries.toNextBoundary();
        const qsizetype cut = boundaries.position() < 0 ? from + window : from + boundaries.position();
        QString part = text.left(cut);
        if (metrics.horizontalAdvance(part) > width || part.size() >= kLongestLaidOut)
            return part;
    }
    return text;
}

PainterSurface::PainterSurface(QSizeF size, double pixelGrid, double logicalDpi)
    : m_size(size)
    , m_pixelGrid(pixelGrid)
    , m_logicalDpi(logicalDpi)
{ }

void PainterSurface::setScale(float x1, float y1, float x2, float y2)
{
    m_scaleLeft = x1;
    m_scaleTop = y1;
    m_scaleRight = x2;
    m_scaleBottom = y2;
    m_hasScale = x1 != x2 && y1 != y2;
}

QPointF PainterSurface::toPixels(double x, double y) const
{
    if (!m_hasScale)
        return { x, y };
    const double px = (x - m_scaleLeft) * m_size.width() / (double(m_scaleRight) - m_scaleLeft);
    const double py = (y - m_scaleTop) * m_size.height() / (double(m_scaleBottom) - m_scaleTop);
    return { finiteOrFar(px), finiteOrFar(py) };
}

QPointF PainterSurface::snap(QPointF p) const
{
    if (m_pixelGrid <= 0)
        return p;
    return { std::round(p.x() * m_pixelGrid) / m_pixelGrid, std::round(p.y() * m_pixelGrid) / m_pixelGrid };
}

void PainterSurface::clear()
{
    QPainter *p = painter();
    p->fillRect(QRectF(QPointF(0, 0), m_size), palette::toQColor(palette::kWhite));
}

void PainterSurface::setLineWidth(int pixels)
{
    m_lineWidth = std::max(1, pixels);
}

void PainterSurface::setLineStyle(int style)
{
    m_lineStyle = style;
}

void PainterSurface::setFillStyle(int style)
{
    m_fillStyle = style;
}

void PainterSurface::setFillColor(quint32 color)
{
    m_fillColor = color;
}

void PainterSurface::setTextColor(quint32 color)
{
    m_textColor = color;
}

void PainterSurface::setFontSize(double points)
{
    if (points != m_fontPoints) {
        m_fontPoints = points;
        m_font = nullptr;
    }
}

void PainterSurface::setFontUnderline(bool on)
{
    if (on != m_underline) {
        m_underline = on;
        m_font = nullptr;
    }
}

void PainterSurface::forgetSharedTexts()
{
    SharedTextCache &shared = sharedTextCache();
    const std::lock_guard guard(shared.lock);
    shared.metrics.clear();
    shared.images.clear();
}

const PainterSurface::CachedFont &PainterSurface::font()
{
    if (m_font)
        return *m_font;
    for (const CachedFont &cached : m_fonts) {
        if (cached.points == m_fontPoints && cached.underline == m_underline) {
            m_font = &cached;
            return cached;
        }
    }
    QFont f = programFont(m_fontPoints, true, m_logicalDpi);
    f.setUnderline(m_underline);
    const QString key = QString::number(m_fontPoints) + QLatin1Char(m_underline ? 'u' : '-')
        + QString::number(m_logicalDpi);
    // Text images depend on the device pixels too.
    const QString textKey = key + QLatin1Char('/') + QString::number(m_pixelGrid) + QLatin1Char('/');
    SharedTextCache &shared = sharedTextCache();
    std::optional<FontMetricsEntry> known;
    {
        const std::lock_guard guard(shared.lock);
        const auto found = std::find_if(shared.metrics.cbegin(), shared.metrics.cend(),
            [&key](const FontMetricsEntry &entry) { return entry.key == key; });
        if (found != shared.metrics.cend())
            known = *found;
    }
    if (!known) {
        const QFontMetricsF metrics(f);
        known = FontMetricsEntry{ key, metrics.ascent(), metrics.height() };
        const std::lock_guard guard(shared.lock);
        shared.metrics.push_back(*known);
    }
    m_fonts.push_back({ m_fontPoints, m_underline, f, known->ascent, known->height, textKey });
    m_font = &m_fonts.back();
    return *m_font;
}

void PainterSurface::setCurrentPoint(float x, float y)
{
    m_currentX = x;
    m_currentY = y;
}

void PainterSurface::line(float x1, float y1, float x2, float y2, quint32 color)
{
    m_currentX = x2;
    m_currentY = y2;

    QPointF a = toPixels(x1, y1);
    QPointF b = toPixels(x2, y2);
    if (!isFinite(a) || !isFinite(b))
        return;
    const QRectF bounds(
        -kClipMargin, -kClipMargin, m_size.width() + 2 * kClipMargin, m_size.height() + 2 * kClipMargin);
    if (!clipSegment(a, b, bounds))
        return;

    QPainter *p = painter();
    QPen pen(palette::toQColor(color));
    pen.setWidth(m_lineWidth);
    pen.setStyle(penStyle(m_lineStyle));
    pen.setCapStyle(Qt::FlatCap);
    p->setPen(pen);
    if (isVector()) {
        // Paths keep the drawing a vector drawing in every output format.
        p->setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path(a);
        path.lineTo(b);
        p->setBrush(Qt::NoBrush);
        p->drawPath(path);
    } else {
        p->setRenderHint(QPainter::Antialiasing, false);
        p->drawLine(snap(a), snap(b));
    }
}

void PainterSurface::lineTo(float x2, float y2, quint32 color)
{
    line(m_currentX, m_currentY, x2, y2, color);
}

void PainterSurface::circle(float x, float y, float r, quint32 color)
{
    m_currentX = x;
    m_currentY = y;

    const QPointF centre = toPixels(x, y);
    double radius = m_hasScale ? std::fabs(double(r) * m_size.width() / (double(m_scaleRight) - m_scaleLeft))
                               : std::fabs(double(r));
    if (!isFinite(centre) || !std::isfinite(radius))
        return;
    // Skip circles that cannot touch the picture.
    const QRectF bounds(-kClipMargin - radius, -kClipMargin - radius,
        m_size.width() + 2 * (kClipMargin + radius), m_size.height() + 2 * (kClipMargin + radius));
    if (!bounds.contains(centre) || radius > 1e6)
        return;

    QPainter *p = painter();
    QPen pen(palette::toQColor(color));
    pen.setWidth(m_lineWidth);
    pen.setStyle(penStyle(m_lineStyle));
    p->setRenderHint(QPainter::Antialiasing, isVector());
    p->setPen(pen);
    if (m_fillStyle == FillSolid)
        p->setBrush(palette::toQColor(m_fillColor));
    else
        p->setBrush(Qt::NoBrush);
    if (isVector()) {
        QPainterPath path;
        path.addEllipse(centre, radius, radius);
        p->drawPath(path);
        return;
    }
    radius = std::round(radius * m_pixelGrid) / m_pixelGrid;
    p->drawEllipse(snap(centre), radius, radius);
}

void PainterSurface::print(const QString &text)
{
    const CachedFont &f = font();
    const QPointF topLeft = toPixels(m_currentX, m_currentY);

    // The next line starts at the left edge, one line height lower.
    const double lineHeightUser
        = m_hasScale ? f.height * (double(m_scaleBottom) - m_scaleTop) / m_size.height() : f.height;
    m_currentX = m_scaleLeft;
    m_currentY = float(double(m_currentY) + lineHeightUser);

    if (text.isEmpty() || !isFinite(topLeft))
        return;
    const QRectF bounds(
        -kClipMargin, -kClipMargin, m_size.width() + 2 * kClipMargin, m_size.height() + 2 * kClipMargin);
    if (topLeft.x() > bounds.right() || topLeft.y() > bounds.bottom() || topLeft.x() < -1e6
        || topLeft.y() < -1e6)
        return;

    QPainter *p = painter();
    const QPointF origin = snap(topLeft);
    // Glyphs may overhang their advance a little, and the bold stroke more: a few line
    // heights beyond the picture's edge is where nothing more can reach into it.
    const double reach = bounds.right() - origin.x() + kOverhangLines * f.height;
    const QString shown = reachingPart(text, f.font, reach);
    if (isVector()) {
        // Vector devices keep the text as text.
        p->setRenderHint(QPainter::TextAntialiasing, true);
        p->setFont(f.font);
        p->setPen(palette::toQColor(m_textColor));
        p->drawText(QPointF(origin.x(), origin.y() + f.ascent), shown);
        return;
    }
    const TextImage &image = textImage(f, shown, m_textColor, reach);
    p->drawImage(origin + image.offset, image.image);
}

void PainterSurface::fillPolygon(const QList<QPointF> &points, quint32 color, double opacity)
{
    QPolygonF polygon;
    for (const QPointF &point : points) {
        const QPointF p = toPixels(point.x(), point.y());
        if (!isFinite(p))
            return;
        polygon.append(isVector() ? p : snap(p));
    }
    const QRectF bounds(
        -kClipMargin, -kClipMargin, m_size.width() + 2 * kClipMargin, m_size.height() + 2 * kClipMargin);
    polygon = clipPolygon(polygon, bounds);
    if (polygon.size() < 3)
        return;

    QPainter *p = painter();
    p->setRenderHint(QPainter::Antialiasing, isVector());
    p->setPen(Qt::NoPen);
    QColor fill = palette::toQColor(color);
    fill.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    p->setBrush(fill);
    if (isVector()) {
        QPainterPath path;
        path.addPolygon(polygon);
        path.closeSubpath();
        p->drawPath(path);
        return;
    }
    p->drawPolygon(polygon);
}

QSizeF PainterSurface::textSize(const QString &text)
{
    const CachedFont &f = font();
    const double width = QFontMetricsF(f.font).horizontalAdvance(text);
    if (!m_hasScale)
        return { width, f.height };
    return { width * std::fabs(double(m_scaleRight) - m_scaleLeft) / m_size.width(),
        f.height * std::fabs(double(m_scaleBottom) - m_scaleTop) / m_size.height() };
}

const PainterSurface::TextImage &PainterSurface::textImage(
    const CachedFont &font, const QString &text, quint32 color, double reach)
{
    // Enough for every label of several charts; past it, start afresh.
    constexpr qsizetype kMostImages = 1024;
    const QString key = font.textKey + QString::number(color, 16) + QLatin1Char('|') + text;
    if (const auto found = m_textImages.constFind(key); found != m_textImages.cend() && found->reach >= reach)
        return *found;
    if (m_textImages.size() >= kMostImages)
        m_textImages.clear();
    SharedTextCache &shared = sharedTextCache();
    {
        const std::lock_guard guard(shared.lock);
        if (const auto found = shared.images.constFind(key);
            found != shared.images.cend() && found->reach >= reach)
            return *m_textImages.insert(key, *found);
    }

    // The line box, widened to the ink where glyphs or the bold stroke overhang it. A
    // text without ink (a tab, a line break) reports its ink some 100000 pixels away,
    // so only ink near the line box counts.
    const QFontMetricsF metrics(font.font);
    const QRectF line(0, 0, metrics.horizontalAdvance(text), font.height);
    const double overhang = kOverhangLines * font.height;
    const QRectF ink = metrics.boundingRect(text).translated(0, font.ascent)
        & line.adjusted(-overhang, -overhang, overhang, overhang);
    QRect area = line.united(ink).toAlignedRect().adjusted(-1, -1, 1, 1);
    // Nothing past the reach can show, so the image ends there however wide the text:
    // a short text of tabs would otherwise be many pictures wide.
    double covered = std::numeric_limits<double>::infinity();
    if (const int right = int(std::ceil(reach)); area.right() > right) {
        area.setRight(std::max(area.left(), right));
        covered = reach;
    }

    QImage image(area.size() * m_pixelGrid, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(m_pixelGrid);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setFont(font.font);
        p.setPen(palette::toQColor(color));
        p.drawText(QPointF(-area.left(), font.ascent - area.top()), text);
    }
    const TextImage made{ image, QPointF(area.topLeft()), covered };
    {
        const std::lock_guard guard(shared.lock);
        if (shared.images.size() >= kMostImages)
            shared.images.clear();
        shared.images.insert(key, made);
    }
    return *m_textImages.insert(key, made);
}

RasterSurface::RasterSurface(QSize logicalSize, qreal devicePixelRatio, double logicalDpi)
    : PainterSurface(QSizeF(logicalSize), devicePixelRatio, logicalDpi)
    , m_image(logicalSize * devicePixelRatio, QImage::Format_RGB32)
{
    m_image.setDevicePixelRatio(devicePixelRatio);
    const int dotsPerMeter = int(std::lround(logicalDpi / 0.0254));
    m_image.setDotsPerMeterX(dotsPerMeter);
    m_image.setDotsPerMeterY(dotsPerMeter);
    m_image.fill(Qt::white);
}

RasterSurface::~RasterSurface()
{
    endPainting();
}

const QImage &RasterSurface::image()
{
    endPainting();
    return m_image;
}

QPainter *RasterSurface::painter()
{
    if (!m_painter)
        m_painter = std::make_unique<QPainter>(&m_image);
    return m_painter.get();
}

void RasterSurface::endPainting()
{
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
}

DeviceSurface::DeviceSurface(QPainter &painter, QSizeF logicalSize, double logicalDpi)
    : PainterSurface(logicalSize, 0.0, logicalDpi)
    , m_painter(painter)
{ }

} // namespace velmorquin
