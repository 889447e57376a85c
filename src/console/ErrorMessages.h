#pragma once

#include <cstdint>

#include "console/Text.h"

namespace wavecopy {

// The message of an error code, as the unrecoverable-failure report and the integer entry show it.
Text errorMessage(std::int16_t code);

}  // namespace wavecopy
