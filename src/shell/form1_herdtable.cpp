#include "form1.h"

#include "app/outsidetext.h"
#include "files/herdtable.h"
#include "files/messages.h"
#include "herdchooser.h"
#include "layout.h"
#include "messages.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>

namespace velmorquin {

namespace {

// A period as a legend box takes it: cut to what typing lets in, a character that needs
// two code units kept whole or left out.
QString asLegend(const QString &period)
{
    qsizetype length = std::min<qsizetype>(period.size(), layout::kLegendMaxLength);
    if (length > 0 && length < period.size() && period[length - 1].isHighSurrogate())
        --length;
    return period.first(length);
}

} // namespace

void Form1::watchTyping()
{
    QList<QLineEdit *> boxes{ Text8, Text3, Text4 };
    for (int i = 0; i < kItemCount; ++i)
        boxes << Text2[i] << Text7[i];
    // textEdited, unlike textChanged, comes from the user only, never from a load.
    for (QLineEdit *box : boxes)
        connect(box, &QLineEdit::textEdited, this, [this] {
            m_typedSinceLoad = true;
            endStepping();
        });
}

bool Form1::typingMayBeReplaced()
{
    return !m_typedSinceLoad || askYesNo(this, unsavedTypingQuestion());
}

void Form1::mnuHerdOpen_Click()
{
    // The table's name is not kept: saving afterwards asks for a data file's name.
    const QString path = chooseFile(FolderKind::Table, CommonDialog::FileDialog::Open, herdTableFilter());
    if (!path.isEmpty())
        openHerdTable(readWholeFile(path));
}

void Form1::openHerdTable(const ReadResult &file)
{
    const QString &path = file.path;
    const HerdTableRead read = loadHerdTable(file, drawCheckAgainst(chartInputs().targetSet));
    if (!read.status.ok()) {
        showMessage(this, read.status.message(), DialogBackend::Icon::Critical);
        return;
    }
    HerdChooser chooser(read, path, this);
    if (dialogBackend().exec(chooser) != QDialog::Accepted)
        return;
    const std::optional<HerdChooser::Choice> choice = chooser.choice();
    if (!choice || !typingMayBeReplaced())
        return;
    if (loadHerd(read.herds[choice->herd], choice->period)) {
        m_steps = HerdSteps{ read.herds, choice->herd };
        enableStepping();
    }
}

void Form1::mnuPrevHerd_Click()
{
    stepHerd(-1);
}

void Form1::mnuNextHerd_Click()
{
    stepHerd(1);
}

void Form1::stepHerd(int by)
{
    if (!m_steps || m_view != View::Chart)
        return;
    qsizetype next = m_steps->at + by;
    // A herd without a period has nothing to draw: passed over.
    while (next >= 0 && next < m_steps->herds.size() && m_steps->herds[next].periods.isEmpty())
        next += by;
    if (next < 0 || next >= m_steps->herds.size()) {
        showMessage(this, by > 0 ? lastHerdMessage() : firstHerdMessage());
        return;
    }
    if (!typingMayBeReplaced())
        return;
    const HerdTableHerd &herd = m_steps->herds[next];
    // Back to the boxes for the new herd, then drawn as 次へ draws: a value missing
    // leaves the input view up with its box to fix.
    backBranch();
    const bool loaded = loadHerd(herd, herd.periods.size() - 1);
    if (loaded)
        m_steps->at = next;
    drawBranch();
}

void Form1::enableStepping()
{
    const bool on = m_steps && m_view == View::Chart;
    mnuPrevHerd->setEnabled(on);
    mnuNextHerd->setEnabled(on);
}

void Form1::endStepping()
{
    m_steps.reset();
    enableStepping();
}

bool Form1::loadHerd(const HerdTableHerd &herd, qsizetype period)
{
    const HerdTableRow &latest = herd.periods[period];
    const bool two = period > 0;
    HerdInputs in = inputs(); // the label options stay as they are
    in.title = herd.name;
    in.dataSets[0].legend = asLegend(latest.period);
    in.dataSets[0].values = latest.values;
    in.dataSets[1].on = two;
    if (two) {
        const HerdTableRow &before = herd.periods[period - 1];
        in.dataSets[1].legend = asLegend(before.period);
        in.dataSets[1].values = before.values;
    }

    // Checked whole before the first box is touched, as a data file is.
    const auto tooLong = [](const QString &text) { return text.size() > kLongestLoadedText; };
    for (const HerdTableRow *row : { &latest, two ? &herd.periods[period - 1] : &latest }) {
        if (tooLong(herd.name) || std::any_of(row->values.begin(), row->values.end(), tooLong)) {
            showMessage(this, herdTextTooLongMessage(row->line), DialogBackend::Icon::Critical);
            return false;
        }
    }

    setInputs(in, two);
    // The inputs are no longer a data file's: the report names none.
    m_lastDataFile.clear();
    m_typedSinceLoad = false;
    return true;
}

void Form1::dropFile(const QString &path)
{
    if (!mnuAveOpen->isEnabled())
        return;
    if (holdsStrayBytes(path)) {
        showMessage(this, nameNotUtf8Message(escapedText(path)), DialogBackend::Icon::Critical);
        return;
    }
    // Read once: a table is opened from the bytes that told it from a data file.
    if (const HerdTableProbe probe = probeHerdTable(path); probe.kind == HerdTableProbe::Kind::Table) {
        openHerdTable(probe.file);
        return;
    }
    if (!typingMayBeReplaced())
        return;
    strDataFile = path;
    loadFile(path);
}

} // namespace velmorquin
