#include "form1.h"

#include "files/settingsfile.h"
#include "files/targetfile.h"
#include "messages.h"
#include "targetsdialog.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>

namespace velmorquin {

QString Form1::targetChoiceFile()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // An empty result means there is no place to keep the choice: restoring then does nothing, and
    // choosing ends in the message.
    return config.isEmpty() ? QString() : config + QStringLiteral("/velmorquin.conf");
}

void Form1::useTargetSet(const TargetSet &set)
{
    // A box that still holds the old goal follows the new one; a box with any other text is left
    // alone. With an old goal of 30 and a new one of 35, a box of 30 becomes 35 and a box of 28
    // stays.
    for (int i = 0; i < kItemCount; ++i) {
        const QString &old = m_targetSet.items[i].goal;
        const QString &goal = set.items[i].goal;
        Text1[i]->setText(goal);
        for (QLineEdit *box : { Text2[i], Text7[i] }) {
            if (box->text() == old)
                box->setText(goal);
        }
    }
    // Assigned after the loop, because old refers into m_targetSet.
    m_targetSet = set;
    Label1->setToolTip(set.name);
}

void Form1::restoreTargetSet()
{
    const QString file = targetChoiceFile();
    if (file.isEmpty())
        return;
    // The chosen set lives in a file of its own: the window-position file keeps its format.
    const TargetChoiceRead choice = readTargetChoice(file);
    if (choice.state == TargetChoiceRead::State::NotRegular) {
        sayChoiceFileNotRegular();
        return;
    }
    if (choice.state == TargetChoiceRead::State::Unreadable) {
        showMessage(this, choice.problem, DialogBackend::Icon::Exclamation);
        return;
    }
    if (!choice.chosen)
        return;
    const QString &name = *choice.chosen;
    const TargetFileRead read = loadTargetSet(name);
    if (read.set && !read.set->ownItems()) {
        useTargetSet(*read.set);
        return;
    }
    useTargetSet(standardSet());
    if (read.set) {
        // Its file was made a set of its own items since: kept, so that it is used again
        // once it holds the eight.
        showMessage(this, ownSetInWindowMessage(name), DialogBackend::Icon::Exclamation);
        return;
    }
    if (read.status.code == TargetFileStatus::Code::NotFound) {
        // A set that is gone is not looked for again; a damaged one may be mended.
        writeTargetChoice(file, std::nullopt);
        showMessage(this, targetSetMissingMessage(name), DialogBackend::Icon::Exclamation);
    } else {
        showMessage(
            this, targetSetUnreadableMessage(name, read.status.boxText()), DialogBackend::Icon::Exclamation);
    }
}

void Form1::sayChoiceFileNotRegular()
{
    if (m_choiceFileNotRegularSaid)
        return;
    m_choiceFileNotRegularSaid = true;
    showMessage(this, choiceFileNotRegularMessage(), DialogBackend::Icon::Exclamation);
}

void Form1::mnuTargets_Click()
{
    // A disabled action's shortcut does nothing, but the slot can still be called.
    if (!mnuTargets->isEnabled())
        return;
    TargetsDialog dialog(m_targetSet.name, this);
    // The same set with the same values, as OK with nothing changed gives, leaves the
    // window and the remembered choice as they are.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenSet() == m_targetSet)
        return;
    useTargetSet(dialog.chosenSet());

    const QString file = targetChoiceFile();
    if (!file.isEmpty() && isNonRegularFile(file)) {
        sayChoiceFileNotRegular();
        return;
    }
    if (!file.isEmpty() && writeTargetChoice(file, m_targetSet.name))
        return;
    showMessage(this, targetChoiceNotKeptMessage(targetChoiceFile()), DialogBackend::Icon::Exclamation);
}

bool Form1::separateLabels() const
{
    return mnuSeparateLabels && mnuSeparateLabels->isChecked();
}

void Form1::mnuSeparateLabels_Click()
{
    // The slot can be called with the item disabled; the check then stays as it was.
    if (!mnuSeparateLabels->isEnabled())
        return;
    if (!writeSeparateLabels(targetChoiceFile(), mnuSeparateLabels->isChecked()))
        showMessage(this, settingNotKeptMessage(targetChoiceFile()), DialogBackend::Icon::Exclamation);
}

} // namespace velmorquin
