#pragma once

#include "batch/BatchCommand.h"
#include "batch/DiskFileWalk.h"
#include "batch/EfeExport.h"
#include "batch/NamePlan.h"
#include "batch/OutputNames.h"
#include "batch/RunTelling.h"

namespace wavecopy {

// --list --format efe: a tab-separated line per file of a disk, of every kind, under a line
// naming the fields: what --export --format efe writes. A later part of an instrument whose parts
// join into one EFE file gets no file name of its own. The file names are those the run's plan
// gives, as the export plans them, so that a selection lists the names the whole run writes.
class EfeListing final : public DiskFileJob {
  public:
    EfeListing(const BatchCommand& command, bool (*interrupted)(), RunTelling& telling)
        : interrupted_(interrupted), telling_(telling), plan_(command.nameStyle(), false) {}

    void runBegun() override;
    void imageBegun(std::size_t, const std::string&) override {}
    bool file(const WalkedDiskFile& walked) override;
    void filePassedBy(const WalkedDiskFile& walked) override { plannedEfeName(plan_, walked); }

  private:
    bool (*const interrupted_)();
    RunTelling& telling_;
    // The names the files would get in one folder.
    NamePlan plan_;
};

}  // namespace wavecopy
