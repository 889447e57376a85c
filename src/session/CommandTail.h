#pragma once

#include "console/Text.h"

namespace wavecopy {

// The command tail as DOS would hand it over: the program's arguments joined by single blanks.
Text commandTail(int argc, const char* const* argv);

}  // namespace wavecopy
