/*
 * Shows a herd table as two linked lists and gives back the selected pair of indices. A change of
 * herd refills the period list through showPeriods(), and a change of period reaches
 * updateLoadButton(), which enables loading only while choice() has a value. The dialog works on
 * its own copy of the herds, so its indices refer to the table as it was passed in.
 */
#include "herdchooser.h"
#include "items/shorttext.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorquin {

namespace {

// A period list item keeps its place among the herd's periods, which run oldest first.
constexpr int kPeriodIndexRole = Qt::UserRole;
// Rows of left-out lines shown before the list scrolls.
constexpr int kLeftOutRowsShown = 4;

QLabel *heading(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // The buddy takes the focus when the heading's mnemonic is pressed, such as Alt+H for the herd
    // list.
    label->setBuddy(buddy);
    return label;
}

QListWidget *newList(const char *name, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows of equal height let the view measure one item instead of all, which matters for long
    // tables.
    list->setUniformItemSizes(true);
    return list;
}

} // namespace

HerdChooser::HerdChooser(const HerdTableRead &table, const QString &fileName, QWidget *parent)
    : QDialog(parent)
    , m_herds(table.herds)
{
    setObjectName(QStringLiteral("HerdChooser"));
    setWindowTitle(QStringLiteral("牛群一覧 - %1").arg(QFileInfo(fileName).fileName()));
    if (parent)
        setFont(parent->font());

    m_herdList = newList("herdList", this);
    m_periodList = newList("periodList", this);
    // Herds are added in stored order, so a row number is also an index into m_herds. Sorting the
    // visible list would break choice() and showPeriods().
    for (const HerdTableHerd &herd : m_herds)
        m_herdList->addItem(shortText(herd.name, kLongestNameText));

    auto *lists = new QGridLayout;
    lists->addWidget(heading(QStringLiteral("牧場名(&H)："), m_herdList, this), 0, 0);
    lists->addWidget(heading(QStringLiteral("年度(&Y)："), m_periodList, this), 0, 1);
    lists->addWidget(m_herdList, 1, 0);
    lists->addWidget(m_periodList, 1, 1);
    lists->setColumnStretch(0, 3);
    lists->setColumnStretch(1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);

    if (!table.leftOut.isEmpty()) {
        auto *leftOut = newList("leftOutList", this);
        leftOut->setSelectionMode(QAbstractItemView::NoSelection);
        for (const HerdTableLeftOut &row : table.leftOut)
            leftOut->addItem(row.message());
        // The rows must be in the list by now, since the height comes from the first one. With a
        // row of 18 pixels and a frame of 1, it is 18 × 4 + 2 = 74.
        leftOut->setFixedHeight(leftOut->sizeHintForRow(0) * kLeftOutRowsShown + 2 * leftOut->frameWidth());
        layout->addWidget(
            heading(QStringLiteral("使わない行 (%1行)：").arg(table.leftOut.size()), leftOut, this));
        layout->addWidget(leftOut);
    }

    m_load = new QPushButton(QStringLiteral("読み込む"), this);
    m_load->setObjectName(QStringLiteral("loadButton"));
    m_load->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_load);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Connected before the first herd is selected below, because that selection is what fills the
    // period list.
    connect(m_herdList, &QListWidget::currentRowChanged, this, &HerdChooser::showPeriods);
    connect(m_periodList, &QListWidget::currentRowChanged, this, &HerdChooser::updateLoadButton);
    connect(m_periodList, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(m_load, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(QSize(520, 380).expandedTo(sizeHint()));
    if (!m_herds.isEmpty())
        m_herdList->setCurrentRow(0);
    // With an empty table no selection signal fires, so the button's state is set here too.
    updateLoadButton();
    m_herdList->setFocus();
}

std::optional<HerdChooser::Choice> HerdChooser::choice() const
{
    const int herd = m_herdList->currentRow();
    const QListWidgetItem *period = m_periodList->currentItem();
    if (herd < 0 || !period)
        return std::nullopt;
    // The herd index is the row itself, but the period index comes from the item, because the
    // periods are listed in reverse.
    return Choice{ herd, period->data(kPeriodIndexRole).toLongLong() };
}

void HerdChooser::showPeriods()
{
    // Clearing also drops the current period, so the load button goes off until a new one is
    // selected.
    m_periodList->clear();
    const int herd = m_herdList->currentRow();
    if (herd < 0)
        return;
    const QList<HerdTableRow> &periods = m_herds[herd].periods;
    // Of three periods, index 2 is added first and stands in row 0. The signed counter lets the
    // loop end after index 0 and skip an empty list.
    for (qsizetype p = periods.size() - 1; p >= 0; --p) {
        const QString &period = periods[p].period;
        auto *item = new QListWidgetItem(
            period.isEmpty() ? QStringLiteral("（年度なし）") : shortText(period, kLongestPeriodText));
        item->setData(kPeriodIndexRole, p);
        m_periodList->addItem(item);
    }
    m_periodList->setCurrentRow(0);
}

void HerdChooser::updateLoadButton()
{
    m_load->setEnabled(choice().has_value());
}

} // namespace velmorquin
