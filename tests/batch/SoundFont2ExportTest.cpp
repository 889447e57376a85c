// --format sf2 judged by FluidSynth: the program writes the SoundFont of an instrument built by
// the tests' writer, FluidSynth renders MIDI notes through it offline, and the pitch, loudness and
// timing of what it plays are measured on the rendered samples (read back by libsndfile). Pitches
// are held to 0.2 cents of what the EPS plays: the rate, the root key and the loop's length.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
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
#include "support/SoundReadBack.h"

namespace wavecopy {
namespace {

using scratch::ScratchDirectory;

constexpr int renderRate = 44100;
constexpr double epsRate = 625000.0 / 14;

double keyHz(double rootHz, int semitones) {
    return rootHz * std::pow(2.0, semitones / 12.0);
}

// A note of the MIDI file: from `at` seconds for `seconds`, on program `program`.
struct Note {
    int program = 0;
    int key = 60;
    int velocity = 100;
    double at = 0;
    double seconds = 2;
};

// FluidSynth's rendering of the notes through the font: the left channel at 44.1 kHz, no reverb,
// no chorus, as 16-bit words.
std::vector<std::int16_t> rendered(const ScratchDirectory& folder, const std::string& font,
                                   const std::vector<Note>& notes) {
    std::vector<test::HeldNote> held;
    for (const Note& note : notes) {
        held.push_back({note.at, note.at + note.seconds, note.key, note.velocity, note.program});
    }
    const std::vector<unsigned char> midi = test::midiFile(held);
    folder.writeFile("notes.mid", std::string(midi.begin(), midi.end()));
    const test::Rendering rendering =
        test::renderWithFluidSynth(font, folder.pathOf("notes.mid"), folder.pathOf("rendered.wav"));
    EXPECT_EQ(rendering.failure, "") << "fluidsynth failed on " << font;
    EXPECT_EQ(rendering.rate, renderRate);
    // Nothing of the font is warned about: only the drum channel, which no MIDI file here uses.
    EXPECT_EQ(test::fontWarnings(rendering), std::vector<std::string>{});
    std::vector<std::int16_t> left;
    for (const double sample : rendering.samples) {
        left.push_back(static_cast<std::int16_t>(std::lround(sample * 32768)));
    }
    return left;
}

// The samples of [from, from + seconds) of the rendering.
std::vector<double> stretch(const std::vector<std::int16_t>& samples, double from, double seconds) {
    const auto first = static_cast<std::size_t>(from * renderRate);
    const auto count = static_cast<std::size_t>(seconds * renderRate);
    std::vector<double> part;
    for (std::size_t i = first; i < std::min(samples.size(), first + count); ++i) {
        part.push_back(samples[i]);
    }
    return part;
}

double rms(const std::vector<double>& part) {
    double sum = 0;
    for (const double value : part) {
        sum += value * value;
    }
    return part.empty() ? 0 : std::sqrt(sum / static_cast<double>(part.size()));
}

// The stretch under a Hann window.
std::vector<double> windowed(const std::vector<double>& part) {
    std::vector<double> result(part.size());
    const double n = static_cast<double>(part.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
        result[i] =
            part[i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / n));
    }
    return result;
}

// The magnitude of the spectrum of windowed samples at `hz`, the phasor turned by one
// multiplication a sample and set right every 1,024.
double windowedMagnitudeAt(const std::vector<double>& samples, double hz) {
    const double step = 2 * std::numbers::pi * hz / renderRate;
    const std::complex<double> turn = std::polar(1.0, -step);
    std::complex<double> phasor = 1;
    std::complex<double> sum = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i % 1024 == 0) {
            phasor = std::polar(1.0, -step * static_cast<double>(i));
        }
        sum += samples[i] * phasor;
        phasor *= turn;
    }
    return std::abs(sum);
}

// The magnitude of the Hann-windowed stretch at `hz`.
double magnitudeAt(const std::vector<double>& part, double hz) {
    return windowedMagnitudeAt(windowed(part), hz);
}

// The frequencies of the strongest spectral peaks between lowHz and highHz, strongest first, each
// refined to a thousandth of a hertz: what the stretch sounds there.
std::vector<double> peaks(const std::vector<double>& unwindowed, double lowHz, double highHz,
                          std::size_t count = 1) {
    const std::vector<double> part = windowed(unwindowed);
    const double seconds = static_cast<double>(part.size()) / renderRate;
    const double grid = 0.25 / seconds;
    std::vector<double> magnitudes;
    for (double hz = lowHz; hz <= highHz; hz += grid) {
        magnitudes.push_back(windowedMagnitudeAt(part, hz));
    }
    std::vector<std::pair<double, double>> found;  // magnitude, hz
    for (std::size_t i = 1; i + 1 < magnitudes.size(); ++i) {
        if (magnitudes[i] > magnitudes[i - 1] && magnitudes[i] >= magnitudes[i + 1]) {
            double low = lowHz + grid * static_cast<double>(i - 1);
            double high = low + 2 * grid;
            while (high - low > 0.0005) {
                const double a = low + (high - low) / 3;
                const double b = high - (high - low) / 3;
                if (windowedMagnitudeAt(part, a) < windowedMagnitudeAt(part, b)) {
                    low = a;
                } else {
                    high = b;
                }
            }
            found.push_back({magnitudes[i], (low + high) / 2});
        }
    }
    std::sort(found.rbegin(), found.rend());
    std::vector<double> frequencies;
    for (std::size_t i = 0; i < std::min(count, found.size()); ++i) {
        frequencies.push_back(found[i].second);
    }
    return frequencies;
}

// The pitch of a steady note: its strongest peak within a semitone either side of `expectedHz`.
double pitchNear(const std::vector<double>& part, double expectedHz) {
    const std::vector<double> found = peaks(part, keyHz(expectedHz, -1), keyHz(expectedHz, 1));
    return found.empty() ? 0 : found.front();
}

// The export of the instrument as --format sf2 into the folder, with `more` options: the font's
// path.
std::string exported(const ScratchDirectory& folder, const std::string& image,
                     testing::ProgramResult* run = nullptr,
                     const std::vector<std::string>& more = {}) {
    folder.makeDirectory("out");
    std::vector<std::string> arguments{"--export", folder.pathOf("out"), "--format", "sf2"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.push_back(folder.pathOf(image));
    const testing::ProgramResult result = batchtest::runWavecopy(arguments);
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    if (run != nullptr) {
        *run = result;
    }
    const std::set<std::string> files = batchtest::entriesOf(folder.pathOf("out"));
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? "" : folder.pathOf("out/" + *files.begin());
}

std::string textOf(const std::vector<unsigned char>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The real instrument's figures in an EFE, its mapping alone: XO and XX play one copy each at fine
// tune 0, C4 at 261.63 Hz (one loop of 170.625 samples at 44,642.9 Hz); OO plays layers 1 and 5
// together, their fine tunes -1 and +2 cents apart; keys below the instrument's range sound
// nothing.
TEST(SoundFont2ExportTest, TheRealInstrumentPlaysItsPatchSelectsAtTheEpsPitch) {
    WAVECOPY_REQUIRE_TOOL("fluidsynth", "fluidsynth");
    ScratchDirectory folder;
    folder.writeFile("MOOGZART.EFE", textOf(test::moogzartFigures().efeFile()));
    testing::ProgramResult run;
    const std::string font = exported(folder, "MOOGZART.EFE", &run, {"--no-voice"});
    EXPECT_EQ(run.output, folder.pathOf("MOOGZART.EFE") + "\t1\t\tMOOGZART.SF2\n");

    const double loopHz = epsRate / 170.625;  // 261.643 Hz
    EXPECT_NEAR(loopHz, 261.63, 0.02);
    const std::vector<std::int16_t> played = rendered(folder, font,
                                                      {{2, 60, 100, 0.0, 3},
                                                       {3, 60, 100, 3.5, 3},
                                                       {0, 60, 100, 7.0, 21},
                                                       {1, 60, 100, 28.5, 3},
                                                       {2, 35, 100, 32.0, 1}});
    for (const double at : {0.0, 3.5}) {
        const double hz = pitchNear(stretch(played, at + 0.5, 2.4), loopHz);
        EXPECT_LT(std::abs(test::centsBetween(hz, loopHz)), 0.2)
            << "at " << at << " s: " << hz << " Hz";
    }

    // The seam: the sustained note steps no more from sample to sample than the wave does before
    // its loop (the first 82 ms).
    const auto largestStep = [](const std::vector<double>& part) {
        double largest = 0;
        for (std::size_t i = 1; i < part.size(); ++i) {
            largest = std::max(largest, std::abs(part[i] - part[i - 1]));
        }
        return largest;
    };
    EXPECT_LE(largestStep(stretch(played, 0.5, 2.4)),
              1.02 * largestStep(stretch(played, 0.01, 0.07)));

    // 20 seconds resolve the two layers' tones, 0.45 Hz apart.
    const std::vector<double> both = peaks(stretch(played, 7.5, 20), 260, 263.5, 2);
    ASSERT_EQ(both.size(), 2u);
    const double lower = std::min(both[0], both[1]);
    const double higher = std::max(both[0], both[1]);
    EXPECT_LT(std::abs(test::centsBetween(lower, loopHz) + 1), 0.2) << lower;
    EXPECT_LT(std::abs(test::centsBetween(higher, loopHz) - 2), 0.2) << higher;

    // OX: layer 1 at its root 60, layer 3's copy with root 53 a fifth above.
    const std::vector<double> ox = stretch(played, 29.0, 2.4);
    EXPECT_LT(std::abs(test::centsBetween(pitchNear(ox, loopHz), loopHz) + 1), 0.2);
    EXPECT_LT(std::abs(test::centsBetween(pitchNear(ox, keyHz(loopHz, 7)), keyHz(loopHz, 7))), 0.2);

    EXPECT_LT(rms(stretch(played, 32.1, 0.8)), 1.0);
    EXPECT_GT(rms(stretch(played, 0.5, 2)), 500.0);

    // The same bytes again: a run again leaves the file as it is.
    const testing::ProgramResult again =
        batchtest::runWavecopy({"--export", folder.pathOf("out"), "--format", "sf2", "--no-voice",
                                folder.pathOf("MOOGZART.EFE")});
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_NE(again.errors.find("0 files written, 1 already there, 0 failed"), std::string::npos)
        << again.errors;
}

// A wave of a cosine with `period` samples: symmetric about every crest, so a loop turning on
// crests plays on as the same tone.
std::vector<std::int16_t> cosine(std::size_t count, double period, double amplitude = 12000) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(std::lround(
            amplitude * std::cos(2 * std::numbers::pi * static_cast<double>(i) / period)));
    }
    return samples;
}

// Every loop mode with a fractional loop holds its pitch through a long note, at the root key and
// an octave either side; keys the map leaves out sound nothing; each velocity window sounds its
// own layer; a wave that plays backward starts with what it stores last.
TEST(SoundFont2ExportTest, KeysVelocitiesAndLoopModesPlayAtThePitchTheEpsPlays) {
    WAVECOPY_REQUIRE_TOOL("fluidsynth", "fluidsynth");
    constexpr double period = 100.375;  // 444.8 Hz at 44,642.9 Hz
    const double toneHz = epsRate / period;
    // Loops from crest to crest of the cosine, 10 and 30 periods in: forward, bidirectional, loop
    // and release.
    const std::uint32_t loopStart = test::position(1003, 384);  // 1003.75
    const std::uint32_t loopEnd = test::position(3011, 128);    // 3011.25
    const std::vector<std::uint8_t> modes{2, 3, 4};

    test::InstrumentBuilder instrument("LOOPS");
    test::LayerPlan soft;
    soft.velocities(0, 63);
    std::vector<int> roots;
    for (std::size_t i = 0; i < modes.size(); ++i) {
        test::WavesamplePlan wave;
        wave.name = "MODE " + std::to_string(modes[i]);
        wave.samples = cosine(4000, period);
        wave.rootKey = static_cast<std::uint8_t>(45 + i);
        wave.loop(modes[i], loopStart, loopEnd);
        const auto number = static_cast<std::uint8_t>(i + 1);
        instrument.wavesample(number, wave);
        for (const int key : {wave.rootKey - 12, wave.rootKey + 0, wave.rootKey + 12}) {
            soft.map(key, key, number);
        }
        roots.push_back(wave.rootKey);
    }
    // A loop of twenty periods and 1/512 of a sample at 12,500 Hz (rate code 50): unrolled it
    // would take 512 passes, a million samples, so it is resampled to a whole length instead.
    constexpr std::uint32_t longLoop = 20 * 51392 + 1;  // in 512ths: 2,007.502 samples
    const double longPeriod = longLoop / 512.0 / 20;
    test::WavesamplePlan resampled;
    resampled.name = "RESAMPLED";
    resampled.samples = cosine(4000, longPeriod);
    resampled.rateCode = 50;
    resampled.rootKey = 48;
    resampled.loop(2, loopStart, loopStart + longLoop);
    instrument.wavesample(6, resampled);
    soft.map(36, 36, 6).map(48, 48, 6).map(60, 60, 6);

    // The loud layer: on key 45 a tone a fifth above the soft one; on key 60 a wave played
    // backward, stored as the fifth's tone for its first half and the root's for its second.
    test::LayerPlan loud;
    loud.velocities(64, 127);
    test::WavesamplePlan fifth;
    fifth.samples = cosine(4000, period / 1.5);
    fifth.rootKey = 45;
    fifth.loop(2, loopStart, loopEnd);
    instrument.wavesample(4, fifth);
    test::WavesamplePlan backward;
    backward.samples = cosine(44000, period / 1.5);
    const std::vector<std::int16_t> second = cosine(22000, period);
    std::copy(second.begin(), second.end(), backward.samples.begin() + 22000);
    backward.rootKey = 60;
    backward.loopMode = 1;
    instrument.wavesample(5, backward);
    loud.map(45, 45, 4).map(60, 60, 5);
    instrument.layer(1, soft).layer(2, loud).patchSelects(0x03, 0, 0, 0);

    ScratchDirectory folder;
    folder.writeFile("LOOPS.IMG", textOf(instrument.diskImage()));
    const std::string font = exported(folder, "LOOPS.IMG");

    struct Heard {
        int key;
        double hz;
        double at;
    };
    std::vector<Heard> heard;
    std::vector<Note> notes;
    double at = 0;
    for (const int root : roots) {
        for (const int key : {root - 12, root, root + 12}) {
            notes.push_back({0, key, 40, at, 2.5});
            heard.push_back({key, keyHz(toneHz, key - root), at});
            at += 3;
        }
    }
    for (const int key : {36, 48, 60}) {
        notes.push_back({0, key, 40, at, 2.5});
        heard.push_back({key, keyHz(12500 / longPeriod, key - 48), at});
        at += 3;
    }
    notes.push_back({0, 40, 100, at, 1});          // a key no layer maps
    notes.push_back({0, 45, 100, at + 1.5, 2.5});  // the loud layer's fifth
    notes.push_back({0, 60, 100, at + 4.5, 1});    // the backward wave
    const std::vector<std::int16_t> played = rendered(folder, font, notes);

    for (std::size_t i = 0; i < heard.size(); ++i) {
        const double hz = pitchNear(stretch(played, heard[i].at + 0.3, 2.1), heard[i].hz);
        EXPECT_LT(std::abs(test::centsBetween(hz, heard[i].hz)), 0.2)
            << "wave " << i / 3 + 1 << ", key " << heard[i].key << ": " << hz << " Hz for "
            << heard[i].hz;
    }
    EXPECT_LT(rms(stretch(played, at + 0.1, 0.8)), 1.0);

    const std::vector<double> loudNote = stretch(played, at + 1.8, 2.1);
    EXPECT_LT(std::abs(test::centsBetween(pitchNear(loudNote, toneHz * 1.5), toneHz * 1.5)), 0.2);
    EXPECT_LT(magnitudeAt(loudNote, toneHz), magnitudeAt(loudNote, toneHz * 1.5) / 100);

    const std::vector<double> firstHeard = stretch(played, at + 4.55, 0.3);
    EXPECT_GT(magnitudeAt(firstHeard, toneHz), 100 * magnitudeAt(firstHeard, toneHz * 1.5));
}

// What SoundFont 2 cannot say is told once for the instrument and kept as close as it can be:
// a layer's delay as silence before its samples, a key-up layer as an instrument no preset plays;
// a layer without pitch plays its root's pitch on every key.
TEST(SoundFont2ExportTest, DelaysReleaseLayersAndLayersWithoutPitch) {
    WAVECOPY_REQUIRE_TOOL("fluidsynth", "fluidsynth");
    constexpr double period = 100.375;
    const double toneHz = epsRate / period;
    test::InstrumentBuilder instrument("DELAYED");
    test::WavesamplePlan wave;
    wave.samples = cosine(4000, period);
    wave.rootKey = 69;
    wave.loop(2, test::position(1003, 384), test::position(3011, 128));
    instrument.wavesample(1, wave);
    test::LayerPlan delayed;
    delayed.delayMs = 250;
    delayed.pitchTable = 1;
    instrument.layer(1, delayed.map(21, 108, 1));
    test::LayerPlan release;
    instrument.layer(2, release.map(21, 108, 1));
    instrument.patchSelects(0x03, 0, 0, 0).keyDown(0x01).keyUp(0x02);

    ScratchDirectory folder;
    folder.writeFile("DELAYED.IMG", textOf(instrument.diskImage()));
    testing::ProgramResult run;
    const std::string font = exported(folder, "DELAYED.IMG", &run);
    const std::string subject = "wavecopy: " + folder.pathOf("DELAYED.IMG") + ": instrument 1: ";
    EXPECT_EQ(run.errors,
              subject +
                  "layer 2 sounds when the key comes up, which SoundFont 2 cannot say: it is "
                  "written as an instrument no preset plays\n" +
                  subject +
                  "layer 1 starts 250 ms after its key, which SoundFont 2 cannot say: its "
                  "samples begin with that much silence\n"
                  "wavecopy: 1 file written, 0 already there, 0 failed\n");

    const std::vector<std::int16_t> played =
        rendered(folder, font, {{0, 81, 100, 0.0, 2}, {0, 57, 100, 2.5, 1}});
    EXPECT_LT(rms(stretch(played, 0.0, 0.24)), 1.0);
    EXPECT_GT(rms(stretch(played, 0.26, 0.2)), 500.0);
    // Key 81, an octave above the root, plays the root's pitch; the key's release sounds nothing.
    EXPECT_LT(std::abs(test::centsBetween(pitchNear(stretch(played, 0.5, 1.4), toneHz), toneHz)),
              0.2);
    EXPECT_LT(rms(stretch(played, 2.05, 0.4)), 1.0);
}

// Polyphone, another reader, opens the font of the real instrument's figures and turns it into
// SFZ (one file per preset): four presets, their layers' key ranges clipped to the instrument's
// 36-96 and their own root keys, and the one sample the five copies share.
TEST(SoundFont2ExportTest, PolyphoneReadsThePresetsLayersAndTheOneSharedSample) {
    WAVECOPY_REQUIRE_TOOL("polyphone", "polyphone");
    ScratchDirectory folder;
    folder.writeFile("MOOGZART.EFE", textOf(test::moogzartFigures().efeFile()));
    const std::string font = exported(folder, "MOOGZART.EFE");
    folder.makeDirectory("sfz");
    ASSERT_TRUE(readback::commandOutput("QT_QPA_PLATFORM=offscreen polyphone -3 -i '" + font +
                                        "' -d '" + folder.pathOf("sfz") + "' -o moog 2>&1")
                    .has_value());
    EXPECT_EQ(batchtest::entriesOf(folder.pathOf("sfz/moog")),
              (std::set<std::string>{"MOOGZART.sfz", "MOOGZART_OX.sfz", "MOOGZART_XO.sfz",
                                     "MOOGZART_XX.sfz", "samples"}));
    EXPECT_EQ(batchtest::entriesOf(folder.pathOf("sfz/moog/samples")).size(), 1u);
    const std::string ox = folder.readFile("sfz/moog/MOOGZART_OX.sfz");
    for (const char* opcode : {"lokey=36 hikey=96", "pitch_keycenter=60", "pitch_keycenter=53",
                               "loop_mode=loop_continuous"}) {
        EXPECT_NE(ox.find(opcode), std::string::npos) << opcode << " in\n" << ox;
    }
}

}  // namespace
}  // namespace wavecopy
