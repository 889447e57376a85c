#include "export/SoundFont2Writer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "console/RuntimeError.h"
#include "export/LoopUnrolling.h"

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

Sf2SampleMode sampleModeOf(const ModelWavesample& wavesample) {
    if (!wavesample.loop || !loops(wavesample.loopMode)) {
        return Sf2SampleMode::noLoop;
    }
    return wavesample.loopMode == LoopMode::loopAndRelease ? Sf2SampleMode::loopUntilRelease
                                                           : Sf2SampleMode::loopContinuously;
}

// The wavesample's played samples as the data of a zone's sample: its loop whole and forward at
// the EPS's pitch, reversed when it plays backward, `delayMs` of silence before it.
void makeSound(Sf2Sample& sample, const ModelWavesample& wavesample,
               std::vector<std::int16_t> played, int delayMs) {
    double rateHz = wavesample.rateHz;
    if (sampleModeOf(wavesample) != Sf2SampleMode::noLoop) {
        const bool alternating = wavesample.loopMode == LoopMode::loopBidirectional;
        WholeLoopWave whole = wholeLoop(played, rateHz, *wavesample.loop,
                                        alternating ? LoopShape::alternating : LoopShape::forward,
                                        wavesample.loopMode == LoopMode::loopAndRelease);
        sample.data = std::move(whole.samples);
        sample.loopStart = static_cast<std::uint32_t>(whole.loopStart);
        sample.loopEnd = static_cast<std::uint32_t>(whole.loopEnd);
        rateHz = whole.rateHz;
        if (sample.loopEnd == sample.data.size()) {
            const std::size_t past =
                std::min<std::size_t>(pointsPastLoop, sample.loopEnd - sample.loopStart);
            for (std::size_t i = 0; i < past; ++i) {
                sample.data.push_back(sample.data[sample.loopStart + i]);
            }
        }
    } else {
        sample.data = std::move(played);
        if (wavesample.loopMode == LoopMode::backwardNoLoop) {
            std::reverse(sample.data.begin(), sample.data.end());
        }
        sample.loopEnd = static_cast<std::uint32_t>(sample.data.size());
    }
    const auto silence = static_cast<std::uint32_t>(std::lround(delayMs * rateHz / 1000));
    sample.data.insert(sample.data.begin(), silence, 0);
    sample.loopStart += silence;
    sample.loopEnd += silence;
    sample.rateHz = static_cast<std::uint32_t>(std::max(1L, std::lround(rateHz)));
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
                preset.zones.push_back({{sf2Signed(Sf2Generator::instrument, index)}});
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
        settings.push_back(
            sf2Signed(Sf2Generator::sampleModes, static_cast<int>(sampleModeOf(*wavesample))));
        settings.push_back(sf2Signed(Sf2Generator::sampleId, static_cast<int>(index)));
        instrument.zones.push_back({std::move(settings)});
    }
    return instrument;
}

std::size_t SoundFont2Writer::sampleFor(const ModelWavesample& wavesample, const ModelLayer& layer,
                                        const WavesampleSamples& samples) {
    const Sf2SampleMode mode = sampleModeOf(wavesample);
    const bool looped = mode != Sf2SampleMode::noLoop;
    const SoundKey key{wavesample.dataOffset,
                       wavesample.first,
                       wavesample.count,
                       looped ? wavesample.loop->start.raw : 0,
                       looped ? wavesample.loop->end.raw : 0,
                       looped || wavesample.loopMode == LoopMode::backwardNoLoop
                           ? static_cast<int>(wavesample.loopMode)
                           : 0,
                       static_cast<std::uint32_t>(layer.delayMs)};
    if (const auto known = sampleOfSound_.find(key); known != sampleOfSound_.end()) {
        return known->second;
    }
    Sf2Sample sample;
    sample.name = headerName(wavesample.name, bank_.name + " " + std::to_string(wavesample.number));
    sample.originalPitch = static_cast<std::uint8_t>(std::clamp(wavesample.rootKey, 0, 127));
    const std::size_t index = bank_.samples.size();
    bank_.samples.push_back(std::move(sample));
    pending_.push_back({index, &wavesample, layer.delayMs, samples(wavesample)});
    sampleOfSound_.emplace(key, index);
    return index;
}

void SoundFont2Writer::renderPendingSounds() {
    for (PendingSound& sound : pending_) {
        makeSound(bank_.samples[sound.sample], *sound.wavesample, std::move(sound.played),
                  sound.delayMs);
    }
    pending_.clear();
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
