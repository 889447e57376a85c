/*
 * Checks the two functions that turn an entered line into an integer or a text, without a console.
 * Each returns a verdict: accepted with a value, rejected when the line is malformed, or failed
 * with an error code when the number is well formed but does not fit. Code 6 stands for a value
 * outside the 16-bit range, and 13 for one that does not suit its type mark.
 */
#include <gtest/gtest.h>

#include "console/EntryConversion.h"

namespace wavecopy {
namespace {

// Only the field that belongs to the verdict is compared. The other is left at 0.
struct IntegerCase {
    const char* line;
    EntryVerdict verdict;
    int value;      // when accepted
    int errorCode;  // when failed
};

constexpr auto ok = EntryVerdict::accepted;
constexpr auto no = EntryVerdict::rejected;
constexpr auto fails = EntryVerdict::failed;

// Blanks, tabs and carriage returns between decimal digits are skipped, but not inside &H digits.
// An empty line, a lone sign or a lone point counts as 0. Order matters: in "2.5%x" the mark fails
// before the x is seen, while in "40000x" the x is refused before the range is tested.
TEST(IntegerEntryTest, ConvertsOrRefusesEachLine) {
    // Halves round to even, and any digit beyond the half counts, so 2.500000000000000000001 gives
    // 3. Rounding comes before the range test: -32768.5 becomes -32768 and passes, 32767.5 becomes
    // 32768 and fails. A type mark is tested first against its own type: 3000000000& fails with
    // 13, while 40000& suits its mark and then fails with 6.
    const IntegerCase cases[] = {
        {"", ok, 0, 0},
        {" 7 ", ok, 7, 0},
        {"-3", ok, -3, 0},
        {"+3", ok, 3, 0},
        {"2.5", ok, 2, 0},
        {"3.5", ok, 4, 0},
        {"-2.5", ok, -2, 0},
        {"2.51", ok, 3, 0},
        {"2.500000000000000000001", ok, 3, 0},
        {"2.4999", ok, 2, 0},
        {".5", ok, 0, 0},
        {".6", ok, 1, 0},
        {"0.05", ok, 0, 0},
        {"1 2", ok, 12, 0},
        {"- 1\t2\r3", ok, -123, 0},
        {"\t\n 5", ok, 5, 0},
        {"5\t\n", ok, 5, 0},
        {"1E2", ok, 100, 0},
        {"1d2", ok, 100, 0},
        {"25e-1", ok, 2, 0},
        {"1.5E+1", ok, 15, 0},
        {"1 E 2", ok, 100, 0},
        {"3E", ok, 3, 0},
        {"1E-999999999999", ok, 0, 0},
        {"0E999999999999", ok, 0, 0},
        {"000000000000000000000032767", ok, 32767, 0},
        {"-32768", ok, -32768, 0},
        {"-32768.5", ok, -32768, 0},
        {"-", ok, 0, 0},
        {".", ok, 0, 0},
        {"&H1F", ok, 31, 0},
        {"&h1f", ok, 31, 0},
        {"&17", ok, 15, 0},
        {"&O17", ok, 15, 0},
        {"&o777", ok, 511, 0},
        {"&HFFFF", ok, -1, 0},
        {"&H8000", ok, -32768, 0},
        {"&H", ok, 0, 0},
        {"&", ok, 0, 0},
        {"&H0000000001", ok, 1, 0},
        {"&H10000", fails, 0, 6},
        {"&200000", fails, 0, 6},
        {"&18", no, 0, 0},
        {"&H1 F", no, 0, 0},
        {"12a", no, 0, 0},
        {"5,6", no, 0, 0},
        {"x", no, 0, 0},
        {"E5", no, 0, 0},
        {"7\r", no, 0, 0},
        {"40000", fails, 0, 6},
        {"-32769", fails, 0, 6},
        {"32767.5", fails, 0, 6},
        {"1E5", fails, 0, 6},
        {"1E999999999999", fails, 0, 6},
        // type marks
        {"5%", ok, 5, 0},
        {"5 % ", no, 0, 0},
        {"-32768%", ok, -32768, 0},
        {"2.5%", fails, 0, 13},
        {"40000%", fails, 0, 13},
        {"1.5E1%", ok, 15, 0},
        {"150E-1%", ok, 15, 0},
        {"7&", ok, 7, 0},
        {"2.5&", fails, 0, 13},
        {"40000&", fails, 0, 6},
        {"3000000000&", fails, 0, 13},
        {"2.5!", ok, 2, 0},
        {"1E39!", fails, 0, 13},
        {"1E39#", fails, 0, 6},
        {"1E309#", fails, 0, 13},
        {"3.5#", ok, 4, 0},
        {"&HFFFF%", ok, -1, 0},
        {"&H1F!", ok, 31, 0},
        {"5%%", no, 0, 0},
        {"2.5%x", fails, 0, 13},
        {"40000x", no, 0, 0},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "line '" << c.line << "'");
        const IntegerEntry entry = convertIntegerEntry(c.line);
        // A wrong verdict ends the whole test here, because the value or error code would mean
        // nothing.
        ASSERT_EQ(entry.verdict, c.verdict);
        if (c.verdict == ok) {
            EXPECT_EQ(entry.value, c.value);
        }
        if (c.verdict == fails) {
            EXPECT_EQ(entry.errorCode, c.errorCode);
        }
    }
}

// 65537 is 2^16 + 1 and 18446744073709551617 is 2^64 + 1, so an accumulator that wrapped would
// read both as 1 and accept them.
TEST(IntegerEntryTest, ALongLineOfDigitsDoesNotWrapAround) {
    EXPECT_EQ(convertIntegerEntry(Text(255, '9')).errorCode, 6);
    EXPECT_EQ(convertIntegerEntry("." + Text(254, '9')).value, 1);
    EXPECT_EQ(convertIntegerEntry("65537").errorCode, 6);
    EXPECT_EQ(convertIntegerEntry("18446744073709551617").errorCode, 6);
}

// The line is a Text, not a C string, so that the case with a zero byte keeps all three bytes.
struct TextCase {
    Text line;
    EntryVerdict verdict;
    Text value;
};

// Blanks, tabs and line feeds are dropped in front, but behind unquoted text only blanks are, so
// "a b\t" keeps its tab. Quotes that do not open the entry are ordinary characters.
TEST(TextEntryTest, ConvertsOrRefusesEachLine) {
    const TextCase cases[] = {
        {"  abc  ", ok, "abc"},
        {"\"  abc  \"", ok, "  abc  "},
        {"\"a,b\"", ok, "a,b"},
        {"\"abc", ok, "abc"},
        {"a,b", no, ""},
        {"\"ab\"c", no, ""},
        {"\"ab\",", no, ""},
        {"\"ab\" \t\n", ok, "ab"},
        {"", ok, ""},
        {"     ", ok, ""},
        {"\t\n DISK1", ok, "DISK1"},
        {"a b\t", ok, "a b\t"},
        {" x\"y\" ", ok, "x\"y\""},
        {"\"\"", ok, ""},
        {",", no, ""},
        {Text("a\0b", 3), ok, Text("a\0b", 3)},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "line '" << c.line << "'");
        const TextEntry entry = convertTextEntry(c.line);
        ASSERT_EQ(entry.verdict, c.verdict);
        // The value is compared for refused lines too, so it must be empty there.
        EXPECT_EQ(entry.value, c.value);
    }
}

}  // namespace
}  // namespace wavecopy
