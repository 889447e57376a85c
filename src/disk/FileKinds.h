#pragma once

#include <cstdint>
#include <string>

namespace wavecopy::disk {

// What a file of the given directory type holds, in the words of a sentence ("a song", "an
// ASR-10 audio track"), for telling a user why a file is not read.
std::string fileKindName(std::uint8_t type);

}  // namespace wavecopy::disk
