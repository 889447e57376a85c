#pragma once

#include <array>
#include <cstdint>

#include "console/Text.h"

namespace wavecopy {

class Console;
class ImageReader;

// The disk's directory of 64 entries at its fixed place in the image: the instruments are listed
// and, for every entry read, the name (instruments only) and the data's byte offset are kept.
// Slots are numbered as the entries, 1 to 64; slot 0 is never written.
struct InstrumentDirectory {
    static constexpr int slots = 65;

    std::array<Text, slots> instrumentNames{};
    std::array<double, slots> instrumentStart{};
    // The entry at which reading stopped: the first with an empty name, or 65 after all 64.
    std::int16_t instrumentCount = 0;

    // Reads the directory through the reader, listing the instruments three to a row; leaves the
    // listing's last row open for the caller to end.
    void loadAndList(ImageReader& reader, Console& console);
};

}  // namespace wavecopy
