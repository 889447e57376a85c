#pragma once

#include "batch/BatchCommand.h"
#include "batch/DiskFileWalk.h"
#include "batch/EfeExport.h"
#include "batch/ImageTables.h"
#include "batch/NamePlan.h"
#include "batch/OutputNames.h"
#include "batch/RunTelling.h"

namespace wavecopy {

// --list --format efe: a tab-separated line per file of a disk, of every kind, under a line
// naming the fields: what --export --format efe writes. A later part of an instrument whose parts
// join into one EFE file gets no file name of its own. The file names are those the run's plan
// gives, as the export plans them, so that a selection lists the names the whole run writes.
//
// For a person (`forTerminal`, when standard output is a terminal) the same facts as a table per
// image under its path, in aligned columns; each table comes out once its image is read.
class EfeListing final : public DiskFileJob {
  public:
    EfeListing(const BatchCommand& command, bool (*interrupted)(), RunTelling& telling,
               bool forTerminal = false);

    void runBegun() override;
    void imageBegun(std::size_t, const std::string&) override { tables_.tell(telling_.report()); }
    bool file(const WalkedDiskFile& walked) override;
    void filePassedBy(const WalkedDiskFile& walked) override { plannedEfeName(plan_, walked); }
    void runEnded() override { tables_.tell(telling_.report()); }

  private:
    bool (*const interrupted_)();
    RunTelling& telling_;
    // The names the files would get in one folder.
    NamePlan plan_;
    const bool forTerminal_;
    ImageTables tables_;
};

}  // namespace wavecopy
