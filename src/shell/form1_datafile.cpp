#include "form1.h"

#include "files/messages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>

namespace velmorquin {

namespace {

// setText() would cut a text to the box's typing limit (QLineEdit's 32,767 when none
// is set). The limit is raised only as far as the text needs, so typing stays bounded
// as before.
void setWholeText(QLineEdit *box, const QString &text)
{
    box->setMaxLength(std::max(box->maxLength(), int(text.size())));
    box->setText(text);
}

// The status's own text, then the system's reason on a line of its own.
QString withDetail(const DataFileStatus &status)
{
    QStringList lines{ status.message() };
    if (!status.detail.isEmpty())
        lines.append(status.detail);
    return lines.join(QLatin1Char('\r'));
}

// A read that failed inside the file names the line, not the file; the file comes first.
QString loadProblemText(const DataFileStatus &status, const QString &path)
{
    if (!status.fileName.isEmpty())
        return withDetail(status);
    const ReadResult named{ ReadResult::Failure::ReadFailed, path, {}, {} };
    return named.sentence() + QLatin1Char('\r') + withDetail(status);
}

} // namespace

Form1::DataSetBoxes Form1::dataSetBoxes(size_t set) const
{
    return set == 0 ? DataSetBoxes{ Text3, &Text2 } : DataSetBoxes{ Text4, &Text7 };
}

HerdInputs Form1::inputs() const
{
    HerdInputs in;
    in.title = Text8->text();
    in.valueLabels = Option1->isChecked();
    in.itemLabels = Option3->isChecked();
    in.dataSets[1].on = Check2->isChecked();
    for (size_t k = 0; k < in.dataSets.size(); ++k) {
        const DataSetBoxes boxes = dataSetBoxes(k);
        DataSetSlot &set = in.dataSets[k];
        set.legend = boxes.legend->text();
        for (int i = 0; i < kItemCount; ++i)
            set.values[i] = (*boxes.values)[i]->text();
    }
    return in;
}

void Form1::setInputs(const HerdInputs &in, bool graph2Values)
{
    Check2->setChecked(in.dataSets[1].on);
    setWholeText(Text8, in.title);
    (in.valueLabels ? Option1 : Option2)->setChecked(true);
    (in.itemLabels ? Option3 : Option4)->setChecked(true);
    for (size_t k = 0; k < in.dataSets.size(); ++k) {
        if (k > 0 && !graph2Values)
            continue;
        const DataSetBoxes boxes = dataSetBoxes(k);
        setWholeText(boxes.legend, in.dataSets[k].legend);
        for (int i = 0; i < kItemCount; ++i)
            setWholeText((*boxes.values)[i], in.dataSets[k].values[i]);
    }
}

bool Form1::loadFile(const QString &path)
{
    // The whole file is read and checked before the first control is touched.
    const DataFileRead read = loadDataFile(path, kLongestLoadedText);
    if (!read.content) {
        showMessage(this, loadProblemText(read.status, path), DialogBackend::Icon::Critical);
        return false;
    }

    setInputs(*read.content, read.graph2Read);
    m_lastDataFile = path;
    m_typedSinceLoad = false;
    endStepping();
    return true;
}

void Form1::mnuAveOpen_Click()
{
    strDataFile = chooseFile(FolderKind::Data, CommonDialog::FileDialog::Open, dataFileFilter());
    if (strDataFile.isEmpty())
        return;
    loadFile(strDataFile);
}

void Form1::mnuAveSave_Click()
{
    const DataFileContent content = inputs();
    if (firstEmptyValue(content)) {
        showMessage(this, dataFileIncompleteMessage());
        return;
    }
    // A text the file cannot hold is named before the user is asked for a file name.
    const DataFileStatus refused = encodeDataFile(content).status;
    if (!refused.ok()) {
        showMessage(this, refused.message(), DialogBackend::Icon::Exclamation);
        return;
    }

    strDataFile = chooseFile(FolderKind::Data, CommonDialog::FileDialog::Save, dataFileFilter(),
        suggestedName(QStringLiteral("dat")));
    if (strDataFile.isEmpty())
        return;

    const DataFileStatus status = saveDataFile(strDataFile, content);
    if (!status.ok()) {
        showMessage(this, withDetail(status), DialogBackend::Icon::Critical);
        return;
    }
    m_lastDataFile = strDataFile;
    m_typedSinceLoad = false;
    showMessage(this, dataFileSavedMessage());
}

} // namespace velmorquin
