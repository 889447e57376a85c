/*
 * Trims only spaces, before escaping; an empty or all-blank name passes an empty view on.
 */
#include "batch/FieldText.h"

#include <string_view>

#include "console/EscapedText.h"

namespace wavecopy {

Text nameField(const Text& name) {
    const std::size_t kept = name.find_last_not_of(' ');
    return escapedText(std::string_view(name).substr(0, kept == Text::npos ? 0 : kept + 1));
}

}  // namespace wavecopy
