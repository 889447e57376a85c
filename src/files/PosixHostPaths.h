#pragma once

#include "dos/HostPaths.h"

namespace wavecopy::host {

// Host paths used as given: relative to the working directory, links followed, no drive in between.
class PosixHostPaths final : public dos::HostPaths {
  public:
    // A directory raises EISDIR; anything else but a regular file (a FIFO, a device, a socket)
    // raises 75 with the reason "not a regular file", unopened.
    std::unique_ptr<dos::ReadableFile> openImage(const std::string& path) override;
    std::unique_ptr<dos::OutputFolder> openFolder(const std::string& path) override;
};

}  // namespace wavecopy::host
