#include "export/SoundFont2Writer.h"

#include <algorithm>
#include <map>
#include <utility>

#include "export/SoundFont2Samples.h"
#include "export/SoundFont2Voice.h"
#include "export/Tuning.h"

namespace wavecopy {

namespace {

// The coarse tune's range, in semitones.
constexpr int widestCoarseTune = 120;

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

// The sample the key sounds, as the file stores it.
Sf2SampleSound soundOf(const InstrumentModel& model, const SoundFont2Writer::SoundKey& key,
                       const WavesampleSamples& samples) {
    RenderedSample rendering =
        renderWavesample(key.rendering, samples(*model.wavesample(key.wavesample)));
    const std::uint64_t silence = silencePointsOf(key.delayMs, rendering.rateHz);
    return soundFontSample(std::move(rendering), silence);
}

}  // namespace

void SoundFont2Writer::prepare(const InstrumentModel& model, const WavesampleSamples& samples) {
    const std::string name = headerName(model.name, "UNNAMED");
    bank_.name = name;
    bank_.software = "wavecopy";

    std::map<int, std::size_t> instrumentOfLayer;
    for (const ModelLayer& layer : model.layers) {
        if (sounds(model, layer)) {
            Sf2Instrument instrument = layerInstrument(model, layer);
            if (!instrument.zones.empty()) {
                instrumentOfLayer[layer.number] = bank_.instruments.size();
                bank_.instruments.push_back(std::move(instrument));
            }
        }
    }
    for (const PatchSelect& select : model.validPatchSelects()) {
        Sf2Preset preset;
        preset.name = name + std::string(select.suffix());
        preset.program = static_cast<std::uint16_t>(bank_.presets.size());
        for (const int number : select.layers) {
            const auto instrument = instrumentOfLayer.find(number);
            if (model.layer(number)->keyDown && instrument != instrumentOfLayer.end()) {
                preset.zones.push_back(
                    {{sf2Signed(Sf2Generator::instrument, static_cast<int>(instrument->second))},
                     {}});
            }
        }
        if (!preset.zones.empty()) {
            bank_.presets.push_back(std::move(preset));
        }
    }
    if (bank_.presets.empty()) {
        nothingToWrite_ = bank_.samples.empty()
                              ? "no key of it sounds a wavesample: nothing to write"
                              : "it sounds only when a key comes up, which SoundFont 2 cannot "
                                "say: no preset to write";
        return;
    }
    planSamples(model, samples);
    noteWhatIsNotSaid(model);
}

Sf2Instrument SoundFont2Writer::layerInstrument(const InstrumentModel& model,
                                                const ModelLayer& layer) {
    Sf2Instrument instrument;
    instrument.name = "L" + std::to_string(layer.number) + " " +
                      headerName(layer.name, "LAYER " + std::to_string(layer.number));
    for (const KeyRun& run : model.keyRuns(layer)) {
        const ModelWavesample* wavesample = model.wavesample(run.wavesample);
        if (wavesample == nullptr || wavesample->count == 0) {
            continue;
        }
        const std::size_t index = sampleFor(*wavesample, layer);
        const Sf2Sample& sample = bank_.samples[index];
        std::vector<Sf2Setting> settings{
            sf2Range(Sf2Generator::keyRange, run.lowKey, run.highKey),
            sf2Range(Sf2Generator::velRange, layer.velocityLow, layer.velocityHigh)};
        const Tuning tuning = tuningOf(model.transpose, wavesample->fineTune, widestCoarseTune);
        if (tuning.held && std::find(pitchesHeld_.begin(), pitchesHeld_.end(),
                                     wavesample->number) == pitchesHeld_.end()) {
            pitchesHeld_.push_back(wavesample->number);
        }
        if (tuning.semitones != 0) {
            settings.push_back(sf2Signed(Sf2Generator::coarseTune, tuning.semitones));
        }
        if (tuning.cents != 0) {
            settings.push_back(sf2Signed(Sf2Generator::fineTune, tuning.cents));
        }
        if (layer.pitchTable == PitchTable::noPitch) {
            settings.push_back(sf2Signed(Sf2Generator::scaleTuning, 0));
        }
        if (wavesample->rootKey != sample.originalPitch) {
            settings.push_back(sf2Signed(Sf2Generator::overridingRootKey, wavesample->rootKey));
        }
        std::vector<Sf2Modulator> modulators;
        if (wavesample->voice) {
            const ZoneVoice& voice = voiceOf(*wavesample);
            settings.insert(settings.end(), voice.settings.begin(), voice.settings.end());
            modulators = voice.modulators;
        }
        const RenderedLoop loop = renderedLoopOf(renderingKeyOf(*wavesample));
        settings.push_back(
            sf2Signed(Sf2Generator::sampleModes, static_cast<int>(sampleModeOf(loop))));
        settings.push_back(sf2Signed(Sf2Generator::sampleId, static_cast<int>(index)));
        instrument.zones.push_back({std::move(settings), std::move(modulators)});
    }
    return instrument;
}

const SoundFont2Writer::ZoneVoice& SoundFont2Writer::voiceOf(const ModelWavesample& wavesample) {
    const auto [known, added] = voices_.try_emplace(wavesample.number);
    if (added) {
        addVoice(*wavesample.voice, wavesample.rootKey, known->second.settings,
                 known->second.modulators);
    }
    return known->second;
}

std::size_t SoundFont2Writer::sampleFor(const ModelWavesample& wavesample,
                                        const ModelLayer& layer) {
    const SoundKey key{renderingKeyOf(wavesample), layer.delayMs, wavesample.number};
    if (const auto known = std::find(soundKeys_.begin(), soundKeys_.end(), key);
        known != soundKeys_.end()) {
        return static_cast<std::size_t>(known - soundKeys_.begin());
    }
    Sf2Sample sample;
    sample.name = headerName(wavesample.name, bank_.name + " " + std::to_string(wavesample.number));
    sample.originalPitch = static_cast<std::uint8_t>(std::clamp(wavesample.rootKey, 0, 127));
    bank_.samples.push_back(std::move(sample));
    soundKeys_.push_back(key);
    return bank_.samples.size() - 1;
}

void SoundFont2Writer::planSamples(const InstrumentModel& model, const WavesampleSamples& samples) {
    auto kept = std::make_shared<std::vector<std::vector<std::int16_t>>>(soundKeys_.size());
    std::size_t keptBytes = 0;
    for (std::size_t i = 0; i < soundKeys_.size(); ++i) {
        Sf2SampleSound sound = soundOf(model, soundKeys_[i], samples);
        Sf2Sample& sample = bank_.samples[i];
        sample.length = sound.data.size();
        sample.loopStart = sound.loopStart;
        sample.loopEnd = sound.loopEnd;
        sample.rateHz = sound.rateHz;
        largestSample_ = std::max<std::uint64_t>(largestSample_, sample.length);
        const std::size_t bytes = 2 * sound.data.size();
        if (keptBytes + bytes <= renderingBytesKept) {
            keptBytes += bytes;
            (*kept)[i] = std::move(sound.data);
        }
    }
    kept_ = std::move(kept);
    keptBytes_ = keptBytes;
    model_ = std::make_shared<const InstrumentModel>(model);
    samples_ = samples;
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
    for (std::string& note : voiceNotes(model, "SoundFont 2")) {
        notes_.push_back(std::move(note));
    }
    for (const ModelLayer& layer : model.layers) {
        if (sounds(model, layer) && layer.delayMs > 0) {
            notes_.push_back("layer " + std::to_string(layer.number) + " starts " +
                             std::to_string(layer.delayMs) +
                             " ms after its key, which SoundFont 2 cannot say: its samples "
                             "begin with that much silence");
        }
    }
    for (const int number : pitchesHeld_) {
        notes_.push_back("wavesample " + std::to_string(number) +
                         " plays more than 120 semitones from its root key with the "
                         "instrument's transpose, beyond SoundFont 2's coarse tune: it is held "
                         "to 120 semitones either way");
    }
}

std::vector<InstrumentMainFile> SoundFont2Writer::mainFiles(const Text&, const std::vector<Text>&) {
    const auto dataOf = [model = model_, keys = soundKeys_, samples = samples_,
                         kept = kept_](std::size_t sample) {
        // Every sample has points: an empty one was not kept.
        const std::vector<std::int16_t>& held = (*kept)[sample];
        return !held.empty() ? held : soundOf(*model, keys[sample], samples).data;
    };
    FileContent content = sf2Content(bank_, dataOf, largestSample_);
    content.heldBytes += keptBytes_;
    return {{"", std::move(content)}};
}

}  // namespace wavecopy
