#pragma once

#include <string_view>

#include "console/Text.h"

namespace wavecopy {

// A text as one field of a tab-separated line: every byte outside printable ASCII, the tab and the
// backslash as \xHH (upper-case digits), so that the line splits at its tabs and nowhere else.
Text fieldText(std::string_view text);

// A name from the image as a field: its trailing blanks removed first.
Text nameField(const Text& name);

}  // namespace wavecopy
