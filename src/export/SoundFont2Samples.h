#pragma once

#include <cstdint>
#include <vector>

#include "export/WavesampleRendering.h"

namespace wavecopy {

// The least the SoundFont 2.04 format asks of a sample, which players rely on as they interpolate
// (FluidSynth reads past a loop shorter than these).
inline constexpr std::size_t sf2ShortestSample = 48;
inline constexpr std::size_t sf2ShortestLoop = 32;
inline constexpr std::size_t sf2PointsAroundLoop = 8;

// A sample of a SoundFont as it is stored: its points and its loop (end exclusive).
struct Sf2SampleSound {
    std::vector<std::int16_t> data;
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    std::uint32_t rateHz = 0;
};

// The rendering as a SoundFont sample that sounds the same, `silencePoints` of silence before it
// (a layer's delay): a loop shorter than sf2ShortestLoop holds more of its passes; one with fewer
// than sf2PointsAroundLoop points before it begins one pass later, and the points after it are the
// loop's own continuation; a sample shorter than sf2ShortestSample ends in silence. Without a loop,
// the loop points are the whole sample, as the format wants them.
Sf2SampleSound soundFontSample(RenderedSample rendering, std::uint64_t silencePoints);

// The points of silence that last `delayMs` at `rateHz`.
std::uint64_t silencePointsOf(int delayMs, double rateHz);

}  // namespace wavecopy
