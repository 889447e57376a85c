// Loops made whole: each result written as a WAV with its loop by libsndfile, read back by
// libsndfile, and played as a sampler plays a whole loop (the loop repeated); its pitch, measured
// on that playing, within 0.2 cents of the pitch the EPS plays (rate and loop length), its seam no
// larger a step than the wave's own largest.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "export/LoopUnrolling.h"
#include "export/SoundFileEncoding.h"
#include "support/HostScratch.h"
#include "support/InstrumentBuilder.h"
#include "support/SoundReadBack.h"

namespace wavecopy {
namespace {

constexpr double epsRate = 625000.0 / 14;

std::vector<std::int16_t> sine(std::size_t count, double period, double amplitude = 12000) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(std::lround(
            amplitude * std::sin(2 * std::numbers::pi * static_cast<double>(i) / period)));
    }
    return samples;
}

ModelLoop loopOf(std::uint32_t start, std::uint32_t end) {
    return {{start}, {end}};
}

int largestStep(const std::vector<std::int16_t>& samples) {
    int largest = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    }
    return largest;
}

// What a user's tools see of the wave: libsndfile's reading of the WAV written with its loop.
struct ReadBack {
    int rate = 0;
    std::vector<std::int16_t> samples;
    std::size_t loopStart = 0;
    std::size_t loopEnd = 0;
};

ReadBack throughLibsndfile(const WholeLoopWave& wave) {
    WaveFacts facts;
    facts.rateHz = wave.rateHz;
    facts.rateKnown = true;
    facts.count = static_cast<std::int64_t>(wave.samples.size());
    facts.loop = WaveFacts::Loop{static_cast<std::int64_t>(wave.loopStart),
                                 static_cast<std::int64_t>(wave.loopEnd)};
    const std::vector<unsigned char> bytes = encodeSoundFile(SoundFormat::wav, wave.samples, facts);
    scratch::ScratchDirectory folder;
    folder.writeFile("loop.wav", std::string(bytes.begin(), bytes.end()));
    const readback::LibsndfileView view = readback::readWithLibsndfile(folder.pathOf("loop.wav"));
    ReadBack read;
    EXPECT_TRUE(view.opened);
    if (!view.opened || !view.instrument || view.instrument->loop_count != 1) {
        ADD_FAILURE() << "no loop read back";
        return read;
    }
    read.rate = view.rate;
    read.samples = view.samples;
    read.loopStart = view.instrument->loops[0].start;
    read.loopEnd = view.instrument->loops[0].end;
    return read;
}

// Two seconds of the wave as a sampler plays a whole forward loop: to the loop end, then the loop
// again and again.
std::vector<std::int16_t> sustained(const ReadBack& wave) {
    std::vector<std::int16_t> playing(wave.samples.begin(),
                                      wave.samples.begin() + static_cast<long>(wave.loopEnd));
    while (playing.size() < static_cast<std::size_t>(2 * wave.rate)) {
        playing.insert(playing.end(), wave.samples.begin() + static_cast<long>(wave.loopStart),
                       wave.samples.begin() + static_cast<long>(wave.loopEnd));
    }
    return playing;
}

// The frequency of a sine from its rising zero crossings (placed between samples) after `from`.
double measuredHz(const std::vector<std::int16_t>& playing, std::size_t from, int rate) {
    double first = -1;
    double last = -1;
    int cycles = -1;
    for (std::size_t i = from + 1; i < playing.size(); ++i) {
        if (playing[i - 1] < 0 && playing[i] >= 0) {
            const double at = static_cast<double>(i - 1) +
                              -playing[i - 1] / static_cast<double>(playing[i] - playing[i - 1]);
            first = first < 0 ? at : first;
            last = at;
            ++cycles;
        }
    }
    return cycles > 0 ? rate * cycles / (last - first) : 0;
}

double cents(double measured, double expected) {
    return 1200 * std::log2(measured / expected);
}

TEST(LoopUnrollingTest, TheRealInstrumentsLoopPlaysInTuneOnceUnrolled) {
    // One cycle per 170.625 samples, the loop 3,657.000 to 3,827.625: one cycle of C4.
    const std::vector<std::int16_t> samples = sine(3974, 170.625);
    const ModelLoop loop = loopOf(3657 * 512, 3827 * 512 + 320);
    const WholeLoopWave wave = wholeLoop(samples, epsRate, loop, LoopShape::forward, false);
    EXPECT_EQ(wave.passes, 8u);
    EXPECT_EQ(wave.loopStart, 3657u);
    EXPECT_EQ(wave.loopEnd, 3657u + 1365u);
    EXPECT_EQ(wave.samples.size(), wave.loopEnd);
    EXPECT_FALSE(wave.resampled);
    EXPECT_TRUE(std::equal(samples.begin(), samples.begin() + 3657, wave.samples.begin()));

    const ReadBack read = throughLibsndfile(wave);
    ASSERT_EQ(read.rate, 44643);
    ASSERT_EQ(read.loopStart, 3657u);
    ASSERT_EQ(read.loopEnd, 5022u);
    const std::vector<std::int16_t> playing = sustained(read);
    const double c4 = epsRate / 170.625;
    EXPECT_NEAR(c4, 261.63, 0.02);  // 0.11 cents above equal temperament
    EXPECT_LT(std::abs(cents(measuredHz(playing, 3657, read.rate), c4)), 0.2);
    EXPECT_LE(std::abs(read.samples[read.loopEnd - 1] - read.samples[read.loopStart]),
              largestStep(samples));

    // The measure tells the rounded loop from it: 171 samples play 3.8 cents flat.
    ReadBack rounded = read;
    rounded.samples.assign(samples.begin(), samples.end());
    rounded.loopEnd = 3828;
    EXPECT_LT(cents(measuredHz(sustained(rounded), 3657, read.rate), c4), -3.5);
}

TEST(LoopUnrollingTest, FractionsTakeTheFewestWholePasses) {
    struct Case {
        std::uint32_t start;
        std::uint32_t end;
        std::uint32_t passes;
        std::uint64_t loopStart;
    };
    const std::vector<Case> cases{
        {1000 * 512, 1100 * 512 + 256, 2, 1000},        // a half
        {1000 * 512 + 128, 1100 * 512 + 256, 4, 1001},  // start fractional as well
        {1000 * 512, 1100 * 512 + 1, 512, 1000},        // the 9th bit: the most passes
        {1000 * 512 + 300, 1101 * 512 + 300, 1, 1001},  // a whole length between fractions
    };
    for (const Case& c : cases) {
        const std::vector<std::int16_t> samples = sine(1200, 101.0 / 3);
        const WholeLoopWave wave =
            wholeLoop(samples, epsRate, loopOf(c.start, c.end), LoopShape::forward, false);
        EXPECT_EQ(wave.passes, c.passes) << c.end;
        EXPECT_EQ(wave.loopStart, c.loopStart) << c.end;
        EXPECT_EQ((wave.loopEnd - wave.loopStart) * 512,
                  std::uint64_t{c.passes} * (c.end - c.start))
            << c.end;
        EXPECT_LE(std::abs(wave.samples[wave.loopEnd - 1] - wave.samples[wave.loopStart]),
                  largestStep(samples))
            << c.end;
    }
}

TEST(LoopUnrollingTest, AWholeForwardLoopIsLeftAsItIs) {
    const std::vector<std::int16_t> samples = sine(500, 25);
    const WholeLoopWave wave =
        wholeLoop(samples, epsRate, loopOf(100 * 512, 400 * 512), LoopShape::forward, false);
    EXPECT_EQ(wave.samples, samples);
    EXPECT_EQ(wave.loopStart, 100u);
    EXPECT_EQ(wave.loopEnd, 400u);
    EXPECT_EQ(wave.passes, 1u);
    EXPECT_EQ(wave.rateHz, epsRate);
}

// The EPS's bidirectional loop, stepped sample by sample: forward to the loop end, turning there
// and at the loop start, each value between the two stored words around it.
std::vector<std::int16_t> alternatingPlayback(const std::vector<std::int16_t>& samples,
                                              std::int64_t start, std::int64_t end,
                                              std::size_t count) {
    std::vector<std::int16_t> played;
    std::int64_t position = 0;
    int direction = 1;
    while (played.size() < count) {
        const std::int64_t index = position / 512;
        const std::int64_t fraction = position % 512;
        const std::int64_t next = fraction == 0 ? 0 : samples[static_cast<std::size_t>(index + 1)];
        const std::int64_t weighed =
            samples[static_cast<std::size_t>(index)] * (512 - fraction) + next * fraction;
        played.push_back(static_cast<std::int16_t>(std::floor(weighed / 512.0 + 0.5)));
        position += 512 * direction;
        if (direction > 0 && position > end) {
            position = 2 * end - position;
            direction = -1;
        } else if (direction < 0 && position < start) {
            position = 2 * start - position;
            direction = 1;
        }
    }
    return played;
}

TEST(LoopUnrollingTest, ABidirectionalLoopBecomesOneForwardPass) {
    const std::vector<std::int16_t> samples = sine(600, 37.3);
    const std::int64_t start = 100 * 512 + 128;
    const std::int64_t end = 400 * 512 + 384;  // 300.5 samples: forward and back, 601
    const WholeLoopWave wave =
        wholeLoop(samples, epsRate, loopOf(start, end), LoopShape::alternating, true);
    EXPECT_EQ(wave.passes, 1u);
    EXPECT_EQ(wave.loopStart, 101u);
    EXPECT_EQ(wave.loopEnd, 101u + 601u);
    EXPECT_EQ(wave.samples.size(), wave.loopEnd);  // nothing plays behind it

    // Played as a forward loop, the wave is what the EPS plays, pass after pass.
    const ReadBack read = throughLibsndfile(wave);
    std::vector<std::int16_t> playing = sustained(read);
    playing.resize(5000);
    EXPECT_EQ(playing, alternatingPlayback(samples, start, end, playing.size()));
    EXPECT_LE(std::abs(wave.samples[wave.loopEnd - 1] - wave.samples[wave.loopStart]),
              largestStep(samples));

    const std::int64_t quarter = end + 128;  // 300.75: four passes of 601.5 make 2,406
    EXPECT_EQ(
        wholeLoop(samples, epsRate, loopOf(start, quarter), LoopShape::alternating, false).passes,
        2u);
}

TEST(LoopUnrollingTest, LoopAndReleaseKeepsTheTailBehindTheUnrolledLoop) {
    std::vector<std::int16_t> samples = sine(2000, 170.625);
    for (std::size_t i = 1500; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(samples[i] / 4);  // a release that fades
    }
    const ModelLoop loop = loopOf(1000 * 512, 1170 * 512 + 320);
    const WholeLoopWave held = wholeLoop(samples, epsRate, loop, LoopShape::forward, false);
    const WholeLoopWave released = wholeLoop(samples, epsRate, loop, LoopShape::forward, true);
    EXPECT_EQ(released.loopStart, held.loopStart);
    EXPECT_EQ(released.loopEnd, held.loopEnd);
    ASSERT_EQ(released.samples.size(), held.loopEnd + (2000 - 1000));
    EXPECT_TRUE(std::equal(held.samples.begin(), held.samples.end(), released.samples.begin()));
    // Behind the loop the wave goes on from the loop start, through the loop end to its end.
    EXPECT_TRUE(std::equal(samples.begin() + 1000, samples.end(),
                           released.samples.begin() + static_cast<long>(held.loopEnd)));
}

TEST(LoopUnrollingTest, ALoopTooLongToUnrollIsResampledToAWholeLength) {
    // 3,000 and 1/512 samples: 512 passes would make 1.5 million samples.
    const std::uint32_t length = 3000 * 512 + 1;
    const double cycle = length / 512.0 / 10;  // ten cycles to the loop
    const std::vector<std::int16_t> samples = sine(5000, cycle);
    const ModelLoop loop = loopOf(1000 * 512, 1000 * 512 + length);
    for (const bool tail : {false, true}) {
        const WholeLoopWave wave = wholeLoop(samples, epsRate, loop, LoopShape::forward, tail);
        EXPECT_TRUE(wave.resampled);
        EXPECT_EQ(wave.loopEnd - wave.loopStart, 3000u);
        EXPECT_NEAR(wave.rateHz, epsRate * 3000 / (length / 512.0), 1e-6);
        EXPECT_EQ(wave.samples.size() > wave.loopEnd, tail);

        const ReadBack read = throughLibsndfile(wave);
        ASSERT_EQ(read.loopEnd - read.loopStart, 3000u);
        const double expected = epsRate / cycle;
        EXPECT_LT(std::abs(cents(measuredHz(sustained(read), read.loopStart, read.rate), expected)),
                  0.2);
        EXPECT_LE(std::abs(wave.samples[wave.loopEnd - 1] - wave.samples[wave.loopStart]),
                  largestStep(samples));
    }
}

TEST(LoopUnrollingTest, SeamsOfLoopsEndingInsideTheLastSampleAndOfAToneWithHarmonics) {
    // The loop ends inside the last stored sample: what follows that sample is the loop's start.
    const std::vector<std::int16_t> samples = sine(1001, 100.125);
    const ModelLoop loop = loopOf(600 * 512, 1000 * 512 + 256);
    const WholeLoopWave wave = wholeLoop(samples, epsRate, loop, LoopShape::forward, false);
    EXPECT_EQ(wave.loopEnd - wave.loopStart, 801u);
    EXPECT_LE(std::abs(wave.samples[wave.loopEnd - 1] - wave.samples[wave.loopStart]),
              largestStep(samples));
    const std::vector<std::int16_t> tone = test::periodicTone(3974, 170.625);
    const WholeLoopWave moog =
        wholeLoop(tone, epsRate, loopOf(3657 * 512, 3827 * 512 + 320), LoopShape::forward, false);
    EXPECT_LE(std::abs(moog.samples[moog.loopEnd - 1] - moog.samples[moog.loopStart]),
              largestStep(tone));
}

}  // namespace
}  // namespace wavecopy
