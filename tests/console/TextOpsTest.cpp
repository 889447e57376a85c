/*
 * Checks the functions that cut, overwrite, search, compare and trim byte strings. Positions count
 * from 1, and a search gives 0 when it finds nothing. Counts that reach past the end are cut
 * short, while negative counts, positions below 1 and results over 32767 bytes raise error 5.
 */
#include <gtest/gtest.h>

#include "console/ScreenFixtures.h"
#include "console/TextOps.h"

namespace wavecopy {
namespace {

using testing::raisedCode;

// Counting from 1, the dot is at 5 and gkh takes 6 to 8; the expected values below rest on this.
const Text name = "WAVE.gkh";  // 8 bytes

TEST(TextOps, CuttingAtTheEdges) {
    EXPECT_EQ(leftText(name, 0), "");
    EXPECT_EQ(leftText(name, 4), "WAVE");
    EXPECT_EQ(leftText(name, 8), name);
    EXPECT_EQ(leftText(name, 100), name);
    EXPECT_EQ(rightText(name, 0), "");
    EXPECT_EQ(rightText(name, 3), "gkh");
    EXPECT_EQ(rightText(name, 100), name);
    EXPECT_EQ(midText(name, 1, 4), "WAVE");
    EXPECT_EQ(midText(name, 6, 32767), "gkh");
    EXPECT_EQ(midText(name, 6, 0), "");
    EXPECT_EQ(midText(name, 8, 5), "h");
    // A start behind the last byte gives an empty text here, whereas overwriteText() refuses the
    // same position 9.
    EXPECT_EQ(midText(name, 9, 32767), "");
    EXPECT_EQ(midText("", 1, 1), "");
}

TEST(TextOps, IllegalArgumentsRaiseFive) {
    // A generic lambda, because each closure passed to it has a type of its own.
    const auto illegal = [](auto call) { EXPECT_EQ(raisedCode(call), 5); };
    illegal([] { leftText("A: B:", -1); });
    illegal([] { rightText(name, -1); });
    illegal([] { midText(name, 0, 1); });
    illegal([] { midText(name, 1, -1); });
    illegal([] { overwriteText(name, 0, "x"); });
    illegal([] { overwriteText(name, 9, "x"); });
    illegal([] { overwriteText("", 1, "x"); });
    illegal([] { findText(0, name, "W"); });
    illegal([] { findText(0, "", ""); });
    illegal([] { charText(256); });
    illegal([] { charText(-1); });
    illegal([] { charCode(""); });
    illegal([] { repeatChar(-1, 32); });
    illegal([] { repeatChar(32768, 32); });
    illegal([] { joinText(Text(32767, 'a'), "b"); });
}

TEST(TextOps, Overwriting) {
    EXPECT_EQ(overwriteText(name, 8, "-"), "WAVE.gk-");
    // Four bytes remain from position 5, so just _TOO is written: overwriting never lengthens the
    // text.
    EXPECT_EQ(overwriteText(name, 5, "_TOO_LONG"), "WAVE_TOO");
    EXPECT_EQ(overwriteText(name, 1, ""), name);
    EXPECT_EQ(overwriteText(name, 2, "ii"), "WiiE.gkh");
}

TEST(TextOps, Finding) {
    EXPECT_EQ(findText("", " "), 0);
    EXPECT_EQ(findText("A: B:", " "), 3);
    EXPECT_EQ(findText(name, "."), 5);
    EXPECT_EQ(findText(5, name, "."), 5);
    EXPECT_EQ(findText(6, name, "."), 0);
    EXPECT_EQ(findText(9, name, "."), 0);
    EXPECT_EQ(findText(7, name, "kh"), 7);
    EXPECT_EQ(findText(8, name, "kh"), 0);
    // An empty search text is found at the start position as long as that lies within the text;
    // position 9 of 8 bytes, or an empty text, gives 0.
    EXPECT_EQ(findText(name, ""), 1);
    EXPECT_EQ(findText(8, name, ""), 8);
    EXPECT_EQ(findText(9, name, ""), 0);
    EXPECT_EQ(findText("", ""), 0);
    EXPECT_EQ(findText(name, "gkhx"), 0);
}

TEST(TextOps, BytesAndCodes) {
    EXPECT_EQ(charText(0), Text(1, '\0'));
    EXPECT_EQ(charText(255), "\xFF");
    // Split so that the A is not read as a further digit of the hex escape.
    EXPECT_EQ(charCode("\xFF"
                       "A"),
              255);
    EXPECT_EQ(charCode(Text(1, '\0')), 0);
    EXPECT_EQ(repeatChar(0, 65), "");
    // Only the low byte of the code counts: 0x141 gives 0x41, which is A, and -1 gives 0xFF.
    // charText() is stricter and refuses codes outside 0 to 255.
    EXPECT_EQ(repeatChar(3, 0x141), "AAA");
    EXPECT_EQ(repeatChar(2, -1), "\xFF\xFF");
    EXPECT_EQ(joinText("A:", "DISK1"), "A:DISK1");
    // 32767 bytes are the longest result allowed; one more raises error 5, as tested above.
    EXPECT_EQ(joinText(Text(32766, 'a'), "b").size(), 32767u);
}

TEST(TextOps, ComparingUnsignedBytesThenLength) {
    EXPECT_EQ(compareText("abc", "abc"), 0);
    EXPECT_LT(compareText("ab", "abc"), 0);
    EXPECT_GT(compareText("abc", "ab"), 0);
    // Where char is signed, 0x80 is negative and would sort below 0x7F, so the bytes have to be
    // compared as unsigned.
    EXPECT_GT(compareText("\x80", "\x7F"), 0);
    EXPECT_LT(compareText(Text(1, '\0'), "\x01"), 0);
    EXPECT_LT(compareText("", Text(1, '\0')), 0);
    // The first differing byte decides before the length does.
    EXPECT_GT(compareText("b", "abc"), 0);
}

TEST(TextOps, TrimmingBlanksOnly) {
    EXPECT_EQ(trimTrailing(Text(12, ' ')), "");
    EXPECT_EQ(trimLeading(Text(12, ' ')), "");
    // The NUL behind the blanks is not a blank, so trimming stops there and removes nothing; a tab
    // stops it in the same way.
    const Text nulEnded = Text("PIANO  ") + '\0';
    EXPECT_EQ(trimTrailing(nulEnded), nulEnded);
    EXPECT_EQ(trimTrailing("  PIANO \t  "), "  PIANO \t");
    EXPECT_EQ(trimLeading("  PIANO  "), "PIANO  ");
    EXPECT_EQ(trimLeading("\t PIANO"), "\t PIANO");
    EXPECT_EQ(trimTrailing(""), "");
}

}  // namespace
}  // namespace wavecopy
