#pragma once

#include <string_view>
#include <vector>

#include "console/Text.h"

namespace wavecopy {

// The command tail as DOS would hand it over: the program's arguments joined by single blanks.
Text commandTail(const std::vector<std::string_view>& arguments);

}  // namespace wavecopy
