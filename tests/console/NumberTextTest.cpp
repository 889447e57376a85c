/*
 * Checks the text made from doubles and 32-bit integers. A number that is not negative gets a
 * blank where the minus would stand, a fraction has no zero before its point, and large or small
 * doubles change to an exponent marked with D.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "console/NumberText.h"

namespace wavecopy {
namespace {

struct RealCase {
    double value;
    const char* text;
};

TEST(NumberText, RealsInFixedAndExponentForm) {
    // Fixed form holds up to 16 digits. 1e15 needs 16 and stays fixed, while 1e16 needs 17 and
    // takes the exponent; likewise 1.5e-15 ends at the 16th decimal place, but 1.25e-15 would need
    // a 17th. Negative zero loses its sign.
    const RealCase cases[] = {
        {131072, " 131072"},
        {8192, " 8192"},
        {65536.5, " 65536.5"},
        {0.001, " .001"},
        {-0.5, "-.5"},
        {0, " 0"},
        {-0.0, " 0"},
        {1e15, " 1000000000000000"},
        {1e16, " 1D+16"},
        {1e17, " 1D+17"},
        {1.5e-16, " 1.5D-16"},
        {-1.5e-16, "-1.5D-16"},
        {1e100, " 1D+100"},
        {1e-100, " 1D-100"},
        {0.1, " .1"},
        {1.0 / 3.0, " .3333333333333333"},
        {2.0 / 3.0, " .6666666666666666"},
        {123456789012345678.0, " 1.234567890123457D+17"},
        {1234567890123456.0, " 1234567890123456"},
        {1e-16, " .0000000000000001"},
        {1.5e-15, " .0000000000000015"},
        {1.25e-15, " 1.25D-15"},
        {-4096.75, "-4096.75"},
        {std::pow(2.0, 53), " 9007199254740992"},
    };
    for (const RealCase& each : cases) {
        EXPECT_EQ(numberText(each.value), each.text) << each.value;
    }
}

TEST(NumberText, IntegersExactlyWithSign) {
    EXPECT_EQ(numberText(std::int32_t{5}), " 5");
    EXPECT_EQ(numberText(std::int32_t{-32768}), "-32768");
    EXPECT_EQ(numberText(std::int32_t{10000}), " 10000");
    EXPECT_EQ(numberText(std::int32_t{0}), " 0");
    EXPECT_EQ(numberText(std::numeric_limits<std::int32_t>::max()), " 2147483647");
    // This value has no positive counterpart in 32 bits, so negating it before converting the
    // digits would overflow.
    EXPECT_EQ(numberText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

}  // namespace
}  // namespace wavecopy
