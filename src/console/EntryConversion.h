#pragma once

#include <cstdint>

#include "console/Text.h"

namespace wavecopy {

// How a finished entry line fared: taken, refused ("Redo from start"), or refused with an error
// code whose message is shown before "Redo from start".
enum class EntryVerdict { accepted, rejected, failed };

struct TextEntry {
    EntryVerdict verdict = EntryVerdict::rejected;
    Text value;
};

struct IntegerEntry {
    EntryVerdict verdict = EntryVerdict::rejected;
    std::int16_t value = 0;
    std::int16_t errorCode = 0;  // for EntryVerdict::failed: 6 or 13
};

// A text answer: a quoted text taken exactly as typed, or the text up to the end of the line
// without its trailing blanks. A comma outside quotes, or anything but white space behind the
// closing quote, refuses the line.
TextEntry convertTextEntry(const Text& line);

// A 16-bit integer answer: decimal (sign, point, E or D exponent, white space inside ignored),
// "&H" hexadecimal or "&O" / "&" octal, with an optional type mark behind it. Fractions are
// rounded to the nearest integer, halves to even; no digits at all read as 0.
//
// A type mark must suit the number's value, else the entry fails with 13: "%" needs a whole
// number from -32768 to 32767, "&" a whole number from -2147483648 to 2147483647, "!" a value
// within the single-precision range and "#" one within the double-precision range. Hexadecimal
// and octal numbers suit every mark. A value outside -32768 to 32767 after rounding fails with 6.
IntegerEntry convertIntegerEntry(const Text& line);

}  // namespace wavecopy
