/*
 * Keeps one status line on a stream that overwrites itself. update() redraws it at most once per
 * interval, and clear() must come before other text goes to the same stream. A run of a single
 * item shows no line at all.
 */
#include "progress.h"

#include <QTextStream>

#include <unistd.h>

namespace velmorquin {

namespace {

constexpr std::chrono::milliseconds kInterval{ 200 };
// Back to the line's start and erase to its end.
constexpr const char *kEraseLine = "\r\x1b[K";

} // namespace

ProgressLine::ProgressLine(QTextStream &err, qsizetype total, bool shown, Text text, Clock clock)
    : m_err(err)
    , m_total(total)
    , m_shown(shown && total > 1)
    , m_text(std::move(text))
    , m_clock(std::move(clock))
{ }

ProgressLine::~ProgressLine()
{
    clear();
}

bool ProgressLine::standardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

ProgressLine::Clock ProgressLine::defaultClock()
{
    return [] { return std::chrono::steady_clock::now(); };
}

void ProgressLine::update(qsizetype done, qsizetype written, qsizetype refused)
{
    if (!m_shown)
        return;
    const auto now = m_clock();
    // The first shown call draws at once. After a draw at 0 ms, a call at 150 ms is dropped and
    // one at 210 ms draws; clear() does not restart this wait.
    if (m_everDrawn && now - m_last < kInterval)
        return;
    m_last = now;
    m_everDrawn = true;
    m_drawn = true;
    m_err << kEraseLine << m_text(done, m_total, written, refused);
    m_err.flush();
}

void ProgressLine::clear()
{
    if (!m_drawn)
        return;
    m_drawn = false;
    m_err << kEraseLine;
    m_err.flush();
}

} // namespace velmorquin
