#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/Text.h"
#include "disk/EnsoniqDisk.h"
#include "dos/FileSystem.h"

namespace wavecopy {

class Console;
class ImageReader;

struct CatalogueWave {
    std::int16_t number = 0;
    Text name;  // the table's 12 characters
    double bytes = 0;
    double dataOffset = 0;  // of its first sample word in what the records address
};

struct CatalogueInstrument {
    std::int16_t number = 0;
    Text name;                 // the directory's 12 characters
    std::vector<Text> folder;  // on a real disk, the subdirectories it lies in
    std::vector<CatalogueWave> waves;
    // On a real disk, the slots the wave menu does not take whose wave header lies outside the
    // instrument's file or inside its own header, and what the file lacks of each.
    struct SlotOutside {
        std::int16_t slot = 0;
        double header = 0;  // its offset in the file
        std::string missing;
    };
    std::vector<SlotOutside> slotsOutside;
    // On a real disk, the copies the wave menu does not take that play nothing: each one's
    // judgement (image/WavesampleJudgement.h), damage or a copy of nothing the instrument holds,
    // as the instrument export tells it.
    struct CopyLeftOut {
        std::int16_t slot = 0;
        bool damaged = false;
        bool pastEnd = false;  // its source lies past the end of the file
        std::string reason;
    };
    std::vector<CopyLeftOut> copiesLeftOut;
};

// The two menus of a freshly opened image of the fixed layout as the dialogue shows them: the
// instruments its directory lists and, for each, the waves its wave menu accepts (those listed
// that are at least the shortest exportable length), read through the same tables in the same
// order.
std::vector<CatalogueInstrument> readFixedLayoutCatalogue(ImageReader& reader, Console& console);

// Opens `image`, which the reader found to be no real disk, again for the fixed layout: its tables
// are read a page at a time, the pages last used kept, so that an image whose tables reach 51 MB
// in costs what a floppy costs; the image's descriptor stays shared with whoever reads its waves.
void reopenAsFixedLayout(ImageReader& reader, const std::shared_ptr<dos::ReadableFile>& image);

// The wave menu of an instrument of a real disk, whose file of `fileBytes` bytes the reader has
// selected.
CatalogueInstrument readInstrumentFile(ImageReader& reader, Console& console,
                                       const disk::DiskFile& file, std::uint64_t fileBytes);

// What the instrument file of `fileBytes` bytes on a real disk lacks of the wave: empty when it
// holds the whole wave. An image of the fixed layout reads as zeros past its end, as the dialogue
// reads it, so nothing is missing from one.
std::string missingOfWave(const CatalogueWave& wave, std::uint64_t fileBytes, bool realDisk);

}  // namespace wavecopy
