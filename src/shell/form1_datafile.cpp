#include "form1.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>

namespace velmorquin {

namespace {

// The longest text a box takes from a file. A box lays out its whole text whenever it
// changes, so this is what keeps a load under half a second and a few megabytes (see
// docs/performance.md); a data file with a longer text is refused.
constexpr qsizetype kLongestLoadedText = 65536;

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
    DataFileStatus named;
    named.code = DataFileStatus::Code::ReadFailed;
    named.fileName = path;
    return named.message() + QLatin1Char('\r') + withDetail(status);
}

} // namespace

DataFileContent Form1::dataFileContent() const
{
    DataFileContent c;
    c.graph2 = Check2->isChecked();
    c.title = Text8->text();
    c.legend1 = Text3->text();
    c.legend2 = Text4->text();
    c.valueLabels = Option1->isChecked();
    c.itemLabels = Option3->isChecked();
    for (int i = 0; i < kItemCount; ++i) {
        c.values1[i] = Text2[i]->text();
        c.values2[i] = Text7[i]->text();
    }
    return c;
}

bool Form1::loadFile(const QString &path)
{
    // The whole file is read and checked before the first control is touched.
    const DataFileRead read = loadDataFile(path, kLongestLoadedText);
    if (!read.content) {
        showMessage(this, loadProblemText(read.status, path), DialogBackend::Icon::Critical);
        return false;
    }

    const DataFileContent &c = *read.content;
    // Set first: its toggle shows or hides the graph 2 boxes and fills the empty ones
    // with the targets, as a click would.
    Check2->setChecked(c.graph2);
    setWholeText(Text8, c.title);
    setWholeText(Text3, c.legend1);
    (c.valueLabels ? Option1 : Option2)->setChecked(true);
    (c.itemLabels ? Option3 : Option4)->setChecked(true);
    for (int i = 0; i < kItemCount; ++i)
        setWholeText(Text2[i], c.values1[i]);
    if (c.graph2Read) {
        setWholeText(Text4, c.legend2);
        for (int i = 0; i < kItemCount; ++i)
            setWholeText(Text7[i], c.values2[i]);
    }
    return true;
}

void Form1::mnuAveOpen_Click()
{
    CommonDialog1.Filter = dataFileFilter();
    CommonDialog1.FilterIndex = 1;
    CommonDialog1.ShowOpen();
    strDataFile = CommonDialog1.FileName;
    CommonDialog1.FileName = QString();
    if (strDataFile.isEmpty())
        return;
    loadFile(strDataFile);
}

void Form1::mnuAveSave_Click()
{
    const DataFileContent content = dataFileContent();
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

    CommonDialog1.Filter = dataFileFilter();
    CommonDialog1.FilterIndex = 1;
    CommonDialog1.ShowSave();
    strDataFile = CommonDialog1.FileName;
    CommonDialog1.FileName = QString();
    if (strDataFile.isEmpty())
        return;

    const DataFileStatus status = saveDataFile(strDataFile, content);
    if (!status.ok()) {
        showMessage(this, withDetail(status), DialogBackend::Icon::Critical);
        return;
    }
    showMessage(this, dataFileSavedMessage());
}

} // namespace velmorquin
