#include "export/SoundFont2Writer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "console/RuntimeError.h"
#include "export/SoundFont2Voice.h"
#include "export/WavesampleRendering.h"

namespace wavecopy {

namespace {

// The points a player may read past a loop's end while it interpolates: where the loop ends the
// wave, they are the loop's own continuation.
constexpr std::size_t pointsPastLoop = 8;

// A name of the instrument as SF2 headers hold it: printable ASCII, trailing blanks and zeros
// dropped; `fallback` when nothing is left.
std::string headerName(const Text& stored, const std::string& fallback) {
    std::string name;
    for (const char c : stored) {
        const auto byte = static_cast<unsigned char>(c);
        name.push_back(byte >= 0x20 && byte < 0x7F ? c : '_');
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '_')) {
        name.pop_back();
    }
    return name.empty() ? fallback : name;
}

bool sounds(const InstrumentModel& model, const ModelLayer& layer) {
    return (model.soundingLayers() >> (layer.number - 1) & 1) != 0;
}

Sf2SampleMode sampleModeOf(RenderedLoop loop) {
    switch (loop) {
        case RenderedLoop::continuous:
            return Sf2SampleMode::loopContinuously;
        case RenderedLoop::sustain:
            return Sf2SampleMode::loopUntilRelease;
        case RenderedLoop::none:
            break;
    }
    return Sf2SampleMode::noLoop;
}

// The wavesample's rendering as the data of a zone's sample, `delayMs` of silence before it; where
// the loop ends the data, the points a player reads past it follow.
void makeSound(Sf2Sample& sample, const RenderingKey& key, const std::vector<std::int16_t>& played,
               int delayMs) {
    RenderedSample rendering = renderWavesample(key, played);
    sample.data = std::move(rendering.samples);
    if (rendering.loop != RenderedLoop::none) {
        sample.loopStart = static_cast<std::uint32_t>(rendering.loopStart);
        sample.loopEnd = static_cast<std::uint32_t>(rendering.loopEnd);
        if (sample.loopEnd == sample.data.size()) {
            const std::size_t past =
                std::min<std::size_t>(pointsPastLoop, sample.loopEnd - sample.loopStart);
            for (std::size_t i = 0; i < past; ++i) {
                sample.data.push_back(sample.data[sample.loopStart + i]);
            }
        }
    } else {
        sample.loopEnd = static_cast<std::uint32_t>(sample.data.size());
    }
    const auto silence = static_cast<std::uint32_t>(std::lround(delayMs * rendering.rateHz / 1000));
    sample.data.insert(sample.data.begin(), silence, 0);
    sample.loopStart += silence;
    sample.loopEnd += silence;
    sample.rateHz = static_cast<std::uint32_t>(std::max(1L, std::lround(rendering.rateHz)));
}

}  // namespace

void SoundFont2Writer::prepare(const InstrumentModel& model, const WavesampleSamples& samples) {
    const std::string name = headerName(model.name, "UNNAMED");
    bank_.name = name;
    bank_.software = "wavecopy";

    std::map<int, std::size_t> instrumentOfLayer;
    for (const ModelLayer& layer : model.layers) {
        if (sounds(model, layer)) {
            instrumentOfLayer[layer.number] = bank_.instruments.size();
            bank_.instruments.push_back(layerInstrument(model, layer, samples));
        }
    }
    for (const PatchSelect& select : model.validPatchSelects()) {
        Sf2Preset preset;
        preset.name = name + std::string(select.suffix());
        preset.program = static_cast<std::uint16_t>(bank_.presets.size());
        for (const int number : select.layers) {
            if (model.layer(number)->keyDown) {
                const auto index = static_cast<int>(instrumentOfLayer.at(number));
                preset.zones.push_back({{sf2Signed(Sf2Generator::instrument, index)}, {}});
            }
        }
        if (!preset.zones.empty()) {
            bank_.presets.push_back(std::move(preset));
        }
    }
    renderPendingSounds();
    noteWhatIsNotSaid(model);
}

Sf2Instrument SoundFont2Writer::layerInstrument(const InstrumentModel& model,
                                                const ModelLayer& layer,
                                                const WavesampleSamples& samples) {
    Sf2Instrument instrument;
    instrument.name = "L" + std::to_string(layer.number) + " " +
                      headerName(layer.name, "LAYER " + std::to_string(layer.number));
    for (const KeyRun& run : model.keyRuns(layer)) {
        const ModelWavesample* wavesample = model.wavesample(run.wavesample);
        if (wavesample == nullptr || wavesample->count == 0) {
            continue;
        }
        const std::size_t index = sampleFor(*wavesample, layer, samples);
        const Sf2Sample& sample = bank_.samples[index];
        std::vector<Sf2Setting> settings{
            sf2Range(Sf2Generator::keyRange, run.lowKey, run.highKey),
            sf2Range(Sf2Generator::velRange, layer.velocityLow, layer.velocityHigh)};
        if (model.transpose != 0) {
            settings.push_back(sf2Signed(Sf2Generator::coarseTune, model.transpose));
        }
        if (wavesample->fineTune != 0) {
            settings.push_back(sf2Signed(Sf2Generator::fineTune, wavesample->fineTune));
        }
        if (layer.pitchTable == PitchTable::noPitch) {
            settings.push_back(sf2Signed(Sf2Generator::scaleTuning, 0));
        }
        if (wavesample->rootKey != sample.originalPitch) {
            settings.push_back(sf2Signed(Sf2Generator::overridingRootKey, wavesample->rootKey));
        }
        std::vector<Sf2Modulator> modulators;
        if (wavesample->voice) {
            addVoice(*wavesample->voice, wavesample->rootKey, settings, modulators);
        }
        const RenderedLoop loop = renderedLoopOf(renderingKeyOf(*wavesample));
        settings.push_back(
            sf2Signed(Sf2Generator::sampleModes, static_cast<int>(sampleModeOf(loop))));
        settings.push_back(sf2Signed(Sf2Generator::sampleId, static_cast<int>(index)));
        instrument.zones.push_back({std::move(settings), std::move(modulators)});
    }
    return instrument;
}

std::size_t SoundFont2Writer::sampleFor(const ModelWavesample& wavesample, const ModelLayer& layer,
                                        const WavesampleSamples& samples) {
    const SoundKey key{renderingKeyOf(wavesample), layer.delayMs};
    if (const auto known = std::find(soundKeys_.begin(), soundKeys_.end(), key);
        known != soundKeys_.end()) {
        return static_cast<std::size_t>(known - soundKeys_.begin());
    }
    Sf2Sample sample;
    sample.name = headerName(wavesample.name, bank_.name + " " + std::to_string(wavesample.number));
    sample.originalPitch = static_cast<std::uint8_t>(std::clamp(wavesample.rootKey, 0, 127));
    bank_.samples.push_back(std::move(sample));
    soundKeys_.push_back(key);
    played_.push_back(samples(wavesample));
    return bank_.samples.size() - 1;
}

void SoundFont2Writer::renderPendingSounds() {
    for (std::size_t i = 0; i < soundKeys_.size(); ++i) {
        makeSound(bank_.samples[i], soundKeys_[i].rendering, played_[i], soundKeys_[i].delayMs);
    }
    played_.clear();
}

void SoundFont2Writer::noteWhatIsNotSaid(const InstrumentModel& model) {
    std::vector<int> releaseOnly;
    std::vector<int> downAndUp;
    for (const ModelLayer& layer : model.layers) {
        if (!sounds(model, layer) || !layer.keyUp) {
            continue;
        }
        (layer.keyDown ? downAndUp : releaseOnly).push_back(layer.number);
    }
    if (!releaseOnly.empty()) {
        const bool one = releaseOnly.size() == 1;
        notes_.push_back(
            layersNamed(releaseOnly) + (one ? " sounds" : " sound") +
            " when the key comes up, which SoundFont 2 cannot say: " +
            (one ? "it is written as an instrument" : "they are written as instruments") +
            " no preset plays");
    }
    if (!downAndUp.empty()) {
        const bool one = downAndUp.size() == 1;
        notes_.push_back(layersNamed(downAndUp) + (one ? " sounds" : " sound") +
                         " when the key goes down and again when it comes up, which SoundFont 2 "
                         "cannot say: " +
                         (one ? "it plays" : "they play") + " when the key goes down only");
    }
    if (const std::string highPass = highPassNamed(model); !highPass.empty()) {
        notes_.push_back(highPass + " a high-pass stage, which SoundFont 2 cannot say: it is left "
                                    "out");
    }
    for (const ModelLayer& layer : model.layers) {
        if (sounds(model, layer) && layer.delayMs > 0) {
            notes_.push_back("layer " + std::to_string(layer.number) + " starts " +
                             std::to_string(layer.delayMs) +
                             " ms after its key, which SoundFont 2 cannot say: its samples "
                             "begin with that much silence");
        }
    }
}

std::vector<InstrumentMainFile> SoundFont2Writer::mainFiles(const Text&, const std::vector<Text>&) {
    return {{"", sf2File(bank_)}};
}

}  // namespace wavecopy
