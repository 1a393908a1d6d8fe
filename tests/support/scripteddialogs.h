#pragma once

#include "shell/dialogs.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace velmorquin {

// Answers every dialog without a window and remembers what it was asked. It is the
// backend for as long as it lives, so no test can leave a dangling one behind.
class ScriptedDialogs final : public DialogBackend
{
public:
    struct Message
    {
        QString title;
        QString text;
        Icon icon = Icon::None;
        int windowWidth = -1; // of the parent's window while the box is up
    };
    struct FileDialog
    {
        bool save = false;
        QString filter;
        int filterIndex = 0;
        QString fileName; // the name the dialog was opened with
        QString folder; // the folder it was opened in
    };

    ScriptedDialogs() { setDialogBackend(this); }
    ~ScriptedDialogs() override { setDialogBackend(nullptr); }
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    void message(QWidget *parent, const QString &title, const QString &text, Icon icon) override
    {
        messages.append({ title, text, icon, parent ? parent->window()->width() : -1 });
    }
    QString openFileName(
        QWidget *, const QString &filter, int index, const QString &name, const QString &folder) override
    {
        return answer(false, filter, index, name, folder);
    }
    QString saveFileName(
        QWidget *, const QString &filter, int index, const QString &name, const QString &folder) override
    {
        return answer(true, filter, index, name, folder);
    }
    bool printDialog(QWidget *, QPrinter &printer, int flags) override
    {
        printFlags.append(flags);
        return onPrint ? onPrint(printer) : false;
    }

    bool question(QWidget *, const QString &, const QString &text) override
    {
        questions.append(text);
        return questionAnswers.isEmpty() ? false : questionAnswers.takeFirst();
    }
    int choice(QWidget *, const QString &, const QString &text, const QStringList &buttons) override
    {
        choices.append({ text, buttons });
        return choiceAnswers.isEmpty() ? int(buttons.size()) - 1 : choiceAnswers.takeFirst();
    }
    int exec(QDialog &dialog) override
    {
        dialogsRun.append(dialog.objectName());
        return onDialog ? onDialog(dialog) : QDialog::Rejected;
    }

    int count(const QString &text) const
    {
        return int(std::count_if(
            messages.begin(), messages.end(), [&](const Message &m) { return m.text == text; }));
    }
    // The last file dialog shown, or an empty record when there was none.
    FileDialog lastFileDialog() const { return fileDialogs.isEmpty() ? FileDialog() : fileDialogs.last(); }

    // Names the file dialogs answer with, in turn; an empty name or an empty list cancels.
    QStringList answers;
    // Sets up the printer and accepts the print dialog; without it the dialog is cancelled.
    std::function<bool(QPrinter &)> onPrint;
    // The answers to the questions, in turn; with none left the default, いいえ.
    QList<bool> questionAnswers;
    // The buttons the choices answer with, by index, in turn; with none left the last
    // button, as Escape gives.
    QList<int> choiceAnswers;
    // Works the program's own dialog through its widgets and returns its result; without
    // it the dialog is cancelled.
    std::function<int(QDialog &)> onDialog;

    QList<Message> messages;
    QList<FileDialog> fileDialogs;
    QList<int> printFlags;
    QStringList questions;
    struct Choice
    {
        QString text;
        QStringList buttons;
    };
    QList<Choice> choices;
    QStringList dialogsRun; // by object name

private:
    QString answer(bool save, const QString &filter, int index, const QString &name, const QString &folder)
    {
        fileDialogs.append({ save, filter, index, name, folder });
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

} // namespace velmorquin
