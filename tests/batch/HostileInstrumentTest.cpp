// Damaged and hostile instruments as --format sf2 and sfz write them: every SoundFont is loaded and
// played by FluidSynth without a word of complaint, and read again by Polyphone, whose samples and
// loops are held to SoundFont 2.04's least sizes; every SFZ file has a region, every sample file
// frames; what cannot be written is told, and an instrument that sounds nothing fails.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "BatchFixtures.h"
#include "support/HostScratch.h"
#include "support/InstrumentBuilder.h"
#include "support/NeededTool.h"
#include "support/PlaybackPitch.h"
#include "support/SfzReading.h"
#include "support/SoundReadBack.h"

namespace wavecopy {
namespace {

using scratch::ScratchDirectory;

constexpr double epsRate = 625000.0 / 14;
constexpr double period = 100.375;  // 444.8 Hz at 44,642.9 Hz

std::vector<std::int16_t> cosine(std::size_t count, double samplesPerCycle) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(std::lround(
            12000 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / samplesPerCycle)));
    }
    return samples;
}

std::string textOf(const std::vector<unsigned char>& bytes) {
    return {bytes.begin(), bytes.end()};
}

test::WavesamplePlan tone(std::size_t count = 4000) {
    test::WavesamplePlan wave;
    wave.samples = cosine(count, period);
    wave.rootKey = 69;
    return wave;
}

// One layer playing wavesample 1 on every key.
test::InstrumentBuilder single(const std::string& name, const test::WavesamplePlan& wave) {
    test::InstrumentBuilder instrument(name);
    instrument.wavesample(1, wave).layer(1, test::LayerPlan{}.map(21, 108, 1));
    return instrument;
}

struct Export {
    testing::ProgramResult run;
    std::set<std::string> files;  // in out/
    std::string out;
};

// The export into a new folder of its own, out-FORMAT (and a number for a later one).
Export exportAs(const ScratchDirectory& folder, const std::string& image,
                const std::string& format) {
    std::string out = "out-" + format;
    for (int again = 2; access(folder.pathOf(out).c_str(), F_OK) == 0; ++again) {
        out = "out-" + format + std::to_string(again);
    }
    folder.makeDirectory(out);
    Export result{batchtest::runWavecopy(
                      {"--export", folder.pathOf(out), "--format", format, folder.pathOf(image)}),
                  {},
                  folder.pathOf(out)};
    result.files = batchtest::entriesOf(result.out);
    return result;
}

// FluidSynth plays the notes (key, seconds from, seconds long) on program 0 through the font:
// what it renders, having said nothing of the font.
test::Rendering played(const ScratchDirectory& folder, const std::string& font,
                       const std::vector<test::HeldNote>& notes) {
    const std::vector<unsigned char> midi = test::midiFile(notes);
    folder.writeFile("notes.mid", textOf(midi));
    test::Rendering rendering =
        test::renderWithFluidSynth(font, folder.pathOf("notes.mid"), folder.pathOf("played.wav"));
    EXPECT_EQ(rendering.failure, "") << font;
    EXPECT_EQ(test::fontWarnings(rendering), std::vector<std::string>{});
    return rendering;
}

double rmsOf(const test::Rendering& rendering, double from, double seconds) {
    const auto first = static_cast<std::size_t>(from * rendering.rate);
    const auto last = std::min(rendering.samples.size(),
                               first + static_cast<std::size_t>(seconds * rendering.rate));
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) {
        sum += rendering.samples[i] * rendering.samples[i];
    }
    return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0;
}

// Polyphone's reading of the font: each of its samples (as the WAV file it extracts, read by
// libsndfile) and the loop its regions give it. Every one is held to the format's least sizes.
void expectSoundFont204Sizes(const ScratchDirectory& folder, const std::string& font) {
    folder.makeDirectory("polyphone");
    ASSERT_TRUE(readback::commandOutput("QT_QPA_PLATFORM=offscreen polyphone -3 -i '" + font +
                                        "' -d '" + folder.pathOf("polyphone") + "' -o read 2>&1")
                    .has_value());
    const std::string read = folder.pathOf("polyphone/read");
    std::size_t regions = 0;
    for (const std::string& name : batchtest::entriesOf(read)) {
        if (name.size() < 4 || name.substr(name.size() - 4) != ".sfz") {
            continue;
        }
        const test::SfzFile sfz = test::readSfz(folder.readFile("polyphone/read/" + name));
        for (const test::SfzRegion& region : sfz.regions) {
            ++regions;
            std::string sample = region.text("sample");
            std::replace(sample.begin(), sample.end(), '\\', '/');
            const readback::LibsndfileView wav = readback::readWithLibsndfile(read + "/" + sample);
            ASSERT_TRUE(wav.opened) << sample;
            const auto points = static_cast<double>(wav.samples.size());
            EXPECT_GE(points, 48) << sample;
            if (region.text("loop_mode") != "loop_continuous" &&
                region.text("loop_mode") != "loop_sustain") {
                continue;
            }
            // SFZ's loop end is the loop's last point.
            const double start = region.number("loop_start", -1);
            const double end = region.number("loop_end", -1) + 1;
            EXPECT_GE(end - start, 32) << sample;
            EXPECT_GE(start, 8) << sample;
            EXPECT_GE(points - end, 8) << sample;
        }
    }
    EXPECT_GT(regions, 0u) << "Polyphone read no region of " << font;
}

// The loops and waves below the format's least sizes: a loop of 1/512 of a sample at the first
// sample (FluidSynth 2.3 crashed on the keys far above its root), a loop of a few samples that
// ends the wave, a wave of three samples. Each plays as a tone, without a word from FluidSynth.
TEST(HostileInstrumentTest, SamplesAndLoopsBelowTheFormatsLeastSizesAreMadeLongEnough) {
    WAVECOPY_REQUIRE_TOOL("fluidsynth", "fluidsynth");
    WAVECOPY_REQUIRE_TOOL("polyphone", "polyphone");
    struct Case {
        const char* name;
        std::size_t count;
        std::uint8_t mode;
        std::uint32_t loopStart;
        std::uint32_t loopEnd;
    };
    const std::vector<Case> cases{
        {"FIRST", 3976, 2, test::position(0), test::position(0, 1)},
        {"ENDING", 64, 4, test::position(60), test::position(64)},
        {"ALTERNATE", 64, 3, test::position(1), test::position(4, 256)},
        {"TINY", 3, 0, 0, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        test::WavesamplePlan wave = tone(each.count);
        if (each.mode != 0) {
            wave.loop(each.mode, each.loopStart, each.loopEnd);
        }
        ScratchDirectory folder;
        folder.writeFile("I.IMG", textOf(single(each.name, wave).diskImage()));
        const Export done = exportAs(folder, "I.IMG", "sf2");
        EXPECT_EQ(done.run.exitStatus, 0) << done.run.errors;
        ASSERT_EQ(done.files.size(), 1u);
        const std::string font = done.out + "/" + *done.files.begin();
        const test::Rendering heard = played(folder, font,
                                             {{0.0, 1.0, 84, 100, 0},
                                              {1.2, 2.2, 90, 100, 0},
                                              {2.4, 3.4, 96, 100, 0},
                                              {3.6, 4.6, 69, 100, 0}});
        EXPECT_FALSE(heard.samples.empty());
        expectSoundFont204Sizes(folder, font);
    }
}

// Key ranges, velocity windows and masks that leave nothing to play: no file is written, the
// reason is told and the instrument fails; a layer of an empty velocity window is left out and
// told while the others are written.
TEST(HostileInstrumentTest, AnInstrumentThatSoundsNothingIsNotWrittenAndFails) {
    struct Case {
        const char* name;
        std::uint8_t lowKey;
        std::uint8_t highKey;
        std::uint8_t velocityLow;
        std::uint8_t keyDown;
        std::uint8_t keyUp;
        const char* told;
    };
    const std::vector<Case> cases{
        {"TOPKEY", 255, 255, 0, 0xFF, 0,
         "layer 1 plays no wavesample on the keys 127 to 127, the instrument's key range: it "
         "sounds nothing"},
        {"NOKEY", 0, 0, 0, 0xFF, 0,
         "layer 1 plays no wavesample on the keys 0 to 0, the instrument's key range"},
        {"REVERSED", 96, 36, 0, 0xFF, 0,
         "layer 1 plays no wavesample on the keys 96 to 36, the instrument's key range"},
        {"VELOCITY", 21, 108, 127, 0xFF, 0,
         "layer 1 sounds at no velocity a key sends (127 to 0): it is left out"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        test::InstrumentBuilder instrument(each.name);
        instrument.wavesample(1, tone())
            .layer(1, test::LayerPlan{}.map(21, 108, 1).velocities(each.velocityLow, 0))
            .keyRange(each.lowKey, each.highKey)
            .keyDown(each.keyDown)
            .keyUp(each.keyUp);
        if (std::string(each.name) != "VELOCITY") {
            instrument.layer(1, test::LayerPlan{}.map(21, 108, 1));
        }
        ScratchDirectory folder;
        folder.writeFile("I.IMG", textOf(instrument.diskImage()));
        for (const char* format : {"sf2", "sfz"}) {
            const Export done = exportAs(folder, "I.IMG", format);
            EXPECT_EQ(done.run.exitStatus, 1) << format << ": " << done.run.errors;
            EXPECT_TRUE(done.files.empty()) << format;
            EXPECT_NE(done.run.errors.find(each.told), std::string::npos) << done.run.errors;
            EXPECT_NE(done.run.errors.find("instrument 1: no patch select sounds a layer: "
                                           "nothing to write\n"),
                      std::string::npos)
                << done.run.errors;
        }
    }
}

// Layers started only by a key coming up: SFZ says so (trigger=release), SoundFont 2 cannot, and
// a font without a preset is no font: it fails the instrument.
TEST(HostileInstrumentTest, KeyUpLayersAloneMakeNoSoundFontButAnSfzFile) {
    test::InstrumentBuilder instrument("RELEASE");
    instrument.wavesample(1, tone())
        .layer(1, test::LayerPlan{}.map(21, 108, 1))
        .keyDown(0)
        .keyUp(0x01);
    ScratchDirectory folder;
    folder.writeFile("I.IMG", textOf(instrument.diskImage()));
    const Export font = exportAs(folder, "I.IMG", "sf2");
    EXPECT_EQ(font.run.exitStatus, 1);
    EXPECT_TRUE(font.files.empty());
    EXPECT_NE(font.run.errors.find("instrument 1: it sounds only when a key comes up, which "
                                   "SoundFont 2 cannot say: no preset to write\n"),
              std::string::npos)
        << font.run.errors;

    const Export sfz = exportAs(folder, "I.IMG", "sfz");
    EXPECT_EQ(sfz.run.exitStatus, 0) << sfz.run.errors;
    const test::SfzFile file = test::readSfz(folder.readFile("out-sfz/RELEASE.SFZ"));
    ASSERT_EQ(file.regions.size(), 1u);
    EXPECT_EQ(file.regions[0].text("trigger"), "release");
}

// Fine tunes beyond +-99 cents are carried into semitones: FluidSynth plays the pitch the EPS
// does; a transpose beyond the coarse tune is held and told.
TEST(HostileInstrumentTest, TuningsBeyondTheFormatsRangesAreCarriedOrTold) {
    WAVECOPY_REQUIRE_TOOL("fluidsynth", "fluidsynth");
    const double toneHz = epsRate / period;
    for (const int cents : {127, -128, 100, -100}) {
        SCOPED_TRACE(cents);
        test::WavesamplePlan wave = tone();
        wave.fineTune = static_cast<std::int8_t>(cents);
        wave.loop(2, test::position(1003, 384), test::position(3011, 128));
        ScratchDirectory folder;
        folder.writeFile("I.IMG", textOf(single("TUNED", wave).diskImage()));
        const Export done = exportAs(folder, "I.IMG", "sf2");
        ASSERT_EQ(done.files.size(), 1u) << done.run.errors;
        const test::Rendering heard =
            played(folder, done.out + "/" + *done.files.begin(), {{0.0, 2.0, 69, 100, 0}});
        const double expected = toneHz * std::pow(2.0, cents / 1200.0);
        EXPECT_LT(
            std::abs(test::centsBetween(test::measuredPitch(heard, 0.3, 1.8, expected), expected)),
            0.5);

        const Export sfz = exportAs(folder, "I.IMG", "sfz");
        const test::SfzFile file = test::readSfz(folder.readFile("out-sfz/TUNED.SFZ"));
        ASSERT_EQ(file.regions.size(), 1u);
        const test::SfzRegion& region = file.regions[0];
        EXPECT_LE(std::abs(region.number("tune")), 99);
        EXPECT_EQ(100 * region.number("transpose") + region.number("tune"), cents);
    }

    test::WavesamplePlan sharp = tone();
    sharp.fineTune = -128;
    test::InstrumentBuilder high = single("HIGH", sharp);
    high.transpose(-128);
    ScratchDirectory folder;
    folder.writeFile("I.IMG", textOf(high.diskImage()));
    for (const auto& [format, widest] : {std::pair{"sf2", "120"}, std::pair{"sfz", "127"}}) {
        const Export done = exportAs(folder, "I.IMG", format);
        EXPECT_EQ(done.run.exitStatus, 0);
        EXPECT_NE(done.run.errors.find(std::string("wavesample 1 plays more than ") + widest +
                                       " semitones from its root key"),
                  std::string::npos)
            << done.run.errors;
        if (std::string(format) == "sf2") {
            ASSERT_EQ(done.files.size(), 1u) << done.run.errors;
            played(folder, done.out + "/" + *done.files.begin(), {{0.0, 1.0, 69, 100, 0}});
        }
    }
    const test::SfzFile file = test::readSfz(folder.readFile("out-sfz/HIGH.SFZ"));
    ASSERT_EQ(file.regions.size(), 1u);
    EXPECT_EQ(file.regions[0].number("transpose"), -127);
    EXPECT_EQ(file.regions[0].number("tune"), -28);
}

// A rate code the EPS does not write, a delay longer than it sets: told in both formats as the
// wave export tells them, the delay held to 5 seconds.
TEST(HostileInstrumentTest, UnknownRatesAndOverlongDelaysAreToldInEveryFormat) {
    WAVECOPY_REQUIRE_TOOL("fluidsynth", "fluidsynth");
    test::WavesamplePlan wave = tone();
    wave.rateCode = 200;
    test::InstrumentBuilder instrument("ODD");
    test::LayerPlan delayed;
    delayed.delayMs = 65535;
    instrument.wavesample(1, wave).layer(1, delayed.map(21, 108, 1));
    ScratchDirectory folder;
    folder.writeFile("I.IMG", textOf(instrument.diskImage()));
    for (const char* format : {"sf2", "sfz"}) {
        SCOPED_TRACE(format);
        const Export done = exportAs(folder, "I.IMG", format);
        EXPECT_EQ(done.run.exitStatus, 0) << done.run.errors;
        for (const char* told :
             {"instrument 1: wavesample 1: sample-rate code 200 lies outside 12 to 100: taken as "
              "33333 Hz\n",
              "instrument 1: layer 1: its delay of 65535 ms is longer than the EPS sets: taken as "
              "5000 ms\n"}) {
            EXPECT_NE(done.run.errors.find(told), std::string::npos) << done.run.errors;
        }
    }
    const std::string font = folder.pathOf("out-sf2/ODD.SF2");
    const test::Rendering heard = played(folder, font, {{0.0, 6.0, 69, 100, 0}});
    EXPECT_LT(rmsOf(heard, 0.0, 4.9), 1e-4);
    EXPECT_GT(rmsOf(heard, 5.02, 0.05), 0.01);
    const std::string sfz = folder.readFile("out-sfz/ODD.SFZ");
    EXPECT_NE(sfz.find("delay=5"), std::string::npos) << sfz;
}

// One judgement of each wavesample for every format: a header of no samples and copies (a circle
// of them, one claiming 16 MB of its own) hold no samples of their own: --list and the wave export
// write no wave of them, SFZ and SoundFont 2 play a copy's source; every format fails the circle
// as damage (below); no sample file of no frames is written.
TEST(HostileInstrumentTest, EmptyAndCircularWavesamplesAreJudgedAsTheWaveExportJudgesThem) {
    WAVECOPY_REQUIRE_TOOL("fluidsynth", "fluidsynth");
    test::InstrumentBuilder instrument("JUDGED");
    test::WavesamplePlan a;
    a.copyOf = 3;
    test::WavesamplePlan b;
    b.copyOf = 2;
    test::WavesamplePlan claiming;
    claiming.copyOf = 1;
    instrument.wavesample(1, tone()).wavesample(2, a).wavesample(3, b).wavesample(4, tone(0));
    instrument.wavesample(5, claiming);
    instrument.layer(1, test::LayerPlan{}
                            .map(21, 40, 1)
                            .map(41, 60, 2)
                            .map(61, 80, 3)
                            .map(81, 100, 4)
                            .map(101, 108, 5));
    std::vector<unsigned char> efe = instrument.efeFile();
    efe[512 + instrument.wavesampleOffset(5) + 2] = 0xFF;  // 16 MB and more
    ScratchDirectory folder;
    folder.writeFile("JUDGED.EFE", textOf(efe));
    const std::vector<batchtest::ListedWave> listed =
        batchtest::listedWaves({folder.pathOf("JUDGED.EFE")});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].wave(), "1");
    for (const char* format : {"sf2", "sfz"}) {
        SCOPED_TRACE(format);
        const Export done = exportAs(folder, "JUDGED.EFE", format);
        EXPECT_EQ(done.run.exitStatus, 1) << done.run.errors;
        for (const int circling : {2, 3}) {
            EXPECT_NE(done.run.errors.find("instrument 1 wave " + std::to_string(circling) +
                                           ": damaged instrument: the copies it follows lead "
                                           "round in a circle"),
                      std::string::npos)
                << done.run.errors;
        }
        EXPECT_NE(done.run.errors.find("wavesample 4: its header claims no samples"),
                  std::string::npos)
            << done.run.errors;
    }
    {
        // Key 30 plays wavesample 1, key 104 its copy; key 70 the circle, which sounds nothing.
        const test::Rendering heard =
            played(folder, folder.pathOf("out-sf2/JUDGED.SF2"),
                   {{0.0, 0.5, 30, 100, 0}, {1.0, 1.5, 70, 100, 0}, {2.0, 2.5, 104, 100, 0}});
        EXPECT_GT(rmsOf(heard, 0.0, 0.05), 0.01);
        EXPECT_LT(rmsOf(heard, 1.0, 0.5), 1e-4);
        EXPECT_GT(rmsOf(heard, 2.0, 0.05), 0.01);
    }
    // The SFZ export's one sample file, of wavesample 1 and its copy 5.
    const std::set<std::string> samples = batchtest::entriesOf(folder.pathOf("out-sfz/JUDGED"));
    ASSERT_EQ(samples.size(), 1u);
    const test::SfzFile sfz = test::readSfz(folder.readFile("out-sfz/JUDGED.SFZ"));
    ASSERT_EQ(sfz.regions.size(), 2u);
    EXPECT_EQ(sfz.regions[0].text("sample"), sfz.regions[1].text("sample"));
    const readback::LibsndfileView wav =
        readback::readWithLibsndfile(folder.pathOf("out-sfz/JUDGED/" + *samples.begin()));
    EXPECT_EQ(wav.samples.size(), 4000u);
}

// Copies that play nothing, judged once for every path: a circle of two, a copy of itself and a
// copy of a damaged wavesample are damage, each told in the same words by --list (a note), the wave
// formats and both instrument formats (failures; the rest written); a copy of a wavesample the
// instrument lacks is told and left out by every one alike.
TEST(HostileInstrumentTest, CopiesThatPlayNothingAreToldAlikeByEveryFormat) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> copies;  // wavesample, the one it copies
        bool damagedSource;                       // wavesample 2 claims 16 MB past the file
        std::vector<std::string> told;            // after "IMAGE: instrument 1"
        bool fails;
    };
    const std::string circle =
        ": damaged instrument: the copies it follows lead round in a circle, so it has no samples "
        "to play\n";
    const std::vector<Case> cases{
        {"CIRCLE", {{2, 3}, {3, 2}}, false, {" wave 2" + circle, " wave 3" + circle}, true},
        {"SELF", {{2, 2}}, false, {" wave 2" + circle}, true},
        {"DAMAGED",
         {{3, 2}},
         true,
         {" wave 2: its samples run to byte",
          " wave 3: it copies wavesample 2, which is damaged\n"},
         true},
        {"MISSING",
         {{2, 40}},
         false,
         {": wavesample 2 is a copy of wavesample 40, which holds no samples the instrument has: "
          "it is left out\n"},
         false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        test::InstrumentBuilder instrument(each.name);
        instrument.wavesample(1, tone());
        test::LayerPlan layer;
        layer.map(21, 40, 1);
        if (each.damagedSource) {
            instrument.wavesample(2, tone(1000));
            layer.map(41, 50, 2);
        }
        for (const auto& [number, source] : each.copies) {
            test::WavesamplePlan copy;
            copy.copyOf = static_cast<std::uint8_t>(source);
            instrument.wavesample(number, copy);
            layer.map(50 + 10 * number, 55 + 10 * number, static_cast<std::uint8_t>(number));
        }
        instrument.layer(1, layer);
        std::vector<unsigned char> efe = instrument.efeFile();
        if (each.damagedSource) {
            efe[512 + instrument.wavesampleOffset(2) + 2] = 0xFF;
        }
        ScratchDirectory folder;
        folder.writeFile("I.EFE", textOf(efe));
        const std::string subject = folder.pathOf("I.EFE") + ": instrument 1";
        const auto expectTold = [&](const testing::ProgramResult& run) {
            for (const std::string& told : each.told) {
                EXPECT_NE(run.errors.find(subject + told), std::string::npos) << run.errors;
            }
        };

        const testing::ProgramResult listed =
            batchtest::runWavecopy({"--list", folder.pathOf("I.EFE")});
        SCOPED_TRACE("list");
        EXPECT_EQ(listed.exitStatus, 0) << listed.errors;
        expectTold(listed);
        std::vector<std::string> waves;
        for (const std::string& line : batchtest::split(listed.output, '\n')) {
            const std::vector<std::string> fields = batchtest::split(line, '\t');
            if (fields.size() == 13 && fields[0] != "image") {
                waves.push_back(fields[3]);
            }
        }
        const std::vector<std::string> held =
            each.damagedSource ? std::vector<std::string>{"1", "2"} : std::vector<std::string>{"1"};
        EXPECT_EQ(waves, held);

        for (const std::string format : {"wav", "aiff", "flac", "w99", "sf2", "sfz"}) {
            SCOPED_TRACE(format);
            const Export done = exportAs(folder, "I.EFE", format);
            EXPECT_EQ(done.run.exitStatus, each.fails ? 1 : 0) << done.run.errors;
            expectTold(done.run);
            EXPECT_FALSE(done.files.empty()) << done.run.errors;
            if (format == "sf2" && !done.files.empty() &&
                scratch::missingTool("fluidsynth", "fluidsynth").empty()) {
                played(folder, done.out + "/" + *done.files.begin(), {{0.0, 1.0, 30, 100, 0}});
            }
            if (format == "sf2" || format == "sfz") {
                continue;
            }
            // Of the waves, only wavesample 1 holds samples the file has.
            EXPECT_EQ(done.files.size(), 1u) << done.run.errors;
            if (format != "w99") {
                EXPECT_EQ(readback::readWithLibsndfile(done.out + "/" + *done.files.begin())
                              .samples.size(),
                          4000u);
            }
        }
    }
}

// An EFE cut short names, in the instrument formats as in the wave export, each wave that lies
// past its end, and the waves it holds whole are written.
TEST(HostileInstrumentTest, ACutFileNamesEachWavePastItsEndAndWritesNoInstrumentWithoutThem) {
    test::InstrumentBuilder instrument("CUT");
    instrument.wavesample(1, tone(1000)).wavesample(2, tone(20000));
    instrument.layer(1, test::LayerPlan{}.map(21, 60, 1).map(61, 108, 2));
    std::vector<unsigned char> efe = instrument.efeFile();
    efe.resize(512 + instrument.wavesampleOffset(2) + 288 + 1000);
    ScratchDirectory folder;
    folder.writeFile("CUT.EFE", textOf(efe));
    const Export wav = exportAs(folder, "CUT.EFE", "wav");
    EXPECT_NE(wav.run.errors.find("CUT.EFE: instrument 1 wave 2: "), std::string::npos)
        << wav.run.errors;
    EXPECT_EQ(wav.files.size(), 1u) << wav.run.errors;
    for (const char* format : {"sf2", "sfz"}) {
        SCOPED_TRACE(format);
        const Export done = exportAs(folder, "CUT.EFE", format);
        EXPECT_EQ(done.run.exitStatus, 1) << done.run.errors;
        EXPECT_NE(done.run.errors.find("CUT.EFE: instrument 1 wave 2: "), std::string::npos)
            << done.run.errors;
        EXPECT_EQ(done.run.errors.find("wave 1: "), std::string::npos) << done.run.errors;
        EXPECT_NE(done.run.errors.find("CUT.EFE: instrument 1: not written without the waves "
                                       "past the end of its file\n"),
                  std::string::npos)
            << done.run.errors;
        // Half an instrument would sound otherwise than the EPS played it: none is written.
        EXPECT_TRUE(done.files.empty()) << done.run.errors;
    }
}

// The memory of a run does not grow with what its instruments claim: three instruments of twenty
// bidirectional waves on three layers delayed by about 5 seconds each (one claims 65) write more
// than 64 MB of SoundFonts, on one job within 100 MB of address space (the program, its libraries
// and its heap), on four jobs with a peak of memory below 64 MB. (Threads reserve address space of
// their own, so a limit of it measures no run of several jobs.)
TEST(HostileInstrumentTest, DelayedLayersOfManyWavesStayWithinTheRunsMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' own memory is no measure of the program's";
#endif
    WAVECOPY_REQUIRE_TOOL("prlimit", "util-linux");
    WAVECOPY_REQUIRE_TOOL("fluidsynth", "fluidsynth");
    ScratchDirectory folder;
    std::vector<std::string> images;
    for (int i = 0; i < 3; ++i) {
        test::InstrumentBuilder instrument("DELAY" + std::to_string(i));
        for (int number = 1; number <= 20; ++number) {
            test::WavesamplePlan wave = tone(2000);
            wave.loop(3, test::position(100, 7), test::position(1900, 301));
            instrument.wavesample(number, wave);
        }
        for (int slot = 1; slot <= 3; ++slot) {
            test::LayerPlan layer;
            layer.delayMs = static_cast<std::uint16_t>(slot == 1 ? 65535 : 5010 - 10 * slot);
            for (int number = 1; number <= 20; ++number) {
                layer.map(20 + 4 * number, 23 + 4 * number, static_cast<std::uint8_t>(number));
            }
            instrument.layer(slot, layer);
        }
        instrument.patchSelects(0x07, 0, 0, 0);
        const std::string name = "D" + std::to_string(i) + ".EFE";
        folder.writeFile(name, textOf(instrument.efeFile()));
        images.push_back(folder.pathOf(name));
    }
    const auto exportOn = [&](const std::string& jobs, std::vector<std::string> before) {
        folder.makeDirectory("out" + jobs);
        before.insert(before.end(),
                      {"--export", folder.pathOf("out" + jobs), "--format", "sf2", "--jobs", jobs});
        before.insert(before.end(), images.begin(), images.end());
        const std::string program = before.front();
        before.erase(before.begin());
        const testing::ProgramResult run = testing::runProgram(program, before, {}, "");
        EXPECT_EQ(run.exitStatus, 0) << jobs << " jobs: " << run.errors;
        std::uint64_t written = 0;
        for (const std::string& name : batchtest::entriesOf(folder.pathOf("out" + jobs))) {
            written += folder.readFile("out" + jobs + "/" + name).size();
        }
        EXPECT_GT(written, 64u << 20) << jobs << " jobs";
    };
    exportOn("1", {"/usr/bin/prlimit", "--as=100000000", WAVECOPY_BINARY});
    exportOn("4", {WAVECOPY_BINARY});
    // The same fonts, byte for byte, whatever the jobs.
    for (const std::string& name : batchtest::entriesOf(folder.pathOf("out1"))) {
        EXPECT_TRUE(folder.readFile("out1/" + name) == folder.readFile("out4/" + name)) << name;
    }
    EXPECT_EQ(batchtest::entriesOf(folder.pathOf("out1")),
              batchtest::entriesOf(folder.pathOf("out4")));

    // Before FluidSynth, whose memory would count too.
    rusage children{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    EXPECT_LT(children.ru_maxrss, 64 * 1024) << "peak kB";

    // After its layers' five seconds of silence (at the root key, where the silence lasts as
    // long as the delay), a note of each font sounds (the fonts of one job and of four are the
    // same, byte for byte).
    for (const char* font : {"DELAY0.SF2", "DELAY1.SF2", "DELAY2.SF2"}) {
        const test::Rendering heard =
            played(folder, folder.pathOf(std::string("out4/") + font), {{0.0, 5.5, 69, 100, 0}});
        EXPECT_LT(rmsOf(heard, 0.0, 4.9), 1e-4);
        EXPECT_GT(rmsOf(heard, 5.05, 0.1), 0.01);
    }
}

}  // namespace
}  // namespace wavecopy
