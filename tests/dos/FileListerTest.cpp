#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/RuntimeError.h"
#include "console/ScreenFixtures.h"
#include "dos/FileLister.h"
#include "files/HostCalls.h"
#include "files/PosixFileSystem.h"
#include "support/HostScratch.h"

namespace wavecopy {
namespace {

using testing::raisedCode;
using testing::StreamConsole;

// The host's file system with the free space it first reports held from then on: a disk that other
// processes write to between two listings, or between a listing and the test's own look, shows the
// same figure at both.
class SteadyFreeSpace : public dos::FileSystem {
  public:
    explicit SteadyFreeSpace(const std::string& driveA) : host_({{'A', driveA}}) {}

    char currentDrive() const override { return host_.currentDrive(); }
    bool hasDrive(char drive) override { return host_.hasDrive(drive); }
    Text currentDirectory(char drive) override { return host_.currentDirectory(drive); }
    std::vector<dos::DirectoryEntry> listDirectory(const Text& completedDirectory,
                                                   std::span<const Text> patterns) override {
        return host_.listDirectory(completedDirectory, patterns);
    }
    std::uint64_t freeBytes(char drive) override {
        if (!figure_) {
            figure_ = host_.freeBytes(drive);
        }
        return *figure_;
    }
    std::unique_ptr<dos::ReadableFile> openImage(const Text& completedPath) override {
        return host_.openImage(completedPath);
    }
    std::unique_ptr<dos::WritableFile> createOutput(const Text& completedPath) override {
        return host_.createOutput(completedPath);
    }

  private:
    host::PosixFileSystem host_;
    std::optional<std::uint64_t> figure_;
};

// A drive A: whose free space is known: a small tmpfs (empty files take no room there). Where the
// process may not mount, a temporary directory, and the figure the listing read from the host.
class ListingDrive {
  public:
    ListingDrive() : tmpfs_(std::make_unique<scratch::ScratchTmpfs>(tmpfsBytes)) {
        if (tmpfs_->mounted()) {
            path_ = tmpfs_->path();
            return;
        }
        std::printf("listing on a temporary directory: %s\n", tmpfs_->skipReason().c_str());
        // An empty tmpfs_ is how directory() and freeLine() know that the fallback is in use, so
        // it is dropped here, after its skip reason has been printed.
        tmpfs_.reset();
        fallback_ = std::make_unique<scratch::ScratchDirectory>();
        path_ = fallback_->path();
    }

    // Equals 296 pages of 4096 bytes; tmpfs counts its room in whole pages, so with that page size
    // the figure comes back unrounded.
    static constexpr std::size_t tmpfsBytes = 1212416;

    const std::string& path() const { return path_; }
    std::string pathOf(const std::string& relative) const { return path_ + "/" + relative; }
    const scratch::ScratchDirectory& directory() const {
        return tmpfs_ ? tmpfs_->directory() : *fallback_;
    }
    // The closing line as the listing must print it.
    std::string freeLine(dos::FileSystem& fileSystem) const {
        // On the tmpfs the expected figure is independent of the file system being tested. On the
        // fallback it comes from that same file system, so there the line checks how the figure is
        // printed, not the figure itself.
        const std::uint64_t free = tmpfs_ ? tmpfsBytes : fileSystem.freeBytes('A');
        return " " + std::to_string(free) + " Bytes free\n";
    }

  private:
    std::unique_ptr<scratch::ScratchTmpfs> tmpfs_;
    std::unique_ptr<scratch::ScratchDirectory> fallback_;
    std::string path_;
};

class FileListerTest : public ::testing::Test {
  protected:
    // The files are empty so that the free space stays as freeLine expects. A name with a
    // directory in it, such as "sub/x.w99", needs that directory made first.
    void addFiles(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            drive.directory().writeFile(name, "");
        }
    }

    // The entry names of a listing, each trimmed of its blanks, in the order printed.
    std::vector<std::string> listedNames(const Text& fileSpec) {
        stream.sink.written.clear();
        lister.list(fileSpec);
        std::vector<std::string> names;
        const Text& out = stream.sink.written;
        // Skips the header line. If there is no newline, npos + 1 wraps to 0 and the search starts
        // at the beginning.
        std::size_t line = out.find('\n') + 1;
        for (std::size_t end; (end = out.find('\n', line)) != Text::npos; line = end + 1) {
            const Text row = out.substr(line, end - line);
            if (row.find("Bytes free") != Text::npos) {
                break;
            }
            // An entry takes 18 characters: 12 for the name and 6 for the directory mark or
            // blanks. The empty line after a full row is too short for an entry and adds none.
            for (std::size_t at = 0; at + 18 <= row.size(); at += 18) {
                Text name = row.substr(at, 12);
                // Takes out every blank, so "DISK1   .GKH" becomes "DISK1.GKH"; a blank within a
                // name would be lost as well.
                name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                names.push_back(name);
            }
        }
        return names;
    }

    ListingDrive drive;
    SteadyFreeSpace fileSystem{drive.path()};
    StreamConsole stream;
    FileLister lister{stream.console, fileSystem};
};

TEST_F(FileListerTest, ListsOneImage) {
    addFiles({"disk1.gkh"});
    lister.list("A:DISK1.gkh");
    EXPECT_EQ(stream.sink.written, "A:\\\nDISK1   .GKH      \n" + drive.freeLine(fileSystem));
}

// The fourth entry already ends its line and the end of the listing adds another newline, which
// leaves the empty line before the free space.
TEST_F(FileListerTest, FourEntriesFillALineAndLeaveAnEmptyOne) {
    addFiles({"DISK1.GKH", "README"});
    drive.directory().makeDirectory("SUB");
    drive.directory().makeDirectory("RODIR", 0555);  // 11h: a directory, but not "<DIR> "
    lister.list("A:");
    EXPECT_EQ(stream.sink.written,
              "A:\\\n"
              "DISK1   .GKH      README            RODIR             SUB         <DIR> \n"
              "\n" +
                  drive.freeLine(fileSystem));
    ::chmod(drive.pathOf("RODIR").c_str(), 0755);
}

TEST_F(FileListerTest, FiveEntriesTakeTwoLinesAndThreeOne) {
    addFiles({"A.GKH", "B.GKH", "C.GKH"});
    lister.list("A:*.gkh");
    EXPECT_EQ(stream.sink.written,
              "A:\\\nA       .GKH      B       .GKH      C       .GKH      \n" +
                  drive.freeLine(fileSystem));
    addFiles({"D.GKH", "E.GKH"});
    stream.sink.written.clear();
    lister.list("A:\\*.GKH");
    EXPECT_EQ(stream.sink.written,
              "A:\\\n"
              "A       .GKH      B       .GKH      C       .GKH      D       .GKH      \n"
              "E       .GKH      \n" +
                  drive.freeLine(fileSystem));
}

// The dot entries have eight blanks where other names have their base, so the dots begin at the
// ninth position.
TEST_F(FileListerTest, SubdirectoryShowsDotEntriesUnderTheCurrentDirectoryHeader) {
    drive.directory().makeDirectory("sub");
    addFiles({"sub/x.w99"});
    lister.list("a:\\sub\\");
    EXPECT_EQ(stream.sink.written,
              "A:\\\n        .   <DIR>         ..  <DIR> X       .W99      \n" +
                  drive.freeLine(fileSystem));
}

TEST_F(FileListerTest, MatchingRuleComparesElevenPositions) {
    addFiles({"X.G", "X.GK", "X.GKH", "X.H", "XG", "PIANO", "PIANO.GKH", "G.X"});
    drive.directory().makeDirectory("GDIR.G");
    // A name is compared as eight base and three extension positions, padded with blanks. "X.G?"
    // finds X.G because "?" also accepts a blank, but not X.GKH, whose third extension letter
    // meets a blank. "P*" has a blank extension and so passes over PIANO.GKH, and "*.GKHX" is cut
    // to "*.GKH".
    const std::vector<std::pair<Text, std::vector<std::string>>> cases{
        {"A:*.G??", {"GDIR.G", "PIANO.GKH", "X.G", "X.GK", "X.GKH"}},
        {"A:piano", {"PIANO"}},
        {"A:P*", {"PIANO"}},
        {"A:*", {"PIANO", "XG"}},
        {"A:X.G?", {"X.G", "X.GK"}},
        {"A:?.*", {"G.X", "X.G", "X.GK", "X.GKH", "X.H"}},
        {"A:*.GKHX", {"PIANO.GKH", "X.GKH"}},
        {"A:*.*", {"G.X", "GDIR.G", "PIANO", "PIANO.GKH", "X.G", "X.GK", "X.GKH", "X.H", "XG"}},
    };
    for (const auto& [fileSpec, names] : cases) {
        EXPECT_EQ(listedNames(fileSpec), names) << fileSpec;
    }
}

TEST_F(FileListerTest, NothingFoundIsRaisedAfterTheHeader) {
    addFiles({"README"});
    // In turn: a pattern without a match, a directory that does not exist, and a file used as a
    // directory. The three give the same code, each after the header.
    for (const char* fileSpec : {"A:*.g??", "A:\\NOSUCHDIR\\*.*", "A:README\\*.*"}) {
        stream.sink.written.clear();
        EXPECT_EQ(raisedCode([&] { lister.list(fileSpec); }), 53) << fileSpec;
        EXPECT_EQ(stream.sink.written, "A:\\\n") << fileSpec;
    }
}

TEST_F(FileListerTest, RefusedNamesAndMissingDrivesPrintNothing) {
    const std::vector<std::pair<Text, int>> cases{
        {"Q:*.*", 68}, {"1:X", 68}, {"A:VERYLONGNAME.gkh", 64}, {"A:\\..", 64}};
    for (const auto& [fileSpec, code] : cases) {
        EXPECT_EQ(raisedCode([&] { lister.list(fileSpec); }), code) << fileSpec;
    }
    // Checked once for all the cases, since the output gathers: a header printed by any of them
    // would still be here.
    EXPECT_EQ(stream.sink.written, "");
}

TEST_F(FileListerTest, FreeSpaceOfTwoGigabytesOrMorePrintsInFull) {
    // The shift is done in std::size_t because 8 << 30 (8589934592) does not fit a 32-bit int.
    // That size also lies beyond 32-bit counters, which the printed figure must not wrap at.
    scratch::ScratchTmpfs large(std::size_t{8} << 30);
    if (!large.mounted()) {
        GTEST_SKIP() << large.skipReason();
    }
    large.directory().writeFile("DISK1.GKH", "");
    host::PosixFileSystem drives({{'B', large.path()}});
    FileLister onLarge(stream.console, drives);
    onLarge.list("B:");
    EXPECT_EQ(stream.sink.written, "B:\\\nDISK1   .GKH      \n 8589934592 Bytes free\n");
}

// The "Open" listing's two groups: the GKH images, then the plain and Giebler ones.
const std::vector<std::vector<Text>> imageGroups = {{"*.g??"},
                                                    {"*.img", "*.ede", "*.eda", "*.edt"}};

class ListGroupsTest : public FileListerTest {
  protected:
    // The injected failure is kept outside the fixture, so it is cleared here, even if a test
    // stops early, before it can reach the next test's directory reads.
    void TearDown() override { host::clearInjectedFailure(); }
};

// The second group comes out in name order, A.EDA before A.IMG, although its patterns begin with
// "*.img". D.ED is in neither group, as its blank third extension letter does not match "*.ede".
TEST_F(ListGroupsTest, EachMatchingGroupGetsAListingInSearchOrderFromOneSearch) {
    addFiles({"B.EDE", "a.img", "X.GKH", "C.EDT", "A.EDA", "NOTE.TXT", "D.ED"});
    host::resetCallCounts();
    lister.listGroups("A:", imageGroups);
    EXPECT_EQ(stream.sink.written,
              "A:\\\nX       .GKH      \n" + drive.freeLine(fileSystem) +
                  "A:\\\nA       .EDA      A       .IMG      B       .EDE      C       .EDT      \n"
                  "\n" +
                  drive.freeLine(fileSystem));
    const std::size_t groupedReads = host::callCount(host::HostCall::readDirectory);

    // Lists a single pattern on the same directory for comparison: two groups must cost no more
    // directory reads than one.
    host::resetCallCounts();
    stream.sink.written.clear();
    lister.list("A:*.g??");
    EXPECT_EQ(host::callCount(host::HostCall::readDirectory), groupedReads);
}

TEST_F(ListGroupsTest, AGroupWithoutAMatchShowsNothing) {
    addFiles({"DISK1.IMG", "README"});
    lister.listGroups("A:", imageGroups);
    EXPECT_EQ(stream.sink.written, "A:\\\nDISK1   .IMG      \n" + drive.freeLine(fileSystem));
    addFiles({"DISK1.GKH"});
    stream.sink.written.clear();
    lister.listGroups("A:", {imageGroups[0], {"*.xyz"}});
    EXPECT_EQ(stream.sink.written, "A:\\\nDISK1   .GKH      \n" + drive.freeLine(fileSystem));
}

// As list() has it: the header, then 53, also when the search itself fails.
TEST_F(ListGroupsTest, NoMatchOrAFailedSearchShowsTheFirstHeaderAndRaises) {
    addFiles({"README", "DISK1.IM"});
    const std::vector<std::pair<Text, int>> cases{{"A:", 53}, {"A:\\NOSUCH\\", 53}};
    for (const auto& [prefix, code] : cases) {
        stream.sink.written.clear();
        EXPECT_EQ(raisedCode([&] { lister.listGroups(prefix, imageGroups); }), code) << prefix;
        EXPECT_EQ(stream.sink.written, "A:\\\n") << prefix;
    }
    addFiles({"DISK1.GKH"});
    stream.sink.written.clear();
    // DISK1.GKH would match now, so the code 57 comes from the failing read and not from an empty
    // result.
    host::injectFailure(host::HostCall::readDirectory, EIO);
    EXPECT_EQ(raisedCode([&] { lister.listGroups("A:", imageGroups); }), 57);
    EXPECT_EQ(stream.sink.written, "A:\\\n");
    stream.sink.written.clear();
    EXPECT_EQ(raisedCode([&] { lister.listGroups("Q:", imageGroups); }), 68);
    EXPECT_EQ(stream.sink.written, "");
}

// The probe lists on the hidden page: page 0 keeps its cells and cursor in every outcome.
class ProbeTest : public FileListerTest {
  protected:
    void SetUp() override {
        addFiles({"PIANO.W99"});
        drive.directory().writeFile("RO.W99", "", 0444);
        drive.directory().makeDirectory("SUB.W99");
        // Puts text and a moved cursor on page 0, so that output straying there would show. The
        // snapshots follow it and must stay after the last print.
        stream.console.printItem("Creating: ", Separator::Semicolon);
        before = pageZero();
        cursor = stream.console.cursorPosition();
    }

    std::vector<Text> pageZero() const {
        std::vector<Text> rows;
        for (int row = 1; row <= stream.console.rows(); ++row) {
            rows.push_back(stream.console.rowText(0, row));
        }
        return rows;
    }

    void expectPageZeroUntouched(const Text& name) {
        EXPECT_EQ(pageZero(), before) << name;
        // A failed probe leaves page 1 active, so page 0 is selected before its cursor is
        // compared, and the next name starts from there too. Check activePage() before calling
        // this method, since this line changes it.
        stream.console.setPages(0, 0);
        EXPECT_EQ(stream.console.cursorPosition().row, cursor.row) << name;
        EXPECT_EQ(stream.console.cursorPosition().column, cursor.column) << name;
    }

    std::vector<Text> before;
    CellPosition cursor;
};

TEST_F(ProbeTest, ExistingFileReadOnlyFileAndDirectoryExist) {
    // The code 0 means that nothing was raised. A read-only file, a directory and a wildcard match
    // all count as existing.
    for (const char* name : {"A:piano.w99", "A:RO.W99", "A:SUB.W99", "A:PIAN?.W99"}) {
        EXPECT_EQ(raisedCode([&] { lister.probe(name); }), 0) << name;
        EXPECT_EQ(stream.console.activePage(), 0) << name;
        expectPageZeroUntouched(name);
    }
}

// A probe that raises does not go back to page 0, so whoever catches the error has to select the
// page again.
TEST_F(ProbeTest, MissingFileRaisesWithTheHiddenPageStillActive) {
    const std::vector<std::pair<Text, int>> cases{
        {"A:ORGAN.W99", 53}, {"A:\\NOSUCH\\X.W99", 53}, {"Q:X.W99", 68}, {"A:X*+.W99", 64}};
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(raisedCode([&] { lister.probe(name); }), code) << name;
        EXPECT_EQ(stream.console.activePage(), 1) << name;
        expectPageZeroUntouched(name);
    }
}

TEST_F(ProbeTest, DisplayWithoutASecondPageFailsBeforeListing) {
    StreamConsole singlePage(25, 0);
    FileLister onSinglePage(singlePage.console, fileSystem);
    // PIANO.W99 exists on the drive, so the code 5 is due to the display and not to the name.
    EXPECT_EQ(raisedCode([&] { onSinglePage.probe("A:PIANO.W99"); }), 5);
    EXPECT_EQ(singlePage.sink.written, "");
}

}  // namespace
}  // namespace wavecopy
