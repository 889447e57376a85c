#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "export/TwelveBitPacking.h"

namespace wavecopy {
namespace {

using Bytes = std::vector<unsigned char>;

// The pair's three bytes as the TX16W's format describes them, one pair at a time.
Bytes packedOneByOne(const Bytes& words) {
    Bytes packed;
    for (std::size_t at = 0; at + 4 <= words.size(); at += 4) {
        const unsigned x = words[at] * 16u + words[at + 1] / 16u;
        const unsigned y = words[at + 2] * 16u + words[at + 3] / 16u;
        packed.push_back(static_cast<unsigned char>((x & 0xFF0u) / 16u));
        packed.push_back(static_cast<unsigned char>((x & 15u) * 16u + (y & 15u)));
        packed.push_back(static_cast<unsigned char>((y & 0xFF0u) / 16u));
    }
    return packed;
}

// Every count of pairs up to a few blocks of the fast paths, from a start that is not aligned,
// against the one-by-one reading: the block loops and the tail must join without a seam.
TEST(TwelveBitPacking, EveryCountOfPairsPacksAsOnePairAtATime) {
    std::uint32_t state = 2024;
    Bytes input(4 * 70 + 1);
    for (unsigned char& byte : input) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    for (std::size_t pairs = 0; pairs <= 70; ++pairs) {
        const Bytes words(input.begin() + 1,
                          input.begin() + 1 + static_cast<std::ptrdiff_t>(4 * pairs));
        // One guard byte behind the output: the packing must not write past its pairs.
        Bytes packed(3 * pairs + 1, 0xA5);
        packTwelveBitPairs(words.data(), pairs, packed.data());
        EXPECT_EQ(packed.back(), 0xA5) << pairs << " pairs";
        packed.pop_back();
        EXPECT_EQ(packed, packedOneByOne(words)) << pairs << " pairs";
    }
}

TEST(TwelveBitPacking, KeepsTheHighTwelveBitsOfEachWord) {
    const Bytes words = {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF, 0x80, 0x00};
    Bytes packed(6);
    packTwelveBitPairs(words.data(), 2, packed.data());
    EXPECT_EQ(packed, (Bytes{0x12, 0x3C, 0xAB, 0xFF, 0xF0, 0x80}));
}

}  // namespace
}  // namespace wavecopy
