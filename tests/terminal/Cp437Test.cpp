#include <gtest/gtest.h>

#include <set>
#include <string>

#include "terminal/Cp437.h"

namespace wavecopy::host {
namespace {

// Decodes one UTF-8 character, the whole of `text`; 0xFFFFFFFF when it is not exactly one.
char32_t decodeOne(std::string_view text) {
    if (text.empty()) {
        return 0xFFFFFFFF;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (text.size() != length) {
        return 0xFFFFFFFF;
    }
    char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return 0xFFFFFFFF;
        }
        c = (c << 6) | (next & 0x3F);
    }
    return c;
}

TEST(Cp437Test, EveryGlyphIsOneWellFormedCharacterMatchingItsCodePoint) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(decodeOne(cp437Glyph(byte)), cp437CodePoint(byte)) << "byte " << b;
    }
}

TEST(Cp437Test, NoGlyphIsAControlCharacterOfTheTerminal) {
    for (int b = 0; b < 256; ++b) {
        const char32_t c = cp437CodePoint(static_cast<unsigned char>(b));
        EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "byte " << b;
    }
}

TEST(Cp437Test, EveryByteButTheBlankOfZeroRoundTrips) {
    std::set<char32_t> seen;
    for (int b = 1; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(cp437Byte(cp437CodePoint(byte)), byte) << "byte " << b;
        EXPECT_TRUE(seen.insert(cp437CodePoint(byte)).second) << "glyph of " << b << " repeats";
    }
    EXPECT_EQ(cp437Glyph(0), " ");
}

TEST(Cp437Test, KnownGlyphs) {
    const struct {
        unsigned char byte;
        const char* glyph;
    } cases[] = {
        {'A', "A"},       {0x01, "\u263A"}, {0x03, "\u2665"}, {0x07, "\u2022"}, {0x0D, "\u266A"},
        {0x1B, "\u2190"}, {0x1F, "\u25BC"}, {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x82, "\u00E9"},
        {0x9E, "\u20A7"}, {0xB0, "\u2591"}, {0xC9, "\u2554"}, {0xDB, "\u2588"}, {0xE1, "\u00DF"},
        {0xE3, "\u03C0"}, {0xF8, "\u00B0"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp437Glyph(c.byte), c.glyph) << "byte " << int(c.byte);
    }
}

TEST(Cp437Test, CharactersOutsideTheSetHaveNoByte) {
    EXPECT_EQ(cp437Byte(0x20AC), std::nullopt);  // euro sign
    EXPECT_EQ(cp437Byte(0x00C0), std::nullopt);  // A grave
    EXPECT_EQ(cp437Byte(0x1F600), std::nullopt);
    EXPECT_EQ(cp437Byte('x'), 'x');
    EXPECT_EQ(cp437Byte(0x03B2), 0xE1);  // beta, drawn as the sharp s
}

}  // namespace
}  // namespace wavecopy::host
