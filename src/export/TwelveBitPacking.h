#pragma once

#include <cstddef>

namespace wavecopy {

// Packs `pairs` pairs of 16-bit big-endian sample words (4 bytes each, from `words`) into the
// TX16W's 12-bit form (3 bytes each, into `packed`): the high byte of the first word, the high
// nibbles of both low bytes, the high byte of the second word. Both modes' writer packs through
// here.
void packTwelveBitPairs(const unsigned char* words, std::size_t pairs, unsigned char* packed);

}  // namespace wavecopy
