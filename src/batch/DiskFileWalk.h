#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/BatchReport.h"
#include "batch/ImageJob.h"
#include "batch/MultiDiskParts.h"
#include "batch/OrderedWrites.h"
#include "batch/RunTelling.h"
#include "console/Text.h"
#include "disk/EnsoniqDisk.h"
#include "image/ImageReader.h"

namespace wavecopy {

struct BatchCommand;
struct BatchHost;

// A file of a disk the walk of a run's images selected, whatever its kind.
struct WalkedDiskFile {
    const std::string& imagePath;
    const disk::DiskFile& file;
    // A later part of an instrument saved over several disks whose parts are all among the
    // images: it goes into the EFE file of its first part, and has none of its own.
    bool joinedIntoFirst;
    // The bytes its EFE file will hold, as far as the chain tells before it is read.
    std::size_t expectedBytes;
    // The EFE file, read now: the header and the file's blocks, the parts of an instrument saved
    // over several disks joined. Nothing where the file is damaged or cut short, which is told.
    std::function<std::optional<std::vector<unsigned char>>()> efeFile;
};

// "file 5 NAME": what a line on standard error about a file of a disk is about.
BatchSubject diskFileSubject(std::string_view imagePath, const disk::DiskFile& file);

// What a run with --format efe does with the files the walk selects: lists them or writes them.
class DiskFileJob : public ImageJob {
  public:
    // False when the run was interrupted and should begin nothing more.
    virtual bool file(const WalkedDiskFile& walked) = 0;
    // A file the selection leaves out, in its place among the files: its name is planned as the
    // whole run plans it (NamePlan), and nothing of it is read or told.
    virtual void filePassedBy(const WalkedDiskFile& walked) = 0;
};

// The walk of a run's images in the order given, for --format efe: each image opened, and every
// file of its disk (of an EFE file, its one file) handed to the job, in every directory, in the
// order of the file numbers; with --instrument only that instrument's file, the others passed by.
// An image without a disk is told and the run goes on.
class DiskFileWalk {
  public:
    DiskFileWalk(const BatchCommand& command, BatchHost& host, BatchReport& report);

    RunTelling& telling() { return telling_; }

    // False when a signal stopped it; every file begun is written and told by then.
    bool run(DiskFileJob& job);

  private:
    bool runImage(DiskFileJob& job, const std::string& path);
    bool joinsWhole(const disk::DiskFile& file, const MultiDiskParts::Joined* joined);
    std::optional<std::vector<unsigned char>> efeFileOf(const std::string& path,
                                                        disk::EnsoniqDisk& disk,
                                                        const disk::DiskFile& file);

    const BatchCommand& command_;
    BatchHost& host_;
    MultiDiskParts parts_;
    ImageReader reader_;
    // Of each instrument saved over several disks (by type and name): whether its parts join
    // into the whole instrument.
    std::map<std::pair<std::uint8_t, Text>, bool> wholeJoins_;
    OrderedWrites writes_;
    RunTelling telling_;
};

}  // namespace wavecopy
