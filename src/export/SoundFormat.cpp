/*
 * Maps the export formats to their command-line names and file extensions, and tells which of them
 * keep a loop. Names must match exactly, in lower case; another spelling, or an empty name, gives
 * nullopt.
 */
#include "export/SoundFormat.h"

namespace wavecopy {

std::optional<SoundFormat> soundFormatNamed(std::string_view name) {
    if (name == "w99") {
        return SoundFormat::w99;
    }
    if (name == "wav") {
        return SoundFormat::wav;
    }
    if (name == "aiff") {
        return SoundFormat::aiff;
    }
    if (name == "flac") {
        return SoundFormat::flac;
    }
    return std::nullopt;
}

std::string_view extensionOf(SoundFormat format) {
    switch (format) {
        case SoundFormat::wav:
            return ".WAV";
        case SoundFormat::aiff:
            return ".AIF";
        case SoundFormat::flac:
            return ".FLAC";
        case SoundFormat::w99:
            break;
    }
    // w99 leaves the switch to end here.
    return ".W99";
}

bool carriesLoop(SoundFormat format) {
    return format != SoundFormat::flac;
}

}  // namespace wavecopy
