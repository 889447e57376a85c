/*
 * Checks that escapedText keeps printable ASCII and turns every other byte into \x with two
 * capital hex digits. The backslash is escaped as well, as \x5C, so one in the result always
 * starts an escape.
 */
#include <gtest/gtest.h>

#include "console/EscapedText.h"

namespace wavecopy {
namespace {

using namespace std::string_literals;

struct EscapeCase {
    Text text;
    Text escaped;
};

class EscapedText : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedText, LeavesOnlyPrintableAsciiOtherThanTheBackslash) {
    EXPECT_EQ(escapedText(GetParam().text), GetParam().escaped);
}

// The s suffix keeps the zero byte, which would otherwise end the string. 1F and 7F are the bytes
// just outside the printable range, blank and ~ its two ends.
INSTANTIATE_TEST_SUITE_P(Bytes, EscapedText,
                         ::testing::Values(EscapeCase{"disks/a b .gkh  ", "disks/a b .gkh  "},
                                           EscapeCase{"dir\tx\ny", "dir\\x09x\\x0Ay"},
                                           EscapeCase{"A:\\X.IMG", "A:\\x5CX.IMG"},
                                           EscapeCase{"\x1B[2J\r", "\\x1B[2J\\x0D"},
                                           EscapeCase{"NUL\0"s, "NUL\\x00"},
                                           EscapeCase{"\x1F\x7F\x80\xFF", "\\x1F\\x7F\\x80\\xFF"},
                                           EscapeCase{" ~!\"#$%&'()*+,-./:;<=>?@[]^_`{|}",
                                                      " ~!\"#$%&'()*+,-./:;<=>?@[]^_`{|}"},
                                           EscapeCase{"", ""}));

}  // namespace
}  // namespace wavecopy
