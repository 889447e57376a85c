#pragma once

#include "dos/HostPaths.h"
#include "host/PosixFiles.h"

namespace wavecopy::host {

// An open directory whose new files are created below it by name only (openat), never through a
// link.
class PosixOutputFolder final : public dos::OutputFolder {
  public:
    explicit PosixOutputFolder(Descriptor folder) : folder_(std::move(folder)) {}

    // One pass over the directory; "." and ".." are left out.
    std::vector<std::string> entryNames() override;
    std::unique_ptr<dos::WritableFile> createNew(const Text& name) override;

  private:
    Descriptor folder_;
};

}  // namespace wavecopy::host
