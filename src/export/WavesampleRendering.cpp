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

std::vector<RenderedSample> renderWavesamples(const InstrumentModel& model,
                                              const WavesampleSamples& samples) {
    std::vector<RenderedSample> renderings;
    std::vector<RenderingKey> keys;
    for (const int number : playedWavesamples(model)) {
        const ModelWavesample* wavesample = model.wavesample(number);
        if (wavesample == nullptr) {
            continue;
        }
        const RenderingKey key = renderingKeyOf(*wavesample);
        const auto found = std::find(keys.begin(), keys.end(), key);
        if (found == keys.end()) {
            keys.push_back(key);
            renderings.push_back({number, {number}, {}, 0, RenderedLoop::none, 0, 0, 1});
            continue;
        }
        RenderedSample& shared = renderings[static_cast<std::size_t>(found - keys.begin())];
        shared.playedBy.push_back(number);
        if (number == key.source) {
            shared.namedAfter = number;
        }
    }
    for (std::size_t i = 0; i < renderings.size(); ++i) {
        const ModelWavesample& first = *model.wavesample(renderings[i].playedBy.front());
        RenderedSample rendered = renderWavesample(keys[i], samples(first));
        rendered.namedAfter = renderings[i].namedAfter;
        rendered.playedBy = std::move(renderings[i].playedBy);
        renderings[i] = std::move(rendered);
    }
    return renderings;
}

const RenderedSample* renderingOf(const std::vector<RenderedSample>& renderings, int wavesample) {
    for (const RenderedSample& rendering : renderings) {
        if (std::find(rendering.playedBy.begin(), rendering.playedBy.end(), wavesample) !=
            rendering.playedBy.end()) {
            return &rendering;
        }
    }
    return nullptr;
}

}  // namespace wavecopy
