// The standard-error lines: what each failure names for each subject, the hints that depend on the
// drives, bytes that could drive a terminal, and the lines kept while the dialogue owns the screen.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/PosixFileSystem.h"
#include "files/StandardErrorDiagnostics.h"

namespace wavecopy::host {
namespace {

using Kind = dos::DiagnosticSubject::Kind;

// A file standing in for standard error, read back from its start.
class CapturedErrors {
  public:
    CapturedErrors() : descriptor_(::memfd_create("errors", MFD_CLOEXEC)) {
        EXPECT_GE(descriptor_, 0);
    }
    ~CapturedErrors() { ::close(descriptor_); }
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;

    int descriptor() const { return descriptor_; }
    std::string written() const {
        std::string bytes(4096, '\0');
        const ssize_t count = ::pread(descriptor_, bytes.data(), bytes.size(), 0);
        bytes.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        return bytes;
    }

  private:
    int descriptor_;
};

// A: is mapped to a directory that is not there; C: is the current drive.
const PosixFileSystem drives({{'A', "/nonexistent/eps"}, {'C', "/"}, {'D', "/nonexistent/a\\b\nc"}},
                             'C');

struct Case {
    const char* name;
    std::int16_t code;
    Kind kind;
    const char* subjectName;
    const char* line;
};

void PrintTo(const Case& example, std::ostream* out) {
    *out << example.name;
}

const std::vector<Case> cases = {
    {"MappedDriveWithoutItsDirectory", 68, Kind::imageListing, "a:",
     "wavecopy: drive A: is /nonexistent/eps, which is not a directory: Device unavailable\n"},
    {"DriveThatIsNoLetter", 68, Kind::file, "1:KICK.W99",
     "wavecopy: drive 1: does not exist (drives are A: to Z:): Device unavailable\n"},
    {"DestinationWithLeadingBlanks", 68, Kind::file, "  q:KICK.w99",
     "wavecopy: drive Q: is not set (set WAVECOPY_DRIVE_Q to a directory): Device unavailable\n"},
    {"FileOnTheCurrentDrive", 61, Kind::file, "kick.w99", "wavecopy: C:\\KICK.W99: Disk full\n"},
    {"FileBelowTheRoot", 71, Kind::file, "B:\\eps\\disk1.gkh",
     "wavecopy: B:\\EPS\\DISK1.GKH: Disk not ready\n"},
    {"ImagesOfADirectory", 53, Kind::imageListing, "A:eps\\",
     "wavecopy: A:EPS\\*.G??: File not found (no disk images in A:EPS\\)\n"},
    {"ListingOfAName", 57, Kind::listing, "A:disk1.gkh",
     "wavecopy: A:DISK1.GKH: Device I/O error\n"},
    {"EntryThatFailedOtherwise", 5, Kind::entry, "Open",
     "wavecopy: answer to \"Open\": Illegal function call\n"},
    {"ControlBytesOfANameAreEscaped", 64, Kind::file, "B:\x1b[2J\x7f\xe9.w99",
     "wavecopy: B:\\\\x1B[2J\\x7F\\xE9.W99: Bad file name (not a DOS file name)\n"},
    {"TabAndNewlineOfANameBelowTheRootAreEscaped", 57, Kind::listing, "A:sub\\a\tb\nc.gkh",
     "wavecopy: A:SUB\\A\\x09B\\x0AC.GKH: Device I/O error\n"},
    {"DirectoryOfADriveIsEscapedWhole", 68, Kind::imageListing, "d:",
     "wavecopy: drive D: is /nonexistent/a\\x5Cb\\x0Ac, which is not a directory: Device "
     "unavailable\n"},
    {"PromptWithAControlByte", 62, Kind::entry, "Name\x07?",
     "wavecopy: standard input: Input past end of file (no answer for \"Name\\x07?\")\n"},
    {"CodeWithoutAMessage", 99, Kind::file, "B:X.W99", "wavecopy: B:\\X.W99: Unprintable error\n"},
};

class FailureLine : public ::testing::TestWithParam<Case> {};

TEST_P(FailureLine, NamesTheSubjectTheMessageAndAHint) {
    const Case& example = GetParam();
    CapturedErrors errors;
    StandardErrorDiagnostics diagnostics(errors.descriptor(), drives, {});
    diagnostics.failed(RuntimeError{example.code, 0}, {example.kind, example.subjectName});
    EXPECT_EQ(errors.written(), example.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureLine, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StandardErrorDiagnostics, LinesWaitForTheTerminalToBeGivenBack) {
    CapturedErrors errors;
    StandardErrorDiagnostics diagnostics(errors.descriptor(), drives, {.keepUntilReleased = true});
    diagnostics.driveMissing('Q');
    diagnostics.renameAnswerFollows("B:TONE.w99");
    diagnostics.failed(RuntimeError{62, 10000},
                       {Kind::entry, "File exists.  What new name to use?"});
    EXPECT_EQ(errors.written(), "");

    diagnostics.release();
    const std::string kept =
        "wavecopy: warning: drive Q: is not set (set WAVECOPY_DRIVE_Q to a directory)\n"
        "wavecopy: B:\\TONE.W99 exists; the next input line names the new file\n"
        "wavecopy: standard input: Input past end of file (no answer for \"File exists.  What new "
        "name to use?\")\n";
    EXPECT_EQ(errors.written(), kept);
    diagnostics.failed(RuntimeError{61, 10020}, {Kind::file, "B:TONE.w99"});
    EXPECT_EQ(errors.written(), kept + "wavecopy: B:\\TONE.W99: Disk full\n");
}

// A note on an image: its path and the note, whose words may come from the image, both escaped.
TEST(StandardErrorDiagnostics, ImageNoteEscapesThePathAndTheNote) {
    CapturedErrors errors;
    StandardErrorDiagnostics diagnostics(errors.descriptor(), drives, {});
    diagnostics.imageNote("a:\\eps\\x\ty.gkh", "damaged file \"K\x1b[1m\\\"");
    EXPECT_EQ(errors.written(),
              "wavecopy: A:\\EPS\\X\\x09Y.GKH: damaged file \"K\\x1B[1m\\x5C\"\n");
}

TEST(StandardErrorDiagnostics, RenameNoticeOnlyWhenTheAnswerComesFromRedirectedInput) {
    CapturedErrors errors;
    StandardErrorDiagnostics typed(errors.descriptor(), drives, {.inputIsTerminal = true});
    typed.renameAnswerFollows("B:TONE.w99");
    EXPECT_EQ(errors.written(), "");
}

}  // namespace
}  // namespace wavecopy::host
