#pragma once

#include <initializer_list>
#include <vector>

#include "console/Text.h"

namespace wavecopy {

// A name from the image as a field of a tab-separated line: its trailing blanks removed, then
// escaped (console/EscapedText.h), so that the line splits at its tabs and nowhere else.
Text nameField(const Text& name);

// A folder's name as one step of the folder column's path: as a name field, with a '/' in it as
// \x2F, a name of dots only ("." or "..") as \x2E each and a blank name as \x20, so that every
// path the column shows names one folder path and no other.
Text folderNameField(const Text& name);

// The fields of a line joined by tabs.
Text joinedFields(std::initializer_list<Text> fields);

// A whole number of bytes or samples, as the tables give it.
Text wholeNumberField(double value);

// A disk's subdirectory path as the folder column shows it: "/" for the root, "/A/B/" within,
// each step a folderNameField.
Text folderField(const std::vector<Text>& folder);

}  // namespace wavecopy
