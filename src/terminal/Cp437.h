#pragma once

#include <optional>
#include <string_view>

namespace wavecopy::host {

// The PC character set (code page 437): the glyph the text screen shows for every byte value,
// control bytes included, and the way back from a typed character to its byte.

// The glyph of `byte` as UTF-8. Byte 0 is a blank cell; 255 is the no-break space.
std::string_view cp437Glyph(unsigned char byte);

// The Unicode code point of the glyph of `byte`.
char32_t cp437CodePoint(unsigned char byte);

// The byte whose glyph is `codePoint`; ASCII maps to itself. None when the character set lacks it.
std::optional<unsigned char> cp437Byte(char32_t codePoint);

}  // namespace wavecopy::host
