// The options no DOS command line uses: help, version and the refusal of any other "--" argument.
// Everything else stays the command tail of the dialogue.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/HostScratch.h"
#include "support/ProgramRun.h"

namespace wavecopy {
namespace {

const std::string usageLine = "Usage: wavecopy SOURCE: DESTINATION:\n";

testing::ProgramResult run(const std::vector<std::string>& arguments) {
    return testing::runProgram(WAVECOPY_BINARY, arguments, {}, "");
}

TEST(CommandLineOptions, HelpShowsUsageArgumentsDrivesOptionsAndTheManual) {
    const testing::ProgramResult help = run({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.errors, "");
    EXPECT_EQ(help.output.substr(0, usageLine.size()), usageLine);
    for (const char* part : {"SOURCE:", "DESTINATION:", "WAVECOPY_DRIVE_L", "C: is the working",
                             "\n  --list IMAGE...", "\n  --export DIR IMAGE...", "\n  -h, --help",
                             "\n  -V, --version", "man wavecopy", "GKH images (*.g?\?)",
                             "IMG, ISO and BIN", "EDE, EDA and EDT", "EFE and EFA instrument"}) {
        EXPECT_NE(help.output.find(part), std::string::npos) << part;
    }
    EXPECT_NE(help.output.find("\n  --make-image IMAGE"), std::string::npos);
    std::istringstream lines(help.output);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }
    const testing::ProgramResult shortHelp = run({"-h"});
    EXPECT_EQ(shortHelp.output, help.output);
    EXPECT_EQ(shortHelp.exitStatus, 0);
}

TEST(CommandLineOptions, VersionIsTheProjectVersion) {
    for (const char* option : {"--version", "-V"}) {
        const testing::ProgramResult version = run({option});
        EXPECT_EQ(version.output, "wavecopy " WAVECOPY_VERSION "\n") << option;
        EXPECT_EQ(version.errors, "") << option;
        EXPECT_EQ(version.exitStatus, 0) << option;
    }
}

const std::string helpHint = "Try 'wavecopy --help' for more information.\n";

// Every usage error: one line that says what is wrong, shown escaped, then the pointer to --help.
TEST(CommandLineOptions, UsageErrorsSayWhatIsWrongAndPointToHelp) {
    struct Case {
        std::vector<std::string> arguments;
        std::string complaint;
    };
    const Case cases[] = {
        {{"--foo"}, "unknown option '--foo'"},
        {{"A:", "--verbose"}, "unknown option '--verbose'"},
        {{"--x\ny\x1B\\"}, "unknown option '--x\\x0Ay\\x1B\\x5C'"},
        {{"DEMO.GKH", "--list"}, "--list must come first"},
        {{"DEMO.GKH", "--export", "out"}, "--export must come first"},
        {{"--dry-run", "--export=out", "DEMO.GKH"}, "unknown option '--dry-run'"},
        {{"A:", "--export=out", "DEMO.GKH"}, "--export must come first"},
    };
    for (const Case& c : cases) {
        const testing::ProgramResult refused = run(c.arguments);
        EXPECT_EQ(refused.errors, "wavecopy: " + c.complaint + "\n" + helpHint) << c.complaint;
        EXPECT_EQ(refused.output, "") << c.complaint;
        EXPECT_EQ(refused.exitStatus, 2) << c.complaint;
    }
}

// Behind "--" nothing is an option: the arguments are the dialogue's command tail as they stand.
TEST(CommandLineOptions, DoubleDashEndsTheOptionsOfTheDialogue) {
    scratch::ScratchDirectory drives;
    drives.makeDirectory("a");
    drives.makeDirectory("b");
    drives.writeFile("a/DISK1.GKH", "");
    const std::vector<std::pair<std::string, std::string>> environment = {
        {"WAVECOPY_DRIVE_A", drives.pathOf("a")}, {"WAVECOPY_DRIVE_B", drives.pathOf("b")}};
    const testing::ProgramResult plain =
        testing::runProgram(WAVECOPY_BINARY, {"A:", "B:"}, environment, "\n");
    ASSERT_EQ(plain.exitStatus, 0);
    ASSERT_NE(plain.output.find("Open? "), std::string::npos);

    const testing::ProgramResult ended =
        testing::runProgram(WAVECOPY_BINARY, {"--", "A:", "B:"}, environment, "\n");
    // Other tests may write meanwhile: the free space is no part of the comparison.
    const auto freeSpaceHidden = [](const std::string& output) {
        return std::regex_replace(output, std::regex(" [0-9]+ Bytes free\n"), " N Bytes free\n");
    };
    EXPECT_EQ(freeSpaceHidden(ended.output), freeSpaceHidden(plain.output));
    EXPECT_EQ(ended.errors, plain.errors);
    EXPECT_EQ(ended.exitStatus, 0);

    // An option behind "--" is a word of the tail, which the dialogue refuses as it refuses any
    // tail without two prefixes.
    const testing::ProgramResult help = run({"--", "--help"});
    EXPECT_EQ(help.output, "line: 0 Error 5 \n" + testing::usage);
    EXPECT_EQ(help.exitStatus, 1);
}

// Help and version that cannot be written fail, as in coreutils: `wavecopy --help > /dev/full`.
TEST(CommandLineOptions, HelpAndVersionTellAWriteErrorAndExitWith1) {
    for (const char* option : {"--help", "-h", "--version", "-V"}) {
        const testing::ProgramResult full =
            testing::runProgramWithOutputOn(WAVECOPY_BINARY, {option}, "/dev/full");
        EXPECT_EQ(full.errors, "wavecopy: write error: No space left on device\n") << option;
        EXPECT_EQ(full.exitStatus, 1) << option;
    }
}

// The batch mode reads its own options: none of them is taken for an unknown one here.
TEST(CommandLineOptions, ListAndExportFirstAreLeftToTheBatchMode) {
    // The batch mode answers: a missing image is a failure of the run, a missing folder a usage
    // error, and its own options are no unknown options.
    const testing::ProgramResult listed = run({"--list", "X.GKH", "--instrument", "1"});
    EXPECT_EQ(listed.errors, "wavecopy: X.GKH: No such file or directory\n");
    EXPECT_EQ(listed.exitStatus, 1);
    const testing::ProgramResult exported =
        run({"--export", "OUT", "X.GKH", "--instrument", "1", "--dry-run"});
    EXPECT_EQ(exported.errors, "wavecopy: OUT: No such file or directory\n");
    EXPECT_EQ(exported.exitStatus, 2);
}

}  // namespace
}  // namespace wavecopy
