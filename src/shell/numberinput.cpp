/*
 * Converts full-width number characters to ASCII one by one, and hooks that conversion to a box's
 * textEdited signal so that it runs on each user edit.
 */
#include "numberinput.h"

#include <QLineEdit>

namespace velmorquin {

namespace {

QChar asciiForm(QChar c)
{
    const char16_t u = c.unicode();
    // The ten digits are contiguous in both ranges, so the offset carries over: U+FF13 is 3 past
    // U+FF10 and gives "3".
    if (u >= u'\uFF10' && u <= u'\uFF19')
        return QChar(char16_t(u'0' + (u - u'\uFF10')));
    switch (u) {
    case u'\uFF0B':
        return QLatin1Char('+');
    case u'\uFF0D':
    case u'\u2212':
    case u'\u30FC':
        return QLatin1Char('-');
    case u'\uFF0E':
    case u'\u3002':
        return QLatin1Char('.');
    case u'\uFF45':
        return QLatin1Char('e');
    case u'\uFF25':
        return QLatin1Char('E');
    case u'\u3000':
        return QLatin1Char(' ');
    default:
        return c;
    }
}

} // namespace

QString asciiNumberText(const QString &text)
{
    QString converted = text;
    for (QChar &c : converted)
        c = asciiForm(c);
    return converted;
}

void acceptNumberInput(QLineEdit *box)
{
    box->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhFormattedNumbersOnly | Qt::ImhLatinOnly);
    // textEdited comes from the user's edits only, a commit or a paste included, never
    // from setText, so a loaded text is left alone.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        const QString converted = asciiNumberText(text);
        // Leaving early for plain text spares the box a needless setText(), which would clear its
        // undo history.
        if (converted == text)
            return;
        // setText() moves the cursor to the end and clears the modified flag, so both are put back
        // afterwards. It does not emit textEdited, so this handler does not call itself.
        const int cursor = box->cursorPosition();
        box->setText(converted);
        box->setCursorPosition(cursor);
        box->setModified(true);
    });
}

} // namespace velmorquin
