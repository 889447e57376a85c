// --format sfz through the program: the .sfz files read by the tests' own SFZ reader (written
// from the SFZ documentation), their samples by libsndfile, held against the instrument the tests
// built: which files, which regions with which keys, velocities, triggers, tuning and loops, and
// the samples each region plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "BatchFixtures.h"
#include "support/HostScratch.h"
#include "support/InstrumentBuilder.h"
#include "support/SfzReading.h"
#include "support/SoundReadBack.h"

namespace wavecopy {
namespace {

using batchtest::runWavecopy;
using scratch::ScratchDirectory;
using test::LayerPlan;
using test::position;
using test::WavesamplePlan;

std::string asString(const std::vector<unsigned char>& bytes) {
    return {bytes.begin(), bytes.end()};
}

WavesamplePlan plan(const std::string& name, std::vector<std::int16_t> samples) {
    WavesamplePlan wave;
    wave.name = name;
    wave.start = position(0);
    wave.end = position(static_cast<std::uint32_t>(samples.size()));
    wave.samples = std::move(samples);
    return wave;
}

// Every loop mode, fractional loops, copies sharing their source's samples and one with a loop of
// its own, layers with velocity windows, gaps in a key map, a key-up layer with a delay, a layer
// without pitch tracking, and patch selects with a duplicate and absent layers.
test::InstrumentBuilder kit() {
    test::InstrumentBuilder kit("KIT");
    kit.keyRange(24, 100)
        .transpose(-2)
        .patchSelects(0x03, 0x0C, 0x43, 0x90)
        .keyDown(0xFB)
        .keyUp(0x04);
    kit.wavesample(1, plan("PLAIN", test::periodicTone(400, 20)));
    WavesamplePlan backward = plan("BACK", test::periodicTone(300, 25));
    backward.loopMode = 1;
    kit.wavesample(2, backward);
    WavesamplePlan looped = plan("LOOP", test::periodicTone(2000, 100.25));
    kit.wavesample(3, looped.loop(2, position(1000), position(1100, 128)));
    WavesamplePlan copy;
    copy.name = "LOOP COPY";
    copy.copyOf = 3;
    copy.loopMode = 2;
    copy.rootKey = 65;
    copy.fineTune = 5;
    copy.homeLayer = 2;
    kit.wavesample(4, copy);
    WavesamplePlan alternating = plan("TURNS", test::periodicTone(3000, 90));
    kit.wavesample(5, alternating.loop(3, position(1500, 128), position(1680, 64)));
    WavesamplePlan sustained = plan("HELD", test::periodicTone(3000, 60.5));
    kit.wavesample(6, sustained.loop(4, position(2000), position(2060, 256)));
    WavesamplePlan otherLoop;
    otherLoop.name = "LOOP OTHER";
    otherLoop.copyOf = 3;
    otherLoop.homeLayer = 5;
    otherLoop.start = position(0);
    otherLoop.end = position(2000);
    kit.wavesample(7, otherLoop.loop(2, position(500), position(901)));  // four periods
    kit.layer(1, LayerPlan{}.map(21, 47, 1).map(50, 59, 2).velocities(0, 63));
    kit.layer(2, LayerPlan{}.map(36, 72, 3).map(73, 96, 4).velocities(64, 127));
    LayerPlan release = LayerPlan{}.map(60, 108, 5);
    release.delayMs = 250;
    kit.layer(3, release);
    LayerPlan noPitch = LayerPlan{}.map(21, 108, 6);
    noPitch.pitchTable = 1;
    kit.layer(4, noPitch);
    kit.layer(5, LayerPlan{}.map(40, 80, 7));
    return kit;
}

// A region as the test expects it, with the wavesample whose samples it plays.
struct ExpectedRegion {
    std::string file;
    int lowKey, highKey, lowVelocity, highVelocity, keyCenter, tune;
    std::string trigger;
    double delay;
    int keyTrack;
    std::string loopMode;
    int wavesample;
};

const std::vector<ExpectedRegion> kitRegions = {
    {"KIT.SFZ", 24, 47, 1, 63, 60, 0, "attack", 0, 100, "no_loop", 1},
    {"KIT.SFZ", 50, 59, 1, 63, 60, 0, "attack", 0, 100, "no_loop", 2},
    {"KIT.SFZ", 36, 72, 64, 127, 60, 0, "attack", 0, 100, "loop_continuous", 3},
    {"KIT.SFZ", 73, 96, 64, 127, 65, 5, "attack", 0, 100, "loop_continuous", 4},
    {"KIT_OX.SFZ", 60, 100, 1, 127, 60, 0, "release", 0.25, 100, "loop_continuous", 5},
    {"KIT_OX.SFZ", 24, 100, 1, 127, 60, 0, "attack", 0, 0, "loop_sustain", 6},
    {"KIT_XX.SFZ", 40, 80, 1, 127, 60, 0, "attack", 0, 100, "loop_continuous", 7},
};

struct Export {
    ScratchDirectory root;
    testing::ProgramResult run;
    std::map<std::string, test::SfzFile> files;

    explicit Export(const test::InstrumentBuilder& instrument,
                    const std::vector<std::string>& options = {}) {
        root.writeFile("disk.img", asString(instrument.diskImage()));
        root.makeDirectory("out");
        std::vector<std::string> arguments = {"--export", root.pathOf("out"), "--format", "sfz"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(root.pathOf("disk.img"));
        run = runWavecopy(arguments);
        for (const std::string& name : batchtest::entriesOf(root.pathOf("out"))) {
            if (name.ends_with(".SFZ")) {
                files[name] = test::readSfz(root.readFile("out/" + name));
            }
        }
    }
    std::string path(const std::string& relative) const { return root.pathOf("out/" + relative); }
};

int largestStep(const std::vector<std::int16_t>& samples) {
    int largest = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    }
    return largest;
}

TEST(SfzExportTest, AFilePerPatchSelectWithARegionPerKeyRunOfEachLayer) {
    const Export kitExport(kit());
    ASSERT_EQ(kitExport.run.exitStatus, 0) << kitExport.run.errors;
    EXPECT_EQ(batchtest::entriesOf(kitExport.root.pathOf("out")),
              (std::set<std::string>{"KIT", "KIT.SFZ", "KIT_OX.SFZ", "KIT_XX.SFZ"}));
    std::map<std::string, std::size_t> seen;
    for (const auto& [name, file] : kitExport.files) {
        EXPECT_TRUE(file.problems.empty()) << name << ": " << file.problems.front();
    }
    for (const ExpectedRegion& expected : kitRegions) {
        SCOPED_TRACE(expected.file + ", wavesample " + std::to_string(expected.wavesample));
        const test::SfzFile& file = kitExport.files.at(expected.file);
        const std::size_t index = seen[expected.file]++;
        ASSERT_LT(index, file.regions.size());
        const test::SfzRegion& region = file.regions[index];
        EXPECT_EQ(region.number("lokey", 0), expected.lowKey);
        EXPECT_EQ(region.number("hikey", 127), expected.highKey);
        EXPECT_EQ(std::max(region.number("lovel", 0), 1.0), expected.lowVelocity);
        EXPECT_EQ(region.number("hivel", 127), expected.highVelocity);
        EXPECT_EQ(region.number("pitch_keycenter", 60), expected.keyCenter);
        EXPECT_EQ(region.number("tune", 0), expected.tune);
        EXPECT_EQ(region.number("transpose", 0), -2);
        EXPECT_EQ(region.text("trigger", "attack"), expected.trigger);
        EXPECT_EQ(region.number("delay", 0), expected.delay);
        EXPECT_EQ(region.number("pitch_keytrack", 100), expected.keyTrack);
        EXPECT_EQ(region.text("loop_mode"), expected.loopMode);
        EXPECT_TRUE(region.value("sample").has_value());
    }
    for (const auto& [name, count] : seen) {
        EXPECT_EQ(kitExport.files.at(name).regions.size(), count) << name;
    }
}

// The samples a region plays, through libsndfile: the wave's own at its rate, reversed for a
// backward wave; a fractional loop made whole passes of the EPS's loop, the samples before it
// the wave's own, its seam no larger a step than the wave's; the smpl chunk saying the same.
TEST(SfzExportTest, EachRegionPlaysTheWavesSamplesWithAWholeLoopAtTheEpsPitch) {
    const test::InstrumentBuilder instrument = kit();
    const Export kitExport(instrument);
    ASSERT_EQ(kitExport.run.exitStatus, 0) << kitExport.run.errors;
    const std::map<int, std::vector<std::int16_t>> data = {
        {1, test::periodicTone(400, 20)},      {2, test::periodicTone(300, 25)},
        {3, test::periodicTone(2000, 100.25)}, {4, test::periodicTone(2000, 100.25)},
        {5, test::periodicTone(3000, 90)},     {6, test::periodicTone(3000, 60.5)},
        {7, test::periodicTone(2000, 100.25)}};
    // The EPS's loop in 512ths of a sample, and how many of them one pass plays.
    const std::map<int, std::pair<std::uint32_t, std::uint32_t>> epsLoops = {
        {3, {position(1000), position(1100, 128)}},
        {4, {position(1000), position(1100, 128)}},
        {5, {position(1500, 128), position(1680, 64)}},
        {6, {position(2000), position(2060, 256)}},
        {7, {position(500), position(901)}}};
    std::map<int, std::string> samplePaths;
    std::map<std::string, std::size_t> seen;
    for (const ExpectedRegion& expected : kitRegions) {
        SCOPED_TRACE("wavesample " + std::to_string(expected.wavesample));
        const test::SfzRegion& region =
            kitExport.files.at(expected.file).regions.at(seen[expected.file]++);
        const std::string sample = region.text("sample");
        samplePaths[expected.wavesample] = sample;
        const readback::LibsndfileView wav = readback::readWithLibsndfile(kitExport.path(sample));
        ASSERT_TRUE(wav.opened) << sample;
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(wav.rate, 44643);
        const std::vector<std::int16_t>& own = data.at(expected.wavesample);
        if (expected.loopMode == "no_loop") {
            std::vector<std::int16_t> played = own;
            if (expected.wavesample == 2) {
                std::reverse(played.begin(), played.end());
            }
            EXPECT_EQ(wav.samples, played);
            continue;
        }
        const auto loopStart = static_cast<std::size_t>(region.number("loop_start", -1));
        const auto loopLast = static_cast<std::size_t>(region.number("loop_end", -1));
        ASSERT_LT(loopStart, loopLast);
        ASSERT_LT(loopLast, wav.samples.size());
        const auto [epsStart, epsEnd] = epsLoops.at(expected.wavesample);
        const std::uint64_t pass = (epsEnd - epsStart) * (expected.wavesample == 5 ? 2u : 1u);
        const std::uint64_t length = (loopLast - loopStart + 1) * 512;
        EXPECT_EQ(length % pass, 0u) << "a loop of " << (loopLast - loopStart + 1) << " samples";
        EXPECT_LE(length / pass, 512u);
        EXPECT_EQ(loopStart, (epsStart + 511) / 512);
        EXPECT_TRUE(std::equal(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(loopStart),
                               wav.samples.begin()));
        EXPECT_LE(std::abs(wav.samples[loopLast] - wav.samples[loopStart]), largestStep(own));
        if (epsStart % 512 == 0 && epsEnd % 512 == 0) {
            EXPECT_EQ(wav.samples, own);  // a whole loop is left as it is
        } else if (expected.loopMode == "loop_sustain") {
            EXPECT_GE(wav.samples.size() - loopLast - 1, own.size() - epsEnd / 512 - 1);
        } else {
            EXPECT_EQ(wav.samples.size(), loopLast + 1);
        }
        ASSERT_TRUE(wav.instrument.has_value());
        EXPECT_EQ(wav.instrument->basenote, 60);  // the root of the wavesample it is named after
        ASSERT_EQ(wav.instrument->loop_count, 1);
        EXPECT_EQ(wav.instrument->loops[0].start, loopStart);
        EXPECT_EQ(wav.instrument->loops[0].end, loopLast + 1);
    }
    // A copy left as its source plays the source's file; one with a loop of its own has its own.
    EXPECT_EQ(samplePaths[4], samplePaths[3]);
    EXPECT_NE(samplePaths[7], samplePaths[3]);
    std::set<std::string> distinct;
    for (const auto& [number, path] : samplePaths) {
        distinct.insert(path);
    }
    EXPECT_EQ(distinct.size(), 6u);
    EXPECT_EQ(batchtest::entriesOf(kitExport.path("KIT")).size(), 6u);
}

TEST(SfzExportTest, RunsAgainLeaveTheFilesAndJobsWriteTheSameBytes) {
    const test::InstrumentBuilder instrument = kit();
    const Export first(instrument, {"--instrument", "1"});
    ASSERT_EQ(first.run.exitStatus, 0) << first.run.errors;
    const std::vector<std::string> lines = batchtest::split(first.run.output, '\n');
    EXPECT_EQ(lines.size(), 10u) << first.run.output;  // 6 samples, 3 files, the last line end

    const auto again = runWavecopy(
        {"--export", first.root.pathOf("out"), "--format", "sfz", first.root.pathOf("disk.img")});
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_EQ(again.output, first.run.output);
    EXPECT_NE(again.errors.find("0 files written, 9 already there, 0 failed"), std::string::npos)
        << again.errors;

    const Export parallel(instrument, {"--jobs", "4"});
    ASSERT_EQ(parallel.run.exitStatus, 0) << parallel.run.errors;
    for (const std::string& line : lines) {
        if (line.empty()) {
            continue;
        }
        const std::string file = batchtest::split(line, '\t').back();
        EXPECT_EQ(parallel.root.readFile("out/" + file), first.root.readFile("out/" + file))
            << file;
    }
}

}  // namespace
}  // namespace wavecopy
