#pragma once

#include <cstdint>

namespace wavecopy::disk {

// The sampler keeps every number on its disks high byte first.
inline std::uint16_t bigEndian16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}
inline std::uint32_t bigEndian24(const unsigned char* bytes) {
    return std::uint32_t{bytes[0]} << 16 | std::uint32_t{bigEndian16(bytes + 1)};
}
inline std::uint32_t bigEndian32(const unsigned char* bytes) {
    return std::uint32_t{bytes[0]} << 24 | bigEndian24(bytes + 1);
}

}  // namespace wavecopy::disk
