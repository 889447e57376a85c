// --format wav, aiff and flac and the TX16W options over a real disk of EPS-16 PLUS and EPS classic
// waves: every file read back through libsndfile and through SoX and held against the stored words
// an independent decoder takes from the image, cut to the wave's sample start and end, with the
// rate, root key and loop the wave headers give.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../../tools/EnsoniqDiskWriter.h"
#include "BatchFixtures.h"
#include "support/HostScratch.h"
#include "support/NeededTool.h"
#include "support/ReferenceDisk.h"
#include "support/SoundReadBack.h"

namespace wavecopy {
namespace {

using batchtest::filesOf;
using batchtest::runWavecopy;
using batchtest::split;
using scratch::ScratchDirectory;
using Bytes = std::vector<unsigned char>;

// The instrument number is the directory entry's index plus one, which is how storedWords builds
// its keys. soundDisk gives the EPS-16 file 0 and the classic file 1 in addFile, so these two
// constants and those arguments must change together.
constexpr int eps16Instrument = 1;
constexpr int classicInstrument = 2;

// The end is exclusive: {250, 1000} runs through the last of 1,000 samples, and the loop's length
// is end minus start, as the TX16W test computes it.
struct Loop {
    int start = 0;
    int end = 0;
    // Lets EXPECT_EQ compare a loop read back from a file with the expected one in a single step.
    bool operator==(const Loop&) const = default;
};

// One wave of the disk and what its files must carry. `first` and `count` are in words of the
// stored region; the loop counts from the first sample played.
struct WaveCase {
    const char* name;
    // Together with slot this forms the key shared by the disk plan, the decoder's words, the
    // export's output lines and the listing. The pair must be unique, because soundDisk would
    // overwrite the earlier wave of a repeated pair.
    int instrument;
    int slot;
    ensoniq::WavePlan plan;
    // For a wave cut to samples 100 to 800 this is 100 and count is 700. Its stored loop of 300 to
    // 700 is then expected as 200 to 600, since 100 is taken off both ends.
    std::size_t first;
    std::size_t count;
    // The rates expected for codes 12 to 100 equal 625,000 divided by the code, rounded to the
    // nearest whole number: 625,000 / 14 = 44,642.86 gives 44643, and 625,000 / 16 = 39,062.5
    // gives 39063. The codes outside that range, 5 and 200, expect 33333.
    int rate;
    int rootKey;
    // Empty where the plan's loop start and end are equal, whatever their position: 500 to 500
    // counts as no loop just as 0 to 0 does.
    std::optional<Loop> loop;
};

// Fills the wave with repeatable words that depend on both position and seed, so a shifted cut or
// a mix-up of two waves shows in the comparison. The count must be at least 2, because the second
// sample is overwritten unconditionally.
std::vector<std::int16_t> tone(std::size_t count, unsigned seed, bool thirteenBits) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Keeps bits 16 to 31 of the sum; the narrowing cast drops whatever lies above them.
        const auto word = static_cast<std::uint16_t>((i * 2654435761u + seed * 40503u) >> 16);
        // An EPS classic word holds 13 bits, left-justified: its low 3 bits are clear.
        samples[i] = static_cast<std::int16_t>(thirteenBits ? word & 0xFFF8 : word);
    }
    // Puts a full-scale value into each wave, to catch clipping or a sign error. The classic wave
    // takes the negative extreme because -32768 is 0x8000, with its low 3 bits clear, while 32767
    // is 0x7FFF and would not fit 13 bits.
    samples[1] = thirteenBits ? -32768 : 32767;
    return samples;
}

// Points in the plan are byte offsets and samples are 16-bit words, hence the doubling: sample 300
// lies at byte 600.
ensoniq::SamplePoint at(std::uint32_t sample, std::uint8_t fraction = 0) {
    return {2 * sample, fraction};
}

// Builds a plan without a loop or an extent, which withLoop and withExtent then set on a copy. The
// seed should differ from wave to wave, or their samples would be the same.
ensoniq::WavePlan wave(const std::string& name, std::size_t count, unsigned seed, bool classic,
                       std::uint8_t rateCode, std::uint8_t rootKey) {
    ensoniq::WavePlan plan;
    plan.name = name;
    plan.samples = tone(count, seed, classic);
    // These words follow the samples, so a cut that runs too far picks up values that tone did not
    // make. The wave whose end lies past its region does play them: it expects 1,008 words where
    // the others with a full extent expect 1,000.
    plan.guardWords = {0x1234, -2};
    plan.rateCode = rateCode;
    plan.rootKey = rootKey;
    // The mode is the same for looped and unlooped cases, so what decides whether a loop is
    // expected is the distance between its start and end, not this field.
    plan.loopMode = 2;
    return plan;
}

ensoniq::WavePlan withLoop(ensoniq::WavePlan plan, ensoniq::SamplePoint start,
                           ensoniq::SamplePoint end) {
    plan.loopStart = start;
    plan.loopEnd = end;
    return plan;
}

// The end is exclusive, like a loop's: 100 to 800 plays 700 samples. Plans that skip this call
// keep the default extent, and their cases expect the 1,000 samples of tone from the first one on.
ensoniq::WavePlan withExtent(ensoniq::WavePlan plan, ensoniq::SamplePoint start,
                             ensoniq::SamplePoint end) {
    plan.sampleStart = start;
    plan.sampleEnd = end;
    return plan;
}

// 1,000 samples and two guard words: 1,008 stored words.
const std::vector<WaveCase>& waveCases() {
    // One table feeds both the disk and the expectations, so a new row is written to the image and
    // checked by the tests that loop over it. The notes counted in the format test depend on the
    // rows too: another bad rate code or extent can change those counts.
    static const std::vector<WaveCase> cases = {
        {"Eps16Looped", eps16Instrument, 1,
         withLoop(wave("LOOPED", 1000, 1, false, 14, 60), at(300), at(900)), 0, 1000, 44643, 60,
         Loop{300, 900}},
        {"Eps16LoopOfNoLength", eps16Instrument, 2,
         withLoop(wave("UNLOOPED", 1000, 2, false, 28, 48), at(500), at(500)), 0, 1000, 22321, 48,
         std::nullopt},
        {"Eps16StartAndEndInside", eps16Instrument, 3,
         withLoop(withExtent(wave("INSIDE", 1000, 3, false, 20, 72), at(100), at(800)), at(300),
                  at(700)),
         100, 700, 31250, 72, Loop{200, 600}},
        {"Eps16LoopReachesTheEnd", eps16Instrument, 4,
         withLoop(wave("TO THE END", 1000, 4, false, 16, 64), at(250), at(1000)), 0, 1000, 39063,
         64, Loop{250, 1000}},
        // As the sampler stores one period of a tone: the end a quarter byte past a word.
        {"Eps16LoopEndBetweenSamples", eps16Instrument, 5,
         withLoop(wave("FRACTION", 1000, 5, false, 14, 60), at(400), {1401, 0x40}), 0, 1000, 44643,
         60, Loop{400, 701}},
        {"RateCodeBelowTheRange", eps16Instrument, 6,
         withLoop(wave("CODE 5", 1000, 6, false, 5, 60), at(0), at(0)), 0, 1000, 33333, 60,
         std::nullopt},
        {"RateCodeAboveTheRange", eps16Instrument, 7,
         withLoop(wave("CODE 200", 1000, 7, false, 200, 60), at(0), at(0)), 0, 1000, 33333, 60,
         std::nullopt},
        {"EndPastTheStoredRegion", eps16Instrument, 8,
         withLoop(withExtent(wave("TOO FAR", 1000, 8, false, 14, 55), at(0), at(5000)), at(100),
                  at(400)),
         0, 1008, 44643, 55, Loop{100, 400}},
        {"ClassicLooped", classicInstrument, 1,
         withLoop(wave("CLASSIC A", 1000, 9, true, 50, 67), at(100), at(600)), 0, 1000, 12500, 67,
         Loop{100, 600}},
        {"ClassicUnlooped", classicInstrument, 2,
         withLoop(wave("CLASSIC B", 1000, 10, true, 100, 36), at(0), at(0)), 0, 1000, 6250, 36,
         std::nullopt},
        {"ClassicFastestRate", classicInstrument, 3,
         withLoop(wave("CLASSIC C", 1000, 11, true, 12, 84), at(10), at(990)), 0, 1000, 52083, 84,
         Loop{10, 990}},
    };
    return cases;
}

Bytes soundDisk() {
    ensoniq::InstrumentPlan eps16;
    eps16.name = "EPS16 WAVES";
    ensoniq::InstrumentPlan classic;
    classic.name = "CLASSIC";
    // Apart from their names and waves, this is the one field in which the two plans differ; the
    // EPS-16 plan keeps its default.
    classic.modelWord = 0;
    for (const WaveCase& c : waveCases()) {
        (c.instrument == eps16Instrument ? eps16 : classic).waves[c.slot] = c.plan;
    }
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addFile("/", ensoniq::instrumentFile(eps16), {}, 0);
    disk.addFile("/", ensoniq::instrumentFile(classic), {}, 1);
    return ensoniq::plainImage(disk);
}

// The stored words of each wave as the independent decoder reads them, by instrument and slot.
std::map<std::pair<int, int>, std::vector<std::int16_t>> storedWords(const Bytes& image) {
    std::map<std::pair<int, int>, std::vector<std::int16_t>> words;
    const std::optional<reference::Disk> disk = reference::decodeDisk(image);
    // A fatal ASSERT cannot be used in a function that returns a value. If decoding fails, the map
    // stays empty and the tests' lookups with at() throw, which ends the test as failed.
    EXPECT_TRUE(disk.has_value());
    if (disk) {
        for (const reference::Instrument& instrument : disk->instruments) {
            for (const reference::Wave& wave : instrument.waves) {
                // Holds the whole stored region, guard words and padding included; played does the
                // cutting.
                words[{instrument.entryIndex + 1, wave.slot}] = wave.samples;
            }
        }
    }
    return words;
}

// Cuts the decoder's words to what the case expects to hear. The expectation thus comes from the
// image itself and not from the plan, so the writer's layout is checked on the way.
std::vector<std::int16_t> played(const std::vector<std::int16_t>& stored, const WaveCase& c) {
    // Without this check a short wave would build a range past the end of the vector. The empty
    // result then makes the caller's comparison fail as well. The longest case just fits: 0 +
    // 1,008 against 1,008 stored words.
    if (c.first + c.count > stored.size()) {
        ADD_FAILURE() << "the decoder found fewer words than the case plays";
        return {};
    }
    return {stored.begin() + static_cast<std::ptrdiff_t>(c.first),
            stored.begin() + static_cast<std::ptrdiff_t>(c.first + c.count)};
}

// Counts lines, not occurrences: a line that holds the piece twice still counts once, which is
// what a check for a single note needs.
std::size_t linesWith(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (const std::string& line : split(text, '\n')) {
        count += line.find(piece) != std::string::npos ? 1 : 0;
    }
    return count;
}

// Holds one scratch directory with the image and an empty output directory. Each test builds its
// own, so no run finds files that another test exported.
struct ExportedDisk {
    ScratchDirectory root;
    Bytes image = soundDisk();
    // Must stay below image: members are initialised in the order of declaration, and this one
    // reads the finished image.
    std::map<std::pair<int, int>, std::vector<std::int16_t>> words = storedWords(image);

    ExportedDisk() {
        root.writeFile("SOUNDS.IMG", std::string(image.begin(), image.end()));
        root.makeDirectory("out");
    }
    // Puts the image path last, after the options, so an option that takes a value has to bring it
    // along in the list.
    testing::ProgramResult run(std::vector<std::string> options) const {
        std::vector<std::string> arguments = {"--export", root.pathOf("out")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(root.pathOf("SOUNDS.IMG"));
        return runWavecopy(arguments);
    }
};

// The name serves both as the value of --format and as the suffix of the test's name, so it must
// stay made of letters, digits or underscores, as googletest demands.
struct FormatCase {
    const char* name;
    std::string extension;
    int majorFormat;
};

class SoundFormatExport : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SoundFormatExport, CarriesThePlayedSamplesRateRootKeyAndLoopOfEveryWave) {
    WAVECOPY_REQUIRE_TOOL("sox", "sox");
    const FormatCase& format = GetParam();
    const ExportedDisk disk;
    const auto result = disk.run({"--format", format.name});
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    const auto files = filesOf(result.output);
    ASSERT_EQ(files.size(), waveCases().size()) << result.output;

    for (const WaveCase& c : waveCases()) {
        SCOPED_TRACE(c.name);
        const std::string& name = files.at({c.instrument, c.slot});
        EXPECT_TRUE(name.ends_with(format.extension)) << name;
        const std::string path = disk.root.pathOf("out/" + name);
        const std::vector<std::int16_t> expected = played(disk.words.at({c.instrument, c.slot}), c);

        const readback::LibsndfileView view = readback::readWithLibsndfile(path);
        ASSERT_TRUE(view.opened);
        EXPECT_EQ(view.format, format.majorFormat | SF_FORMAT_PCM_16);
        EXPECT_EQ(view.channels, 1);
        EXPECT_EQ(view.rate, c.rate);
        EXPECT_EQ(view.samples, expected);
        if (format.majorFormat == SF_FORMAT_FLAC) {
            EXPECT_FALSE(view.instrument.has_value());
        } else {
            ASSERT_TRUE(view.instrument.has_value());
            EXPECT_EQ(view.instrument->basenote, c.rootKey);
            ASSERT_EQ(view.instrument->loop_count, c.loop ? 1 : 0);
            if (c.loop) {
                EXPECT_EQ(view.instrument->loops[0].mode, SF_LOOP_FORWARD);
                EXPECT_EQ((Loop{static_cast<int>(view.instrument->loops[0].start),
                                static_cast<int>(view.instrument->loops[0].end)}),
                          *c.loop);
            }
        }
        // libsndfile reads INST but writes none for AIFF: this one is the program's own.
        if (format.majorFormat == SF_FORMAT_AIFF) {
            ASSERT_EQ(view.instChunk.size(), 20u);
            EXPECT_EQ(view.instChunk[0], c.rootKey);
            EXPECT_EQ(view.instChunk[9], c.loop ? 1 : 0);  // sustain loop: forward, or none
        }

        const readback::SoxView sox = readback::readWithSox(path);
        ASSERT_TRUE(sox.read);
        EXPECT_EQ(sox.rate, c.rate);
        EXPECT_EQ(sox.samples, expected);
    }

    // Code 5 and code 200 in one image: one note. The end past the stored words: its own.
    EXPECT_EQ(linesWith(result.errors, "sample-rate code"), 1u) << result.errors;
    EXPECT_EQ(linesWith(result.errors,
                        "instrument 1 wave 6: sample-rate code 5 lies outside "
                        "12 to 100: taken as 33333 Hz"),
              1u)
        << result.errors;
    EXPECT_EQ(linesWith(result.errors,
                        "instrument 1 wave 8: its sample start and end lie "
                        "outside the stored samples"),
              1u)
        << result.errors;
    EXPECT_EQ(linesWith(result.errors, "stored samples"), 1u) << result.errors;
    // FLAC's one note of the run, at the first looped wave.
    const std::size_t flacNotes = format.majorFormat == SF_FORMAT_FLAC ? 1 : 0;
    EXPECT_EQ(linesWith(result.errors, "instrument 1 wave 1: FLAC carries no loop"), flacNotes)
        << result.errors;
    EXPECT_EQ(linesWith(result.errors, "loop"), flacNotes) << result.errors;
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundFormatExport,
                         ::testing::Values(FormatCase{"wav", ".WAV", SF_FORMAT_WAV},
                                           FormatCase{"aiff", ".AIF", SF_FORMAT_AIFF},
                                           FormatCase{"flac", ".FLAC", SF_FORMAT_FLAC}),
                         [](const auto& info) { return std::string(info.param.name); });

// --list shows what the files get: the rate, the root key and the loop from the first sample
// played, empty where there is none.
TEST(SoundList, ShowsRateRootKeyAndLoopOfEveryWave) {
    const ExportedDisk disk;
    const auto result = runWavecopy({"--list", disk.root.pathOf("SOUNDS.IMG")});
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    std::map<std::pair<int, int>, std::vector<std::string>> listed;
    for (const std::string& line : split(result.output, '\n')) {
        const std::vector<std::string> fields = split(line, '\t');
        // Rows have 13 fields even where the last two are empty, so split has to keep trailing
        // empty fields. The heading row is passed over because stoi would throw on its text. The
        // wave number is field 3 here, but field 2 in the lines of an export.
        if (fields.size() == 13 && fields[1] != "instrument") {
            listed[{std::stoi(fields[1]), std::stoi(fields[3])}] = {fields.begin() + 9,
                                                                    fields.end()};
        }
    }
    for (const WaveCase& c : waveCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> expected = {
            std::to_string(c.rate), std::to_string(c.rootKey),
            c.loop ? std::to_string(c.loop->start) : "", c.loop ? std::to_string(c.loop->end) : ""};
        // The index operator yields an empty list for a wave that was not listed, so the
        // comparison fails under that wave's name instead of throwing.
        EXPECT_EQ(listed[std::pair(c.instrument, c.slot)], expected);
    }
    // The disk still holds the two odd rate codes and the extent that reaches too far; a listing
    // shows the values used and prints no note about them.
    EXPECT_EQ(result.errors, "");
}

// An image of the fixed layout records no rate: its files are at 33,333 Hz, of the whole stored
// region, and standard error says so once for the image however many waves it has.
TEST(SoundFormatExportOfFixedLayout, TakesTheStoredRegionAt33333HzWithOneNote) {
    ScratchDirectory root;
    const test::ImageBuilder image = batchtest::disk1();
    root.writeFile("DISK1.GKH", std::string(image.bytes().begin(), image.bytes().end()));
    root.makeDirectory("out");
    const auto result =
        runWavecopy({"--export", root.pathOf("out"), "--format=wav", root.pathOf("DISK1.GKH")});
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.errors,
              "wavecopy: " + root.pathOf("DISK1.GKH") +
                  ": not a real disk, so no sample rate is recorded: its waves are "
                  "taken as 33333 Hz\nwavecopy: 3 files written, 0 already there, 0 failed\n");
    const readback::LibsndfileView piano =
        readback::readWithLibsndfile(root.pathOf("out/PIANO C4.WAV"));
    EXPECT_EQ(piano.rate, 33333);
    std::vector<std::int16_t> words;
    for (const std::uint16_t word : batchtest::samplesFor(32, 1)) {
        words.push_back(static_cast<std::int16_t>(word));
    }
    EXPECT_EQ(piano.samples, words);
    ASSERT_TRUE(piano.instrument.has_value());
    EXPECT_EQ(piano.instrument->loop_count, 0);
}

// The TX16W's loop: format 49h, attack = the loop's start, repeat = its length, the body the
// played samples cut to 12 bits; a wave without a loop keeps C9h and today's lengths.
TEST(LoopedTxWaveExport, PutsEachWavesLoopIntoTheHeaderAndPlaysFromSampleStart) {
    const ExportedDisk disk;
    const auto result = disk.run({"--looped"});
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    const auto files = filesOf(result.output);
    for (const WaveCase& c : waveCases()) {
        SCOPED_TRACE(c.name);
        const std::string bytes = disk.root.readFile("out/" + files.at({c.instrument, c.slot}));
        // The header takes 32 bytes. The check guards the indexing below and also demands a body
        // that is not empty.
        ASSERT_GT(bytes.size(), 32u);
        const auto byte = [&bytes](std::size_t index) {
            // Plain char may be signed, and 0xC9 would then compare as a negative number.
            return static_cast<unsigned char>(bytes[index]);
        };
        // Reads a 17-bit length, low byte first, with its top bit in bit 0 of the third byte; the
        // other seven bits of that byte are masked off. For 300 the bytes are 0x2C, 0x01 and a
        // clear bit: 0x2C + 0x100 = 300.
        const auto length = [&byte](std::size_t at) {
            return byte(at) | byte(at + 1) << 8 | (byte(at + 2) & 1) << 16;
        };
        EXPECT_EQ(bytes.substr(0, 6), "LM8953");
        EXPECT_EQ(byte(23), 1);
        if (c.loop) {
            EXPECT_EQ(byte(22), 0x49);
            EXPECT_EQ(length(24), c.loop->start);
            // Wave 3 gives an attack of 200 and a repeat of 600 - 200 = 400. Wave 5 gives 400 and
            // 301, so an odd length must survive unrounded.
            EXPECT_EQ(length(27), c.loop->end - c.loop->start);
        } else {
            EXPECT_EQ(byte(22), 0xC9);
            EXPECT_EQ(length(24), static_cast<int>(c.count));
            EXPECT_EQ(length(27), 0);
        }
        // The body covers all the played samples, also those behind the loop's end: wave 1 has
        // attack and repeat of 300 + 600 = 900, yet its body holds 1,000.
        const Bytes body = reference::tx16wBody(played(disk.words.at({c.instrument, c.slot}), c));
        EXPECT_EQ(bytes.substr(32), std::string(body.begin(), body.end()));
    }
    // The TX16W file keeps no rate of the wave's: nothing to say of unknown ones.
    EXPECT_EQ(linesWith(result.errors, "sample-rate code"), 0u) << result.errors;
}

// The word OUT in the arguments stands for the output directory, whose path is known only once the
// test runs. The complaint leaves out the program's name and the closing hint, which the test
// adds.
struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string complaint;
};

class SoundOptionRefusal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SoundOptionRefusal, EndsWithUsageStatusAndWritesNothing) {
    ScratchDirectory root;
    root.makeDirectory("out");
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        if (argument == "OUT") {
            argument = root.pathOf("out");
        }
    }
    const auto result = runWavecopy(arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.errors, "wavecopy: " + GetParam().complaint +
                                 "\nTry 'wavecopy --help' for more information.\n");
    // A refusal must come before any output. No a.img is created here either, so the complaint has
    // to concern the options and not the image.
    EXPECT_TRUE(batchtest::entriesOf(root.pathOf("out")).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, SoundOptionRefusal,
    ::testing::Values(RefusedCase{"UnknownFormat",
                                  {"--export", "OUT", "--format", "mp3", "a.img"},
                                  "--format needs w99, wav, aiff, flac, sfz, sf2 or efe"},
                      RefusedCase{"FormatWithoutValue",
                                  {"--export", "OUT", "a.img", "--format"},
                                  "--format needs w99, wav, aiff, flac, sfz, sf2 or efe"},
                      RefusedCase{"RateNotOfTheTx16w",
                                  {"--export", "OUT", "--tx16w-rate=44", "a.img"},
                                  "--tx16w-rate needs 16, 33 or 50"},
                      RefusedCase{"LoopedIntoWav",
                                  {"--export", "OUT", "--format=wav", "--looped", "a.img"},
                                  "--looped goes with --format w99 only"},
                      RefusedCase{
                          "RateIntoFlac",
                          {"--export", "OUT", "--tx16w-rate", "50", "--format", "flac", "a.img"},
                          "--tx16w-rate goes with --format w99 only"},
                      RefusedCase{"FormatOfAListing",
                                  {"--list", "--format=wav", "a.img"},
                                  "--format goes with --export only, but for --format efe"},
                      RefusedCase{"LoopedWithAValue",
                                  {"--export", "OUT", "--looped=yes", "a.img"},
                                  "unknown option '--looped=yes'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wavecopy
