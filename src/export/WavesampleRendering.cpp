#include "export/WavesampleRendering.h"

#include <algorithm>
#include <optional>
#include <set>

#include "export/LoopUnrolling.h"

namespace wavecopy {

namespace {

Playing playingOf(const ModelWavesample& wavesample) {
    if (wavesample.loopMode == LoopMode::backwardNoLoop) {
        return Playing::backward;
    }
    if (!loops(wavesample.loopMode) || !wavesample.loop) {
        return Playing::once;
    }
    switch (wavesample.loopMode) {
        case LoopMode::loopBidirectional:
            return Playing::loopAlternating;
        case LoopMode::loopAndRelease:
            return Playing::loopAndRelease;
        default:
            return Playing::loopForward;
    }
}

// The wavesamples some key of a layer of a valid patch select plays.
std::set<int> playedWavesamples(const InstrumentModel& model) {
    std::set<int> played;
    for (const PatchSelect& select : model.validPatchSelects()) {
        for (const int number : select.layers) {
            if (const ModelLayer* layer = model.layer(number)) {
                for (const KeyRun& run : model.keyRuns(*layer)) {
                    played.insert(run.wavesample);
                }
            }
        }
    }
    return played;
}

}  // namespace

RenderingKey renderingKeyOf(const ModelWavesample& wavesample) {
    const Playing playing = playingOf(wavesample);
    const bool looped = playing != Playing::once && playing != Playing::backward;
    return {wavesample.copyOf != 0 ? wavesample.copyOf : wavesample.number,
            wavesample.first,
            wavesample.count,
            playing,
            looped ? wavesample.loop : std::nullopt,
            wavesample.rateHz};
}

RenderedLoop renderedLoopOf(const RenderingKey& key) {
    switch (key.playing) {
        case Playing::once:
        case Playing::backward:
            return RenderedLoop::none;
        case Playing::loopAndRelease:
            return RenderedLoop::sustain;
        default:
            return RenderedLoop::continuous;
    }
}

RenderedSample renderWavesample(const RenderingKey& key, const std::vector<std::int16_t>& samples) {
    RenderedSample rendering;
    rendering.rateHz = key.rateHz;
    rendering.loop = renderedLoopOf(key);
    if (rendering.loop == RenderedLoop::none) {
        rendering.samples = samples;
        if (key.playing == Playing::backward) {
            std::reverse(rendering.samples.begin(), rendering.samples.end());
        }
        return rendering;
    }
    const LoopShape shape =
        key.playing == Playing::loopAlternating ? LoopShape::alternating : LoopShape::forward;
    WholeLoopWave whole =
        wholeLoop(samples, key.rateHz, *key.loop, shape, key.playing == Playing::loopAndRelease);
    rendering.samples = std::move(whole.samples);
    rendering.rateHz = whole.rateHz;
    rendering.loopStart = whole.loopStart;
    rendering.loopEnd = whole.loopEnd;
    rendering.passes = whole.passes;
    return rendering;
}

std::vector<PlannedRendering> planRenderings(const InstrumentModel& model) {
    std::vector<PlannedRendering> renderings;
    for (const int number : playedWavesamples(model)) {
        const ModelWavesample* wavesample = model.wavesample(number);
        if (wavesample == nullptr) {
            continue;
        }
        const RenderingKey key = renderingKeyOf(*wavesample);
        const auto found = std::find_if(renderings.begin(), renderings.end(),
                                        [&key](const PlannedRendering& p) { return p.key == key; });
        if (found == renderings.end()) {
            renderings.push_back({key, number, {number}});
            continue;
        }
        found->playedBy.push_back(number);
        if (number == key.source) {
            found->namedAfter = number;
        }
    }
    return renderings;
}

RenderedSample renderPlanned(const InstrumentModel& model, const PlannedRendering& planned,
                             const WavesampleSamples& samples) {
    const ModelWavesample& first = *model.wavesample(planned.playedBy.front());
    RenderedSample rendered = renderWavesample(planned.key, samples(first));
    rendered.namedAfter = planned.namedAfter;
    rendered.playedBy = planned.playedBy;
    return rendered;
}

const PlannedRendering* renderingOf(const std::vector<PlannedRendering>& renderings,
                                    int wavesample) {
    for (const PlannedRendering& rendering : renderings) {
        if (std::find(rendering.playedBy.begin(), rendering.playedBy.end(), wavesample) !=
            rendering.playedBy.end()) {
            return &rendering;
        }
    }
    return nullptr;
}

}  // namespace wavecopy
