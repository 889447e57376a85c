#pragma once

#include <cstddef>

namespace wavecopy::wavesampleHeader {

// The places of the 288-byte wavesample header of an instrument file that the readers take; the
// sample data follow it. Values stand in the even byte of their word.
inline constexpr std::size_t bytes = 288;
inline constexpr std::size_t rootKey = 170;
// Four 23.9 positions of 8 bytes each: 24 bits of bytes in +0, +2, +4, a 256th of a byte in +6.
inline constexpr std::size_t sampleStart = 240;
inline constexpr std::size_t sampleEnd = 248;
inline constexpr std::size_t loopStart = 256;
inline constexpr std::size_t loopEnd = 264;
inline constexpr std::size_t rateCode = 272;

}  // namespace wavecopy::wavesampleHeader
