#pragma once

#include "chart/chartfont.h"
#include "chart/paintersurface.h"
#include "chart/peerband.h"
#include "chart/radarchart.h"
#include "items/leadingnumber.h"
#include "items/palette.h"
#include "report/report.h"

#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

// What every page of a report draws with: the A4 sheet's measures, text in boxes given in
// millimetres, and the parts a herd's page shares with the round's pages.
namespace velmorquin {

// The page, in millimetres of an A4 portrait sheet (210 × 297).
inline constexpr double kPageWidth = 210;
inline constexpr double kMargin = 20;
inline constexpr double kContentWidth = kPageWidth - 2 * kMargin;
inline constexpr QRectF kFooter{ kMargin, 283, kContentWidth, 6 };

inline constexpr double kHeadingPoints = 16;
inline constexpr double kTextPoints = 10;
inline constexpr double kTablePoints = 9.5;
inline constexpr double kSmallPoints = 8.5;
// The smallest a table's font goes to keep every cell uncut.
inline constexpr double kCompactTablePoints = 7.5;
// Where a herd's table starts, under its chart, and the gap before the warnings under it.
inline constexpr double kReportTableTop = 166;
inline constexpr double kReportNoteGap = 2;

// A font size made smaller by `fit`, with a little to spare as its pixel size is rounded.
inline double shrunk(double points, double fit)
{
    return fit < 1 ? points * fit * 0.97 : points;
}

// A value over its goal (ItemAssessment::ratio) as a percentage to one decimal, halves
// rounded away from zero. The quotient is first taken to the 7
// significant digits the values are shown with, so that 1.9 of 1.6 reads 118.8%, not
// the 118.7% its binary fraction would round to.
inline QString percentOf(double ratio)
{
    const double percent = ratio * 100.0;
    if (!std::isfinite(percent))
        return QStringLiteral("-");
    const double shown = QString::number(percent, 'g', 7).toDouble();
    return QString::number(std::round(shown * 10.0) / 10.0, 'f', 1) + QLatin1Char('%');
}

// The fonts a document's text is drawn in and the widths of the texts it measures, kept
// while the document is drawn: a round measures and draws the same captions, periods and
// numbers on every herd's pages, and building a font and shaping a text cost more than
// drawing it. Each part forgets all it holds when it is full, so that it stays small
// whatever is drawn; a text too long to be worth keeping is measured every time.
class TextMeasures
{
public:
    static constexpr qsizetype kWidthCapacity = 4096;
    static constexpr qsizetype kFontCapacity = 64;
    static constexpr qsizetype kLongestKept = 256;

    struct Font
    {
        QFont font;
        QFontMetricsF metrics;
    };

    explicit TextMeasures(double dpi)
        : m_dpi(dpi)
    { }

    // The program's font at `points` on this device.
    const Font &font(double points, bool bold);

    // One line's advance in `points`, in device pixels.
    double width(const QString &text, double points, bool bold);

    qsizetype keptWidths() const { return m_widths.size(); }
    qsizetype keptFonts() const { return m_fonts.size(); }

private:
    struct Key
    {
        QString text;
        int pixelSize;
        bool bold;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.text, key.pixelSize, key.bold);
    }

    int pixelSize(double points) const { return programPixelSize(points, m_dpi); }

    double m_dpi;
    QHash<std::pair<int, bool>, Font> m_fonts;
    QHash<Key, double> m_widths;
};

// Millimetres on the sheet to device pixels.
class Sheet
{
public:
    Sheet(QPainter &painter, double dpi)
        : m_painter(painter)
        , m_perMm(dpi / 25.4)
        , m_measures(dpi)
    { }

    QRectF rect(const QRectF &mm) const
    {
        return { mm.x() * m_perMm, mm.y() * m_perMm, mm.width() * m_perMm, mm.height() * m_perMm };
    }

    // The width of one line of text, in millimetres.
    double widthMm(const QString &text, double points, bool bold) const
    {
        return m_measures.width(text, points, bold) / m_perMm;
    }

    // How far `points` must shrink so that every line fits `widthMm`: 1 when they all do.
    double fitting(const QStringList &lines, double points, bool bold, double widthMm) const
    {
        double fit = 1;
        for (const QString &line : lines) {
            const double width = this->widthMm(line, points, bold);
            if (width > widthMm)
                fit = std::min(fit, widthMm / width);
        }
        return fit;
    }

    // One line of text in the box, cut off at its edges rather than wrapped.
    void text(const QRectF &mm, const QString &text, double points, bool bold = false,
        quint32 color = palette::kBlack, Qt::Alignment align = Qt::AlignLeft)
    {
        const QRectF box = rect(mm);
        const TextMeasures::Font &font = m_measures.font(points, bold);
        // Laid out only as far as the box reaches, as the chart lays out its title: a
        // long title is cut off at the right margin anyway.
        const QString shown = (align & Qt::AlignLeft)
            ? reachingPart(text, font.font, box.width() + 4 * font.metrics.height())
            : text;
        m_painter.save();
        m_painter.setClipRect(box);
        m_painter.setFont(font.font);
        m_painter.setPen(palette::toQColor(color));
        m_painter.drawText(box, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
        m_painter.restore();
    }

    // One line of text shrunk to the box's width when it is wider, but no smaller than
    // `least` points; cut off at the box's edges only when it still does not fit. A text
    // that fits is measured once and drawn without a clip, which keeps pages of many
    // small texts quick to write.
    void fittedText(const QRectF &mm, const QString &text, double points, double least, bool bold = false,
        quint32 color = palette::kBlack, Qt::Alignment align = Qt::AlignLeft)
    {
        const double width = widthMm(text, points, bold);
        const double size = width > mm.width() ? std::max(least, shrunk(points, mm.width() / width)) : points;
        if (size * width / points > mm.width()) {
            this->text(mm, text, size, bold, color, align);
            return;
        }
        const double advance = m_measures.width(text, size, bold);
        const TextMeasures::Font &font = m_measures.font(size, bold);
        const QRectF box = rect(mm);
        double x = box.x();
        if (align & Qt::AlignRight)
            x += box.width() - advance;
        else if (align & Qt::AlignHCenter)
            x += (box.width() - advance) / 2;
        const double y = box.y() + (box.height() - font.metrics.height()) / 2;
        m_painter.setFont(font.font);
        m_painter.setPen(palette::toQColor(color));
        // Its width is known, so it is placed as a layout in the box would place it,
        // on the layout's grid of 1/64 pixel (cut, not rounded), and shaped only to be
        // drawn: the PDF comes out the same as from drawing it in the box.
        const auto grid = [](double v) { return std::trunc(v * 64) / 64; };
        m_painter.drawText(QPointF(grid(x), grid(y) + font.metrics.ascent()), text);
    }

    void hline(double x1, double x2, double y, double widthMm, QColor color)
    {
        QPen pen(color);
        pen.setWidthF(widthMm * m_perMm);
        m_painter.setPen(pen);
        m_painter.drawLine(QPointF(x1 * m_perMm, y * m_perMm), QPointF(x2 * m_perMm, y * m_perMm));
    }

    void frame(const QRectF &mm, double widthMm, QColor color)
    {
        QPen pen(color);
        pen.setWidthF(widthMm * m_perMm);
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(rect(mm));
    }

private:
    QPainter &m_painter;
    double m_perMm;
    // Measuring does not change what is drawn.
    mutable TextMeasures m_measures;
};

// The chart at the picture's own logical size, scaled onto `squareMm` and cut off at its
// edges as the picture cuts it off: labels kept clear of each other, far points marked
// at the edge, and the other herds' band behind it when there is one.
void paintReportChart(QPainter &painter, const Sheet &sheet, const ChartInputs &inputs,
    const QRectF &squareMm, const PeerBand *band = nullptr);

// Where the warnings ended, and the size they were drawn at: what follows them in the same
// room shrinks alike.
struct ReportWarningsSpace
{
    double bottom = 0;
    double lineHeight = 0;
    double points = 0;
};

// The warnings from `top` down, side by side when there are two, each under its heading:
// the name of its graph unless `headings` gives one. `linesAfter` lines of the same
// height are to follow them above the footer: when the room is short, the warnings and
// those lines shrink together.
ReportWarningsSpace paintReportWarnings(Sheet &sheet, const ChartInputs &inputs, double top,
    const std::array<QString, kDataSetCount> &headings = {}, int linesAfter = 0);

// The top of a herd's page: its title, the target set's name unless it is the standard
// one, the file's name when there is one, the date, and the chart in its frame.
void paintReportTop(
    QPainter &painter, Sheet &sheet, const ReportPage &page, QDate date, const PeerBand *band = nullptr);

// The lines under a table saying what its marks mean, those in `shownMarks` (by
// ItemMark) only, read both ways for a set with a higher-is-better item; returns the
// bottom of the last.
double paintReportMarkLegend(Sheet &sheet, const std::array<bool, 4> &shownMarks, double left, double width,
    double top, bool higher = false);

// "3 / 12" at the foot of the page.
void paintReportFooter(Sheet &sheet, int number, int count);

// Paints a document's pages with one painter on `writer` and ends it. Qt's painter
// finishes the document as it is destroyed, where a failed allocation would end the
// process: when memory runs out, the painter is left as it is and std::bad_alloc goes on,
// the document given up; the process has only to tell why and end.
void paintPdfPages(QPdfWriter &writer, const std::function<void(QPainter &)> &paint);

} // namespace velmorquin
