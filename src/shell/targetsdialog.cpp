/*
 * Keeps a working copy of the target sets in m_entries, one entry per list row, and lets the user
 * edit that copy until OK turns it into file operations. Selecting a row makes showCurrent fill
 * the controls from the entry; typing goes the other way, through nameEdited, cellEdited and
 * directionChosen back into the entry. Both directions end in checkEntries, which marks problems
 * and decides whether OK is enabled. On accept, the entries are compared with m_onDisk to make a
 * plan of removals, renames and writes, run one step at a time. List and entries must keep the
 * same order, because rows index both.
 */
#include "targetsdialog.h"

#include "chart/chartfont.h"
#include "dialogs.h"
#include "files/targetfile.h"
#include "items/messages.h"
#include "numberinput.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmorquin {

namespace {

// Used as the second index of m_cells and of kCellNames, so the three must stay in the same order.
// In the grid these columns sit one further right, after the item names.
enum Column { Goal, Intervention, Lower };
constexpr int kColumnCount = 3;

// Parts of the cells' object names: column 1 of item 3 becomes "intervention_3".
const char *const kCellNames[kColumnCount] = { "goal", "intervention", "lower" };
// The choices of a direction box, in its order.
constexpr std::array<ItemDirection, 2> kDirections{ ItemDirection::LowerIsBetter,
    ItemDirection::NearerIsBetter };

// Returns a reference so that one mapping serves both reading in showCurrent and writing in
// cellEdited. A column that is neither Goal nor Intervention is taken as Lower.
QString &valueOf(ItemTargets &targets, int column)
{
    return column == Goal ? targets.goal : column == Intervention ? targets.intervention : targets.lower;
}

// Tells which cell of an item to mark. A problem belongs to one column, even where the rule
// compares two values: InterventionNotAbove marks the intervention cell, not the goal.
int columnOf(TargetProblem::Rule rule)
{
    using Rule = TargetProblem::Rule;
    switch (rule) {
    case Rule::GoalNotPositive:
    case Rule::GoalTooLarge:
        return Goal;
    case Rule::InterventionNotNumber:
    case Rule::InterventionTooLarge:
    case Rule::InterventionNotAbove:
    case Rule::InterventionNotBelow:
        return Intervention;
    case Rule::LowerNotNumber:
    case Rule::LowerTooLarge:
    case Rule::LowerNotBelow:
    case Rule::LowerOnHigher:
        return Lower;
    }
    return Goal;
}

// A bad cell or name stands out in this colour, and says why in its tooltip.
const QColor kBadBase(255, 204, 204);

// An empty `why` clears an earlier mark: the base colour comes from the application's palette
// again, not from the box's own, which may still hold the bad colour. Tooltip and accessible
// description are emptied with it.
void markBad(QLineEdit *box, const QString &why)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, why.isEmpty() ? QApplication::palette(box).color(QPalette::Base) : kBadBase);
    box->setPalette(pal);
    box->setToolTip(why);
    box->setAccessibleDescription(why);
}

QString leftOutSetsNote(int count)
{
    return QStringLiteral("ほかに、項目を独自に決めたセットが %1 つあります（コマンドラインで使えます）。")
        .arg(count);
}

QString takenMessage(const QString &name)
{
    return QStringLiteral("目標セット「%1」はすでにあります。別の名前にしてください。").arg(name);
}

} // namespace

// The entries are loaded before the controls are built, since buildControls needs m_leftOut to
// decide on the note, and before the list gets its rows, since selecting a row looks up the entry
// at that index.
TargetsDialog::TargetsDialog(const QString &chosen, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("targetsDialog"));
    setWindowTitle(QStringLiteral("目標値の設定"));
    setFont(programFont(9, false));

    // The window draws the eight items only: a set of its own items is left out of the
    // list, and its file out of what the dialog may write, move or remove.
    for (const QString &name : builtInSetNames()) {
        const TargetSet set = *builtInSet(name);
        if (set.ownItems())
            m_leftOut.append(name);
        else
            m_entries.append({ set, true, {}, false, {} });
    }
    for (const QString &name : userTargetSetNames()) {
        const TargetFileRead read = loadTargetSet(name);
        // A file that could not be read gives no set to test for own items, so it goes on to the
        // list as an entry with a readProblem.
        if (read.set && read.set->ownItems()) {
            m_leftOut.append(name);
            continue;
        }
        // Unreadable files are recorded too, so the save plan knows of them when such a set is
        // renamed or deleted.
        m_onDisk.append(name);
        // An unreadable set gets a placeholder holding just its name. The name is also stored a
        // second time as the one the file has now, which stays put while the user types a new one
        // into the set.
        Entry entry{ read.set.value_or(TargetSet{ name }), false, name, false, {} };
        if (!read.set)
            entry.readProblem = read.status.boxText();
        m_entries.append(entry);
    }

    buildControls();
    for (const Entry &entry : std::as_const(m_entries))
        m_list->addItem(entry.set.name);
    const auto found = std::find_if(
        m_entries.cbegin(), m_entries.cend(), [&](const Entry &e) { return e.set.name == chosen; });
    // Falls back to the first row when the chosen set is not listed, for instance because it was
    // left out for having its own items.
    m_list->setCurrentRow(found == m_entries.cend() ? 0 : int(found - m_entries.cbegin()));
    showCurrent();
    chainTabOrder();
    m_list->setFocus();
}

void TargetsDialog::buildControls()
{
    auto *listLabel = new QLabel(QStringLiteral("目標セット(&L)："), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("setList"));
    listLabel->setBuddy(m_list);

    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press one of these instead of OK.
        b->setAutoDefault(false);
        return b;
    };
    m_new = button("newButton", QStringLiteral("新規(&N)"));
    m_copy = button("copyButton", QStringLiteral("コピー(&C)"));
    m_rename = button("renameButton", QStringLiteral("名前の変更(&R)"));
    m_delete = button("deleteButton", QStringLiteral("削除(&D)"));
    auto *setButtons = new QGridLayout;
    setButtons->addWidget(m_new, 0, 0);
    setButtons->addWidget(m_copy, 0, 1);
    setButtons->addWidget(m_rename, 1, 0);
    setButtons->addWidget(m_delete, 1, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(listLabel);
    left->addWidget(m_list, 1);
    if (!m_leftOut.isEmpty()) {
        auto *leftOut = new QLabel(leftOutSetsNote(int(m_leftOut.size())), this);
        leftOut->setObjectName(QStringLiteral("leftOutNote"));
        leftOut->setWordWrap(true);
        left->addWidget(leftOut);
    }
    left->addLayout(setButtons);

    auto *nameLabel = new QLabel(QStringLiteral("名前(&M)："), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("nameEdit"));
    nameLabel->setBuddy(m_name);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_name, 1);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("noteLabel"));
    m_note->setWordWrap(true);

    // The items in the input view's rows, a box for each of the three values.
    auto *table = new QGridLayout;
    table->setHorizontalSpacing(6);
    table->setVerticalSpacing(3);
    const QString headings[] = { QStringLiteral("項目"), goalWord() + QStringLiteral("(&G)"),
        interventionWord(), lowerWord(), QStringLiteral("向き") };
    QLabel *goalHeading = nullptr;
    // Runs over five headings: 0 is the item, 1 to 3 are the value columns and 4 is the direction,
    // so a cell column c has its heading at c + 1.
    for (int c = 0; c <= kColumnCount + 1; ++c) {
        auto *heading = new QLabel(headings[c], this);
        heading->setAlignment(c == 0 ? Qt::AlignLeft : Qt::AlignCenter);
        table->addWidget(heading, 0, c);
        if (c == 1)
            goalHeading = heading;
    }
    for (int row = 1; row <= kItemCount; ++row) {
        // The grid is laid out by row, but m_cells and m_directions are indexed by item; itemInRow
        // translates, and the handlers below capture the item, not the row.
        const int item = itemInRow(row);
        const QString name = withoutColon(itemCaption(item));
        table->addWidget(new QLabel(name, this), row, 0);
        for (int c = 0; c < kColumnCount; ++c) {
            auto *box = new QLineEdit(this);
            box->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(kCellNames[c])).arg(item));
            box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The goal heading carries a shortcut marker, which is taken out so that it is not
            // part of the spoken name.
            box->setAccessibleName(
                name + QLatin1Char(' ') + QString(headings[c + 1]).remove(QStringLiteral("(&G)")));
            box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000.00")) + 12);
            table->addWidget(box, row, c + 1);
            m_cells[item][c] = box;
            acceptNumberInput(box);
            // textEdited fires for the user's typing but not for setText, so filling the cells in
            // showCurrent does not come back here.
            connect(box, &QLineEdit::textEdited, this, [this, item] { cellEdited(item); });
        }
        auto *direction = new QComboBox(this);
        direction->setObjectName(QStringLiteral("direction_%1").arg(item));
        direction->setAccessibleName(name + QStringLiteral(" 向き"));
        for (const ItemDirection d : kDirections)
            direction->addItem(directionWord(d));
        table->addWidget(direction, row, kColumnCount + 1);
        m_directions[item] = direction;
        // Unlike textEdited, this signal also fires when the index is set from code; m_showing is
        // what keeps directionChosen from taking a refill for an edit.
        connect(direction, &QComboBox::currentIndexChanged, this,
            [this, item](int index) { directionChosen(item, index); });
    }
    // The shortcut in the goal heading leads to the goal cell of the first row, which exists only
    // once the loop above has run.
    goalHeading->setBuddy(m_cells[itemInRow(1)][Goal]);

    m_problems = new QLabel(this);
    m_problems->setObjectName(QStringLiteral("problemLabel"));
    m_problems->setWordWrap(true);
    QPalette red = m_problems->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    m_problems->setPalette(red);

    auto *right = new QVBoxLayout;
    right->addLayout(nameRow);
    right->addWidget(m_note);
    right->addLayout(table);
    right->addWidget(m_problems);
    right->addStretch(1);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    m_buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    m_buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &TargetsDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &TargetsDialog::reject);

    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addSpacing(8);
    columns->addLayout(right, 1);
    auto *whole = new QVBoxLayout(this);
    whole->addLayout(columns, 1);
    whole->addWidget(m_buttons);

    // Connected after the controls are made, because showCurrent touches the name box, cells,
    // notes and buttons as soon as a row is selected.
    connect(m_list, &QListWidget::currentRowChanged, this, &TargetsDialog::showCurrent);
    connect(m_new, &QPushButton::clicked, this, &TargetsDialog::newSet);
    connect(m_copy, &QPushButton::clicked, this, &TargetsDialog::copySet);
    connect(m_rename, &QPushButton::clicked, this, &TargetsDialog::renameSet);
    connect(m_delete, &QPushButton::clicked, this, &TargetsDialog::deleteSet);
    connect(m_name, &QLineEdit::textEdited, this, &TargetsDialog::nameEdited);
}

// The list and its buttons, the name, the cells row by row as the input view has them,
// then OK and キャンセル.
void TargetsDialog::chainTabOrder()
{
    QList<QWidget *> chain{ m_list, m_new, m_copy, m_rename, m_delete, m_name };
    for (int row = 1; row <= kItemCount; ++row) {
        for (QLineEdit *box : m_cells[itemInRow(row)])
            chain.append(box);
        chain.append(m_directions[itemInRow(row)]);
    }
    chain << m_buttons->button(QDialogButtonBox::Ok) << m_buttons->button(QDialogButtonBox::Cancel);
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// The pointer leads into m_entries, so it must not be used after an entry is added or removed.
// Null when no row is selected.
TargetsDialog::Entry *TargetsDialog::current()
{
    const int row = m_list->currentRow();
    return row >= 0 && row < m_entries.size() ? &m_entries[row] : nullptr;
}

const TargetsDialog::Entry *TargetsDialog::current() const
{
    return const_cast<TargetsDialog *>(this)->current();
}

void TargetsDialog::showCurrent()
{
    const Entry *entry = current();
    if (!entry)
        return;
    // While this is set, the edit handlers return at once. Without it, setting a direction box
    // could store a choice and mark the entry as edited merely because it was looked at.
    m_showing = true;
    // Governs the values alone. The name box follows builtIn instead, so a set whose file cannot
    // be read can still be renamed.
    const bool editable = !entry->builtIn && entry->readProblem.isEmpty();
    m_name->setText(entry->set.name);
    m_name->setReadOnly(entry->builtIn);
    for (int i = 0; i < kItemCount; ++i) {
        // A copy, because valueOf needs an object it may change and the entry is const here.
        ItemTargets values = entry->set.items[i];
        for (int c = 0; c < kColumnCount; ++c) {
            m_cells[i][c]->setText(valueOf(values, c));
            m_cells[i][c]->setReadOnly(!editable);
        }
        const auto *const at = std::find(kDirections.begin(), kDirections.end(), values.direction);
        m_directions[i]->setCurrentIndex(int(at - kDirections.begin()));
        // A combo box cannot be read-only; a built-in set's shows its choice greyed.
        m_directions[i]->setEnabled(editable);
    }
    if (entry->builtIn)
        m_note->setText(
            QStringLiteral("組み込みの目標セットは変えられません。値を変えるときはコピーしてください。"));
    else if (!entry->readProblem.isEmpty())
        m_note->setText(QString(entry->readProblem).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    else
        m_note->setText(
            QStringLiteral("要注意は目標より大きく、下限は目標より小さくします。空欄は「なし」です。"));
    m_showing = false;
    checkEntries();
}

QString TargetsDialog::freeName(const QString &base) const
{
    // Left-out sets are not in m_entries but still hold their names, so they are checked as well.
    // With "A" and "A2" taken, base "A" gives "A3".
    const auto taken = [this](const QString &name) {
        return m_leftOut.contains(name)
            || std::any_of(
                m_entries.cbegin(), m_entries.cend(), [&](const Entry &e) { return e.set.name == name; });
    };
    QString name = base;
    for (int n = 2; taken(name); ++n)
        name = base + QString::number(n);
    return name;
}

// The entry goes in before its list row is selected: setCurrentRow runs showCurrent, which looks
// the entry up by row. Ending in renameSet puts the user in the name box with the proposed name
// selected, ready to be typed over.
void TargetsDialog::addEntry(const Entry &entry)
{
    m_entries.append(entry);
    m_list->addItem(entry.set.name);
    m_list->setCurrentRow(int(m_entries.size()) - 1);
    renameSet();
}

void TargetsDialog::newSet()
{
    // A new set starts with the standard set's values rather than blank cells. It has no file name
    // yet and counts as edited from the start.
    TargetSet set = standardSet();
    set.name = freeName(QStringLiteral("新しい目標セット"));
    addEntry({ set, false, {}, true, {} });
}

void TargetsDialog::copySet()
{
    const Entry *entry = current();
    // A set that could not be read has no values worth copying; its entry is a placeholder.
    if (!entry || !entry->readProblem.isEmpty())
        return;
    // Copied by value before addEntry, since appending to m_entries may move the entries and leave
    // `entry` dangling.
    TargetSet set = entry->set;
    set.name = freeName(set.name + QStringLiteral("のコピー"));
    addEntry({ set, false, {}, true, {} });
}

// The name is changed in its box, where typing renames the set.
void TargetsDialog::renameSet()
{
    const Entry *entry = current();
    if (!entry || entry->builtIn)
        return;
    m_name->setFocus();
    m_name->selectAll();
}

// Takes the set out of the dialog alone. Its name stays in m_onDisk, and the difference between
// the two lists is what the save plan works from on OK.
void TargetsDialog::deleteSet()
{
    const int row = m_list->currentRow();
    if (row < 0 || m_entries[row].builtIn)
        return;
    m_entries.removeAt(row);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete m_list->takeItem(row);
    // The next set moves up into the freed row, and after the last one the selection steps back:
    // removing row 5 of six leaves five entries, and min(5, 4) selects row 4.
    m_list->setCurrentRow(std::min(row, int(m_entries.size()) - 1));
    // The row number can be the same as before with a different set under it, in which case no
    // change is signalled; the controls are therefore refilled explicitly.
    showCurrent();
}

void TargetsDialog::nameEdited(const QString &name)
{
    Entry *entry = current();
    if (m_showing || !entry || entry->builtIn)
        return;
    // The typed name is stored even when it is unusable, and checkEntries then keeps OK off.
    // `edited` is left alone, as the values have not changed.
    entry->set.name = name;
    m_list->currentItem()->setText(name);
    checkEntries();
}

void TargetsDialog::cellEdited(int item)
{
    Entry *entry = current();
    if (m_showing || !entry || entry->builtIn || !entry->readProblem.isEmpty())
        return;
    // Takes the text as typed, without parsing it, so that a half-finished number survives
    // switching to another set and back.
    for (int c = 0; c < kColumnCount; ++c)
        valueOf(entry->set.items[item], c) = m_cells[item][c]->text();
    entry->edited = true;
    checkEntries();
}

void TargetsDialog::directionChosen(int item, int index)
{
    Entry *entry = current();
    // A combo box without a selection reports -1, which must not reach the index into kDirections.
    if (m_showing || !entry || entry->builtIn || !entry->readProblem.isEmpty() || index < 0)
        return;
    entry->set.items[item].direction = kDirections[size_t(index)];
    entry->edited = true;
    checkEntries();
}

// Reports the first problem found: the rules for a user's name, then a clash with a listed set,
// then one with a left-out set. When two user sets share a name both are reported; against a
// built-in set, just the user's one is.
QString TargetsDialog::nameProblem(int row) const
{
    const Entry &entry = m_entries[row];
    if (entry.builtIn)
        return QString();
    QString problem = userSetNameProblem(entry.set.name);
    if (!problem.isEmpty())
        return problem;
    for (int other = 0; other < m_entries.size(); ++other) {
        if (other != row && m_entries[other].set.name == entry.set.name)
            return takenMessage(entry.set.name);
    }
    // A set left out of the list still has its file, which no set may write over.
    if (m_leftOut.contains(entry.set.name))
        return takenMessage(entry.set.name);
    return QString();
}

// Lists the name's problem first, then the items' in the order of the table rows. For an
// unreadable set the values are skipped, since the placeholder's would say nothing about the file.
QStringList TargetsDialog::problemsOf(int row) const
{
    const Entry &entry = m_entries[row];
    QStringList problems;
    if (const QString name = nameProblem(row); !name.isEmpty())
        problems.append(name);
    if (!entry.readProblem.isEmpty())
        return problems;
    for (int r = 1; r <= kItemCount; ++r) {
        if (const std::optional<TargetProblem> p = itemProblem(entry.set.items[itemInRow(r)], itemInRow(r)))
            problems.append(p->message());
    }
    return problems;
}

// Runs after each edit and selection. It checks the other sets as well as the current one, because
// a changed name can create or clear a clash elsewhere.
void TargetsDialog::checkEntries()
{
    const int row = m_list->currentRow();
    const Entry *entry = current();
    if (!entry)
        return;

    for (int i = 0; i < kItemCount; ++i) {
        const std::optional<TargetProblem> p
            = entry->readProblem.isEmpty() ? itemProblem(entry->set.items[i], i) : std::nullopt;
        // Goes over the good cells too, so that a mark from the previous set or from before the
        // correction is removed. An item has at most one marked cell at a time.
        for (int c = 0; c < kColumnCount; ++c)
            markBad(m_cells[i][c], p && columnOf(p->rule) == c ? p->message() : QString());
    }
    markBad(m_name, nameProblem(row));

    QStringList lines = problemsOf(row);
    // Another set still to be put right keeps OK off too; say which.
    bool othersBad = false;
    for (int other = 0; other < m_entries.size(); ++other) {
        if (other != row && m_entries[other].readProblem.isEmpty() && !problemsOf(other).isEmpty()) {
            lines.append(
                QStringLiteral("目標セット「%1」にも直すところがあります。").arg(m_entries[other].set.name));
            othersBad = true;
        }
    }
    m_problems->setText(lines.join(QLatin1Char('\n')));
    // An unreadable set keeps OK off while it is selected, because there are no values to hand
    // back as the chosen set. Unselected, it does not block the others from being saved.
    const bool good = lines.isEmpty() && !othersBad && entry->readProblem.isEmpty();
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(good);
    m_copy->setEnabled(entry->readProblem.isEmpty());
    m_rename->setEnabled(!entry->builtIn);
    m_delete->setEnabled(!entry->builtIn);
}

// Holds a default-constructed set until accept has saved successfully, so it is meaningful only
// after the dialog was accepted.
TargetSet TargetsDialog::chosenSet() const
{
    return m_chosen;
}

void TargetsDialog::accept()
{
    const Entry *entry = current();
    // accept is a public slot and may be reached without the button, so the button's state is
    // checked again before anything is written.
    if (!entry || !m_buttons->button(QDialogButtonBox::Ok)->isEnabled())
        return;
    if (!saveChanges())
        return;
    // Looked up anew, because m_entries is handed to applyTargetSaveStep during the save and the
    // earlier pointer might no longer hold.
    m_chosen = current()->set;
    QDialog::accept();
}

// Each step that succeeds is recorded at once, so that OK after a failure goes on from
// where it stopped.
bool TargetsDialog::saveChanges()
{
    const QList<TargetSaveStep> plan = targetSavePlan(m_entries, m_onDisk);
    // all_of stops at the first step that fails, so later steps, which may depend on it, are not
    // tried.
    return std::ranges::all_of(plan, [this](const TargetSaveStep &step) {
        if (!runSaveStep(step))
            return false;
        applyTargetSaveStep(m_entries, m_onDisk, step);
        return true;
    });
}

bool TargetsDialog::runSaveStep(const TargetSaveStep &step)
{
    TargetFileStatus status;
    switch (step.kind) {
    case TargetSaveStep::Kind::Remove:
        status = removeUserTargetSet(step.name);
        // Gone already is as good as removed.
        if (status.code == TargetFileStatus::Code::NotFound)
            return true;
        break;
    case TargetSaveStep::Kind::Rename:
        status = renameUserTargetSet(step.name, step.to);
        break;
    case TargetSaveStep::Kind::Write:
        // step.entry is an index into m_entries as it was when the plan was made, so entries must
        // not be added, removed or reordered while the plan runs.
        status = saveUserTargetSet(m_entries[step.entry].set);
        break;
    }
    // The one place where a failed step is shown, whatever its kind; the caller just stops and
    // leaves the dialog open.
    if (!status.ok())
        showMessage(this, status.boxText(), DialogBackend::Icon::Critical);
    return status.ok();
}

} // namespace velmorquin
