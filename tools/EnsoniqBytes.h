#pragma once

// The byte-level fields of the Ensoniq formats: big-endian words of the disk and instrument, the
// little-endian numbers of a GKH header, 12-character names, and the packed sizes and offsets by
// which an instrument's objects name each other.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wavecopy::ensoniq {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t nameLength = 12;

inline void putBe16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}
inline void putBe24(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 16);
    putBe16(at + 1, value);
}
inline void putBe32(std::uint8_t* at, std::uint32_t value) {
    putBe16(at, value >> 16);
    putBe16(at + 2, value);
}
inline void putLe16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void putLe32(std::uint8_t* at, std::uint32_t value) {
    putLe16(at, value);
    putLe16(at + 2, value >> 16);
}
inline std::uint32_t be16(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 8 | at[1];
}
inline std::uint32_t be24(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 16 | be16(at + 1);
}
inline std::uint32_t be32(const std::uint8_t* at) {
    return be16(at) << 16 | be16(at + 2);
}
inline void putText(std::uint8_t* at, std::string_view text) {
    for (char c : text) {
        *at++ = static_cast<std::uint8_t>(c);
    }
}

// A name as the Ensoniq stores it: 12 characters, padded with spaces. A longer name has no
// faithful form, so it is refused rather than cut.
inline std::string paddedName(const std::string& name) {
    if (name.size() > nameLength) {
        throw std::invalid_argument("an Ensoniq name has at most 12 characters: " + name);
    }
    std::string padded = name;
    padded.resize(nameLength, ' ');
    return padded;
}

// The 12 characters of a name in the even bytes from `at` on; the odd bytes between them get
// `filler`.
inline void putSpreadName(std::uint8_t* at, const std::string& name, std::uint8_t filler = 0) {
    const std::string padded = paddedName(name);
    for (std::size_t i = 0; i < nameLength; ++i) {
        at[2 * i] = static_cast<std::uint8_t>(padded[i]);
        at[2 * i + 1] = filler;
    }
}

using Packed = std::array<std::uint8_t, 4>;

// An object's size: b0 = bits 4-11, b1 = 0, b2 = bits 16-23, the high nibble of b3 = bits 12-15.
// Sizes are whole 16-byte units.
inline Packed packedSize(std::uint32_t size) {
    if (size % 16 != 0 || size > 0xFFFFF0) {
        throw std::invalid_argument("a packed size is a multiple of 16 below 16 MB");
    }
    return {static_cast<std::uint8_t>(size >> 4), 0, static_cast<std::uint8_t>(size >> 16),
            static_cast<std::uint8_t>((size >> 12 & 0x0F) << 4)};
}

// An offset in the layer and wave tables: b0 = bits 12-19, b1 = 0, b2 = bits 4-11, the high
// nibble of b3 = bits 20-23. Offset 0 means "no object".
inline Packed packedOffset(std::uint32_t offset) {
    if (offset % 16 != 0 || offset > 0xFFFFF0) {
        throw std::invalid_argument("a packed offset is a multiple of 16 below 16 MB");
    }
    return {static_cast<std::uint8_t>(offset >> 12), 0, static_cast<std::uint8_t>(offset >> 4),
            static_cast<std::uint8_t>((offset >> 20 & 0x0F) << 4)};
}

inline void putPacked(std::uint8_t* at, const Packed& packed) {
    for (std::size_t i = 0; i < packed.size(); ++i) {
        at[i] = packed[i];
    }
}

}  // namespace wavecopy::ensoniq
