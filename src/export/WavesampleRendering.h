#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "export/InstrumentWriter.h"
#include "image/InstrumentModel.h"

namespace wavecopy {

// How a player runs through a rendered sample's loop.
enum class RenderedLoop {
    none,        // plays once to the end
    continuous,  // loops for as long as the voice lasts, release included
    sustain,     // loops while the key is held, then plays on to the end
};

// The samples of one or more wavesamples as a player of today plays them: forward, at a rate, with
// at most one forward loop on whole samples. A backward wave is stored reversed; a bidirectional
// loop is unrolled into forward passes; a fractional loop is made whole at the EPS's pitch
// (export/LoopUnrolling.h).
struct RenderedSample {
    // The wavesample it is named after (the one holding the data, when it plays this rendering
    // itself, else the lowest copy that does) and every wavesample that plays it, ascending.
    int namedAfter = 0;
    std::vector<int> playedBy;

    std::vector<std::int16_t> samples;
    double rateHz = 0;
    RenderedLoop loop = RenderedLoop::none;
    std::uint64_t loopStart = 0;  // the loop's first sample
    std::uint64_t loopEnd = 0;    // the first sample after it (exclusive)
    std::uint32_t passes = 1;     // the EPS's loop passes the loop holds
};

// How the EPS plays a wavesample's data, once the loop modes without a loop to play are told apart.
enum class Playing { once, backward, loopForward, loopAlternating, loopAndRelease };

// What decides the samples a rendering holds: two wavesamples of one key play the same samples.
struct RenderingKey {
    int source = 0;  // the wavesample holding the data
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    Playing playing = Playing::once;
    std::optional<ModelLoop> loop;  // only where it plays a loop
    double rateHz = 0;
    friend bool operator==(const RenderingKey&, const RenderingKey&) = default;
};

RenderingKey renderingKeyOf(const ModelWavesample& wavesample);

// How a player runs through the loop of what the key renders.
RenderedLoop renderedLoopOf(const RenderingKey& key);

// The wavesample's played `samples` (its extent of its source's data) as the key renders them;
// `namedAfter` and `playedBy` are left for the caller.
RenderedSample renderWavesample(const RenderingKey& key, const std::vector<std::int16_t>& samples);

// A rendering an instrument needs, planned before any of it is made, so that an export holds one
// rendering at a time: what decides its samples, the wavesample it is named after (the one
// holding the data, when it plays this rendering itself, else the lowest copy that does) and
// every wavesample that plays it, ascending.
struct PlannedRendering {
    RenderingKey key;
    int namedAfter = 0;
    std::vector<int> playedBy;
};

// The renderings of the wavesamples that some key of a layer of a valid patch select plays, by
// the number of the first wavesample playing each. Wavesamples that play the same data the same
// way (same source, extent, loop, loop mode and rate: a copy left as its source is) share one.
std::vector<PlannedRendering> planRenderings(const InstrumentModel& model);

// The planned rendering made: its data read through `samples` and rendered.
RenderedSample renderPlanned(const InstrumentModel& model, const PlannedRendering& planned,
                             const WavesampleSamples& samples);

// The planned rendering `wavesample` plays; null for one that no key of a valid patch select
// plays.
const PlannedRendering* renderingOf(const std::vector<PlannedRendering>& renderings,
                                    int wavesample);

}  // namespace wavecopy
