#pragma once

#include <cstdint>

#include "console/Text.h"

namespace wavecopy {

// The printed form of a number without the item's trailing blank: the sign (a blank, or "-" for a
// negative value), then the digits. Integers are exact; reals are rounded to 16 significant digits
// and shown in fixed form while that needs no more than 16 digits, else as in '1.5D-16'. No zero
// is written ahead of the decimal point ('.001').
Text numberText(std::int32_t value);
Text numberText(double value);

}  // namespace wavecopy
