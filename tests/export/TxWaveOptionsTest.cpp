// The TX16W options: a wave resampled to one of the machine's rates keeps its pitch, as SoX reads
// the file back, with the rate code, the rate hint and the loop to match; a loop the 17-bit
// lengths cannot hold is left out.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "export/TxWaveOptions.h"
#include "image/WaveFacts.h"
#include "support/HostScratch.h"
#include "support/NeededTool.h"
#include "support/SoundReadBack.h"

namespace wavecopy {
namespace {

std::vector<std::int16_t> sine(double hertz, double rateHz, std::size_t count) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(std::lround(
            20000 * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / rateHz)));
    }
    return samples;
}

// From the rising zero crossings, placed between samples by linear interpolation; the first and
// last tenth are left out, where a filter's edges could show.
double measuredHertz(const std::vector<std::int16_t>& samples, double rateHz) {
    const std::size_t from = samples.size() / 10;
    const std::size_t to = samples.size() - samples.size() / 10;
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t i = from; i + 1 < to; ++i) {
        if (samples[i] < 0 && samples[i + 1] >= 0) {
            const double at = static_cast<double>(i) +
                              static_cast<double>(-samples[i]) / (samples[i + 1] - samples[i]);
            first = first < 0 ? at : first;
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0 : (crossings - 1) / ((last - first) / rateHz);
}

int lengthField(const std::vector<unsigned char>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | (bytes[at + 2] & 1) << 16;
}

WaveFacts factsAt(int rateCode, std::size_t count) {
    WaveFacts facts;
    facts.count = static_cast<std::int64_t>(count);
    facts.rateCode = rateCode;
    facts.rateKnown = true;
    facts.rateHz = WaveFacts::clockHz / rateCode;
    return facts;
}

struct RateCase {
    const char* name;
    int sourceCode;
    const char* target;
    double targetHz;
    unsigned char rateCode;
    unsigned char attackHint;  // bits 1 to 7 of bytes 26 and 29
    unsigned char repeatHint;
};

class TxRateChoice : public ::testing::TestWithParam<RateCase> {};

TEST_P(TxRateChoice, KeepsTheSineFrequencyAndScalesTheLoop) {
    WAVECOPY_REQUIRE_TOOL("sox", "sox");
    const RateCase& c = GetParam();
    WaveFacts facts = factsAt(c.sourceCode, 0);
    const std::vector<std::int16_t> samples = sine(440, facts.rateHz, 30000);
    facts.count = static_cast<std::int64_t>(samples.size());
    facts.loop = WaveFacts::Loop{5000, 12345};
    const TxWaveFile file =
        txWaveFile(samples, facts, {.looped = true, .rate = txRateNamed(c.target)});
    ASSERT_FALSE(file.loopTooFar);

    const double scale = c.targetHz / facts.rateHz;
    EXPECT_EQ(file.bytes[22], 0x49);
    EXPECT_EQ(file.bytes[23], c.rateCode);
    EXPECT_EQ(file.bytes[26] & 0xFE, c.attackHint);
    EXPECT_EQ(file.bytes[29] & 0xFE, c.repeatHint);
    const long start = std::lround(5000 * scale);
    EXPECT_EQ(lengthField(file.bytes, 24), start);
    EXPECT_EQ(lengthField(file.bytes, 27), std::lround(12345 * scale) - start);

    scratch::ScratchDirectory root;
    root.writeFile("SINE.W99", std::string(file.bytes.begin(), file.bytes.end()));
    const readback::SoxView sox = readback::readWithSox(root.pathOf("SINE.W99"), "txw");
    ASSERT_TRUE(sox.read);
    EXPECT_NEAR(sox.rate, c.targetHz, 1);
    EXPECT_NEAR(static_cast<double>(sox.samples.size()), samples.size() * scale, 2);
    EXPECT_NEAR(measuredHertz(sox.samples, sox.rate), 440, 440 * 0.005);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, TxRateChoice,
    ::testing::Values(RateCase{"Eps16PlusTo50", 14, "50", 50000, 2, 0x10, 0x00},
                      RateCase{"Eps16PlusTo33", 14, "33", 100000.0 / 3, 1, 0x06, 0x52},
                      RateCase{"Eps16PlusTo16", 14, "16", 50000.0 / 3, 3, 0xF6, 0x52},
                      RateCase{"ClassicUpTo50", 32, "50", 50000, 2, 0x10, 0x00},
                      RateCase{"ClassicDownTo16", 24, "16", 50000.0 / 3, 3, 0xF6, 0x52}),
    [](const auto& info) { return std::string(info.param.name); });

// Attack and repeat have 17 bits each: a loop starting at sample 140,000 cannot be told, so the
// file is written as one without a loop, with today's lengths.
TEST(TxLoopTooFar, IsLeftOutAndSaid) {
    const std::vector<std::int16_t> samples(150000, 100);
    WaveFacts facts = factsAt(14, samples.size());
    facts.loop = WaveFacts::Loop{140000, 149000};
    const TxWaveFile file = txWaveFile(samples, facts, {.looped = true});
    EXPECT_TRUE(file.loopTooFar);
    EXPECT_EQ(file.bytes[22], 0xC9);
    EXPECT_EQ(file.bytes[23], 1);
    EXPECT_EQ(lengthField(file.bytes, 24), 75000);
    EXPECT_EQ(lengthField(file.bytes, 27), 75000);
    EXPECT_EQ(file.bytes.size(), 32u + 3 * 75000);
}

}  // namespace
}  // namespace wavecopy
