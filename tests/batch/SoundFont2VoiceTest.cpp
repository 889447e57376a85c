// The voice in --format sf2 as FluidSynth plays it: the attack, the sustain level and the
// release, the levels at a soft and a hard velocity, the volume, the corner of the filter against
// the same wave played open and the vibrato's rate and depth, each measured on the rendering and
// held against the EPS's own figures for the instrument's values (formats.md H6).

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "BatchFixtures.h"
#include "support/HostScratch.h"
#include "support/InstrumentBuilder.h"
#include "support/NeededTool.h"
#include "support/PlaybackPitch.h"
#include "support/VoiceMeasures.h"

namespace wavecopy {
namespace {

using scratch::ScratchDirectory;
using test::epsLevel64Db;
using test::expectNearEps;
using test::HeldNote;
using test::stretchOf;

// The font of `image` exported with `more` options, rendered playing `notes`.
std::vector<double> played(const ScratchDirectory& folder, const std::string& image,
                           const std::vector<unsigned char>& bytes,
                           const std::vector<HeldNote>& notes,
                           const std::vector<std::string>& more = {}) {
    folder.writeFile(image, std::string(bytes.begin(), bytes.end()));
    folder.makeDirectory("out");
    std::vector<std::string> arguments{"--export", folder.pathOf("out"), "--format", "sf2"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.push_back(folder.pathOf(image));
    const auto run = batchtest::runWavecopy(arguments);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    const std::set<std::string> files = batchtest::entriesOf(folder.pathOf("out"));
    if (files.size() != 1) {
        ADD_FAILURE() << "no font written";
        return {};
    }
    const std::vector<unsigned char> midi = test::midiFile(notes);
    folder.writeFile("notes.mid", std::string(midi.begin(), midi.end()));
    const test::Rendering rendering =
        test::renderWithFluidSynth(folder.pathOf("out/" + *files.begin()),
                                   folder.pathOf("notes.mid"), folder.pathOf("rendered.wav"));
    EXPECT_EQ(rendering.failure, "");
    EXPECT_EQ(test::fontWarnings(rendering), std::vector<std::string>{});
    return rendering.samples;
}

TEST(SoundFont2VoiceTest, EnvelopeVelocityVolumeFilterAndVibratoSoundAsTheEpsFigures) {
    WAVECOPY_REQUIRE_TOOL("fluidsynth", "fluidsynth");
    ScratchDirectory folder;
    std::vector<HeldNote> notes = test::voiceFigureNotes();
    notes.insert(notes.end(), {{4.5, 5.5, 62, 1},
                               {15.5, 17.0, 72, 127},
                               {17.5, 20.0, 72, 1},
                               {20.5, 21.5, 74, 127},
                               {22.0, 23.0, 76, 127},
                               {23.5, 25.5, 78, 127},
                               {26.0, 28.0, 80, 127}});
    const std::vector<double> samples =
        played(folder, "VOICES.IMG", test::voiceFigures().diskImage(), notes);
    ASSERT_FALSE(samples.empty());
    constexpr double rate = 44100;
    test::expectVoiceAsTheEps(samples, rate);

    // Soft level 64 against hard 127: at velocity 1 all but 1/127 of the way to the soft level.
    const double hard = test::levelDbAt(samples, rate, 3.8);
    expectNearEps(test::levelDbAt(samples, rate, 5.3) - hard, epsLevel64Db * 126 / 127, 0.06,
                  "velocity 1 against 127");

    // Key tracking 64 moves the cutoff a step a key: an octave up, cutoff 72 (1,727 Hz a stage).
    const double tracked =
        test::cornerHz(stretchOf(samples, rate, 24.0, 1.4), stretchOf(samples, rate, 26.5, 1.4),
                       rate, 0, 1.4, 2 * test::voiceSawHz);
    expectNearEps(tracked, 1538 * std::pow(2711 / 1538.0, 0.2) * 0.6436, 0.04,
                  "filter corner an octave up, Hz");

    // Attack-time velocity 20 shortens T1 50 by velocity x 20 / 128 steps: to T 30.2 at 127,
    // T 49.8 at 1; the level within half a dB of its top by then.
    expectNearEps(test::timeToRise(samples, rate, 15.5, 16.9, 0.5),
                  0.427 * std::pow(0.838 / 0.427, (50 - 127 * 20 / 128.0 - 30) / 10), 0.1,
                  "attack at velocity 127");
    expectNearEps(test::timeToRise(samples, rate, 17.5, 19.9, 0.5),
                  0.838 * std::pow(1.663 / 0.838, (50 - 20 / 128.0 - 40) / 10), 0.1,
                  "attack at velocity 1");

    // Pan -127 all to the left (the left channel 3 dB above the centred tone's), +127 away from
    // it: negative to the left, as the sampler's panel shows it.
    const double left = test::levelDbAt(samples, rate, 21.3) - hard;
    std::cout << "pan -127, left channel: " << left << " dB against the centre\n";
    EXPECT_GT(left, 2.5);
    EXPECT_LT(test::levelDbAt(samples, rate, 22.8) - hard, -40);
}

// The real instrument's figures: wavesample 2 (XO) a soft level 9.3 dB below its hard one and a
// filter at about 380 Hz that envelope 2 opens (its third partial, 785 Hz, held back at first, as
// the wave has it once open; SoundFont 2's modulation attack is convex, so it opens sooner than
// the EPS's); wavesample 1 and its copy 5 (OO), an organ-like gate, released by L5 -30 in T5 10,
// then to silence in T6 30.
TEST(SoundFont2VoiceTest, TheRealInstrumentsVoices) {
    WAVECOPY_REQUIRE_TOOL("fluidsynth", "fluidsynth");
    ScratchDirectory folder;
    const std::vector<double> samples =
        played(folder, "MOOGZART.EFE", test::moogzartFigures().efeFile(),
               {{0.0, 4.0, 60, 127, 2}, {4.5, 8.5, 60, 1, 2}, {9.0, 10.0, 60, 100, 0}});
    ASSERT_FALSE(samples.empty());
    constexpr double rate = 44100;
    for (const double at : {0.6, 1.5, 3.5}) {
        expectNearEps(test::levelDbAt(samples, rate, 4.5 + at) - test::levelDbAt(samples, rate, at),
                      -9.3 * 126 / 127, 0.08, "velocity 1 against 127 at " + std::to_string(at));
    }
    test::expectFilterOpensToTheWave(samples, rate);

    expectNearEps(test::timeToFall(samples, rate, 10.0, 30), test::gateFall30Seconds(), 0.15,
                  "gate release, 30 dB");
}

// What a format cannot say of a voice is told once for the instrument: a filter's high-pass
// stage, an envelope in FINISH mode.
TEST(SoundFont2VoiceTest, WhatTheFormatsCannotSayOfTheVoiceIsTold) {
    test::InstrumentBuilder instrument("UNSAID");
    for (std::uint8_t number = 1; number <= 2; ++number) {
        test::WavesamplePlan wave;
        wave.samples = test::periodicTone(4000, 100.375);
        wave.rootKey = static_cast<std::uint8_t>(59 + number);
        wave.filterMode = 0;
        wave.filterCutoff2 = 50;  // the high-pass stage at 148 Hz
        wave.amplitudeEnvelope.mode = 1;
        instrument.wavesample(number, wave);
    }
    instrument.layer(1, test::LayerPlan{}.map(60, 60, 1).map(61, 61, 2));
    ScratchDirectory folder;
    const std::vector<unsigned char> image = instrument.diskImage();
    folder.writeFile("UNSAID.IMG", std::string(image.begin(), image.end()));
    for (const auto& [format, name] : {std::pair{"sf2", "SoundFont 2"}, std::pair{"sfz", "SFZ"}}) {
        folder.makeDirectory(format);
        const auto run = batchtest::runWavecopy(
            {"--export", folder.pathOf(format), "--format", format, folder.pathOf("UNSAID.IMG")});
        EXPECT_EQ(run.exitStatus, 0);
        const std::string subject =
            "wavecopy: " + folder.pathOf("UNSAID.IMG") + ": instrument 1: wavesamples 1 and 2: ";
        for (const std::string& said : {subject + "the high-pass stage of the filter, which " +
                                            name + " cannot say beside its low-pass, is left out\n",
                                        subject + "the envelope's FINISH or REPEAT mode, which " +
                                            name + " cannot say, is played as NORMAL\n"}) {
            EXPECT_NE(run.errors.find(said), std::string::npos) << run.errors;
        }
    }
    // What it leaves out leaves a font FluidSynth loads without a word.
    WAVECOPY_REQUIRE_TOOL("fluidsynth", "fluidsynth");
    EXPECT_FALSE(played(folder, "UNSAID.IMG", image, {{0.0, 1.0, 60, 127}}).empty());
}

// A closed filter is told only where the voice, and with it the filter, is left out.
TEST(SoundFont2VoiceTest, AClosedFilterIsToldWhenTheVoiceIsLeftOut) {
    ScratchDirectory folder;
    const std::vector<unsigned char> image = test::voiceFigures().diskImage();
    folder.writeFile("VOICES.IMG", std::string(image.begin(), image.end()));
    const std::string note = "wavecopy: " + folder.pathOf("VOICES.IMG") +
                             ": instrument 1: a wavesample's filter is not left open: with the "
                             "voice left out, it is written unfiltered\n";
    for (const char* format : {"sf2", "sfz"}) {
        for (const bool voice : {true, false}) {
            SCOPED_TRACE(std::string(format) + (voice ? "" : " --no-voice"));
            const std::string out = std::string(format) + (voice ? "-voice" : "-mapping");
            folder.makeDirectory(out);
            std::vector<std::string> arguments{"--export", folder.pathOf(out), "--format", format};
            if (!voice) {
                arguments.push_back("--no-voice");
            }
            arguments.push_back(folder.pathOf("VOICES.IMG"));
            const auto run = batchtest::runWavecopy(arguments);
            EXPECT_EQ(run.exitStatus, 0) << run.errors;
            EXPECT_EQ(run.errors.find(note) == std::string::npos, voice) << run.errors;
        }
    }
}

// --no-voice writes the mapping alone: the players' own envelope (full at once, a release of a
// millisecond), no vibrato.
TEST(SoundFont2VoiceTest, WithoutTheVoiceTheMappingAlone) {
    WAVECOPY_REQUIRE_TOOL("fluidsynth", "fluidsynth");
    ScratchDirectory folder;
    const std::vector<double> samples =
        played(folder, "VOICES.IMG", test::voiceFigures().diskImage(),
               {{0.0, 1.0, 60, 127}, {1.5, 3.5, 70, 127}}, {"--no-voice"});
    ASSERT_FALSE(samples.empty());
    constexpr double rate = 44100;
    EXPECT_NEAR(test::levelDbAt(samples, rate, 0.02), test::levelDbAt(samples, rate, 0.9), 0.5);
    EXPECT_LT(test::timeToFall(samples, rate, 1.0, 30), 0.03);
    // A cycle measured alone wavers by a few cents; the vibrato swings 50 either side.
    EXPECT_LT(test::measuredVibrato(samples, rate, 2.0, 3.4, test::voiceToneHz).depthCents, 5);
}

}  // namespace
}  // namespace wavecopy
