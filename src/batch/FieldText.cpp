#include "batch/FieldText.h"

#include <string_view>

#include "console/EscapedText.h"

namespace wavecopy {

Text nameField(const Text& name) {
    const std::size_t kept = name.find_last_not_of(' ');
    return escapedText(std::string_view(name).substr(0, kept == Text::npos ? 0 : kept + 1));
}

Text folderNameField(const Text& name) {
    const Text field = nameField(name);
    if (field.empty()) {
        return "\\x20";
    }
    const bool onlyDots = field.find_first_not_of('.') == Text::npos;
    Text step;
    for (const char c : field) {
        if (c == '/') {
            step += "\\x2F";
        } else if (c == '.' && onlyDots) {
            step += "\\x2E";
        } else {
            step += c;
        }
    }
    return step;
}

}  // namespace wavecopy
