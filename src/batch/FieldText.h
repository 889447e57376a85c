#pragma once

#include "console/Text.h"

namespace wavecopy {

// A name from the image as a field of a tab-separated line: its trailing blanks removed, then
// escaped (console/EscapedText.h), so that the line splits at its tabs and nowhere else.
Text nameField(const Text& name);

}  // namespace wavecopy
