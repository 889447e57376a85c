#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "image/WavesampleHeader.h"

namespace wavecopy {

class ImageReader;

// What one wavesample of an instrument file is, judged once from its header, its data and the
// copies it follows, so that the instrument model and the wave listing and export agree on which
// wavesamples play samples, which are damaged and why.
struct JudgedWavesample {
    enum class Kind {
        ownSamples,         // holds samples of its own
        noSamples,          // its header claims none: left out
        copy,               // plays the samples of `source`
        copyWithoutSource,  // a copy of nothing the instrument holds: left out, and told
        damaged,            // cannot play as the sampler wrote it: `reason` says why
    };
    int number = 0;  // 1 to 127
    Kind kind = Kind::ownSamples;
    // The header as read, for every wavesample but one whose header lies past the end.
    std::array<unsigned char, wavesampleHeader::bytes> header{};
    bool isCopy = false;  // its header names another wavesample as the one it copies
    int copyOf = 0;       // as its header names it, for a copy
    int source = 0;       // the wavesample holding the samples it plays (itself when it holds them)
    // Of the samples it plays, for ownSamples and copy: the byte of the first stored word and the
    // number of stored words, all inside the file.
    std::uint64_t dataOffset = 0;
    std::uint64_t storedWords = 0;
    bool pastEnd = false;  // damaged because it (or its source) lies past the end of the file
    // In the batch mode's words: for damaged, what is wrong; for noSamples and copyWithoutSource,
    // what is left out, naming the wavesample.
    std::string reason;
};

// Every wavesample the table of the instrument header `header` (the first instrumentHeaderBytes
// bytes of a file of `fileBytes` bytes, which the reader has selected) names, by number.
std::vector<JudgedWavesample> judgeWavesamples(ImageReader& reader, const unsigned char* header,
                                               std::uint64_t fileBytes);

}  // namespace wavecopy
