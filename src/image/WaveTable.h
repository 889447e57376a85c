#pragma once

#include <array>
#include <cstdint>

#include "console/Text.h"

namespace wavecopy {

class Console;
class ImageReader;

// An instrument's waves: the header offsets from its pointer table, the lengths and names from the
// headers. Slots are numbered as the waves, 1 to 64; slot 0 stays 0. A listing writes only the
// slots it reaches, so higher slots keep what an earlier instrument left in them.
struct WaveTable {
    static constexpr int slots = 65;
    // A wave's samples begin this many bytes after its header.
    static constexpr double sampleDataOffset = 288;
    // A shorter wave is listed but never exported: the wave menu answers "not really".
    static constexpr double shortestExportable = 10;

    std::array<double, slots> waveHeaderOffsets{};  // from the instrument's offset
    std::array<double, slots> waveLengths{};        // in bytes; may be negative
    std::array<Text, slots> waveNames{};
    std::int16_t waveCount = 0;

    // Reads the pointer table at instrumentOffset + 136 and each wave's header, listing the waves
    // of non-zero length with their names and hexadecimal lengths.
    void loadAndList(ImageReader& reader, Console& console, double instrumentOffset);
};

}  // namespace wavecopy
