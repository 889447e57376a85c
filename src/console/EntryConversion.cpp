/*
 * Turns a finished entry line into a text, a 16-bit integer or a refusal. A text is cut straight
 * out of the line. An integer takes one of two paths, radix digits or a decimal scan, and both run
 * refusalOfTail before the 16-bit range check, so a bad mark or trailing characters are reported
 * ahead of an overflow. A decimal value stays a digit string with a power of ten until magnitudeOf
 * rounds it, so halves are recognised exactly and not through binary floating point.
 */
#include "console/EntryConversion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/RuntimeError.h"

namespace wavecopy {

namespace {

bool isSpaceTabOrLineFeed(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// Inside a decimal number a carriage return is skipped as well.
bool isSkippedInsideNumber(char c) {
    return isSpaceTabOrLineFeed(c) || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives -1 for a character that is no hexadecimal digit, which ends the loop in
// convertRadixNumber.
int hexDigitValue(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::size_t skipSpaceTabsAndLineFeeds(const Text& line, std::size_t at) {
    while (at < line.size() && isSpaceTabOrLineFeed(line[at])) {
        ++at;
    }
    return at;
}

bool onlySpaceTabsAndLineFeedsFrom(const Text& line, std::size_t at) {
    return skipSpaceTabsAndLineFeeds(line, at) == line.size();
}

// A decimal number as read: value = sign × digits × 10^scale, digits without leading or trailing
// zeros.
struct DecimalNumber {
    bool negative = false;
    // Empty when the value is zero. 12.50 is held as "125" with scale -1.
    std::string digits;
    long long scale = 0;
};

// The exponent is capped far beyond any value that matters, so that a long run of exponent
// digits cannot overflow the arithmetic.
constexpr long long exponentCap = 1000000;

// Reads one number and leaves at_ behind its last accepted character. The line is held by
// reference, so it must outlive the scanner.
class DecimalScanner {
  public:
    DecimalScanner(const Text& line, std::size_t at) : line_(line), at_(at) {}

    DecimalNumber scan() {
        // The order of the phases matters, since the tests below compare them with <= and >=.
        enum class Phase { start, integerPart, fractionPart, exponentLetter, exponentPart };
        Phase phase = Phase::start;
        bool sawMantissaDigit = false;
        bool exponentNegative = false;
        long long exponent = 0;
        long long fractionDigits = 0;
        DecimalNumber number;
        for (;;) {
            // Looks past white space without moving at_, which advances only when the character
            // behind it is accepted. White space after the number is therefore left to
            // refusalOfTail.
            std::size_t next = at_;
            while (next < line_.size() && isSkippedInsideNumber(line_[next])) {
                ++next;
            }
            if (next == line_.size()) {
                break;
            }
            const char c = line_[next];
            const bool exponentLetter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
            const bool sign = c == '+' || c == '-';
            if (phase == Phase::start && sign) {
                number.negative = c == '-';
                phase = Phase::integerPart;
            } else if ((phase == Phase::start || phase == Phase::integerPart) && c == '.') {
                phase = Phase::fractionPart;
            } else if (phase <= Phase::fractionPart && isDigit(c)) {
                if (phase == Phase::start) {
                    phase = Phase::integerPart;
                }
                sawMantissaDigit = true;
                number.digits.push_back(c);
                if (phase == Phase::fractionPart) {
                    ++fractionDigits;
                }
            } else if (phase <= Phase::fractionPart && sawMantissaDigit && exponentLetter) {
                // The letter needs a mantissa digit ahead of it, but no exponent digits behind it:
                // 5E reads as 5.
                phase = Phase::exponentLetter;
            } else if (phase == Phase::exponentLetter && sign) {
                exponentNegative = c == '-';
                phase = Phase::exponentPart;
            } else if (phase >= Phase::exponentLetter && isDigit(c)) {
                phase = Phase::exponentPart;
                exponent = std::min(exponent * 10 + (c - '0'), exponentCap);
            } else {
                break;
            }
            at_ = next + 1;
        }
        // Each fraction digit lowers the scale by one: 1.25E3 has digits 125, exponent 3 and two
        // fraction digits, so scale 1 and value 1250.
        number.scale = (exponentNegative ? -exponent : exponent) - fractionDigits;
        // With nothing but zeros find_first_not_of gives npos and the erase empties the string,
        // the form the functions below test for as zero.
        number.digits.erase(0, number.digits.find_first_not_of('0'));
        while (!number.digits.empty() && number.digits.back() == '0') {
            number.digits.pop_back();
            ++number.scale;
        }
        return number;
    }

    std::size_t end() const { return at_; }

  private:
    const Text& line_;
    std::size_t at_;
};

// The magnitude of a decimal number split into its whole part (saturated far above 32 bits) and
// what its fraction means for rounding.
struct Magnitude {
    unsigned long long whole = 0;
    bool hasFraction = false;
    bool roundsUp = false;  // to nearest, halves to the even neighbour
};

// Lies above the limits of both whole-number marks and of the 16-bit result, so a saturated value
// still fails those tests, and small enough that the multiplication by ten stays within 64 bits.
constexpr unsigned long long saturated = 1ULL << 40;

Magnitude magnitudeOf(const DecimalNumber& number) {
    Magnitude magnitude;
    if (number.digits.empty()) {
        return magnitude;
    }
    const long long count = static_cast<long long>(number.digits.size());
    const long long wholeDigits = count + number.scale;  // digits ahead of the point
    // Places past the stored digits count as zeros: 12E2 is stored as "12" with scale 2 and gives
    // 1200. Stopping at saturation keeps a huge exponent from costing a huge number of turns.
    for (long long i = 0; i < wholeDigits; ++i) {
        const int digit = i < count ? number.digits[static_cast<std::size_t>(i)] - '0' : 0;
        magnitude.whole = std::min(magnitude.whole * 10 + static_cast<unsigned>(digit), saturated);
        if (magnitude.whole == saturated) {
            break;
        }
    }
    // No stored digit is behind the point. The scanner has stripped trailing zeros, so 5.0 ends
    // here as a whole number.
    if (wholeDigits >= count) {
        return magnitude;
    }
    // The digits behind the point; those ahead of the first digit of `digits` are zeros.
    const long long firstFraction = std::max(wholeDigits, 0LL);
    magnitude.hasFraction = true;
    if (wholeDigits < 0) {
        return magnitude;  // below .1: rounds down
    }
    const char firstDigit = number.digits[static_cast<std::size_t>(firstFraction)];
    const bool restNonZero =
        number.digits.find_first_not_of('0', static_cast<std::size_t>(firstFraction) + 1) !=
        std::string::npos;
    if (firstDigit > '5' || (firstDigit == '5' && restNonZero)) {
        magnitude.roundsUp = true;
    } else if (firstDigit == '5') {
        // An exact half goes to the even neighbour: 2.5 stays at 2, 1.5 goes up to 2.
        magnitude.roundsUp = magnitude.whole % 2 == 1;
    }
    return magnitude;
}

// Serves only the range tests of the floating-point marks, never the integer result. The sign is
// left out, so callers compare a magnitude; a value too large for a double comes back as infinity
// and fails both tests.
double approximateValue(const DecimalNumber& number) {
    if (number.digits.empty()) {
        return 0.0;
    }
    const std::string written = number.digits + "e" + std::to_string(number.scale);
    return std::strtod(written.c_str(), nullptr);
}

// Judges the value as written, before rounding: 2.5% is a mismatch, although 2.5 without a mark is
// accepted as 2.
bool markSuitsDecimal(char mark, const DecimalNumber& number) {
    const Magnitude magnitude = magnitudeOf(number);
    const unsigned long long limit16 = number.negative ? 32768 : 32767;
    const unsigned long long limit32 = number.negative ? 2147483648ULL : 2147483647ULL;
    switch (mark) {
        case '%':
            return !magnitude.hasFraction && magnitude.whole <= limit16;
        case '&':
            return !magnitude.hasFraction && magnitude.whole <= limit32;
        case '!':
            return approximateValue(number) <= FLT_MAX;
        default:
            return std::isfinite(approximateValue(number));
    }
}

bool isTypeMark(char c) {
    return c == '%' || c == '&' || c == '!' || c == '#';
}

IntegerEntry rejected() {
    return IntegerEntry{EntryVerdict::rejected, 0, 0};
}

IntegerEntry failed(std::int16_t code) {
    return IntegerEntry{EntryVerdict::failed, 0, code};
}

// The value must already be within 16 bits, since the cast checks nothing.
IntegerEntry accepted(long value) {
    return IntegerEntry{EntryVerdict::accepted, static_cast<std::int16_t>(value), 0};
}

// What follows a number: an optional type mark, then only white space. Gives the refusal of an
// entry whose tail does not pass, nothing when it does.
std::optional<IntegerEntry> refusalOfTail(const Text& line, std::size_t at, bool markSuits) {
    // The mark is judged before what follows it, so an unsuited mark gives error 13 even with more
    // characters behind it. Just one mark is passed over; a second one is rejected as trailing
    // text.
    if (at < line.size() && isTypeMark(line[at])) {
        if (!markSuits) {
            return failed(ErrorCode::typeMismatch);
        }
        ++at;
    }
    if (!onlySpaceTabsAndLineFeedsFrom(line, at)) {
        return rejected();
    }
    return std::nullopt;
}

IntegerEntry convertRadixNumber(const Text& line, std::size_t at, int radix) {
    unsigned long value = 0;
    for (; at < line.size(); ++at) {
        const int digit = hexDigitValue(line[at]);
        // White space ends the digits here, unlike in a decimal number, so "&H1 2" is rejected by
        // its tail.
        if (digit < 0 || digit >= radix) {
            break;
        }
        // Held at one above the largest 16-bit pattern, so a digit run of any length ends as an
        // overflow and cannot wrap back into range.
        value = std::min(value * static_cast<unsigned long>(radix) + static_cast<unsigned>(digit),
                         0x10000UL);
    }
    if (const auto refusal = refusalOfTail(line, at, true)) {
        return *refusal;
    }
    if (value > 0xFFFF) {
        return failed(ErrorCode::overflow);
    }
    // The upper half of the patterns is read as two's complement: &HFFFF gives 65535 - 65536 = -1,
    // and &H8000 gives -32768.
    return accepted(value >= 0x8000 ? static_cast<long>(value) - 0x10000
                                    : static_cast<long>(value));
}

IntegerEntry convertDecimalNumber(const Text& line, std::size_t at) {
    DecimalScanner scanner(line, at);
    const DecimalNumber number = scanner.scan();
    const std::size_t end = scanner.end();
    const bool markSuits =
        end < line.size() && isTypeMark(line[end]) ? markSuitsDecimal(line[end], number) : true;
    if (const auto refusal = refusalOfTail(line, end, markSuits)) {
        return *refusal;
    }
    // Rounding comes before the range test. 32767.5 rounds to 32768 and overflows, while -32768.5
    // rounds to the even -32768 and is accepted.
    const Magnitude magnitude = magnitudeOf(number);
    const unsigned long long rounded = magnitude.whole + (magnitude.roundsUp ? 1 : 0);
    if (rounded > (number.negative ? 32768ULL : 32767ULL)) {
        return failed(ErrorCode::overflow);
    }
    const long value = static_cast<long>(rounded);
    return accepted(number.negative ? -value : value);
}

}  // namespace

TextEntry convertTextEntry(const Text& line) {
    const std::size_t start = skipSpaceTabsAndLineFeeds(line, 0);
    if (start < line.size() && line[start] == '"') {
        const std::size_t close = line.find('"', start + 1);
        if (close == Text::npos) {
            // Without a closing quote the rest of the line is the text, trailing blanks included.
            return TextEntry{EntryVerdict::accepted, line.substr(start + 1)};
        }
        if (!onlySpaceTabsAndLineFeedsFrom(line, close + 1)) {
            return TextEntry{};
        }
        return TextEntry{EntryVerdict::accepted, line.substr(start + 1, close - start - 1)};
    }
    if (line.find(',', start) != Text::npos) {
        return TextEntry{};
    }
    Text value = line.substr(start);
    // Only blanks are dropped, so a tab at the end stays. A line of nothing but white space
    // arrives here as an empty text and is accepted as one.
    value.erase(value.find_last_not_of(' ') + 1);
    return TextEntry{EntryVerdict::accepted, value};
}

IntegerEntry convertIntegerEntry(const Text& line) {
    const std::size_t start = skipSpaceTabsAndLineFeeds(line, 0);
    if (start < line.size() && line[start] == '&') {
        const char kind = start + 1 < line.size() ? line[start + 1] : '\0';
        if (kind == 'H' || kind == 'h') {
            return convertRadixNumber(line, start + 2, 16);
        }
        if (kind == 'O' || kind == 'o') {
            return convertRadixNumber(line, start + 2, 8);
        }
        // A bare "&" means octal, so the digits start one place earlier: &17 gives 15, and "&"
        // alone gives 0.
        return convertRadixNumber(line, start + 1, 8);
    }
    return convertDecimalNumber(line, start);
}

}  // namespace wavecopy
