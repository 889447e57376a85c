#pragma once

#include <array>
#include <cstdint>

#include "console/Text.h"

namespace wavecopy {

class Console;
class ImageReader;

// How an instrument's table of wave offsets is read.
enum class WaveTableRule {
    // An image of the fixed layout: 64 pointers of 16 bits, ended by the first zero, and one
    // exchange of a pointer with its predecessor when they arrive out of order.
    fixedLayout,
    // An instrument file of a real disk: slots 1 to 127, each a packed offset of 24 bits, an empty
    // slot 0; every wave keeps its slot's number, as the sampler shows it.
    instrumentFile,
};

// An instrument's waves: the header offsets from its pointer table, the lengths and names from the
// headers. Slots are numbered as the waves, 1 to 127; slot 0 stays 0. A listing of the fixed
// layout writes only the slots it reaches, so higher slots keep what an earlier instrument left in
// them; a listing of an instrument file writes every slot.
struct WaveTable {
    static constexpr int slots = 128;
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
    void loadAndList(ImageReader& reader, Console& console, double instrumentOffset,
                     WaveTableRule rule = WaveTableRule::fixedLayout);

  private:
    void readFixedPointers(ImageReader& reader);
    void readInstrumentFileSlots(ImageReader& reader);
};

}  // namespace wavecopy
