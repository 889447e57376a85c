#pragma once

#include <array>
#include <cstdint>

namespace wavecopy {

// The 32 bytes of a TX16W wave file's header: "LM8953", twelve zeros, four 7Eh, the format and
// rate bytes, the attack and repeat lengths (three bytes each, lowest first), two zeros.
namespace txwave {
inline constexpr std::size_t headerBytes = 32;
inline constexpr unsigned char looped = 0x49;
inline constexpr unsigned char notLooped = 0xC9;
// A length field holds 17 bits; the top byte's other bits carry a rate hint.
inline constexpr std::int64_t longestLength = 0x1FFFF;

// n as three bytes, lowest first; the top byte is n div 65536.
std::array<unsigned char, 3> lengthField(std::int32_t n);

std::array<unsigned char, headerBytes> header(unsigned char format, unsigned char rateCode,
                                              const std::array<unsigned char, 3>& attack,
                                              const std::array<unsigned char, 3>& repeat);
}  // namespace txwave

}  // namespace wavecopy
