#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/InstrumentModel.h"

namespace wavecopy {

// How the EPS runs through a loop.
enum class LoopShape {
    forward,      // from the loop end back to the loop start
    alternating,  // forward to the loop end, backward to the loop start, and again
};

// A wave whose loop starts and ends on whole samples and runs forward, playing at `rateHz` as the
// EPS played the original: the same pitch, the same sound.
struct WholeLoopWave {
    std::vector<std::int16_t> samples;
    std::uint64_t loopStart = 0;  // the loop's first sample
    std::uint64_t loopEnd = 0;    // the first sample after it (exclusive); SFZ's inclusive end is
                                  // loopEnd - 1
    double rateHz = 0;            // the original rate, unless `resampled`
    // How many passes of the EPS's loop (forward, or forward and back) the loop holds.
    std::uint32_t passes = 1;
    bool resampled = false;
};

// The longest loop unrolling makes, in samples (128 KB of 16-bit samples, 1.5 s at 44.6 kHz); a
// longer one is made whole by resampling instead. Half of all fractional loops need 512 passes,
// so a bound much higher would make a loop of a few thousand samples tens of seconds long and
// the instrument's file tens of megabytes.
inline constexpr std::uint64_t longestUnrolledLoop = 1u << 16;

// `samples` (played at `rateHz`) with `loop` (23.9 positions in them, as the model gives it) made
// whole without changing its pitch, and an alternating loop made one forward pass:
//
// - A forward loop already on whole samples is left as it is, samples and all.
// - Otherwise the loop is unrolled: it becomes the smallest number k of the EPS's passes
//   (k <= 512 forward, <= 256 alternating) whose length in samples is whole, each sample of it the
//   value the EPS plays at that point, by linear interpolation between neighbouring stored words in
//   512ths of a sample, as its voice chip interpolates (formats.md K2). The new loop starts at the
//   first whole sample at or after the old loop start; the samples before it are the original
//   ones. The seam is the wave's own continuation, so it steps no more than the wave does.
// - Where k passes would be longer than longestUnrolledLoop, the wave is rendered the same way
//   for one pass and resampled (libsoxr, at 16-bit precision) so that the pass becomes whole, and
//   `rateHz` is the rate that keeps the pitch.
//
// `keepTail` (forward loops; an alternating one turns for ever): the samples behind the loop play
// after it (loop and release): they follow the new loop, taken up where its last pass ends.
// Otherwise the wave ends with the loop, as nothing behind it ever plays. A release then starts its
// tail after the remaining passes of the loop, up to k passes late: the price of a loop every
// player can hold in tune.
WholeLoopWave wholeLoop(std::span<const std::int16_t> samples, double rateHz, const ModelLoop& loop,
                        LoopShape shape, bool keepTail);

}  // namespace wavecopy
