#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/RuntimeError.h"
#include "files/HostCalls.h"
#include "files/PosixFileSystem.h"
#include "support/HostScratch.h"
#include "support/RaisedCode.h"

namespace wavecopy::host {
namespace {

using scratch::ScratchDirectory;
using namespace dos;

std::string readAll(ReadableFile& file, std::size_t count) {
    std::string bytes(count, '\0');
    const std::size_t got =
        file.readAt(0, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    bytes.resize(got);
    return bytes;
}

void writeText(WritableFile& file, const std::string& bytes) {
    file.write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

class PosixFileSystemTest : public ::testing::Test {
  protected:
    void TearDown() override { clearInjectedFailure(); }

    // Every name in the drive's host directory and its subdirectories, sorted.
    std::vector<std::string> hostNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.path())) {
            names.push_back(std::filesystem::relative(entry.path(), drive.path()).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchDirectory drive;
    PosixFileSystem fileSystem{{{'A', drive.path()}}};
};

TEST_F(PosixFileSystemTest, ListsVisibleEntriesInUpperCaseOrderWithAttributes) {
    drive.writeFile("disk1.gkh", "x");
    drive.writeFile("README", "x");
    drive.writeFile("Ro.gkh", "x", 0444);
    drive.makeDirectory("RODIR", 0555);
    drive.makeDirectory("Sub");
    drive.writeFile("zeta.w99", "x");
    drive.writeFile("Zeta.w99", "x");
    drive.writeFile("MY FILE", "x");
    // None of these may be seen: a dot-name, long names, several dots, a forbidden character,
    // a wildcard, an empty extension, a link, a named pipe.
    for (const char* hidden :
         {".hidden", "longername.gkh", "a.gkhx", "a.b.c", "x+y.gkh", "ab*", "abc.", "ümlaut"}) {
        drive.writeFile(hidden, "x");
    }
    ASSERT_EQ(::symlink("/etc/passwd", drive.pathOf("LINK.GKH").c_str()), 0);
    ASSERT_EQ(::mkfifo(drive.pathOf("PIPE.GKH").c_str(), 0644), 0);

    const std::vector<DirectoryEntry> entries = fileSystem.listDirectory("A:\\", "*.*");
    std::vector<std::pair<Text, int>> seen;
    for (const DirectoryEntry& entry : entries) {
        seen.emplace_back(entry.name, entry.attributes);
    }
    const std::vector<std::pair<Text, int>> expected{
        {"DISK1.GKH", 0x00}, {"MY FILE", 0x00}, {"README", 0x00},   {"RO.GKH", 0x01},
        {"RODIR", 0x11},     {"SUB", 0x10},     {"ZETA.W99", 0x00}, {"ZETA.W99", 0x00}};
    EXPECT_EQ(seen, expected);
    ::chmod(drive.pathOf("RODIR").c_str(), 0755);
}

TEST_F(PosixFileSystemTest, SubdirectoryListingLeadsWithDotEntries) {
    drive.makeDirectory("sub");
    drive.writeFile("sub/x.w99", "x");
    const std::vector<DirectoryEntry> entries = fileSystem.listDirectory("A:\\SUB\\", "*.*");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, ".");
    EXPECT_EQ(entries[0].attributes, attributeDirectory);
    EXPECT_EQ(entries[1].name, "..");
    EXPECT_EQ(entries[1].attributes, attributeDirectory);
    EXPECT_EQ(entries[2].name, "X.W99");
}

TEST_F(PosixFileSystemTest, MissingDirectoryOfAListingIsFileNotFound) {
    drive.writeFile("FILE", "x");
    EXPECT_EQ(testing::raisedCode([&] { fileSystem.listDirectory("A:\\NOSUCH\\", "*.*"); }), 53);
    EXPECT_EQ(testing::raisedCode([&] { fileSystem.listDirectory("A:\\FILE\\", "*.*"); }), 53);
}

TEST_F(PosixFileSystemTest, DriveExistsOnlyWhenItsRootIsADirectory) {
    ScratchDirectory other;
    other.writeFile("plain", "x");
    PosixFileSystem drives(
        {{'A', drive.path()}, {'B', other.pathOf("missing")}, {'D', other.pathOf("plain")}});
    EXPECT_EQ(drives.currentDirectory('A'), "");
    EXPECT_EQ(drives.currentDrive(), 'C');
    for (char letter : {'B', 'C', 'D', 'Q', '1'}) {
        EXPECT_EQ(testing::raisedCode([&] { drives.currentDirectory(letter); }), 68) << letter;
    }
}

TEST_F(PosixFileSystemTest, DrivesComeFromTheEnvironmentWithTheWorkingDirectoryAsC) {
    ScratchDirectory other;
    other.writeFile("ON.B", "b");
    ::setenv("WAVECOPY_DRIVE_B", other.path().c_str(), 1);
    ::unsetenv("WAVECOPY_DRIVE_C");
    char* previous = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(drive.path().c_str()), 0);
    drive.writeFile("ON.C", "c");
    PosixFileSystem fromEnvironment = PosixFileSystem::fromEnvironment();
    ASSERT_EQ(::chdir(previous), 0);
    std::free(previous);
    ::unsetenv("WAVECOPY_DRIVE_B");

    EXPECT_EQ(fromEnvironment.listDirectory("B:\\", "*.*").at(0).name, "ON.B");
    EXPECT_EQ(fromEnvironment.listDirectory("C:\\", "*.*").at(0).name, "ON.C");
    EXPECT_EQ(testing::raisedCode([&] { fromEnvironment.currentDirectory('E'); }), 68);
}

TEST_F(PosixFileSystemTest, ExactCaseWinsOtherwiseTheFirstInOrder) {
    drive.writeFile("piano.gkh", "lower");
    drive.writeFile("Piano.gkh", "mixed");
    auto first = fileSystem.openImage("A:\\PIANO.GKH");
    EXPECT_EQ(readAll(*first, 16), "mixed");
    drive.writeFile("PIANO.GKH", "upper");
    auto exact = fileSystem.openImage("A:\\PIANO.GKH");
    EXPECT_EQ(readAll(*exact, 16), "upper");
}

TEST_F(PosixFileSystemTest, ImageIsReadAndNeverChanged) {
    drive.makeDirectory("Sub");
    drive.writeFile("Sub/Disk1.gkh", "TDDF-image");
    auto image = fileSystem.openImage("A:\\SUB\\DISK1.GKH");
    unsigned char bytes[4] = {};
    EXPECT_EQ(image->readAt(8, bytes, 4), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 2), "ge");
    EXPECT_EQ(image->readAt(100, bytes, 2), 0u);
    image.reset();
    EXPECT_EQ(drive.readFile("Sub/Disk1.gkh"), "TDDF-image");
}

TEST_F(PosixFileSystemTest, LongExtensionAndTrailingDotNameTheDosFile) {
    drive.writeFile("DISK1.GKH", "long");
    drive.writeFile("README", "plain");
    EXPECT_EQ(readAll(*fileSystem.openImage("A:\\DISK1.GKHEXTRA"), 8), "long");
    EXPECT_EQ(readAll(*fileSystem.openImage("A:\\README."), 8), "plain");
}

TEST_F(PosixFileSystemTest, ReadOnlyImageOpens) {
    drive.writeFile("RO.GKH", "ab", 0444);
    EXPECT_EQ(readAll(*fileSystem.openImage("A:\\RO.GKH"), 4), "ab");
}

TEST_F(PosixFileSystemTest, MissingImageIsFileNotFoundAndNothingIsMade) {
    drive.writeFile("DISK1.GKH", "image");
    drive.makeDirectory("SUB");
    const std::vector<std::string> before = hostNames();
    for (const char* path : {"A:\\NEW.GKH", "A:\\SUB\\NEW.GKH", "A:\\DISK1", "A:\\.GKH"}) {
        EXPECT_EQ(testing::raisedCode([&] { fileSystem.openImage(path); }), 53) << path;
    }
    // Gone between the lookup and the open, as when it vanishes after the listing.
    injectFailure(HostCall::openFile, ENOENT);
    EXPECT_EQ(testing::raisedCode([&] { fileSystem.openImage("A:\\DISK1.GKH"); }), 53);
    EXPECT_EQ(hostNames(), before);
    EXPECT_EQ(drive.readFile("DISK1.GKH"), "image");
}

// Blanks that end the base name or the extension pad the 8.3 form: the listing's pattern, the
// image's open and the output's creation all take "IMG .GKH" for IMG.GKH. A host name that ends a
// part in a blank has no 8.3 form of its own and is not seen.
TEST_F(PosixFileSystemTest, BlanksThatPadANamePartNameTheEntryWithoutThem) {
    drive.writeFile("img.gkh", "image");
    drive.writeFile("TONE.GK", "tone");
    drive.writeFile("README", "plain");
    drive.writeFile("MY FILE", "inner blank");
    drive.writeFile("PAD .W99", "host only");
    drive.makeDirectory("sub");
    drive.writeFile("sub/X.GKH", "in sub");
    struct Case {
        Text directory;
        Text name;
        Text listed;  // "" when nothing matches
        std::string opened;
    };
    const std::vector<Case> cases{
        {"A:\\", "IMG .GKH", "IMG.GKH", "image"},
        {"A:\\", "IMG     .GKH", "IMG.GKH", "image"},
        {"A:\\", "TONE.GK ", "TONE.GK", "tone"},
        {"A:\\", "README.   ", "README", "plain"},
        {"A:\\", "README  ", "README", "plain"},
        {"A:\\", "MY FILE", "MY FILE", "inner blank"},
        {"A:\\SUB \\", "X.GKH", "X.GKH", "in sub"},
        {"A:\\", " IMG.GKH", "", ""},
        {"A:\\", "MYFILE", "", ""},
        {"A:\\", "PAD .W99", "", ""},
        {"A:\\", "PAD.W99", "", ""},
    };
    const std::vector<std::string> before = hostNames();
    for (const Case& c : cases) {
        const std::vector<DirectoryEntry> listed = fileSystem.listDirectory(c.directory, c.name);
        const Text path = c.directory + c.name;
        if (c.listed.empty()) {
            EXPECT_TRUE(listed.empty()) << path;
            EXPECT_EQ(testing::raisedCode([&] { fileSystem.openImage(path); }), 53) << path;
            continue;
        }
        ASSERT_EQ(listed.size(), 1u) << path;
        EXPECT_EQ(listed[0].name, c.listed) << path;
        EXPECT_EQ(readAll(*fileSystem.openImage(path), 16), c.opened) << path;
        // What the listing finds the creation finds too, and leaves as it is.
        EXPECT_EQ(testing::raisedCode([&] { fileSystem.createOutput(path); }), 75) << path;
    }
    EXPECT_EQ(hostNames(), before);
    EXPECT_EQ(drive.readFile("img.gkh"), "image");

    fileSystem.createOutput("A:\\NEW .W9 ")->close();
    EXPECT_TRUE(drive.exists("NEW.W9"));
    EXPECT_EQ(testing::raisedCode([&] { fileSystem.createOutput("A:\\NEW.W9"); }), 75);
    // The host's "PAD .W99" is no DOS entry, so the DOS name PAD.W99 is free beside it.
    fileSystem.createOutput("A:\\PAD .W99")->close();
    EXPECT_EQ(drive.readFile("PAD.W99"), "");
    EXPECT_EQ(drive.readFile("PAD .W99"), "host only");
    EXPECT_EQ(testing::raisedCode([&] { fileSystem.createOutput("A:\\   .W99"); }), 75);
}

TEST_F(PosixFileSystemTest, ImageRefusalsGiveTheirCodes) {
    drive.makeDirectory("DISK1.GKH");
    drive.writeFile("PLAIN", "x");
    ScratchDirectory outside;
    ASSERT_EQ(::symlink(outside.path().c_str(), drive.pathOf("OUT").c_str()), 0);
    ASSERT_EQ(::symlink("/etc/passwd", drive.pathOf("LINK.GKH").c_str()), 0);
    const std::vector<std::pair<Text, int>> cases{
        {"A:\\NOSUCH\\X.GKH", 76},  // a missing directory on the path
        {"A:\\PLAIN\\X.GKH", 76},   // a file where a directory should be
        {"A:\\OUT\\X.GKH", 76},     // a link to a directory outside the drive
        {"A:\\DISK1.GKH", 75},      // a directory named like the file
        {"A:\\", 75},               // the root itself
        {"A:\\LINK.GKH", 53},       // a link matches nothing and is not followed
        {"Q:\\X.GKH", 68},
    };
    for (const auto& [path, code] : cases) {
        EXPECT_EQ(testing::raisedCode([&] { fileSystem.openImage(path); }), code) << path;
    }
    EXPECT_FALSE(outside.exists("X.GKH"));
    EXPECT_FALSE(drive.exists(".GKH"));
}

TEST_F(PosixFileSystemTest, AccessChainFallsBackToReadOnly) {
    drive.writeFile("DISK.GKH", "ok");
    injectFailure(HostCall::openFile, EACCES, 0, 2);
    EXPECT_EQ(readAll(*fileSystem.openImage("A:\\DISK.GKH"), 4), "ok");
}

TEST_F(PosixFileSystemTest, ImageOpenedWriteOnlyRefusesItsReads) {
    drive.writeFile("DISK.GKH", "ok");
    injectFailure(HostCall::openFile, EACCES, 0, 1);  // read-write refused: write-only is next
    auto image = fileSystem.openImage("A:\\DISK.GKH");
    unsigned char bytes[2];
    EXPECT_EQ(testing::raisedCode([&] { image->readAt(0, bytes, 2); }), 75);
}

TEST_F(PosixFileSystemTest, AccessChainRefusedThreeTimesGivesTheLastReason) {
    drive.writeFile("DISK.GKH", "ok");
    const std::vector<std::pair<int, int>> cases{{EACCES, 75},    {EAGAIN, 70},     {EBUSY, 70},
                                                 {EMFILE, 75},    {ENFILE, 75},     {EIO, 57},
                                                 {ENOMEDIUM, 71}, {EMEDIUMTYPE, 72}};
    for (const auto& [error, code] : cases) {
        injectFailure(HostCall::openFile, error, 0, 3);
        EXPECT_EQ(testing::raisedCode([&] { fileSystem.openImage("A:\\DISK.GKH"); }), code)
            << error;
    }
}

TEST_F(PosixFileSystemTest, ReadFailuresGiveTheirCodes) {
    drive.writeFile("DISK.GKH", "ok");
    auto image = fileSystem.openImage("A:\\DISK.GKH");
    unsigned char bytes[2];
    for (const auto& [error, code] :
         std::vector<std::pair<int, int>>{{EIO, 57}, {EAGAIN, 70}, {ENXIO, 71}, {EBADF, 75}}) {
        injectFailure(HostCall::read, error);
        EXPECT_EQ(testing::raisedCode([&] { image->readAt(0, bytes, 2); }), code) << error;
    }
    EXPECT_EQ(image->readAt(0, bytes, 2), 2u);
}

TEST_F(PosixFileSystemTest, ListingFailuresGiveTheirCodes) {
    drive.makeDirectory("SUB");
    injectFailure(HostCall::readDirectory, EIO);
    EXPECT_EQ(testing::raisedCode([&] { fileSystem.listDirectory("A:\\", "*.*"); }), 57);
    injectFailure(HostCall::openDirectory, ENOMEDIUM);
    EXPECT_EQ(testing::raisedCode([&] { fileSystem.listDirectory("A:\\", "*.*"); }), 71);
    injectFailure(HostCall::openDirectory, EACCES, 1);  // the root opens, SUB is refused
    EXPECT_EQ(testing::raisedCode([&] { fileSystem.listDirectory("A:\\SUB\\", "*.*"); }), 53);
    injectFailure(HostCall::fileSystemStatus, EIO);
    EXPECT_EQ(testing::raisedCode([&] { fileSystem.freeBytes('A'); }), 57);
}

TEST_F(PosixFileSystemTest, ListingsKeepOnlyMatchingNamesDotEntriesIncluded) {
    drive.makeDirectory("Sub");
    for (const char* name : {"Sub/A.GKH", "Sub/b.gk", "Sub/C.W99", "Sub/PIANO", "Sub/PIANO.X"}) {
        drive.writeFile(name, "x");
    }
    const auto names = [&](const Text& pattern) {
        std::vector<Text> listed;
        for (const DirectoryEntry& entry : fileSystem.listDirectory("A:\\SUB\\", pattern)) {
            listed.push_back(entry.name);
        }
        return listed;
    };
    EXPECT_EQ(names("*.G??"), (std::vector<Text>{"A.GKH", "B.GK"}));
    EXPECT_EQ(names("PIANO"), (std::vector<Text>{"PIANO"}));
    EXPECT_EQ(names("*.*"),
              (std::vector<Text>{".", "..", "A.GKH", "B.GK", "C.W99", "PIANO", "PIANO.X"}));
    // The dot entries have blanks in every position, which '?' matches as DOS has it.
    EXPECT_EQ(names("?.*"), (std::vector<Text>{".", "..", "A.GKH", "B.GK", "C.W99"}));
    EXPECT_EQ(names("??*.*"),
              (std::vector<Text>{".", "..", "A.GKH", "B.GK", "C.W99", "PIANO", "PIANO.X"}));
    EXPECT_TRUE(names("NONE.*").empty());
}

// A folder of thousands of files costs one read of it: a listing stats only the entries whose
// names match, a lookup of a name spelt in upper case stats that name alone, and only a name in
// another case needs one read of the folder.
TEST_F(PosixFileSystemTest, LargeFoldersAreReadOnceAndOnlyMatchesStated) {
    constexpr int otherFiles = 3000;
    for (int i = 0; i < otherFiles; ++i) {
        drive.writeFile("W" + std::to_string(1000000 + i) + ".W99", "");
    }
    drive.writeFile("DISK1.GKH", "upper");
    drive.writeFile("disk2.gkh", "lower");
    drive.writeFile("Disk3.GK", "mixed");
    ASSERT_EQ(::symlink("DISK1.GKH", drive.pathOf("LINK.GKH").c_str()), 0);

    resetCallCounts();
    const std::vector<DirectoryEntry> images = fileSystem.listDirectory("A:\\", "*.G??");
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].name, "DISK1.GKH");
    EXPECT_EQ(callCount(HostCall::statEntry), 3u);  // the link is known for one by its d_type
    const std::size_t oneRead = callCount(HostCall::readDirectory);
    EXPECT_GE(oneRead, 2u);  // at least one batch of entries and the end

    resetCallCounts();
    EXPECT_EQ(readAll(*fileSystem.openImage("A:\\DISK1.GKH"), 8), "upper");
    EXPECT_EQ(callCount(HostCall::readDirectory), 0u);
    EXPECT_EQ(callCount(HostCall::statEntry), 2u);  // the name, then the opened file

    resetCallCounts();
    EXPECT_EQ(readAll(*fileSystem.openImage("A:\\DISK2.GKH"), 8), "lower");
    EXPECT_EQ(callCount(HostCall::readDirectory), oneRead);
    EXPECT_EQ(callCount(HostCall::statEntry), 3u);  // the upper-case name, the match, the file

    resetCallCounts();
    fileSystem.createOutput("A:\\NEW.W99")->close();
    EXPECT_EQ(callCount(HostCall::readDirectory), oneRead);
    EXPECT_EQ(callCount(HostCall::statEntry), 1u);  // the name itself, once
    EXPECT_EQ(drive.readFile("NEW.W99"), "");
}

// The dialogue probes a name, then creates it: one read of the folder for both while the folder
// stays as the probe found it, and a second read whenever it may have changed.
TEST_F(PosixFileSystemTest, ProbeThenCreationReadsASettledFolderOnce) {
    for (int i = 0; i < 3000; ++i) {
        drive.writeFile("W" + std::to_string(1000000 + i) + ".W99", "");
    }
    const auto settleFolder = [&] {
        const timespec longAgo[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, drive.path().c_str(), longAgo, 0), 0);
    };
    const auto readsOf = [&](const Text& probed, const Text& created,
                             const std::function<void()>& between) {
        resetCallCounts();
        EXPECT_TRUE(fileSystem.listDirectory("A:\\", probed).empty());
        const std::size_t probeReads = callCount(HostCall::readDirectory);
        between();
        const int code = testing::raisedCode([&] { fileSystem.createOutput(created)->close(); });
        return std::pair{callCount(HostCall::readDirectory) / probeReads, code};
    };

    settleFolder();
    EXPECT_EQ(readsOf("ONE.W99", "A:\\ONE.W99", [] {}), std::pair(1ul, 0));

    settleFolder();
    EXPECT_EQ(readsOf("TWO.W99", "A:\\TWO.W99", [&] { drive.writeFile("two.w99", "rival"); }),
              std::pair(2ul, 75));
    EXPECT_EQ(drive.readFile("two.w99"), "rival");

    settleFolder();
    EXPECT_EQ(readsOf("THREE.W99", "A:\\OTHER.W99", [] {}), std::pair(2ul, 0));

    // Changed a moment before the probe: the folder's time may not show the next change.
    drive.writeFile("FRESH.TXT", "");
    EXPECT_EQ(readsOf("FOUR.W99", "A:\\FOUR.W99", [] {}), std::pair(2ul, 0));
}

TEST_F(PosixFileSystemTest, OutputIsCreatedByItsUpperCaseNameForWritingOnly) {
    drive.makeDirectory("Out");
    auto file = fileSystem.createOutput("A:\\OUT\\PIANO.W99");
    writeText(*file, std::string("LM8953\0\x1a\r\n", 10));
    file->close();
    EXPECT_EQ(drive.readFile("Out/PIANO.W99"), std::string("LM8953\0\x1a\r\n", 10));
    struct stat status {};
    ASSERT_EQ(::stat(drive.pathOf("Out/PIANO.W99").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
}

TEST_F(PosixFileSystemTest, ExistingOutputOfAnyCaseIsNeverReplaced) {
    drive.writeFile("piano.w99", std::string(1000, 'x'));
    EXPECT_EQ(testing::raisedCode([&] { fileSystem.createOutput("A:\\PIANO.W99"); }), 75);
    EXPECT_EQ(drive.readFile("piano.w99"), std::string(1000, 'x'));
    EXPECT_FALSE(drive.exists("PIANO.W99"));
}

TEST_F(PosixFileSystemTest, OutputRefusalsLeaveNothingOpen) {
    drive.makeDirectory("PIANO.W99");
    drive.writeFile("RO.W99", "keep", 0444);
    drive.writeFile("PLAIN", "x");
    ASSERT_EQ(::symlink("/nonexistent-target", drive.pathOf("LINK.W99").c_str()), 0);
    const std::size_t descriptors = scratch::openDescriptorCount();
    const std::vector<std::pair<Text, int>> cases{
        {"A:\\NOSUCH\\X.W99", 76}, {"A:\\PLAIN\\X.W99", 76}, {"A:\\PIANO.W99", 75},
        {"A:\\RO.W99", 75},        {"A:\\LINK.W99", 75},     {"A:\\", 75},
        {"Q:\\X.W99", 68},
    };
    for (const auto& [path, code] : cases) {
        EXPECT_EQ(testing::raisedCode([&] { fileSystem.createOutput(path); }), code) << path;
    }
    EXPECT_EQ(drive.readFile("RO.W99"), "keep");
    EXPECT_EQ(scratch::openDescriptorCount(), descriptors);
}

TEST_F(PosixFileSystemTest, OutputCreateFailuresGiveTheirCodes) {
    drive.writeFile("OLD.W99", "old");
    const std::vector<std::pair<int, int>> createCases{
        {ENOSPC, 67}, {EDQUOT, 67},  {EMFILE, 67},       {ENFILE, 67},    {EACCES, 70}, {EPERM, 70},
        {EROFS, 70},  {ETXTBSY, 70}, {ENAMETOOLONG, 64}, {ENOMEDIUM, 71}, {EIO, 57}};
    for (const auto& [error, code] : createCases) {
        injectFailure(HostCall::openUnnamed, error);
        EXPECT_EQ(testing::raisedCode([&] { fileSystem.createOutput("A:\\NEW.W99"); }), code)
            << error;
    }
    // An existing file is an access error, not a write-protected disk: it is never opened.
    injectFailure(HostCall::openUnnamed, EACCES);
    EXPECT_EQ(testing::raisedCode([&] { fileSystem.createOutput("A:\\OLD.W99"); }), 75);
    EXPECT_EQ(drive.readFile("OLD.W99"), "old");
    EXPECT_FALSE(drive.exists("NEW.W99"));
}

TEST_F(PosixFileSystemTest, WriteAndCloseFailuresGiveTheirCodes) {
    const std::vector<std::pair<int, int>> cases{{ENOSPC, 61}, {EDQUOT, 61}, {EFBIG, 61},
                                                 {EIO, 57},    {EROFS, 70},  {ENXIO, 71}};
    for (const auto& [error, code] : cases) {
        auto file = fileSystem.createOutput("A:\\OUT.W99");
        writeText(*file, "kept");
        injectFailure(HostCall::write, error);
        EXPECT_EQ(testing::raisedCode([&] { writeText(*file, "lost"); }), code) << error;
        // The refused file was discarded at once: no file of that name, nothing more taken.
        EXPECT_EQ(testing::raisedCode([&] { writeText(*file, "more"); }), 52) << error;
        EXPECT_FALSE(drive.exists("OUT.W99")) << error;
    }
    auto file = fileSystem.createOutput("A:\\OUT.W99");
    writeText(*file, "data");
    injectFailure(HostCall::close, EDQUOT);
    EXPECT_EQ(testing::raisedCode([&] { file->close(); }), 61);
    EXPECT_FALSE(drive.exists("OUT.W99"));
}

TEST_F(PosixFileSystemTest, FreeSpaceIsTheUsersAvailableBytesInFull) {
    scratch::ScratchTmpfs small(1024 * 1024);
    if (!small.mounted()) {
        GTEST_SKIP() << small.skipReason();
    }
    scratch::ScratchTmpfs large(std::size_t{8} << 30);  // tmpfs takes no memory until written
    ASSERT_TRUE(large.mounted()) << large.skipReason();
    PosixFileSystem drives({{'A', small.path()}, {'B', large.path()}});
    EXPECT_EQ(drives.freeBytes('A'), 1024u * 1024u);
    EXPECT_EQ(drives.freeBytes('B'), std::uint64_t{8} << 30);
    small.directory().writeFile("FILL", std::string(64 * 1024, 'x'));
    EXPECT_EQ(drives.freeBytes('A'), 1024u * 1024u - 64u * 1024u);
}

TEST_F(PosixFileSystemTest, FullDiskDiscardsTheFile) {
    scratch::ScratchTmpfs disk(64 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.skipReason();
    }
    PosixFileSystem drives({{'B', disk.path()}});
    const std::size_t descriptors = scratch::openDescriptorCount();
    auto file = drives.createOutput("B:\\PIANO.W99");
    std::string data(200 * 1024, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i * 7);
    }
    std::int16_t code = 0;
    std::size_t handed = 0;
    for (; handed < data.size() && code == 0; handed += 512) {
        code = testing::raisedCode([&] {
            file->write(reinterpret_cast<const unsigned char*>(data.data()) + handed, 512);
        });
    }
    EXPECT_EQ(code, 61);
    EXPECT_LT(handed, data.size());
    file.reset();
    EXPECT_EQ(scratch::openDescriptorCount(), descriptors);
    EXPECT_TRUE(std::filesystem::is_empty(disk.path()));
    // The space the discarded file took is free again: the same file fits once it is smaller.
    auto again = drives.createOutput("B:\\PIANO.W99");
    again->write(reinterpret_cast<const unsigned char*>(data.data()), 32 * 1024);
    again->close();
    EXPECT_EQ(disk.directory().readFile("PIANO.W99"), data.substr(0, 32 * 1024));
}

TEST_F(PosixFileSystemTest, WriteProtectedDiskRefusesTheCreateAndKeepsNothingOpen) {
    scratch::ScratchTmpfs disk(64 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.skipReason();
    }
    disk.directory().writeFile("OLD.W99", "old");
    ASSERT_TRUE(disk.remountReadOnly());
    PosixFileSystem drives({{'B', disk.path()}});
    const std::size_t descriptors = scratch::openDescriptorCount();
    EXPECT_EQ(testing::raisedCode([&] { drives.createOutput("B:\\PIANO.W99"); }), 70);
    // An existing file refuses the create before the disk is asked: it is never replaced.
    EXPECT_EQ(testing::raisedCode([&] { drives.createOutput("B:\\OLD.W99"); }), 75);
    // A missing image is not found, as anywhere; one that exists opens read-only.
    EXPECT_EQ(testing::raisedCode([&] { drives.openImage("B:\\NEW.GKH"); }), 53);
    EXPECT_EQ(readAll(*drives.openImage("B:\\OLD.W99"), 8), "old");
    EXPECT_EQ(scratch::openDescriptorCount(), descriptors);
    EXPECT_EQ(disk.directory().readFile("OLD.W99"), "old");
}

}  // namespace
}  // namespace wavecopy::host
