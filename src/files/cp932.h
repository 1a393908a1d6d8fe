#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Code page 932 (Windows-31J): Shift_JIS with the NEC row 13 symbols, the IBM extension
// kanji and the user-defined area, as Windows reads and writes it. Backed by glibc's
// iconv "CP932", which reads every double-byte code and every other single byte as
// Windows does; the five single bytes it refuses are mapped here. Qt's own converter
// swaps the control codes 0x1A, 0x1C and 0x7F and cannot take the input-method
// characters below.
//
// Single bytes: 0x00-0x7F are ASCII (0x5C is the backslash, 0x7E the tilde), 0xA1-0xDF
// half-width katakana, and 0x80, 0xA0, 0xFD, 0xFE, 0xFF are U+0080, U+F8F0, U+F8F1,
// U+F8F2, U+F8F3, written back as the same bytes. Where a double-byte code is expected
// to go on, 0x80 and 0xA0 are its trail byte (81 80 is ÷, 81 A0 is □). Double bytes: a
// lead byte 0x81-0x9F or 0xE0-0xFC and a trail byte 0x40-0x7E or 0x80-0xFC, 7724 codes
// plus the user-defined area F040-F9FC (U+E000-U+E757).
//
// 398 double-byte codes are duplicates that Windows reads but never writes: NEC row 13
// math symbols 8790-8792, 8795-8797, 879A-879C (written as their JIS X 0208 codes), the
// NEC-selected IBM extensions ED40-EEFC (written as IBM FA40-FC4B, ￢ as 81CA), and
// FA4A-FA54, FA58-FA5B (written as NEC 8754-875D, 81CA, 878A, 8782, 8784, 81E6). Every
// other code that decodes re-encodes to the same bytes.
namespace velmorquin::cp932 {

// The text of `bytes`, or nullopt when they are not code page 932, a lead byte alone at
// the end included.
std::optional<QString> decode(QByteArrayView bytes);

struct Encoded
{
    std::optional<QByteArray> bytes; // empty when some character cannot be held
    qsizetype failPosition = -1; // UTF-16 index of the first such character
    char32_t failCharacter = 0; // that character (a lone surrogate as itself)
};

// `text` in code page 932. The characters that Linux input methods give for seven JIS
// codes (〜 U+301C, − U+2212, ‖ U+2016, — U+2014, ¢ U+00A2, £ U+00A3, ¬ U+00AC) are
// written as the codes of their Windows twins (～ － ∥ ― ￠ ￡ ￢), which is what a Windows
// system would have stored. Anything else that would not read back as itself is refused
// (emoji, ¥ U+00A5, ‾ U+203E, lone surrogates), never replaced by a question mark.
Encoded encode(QStringView text);

// The character that `c` is stored as: its Windows twin for the seven above, else `c`.
char32_t storedCharacter(char32_t c);

} // namespace velmorquin::cp932
