// The run loop against host ports made in memory: reasons the test machine cannot produce (a
// refused read as root), a disk that fills for chosen files, names another process takes while the
// run works, and SIGINT between two files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BatchFixtures.h"
#include "batch/BatchRun.h"
#include "batch/OutputNames.h"
#include "console/ByteSink.h"
#include "console/RuntimeError.h"
#include "disk/MemoryFile.h"
#include "dos/HostPaths.h"

namespace wavecopy {
namespace {

// What has been written and, of it, what a flush has handed on.
struct TextSink final : ByteSink {
    std::string text;
    std::size_t flushed = 0;
    void write(std::string_view bytes) override { text += bytes; }
    void flush() override { flushed = text.size(); }
};

// How another process at work in the same folder takes names: at once, so that the creation finds
// the name, or in the moment between the creation and the naming.
struct OtherProcess {
    std::set<std::string> takesBeforeCreation;
    std::set<std::string> takesBeforeNaming;
    // Names in the folder already when the run reads it.
    std::vector<std::string> madeBeforeTheStart;
};

// The files of the folder in memory; a name in `full` fails its write as a full disk does. Each
// creation notes whether the lines so far had all been handed on.
struct MemoryFolder final : dos::OutputFolder {
    std::map<std::string, std::string>& files;
    std::set<std::string> full;
    const OtherProcess& other;
    const TextSink& output;
    std::vector<bool>& linesOutAtCreation;
    std::vector<std::string>& refused;

    MemoryFolder(std::map<std::string, std::string>& into, const OtherProcess& otherProcess,
                 const TextSink& lines, std::vector<bool>& linesOut,
                 std::vector<std::string>& refusedNames)
        : files(into),
          other(otherProcess),
          output(lines),
          linesOutAtCreation(linesOut),
          refused(refusedNames) {}

    // The refusal of an existing name, as the host's new files raise it.
    [[noreturn]] void refuseExisting(const std::string& name) {
        refused.push_back(name);
        throw RuntimeError{ErrorCode::pathFileAccessError, 0, EEXIST};
    }
    void takeAsOther(const std::string& name) { files[name] = "another process's file"; }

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
        void close() override {
            if (folder.other.takesBeforeNaming.count(name) != 0) {
                folder.takeAsOther(name);
            }
            if (folder.files.count(name) != 0) {
                folder.refuseExisting(name);
            }
            folder.files[name] = bytes;
        }
    };

    std::vector<std::string> entryNames() override {
        std::vector<std::string> names = other.madeBeforeTheStart;
        for (const auto& [name, bytes] : files) {
            names.push_back(name);
        }
        return names;
    }
    std::unique_ptr<dos::WritableFile> createNew(const Text& name) override {
        linesOutAtCreation.push_back(output.flushed == output.text.size());
        if (other.takesBeforeCreation.count(name) != 0) {
            takeAsOther(name);
        }
        if (files.count(name) != 0) {
            refuseExisting(name);
        }
        return std::make_unique<File>(*this, name);
    }
    std::unique_ptr<dos::WritableFile> createNewNamedUnsynced(const Text& name) override {
        return createNew(name);
    }
    void syncNames() override {}
    std::optional<std::uint64_t> regularFileSize(const Text& name) override {
        const auto file = files.find(name);
        return file != files.end() ? std::optional<std::uint64_t>(file->second.size())
                                   : std::nullopt;
    }
    bool holdsExactly(const Text& name, const unsigned char* bytes, std::size_t count) override {
        const auto file = files.find(name);
        return file != files.end() &&
               file->second == std::string(reinterpret_cast<const char*>(bytes), count);
    }
    // Folders are the end-to-end tests' (BatchTreeTest).
    std::unique_ptr<dos::OutputFolder> openFolder(const Text&) override { return nullptr; }
    std::unique_ptr<dos::OutputFolder> createFolder(const Text&) override {
        throw RuntimeError{ErrorCode::permissionDenied, 0, EACCES};
    }
};

struct MemoryPaths final : dos::HostPaths {
    std::map<std::string, std::vector<unsigned char>> images;
    std::map<std::string, std::string> files;
    std::set<std::string> fullFiles;
    OtherProcess other;
    const TextSink& output;
    std::vector<bool> linesOutAtCreation;
    std::vector<std::string> refused;

    explicit MemoryPaths(const TextSink& lines) : output(lines) {}

    std::unique_ptr<dos::ReadableFile> openImage(const std::string& path) override {
        const auto image = images.find(path);
        if (image == images.end()) {
            throw RuntimeError{ErrorCode::permissionDenied, 0, EACCES};
        }
        return std::make_unique<disk::MemoryFile>(image->second);
    }
    std::unique_ptr<dos::OutputFolder> openFolder(const std::string&) override {
        auto folder =
            std::make_unique<MemoryFolder>(files, other, output, linesOutAtCreation, refused);
        folder->full = fullFiles;
        return folder;
    }
};

int interruptAfter = -1;  // the number of questions answered "no" before SIGINT has arrived

bool interruptedByNow() {
    return interruptAfter >= 0 && interruptAfter-- == 0;
}

struct MemoryRun {
    TextSink output;
    TextSink errors;
    MemoryPaths paths{output};

    MemoryRun() { paths.images["DISK1.GKH"] = batchtest::disk1().bytes(); }
    // One job: the folder in memory is for one thread, and the order of creations and lines
    // these tests look at is that of a single job.
    int operator()(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin() + 1, "--jobs=1");
        BatchHost host{paths, output, errors, nullptr, interruptedByNow};
        return runBatch(arguments, host);
    }
};

TEST(BatchRun, AnImageTheHostRefusesIsReportedWithItsReasonAndTheRestIsDone) {
    interruptAfter = -1;
    MemoryRun run;
    EXPECT_EQ(run({"--export", "out", "LOCKED.GKH", "DISK1.GKH"}), 1);
    EXPECT_EQ(run.errors.text,
              "wavecopy: LOCKED.GKH: Permission denied\nwavecopy: 3 files written, 0 already "
              "there, 1 failed\n");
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
              "wavecopy: 1 file written, 0 already there, 2 failed\n");
    EXPECT_EQ(run.output.text, "DISK1.GKH\t1\t3\tPIANO_A.W99\n");
    EXPECT_EQ(run.paths.files.size(), 1u);
}

// Names taken by another run into the same folder after this one read it: the wave goes on to the
// next free name whether the name was there at the creation or came in the moment before the
// naming; the other process's files stay as they were.
TEST(BatchRun, NamesAnotherProcessTakesMeanwhileArePassedByForTheNextFreeOne) {
    interruptAfter = -1;
    MemoryRun run;
    run.paths.other.takesBeforeCreation = {"PIANO_C4.W99", "PIANO_~1.W99", "BOW-1.W99"};
    run.paths.other.takesBeforeNaming = {"PIANO_~2.W99", "PIANO_A.W99"};
    EXPECT_EQ(run({"--export", "out", "DISK1.GKH"}), 0);
    EXPECT_EQ(run.output.text,
              "DISK1.GKH\t1\t1\tPIANO_~3.W99\n"
              "DISK1.GKH\t1\t3\tPIANO_~4.W99\n"
              "DISK1.GKH\t3\t1\tBOW-1~1.W99\n");
    EXPECT_EQ(run.errors.text, "wavecopy: 3 files written, 0 already there, 0 failed\n");
    EXPECT_EQ(run.paths.files.size(), 8u);
    for (const char* other :
         {"PIANO_C4.W99", "PIANO_~1.W99", "BOW-1.W99", "PIANO_~2.W99", "PIANO_A.W99"}) {
        EXPECT_EQ(run.paths.files[other], "another process's file") << other;
    }
}

// The DOS short name of number n of a base (0 for the base itself), as the naming rule gives it.
std::string numberedName(const std::string& base, unsigned number) {
    if (number == 0) {
        return base + ".W99";
    }
    const std::string tail = "~" + std::to_string(number);
    return base.substr(0, 8 - tail.size()) + tail + ".W99";
}

// Every name of a base taken, up to the last one, which keeps the base's first character: the
// folder holds all but that one when the run reads it, and another process takes that one
// meanwhile. The wave fails, the run goes on, and the same base later fails at once.
TEST(BatchRun, AWaveWhoseNamesAreAllTakenFailsAndTheRunGoesOn) {
    interruptAfter = -1;
    MemoryRun run;
    for (unsigned number = 0; number < OutputNames::highestNumber; ++number) {
        run.paths.other.madeBeforeTheStart.push_back(numberedName("BOW-1", number));
    }
    ASSERT_EQ(numberedName("BOW-1", OutputNames::highestNumber), "B~999999.W99");
    run.paths.other.takesBeforeCreation = {"B~999999.W99"};
    EXPECT_EQ(run({"--export", "out", "DISK1.GKH", "DISK1.GKH"}), 1);
    EXPECT_EQ(run.output.text,
              "DISK1.GKH\t1\t1\tPIANO_C4.W99\n"
              "DISK1.GKH\t1\t3\tPIANO_A.W99\n"
              "DISK1.GKH\t1\t1\tPIANO_~1.W99\n"
              "DISK1.GKH\t1\t3\tPIANO_~2.W99\n");
    const std::string noName =
        "wavecopy: DISK1.GKH: instrument 3 wave 1: no free file name left (~1 to ~999999 are "
        "taken)\n";
    EXPECT_EQ(run.errors.text,
              noName + noName + "wavecopy: 4 files written, 0 already there, 2 failed\n");
    EXPECT_EQ(run.paths.refused, std::vector<std::string>{"B~999999.W99"});
}

// Each file's line is out before the next file is created, so that no ending loses it.
TEST(BatchRun, EachFilesLineIsHandedOnBeforeTheNextFileBegins) {
    interruptAfter = -1;
    MemoryRun run;
    EXPECT_EQ(run({"--export", "out", "DISK1.GKH", "DISK1.GKH"}), 0);
    EXPECT_EQ(run.paths.linesOutAtCreation, std::vector<bool>(6, true));
    EXPECT_EQ(run.output.flushed, run.output.text.size());
    EXPECT_EQ(std::count(run.output.text.begin(), run.output.text.end(), '\n'), 6);
}

// An image path that would split the line or drive the terminal is escaped as --list escapes it.
TEST(BatchRun, FailureLinesEscapeTheImagePath) {
    interruptAfter = -1;
    MemoryRun run;
    const std::string odd = "DISK\n1\x1B[2J\\.GKH";
    run.paths.images[odd] = batchtest::disk1().bytes();
    run.paths.fullFiles = {"BOW-1.W99"};
    EXPECT_EQ(run({"--export", "out", "LOCKED\t\r.GKH", odd}), 1);
    EXPECT_EQ(run.errors.text,
              "wavecopy: LOCKED\\x09\\x0D.GKH: Permission denied\n"
              "wavecopy: DISK\\x0A1\\x1B[2J\\x5C.GKH: instrument 3 wave 1: No space left on "
              "device\n"
              "wavecopy: 2 files written, 0 already there, 2 failed\n");
    EXPECT_EQ(run.output.text.substr(0, run.output.text.find('\t')), "DISK\\x0A1\\x1B[2J\\x5C.GKH");
}

TEST(BatchRun, SigintBetweenTwoFilesEndsTheRunWith130AfterTheSummary) {
    MemoryRun run;
    interruptAfter = 2;  // before the first image, before its first wave, then it has come
    EXPECT_EQ(run({"--export", "out", "DISK1.GKH", "DISK1.GKH"}), 130);
    EXPECT_EQ(run.output.text, "DISK1.GKH\t1\t1\tPIANO_C4.W99\n");
    EXPECT_EQ(run.errors.text, "wavecopy: 1 file written, 0 already there, 0 failed\n");
    EXPECT_EQ(run.paths.files.size(), 1u);
    interruptAfter = -1;
}

}  // namespace
}  // namespace wavecopy
