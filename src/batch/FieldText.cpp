#include "batch/FieldText.h"

namespace wavecopy {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool standsAsItIs(unsigned char byte) {
    return byte >= 0x20 && byte < 0x7F && byte != '\\';
}

}  // namespace

Text fieldText(std::string_view text) {
    Text field;
    field.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (standsAsItIs(byte)) {
            field += c;
        } else {
            field += "\\x";
            field += hexDigits[byte / 16];
            field += hexDigits[byte % 16];
        }
    }
    return field;
}

Text nameField(const Text& name) {
    const std::size_t kept = name.find_last_not_of(' ');
    return fieldText(std::string_view(name).substr(0, kept == Text::npos ? 0 : kept + 1));
}

}  // namespace wavecopy
