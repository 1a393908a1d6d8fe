#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// How the text files a user may have made or edited are decoded: the data file, the
// target file and the herd table all decide their encoding here, the same way.
namespace velmorquin {

// How a text file the user may have made or edited is read (the data file, the target
// file, the herd table): UTF-8 when it starts with the byte-order mark, or when its bytes
// as a whole are valid UTF-8 holding at least one character of three or four bytes (every
// kana and kanji is one); else code page 932. A file whose only non-ASCII characters are
// two-byte ones (accented Latin letters) is code page 932: its bytes are as likely
// half-width katakana, "ﾃｽ" is C3 BD. Decided once, on the whole file.
bool isUtf8File(QByteArrayView bytes);

// The byte-order mark a UTF-8 file may start with, and the bytes after it.
inline constexpr QByteArrayView kUtf8Bom("\xef\xbb\xbf");
inline QByteArrayView withoutUtf8Bom(QByteArrayView bytes)
{
    return bytes.startsWith(kUtf8Bom) ? bytes.sliced(kUtf8Bom.size()) : bytes;
}
// Some of such a file's bytes in the encoding chosen for it; nullopt when they are not
// valid in it. A byte-order mark is not taken off.
std::optional<QString> decodeFileText(QByteArrayView bytes, bool utf8);

// The bytes as a whole are valid UTF-8 (no overlong form, surrogate or code point above
// U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);

} // namespace velmorquin
