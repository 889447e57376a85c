#pragma once

#include <string>

namespace wavecopy {

// A text of the dialogue: 0 to 32,767 bytes of any value, NUL included, compared byte by byte.
using Text = std::string;

inline constexpr std::size_t textLimit = 32767;

}  // namespace wavecopy
