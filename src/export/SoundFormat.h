#pragma once

#include <optional>
#include <string_view>

namespace wavecopy {

// The kinds of file an export writes: the TX16W's own, or one of today's sound files.
enum class SoundFormat { w99, wav, aiff, flac };

// The name on the command line ("w99", "wav", "aiff", "flac"), or nothing.
std::optional<SoundFormat> soundFormatNamed(std::string_view name);

// The extension its files get, as the 8.3 names of the TX16W files have it: ".W99", ".WAV",
// ".AIF", ".FLAC".
std::string_view extensionOf(SoundFormat format);

// Whether the format keeps a loop; FLAC has no place for one.
bool carriesLoop(SoundFormat format);

}  // namespace wavecopy
