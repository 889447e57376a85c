#pragma once

#include <cstddef>

#include "console/Text.h"

namespace wavecopy {

// Every name in the image is 12 characters long.
inline constexpr std::size_t imageNameLength = 12;

// Twelve NUL characters: ends the instrument directory and marks a wave without a name.
inline const Text emptyName(imageNameLength, '\0');

}  // namespace wavecopy
