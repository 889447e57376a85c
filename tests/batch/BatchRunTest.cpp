// The run loop against host ports made in memory: reasons the test machine cannot produce (a
// refused read as root), a disk that fills for chosen files, and SIGINT between two files.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BatchFixtures.h"
#include "batch/BatchRun.h"
#include "console/ByteSink.h"
#include "disk/MemoryFile.h"
#include "console/RuntimeError.h"
#include "dos/HostPaths.h"

namespace wavecopy {
namespace {

struct TextSink final : ByteSink {
    std::string text;
    void write(std::string_view bytes) override { text += bytes; }
    void flush() override {}
};

// The files of the folder in memory; a name in `full` fails its write as a full disk does.
struct MemoryFolder final : dos::OutputFolder {
    std::map<std::string, std::string>& files;
    std::set<std::string> full;

    explicit MemoryFolder(std::map<std::string, std::string>& into) : files(into) {}

    struct File final : dos::WritableFile {
        MemoryFolder& folder;
        std::string name;
        std::string bytes;
        File(MemoryFolder& owner, std::string fileName)
            : folder(owner), name(std::move(fileName)) {}
        void write(const unsigned char* data, std::size_t count) override {
            if (folder.full.count(name) != 0) {
                throw RuntimeError{ErrorCode::diskFull, 0, ENOSPC};
            }
            bytes.append(reinterpret_cast<const char*>(data), count);
        }
        void close() override { folder.files[name] = bytes; }
    };

    std::vector<std::string> entryNames() override {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : files) {
            names.push_back(name);
        }
        return names;
    }
    std::unique_ptr<dos::WritableFile> createNew(const Text& name) override {
        return std::make_unique<File>(*this, name);
    }
};

struct MemoryPaths final : dos::HostPaths {
    std::map<std::string, std::vector<unsigned char>> images;
    std::map<std::string, std::string> files;
    std::set<std::string> fullFiles;

    std::vector<unsigned char> readWholeFile(const std::string& path, std::size_t) override {
        const auto image = images.find(path);
        if (image == images.end()) {
            throw RuntimeError{ErrorCode::permissionDenied, 0, EACCES};
        }
        return image->second;
    }
    std::unique_ptr<dos::ReadableFile> openImage(const std::string& path) override {
        return std::make_unique<disk::MemoryFile>(readWholeFile(path, 0));
    }
    std::unique_ptr<dos::OutputFolder> openFolder(const std::string&) override {
        auto folder = std::make_unique<MemoryFolder>(files);
        folder->full = fullFiles;
        return folder;
    }
};

int interruptAfter = -1;  // the number of questions answered "no" before SIGINT has arrived

bool interruptedByNow() {
    return interruptAfter >= 0 && interruptAfter-- == 0;
}

struct MemoryRun {
    MemoryPaths paths;
    TextSink output;
    TextSink errors;

    MemoryRun() { paths.images["DISK1.GKH"] = batchtest::disk1().bytes(); }
    int operator()(const std::vector<std::string>& arguments) {
        BatchHost host{paths, output, errors, nullptr, interruptedByNow};
        return runBatch(arguments, host);
    }
};

TEST(BatchRun, AnImageTheHostRefusesIsReportedWithItsReasonAndTheRestIsDone) {
    interruptAfter = -1;
    MemoryRun run;
    EXPECT_EQ(run({"--export", "out", "LOCKED.GKH", "DISK1.GKH"}), 1);
    EXPECT_EQ(run.errors.text,
              "wavecopy: LOCKED.GKH: Permission denied\nwavecopy: 3 files written, 1 failed\n");
    EXPECT_EQ(run.paths.files.size(), 3u);
}

TEST(BatchRun, EachFileTheDiskRefusesIsReportedOnceAndLeavesNothing) {
    interruptAfter = -1;
    MemoryRun run;
    run.paths.fullFiles = {"PIANO_C4.W99", "BOW-1.W99"};
    EXPECT_EQ(run({"--export", "out", "DISK1.GKH"}), 1);
    EXPECT_EQ(run.errors.text,
              "wavecopy: DISK1.GKH: instrument 1 wave 1: No space left on device\n"
              "wavecopy: DISK1.GKH: instrument 3 wave 1: No space left on device\n"
              "wavecopy: 1 file written, 2 failed\n");
    EXPECT_EQ(run.output.text, "DISK1.GKH\t1\t3\tPIANO_A.W99\n");
    EXPECT_EQ(run.paths.files.size(), 1u);
}

TEST(BatchRun, SigintBetweenTwoFilesEndsTheRunWith130AfterTheSummary) {
    MemoryRun run;
    interruptAfter = 2;  // before the first image, before its first wave, then it has come
    EXPECT_EQ(run({"--export", "out", "DISK1.GKH", "DISK1.GKH"}), 130);
    EXPECT_EQ(run.output.text, "DISK1.GKH\t1\t1\tPIANO_C4.W99\n");
    EXPECT_EQ(run.errors.text, "wavecopy: 1 file written, 0 failed\n");
    EXPECT_EQ(run.paths.files.size(), 1u);
    interruptAfter = -1;
}

}  // namespace
}  // namespace wavecopy
