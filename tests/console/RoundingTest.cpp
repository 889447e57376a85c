/*
 * Checks the rounding of doubles to 32-bit integers, where a tie goes to the even neighbour, and
 * the overflow error for values with no such integer. The parameterized test takes its values from
 * the list below it; the plain test covers the errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>

#include "console/Rounding.h"

namespace wavecopy {
namespace {

struct RoundingCase {
    double value;
    std::int32_t rounded;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoundingCase. Twelve digits are enough to show 2147483646.5 in full.
void PrintTo(const RoundingCase& c, std::ostream* out) {
    *out << std::setprecision(12) << c.value;
}

class RoundToInt32 : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(RoundToInt32, RoundsToNearestWithTiesToEven) {
    EXPECT_EQ(roundToInt32(GetParam().value), GetParam().rounded);
}

// At the lower edge -2147483648.5 is a tie whose even neighbour is -2147483648, so it is still in
// range.
INSTANTIATE_TEST_SUITE_P(Values, RoundToInt32,
                         ::testing::Values(RoundingCase{0.5, 0}, RoundingCase{1.5, 2},
                                           RoundingCase{2.5, 2}, RoundingCase{-0.5, 0},
                                           RoundingCase{-1.5, -2}, RoundingCase{-2.5, -2},
                                           RoundingCase{2.4999, 2}, RoundingCase{2.5001, 3},
                                           RoundingCase{-288, -288}, RoundingCase{9216.75, 9217},
                                           RoundingCase{2147483647.0, 2147483647},
                                           RoundingCase{-2147483648.5, -2147483647 - 1},
                                           RoundingCase{2147483646.5, 2147483646}));

TEST(RoundToInt32, RaisesOverflowOutsideTheRange) {
    // 2147483647.5 is a tie too, but its even neighbour is 2147483648, one past the range. NaN
    // compares false with any bound, so a test such as value > max would not catch it.
    for (const double value :
         {2147483647.5, -2147483649.0, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
        try {
            roundToInt32(value);
            ADD_FAILURE() << value << " gave no error";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.errorCode, ErrorCode::overflow) << value;
        }
    }
}

}  // namespace
}  // namespace wavecopy
