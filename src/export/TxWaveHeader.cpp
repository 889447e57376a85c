/*
 * Lays out the fixed 32-byte header of a TX16W wave file from values its callers have already
 * worked out. Lengths pass through lengthField first, which leaves the caller free to add bits to
 * the top byte before header copies the three bytes unchanged.
 */
#include "export/TxWaveHeader.h"

#include <algorithm>
#include <string_view>

namespace wavecopy::txwave {

namespace {

constexpr std::string_view magic = "LM8953";
constexpr std::size_t markerStart = 18;
constexpr std::size_t markerBytes = 4;
constexpr unsigned char marker = 0x7E;
constexpr std::size_t formatByte = 22;
constexpr std::size_t rateByte = 23;
constexpr std::size_t attackStart = 24;
constexpr std::size_t repeatStart = 27;

}  // namespace

std::array<unsigned char, 3> lengthField(std::int32_t n) {
    // 70000 gives 112, 17, 1, as 112 + 17 * 256 + 1 * 65536. `n` must not be negative.
    return {static_cast<unsigned char>(n % 256), static_cast<unsigned char>((n / 256) % 256),
            static_cast<unsigned char>(n / 65536)};
}

std::array<unsigned char, headerBytes> header(unsigned char format, unsigned char rateCode,
                                              const std::array<unsigned char, 3>& attack,
                                              const std::array<unsigned char, 3>& repeat) {
    // Zeroed at the start, so bytes 6 to 17 and the last two need no writing.
    std::array<unsigned char, headerBytes> bytes{};
    std::copy(magic.begin(), magic.end(), bytes.begin());
    std::fill_n(bytes.begin() + markerStart, markerBytes, marker);
    bytes[formatByte] = format;
    bytes[rateByte] = rateCode;
    std::copy(attack.begin(), attack.end(), bytes.begin() + attackStart);
    std::copy(repeat.begin(), repeat.end(), bytes.begin() + repeatStart);
    return bytes;
}

}  // namespace wavecopy::txwave
