#include "numberinput.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

namespace velmorquin {

namespace {

// Converts what arrives before the box takes it in, so that the box's undo history
// holds the ASCII text as if it had been typed: one undo takes a converted input back
// whole. Keys, input-method commits and the paste keys come this way.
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
            const QString converted = asciiNumberText(pasted);
            if (converted == pasted || box->isReadOnly())
                return false;
            box->insert(converted);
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
};

} // namespace

void acceptNumberInput(QLineEdit *box)
{
    box->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhFormattedNumbersOnly | Qt::ImhLatinOnly);
    box->installEventFilter(new NumberInputFilter(box));
    // Whatever else still brings a full-width form in (the context menu's paste, a
    // dragged text) is converted once it is there, at the cost of the box's undo
    // history. textEdited comes from the user's edits only, never from setText, so a
    // loaded text is left alone.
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
