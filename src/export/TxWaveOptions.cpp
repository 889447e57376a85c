/*
 * Builds a complete TX16W file in memory, optionally with the wave's own loop and at one of the
 * machine's rates. Samples are resampled first and the loop moved with them, since the length
 * limits apply to the positions that end up in the file. The lengths, rate hint and format byte
 * then make the header, and the samples follow it, packed to 12 bits.
 */
#include "export/TxWaveOptions.h"

#include <algorithm>

#include "console/Rounding.h"
#include "export/Resampling.h"
#include "export/TwelveBitPacking.h"
#include "export/TxWaveHeader.h"
#include "export/TxWaveWriter.h"

namespace wavecopy {

namespace {

constexpr std::size_t topByte = 2;  // of a length field

// The rate hint in bits 1 to 7 of each length field's top byte, as SoX writes it, for players
// that look there rather than at the rate code.
struct RateHint {
    unsigned char attack = 0;
    unsigned char repeat = 0;
};

RateHint hintOf(TxRate rate) {
    switch (rate) {
        case TxRate::khz50:
            return {0x10, 0x00};
        case TxRate::khz16:
            return {0xF6, 0x52};
        case TxRate::khz33:
            break;
    }
    return {0x06, 0x52};
}

// High byte first, the order packTwelveBitPairs expects. Five samples give 12 bytes, the last two
// of them zero.
std::vector<unsigned char> bigEndianWords(const std::vector<std::int16_t>& samples) {
    // An odd last sample is paired with silence.
    std::vector<unsigned char> words(4 * ((samples.size() + 1) / 2), 0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto word = static_cast<std::uint16_t>(samples[i]);
        words[2 * i] = static_cast<unsigned char>(word >> 8);
        words[2 * i + 1] = static_cast<unsigned char>(word & 0xFF);
    }
    return words;
}

}  // namespace

std::optional<TxRate> txRateNamed(std::string_view name) {
    if (name == "16") {
        return TxRate::khz16;
    }
    if (name == "33") {
        return TxRate::khz33;
    }
    if (name == "50") {
        return TxRate::khz50;
    }
    return std::nullopt;
}

// The thirds stay unrounded, 33333.33... rather than 33333, so that long waves and their loop
// points do not drift.
double hertzOf(TxRate rate) {
    switch (rate) {
        case TxRate::khz50:
            return 50000;
        case TxRate::khz16:
            return 50000.0 / 3;
        case TxRate::khz33:
            break;
    }
    return 100000.0 / 3;
}

TxWaveFile txWaveFile(const std::vector<std::int16_t>& samples, const WaveFacts& facts,
                      const TxWaveOptions& options) {
    TxWaveFile file;
    std::vector<std::int16_t> played = samples;
    bool looped = options.looped && facts.loop;
    std::int64_t loopStart = looped ? facts.loop->start : 0;
    std::int64_t loopEnd = looped ? facts.loop->end : 0;
    if (options.rate) {
        const double toHz = hertzOf(*options.rate);
        played = resampled(samples, facts.rateHz, toHz);
        const auto count = static_cast<std::int64_t>(played.size());
        // Rounding, or a resampler that returned fewer samples, could put a loop point past the
        // last sample; both ends are held to the count.
        loopStart = std::min(rescaledPosition(loopStart, facts.rateHz, toHz), count);
        loopEnd = std::min(rescaledPosition(loopEnd, facts.rateHz, toHz), count);
        // A very short loop can shrink to nothing: from 50000 Hz to a third of that, 3 to 4
        // becomes 1 to 1. The wave is then written as unlooped, without setting loopTooFar.
        looped = looped && loopStart < loopEnd;
    }
    // Start and length each have a field of their own, so the end itself may lie beyond 131071. A
    // start of 100000 fits at 33.3 kHz but becomes 150000 at 50 kHz and is refused.
    if (looped &&
        (loopStart > txwave::longestLength || loopEnd - loopStart > txwave::longestLength)) {
        file.loopTooFar = true;
        looped = false;
    }

    std::array<unsigned char, 3> attack{};
    std::array<unsigned char, 3> repeat{};
    if (looped) {
        attack = txwave::lengthField(static_cast<std::int32_t>(loopStart));
        repeat = txwave::lengthField(static_cast<std::int32_t>(loopEnd - loopStart));
    } else {
        // sampleCountsOf takes a length in bytes, hence two for each sample.
        const TxWaveWriter::SampleCounts counts =
            TxWaveWriter::sampleCountsOf(2.0 * static_cast<double>(played.size()));
        attack = txwave::lengthField(roundToInt32(counts.attack));
        repeat = txwave::lengthField(roundToInt32(counts.repeat));
    }
    const TxRate rate = options.rate.value_or(TxRate::khz33);
    if (options.rate) {
        const RateHint hint = hintOf(rate);
        // Bit 0 of the top byte is the length's 17th bit, so the mask keeps the hint off it. A
        // repeat of 70000 has top byte 1, and the hint 52h makes it 53h.
        attack[topByte] |= hint.attack & 0xFE;
        repeat[topByte] |= hint.repeat & 0xFE;
    }
    const std::array<unsigned char, txwave::headerBytes> header =
        txwave::header(looped ? txwave::looped : txwave::notLooped,
                       static_cast<unsigned char>(rate), attack, repeat);

    const std::vector<unsigned char> words = bigEndianWords(played);
    const std::size_t pairs = words.size() / 4;
    // Each pair takes 3 bytes: five samples make 3 pairs, and a file of 32 + 9 = 41 bytes.
    file.bytes.resize(txwave::headerBytes + 3 * pairs);
    std::copy(header.begin(), header.end(), file.bytes.begin());
    packTwelveBitPairs(words.data(), pairs, file.bytes.data() + txwave::headerBytes);
    return file;
}

}  // namespace wavecopy
