#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/ImageCatalogue.h"
#include "batch/ImageJob.h"
#include "console/Text.h"
#include "dos/FileSystem.h"

namespace wavecopy {

class ImageReader;

// An instrument the walk of a run's images selected, with the reader its tables came through.
struct WalkedInstrument {
    const std::string& imagePath;
    const CatalogueInstrument& instrument;
    // The bytes of what the wave offsets address: the instrument's file on a real disk, the image
    // in the fixed layout.
    std::uint64_t fileBytes;
    // What cut the file short (a damaged chain, a part not among the images), as a wave past its
    // end fails with; empty where the file is whole.
    const std::string& cutShort;
    // The reader with the instrument's file (or the image of the fixed layout) selected.
    ImageReader& reader;
    bool realDisk;
    // Where the waves' words are read from a worker, and the bytes it holds in memory, which every
    // file made from it counts as its own until it is written.
    const std::shared_ptr<dos::ReadableFile>& waveSource;
    std::size_t waveSourceBytes;
};

// An instrument that --instrument leaves out, for the names the run plans (NamePlan). Its name
// is the directory's; its waves come from its tables, which only a job that names waves reads.
struct PassedInstrument {
    const std::vector<Text>& folder;
    const Text& name;
    // Its waves, its tables read now; none where they cannot be read.
    const std::function<std::vector<CatalogueWave>()>& waves;
};

// What a run does with the instruments the walk of its images selects: list their waves, export
// them. The walk opens the images, reads their catalogues and tells what fails an image.
class CollectionJob : public ImageJob {
  public:
    // False when the run was interrupted and should begin nothing more.
    virtual bool instrument(const WalkedInstrument& walked) = 0;
    // An instrument that --instrument leaves out, in its place among the others, for the names
    // the run plans; nothing of it is told.
    virtual void instrumentPassedBy(const PassedInstrument& passed) = 0;
};

}  // namespace wavecopy
