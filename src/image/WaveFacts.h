#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace wavecopy {

class ImageReader;

// What a wave header says of the sound beyond its name and size: the part of the stored words the
// sampler plays, its rate, its root key and its loop. An image of the fixed layout records none of
// it: the whole stored region, 33,333 Hz, middle C and no loop stand in.
struct WaveFacts {
    // The codes the EPS and EPS-16 PLUS write: divisors of their 625 kHz clock, 12 giving
    // 52.1 kHz and 100 giving 6.25 kHz.
    static constexpr int lowestRateCode = 12;
    static constexpr int highestRateCode = 100;
    static constexpr double clockHz = 625000;
    // Where the rate is unknown: the rate the TX16W files have always been given.
    static constexpr double assumedRateHz = 100000.0 / 3;
    static constexpr int middleC = 60;

    struct Loop {
        std::int64_t start = 0;  // in samples from the first sample played
        std::int64_t end = 0;    // the first sample after the loop
    };

    // The samples played, in words from the first stored one: [first, first + count).
    std::int64_t first = 0;
    std::int64_t count = 0;
    // Sample start and end fell outside the stored words (or end came before start): the whole
    // stored region stands in.
    bool extentOutsideStored = false;

    int rateCode = 0;
    bool rateKnown = false;  // false: the image records no rate, or a code outside 12 to 100
    double rateHz = assumedRateHz;
    int rootKey = middleC;  // as a MIDI note number
    std::optional<Loop> loop;

    // The rate in whole hertz, as sound files carry it.
    std::int32_t wholeRateHz() const;
};

// The rate of a wave header's rate code: 625,000 Hz / code for the codes 12 to 100, else not known
// and taken as assumedRateHz.
struct SampleRate {
    bool known = false;
    double hz = WaveFacts::assumedRateHz;
};
SampleRate sampleRateOf(int rateCode);

// The facts of the wave whose first sample word is at byte `dataOffset` of what the records
// address and whose header holds `storedBytes` bytes of words. `realDisk` false: an image of the
// fixed layout, whose headers are read for nothing but name and size.
WaveFacts readWaveFacts(ImageReader& reader, double dataOffset, double storedBytes, bool realDisk);

// The samples the facts name, as signed 16-bit values of the big-endian words.
std::vector<std::int16_t> readPlayedSamples(ImageReader& reader, double dataOffset,
                                            const WaveFacts& facts);

}  // namespace wavecopy
