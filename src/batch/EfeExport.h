#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "batch/BatchCommand.h"
#include "batch/DiskFileWalk.h"
#include "batch/ExportFolder.h"
#include "batch/ImageFolders.h"
#include "batch/RunTelling.h"

namespace wavecopy {

// The extension of the files --format efe writes, as the disk utilities name them.
inline constexpr std::string_view efeExtension = ".EFE";

// --export with --format efe: an EFE file for each file of a disk into DIR (with --tree into the
// folders of its image and disk), named as the run names every file after the file's name,
// claimed in the order of the run's lines ("IMAGE<TAB>FILE<TAB>PATH") and written whole by a
// worker; one the folder held with the same bytes is left as it is; a dry run only tells.
class EfeExport final : public DiskFileJob {
  public:
    EfeExport(const BatchCommand& command, bool (*interrupted)(), RunTelling& telling,
              std::unique_ptr<ExportFolder> root)
        : command_(command),
          interrupted_(interrupted),
          telling_(telling),
          root_(std::move(root)),
          folders_(*root_, command.tree, command.dryRun) {}

    void runBegun() override {}
    void imageBegun(std::size_t index, const std::string& path) override;
    bool file(const WalkedDiskFile& walked) override;

  private:
    void giveBackIf(bool writing, std::size_t bytes);

    const BatchCommand& command_;
    bool (*const interrupted_)();
    RunTelling& telling_;
    std::unique_ptr<ExportFolder> root_;
    ImageFolders folders_;
};

}  // namespace wavecopy
