// The voice of the model in physical terms, from instrument files the tests' writer makes: the
// real instrument's two voices as formats.md H6 decodes them, the measured tables between their
// points, and what the instrument's kind decides (pan).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "disk/MemoryFile.h"
#include "image/ImageReader.h"
#include "image/InstrumentModelReader.h"
#include "image/VoiceTables.h"
#include "support/InstrumentBuilder.h"

namespace wavecopy {
namespace {

using test::InstrumentBuilder;
using test::WavesamplePlan;

InstrumentModel modelOf(const InstrumentBuilder& instrument) {
    const std::vector<unsigned char> bytes = instrument.bytes();
    ImageReader reader;
    reader.selectFile(std::make_unique<disk::MemoryFile>(bytes));
    return readInstrumentModel(reader, bytes.size());
}

TEST(WavesampleVoiceTest, TheRealInstrumentsTwoVoicesInTheMeasuredFigures) {
    const InstrumentModel model = modelOf(test::moogzartFigures());
    ASSERT_NE(model.wavesample(1), nullptr);
    ASSERT_NE(model.wavesample(2), nullptr);
    ASSERT_TRUE(model.wavesample(1)->voice && model.wavesample(2)->voice);

    // Wavesample 1: every level at 0 dB, T1-T4 of 0.229 s, a release of 0.115 s down by L5 -30
    // (30/127 of 71.7 dB) then 0.427 s to silence; the low-pass stages at 127 stand open.
    const WavesampleVoice& gate = *model.wavesample(1)->voice;
    EXPECT_DOUBLE_EQ(gate.amplitude.start.hard, 0);
    for (const EnvelopeSegment& segment : gate.amplitude.segments) {
        EXPECT_NEAR(segment.seconds, 0.229, 1e-9);
        EXPECT_DOUBLE_EQ(segment.level.soft, 0);
    }
    EXPECT_NEAR(gate.amplitude.releaseSeconds, 0.1148, 1e-9);
    EXPECT_NEAR(gate.amplitude.releaseFall, 30 * 71.7 / 127, 1e-9);
    EXPECT_NEAR(gate.amplitude.finalReleaseSeconds, 0.427, 1e-9);
    EXPECT_TRUE(gate.filter.lowPassOpen);
    EXPECT_DOUBLE_EQ(gate.volumeDb, 0);
    EXPECT_DOUBLE_EQ(gate.vibrato.depthCents, 0);

    // Wavesample 2: from L0 40 (-27 dB) over T1 30 (0.427 s) to 0 dB hard, -9.3 dB soft; four
    // poles at cutoff 60 (875 Hz each) meet at about 380 Hz, and envelope 2 (amount 45, its
    // attack T1 58) opens them; a 6.2 Hz LFO fading in over twice T 40.
    const WavesampleVoice& soft = *model.wavesample(2)->voice;
    EXPECT_NEAR(soft.amplitude.start.soft, -27.25, 1e-9);
    EXPECT_NEAR(soft.amplitude.segments[0].seconds, 0.427, 1e-9);
    EXPECT_NEAR(soft.amplitude.segments[0].level.soft, -9.3, 1e-9);
    EXPECT_DOUBLE_EQ(soft.amplitude.segments[0].level.hard, 0);
    EXPECT_NEAR(soft.amplitude.segments[0].level.at(64), -9.3 * 63 / 127, 1e-9);
    EXPECT_FALSE(soft.filter.lowPassOpen);
    EXPECT_EQ(soft.filter.lowPassPoles, 4);
    EXPECT_NEAR(soft.filter.lowPassHz, 875 * 0.435, 5);
    EXPECT_EQ(soft.filter.highPassPoles, 0);
    EXPECT_GT(soft.filter.envelopeCents, 3000);  // past cutoff 100, toward open
    EXPECT_NEAR(soft.filter.envelope.segments[0].seconds, 1.663 * std::pow(3305 / 1663.0, 0.8),
                1e-6);
    EXPECT_DOUBLE_EQ(soft.filter.envelope.segments[0].level.hard, 1);
    EXPECT_NEAR(soft.vibrato.rateHz, 6.2, 1e-9);
    EXPECT_NEAR(soft.vibrato.fadeInSeconds, 2 * 0.838, 1e-9);
}

// Between the measured points: times in their logarithm, levels in dB linearly, cutoffs in the
// logarithm of the corner; the ends hold.
TEST(WavesampleVoiceTest, TheTablesInterpolateBetweenTheirMeasuredPoints) {
    using namespace voiceTables;
    struct Case {
        double (*table)(double);
        double value;
        double expected;
    };
    const Case cases[] = {
        {envelopeSeconds, 0, 0.011},
        {envelopeSeconds, 25, std::sqrt(0.229 * 0.427)},
        {envelopeSeconds, 99, 49.366},
        {envelopeSeconds, 120, 49.366},
        {levelDb, 127, 0},
        {levelDb, 40, (-31.2 - 23.3) / 2},
        {levelDb, 0, -71.7},
        {lowPassStageHz, 60, 875},
        {lowPassStageHz, 65, std::sqrt(875.0 * 1538)},
        {highPassStageHz, 50, 148},
        {highPassStageHz, 0, 0},
        {lfoHz, 19, 1.0},
        {lfoHz, 40, 6.2},
    };
    for (const Case& test : cases) {
        EXPECT_NEAR(test.table(test.value), test.expected, 1e-6 * std::max(1.0, test.expected))
            << test.value;
    }
    EXPECT_TRUE(std::isinf(lowPassStageHz(110)));
}

// Volume and BOOST; pan signed on an EPS-16 PLUS (negative to the left), centred on an EPS, whose
// pan byte means something else; mode 0's second filter a high-pass stage.
TEST(WavesampleVoiceTest, VolumeBoostPanAndAHighPassStage) {
    for (const std::uint16_t id : {0xFFFF, 0x0000}) {
        InstrumentBuilder instrument("PANNED");
        WavesamplePlan wave;
        wave.samples = test::periodicTone(1000, 50);
        wave.volume = 99;
        wave.boost = 1;
        wave.pan = -64;
        wave.filterMode = 0;
        wave.filterCutoff1 = 150;
        wave.filterCutoff2 = 50;
        instrument.wavesample(1, wave).layer(1, test::LayerPlan{}.map(21, 108, 1)).modelId(id);
        const InstrumentModel model = modelOf(instrument);
        ASSERT_TRUE(model.wavesample(1) && model.wavesample(1)->voice);
        const WavesampleVoice& voice = *model.wavesample(1)->voice;
        EXPECT_NEAR(voice.volumeDb, -7.0 + 12, 1e-9);
        EXPECT_NEAR(voice.pan, id == 0 ? 0 : -64 / 127.0, 1e-9);
        EXPECT_TRUE(voice.filter.lowPassOpen);
        EXPECT_EQ(voice.filter.highPassPoles, 2);
        EXPECT_NEAR(voice.filter.highPassHz, 148, 1e-9);
        EXPECT_FALSE(model.wavesample(1)->filterOpen());
    }
}

}  // namespace
}  // namespace wavecopy
