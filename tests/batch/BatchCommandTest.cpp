#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <thread>

#include "batch/BatchCommand.h"

namespace wavecopy {
namespace {

using Mode = BatchCommand::Mode;

// `expected` is filled by position: mode, folder, images, instrument, wave, dryRun, tree. Members
// left out at the end keep their defaults, so a row that sets `tree` has to spell out the ones
// before it.
struct CommandCase {
    const char* name;
    std::vector<std::string> arguments;
    BatchCommand expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the case type. It shows the case name in messages in place of a dump of the struct.
void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name;
}

// Holds no state; it ties the case type to the suite name that TEST_P and the instantiation share.
class AcceptedCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(AcceptedCommand, GivesModeFolderImagesAndSelection) {
    const ParsedBatchCommand parsed = parseBatchCommand(GetParam().arguments);
    // Stops here on a refusal, so the complaint is shown and not a row of mismatched fields.
    ASSERT_EQ(parsed.usageError, "");
    const BatchCommand& expected = GetParam().expected;
    // The job count, format and TX wave options are not compared here; JobsOption and SoundChoice
    // check them.
    EXPECT_EQ(parsed.command.mode, expected.mode);
    EXPECT_EQ(parsed.command.folder, expected.folder);
    EXPECT_EQ(parsed.command.images, expected.images);
    EXPECT_EQ(parsed.command.instrument, expected.instrument);
    EXPECT_EQ(parsed.command.wave, expected.wave);
    EXPECT_EQ(parsed.command.dryRun, expected.dryRun);
    EXPECT_EQ(parsed.command.tree, expected.tree);
}

// In "OptionsAnywhere" the first plain argument after --export, "out", is the folder even behind
// --dry-run, and "a" and "b" are images although options stand between them. Behind "--" even
// "--dry-run" is an image, and a lone "-" is one without it. "--export=my=out" splits at the first
// equals sign, which leaves "my=out" as the folder.
INSTANTIATE_TEST_SUITE_P(
    Commands, AcceptedCommand,
    ::testing::Values(
        CommandCase{
            "ListOfTwo", {"--list", "a.gkh", "b.gkh"}, {Mode::list, "", {"a.gkh", "b.gkh"}}},
        CommandCase{"ExportFolderFirst",
                    {"--export", "out/", "a.gkh"},
                    {Mode::exportWaves, "out/", {"a.gkh"}}},
        CommandCase{"OptionsAnywhere",
                    {"--export", "--dry-run", "out", "--instrument", "2", "a", "--wave=64", "b"},
                    {Mode::exportWaves, "out", {"a", "b"}, 2, 64, true}},
        CommandCase{
            "InstrumentWithEquals", {"--list", "--instrument=1", "a"}, {Mode::list, "", {"a"}, 1}},
        // A real disk's subdirectory instruments and the last slot of a wave table.
        CommandCase{"HighestNumbers",
                    {"--list", "--instrument=32767", "--wave=127", "a"},
                    {Mode::list, "", {"a"}, 32767, 127}},
        CommandCase{"DoubleDashEndsOptions",
                    {"--export", "out", "--", "--dry-run", "-"},
                    {Mode::exportWaves, "out", {"--dry-run", "-"}}},
        CommandCase{"Tree",
                    {"--export", "out", "a", "--tree"},
                    {Mode::exportWaves, "out", {"a"}, 0, 0, false, true}},
        CommandCase{"LoneDashIsAnImage", {"--list", "-"}, {Mode::list, "", {"-"}}},
        CommandCase{"ExportWithEquals",
                    {"--export=out", "a.gkh", "b.gkh"},
                    {Mode::exportWaves, "out", {"a.gkh", "b.gkh"}}},
        CommandCase{"ExportWithEqualsKeepsTheRestOfTheDirectory",
                    {"--export=my=out", "--", "--wave"},
                    {Mode::exportWaves, "my=out", {"--wave"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// `complaint` is the full expected text, not a part of it.
struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string complaint;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedCommand : public ::testing::TestWithParam<RefusalCase> {};

// The comparison is exact, so a change to the wording of a usage error has to be made in the table
// too.
TEST_P(RefusedCommand, SaysWhy) {
    EXPECT_EQ(parseBatchCommand(GetParam().arguments).usageError, GetParam().complaint);
}

// The limits are tested from outside: 32768 and 0 for instruments, 128 for waves, 65 and 0 for
// jobs. A sign as in "+3" is refused as not a number. Options without a value reject "=yes" as an
// unknown option, and so does the short "-j=2", while "--jobs=" is known but lacks its number. In
// the row with control bytes, newline, escape and backslash must come back as \x0A, \x1B and \x5C,
// so the message carries no raw control bytes and an escape cannot be mistaken for typed text.
INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedCommand,
    ::testing::Values(
        RefusalCase{"ListWithoutImages", {"--list"}, "--list needs at least one image"},
        RefusalCase{"ExportWithoutAnything", {"--export"}, "--export needs a directory and images"},
        RefusalCase{
            "ExportWithoutImages", {"--export", "out"}, "--export needs at least one image"},
        RefusalCase{
            "UnknownLongOption", {"--list", "--verbose", "a"}, "unknown option '--verbose'"},
        RefusalCase{"UnknownShortOption", {"--list", "-n", "a"}, "unknown option '-n'"},
        RefusalCase{"UnknownOptionWithControlBytes",
                    {"--list", "--x\n\x1B[2J\\", "a"},
                    "unknown option '--x\\x0A\\x1B[2J\\x5C'"},
        RefusalCase{"WaveWithoutInstrument",
                    {"--export", "out", "a", "--wave", "1"},
                    "--wave needs --instrument"},
        RefusalCase{"InstrumentZero",
                    {"--list", "--instrument", "0", "a"},
                    "--instrument needs a number from 1 to 32767"},
        RefusalCase{"InstrumentAboveTheMenu",
                    {"--list", "--instrument=32768", "a"},
                    "--instrument needs a number from 1 to 32767"},
        RefusalCase{"WaveAboveTheWaveTable",
                    {"--list", "--instrument=40", "--wave=128", "a"},
                    "--wave needs a number from 1 to 127"},
        RefusalCase{"WaveNotANumber",
                    {"--list", "--instrument", "1", "--wave", "+3", "a"},
                    "--wave needs a number from 1 to 127"},
        RefusalCase{"InstrumentAtTheEnd",
                    {"--list", "a", "--instrument"},
                    "--instrument needs a number from 1 to 32767"},
        RefusalCase{
            "DryRunWithList", {"--list", "--dry-run", "a"}, "--dry-run goes with --export only"},
        RefusalCase{"TreeWithList", {"--list", "a", "--tree"}, "--tree goes with --export only"},
        RefusalCase{"TreeWithAValue",
                    {"--export", "out", "--tree=yes", "a"},
                    "unknown option '--tree=yes'"},
        RefusalCase{"DryRunWithAValue",
                    {"--export", "out", "--dry-run=yes", "a"},
                    "unknown option '--dry-run=yes'"},
        RefusalCase{"JobsZero",
                    {"--export", "out", "--jobs", "0", "a"},
                    "--jobs needs a number from 1 to 64"},
        RefusalCase{"JobsAboveTheLimit",
                    {"--export", "out", "-j", "65", "a"},
                    "--jobs needs a number from 1 to 64"},
        RefusalCase{"JobsNotANumber",
                    {"--export", "out", "--jobs=four", "a"},
                    "--jobs needs a number from 1 to 64"},
        RefusalCase{
            "JobsEmpty", {"--export", "out", "--jobs=", "a"}, "--jobs needs a number from 1 to 64"},
        RefusalCase{
            "JobsAtTheEnd", {"--export", "out", "a", "-j"}, "--jobs needs a number from 1 to 64"},
        RefusalCase{
            "ShortJobsWithEquals", {"--export", "out", "-j=2", "a"}, "unknown option '-j=2'"},
        RefusalCase{
            "JobsWithList", {"--list", "--jobs", "2", "a"}, "--jobs goes with --export only"},
        RefusalCase{"ExportBehindList",
                    {"--list", "a", "--export", "out"},
                    "--list and --export do not go together"},
        RefusalCase{"ExportWithEqualsBehindList",
                    {"--list", "a", "--export=out"},
                    "--list and --export do not go together"},
        RefusalCase{"ExportWithEqualsAndNothingBehind",
                    {"--export=", "a"},
                    "--export needs a directory, not an empty name"},
        RefusalCase{"ExportToAnEmptyName",
                    {"--export", "", "a"},
                    "--export needs a directory, not an empty name"},
        RefusalCase{"ListTwice", {"--list", "a", "--list"}, "--list is given twice"},
        RefusalCase{
            "ExportTwice", {"--export=out", "--export", "b", "a"}, "--export is given twice"}),
    [](const auto& info) { return std::string(info.param.name); });

// Kept apart from CommandCase because `jobs` has a default that depends on the machine; here each
// row names its count.
struct JobsCase {
    const char* name;
    std::vector<std::string> arguments;
    unsigned jobs;
    std::vector<std::string> images;
};

void PrintTo(const JobsCase& c, std::ostream* out) {
    *out << c.name;
}

class JobsOption : public ::testing::TestWithParam<JobsCase> {};

TEST_P(JobsOption, GivesTheFilesWrittenAtOnce) {
    const ParsedBatchCommand parsed = parseBatchCommand(GetParam().arguments);
    ASSERT_EQ(parsed.usageError, "");
    EXPECT_EQ(parsed.command.jobs, GetParam().jobs);
    EXPECT_EQ(parsed.command.images, GetParam().images);
}

// A repeated job option is no error, unlike a repeated --list or --export: "-j 2" followed by
// "--jobs=5" gives 5. "Short" puts the option between --export and its folder, so "1" must be
// taken as the count and "out" as the folder. Behind "--", "-j" is an image and the count stays 2.
INSTANTIATE_TEST_SUITE_P(
    Commands, JobsOption,
    ::testing::Values(
        JobsCase{"Separate", {"--export", "out", "--jobs", "3", "a"}, 3, {"a"}},
        JobsCase{"WithEquals", {"--export", "out", "a", "--jobs=64"}, 64, {"a"}},
        JobsCase{"Short", {"--export", "-j", "1", "out", "a", "b"}, 1, {"a", "b"}},
        JobsCase{"LastOneCounts", {"--export", "out", "-j", "2", "--jobs=5", "a"}, 5, {"a"}},
        JobsCase{"AfterDoubleDashAnImage",
                 {"--export", "out", "--jobs=2", "--", "-j", "a"},
                 2,
                 {"-j", "a"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected value is computed as the test runs, so it holds on any machine: 4 processors give 4
// jobs and 16 give 8. hardware_concurrency() may return 0 when the number is unknown, and then one
// job is expected.
TEST(BatchCommand, WithoutJobsOneJobPerProcessorOnlineUpToEight) {
    const ParsedBatchCommand parsed = parseBatchCommand({"--export", "out", "a"});
    const unsigned processors = std::thread::hardware_concurrency();
    EXPECT_EQ(parsed.command.jobs, processors == 0 ? 1u : std::min(processors, 8u));
    EXPECT_EQ(defaultJobs(), parsed.command.jobs);
}

// An empty `rate`, written {} in the rows, means that no rate was asked for, which differs from
// asking for one.
struct SoundChoiceCase {
    const char* name;
    std::vector<std::string> arguments;
    SoundFormat format;
    bool looped;
    std::optional<TxRate> rate;
    std::vector<std::string> images;
};

class SoundChoice : public ::testing::TestWithParam<SoundChoiceCase> {};

TEST_P(SoundChoice, GivesTheFormatAndTheTxWaveOptions) {
    const ParsedBatchCommand parsed = parseBatchCommand(GetParam().arguments);
    ASSERT_EQ(parsed.usageError, "");
    EXPECT_EQ(parsed.command.format, GetParam().format);
    EXPECT_EQ(parsed.command.txWave.looped, GetParam().looped);
    EXPECT_EQ(parsed.command.txWave.rate, GetParam().rate);
    EXPECT_EQ(parsed.command.images, GetParam().images);
    // Worked out from the row and not stored in it: w99 with neither loop nor rate is plain.
    // "Default" and "W99Named" are plain, "LoopedAndRate" is not, and "FormatSeparate" fails on
    // its format alone.
    const bool plain =
        GetParam().format == SoundFormat::w99 && !GetParam().looped && !GetParam().rate;
    EXPECT_EQ(parsed.command.writesPlainTxWaves(), plain);
}

// The last format given counts: "--format=wav" followed by "--format w99" gives w99, and --looped
// is accepted with it. The rate rows cover both spellings, with "16" as a separate argument and
// "50" behind an equals sign.
INSTANTIATE_TEST_SUITE_P(
    Commands, SoundChoice,
    ::testing::Values(
        SoundChoiceCase{"Default", {"--export", "out", "a"}, SoundFormat::w99, false, {}, {"a"}},
        SoundChoiceCase{"FormatSeparate",
                        {"--export", "out", "--format", "flac", "a"},
                        SoundFormat::flac,
                        false,
                        {},
                        {"a"}},
        SoundChoiceCase{"FormatWithEquals",
                        {"--export", "out", "a", "--format=aiff", "b"},
                        SoundFormat::aiff,
                        false,
                        {},
                        {"a", "b"}},
        SoundChoiceCase{"W99Named",
                        {"--export", "--format=w99", "out", "a"},
                        SoundFormat::w99,
                        false,
                        {},
                        {"a"}},
        SoundChoiceCase{"LoopedAndRate",
                        {"--export", "out", "--looped", "--tx16w-rate", "16", "a"},
                        SoundFormat::w99,
                        true,
                        TxRate::khz16,
                        {"a"}},
        SoundChoiceCase{"RateWithEquals",
                        {"--export", "out", "--tx16w-rate=50", "a"},
                        SoundFormat::w99,
                        false,
                        TxRate::khz50,
                        {"a"}},
        SoundChoiceCase{"LastFormatCounts",
                        {"--export", "out", "--format=wav", "--format", "w99", "--looped", "a"},
                        SoundFormat::w99,
                        true,
                        {},
                        {"a"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct InstrumentChoiceCase {
    std::vector<std::string> arguments;
    std::optional<InstrumentFormat> format;
    std::int16_t instrument;
};

TEST(BatchCommand, InstrumentFormatsAndTheirSelection) {
    const std::vector<InstrumentChoiceCase> cases{
        {{"--export", "out", "--format", "sfz", "a"}, InstrumentFormat::sfz, 0},
        {{"--export", "out", "a", "--format=sf2", "--instrument", "3"}, InstrumentFormat::sf2, 3},
        {{"--export", "out", "--format=sfz", "--format", "wav", "a"}, std::nullopt, 0},
        {{"--export", "out", "--format=wav", "--format", "sf2", "a"}, InstrumentFormat::sf2, 0},
    };
    for (const InstrumentChoiceCase& c : cases) {
        const ParsedBatchCommand parsed = parseBatchCommand(c.arguments);
        ASSERT_EQ(parsed.usageError, "") << c.arguments[3];
        EXPECT_EQ(parsed.command.instrumentFormat, c.format) << c.arguments[3];
        EXPECT_EQ(parsed.command.instrument, c.instrument) << c.arguments[3];
        EXPECT_EQ(parsed.command.writesPlainTxWaves(), false) << c.arguments[3];
        EXPECT_TRUE(parsed.command.voice);
    }
    const ParsedBatchCommand mappingAlone =
        parseBatchCommand({"--export", "out", "a", "--no-voice", "--format", "sf2"});
    ASSERT_EQ(mappingAlone.usageError, "");
    EXPECT_FALSE(mappingAlone.command.voice);
    const std::vector<std::pair<std::vector<std::string>, std::string>> refusals{
        {{"--export", "out", "--no-voice", "a"}, "--no-voice goes with --format sfz or sf2 only"},
        {{"--export", "out", "--format=sfz", "--no-voice=yes", "a"},
         "unknown option '--no-voice=yes'"},
        {{"--list", "--no-voice", "a"}, "--no-voice goes with --export only"},
        {{"--export", "out", "--format=sfz", "--instrument", "2", "--wave", "1", "a"},
         "--wave goes with the formats of waves, not --format sfz, which writes instruments"},
        {{"--export", "out", "--instrument=2", "--wave=1", "--format=sf2", "a"},
         "--wave goes with the formats of waves, not --format sf2, which writes instruments"},
        {{"--export", "out", "--format=sf2", "--looped", "a"},
         "--looped goes with --format w99 only"},
        {{"--export", "out", "--tx16w-rate=33", "--format=sfz", "a"},
         "--tx16w-rate goes with --format w99 only"},
        {{"--export", "out", "--format=SFZ", "a"},
         "--format needs w99, wav, aiff, flac, sfz, sf2 or efe"},
        {{"--list", "--format=sfz", "a"}, "--format goes with --export only, but for --format efe"},
    };
    for (const auto& [arguments, complaint] : refusals) {
        EXPECT_EQ(parseBatchCommand(arguments).usageError, complaint);
    }
}

// The option name has to match in full: "--lis" and "--exports" stay with the dialogue, as does a
// drive such as "A:". An equals sign is recognized behind --export but not behind --list.
// "--export=" still counts as a batch command, so the parser gets to refuse its empty folder name.
TEST(BatchCommand, OnlyListAndExportLeaveTheDialogue) {
    EXPECT_TRUE(isBatchCommand("--list"));
    EXPECT_TRUE(isBatchCommand("--export"));
    EXPECT_FALSE(isBatchCommand("A:"));
    EXPECT_FALSE(isBatchCommand("--lis"));
    EXPECT_FALSE(isBatchCommand("--exports"));
    EXPECT_TRUE(isBatchCommand("--export=out"));
    EXPECT_TRUE(isBatchCommand("--export="));
    EXPECT_FALSE(isBatchCommand("--list=out"));
    EXPECT_FALSE(isBatchCommand("--exports=out"));
}

}  // namespace
}  // namespace wavecopy
