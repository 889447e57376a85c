// New files on real FUSE file systems that have neither O_TMPFILE nor RENAME_NOREPLACE: a FAT
// floppy image through fusefat (no links either, names without regard to case, a full disk
// refused as EPERM) and a directory bound by bindfs (links). Skipped where /dev/fuse or the tools
// are missing.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "console/RuntimeError.h"
#include "files/HostCalls.h"
#include "files/NamingRefusals.h"
#include "files/NewFile.h"
#include "files/PosixFiles.h"
#include "support/FuseMount.h"
#include "support/RaisedCode.h"

namespace wavecopy::host {
namespace {

using scratch::ScratchFuseMount;
using Kind = ScratchFuseMount::Kind;

std::vector<std::string> sortedEntries(const std::string& path) {
    std::vector<std::string> names;
    DIR* stream = ::opendir(path.c_str());
    while (const dirent* entry = stream != nullptr ? ::readdir(stream) : nullptr) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    if (stream != nullptr) {
        ::closedir(stream);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Bytes that differ from offset to offset, more than one cluster and one FUSE write of them.
std::string patternOf(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
    }
    return bytes;
}

void writeText(dos::WritableFile& file, const std::string& bytes) {
    file.write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

class FuseNewFile : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        // A device number of an earlier mount may come again for this one.
        forgetNamingRefusals();
        if (!mount_.mounted()) {
            WAVECOPY_SKIP_UNMOUNTED(mount_);
        }
    }
    void TearDown() override {
        clearInjectedFailure();
        forgetNamingRefusals();
    }

    std::unique_ptr<dos::WritableFile> create(const std::string& name) {
        return createNewFile(directory_, name);
    }

    ScratchFuseMount mount_{GetParam()};
    std::shared_ptr<const Descriptor> directory_ = std::make_shared<const Descriptor>(
        ::open(mount_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
};

TEST_P(FuseNewFile, WholeFilesGetTheirNamesAndNothingElseIsLeft) {
    const std::string piano = patternOf(70000, 'p');
    auto file = create("PIANO.W99");
    writeText(*file, piano);
    const std::vector<std::string> during = sortedEntries(mount_.path());
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0][0], '.') << during[0];
    file->close();

    auto bass = create("BASS.W99");
    writeText(*bass, "low");
    bass->close();

    EXPECT_EQ(sortedEntries(mount_.path()), (std::vector<std::string>{"BASS.W99", "PIANO.W99"}));
    EXPECT_EQ(mount_.directory().readFile("PIANO.W99"), piano);
    EXPECT_EQ(mount_.directory().readFile("BASS.W99"), "low");
    file.reset();
    bass.reset();
    directory_.reset();
    EXPECT_EQ(mount_.unmountAndCheck(), "");
}

// The first file finds what the file system lacks; the second goes straight to what works there:
// a second name on bindfs, the placeholder on FAT.
TEST_P(FuseNewFile, TheNamingFoundAtTheFirstFileServesTheNext) {
    create("FIRST.W99")->close();
    resetCallCounts();
    auto second = create("SECOND.W99");
    writeText(*second, "second");
    second->close();
    EXPECT_EQ(callCount(HostCall::name), 0u);
    EXPECT_EQ(callCount(HostCall::link), GetParam() == Kind::bindfs ? 1u : 0u);
    EXPECT_EQ(callCount(HostCall::replace), GetParam() == Kind::fatImage ? 1u : 0u);
    EXPECT_EQ(mount_.directory().readFile("SECOND.W99"), "second");
}

// A name present at the creation, or made by another process while the file is written (in
// another case too, which is the same name on FAT), is never taken, and its file stays.
TEST_P(FuseNewFile, AnExistingNameIsNeverReplaced) {
    const std::string other = GetParam() == Kind::fatImage ? "piano.w99" : "PIANO.W99";
    mount_.directory().writeFile(other, "keep");
    auto refused = create("PIANO.W99");
    writeText(*refused, patternOf(5000, 'p'));
    EXPECT_EQ(testing::raisedCode([&] { refused->close(); }), 75);
    refused.reset();
    EXPECT_EQ(mount_.directory().readFile(other), "keep");

    auto file = create("BASS.W99");
    writeText(*file, patternOf(5000, 'b'));
    const std::string meanwhile = GetParam() == Kind::fatImage ? "bass.w99" : "BASS.W99";
    mount_.directory().writeFile(meanwhile, "made meanwhile");
    EXPECT_EQ(testing::raisedCode([&] { file->close(); }), 75);
    file.reset();

    EXPECT_EQ(sortedEntries(mount_.path()), (std::vector<std::string>{meanwhile, other}));
    EXPECT_EQ(mount_.directory().readFile(meanwhile), "made meanwhile");
    directory_.reset();
    EXPECT_EQ(mount_.unmountAndCheck(), "");
}

INSTANTIATE_TEST_SUITE_P(FileSystems, FuseNewFile, ::testing::Values(Kind::fatImage, Kind::bindfs),
                         [](const auto& info) { return std::string(kindName(info.param)); });

// fusefat refuses a write to a full disk with EPERM; the free room it reports tells the full disk,
// and the file goes, its clusters back to the disk. With some room left, the first part of the
// file is written before the refusal.
TEST(FuseFullFloppy, AWriteToAFullDiskIsADiskFullAndLeavesNothing) {
    for (const std::size_t room : {std::size_t{0}, std::size_t{8192}}) {
        SCOPED_TRACE(std::to_string(room) + " bytes of room");
        forgetNamingRefusals();
        ScratchFuseMount floppy(Kind::fatImage);
        if (!floppy.mounted()) {
            WAVECOPY_SKIP_UNMOUNTED(floppy);
        }
        floppy.directory().writeFile("ROOM.BIN", std::string(room, 'r'));
        floppy.fill("FILLER.BIN");
        ASSERT_EQ(::unlink(floppy.directory().pathOf("ROOM.BIN").c_str()), 0);
        auto directory = std::make_shared<const Descriptor>(
            ::open(floppy.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        auto file = createNewFile(directory, "PIANO.W99");
        const RuntimeError failure =
            testing::raisedError([&] { writeText(*file, patternOf(20000, 'f')); });
        EXPECT_EQ(failure.errorCode, 61);
        EXPECT_EQ(failure.hostError, ENOSPC);
        file.reset();
        EXPECT_EQ(sortedEntries(floppy.path()), std::vector<std::string>{"FILLER.BIN"});
        directory.reset();
        EXPECT_EQ(floppy.unmountAndCheck(), "");
    }
    forgetNamingRefusals();
}

}  // namespace
}  // namespace wavecopy::host
