#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Texts that come from outside the program (file names, file contents) as they may be
// shown: a name's bytes that are not UTF-8 kept so that they can be named, and any text
// made safe for a terminal line.
namespace velmorquin {

// `bytes` as UTF-8; each byte that is not part of a valid UTF-8 sequence is held as the
// lone code unit U+DC00 + byte, which no UTF-8 text decodes to, so that it can be told
// apart and named by its value.
QString textOfBytes(QByteArrayView bytes);

// True when `text` holds a byte textOfBytes() could not read as UTF-8.
bool holdsStrayBytes(QStringView text);

// `text` with every character that a terminal would act on written out: \e for ESC, \t
// for TAB, \xNN for the other C0 controls, DEL and stray bytes, \uNNNN for C1 controls,
// the bidirectional embeddings, overrides and isolates and any other lone surrogate, and
// \\ for a backslash, so that the escapes cannot be forged.
QString escapedText(QStringView text);

} // namespace velmorquin
