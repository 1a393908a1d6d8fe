#pragma once

#include <QString>

// Texts from files are kept whole, however long: a loaded title saves back as it came.
// Where one is laid out or written into a message it is cut, so that a huge cell costs
// neither minutes of layout nor a message box larger than the screen.
namespace velmorquin {

// A text from outside inside a message.
constexpr qsizetype kLongestMessageText = 200;
// A herd name or a chart title on a page or in a list.
constexpr qsizetype kLongestNameText = 100;
// A period or a legend on a page or in a list.
constexpr qsizetype kLongestPeriodText = 40;

// `text` itself when it has at most `longest` UTF-16 units; else its start and "…",
// `longest` units in all, or one fewer where the cut would split a surrogate pair.
QString shortText(const QString &text, qsizetype longest);

} // namespace velmorquin
