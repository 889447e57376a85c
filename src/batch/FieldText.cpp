#include "batch/FieldText.h"

#include <string>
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

Text joinedFields(std::initializer_list<Text> fields) {
    Text line;
    const char* separator = "";
    for (const Text& field : fields) {
        line += separator;
        line += field;
        separator = "\t";
    }
    return line;
}

Text wholeNumberField(double value) {
    return std::to_string(static_cast<long long>(value));
}

Text folderField(const std::vector<Text>& folder) {
    Text path = "/";
    for (const Text& name : folder) {
        path += folderNameField(name) + "/";
    }
    return path;
}

}  // namespace wavecopy
