#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "console/Text.h"
#include "disk/EnsoniqDisk.h"

namespace wavecopy {

class Console;
class ImageReader;

// The instruments of the image's directory, listed and kept by number: for every entry read, the
// name (instruments only) and the data's byte offset. Slot 0 is never written.
//
// An image of the fixed layout has 64 entries at a fixed place, numbered 1 to 64. A real disk
// numbers the instruments of its root directory by their entries, 1 to 39, and those of its
// subdirectories from 40 on; their data are files of the disk, so every offset is 0.
struct InstrumentDirectory {
    static constexpr int slots = 65;

    std::vector<Text> instrumentNames = std::vector<Text>(slots);
    std::vector<double> instrumentStart = std::vector<double>(slots);
    // The entry at which reading stopped: the first with an empty name, or 65 after all 64. On a
    // real disk one more than the highest instrument number, at most 32767; there only the
    // numbers of `diskFiles` are choices.
    std::int16_t instrumentCount = 0;
    // On a real disk, the file of each instrument number.
    std::map<int, disk::DiskFile> diskFiles;

    // Reads the directory through the reader, listing the instruments three to a row; leaves the
    // listing's last row open for the caller to end.
    void loadAndList(ImageReader& reader, Console& console);

    // The file of a real disk's instrument `number`; null for a number no instrument has.
    const disk::DiskFile* fileOf(int number) const;

  private:
    void loadFixedLayout(ImageReader& reader, Console& console);
    void loadDisk(const disk::EnsoniqDisk& disk, Console& console);
};

}  // namespace wavecopy
