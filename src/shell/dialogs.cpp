/*
 * Sends message boxes, questions, file dialogs and the print dialog through one replaceable
 * DialogBackend. The free functions and CommonDialog hold no widget code: they add the application
 * title or their own fields and call dialogBackend(), which returns the installed backend or else
 * the Qt one. Calls block until the user answers, because the Qt backend runs its dialogs modally
 * with exec().
 */
#include "dialogs.h"

#include "app/appinfo.h"

#include <QAbstractPrintDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>

namespace velmorquin {

namespace {

// Holds no state between calls, so one shared instance can serve every caller; each dialog lives
// on the stack of its method.
class QtDialogs final : public DialogBackend
{
public:
    void message(QWidget *parent, const QString &title, const QString &text, Icon icon) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(title);
        // The text keeps its CRs; only the display turns them into line breaks.
        QString shown = text;
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        box.setText(shown);
        // Plain text keeps angle brackets in a message from being read as markup.
        box.setTextFormat(Qt::PlainText);
        box.setStandardButtons(QMessageBox::Ok);
        switch (icon) {
        case Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case Icon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        }
        box.exec();
    }

    QString openFileName(QWidget *parent, const QString &filter, int filterIndex, const QString &fileName,
        const QString &folder) override
    {
        return run(parent, QFileDialog::AcceptOpen, filter, filterIndex, fileName, folder);
    }

    QString saveFileName(QWidget *parent, const QString &filter, int filterIndex, const QString &fileName,
        const QString &folder) override
    {
        return run(parent, QFileDialog::AcceptSave, filter, filterIndex, fileName, folder);
    }

    bool printDialog(QWidget *parent, QPrinter &printer, int flags) override
    {
        QPrintDialog dialog(&printer, parent);
        // Starts from the dialog's own options; the flags can only take options away, never add
        // one.
        QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
        if (flags & CommonDialog::PD_NOSELECTION)
            options &= ~QAbstractPrintDialog::PrintSelection;
        if (flags & CommonDialog::PD_DISABLEPRINTTOFILE)
            options &= ~QAbstractPrintDialog::PrintToFile;
        dialog.setOptions(options);
        return dialog.exec() == QDialog::Accepted;
    }

    bool question(QWidget *parent, const QString &title, const QString &text) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(title);
        box.setText(text);
        box.setTextFormat(Qt::PlainText);
        box.setIcon(QMessageBox::Question);
        QPushButton *yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
        // Enter keeps the typing; Escape does too.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        // Only a click on the yes button, or Enter while it has the focus, gives true; Escape and
        // closing the window count as no.
        return box.clickedButton() == yes;
    }

    int choice(
        QWidget *parent, const QString &title, const QString &text, const QStringList &buttons) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(title);
        box.setText(text);
        box.setTextFormat(Qt::PlainText);
        box.setIcon(QMessageBox::Question);
        QList<QPushButton *> pushed;
        // The last button is the way out and gets the reject role. Of three buttons, 0 and 1
        // accept and 2 rejects.
        for (qsizetype i = 0; i < buttons.size(); ++i)
            pushed.append(box.addButton(
                buttons.at(i), i + 1 == buttons.size() ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
        // With no buttons there is nothing to choose, so the box is not shown and -1 comes back.
        if (pushed.isEmpty())
            return -1;
        // Enter takes the first button here, unlike in question(), where it takes the refusal.
        // With a single button, Enter and Escape give the same answer.
        box.setDefaultButton(pushed.constFirst());
        box.setEscapeButton(pushed.constLast());
        box.exec();
        const auto clicked = std::find(pushed.cbegin(), pushed.cend(), box.clickedButton());
        // The result is an index into the caller's list. If the clicked button is not among them,
        // the last index is returned, so dismissing three buttons gives 2.
        return clicked == pushed.cend() ? int(pushed.size()) - 1 : int(clicked - pushed.cbegin());
    }

    int exec(QDialog &dialog) override { return dialog.exec(); }

private:
    // Shared by the open and save dialogs, which differ only in accept mode and in whether the
    // file must exist. Returns an empty string when the user cancels, so callers need no separate
    // flag.
    static QString run(QWidget *parent, QFileDialog::AcceptMode mode, const QString &filter, int filterIndex,
        const QString &fileName, const QString &folder)
    {
        QFileDialog dialog(parent);
        // Qt's own widgets, which Qt's translation covers; a desktop's native dialog
        // would speak the locale's language instead.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        // Each entry shows only its description; the pattern Qt filters by follows it
        // in brackets, hidden.
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        dialog.setAcceptMode(mode);
        dialog.setFileMode(
            mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // The name is used exactly as chosen, and replacing a file asks nothing.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        const QStringList filters = qtNameFilters(filter);
        dialog.setNameFilters(filters);
        // filterIndex counts from 1, so 2 selects filters.at(1). An index out of range, or an
        // empty filter list, leaves the dialog's own selection.
        if (filterIndex >= 1 && filterIndex <= filters.size())
            dialog.selectNameFilter(filters.at(filterIndex - 1));
        if (!folder.isEmpty())
            dialog.setDirectory(folder);
        // Comes after the folder is set, so that a plain name is looked up there, while a name
        // with a full path moves the dialog to its own directory.
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    }
};

QtDialogs &qtDialogs()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    static QtDialogs dialogs;
    return dialogs;
}

// Not owned: nothing here deletes it, so whoever installs a backend must keep it alive until it is
// replaced or reset.
DialogBackend *installed = nullptr;

} // namespace

DialogBackend &dialogBackend()
{
    return installed ? *installed : qtDialogs();
}

void setDialogBackend(DialogBackend *backend)
{
    // Null brings the Qt dialogs back.
    installed = backend;
}

void showMessage(QWidget *parent, const QString &text, DialogBackend::Icon icon)
{
    dialogBackend().message(parent, applicationTitle(), text, icon);
}

bool askYesNo(QWidget *parent, const QString &text)
{
    return dialogBackend().question(parent, applicationTitle(), text);
}

// Turns a list of descriptions and patterns separated by bars into Qt's form. "Text|*.txt|All|*.*"
// gives "Text (*.txt)" and "All (*)".
QStringList qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Takes the parts in pairs; a last description without a pattern is dropped, and an empty
    // filter, which splits into one empty part, gives no entries.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts.at(i);
        const QString &pattern = parts.at(i + 1);
        // "*.*" means every file on the system the format comes from.
        const QString qtPattern = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
        filters.append(description + QLatin1String(" (") + qtPattern + QLatin1Char(')'));
    }
    return filters;
}

void CommonDialog::ShowOpen()
{
    // FileName is both the suggestion and the result, so a cancelled Qt dialog leaves it empty.
    FileName = dialogBackend().openFileName(m_parent, Filter, FilterIndex, FileName, InitDir);
}

void CommonDialog::ShowSave()
{
    FileName = dialogBackend().saveFileName(m_parent, Filter, FilterIndex, FileName, InitDir);
}

// One complete use of the dialog: sets the fields, shows it and returns the chosen name, empty on
// cancel. Whatever the fields held before is overwritten.
QString CommonDialog::chooseFile(
    FileDialog dialog, const QString &filter, const QString &suggested, const QString &folder)
{
    Filter = filter;
    FilterIndex = 1;
    FileName = suggested;
    InitDir = folder;
    if (dialog == FileDialog::Open)
        ShowOpen();
    else
        ShowSave();
    QString chosen = FileName;
    // The name and folder are cleared so that they do not carry over into a later ShowOpen or
    // ShowSave; Filter and FilterIndex keep their new values.
    FileName = QString();
    InitDir = QString();
    return chosen;
}

bool CommonDialog::ShowPrinter(QPrinter &printer)
{
    // Flags is read at the moment of the call, so it must be set beforehand. False means the user
    // did not accept.
    return dialogBackend().printDialog(m_parent, printer, Flags);
}

} // namespace velmorquin
