#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "batch/ImageCatalogue.h"
#include "dos/FileSystem.h"

namespace wavecopy {

namespace dos {
class HostPaths;
}

// The tables of the images a run comes to next, read on threads of their own ahead of it, so that
// reading one image's directory and wave tables overlaps naming and writing the files of the ones
// before. Only images of the fixed layout are read ahead; nothing is told here: the run takes each
// image in its own order and does everything else itself, as if it had read the tables then.
class CatalogueAhead {
  public:
    struct Image {
        std::shared_ptr<dos::ReadableFile> file;
        std::vector<CatalogueInstrument> catalogue;
    };

    // Reads up to twice `threads` images ahead of the one the run takes next.
    CatalogueAhead(dos::HostPaths& paths, const std::vector<std::string>& images, unsigned threads);
    ~CatalogueAhead();
    CatalogueAhead(const CatalogueAhead&) = delete;
    CatalogueAhead& operator=(const CatalogueAhead&) = delete;

    // The image `index` of the command, open and catalogued; nothing when the run is to read it
    // itself (a real disk, a damaged container, no instrument, a failure of any kind, which the
    // run then meets and reports in its place). Indices are taken in increasing order.
    std::optional<Image> take(std::size_t index);

  private:
    void work(std::size_t first);
    std::optional<Image> read(const std::string& path);

    dos::HostPaths& paths_;
    const std::vector<std::string>& images_;
    const std::size_t threads_;
    const std::size_t window_;
    std::mutex mutex_;
    // The run waits on one for the image it takes; each thread on its own for room in the
    // window, which only the run's taking of an image makes, so that neither wakes the others.
    std::condition_variable imageRead_;
    std::vector<std::condition_variable> roomMade_;
    std::vector<std::optional<Image>> read_;
    std::vector<char> done_;
    std::size_t next_ = 0;  // the index the run takes next
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace wavecopy
