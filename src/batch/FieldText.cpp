#include "batch/FieldText.h"

#include <string>
#include <string_view>

#include "console/EscapedText.h"

namespace wavecopy {

Text nameField(const Text& name) {
    const std::size_t kept = name.find_last_not_of(' ');
    return escapedText(std::string_view(name).substr(0, kept == Text::npos ? 0 : kept + 1));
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
        path += nameField(name) + "/";
    }
    return path;
}

}  // namespace wavecopy
