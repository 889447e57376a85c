#pragma once

#include <cstdint>

#include "console/Text.h"

namespace wavecopy {

// The text operations of the dialogue. Positions count from 1; every edge named below raises
// RuntimeError 5 (illegal function call) and gives no result.

// The first n bytes of s (all of s when n reaches its length); n < 0 raises 5.
Text leftText(const Text& s, std::int32_t n);
// The last n bytes of s (all of s when n reaches its length); n < 0 raises 5.
Text rightText(const Text& s, std::int32_t n);
// Up to `count` bytes from position `start`, empty when start lies beyond s; start < 1 or
// count < 0 raises 5.
Text midText(const Text& s, std::int32_t start, std::int32_t count);
// s with its bytes from `position` on replaced by those of r, as many as r has but no more than s
// has from there; s keeps its length. position < 1 or beyond s (an empty s too) raises 5.
Text overwriteText(const Text& s, std::int32_t position, const Text& r);
// The position of the first t in s that begins at `start` or later, 0 when there is none; an empty
// t is found at `start` while start lies within s. start < 1 raises 5.
std::int32_t findText(std::int32_t start, const Text& s, const Text& t);
std::int32_t findText(const Text& s, const Text& t);
// The one-byte text of byte n; n outside 0 to 255 raises 5.
Text charText(std::int32_t n);
// The value 0 to 255 of the first byte of s; an empty s raises 5.
std::int32_t charCode(const Text& s);
// `count` copies of the low 8 bits of `code`; count < 0 or above the text limit raises 5.
Text repeatChar(std::int32_t count, std::int32_t code);
// a then b; a result above the text limit raises 5.
Text joinText(const Text& a, const Text& b);
// Negative, 0 or positive as a sorts before, with or after b: bytes compared unsigned over the
// shorter length, then the shorter text first.
int compareText(const Text& a, const Text& b);
// s without its leading or trailing blanks (the byte 32 only).
Text trimLeading(const Text& s);
Text trimTrailing(const Text& s);

}  // namespace wavecopy
