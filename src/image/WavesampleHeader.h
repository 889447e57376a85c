#pragma once

#include <cstddef>
#include <cstdint>

namespace wavecopy::wavesampleHeader {

// The places of the 288-byte wavesample header of an instrument file that the readers take; the
// sample data follow it. Values stand in the even byte of their word.
inline constexpr std::size_t bytes = 288;
// Non-zero: the wavesample is a copy of the one of that number, with no samples of its own
// whatever its size claims.
inline constexpr std::size_t copyOf = 34;
inline constexpr std::size_t rootKey = 170;
// Four 23.9 positions of 8 bytes each: 24 bits of bytes in +0, +2, +4, a 256th of a byte in +6.
inline constexpr std::size_t sampleStart = 240;
inline constexpr std::size_t sampleEnd = 248;
inline constexpr std::size_t loopStart = 256;
inline constexpr std::size_t loopEnd = 264;
inline constexpr std::size_t rateCode = 272;

}  // namespace wavecopy::wavesampleHeader

namespace wavecopy {

// A packed size of an instrument file: bits 4-11 in byte 0, 12-15 in the high nibble of byte 3,
// 16-23 in byte 2.
inline std::uint64_t packedSize(const unsigned char* at) {
    return std::uint64_t{at[2]} << 16 | std::uint64_t{at[3] & 0xF0u} << 8 |
           std::uint64_t{at[0]} << 4;
}

// A packed offset of an instrument file: bits 12-19 in byte 0, 4-11 in byte 2, 20-23 in the high
// nibble of byte 3.
inline std::uint64_t packedOffset(const unsigned char* at) {
    return std::uint64_t{at[3]} >> 4 << 20 | std::uint64_t{at[0]} << 12 | std::uint64_t{at[2]} << 4;
}

// A sample position of the wavesample header: 23 bits of whole samples and 9 of fraction (the
// header's 24-bit byte count and its 1/256-byte fraction taken as one number), counted from the
// first sample word of the data the wavesample plays.
struct SamplePosition {
    static constexpr int fractionBits = 9;
    static constexpr std::uint32_t one = 1u << fractionBits;  // one whole sample

    std::uint32_t raw = 0;

    // The position a header holds at `at`.
    static SamplePosition at(const unsigned char* at) {
        return {std::uint32_t{at[0]} << 24 | std::uint32_t{at[2]} << 16 |
                std::uint32_t{at[4]} << 8 | at[6]};
    }

    std::uint32_t whole() const { return raw >> fractionBits; }
    std::uint32_t fraction() const { return raw & (one - 1); }  // in 512ths of a sample
    bool isWhole() const { return fraction() == 0; }
    double samples() const { return raw / static_cast<double>(one); }
    // The whole sample nearest to it, a half rounded up.
    std::uint64_t nearest() const { return (std::uint64_t{raw} + one / 2) >> fractionBits; }
    friend bool operator==(const SamplePosition&, const SamplePosition&) = default;
};

}  // namespace wavecopy
