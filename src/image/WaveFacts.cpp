#include "image/WaveFacts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "console/Rounding.h"
#include "image/ImageReader.h"
#include "image/WaveTable.h"
#include "image/WavesampleHeader.h"

namespace wavecopy {

namespace {

constexpr std::size_t headerBytes = wavesampleHeader::bytes;
constexpr int highestMidiNote = 127;

// The record holding byte `offset` (even) as its first byte.
std::int32_t recordAt(double offset) {
    // Byte 288 gives record 145, which starts at 2 * (145 - 1) = 288.
    return roundToInt32(offset) / 2 + 1;
}

// A point of the header: 24 bits in the even bytes +0, +2, +4, a 256th of a byte in +6, counted in
// bytes of the data; to the nearest sample word.
std::int64_t samplePoint(const std::array<unsigned char, headerBytes>& header, std::size_t at) {
    return static_cast<std::int64_t>(SamplePosition::at(&header[at]).nearest());
}

}  // namespace

std::int32_t WaveFacts::wholeRateHz() const {
    return static_cast<std::int32_t>(std::lround(rateHz));
}

SampleRate sampleRateOf(int rateCode) {
    if (rateCode < WaveFacts::lowestRateCode || rateCode > WaveFacts::highestRateCode) {
        return {};
    }
    return {true, WaveFacts::clockHz / rateCode};
}

WaveFacts readWaveFacts(ImageReader& reader, double dataOffset, double storedBytes, bool realDisk) {
    WaveFacts facts;
    const std::int64_t storedWords = static_cast<std::int64_t>(std::floor(storedBytes / 2));
    facts.count = storedWords < 0 ? 0 : storedWords;
    if (!realDisk) {
        return facts;
    }
    std::array<unsigned char, headerBytes> header{};
    reader.readRecords(recordAt(dataOffset - WaveTable::sampleDataOffset), headerBytes / 2,
                       header.data());

    const std::int64_t start = samplePoint(header, wavesampleHeader::sampleStart);
    const std::int64_t end = samplePoint(header, wavesampleHeader::sampleEnd);
    if (start < end && end <= facts.count) {
        facts.first = start;
        facts.count = end - start;
    } else {
        facts.extentOutsideStored = true;
    }

    facts.rateCode = header[wavesampleHeader::rateCode];
    const SampleRate rate = sampleRateOf(facts.rateCode);
    facts.rateKnown = rate.known;
    facts.rateHz = rate.hz;
    if (header[wavesampleHeader::rootKey] <= highestMidiNote) {
        facts.rootKey = header[wavesampleHeader::rootKey];
    }

    // A loop that strays past the samples played is held inside them; one of no length is none.
    const auto played = [&facts](std::int64_t point) {
        return std::clamp<std::int64_t>(point - facts.first, 0, facts.count);
    };
    const std::int64_t loopStart = played(samplePoint(header, wavesampleHeader::loopStart));
    const std::int64_t loopEnd = played(samplePoint(header, wavesampleHeader::loopEnd));
    if (loopStart < loopEnd) {
        facts.loop = WaveFacts::Loop{loopStart, loopEnd};
    }
    return facts;
}

std::vector<std::int16_t> readPlayedSamples(ImageReader& reader, double dataOffset,
                                            const WaveFacts& facts) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(facts.count));
    if (samples.empty()) {
        return samples;
    }
    std::vector<unsigned char> words(2 * samples.size());
    reader.readRecords(recordAt(dataOffset + 2.0 * static_cast<double>(facts.first)),
                       samples.size(), words.data());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The high byte comes first: 0xFF, 0xFE make 65534, which becomes -2 as a signed 16-bit
        // value.
        samples[i] = static_cast<std::int16_t>(words[2 * i] << 8 | words[2 * i + 1]);
    }
    return samples;
}

}  // namespace wavecopy
