#pragma once

#include <cstddef>
#include <string>

namespace wavecopy {

// What every job of a run is told around the images its walk hands it, whatever it is handed.
class ImageJob {
  public:
    virtual ~ImageJob() = default;

    // Before the first image.
    virtual void runBegun() = 0;
    // Before image `index` (from 0) of the run is opened.
    virtual void imageBegun(std::size_t index, const std::string& path) = 0;
    // After the last image, or once the run was interrupted, before the run waits for the files
    // in flight: what the job still holds back is told or, when interrupted, let go.
    virtual void runEnded() {}
};

}  // namespace wavecopy
