#pragma once

#include <memory>

#include "dos/HostPaths.h"
#include "files/PosixFiles.h"

namespace wavecopy::host {

// An open directory whose entries are reached below it by name only (openat), never through a
// link.
class PosixOutputFolder final : public dos::OutputFolder {
  public:
    explicit PosixOutputFolder(Descriptor folder)
        : folder_(std::make_shared<const Descriptor>(std::move(folder))) {}

    // One pass over the directory; "." and ".." are left out.
    std::vector<std::string> entryNames() override;
    std::unique_ptr<dos::WritableFile> createNew(const Text& name) override;
    std::unique_ptr<dos::WritableFile> createNewNamedUnsynced(const Text& name) override;
    void syncNames() override;
    std::optional<std::uint64_t> regularFileSize(const Text& name) override;
    // Read in pieces and compared as they come, so that no second copy of the file is held.
    bool holdsExactly(const Text& name, const unsigned char* bytes, std::size_t count) override;
    bool holdsExactlyPieces(const Text& name, std::uint64_t count,
                            const std::function<void(const Piece&)>& pieces) override;
    std::unique_ptr<dos::OutputFolder> openFolder(const Text& name) override;
    // rwx for everyone the umask leaves, as mkdir(1) makes one.
    std::unique_ptr<dos::OutputFolder> createFolder(const Text& name) override;

  private:
    // Shared with the files made in it, which name themselves there when they are closed.
    std::shared_ptr<const Descriptor> folder_;
};

}  // namespace wavecopy::host
