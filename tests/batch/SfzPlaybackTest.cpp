// --format sfz as a musician hears it: the .sfz turned into a SoundFont by Polyphone, played by
// FluidSynth, the pitch of each held note measured on the rendering. The goal: every loop within
// 0.2 cents of the pitch the EPS plays (its rate, root key and loop length), at the root key and
// an octave either side; silence where no layer maps the key; each velocity window its layer.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "BatchFixtures.h"
#include "support/HostScratch.h"
#include "support/InstrumentBuilder.h"
#include "support/NeededTool.h"
#include "support/PlaybackPitch.h"
#include "support/SfzReading.h"
#include "support/SoundReadBack.h"
#include "support/VoiceMeasures.h"

namespace wavecopy {
namespace {

using batchtest::runWavecopy;
using scratch::ScratchDirectory;
using test::expectNearEps;
using test::HeldNote;
using test::LayerPlan;
using test::position;
using test::WavesamplePlan;

constexpr double epsRate = 625000.0 / 14;  // rate code 14
constexpr double goalCents = 0.2;

double keyRatio(int key, int root) {
    return std::exp2((key - root) / 12.0);
}

// `count` samples of a cosine of `period` samples: its peaks fall on every multiple of the
// period, so that a loop turning there plays on as the same tone.
std::vector<std::int16_t> cosineTone(std::size_t count, double period) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t n = 0; n < count; ++n) {
        samples[n] = static_cast<std::int16_t>(
            std::lround(12000 * std::cos(2 * M_PI * static_cast<double>(n) / period)));
    }
    return samples;
}

class SfzPlaybackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WAVECOPY_REQUIRE_TOOL("polyphone", "polyphone");
        WAVECOPY_REQUIRE_TOOL("fluidsynth", "fluidsynth");
        root_.makeDirectory("out");
        root_.makeDirectory("fonts");
        root_.makeDirectory("runtime", 0700);
    }

    // The instrument exported as SFZ, from `image` (a disk image or an EFE file).
    void exportSfz(const std::string& image, const std::vector<unsigned char>& bytes) {
        root_.writeFile(image, std::string(bytes.begin(), bytes.end()));
        const auto run =
            runWavecopy({"--export", root_.pathOf("out"), "--format", "sfz", root_.pathOf(image)});
        ASSERT_EQ(run.exitStatus, 0) << run.errors;
    }

    // out/NAME.SFZ as a SoundFont by Polyphone, rendered playing `notes`.
    test::Rendering played(const std::string& sfz, const std::vector<HeldNote>& notes) {
        const std::string font = sfz.substr(0, sfz.find('.'));
        readback::commandOutput("XDG_RUNTIME_DIR='" + root_.pathOf("runtime") +
                                "' QT_QPA_PLATFORM=offscreen polyphone -1 -i '" +
                                root_.pathOf("out/" + sfz) + "' -d '" + root_.pathOf("fonts") +
                                "' -o '" + font + "' >/dev/null 2>&1");
        const std::string converted = root_.pathOf("fonts/" + font + ".sf2");
        if (!root_.exists("fonts/" + font + ".sf2")) {
            ADD_FAILURE() << "Polyphone made no SoundFont of " << sfz;
            return {};
        }
        const std::vector<unsigned char> midi = test::midiFile(notes);
        root_.writeFile(font + ".mid", std::string(midi.begin(), midi.end()));
        test::Rendering rendering = test::renderWithFluidSynth(
            converted, root_.pathOf(font + ".mid"), root_.pathOf(font + ".wav"));
        EXPECT_TRUE(rendering.failure.empty()) << rendering.failure;
        return rendering;
    }

    // The note's pitch held against the EPS's, told on standard output for the record.
    static void expectPitch(const test::Rendering& rendering, const HeldNote& note, double epsHz,
                            const std::string& what) {
        const double hz = test::measuredPitch(rendering, note.on + 0.5, note.off, epsHz);
        const double cents = test::centsBetween(hz, epsHz);
        std::cout << what << ", key " << note.key << ": " << hz << " Hz, the EPS " << epsHz
                  << " Hz, " << cents << " cents\n";
        EXPECT_LT(std::abs(cents), goalCents)
            << what << ", key " << note.key << ": " << hz << " Hz against " << epsHz << " Hz";
    }

    ScratchDirectory root_;
};

// The real instrument's figures (formats.md K1) in an EFE file: XO and XX are one layer each, a
// copy of the wave with fine tune 0 and root 60, its loop 3,657 to 3,827.625.
TEST_F(SfzPlaybackTest, TheRealInstrumentPlaysC4AndItsOctavesAtTheEpsPitch) {
    exportSfz("MOOGZART.EFE", test::moogzartFigures().efeFile());
    const double loopHz = epsRate / 170.625;  // one period a loop
    const std::vector<HeldNote> notes = {
        {0, 2, 48, 100}, {2.5, 4.5, 60, 100}, {5, 7, 72, 100}, {7.5, 8.5, 30, 100}};
    for (const std::string sfz : {"MOOGZART_XO.SFZ", "MOOGZART_XX.SFZ"}) {
        const test::Rendering rendering = played(sfz, notes);
        for (std::size_t i = 0; i < 3; ++i) {
            expectPitch(rendering, notes[i], loopHz * keyRatio(notes[i].key, 60), sfz);
        }
        // Key 30 lies below the instrument's key range (36 to 96).
        EXPECT_LT(test::peakBetween(rendering, 7.6, 8.5), 1e-4) << sfz;
    }
    // OO sounds layers 1 and 5, the same wave a few cents apart.
    const test::SfzFile oo = test::readSfz(root_.readFile("out/MOOGZART.SFZ"));
    ASSERT_EQ(oo.regions.size(), 2u);
    EXPECT_EQ(oo.regions[0].number("tune"), -1);
    EXPECT_EQ(oo.regions[1].number("tune"), 2);
    EXPECT_EQ(oo.regions[0].text("sample"), oo.regions[1].text("sample"));
}

// Two layers split by velocity: below 64 a loop that plays on after the key comes up, from 64 a
// bidirectional one; key 50 maps nothing. Both loops are fractional.
TEST_F(SfzPlaybackTest, FractionalLoopsOfEveryLoopingModeHoldTheirPitchInTheirVelocityWindow) {
    test::InstrumentBuilder held("HELD");
    WavesamplePlan sustained;
    sustained.name = "SUSTAINED";
    sustained.samples = test::periodicTone(4000, 150.375);
    sustained.start = position(0);
    sustained.end = position(4000);
    held.wavesample(1, sustained.loop(4, position(1203), position(1353, 192)));  // 8 to 9 periods
    WavesamplePlan turning;
    turning.name = "TURNING";
    turning.samples = cosineTone(4000, 96.25);
    turning.start = position(0);
    turning.end = position(4000);
    turning.homeLayer = 2;
    held.wavesample(2, turning.loop(3, position(962, 256), position(1925)));  // 10 to 20 periods
    held.layer(1, LayerPlan{}.map(21, 49, 1).map(51, 108, 1).velocities(0, 63));
    held.layer(2, LayerPlan{}.map(21, 49, 2).map(51, 108, 2).velocities(64, 127));
    held.patchSelects(0x03, 0, 0, 0);
    exportSfz("held.img", held.diskImage());

    const std::vector<HeldNote> notes = {
        {0, 2, 48, 40},    {2.5, 4.5, 60, 40},    {5, 7, 72, 40},   {7.5, 9.5, 48, 100},
        {10, 12, 60, 100}, {12.5, 14.5, 72, 100}, {15, 16, 50, 40}, {16.5, 17.5, 50, 100}};
    const test::Rendering rendering = played("HELD.SFZ", notes);
    for (std::size_t i = 0; i < 6; ++i) {
        const double period = notes[i].velocity < 64 ? 150.375 : 96.25;
        const double otherPeriod = notes[i].velocity < 64 ? 96.25 : 150.375;
        const double ratio = keyRatio(notes[i].key, 60);
        expectPitch(rendering, notes[i], epsRate / period * ratio,
                    notes[i].velocity < 64 ? "loop and release" : "bidirectional");
        // The other layer's tone is not there.
        const double from = notes[i].on + 0.5;
        EXPECT_LT(test::toneLevel(rendering, from, notes[i].off, epsRate / otherPeriod * ratio),
                  0.01 * test::toneLevel(rendering, from, notes[i].off, epsRate / period * ratio))
            << "velocity " << notes[i].velocity << ", key " << notes[i].key;
    }
    EXPECT_LT(test::peakBetween(rendering, 15.1, 17.5), 1e-4);
}

// The voice as Polyphone reads the opcodes and FluidSynth plays them, against the EPS's figures
// (formats.md H6) for the instrument's values: the attack T1 30 (0.427 s) to its peak, the
// sustain at level 64 (-15.8 dB), the release T5 30 over the whole 71.7 dB, volume 99 (-7 dB),
// two low-pass poles at cutoff 60 (875 Hz each, together 563 Hz) against the wave played open,
// and the LFO at speed 40 (6.2 Hz) with 8 units to pitch at full depth (50 cents); pan -127 to
// the left. Polyphone reads no amp_velcurve_N, so the velocity levels are held to the opcodes
// alone.
TEST_F(SfzPlaybackTest, TheVoiceSoundsAsTheEpsFigures) {
    exportSfz("VOICES.IMG", test::voiceFigures().diskImage());
    std::vector<HeldNote> notes = test::voiceFigureNotes();
    notes.insert(notes.end(), {{15.5, 16.5, 74, 127}, {17.0, 18.0, 76, 127}});
    const test::Rendering rendering = played("VOICES.SFZ", notes);
    ASSERT_FALSE(rendering.samples.empty());
    const std::vector<double>& samples = rendering.samples;
    const double rate = rendering.rate;
    test::expectVoiceAsTheEps(samples, rate);

    // Pan -127 to the left: the left channel above the centred tone's; +127 away from it.
    const double centred = test::levelDbAt(samples, rate, 3.8);
    EXPECT_GT(test::levelDbAt(samples, rate, 16.3) - centred, 2.5);
    EXPECT_LT(test::levelDbAt(samples, rate, 17.8) - centred, -40);

    const test::SfzFile sfz = test::readSfz(root_.readFile("out/VOICES.SFZ"));
    ASSERT_EQ(sfz.regions.size(), 11u);
    EXPECT_EQ(sfz.regions[0].text("amp_veltrack"), "0");
    EXPECT_NEAR(sfz.regions[1].number("amp_velcurve_1"), std::pow(10, -15.8 * 126 / 127 / 20),
                1e-4);
    EXPECT_EQ(sfz.regions[1].text("amp_velcurve_127"), "1");
}

// The real instrument's figures through Polyphone: wavesample 2 (XO) through its filter at about
// 380 Hz that envelope 2 opens (the 785 Hz partial held back at first, as the wave has it once
// open); wavesample 1 and its copy 5 (OO), an organ-like gate, released by L5 -30 in T5 10, then
// to silence in T6 30.
TEST_F(SfzPlaybackTest, TheRealInstrumentsFilterEnvelopeAndRelease) {
    exportSfz("MOOGZART.EFE", test::moogzartFigures().efeFile());
    const test::Rendering xo = played("MOOGZART_XO.SFZ", {{0.0, 4.0, 60, 127}});
    ASSERT_FALSE(xo.samples.empty());
    test::expectFilterOpensToTheWave(xo.samples, xo.rate);

    const test::Rendering oo = played("MOOGZART.SFZ", {{0.0, 1.0, 60, 100}});
    ASSERT_FALSE(oo.samples.empty());
    expectNearEps(test::timeToFall(oo.samples, oo.rate, 1.0, 30), test::gateFall30Seconds(), 0.15,
                  "gate release, 30 dB");
}

}  // namespace
}  // namespace wavecopy
