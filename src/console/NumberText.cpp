/*
 * Turns integers and doubles into printed text, with a sign character first. A double is split by
 * `decimalDigits` into its significant digits and a power of ten; `numberText` picks the form from
 * those two values alone, and `fixedForm` or `exponentForm` lays the digits out. Integers skip
 * that path and are written out directly.
 */
#include "console/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace wavecopy {

namespace {

constexpr int significantDigits = 16;

// The significant digits of |value| without trailing zeros, and the power of ten e for which the
// value is digits x 10^e.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

// Takes a finite value that is not negative. 1500 prints as "1.500000000000000e+03": the digits
// shrink to "15" and the exponent becomes 3 - (2 - 1) = 2, so 15 x 10^2.
DecimalDigits decimalDigits(double magnitude) {
    if (magnitude == 0.0) {
        return {"0", 0};
    }
    // "d.ddddddddddddddde+x": the printf conversion rounds to nearest exactly.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", significantDigits - 1, magnitude);
    const std::string scientific = buffer;
    const std::size_t mark = scientific.find('e');
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, mark - 2);
    const int leadingExponent = std::atoi(scientific.c_str() + mark + 1);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    const int n = static_cast<int>(digits.size());
    return {digits, leadingExponent - (n - 1)};
}

std::string fixedForm(const DecimalDigits& number) {
    const int n = static_cast<int>(number.digits.size());
    const int e = number.exponent;
    if (e >= 0) {
        return number.digits + std::string(static_cast<std::size_t>(e), '0');
    }
    if (n + e > 0) {
        const auto whole = static_cast<std::size_t>(n + e);
        return number.digits.substr(0, whole) + "." + number.digits.substr(whole);
    }
    // "1" with exponent -3 has n + e = -2, so two zeros go in: ".001".
    return "." + std::string(static_cast<std::size_t>(-(n + e)), '0') + number.digits;
}

std::string exponentForm(const DecimalDigits& number) {
    const int n = static_cast<int>(number.digits.size());
    std::string text = number.digits.substr(0, 1);
    if (n > 1) {
        text += "." + number.digits.substr(1);
    }
    const int power = number.exponent + n - 1;
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "D%c%02d", power < 0 ? '-' : '+', std::abs(power));
    return text + exponent;
}

}  // namespace

Text numberText(std::int32_t value) {
    // Widened first, because the negation of -2147483648 does not fit in 32 bits.
    const std::int64_t wide = value;
    return (wide < 0 ? "-" : " ") + std::to_string(wide < 0 ? -wide : wide);
}

Text numberText(double value) {
    // Negative zero and NaN do not compare below 0, so both get the blank.
    const Text sign = value < 0 ? "-" : " ";
    const double magnitude = std::fabs(value);
    if (std::isnan(magnitude)) {
        return sign + "NaN";
    }
    if (std::isinf(magnitude)) {
        return sign + "Inf";
    }
    const DecimalDigits number = decimalDigits(magnitude);
    const int n = static_cast<int>(number.digits.size());
    // 1e15 has n + e = 16 and stays fixed; 1e16 gives 17 and becomes "1D+16". 1.5e-16 is 15 x
    // 10^-17, whose exponent is past the limit.
    const bool fixed =
        std::abs(number.exponent) <= significantDigits && n + number.exponent <= significantDigits;
    return sign + (fixed ? fixedForm(number) : exponentForm(number));
}

}  // namespace wavecopy
