#pragma once

#include <string_view>

#include "console/Text.h"

namespace wavecopy {

// A text as a line shows it safely: every byte outside printable ASCII, the tab and the backslash
// as \xHH (upper-case digits), so that nothing of it moves the cursor, drives a terminal or splits
// a line, and the escapes read back unambiguously.
Text escapedText(std::string_view text);

}  // namespace wavecopy
