#pragma once

#include "chart/picturesize.h"
#include "items/twips.h"

#include <QRect>

#include <algorithm>

// The main window's layout in twips, as it was designed. Positions are left and top
// within the container; every conversion to pixels goes through toPx().
namespace velmorquin::layout {

struct TwipsRect
{
    int left;
    int top;
    int width;
    int height;
};

inline QRect toPx(const TwipsRect &r, double logicalDpi)
{
    const int left = twipsToPx(r.left, logicalDpi);
    const int top = twipsToPx(r.top, logicalDpi);
    // Right and bottom edges are rounded on their own so that neighbours stay flush.
    return QRect(left, top, twipsToPx(r.left + r.width, logicalDpi) - left,
        twipsToPx(r.top + r.height, logicalDpi) - top);
}

// The client area as designed; only the width changes between the two views.
inline constexpr int kClientWidth = 11355;
inline constexpr int kClientHeight = 7440;
// What the fixed single border adds to the client width (3 pixels a side at 96 dpi).
// Window widths are outer widths, so the input view's client ends just short of the
// upright separator.
inline constexpr int kBorderWidth = 90;
// The outer width of the input view.
inline constexpr int kInputViewWidth = 4035;

inline constexpr TwipsRect kFrame1{ 120, 120, 3735, 6735 };
inline constexpr TwipsRect kLabel1{ 1680, 240, 720, 180 };
inline constexpr TwipsRect kLabel2{ 2640, 240, 900, 180 };

// Item rows: the top of screen row r (1 to 8) is 600 + 480·(r − 1).
inline constexpr int kFirstRowTop = 600;
inline constexpr int kRowPitch = 480;
inline constexpr int rowTop(int screenRow)
{
    return kFirstRowTop + kRowPitch * (screenRow - 1);
}
inline constexpr int kItemLabelLeft = 240;
inline constexpr int kText1Left = 1800;
inline constexpr int kText2Left = 2520;
inline constexpr int kText7Left = 3120;
inline constexpr int kValueBoxWidth = 495;
inline constexpr int kValueBoxHeight = 390;

// Item label sizes by screen row; rows 6 to 8 are fixed boxes whose caption wraps.
struct RowLabel
{
    int width;
    int height;
    bool wraps;
};
inline constexpr RowLabel kRowLabels[8] = {
    { 1170, 180, false },
    { 1170, 180, false },
    { 1170, 180, false },
    { 1170, 180, false },
    { 1170, 180, false },
    { 1425, 420, true },
    { 1335, 420, true },
    { 1530, 420, true },
};

inline constexpr TwipsRect kCheck2{ 2040, 4440, 1575, 180 };

// Inside Frame1.
inline constexpr TwipsRect kFrame2{ 120, 4560, 3495, 2055 };
// Inside Frame2.
inline constexpr TwipsRect kLabel15{ 105, 240, 675, 180 };
inline constexpr TwipsRect kText8{ 840, 240, 2535, 270 };
inline constexpr TwipsRect kLabel11{ 120, 600, 1185, 180 };
inline constexpr TwipsRect kText3{ 1560, 600, 1815, 270 };
inline constexpr TwipsRect kLabel12{ 120, 960, 1185, 180 };
inline constexpr TwipsRect kText4{ 1560, 960, 1815, 270 };
inline constexpr TwipsRect kFrame3{ 120, 1320, 3255, 255 };
inline constexpr TwipsRect kFrame4{ 120, 1680, 3255, 255 };
// Inside Frame3 and Frame4 alike.
inline constexpr TwipsRect kOptionLabel{ 240, 0, 945, 180 };
inline constexpr TwipsRect kOptionShow{ 1440, 0, 735, 180 };
inline constexpr TwipsRect kOptionHide{ 2280, 0, 855, 180 };

inline constexpr int kLegendMaxLength = 10;

// On the window.
inline constexpr TwipsRect kCommand2{ 2760, 6960, 975, 375 };
inline constexpr TwipsRect kPicture1{ 4080, 120, kPictureTwips, kPictureTwips };

// The two etched separators, each a dark line with a light one beside it. The end
// points given here are the designed ones; start-up stretches them.
struct TwipsLine
{
    int x1;
    int y1;
    int x2;
    int y2;
};
inline constexpr TwipsLine kLine1{ 0, 0, 7860, 0 };
inline constexpr TwipsLine kLine2{ 0, 15, 7860, 15 };
inline constexpr TwipsLine kLine3{ 3960, 120, 3960, 3720 };
inline constexpr TwipsLine kLine4{ 3975, 120, 3975, 3720 };

// A one-pixel line from (x1, y1) to (x2, y2); lines here are either level or upright.
inline QRect lineToPx(const TwipsLine &l, double logicalDpi)
{
    const int x1 = twipsToPx(l.x1, logicalDpi);
    const int y1 = twipsToPx(l.y1, logicalDpi);
    const int x2 = twipsToPx(l.x2, logicalDpi);
    const int y2 = twipsToPx(l.y2, logicalDpi);
    return QRect(x1, y1, std::max(1, x2 - x1), std::max(1, y2 - y1));
}

} // namespace velmorquin::layout
