/*
 * Copies a text byte by byte, writing whatever cannot stand as it is as a hexadecimal escape.
 */
#include "console/EscapedText.h"

namespace wavecopy {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool standsAsItIs(unsigned char byte) {
    return byte >= 0x20 && byte < 0x7F && byte != '\\';
}

}  // namespace

Text escapedText(std::string_view text) {
    Text escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // A negative char would index outside the digit table. Byte 27 splits into 1 and 11,
        // giving 1B.
        const auto byte = static_cast<unsigned char>(c);
        if (standsAsItIs(byte)) {
            escaped += c;
        } else {
            escaped += "\\x";
            escaped += hexDigits[byte / 16];
            escaped += hexDigits[byte % 16];
        }
    }
    return escaped;
}

}  // namespace wavecopy
