#pragma once

#include "files/targetsave.h"
#include "items/itemtable.h"
#include "items/targetset.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class QDialogButtonBox;
class QLabel;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace velmorquin {

// Chooses the target set the window uses and edits the user's sets. Every change stays
// in the dialog until OK, which writes the user's sets through the program's writer and
// closes only when every file was written; キャンセル leaves the files as they were.
class TargetsDialog : public QDialog
{
    Q_OBJECT

public:
    // `chosen` is the set the window uses now; it is selected first.
    explicit TargetsDialog(const QString &chosen, QWidget *parent = nullptr);

    // The set selected when OK was pressed, as it was saved.
    TargetSet chosenSet() const;

    void accept() override;

private:
    // One set of the list as the dialog holds it.
    using Entry = TargetSetEntry;

    void buildControls();
    void chainTabOrder();
    void addEntry(const Entry &entry);
    Entry *current();
    const Entry *current() const;
    // Puts the current entry into the name box and the cells.
    void showCurrent();
    void newSet();
    void copySet();
    void renameSet();
    void deleteSet();
    // A name no entry has: `base`, else `base` followed by 2, 3, ...
    QString freeName(const QString &base) const;
    void nameEdited(const QString &name);
    void cellEdited(int item);
    void directionChosen(int item, int index);
    // Marks the bad cells and the bad name, names them under the table and enables OK
    // and the buttons as the entries allow.
    void checkEntries();
    QString nameProblem(int row) const;
    QStringList problemsOf(int row) const;
    // Writes every change; false, after showing why, when a file could not be written.
    bool saveChanges();
    // One step of the save; false, with its message shown, when it failed.
    bool runSaveStep(const TargetSaveStep &step);

    QList<Entry> m_entries; // in the list's order: the built-in sets first
    QStringList m_onDisk; // the user's sets that have a file now, of the eight items
    // The sets of their own items, built-in or the user's, which the window cannot use.
    QStringList m_leftOut;
    TargetSet m_chosen;
    bool m_showing = false; // the controls are being filled, not edited

    QListWidget *m_list = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_rename = nullptr;
    QPushButton *m_delete = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_note = nullptr;
    // By item: the goal, the intervention level and the lower limit.
    std::array<std::array<QLineEdit *, 3>, kItemCount> m_cells{};
    // By item: which way is better.
    std::array<QComboBox *, kItemCount> m_directions{};
    QLabel *m_problems = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

} // namespace velmorquin
