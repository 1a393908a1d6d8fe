#pragma once

#include "files/herdtable.h"

#include <QDialog>
#include <QList>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace velmorquin {

// Picks one herd and one of its periods out of a herd table: the herds on the left in
// the table's order, the chosen herd's periods on the right newest first, and the rows
// the table left out named under them.
class HerdChooser : public QDialog
{
    Q_OBJECT

public:
    // `table` is a read that succeeded; `fileName` names it in the title.
    HerdChooser(const HerdTableRead &table, const QString &fileName, QWidget *parent = nullptr);

    struct Choice
    {
        qsizetype herd = -1; // into the table's herds
        qsizetype period = -1; // into that herd's periods, oldest first
    };
    // The herd and period selected; nothing until both are.
    std::optional<Choice> choice() const;

private:
    void showPeriods();
    void updateLoadButton();

    QList<HerdTableHerd> m_herds;
    QListWidget *m_herdList = nullptr;
    QListWidget *m_periodList = nullptr;
    QPushButton *m_load = nullptr;
};

} // namespace velmorquin
