#pragma once

#include "batch/BatchCommand.h"
#include "batch/DiskFileWalk.h"
#include "batch/OutputNames.h"
#include "batch/RunTelling.h"

namespace wavecopy {

// --list --format efe: a tab-separated line per file of a disk, of every kind, under a line
// naming the fields: what --export --format efe writes. A later part of an instrument whose parts
// join into one EFE file gets no file name of its own.
class EfeListing final : public DiskFileJob {
  public:
    EfeListing(bool (*interrupted)(), RunTelling& telling)
        : interrupted_(interrupted), telling_(telling), names_({}) {}

    void runBegun() override;
    void imageBegun(std::size_t, const std::string&) override {}
    bool file(const WalkedDiskFile& walked) override;

  private:
    bool (*const interrupted_)();
    RunTelling& telling_;
    // The names the files would get in one folder, claimed in the order of the lines.
    OutputNames names_;
};

}  // namespace wavecopy
