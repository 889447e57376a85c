#pragma once

#include <initializer_list>
#include <vector>

#include "console/Text.h"

namespace wavecopy {

// A name from the image as a field of a tab-separated line: its trailing blanks removed, then
// escaped (console/EscapedText.h), so that the line splits at its tabs and nowhere else.
Text nameField(const Text& name);

// The fields of a line joined by tabs.
Text joinedFields(std::initializer_list<Text> fields);

// A whole number of bytes or samples, as the tables give it.
Text wholeNumberField(double value);

// A disk's subdirectory path as the folder column shows it: "/" for the root, "/A/B/" within.
Text folderField(const std::vector<Text>& folder);

}  // namespace wavecopy
