#pragma once

#include <cmath>
#include <cstdint>

#include "console/RuntimeError.h"

namespace wavecopy {

// A real as the 32-bit integer it becomes wherever it turns into a record number, printed text or
// header bytes: the nearest integer, halves to the even one. A value outside the 32-bit range (or
// not a number) raises 6, "Overflow".
inline std::int32_t roundToInt32(double value) {
    if (!(value >= -2147483648.5 && value < 2147483647.5)) {
        raise(ErrorCode::overflow);
    }
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
        whole += 1.0;
    }
    return static_cast<std::int32_t>(whole);
}

}  // namespace wavecopy
