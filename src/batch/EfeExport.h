#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchCommand.h"
#include "batch/DiskFileWalk.h"
#include "batch/ExportFolder.h"
#include "batch/ImageFolders.h"
#include "batch/NamePlan.h"
#include "batch/RunTelling.h"

namespace wavecopy {

// The extension of the files --format efe writes, as the disk utilities name them.
inline constexpr std::string_view efeExtension = ".EFE";

// --export with --format efe: an EFE file for each file of a disk into DIR (with --tree into the
// folders of its image and disk), named after the file's name in the style of the run's names
// (planned over every file of each image, selected or not, so that a selection names a file as
// the whole run does), claimed in the order of the run's lines ("IMAGE<TAB>FILE<TAB>PATH") and
// written whole by a worker; one the folder held with the same bytes is left as it is; a dry run
// only tells.
class EfeExport final : public DiskFileJob {
  public:
    EfeExport(const BatchCommand& command, bool (*interrupted)(), RunTelling& telling,
              std::unique_ptr<ExportFolder> root)
        : command_(command),
          interrupted_(interrupted),
          telling_(telling),
          root_(std::move(root)),
          folders_(*root_, command.tree, command.dryRun),
          plan_(command.nameStyle(), command.tree) {}

    void runBegun() override {}
    void imageBegun(std::size_t index, const std::string& path) override;
    bool file(const WalkedDiskFile& walked) override;
    void filePassedBy(const WalkedDiskFile& walked) override { planned(walked); }

  private:
    unsigned planned(const WalkedDiskFile& walked);

    const BatchCommand& command_;
    bool (*const interrupted_)();
    RunTelling& telling_;
    std::unique_ptr<ExportFolder> root_;
    ImageFolders folders_;
    NamePlan plan_;
};

// The name the run's plan gives a file of a disk as an EFE file; none for a later part of an
// instrument that goes into the EFE file of its first part.
std::optional<OutputNames::Claim> plannedEfeName(NamePlan& plan, const WalkedDiskFile& walked);

}  // namespace wavecopy
