#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QPrinter;
class QWidget;

namespace velmorquin {

// Every message box and every file or print dialog goes through this seam, so that a
// test can answer, cancel or record it. The default backend shows the real Qt dialogs.
class DialogBackend
{
public:
    enum class Icon { None, Exclamation, Critical };

    virtual ~DialogBackend() = default;

    // A modal box with an OK button; lines in `text` are separated by lone CRs.
    virtual void message(QWidget *parent, const QString &title, const QString &text, Icon icon) = 0;
    // `filter` in "description|pattern|..." form, `filterIndex` counted from 1, the dialog
    // opened in `folder` (the current folder when empty) with `fileName`. The empty name
    // means the dialog was cancelled.
    virtual QString openFileName(QWidget *parent, const QString &filter, int filterIndex,
        const QString &fileName, const QString &folder)
        = 0;
    virtual QString saveFileName(QWidget *parent, const QString &filter, int filterIndex,
        const QString &fileName, const QString &folder)
        = 0;
    // Shows the print dialog for `printer`; false when it was cancelled.
    virtual bool printDialog(QWidget *parent, QPrinter &printer, int flags) = 0;
    // A modal question with はい and いいえ, いいえ the default; true for はい.
    virtual bool question(QWidget *parent, const QString &title, const QString &text) = 0;
    // A modal question answered by one of `buttons`, the first the default and the last
    // what Escape gives; the index of the button chosen.
    virtual int choice(QWidget *parent, const QString &title, const QString &text, const QStringList &buttons)
        = 0;
    // Runs one of the program's own dialogs modally; QDialog's result.
    virtual int exec(QDialog &dialog) = 0;
};

// The backend in use; the real dialogs unless a test has installed its own.
DialogBackend &dialogBackend();
// Installs a backend (not owned); nullptr puts the real dialogs back.
void setDialogBackend(DialogBackend *backend);

// A message box titled with the application title.
void showMessage(QWidget *parent, const QString &text, DialogBackend::Icon icon = DialogBackend::Icon::None);
// A question titled with the application title; true for はい.
bool askYesNo(QWidget *parent, const QString &text);

// The common dialog component: properties set before a dialog and read after it.
class CommonDialog
{
public:
    // The two print-dialog flags: no "selection" print range, no print-to-file choice.
    static constexpr int PD_NOSELECTION = 0x4;
    static constexpr int PD_DISABLEPRINTTOFILE = 0x80000;

    explicit CommonDialog(QWidget *parent = nullptr)
        : m_parent(parent)
    { }

    QString Filter; // "description|pattern|..."
    int FilterIndex = 1; // counted from 1
    QString FileName; // set before, read after; empty after a cancel
    QString InitDir; // the folder the file dialogs open in; the current folder when empty
    int Flags = 0;

    void ShowOpen();
    void ShowSave();
    bool ShowPrinter(QPrinter &printer);

    // What each file command runs: `filter` with its first entry preselected, the open or
    // save dialog, then the chosen name, empty after a cancel. FileName is cleared for
    // the next dialog; `suggested` is the name the dialog opens with, in `folder`.
    enum class FileDialog { Open, Save };
    QString chooseFile(
        FileDialog dialog, const QString &filter, const QString &suggested = {}, const QString &folder = {});

private:
    QWidget *m_parent;
};

// Turns "description|pattern|..." into Qt's name filters ("description (pattern)"); the file
// dialogs hide the bracketed pattern, so that each entry shows its description alone.
QStringList qtNameFilters(const QString &filter);

} // namespace velmorquin
