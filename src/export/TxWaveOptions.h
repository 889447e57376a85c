#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "image/WaveFacts.h"

namespace wavecopy {

// The three rates a TX16W plays, by the header's rate code.
enum class TxRate : unsigned char { khz33 = 1, khz50 = 2, khz16 = 3 };

// "16", "33" or "50" as on the command line, or nothing.
std::optional<TxRate> txRateNamed(std::string_view name);
double hertzOf(TxRate rate);

// What a TX16W player may ask beyond today's file: the wave's own loop, and its samples brought
// to one of the machine's rates.
struct TxWaveOptions {
    bool looped = false;
    std::optional<TxRate> rate{};
};

struct TxWaveFile {
    std::vector<unsigned char> bytes;
    // The wave's loop was asked for but lies beyond what the 17-bit lengths can say.
    bool loopTooFar = false;
};

// A TX16W file of the samples the facts name: with `looped`, format 49h with attack = the loop's
// start and repeat = its length (the wave's lengths as today when it has no loop, or one the
// fields cannot hold); with a rate, the samples resampled to it first, its rate code and rate hint
// in the header and the loop scaled with them; otherwise rate code 1. The samples are cut to 12
// bits and packed as in every TX16W file.
TxWaveFile txWaveFile(const std::vector<std::int16_t>& samples, const WaveFacts& facts,
                      const TxWaveOptions& options);

}  // namespace wavecopy
