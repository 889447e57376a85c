// Which waves an export writes and under which names: the selection options, the dry run, names
// taken by the folder or by the run itself, and the command lines that are refused.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BatchFixtures.h"

namespace wavecopy {
namespace {

using batchtest::runWavecopy;

// DISK1's three exportable waves as files: 64, 16 and 32 bytes of wave.
constexpr std::size_t pianoC4Size = 32 + 3 * 17;
// The three sizes follow one pattern, a quarter of the wave's bytes plus one, times three, behind
// 32 bytes: here 16 / 4 + 1 = 5, so 32 + 15 = 47 bytes.
constexpr std::size_t pianoASize = 32 + 3 * 5;
// 32 / 4 + 1 = 9, so 32 + 27 = 59 bytes.
constexpr std::size_t bowSize = 32 + 3 * 9;

using Folder = batchtest::Disk1Folder;

// One export of DISK1 that succeeds. The names in `before` and `written` must not overlap, because
// the test adds up their counts to get the number of entries in the folder.
struct SelectionCase {
    const char* name;
    // Placed behind the image on the command line.
    std::vector<std::string> options;
    std::map<std::string, std::string> before;  // files in the folder before the run
    std::vector<std::string> lines;             // "instrument<TAB>wave<TAB>FILE" after the path
    // The summary without the leading "wavecopy: " and the newline, which the test adds.
    std::string summary;
    // Empty for a dry run, whose `lines` still name the files an export would make.
    std::map<std::string, std::size_t> written;  // new files and their sizes
};

// Found by GoogleTest through the namespace of the type; otherwise a failure would show the
// parameter as raw bytes.
void PrintTo(const SelectionCase& c, std::ostream* out) {
    *out << c.name;
}

class Selection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(Selection, WritesTheChosenWavesUnderFreeNames) {
    const SelectionCase& c = GetParam();
    Folder folder;
    // Written before the run, so that the export meets these names as taken.
    for (const auto& [name, contents] : c.before) {
        folder.root.writeFile("out/" + name, contents);
    }
    std::vector<std::string> arguments = {"--export", folder.out, folder.image};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());

    const auto result = runWavecopy(arguments);

    std::string expectedOutput;
    // The path is known only once the scratch folder exists, so the table leaves it out and it is
    // put before each line here.
    for (const std::string& line : c.lines) {
        expectedOutput += folder.image + "\t" + line + "\n";
    }
    EXPECT_EQ(result.output, expectedOutput);
    EXPECT_EQ(result.errors, "wavecopy: " + c.summary + "\n");
    EXPECT_EQ(result.exitStatus, 0);
    // Read back after the run: a name that is taken must be passed by, never overwritten.
    for (const auto& [name, contents] : c.before) {
        EXPECT_EQ(folder.root.readFile("out/" + name), contents) << name;
    }
    for (const auto& [name, size] : c.written) {
        EXPECT_EQ(folder.root.readFile("out/" + name).size(), size) << name;
    }
    // Catches what the loops above can't see, such as a file left under an unexpected name. For
    // the dry run that is 1 + 0: only the file put there beforehand.
    EXPECT_EQ(batchtest::entriesOf(folder.out).size(), c.before.size() + c.written.size());
}

// A numbered name keeps to eight characters before the dot, so PIANO_C4 and PIANO_A both shrink to
// PIANO_ and share one row of numbers. With both plain names taken, the first wave gets PIANO_~1
// and the second, finding that used by the run itself, PIANO_~2. BOW-1 has room for its tail and
// becomes BOW-1~1, even when the file in its way is spelled bow-1.w99.
INSTANTIATE_TEST_SUITE_P(
    Exports, Selection,
    ::testing::Values(
        SelectionCase{
            "EveryWave",
            {},
            {},
            {"1\t1\tPIANO_C4.W99", "1\t3\tPIANO_A.W99", "3\t1\tBOW-1.W99"},
            "3 files written, 0 already there, 0 failed",
            {{"PIANO_C4.W99", pianoC4Size}, {"PIANO_A.W99", pianoASize}, {"BOW-1.W99", bowSize}}},
        SelectionCase{
            "NamesInTheFolderInAnyCaseStayAndAreSkipped",
            {},
            {{"PIANO_C4.W99", "keep"}, {"bow-1.w99", "mine"}},
            {"1\t1\tPIANO_~1.W99", "1\t3\tPIANO_A.W99", "3\t1\tBOW-1~1.W99"},
            "3 files written, 0 already there, 0 failed",
            {{"PIANO_~1.W99", pianoC4Size}, {"PIANO_A.W99", pianoASize}, {"BOW-1~1.W99", bowSize}}},
        SelectionCase{
            "NamesTheRunTookAreSkippedToo",
            {},
            {{"PIANO_C4.W99", "keep"}, {"PIANO_A.W99", "keep too"}},
            {"1\t1\tPIANO_~1.W99", "1\t3\tPIANO_~2.W99", "3\t1\tBOW-1.W99"},
            "3 files written, 0 already there, 0 failed",
            {{"PIANO_~1.W99", pianoC4Size}, {"PIANO_~2.W99", pianoASize}, {"BOW-1.W99", bowSize}}},
        SelectionCase{"OneInstrument",
                      {"--instrument", "1"},
                      {},
                      {"1\t1\tPIANO_C4.W99", "1\t3\tPIANO_A.W99"},
                      "2 files written, 0 already there, 0 failed",
                      {{"PIANO_C4.W99", pianoC4Size}, {"PIANO_A.W99", pianoASize}}},
        SelectionCase{"OneWave",
                      {"--instrument=1", "--wave=3"},
                      {},
                      {"1\t3\tPIANO_A.W99"},
                      "1 file written, 0 already there, 0 failed",
                      {{"PIANO_A.W99", pianoASize}}},
        SelectionCase{"DryRunWritesNothingAndNamesAsTheExportWould",
                      {"--dry-run"},
                      {{"PIANO_C4.W99", "keep"}},
                      {"1\t1\tPIANO_~1.W99", "1\t3\tPIANO_A.W99", "3\t1\tBOW-1.W99"},
                      "3 files would be written, 0 already there, 0 failed",
                      {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A selection an image does not hold is that image's failure; the other images are still done.
struct EmptySelectionCase {
    const char* name;
    // The argument "OUT" stands for the export folder, whose path exists only while the test runs.
    std::vector<std::string> command;  // the mode's arguments before the images
    std::vector<std::string> options;  // behind the images
    std::string output;  // the lines on standard output, <DISK1> and <ODD> for the paths
    // Failures come in the order of the images. An export ends with its summary, a listing has
    // none.
    std::string errors;  // the lines on standard error, the same
};

void PrintTo(const EmptySelectionCase& c, std::ostream* out) {
    *out << c.name;
}

class EmptySelection : public ::testing::TestWithParam<EmptySelectionCase> {};

// Takes the text by value and returns the changed copy, so the table's entry keeps its markers.
std::string withImagePaths(std::string text, const std::string& disk1, const std::string& odd) {
    for (const auto& [marker, path] : {std::pair{"<DISK1>", disk1}, std::pair{"<ODD>", odd}}) {
        // Goes on behind the path just put in, so a path that itself held the marker couldn't keep
        // the loop running forever.
        for (std::size_t at = text.find(marker); at != std::string::npos;
             at = text.find(marker, at + path.size())) {
            // The marker is a plain character pointer here; the view supplies its length, 7 for
            // <DISK1>.
            text.replace(at, std::string_view(marker).size(), path);
        }
    }
    return text;
}

TEST_P(EmptySelection, FailsTheImageWithStatus1AndTheRunGoesOn) {
    const EmptySelectionCase& c = GetParam();
    Folder folder;
    batchtest::oddNames().writeTo(folder.root, "ODDNAMES.GKH");
    const std::string odd = folder.root.pathOf("ODDNAMES.GKH");
    std::vector<std::string> arguments;
    // Only an argument that is exactly "OUT" is replaced; the rest pass as they are.
    for (const std::string& argument : c.command) {
        arguments.push_back(argument == "OUT" ? folder.out : argument);
    }
    // DISK1 always comes first, and the expected lines rely on that order.
    arguments.insert(arguments.end(), {folder.image, odd});
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());

    const auto result = runWavecopy(arguments);

    EXPECT_EQ(result.output, withImagePaths(c.output, folder.image, odd));
    EXPECT_EQ(result.errors, withImagePaths(c.errors, folder.image, odd));
    // One failed image is enough for status 1, even where the other one gave its lines.
    EXPECT_EQ(result.exitStatus, 1);
}

// Thirteen columns. A row for an instrument without waves keeps all twelve tabs and fills just the
// image, the instrument's number and name, and the folder.
const std::string listHeader =
    "image\tinstrument\tinstrument_name\twave\twave_name\tbytes\tsamples\tfile\tfolder\trate\troot_"
    "key\tloop_start\tloop_end\n";

INSTANTIATE_TEST_SUITE_P(
    Selections, EmptySelection,
    ::testing::Values(
        // DISK1's entry 2 is a file of another type; ODDNAMES's instrument 2 has no waves.
        EmptySelectionCase{"AnEntryThatIsNoInstrument",
                           {"--export", "OUT"},
                           {"--instrument", "2"},
                           "",
                           "wavecopy: <DISK1>: no instrument 2\n"
                           "wavecopy: 0 files written, 0 already there, 1 failed\n"},
        EmptySelectionCase{"AnInstrumentNeitherHolds",
                           {"--export", "OUT"},
                           {"--instrument=7"},
                           "",
                           "wavecopy: <DISK1>: no instrument 7\nwavecopy: <ODD>: no instrument 7\n"
                           "wavecopy: 0 files written, 0 already there, 2 failed\n"},
        EmptySelectionCase{"AWaveTooShortIsNoWave",
                           {"--export", "OUT"},
                           {"--instrument", "1", "--wave", "2"},
                           // Named as the whole run names it, behind SAWTOOTH 1's SAWTOOTH.W99.
                           "<ODD>\t1\t2\tSAWTOO~1.W99\n",
                           "wavecopy: <DISK1>: no wave 2 in instrument 1\n"
                           "wavecopy: 1 file written, 0 already there, 1 failed\n"},
        EmptySelectionCase{"AWaveOnlyTheOtherImageHolds",
                           {"--export", "OUT", "--dry-run"},
                           {"--instrument", "3", "--wave", "2"},
                           "<ODD>\t3\t2\tKICK_SNA.W99\n",
                           "wavecopy: <DISK1>: no wave 2 in instrument 3\n"
                           "wavecopy: 1 file would be written, 0 already there, 1 failed\n"},
        EmptySelectionCase{"ListingAnInstrument",
                           {"--list"},
                           {"--instrument", "2"},
                           listHeader + "<ODD>\t2\tEMPTY\t\t\t\t\t\t/\t\t\t\t\n",
                           "wavecopy: <DISK1>: no instrument 2\n"},
        EmptySelectionCase{"ListingAWave",
                           {"--list"},
                           {"--instrument", "2", "--wave", "1"},
                           listHeader,
                           "wavecopy: <DISK1>: no instrument 2\n"
                           "wavecopy: <ODD>: no wave 1 in instrument 2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A command line that must be refused before anything is exported. Arguments and complaint are
// functions because the paths in them differ from one scratch folder to the next.
struct UsageCase {
    const char* name;
    // Filled in with the folder's paths.
    std::function<std::vector<std::string>(const Folder&)> arguments;
    // The text between "wavecopy: " and the end of the line.
    std::function<std::string(const Folder&)> complaint;
    // A mistake in the command line, not a folder it cannot use: the line pointing to --help
    // follows.
    bool pointsToHelp = true;
};

// Brings its own newline, so the cases without it can simply add an empty string.
const std::string helpHint = "Try 'wavecopy --help' for more information.\n";

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.name;
}

class UsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, ExitsWithTwoAndOneLineOnStandardErrorAndWritesNothing) {
    Folder folder;
    // There for the case that names a file as the export folder; the others don't touch it.
    folder.root.writeFile("plain-file", "not a folder");

    const auto result = runWavecopy(GetParam().arguments(folder));

    EXPECT_EQ(result.exitStatus, 2);
    // Not even a listing's header may come out before the refusal.
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "wavecopy: " + GetParam().complaint(folder) + "\n" +
                                 (GetParam().pointsToHelp ? helpHint : ""));
    // The first file a full export of DISK1 into an empty folder would write.
    EXPECT_FALSE(folder.root.exists("out/PIANO_C4.W99"));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, UsageError,
    ::testing::Values(
        UsageCase{"UnknownOption",
                  [](const Folder& f) {
                      // The unknown option stands last, behind a complete and valid export, so the
                      // whole line has to be checked before the first file is written.
                      return std::vector<std::string>{"--export", f.out, f.image, "--all"};
                  },
                  [](const Folder&) { return std::string("unknown option '--all'"); }},
        UsageCase{"WaveWithoutInstrument",
                  [](const Folder& f) {
                      // Waves are numbered within their instrument, so a wave number alone would
                      // not say which one is meant.
                      return std::vector<std::string>{"--export", f.out, f.image, "--wave", "1"};
                  },
                  [](const Folder&) { return std::string("--wave needs --instrument"); }},
        UsageCase{
            "FolderMissing",
            [](const Folder& f) {
                // Never created by the test: a missing export folder is an error, not something
                // the export makes.
                return std::vector<std::string>{"--export", f.root.pathOf("nowhere"), f.image};
            },
            [](const Folder& f) {
                // The path as given, then the system's own text for the error, with no hint, since
                // the command line itself is well formed.
                return f.root.pathOf("nowhere") + ": No such file or directory";
            },
            false},
        UsageCase{
            "FolderIsAFile",
            [](const Folder& f) {
                // The path exists, so this gets past the check for a missing folder and fails for
                // being no directory.
                return std::vector<std::string>{"--export", f.root.pathOf("plain-file"), f.image};
            },
            [](const Folder& f) { return f.root.pathOf("plain-file") + ": Not a directory"; },
            false},
        UsageCase{"NoImages",
                  [](const Folder& f) {
                      // The one argument is taken as the folder, which leaves nothing to export.
                      return std::vector<std::string>{"--export", f.out};
                  },
                  [](const Folder&) { return std::string("--export needs at least one image"); }},
        UsageCase{
            "ListBehindExport",
            [](const Folder& f) {
                // Behind the folder, --list is read as an option and not as the path of an image.
                return std::vector<std::string>{"--export", f.out, "--list", f.image};
            },
            [](const Folder&) { return std::string("--list and --export do not go together"); }},
        UsageCase{"ExportWithEqualsAndNoImage",
                  [](const Folder& f) { return std::vector<std::string>{"--export=" + f.out}; },
                  [](const Folder&) { return std::string("--export needs at least one image"); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wavecopy
