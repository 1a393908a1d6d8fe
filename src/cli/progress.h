#pragma once

#include <QString>

#include <chrono>
#include <functional>

class QTextStream;

namespace velmorquin {

// One line on a terminal that tells how far a long command-line run has come. It
// rewrites itself in place, at most every 0.2 s, and is cleared before any other line
// is written and at the end, so that the other lines stay as they would be without it.
// When it is not shown (standard error is no terminal, or the run has one file) it
// writes nothing at all.
class ProgressLine
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // The counts as a line: files done of all, outputs written, files refused.
    using Text
        = std::function<QString(qsizetype done, qsizetype total, qsizetype written, qsizetype refused)>;

    ProgressLine(QTextStream &err, qsizetype total, bool shown, Text text, Clock clock = defaultClock());
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    // True when standard error is a terminal.
    static bool standardErrorIsTerminal();
    static Clock defaultClock();

    // The counts so far; the line is redrawn when 0.2 s have passed since it last was.
    void update(qsizetype done, qsizetype written, qsizetype refused);
    // Takes the line off the terminal, for a line that is written next; the next update
    // that is due draws it again.
    void clear();

private:
    QTextStream &m_err;
    qsizetype m_total;
    bool m_shown;
    Text m_text;
    Clock m_clock;
    bool m_drawn = false;
    bool m_everDrawn = false;
    std::chrono::steady_clock::time_point m_last;
};

} // namespace velmorquin
