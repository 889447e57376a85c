#include "export/InstrumentWriter.h"

namespace wavecopy {

std::optional<InstrumentFormat> instrumentFormatNamed(std::string_view name) {
    if (name == "sfz") {
        return InstrumentFormat::sfz;
    }
    if (name == "sf2") {
        return InstrumentFormat::sf2;
    }
    return std::nullopt;
}

std::string_view nameOf(InstrumentFormat format) {
    return format == InstrumentFormat::sfz ? "sfz" : "sf2";
}

std::string_view extensionOf(InstrumentFormat format) {
    return format == InstrumentFormat::sfz ? ".SFZ" : ".SF2";
}

// The SFZ and SoundFont 2 writers register here as they are built.
std::unique_ptr<InstrumentWriter> instrumentWriterFor(InstrumentFormat) {
    return nullptr;
}

}  // namespace wavecopy
