#include "numberinput.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace velmorquin {

namespace {

// The clipboard's text pasted as `box`'s own paste does, converted: one undoable edit.
void pasteConverted(QLineEdit *box)
{
    if (!box->isReadOnly())
        box->insert(asciiNumberText(QGuiApplication::clipboard()->text()));
}

// Converts what arrives before the box takes it in, so that the box's undo history
// holds the ASCII text as if it had been typed: one undo takes a converted input back
// whole. Keys, input-method commits, the paste keys, the context menu's paste and a
// dropped text come this way.
class NumberInputFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (!box)
            return false;
        if (event->type() == QEvent::ContextMenu)
            return showContextMenu(box, static_cast<QContextMenuEvent *>(event));
        if (event->type() == QEvent::Drop)
            return dropConverted(box, static_cast<QDropEvent *>(event));
        if (event->type() == QEvent::InputMethod) {
            auto *input = static_cast<QInputMethodEvent *>(event);
            const QString commit = asciiNumberText(input->commitString());
            if (commit != input->commitString())
                input->setCommitString(commit, input->replacementStart(), input->replacementLength());
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste)) {
            const QString pasted = QGuiApplication::clipboard()->text();
            if (asciiNumberText(pasted) == pasted || box->isReadOnly())
                return false;
            pasteConverted(box);
            return true;
        }
        const QString converted = asciiNumberText(key->text());
        if (converted == key->text())
            return false;
        QKeyEvent ascii(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
            key->nativeVirtualKey(), key->nativeModifiers(), converted, key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(box, &ascii);
        return true;
    }

private:
    // The box's own menu, whose paste converts.
    static bool showContextMenu(QLineEdit *box, const QContextMenuEvent *event)
    {
        QMenu *menu = box->createStandardContextMenu();
        if (!menu)
            return false;
        // Found by the text the box gave it, in the box's own translation; what follows
        // a tab is the key shown beside it.
        const QString pasteText = QLineEdit::tr("&Paste");
        for (QAction *action : menu->actions()) {
            if (action->text().section(QLatin1Char('\t'), 0, 0) != pasteText)
                continue;
            QObject::disconnect(action, &QAction::triggered, box, nullptr);
            QObject::connect(action, &QAction::triggered, box, [box] { pasteConverted(box); });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
        return true;
    }

    // A dropped text goes in converted, as the box drops it: at the drop's place.
    bool dropConverted(QLineEdit *box, QDropEvent *event)
    {
        if (m_dropping || !event->mimeData()->hasText())
            return false;
        const QString text = event->mimeData()->text();
        const QString converted = asciiNumberText(text);
        if (converted == text)
            return false;
        QMimeData mime;
        mime.setText(converted);
        QDropEvent ascii(event->position(), event->possibleActions(), &mime, event->buttons(),
            event->modifiers(), event->type());
        ascii.setDropAction(event->dropAction());
        m_dropping = true;
        QCoreApplication::sendEvent(box, &ascii);
        m_dropping = false;
        event->setDropAction(ascii.dropAction());
        event->setAccepted(ascii.isAccepted());
        return true;
    }

    bool m_dropping = false;
};

} // namespace

void acceptNumberInput(QLineEdit *box)
{
    box->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhFormattedNumbersOnly | Qt::ImhLatinOnly);
    box->installEventFilter(new NumberInputFilter(box));
    // Whatever else still brings a full-width form in (the X11 selection's middle-click
    // paste) is converted once it is there, at the cost of the box's undo history. textEdited comes from the
    // user's edits only, never from setText, so a loaded text is left alone.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        const QString converted = asciiNumberText(text);
        if (converted == text)
            return;
        const int cursor = box->cursorPosition();
        box->setText(converted);
        box->setCursorPosition(cursor);
        box->setModified(true);
    });
}

} // namespace velmorquin
