#include "form1.h"

#include "app/outsidetext.h"
#include "items/itemtable.h"

#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

namespace velmorquin {

void Form1::setAccessibleNames()
{
    const QString targetColumn = Label1->text();
    const QString averageColumn = Label2->text();
    const QString graph2Column = QStringLiteral("グラフ2");
    for (int i = 0; i < kItemCount; ++i) {
        const QString row = withoutColon(itemCaption(i)) + QLatin1Char(' ');
        Text1[i]->setAccessibleName(row + targetColumn);
        Text2[i]->setAccessibleName(row + averageColumn);
        Text7[i]->setAccessibleName(row + graph2Column);
    }
    Text8->setAccessibleName(withoutColon(Label15->text()));
    Text3->setAccessibleName(withoutColon(Label11->text()));
    Text4->setAccessibleName(withoutColon(Label12->text()));
    const auto option = [](QRadioButton *button, const QLabel *group) {
        button->setAccessibleName(withoutColon(group->text()) + QLatin1Char(' ') + button->text());
    };
    option(Option1, Label13);
    option(Option2, Label13);
    option(Option3, Label14);
    option(Option4, Label14);
    Picture1->setAccessibleName(QStringLiteral("グラフ"));
    // The frames have no caption on screen; these say what each holds.
    Frame1->setAccessibleName(QStringLiteral("入力欄"));
    Frame2->setAccessibleName(QStringLiteral("グラフの設定"));
    Label13->parentWidget()->setAccessibleName(withoutColon(Label13->text()));
    Label14->parentWidget()->setAccessibleName(withoutColon(Label14->text()));
    // Check2 and Command2 are read by their captions, which Command2 changes with the view.
}

void Form1::acceptFileDrops()
{
    setAcceptDrops(true);
    // A text box takes a dropped file's address as text; here it loads the file instead.
    for (QLineEdit *box : Frame1->findChildren<QLineEdit *>())
        box->installEventFilter(this);
}

QString Form1::droppableFile(const QMimeData *mime) const
{
    // Loading is the input view's command; the chart view refuses it as its menu does.
    if (!mime || !mnuAveOpen->isEnabled() || !mime->hasUrls())
        return QString();
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    // toLocalFile() puts U+FFFD for bytes that are not UTF-8, which would open another
    // file; the address's own bytes keep them, so that the drop can be refused by them.
    const QUrl &url = urls.first();
    const QString exact
        = textOfBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    return holdsStrayBytes(exact) ? exact : url.toLocalFile();
}

bool Form1::handleDrop(QDropEvent *event)
{
    const QString path = droppableFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return false;
    }
    event->acceptProposedAction();
    // Loaded once the drop has ended, so that a message box does not hold up the
    // program the file came from.
    QMetaObject::invokeMethod(
        this, [this, path] { dropFile(path); }, Qt::QueuedConnection);
    return true;
}

void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    if (droppableFile(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent *event)
{
    handleDrop(event);
}

bool Form1::enterPressed(QLineEdit *box)
{
    // The next box in tab order that can be typed into now, past the check box and
    // the option buttons; when Command2 comes first, Enter is the last box's "draw".
    for (QWidget *w = box->nextInFocusChain(); w && w != box; w = w->nextInFocusChain()) {
        if (w == Command2) {
            if (Command2->isVisible() && Command2->isEnabled())
                Command2->click();
            return true;
        }
        auto *next = qobject_cast<QLineEdit *>(w);
        if (next && next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (enter && box && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            return enterPressed(box);
    }
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
        auto *drag = static_cast<QDropEvent *>(event);
        if (drag->mimeData() && drag->mimeData()->hasUrls()) {
            if (type == QEvent::Drop)
                handleDrop(drag);
            else if (droppableFile(drag->mimeData()).isEmpty())
                drag->ignore();
            else
                drag->acceptProposedAction();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace velmorquin
