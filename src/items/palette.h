#pragma once

#include <QColor>
#include <QtGlobal>

// Colours are 0x00BBGGRR numbers (red in the lowest byte), as the chart state holds them.
namespace velmorquin::palette {

inline constexpr quint32 kBlack = 0x00000000; // entry 0: title, axes, item labels
inline constexpr quint32 kGreen = 0x00008000; // entry 2: target circle, "目標"
inline constexpr quint32 kBlue = 0x00FF0000; // entry 9: graph 1
inline constexpr quint32 kRed = 0x000000FF; // entry 12: graph 2
inline constexpr quint32 kOrange = 0x000080FF; // (255, 128, 0): a target set's levels, "要注意", "下限"

inline constexpr quint32 kWindowBackground = 0x00C0FFFF; // light yellow
inline constexpr quint32 kButtonBackground = 0x00FFC0C0; // light blue of Command2
inline constexpr quint32 kWhite = 0x00FFFFFF;

inline QColor toQColor(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace velmorquin::palette
