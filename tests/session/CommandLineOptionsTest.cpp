// The options no DOS command line uses: help, version and the refusal of any other "--" argument.
// Everything else stays the command tail of the dialogue.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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
    for (const char* part :
         {"SOURCE:", "DESTINATION:", "WAVECOPY_DRIVE_L", "C: is the working", "\n  --list IMAGE...",
          "\n  --export DIR IMAGE...", "\n  -h, --help", "\n  -V, --version", "man wavecopy"}) {
        EXPECT_NE(help.output.find(part), std::string::npos) << part;
    }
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

TEST(CommandLineOptions, AnyOtherDoubleDashArgumentIsRefusedWithTheUsageLine) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--foo"}, {"A:", "--verbose"}, {"--"}}) {
        const testing::ProgramResult refused = run(arguments);
        const std::string& option = arguments.back();
        EXPECT_EQ(refused.errors, "wavecopy: unknown option '" + option + "'\n" + usageLine);
        EXPECT_EQ(refused.output, "");
        EXPECT_EQ(refused.exitStatus, 2);
    }
}

// An option is shown escaped: one line however it is made.
TEST(CommandLineOptions, AnUnknownOptionIsShownEscaped) {
    const testing::ProgramResult refused = run({"--x\ny\x1B\\"});
    EXPECT_EQ(refused.errors, "wavecopy: unknown option '--x\\x0Ay\\x1B\\x5C'\n" + usageLine);
    EXPECT_EQ(refused.exitStatus, 2);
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
