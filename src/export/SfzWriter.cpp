#include "export/SfzWriter.h"

#include <algorithm>

#include "export/SfzVoice.h"
#include "export/SoundFileEncoding.h"
#include "image/WaveFacts.h"

namespace wavecopy {

namespace {

// SFZ's lowest note-on velocity: velocity 0 is a key coming up.
constexpr int lowestVelocity = 1;
constexpr int highestVelocity = 127;

// A name of the instrument file in a comment: printable ASCII, trailing blanks dropped.
std::string commentName(const Text& name) {
    std::string shown;
    for (const char c : name) {
        shown += c >= ' ' && c <= '~' ? c : '_';
    }
    shown.erase(shown.find_last_not_of(" _") + 1);
    return shown;
}

bool soundsAtSomeVelocity(const ModelLayer& layer) {
    return layer.velocityHigh >= std::max(layer.velocityLow, lowestVelocity);
}

// Milliseconds as SFZ's seconds: "0.25", "1", "0.005".
std::string seconds(int milliseconds) {
    std::string text = std::to_string(milliseconds / 1000);
    if (const int rest = milliseconds % 1000; rest != 0) {
        std::string fraction = std::to_string(1000 + rest).substr(1);
        fraction.erase(fraction.find_last_not_of('0') + 1);
        text += "." + fraction;
    }
    return text;
}

std::string opcode(std::string_view name, const std::string& value) {
    return " " + std::string(name) + "=" + value;
}

std::string opcode(std::string_view name, long long value) {
    return opcode(name, std::to_string(value));
}

std::string_view loopModeName(RenderedLoop loop) {
    switch (loop) {
        case RenderedLoop::continuous:
            return "loop_continuous";
        case RenderedLoop::sustain:
            return "loop_sustain";
        case RenderedLoop::none:
            break;
    }
    return "no_loop";
}

}  // namespace

void SfzWriter::prepare(const InstrumentModel& model, const WavesampleSamples& samples) {
    model_ = model;
    renderings_ = renderWavesamples(model, samples);
    notes_.clear();
    if (const std::string highPass = highPassNamed(model); !highPass.empty()) {
        notes_.push_back(highPass + " a high-pass stage, which SFZ's one filter cannot say beside "
                                    "its low-pass: it is left out");
    }
    for (const ModelLayer& layer : model.layers) {
        if (!soundsAtSomeVelocity(layer) && (model.soundingLayers() >> (layer.number - 1) & 1)) {
            notes_.push_back("layer " + std::to_string(layer.number) +
                             " sounds at no velocity a key sends (" +
                             std::to_string(layer.velocityLow) + " to " +
                             std::to_string(layer.velocityHigh) + "): it is left out");
        }
    }
}

std::vector<InstrumentSampleFile> SfzWriter::sampleFiles() {
    std::vector<InstrumentSampleFile> files;
    files.reserve(renderings_.size());
    for (RenderedSample& rendering : renderings_) {
        WaveFacts facts;
        facts.count = static_cast<std::int64_t>(rendering.samples.size());
        facts.rateHz = rendering.rateHz;
        facts.rateKnown = true;
        facts.rootKey = model_.wavesample(rendering.namedAfter)->rootKey;
        if (rendering.loop != RenderedLoop::none) {
            facts.loop = WaveFacts::Loop{static_cast<std::int64_t>(rendering.loopStart),
                                         static_cast<std::int64_t>(rendering.loopEnd)};
        }
        files.push_back({rendering.namedAfter, rendering.playedBy, ".WAV",
                         encodeSoundFile(SoundFormat::wav, rendering.samples, facts)});
        // The samples are in the file now; the regions need only their loop.
        rendering.samples = {};
    }
    return files;
}

std::vector<InstrumentMainFile> SfzWriter::mainFiles(const Text& samplesFolder,
                                                     const std::vector<Text>& sampleNames) {
    std::vector<InstrumentMainFile> files;
    for (const PatchSelect& select : model_.validPatchSelects()) {
        const std::string text = patchSelectText(select, samplesFolder, sampleNames);
        files.push_back({std::string(select.suffix()), {text.begin(), text.end()}});
    }
    return files;
}

std::string SfzWriter::patchSelectText(const PatchSelect& select, const Text& samplesFolder,
                                       const std::vector<Text>& sampleNames) const {
    const std::string_view buttons = select.suffix().empty() ? "_OO" : select.suffix();
    std::string text = "// " + commentName(model_.name) + ", patch select " +
                       std::string(buttons.substr(1)) + ": " + layersNamed(select.layers) +
                       "\n// written by wavecopy from the Ensoniq instrument\n\n<global>";
    if (model_.transpose != 0) {
        text += opcode("transpose", model_.transpose);
    }
    text += "\n";
    for (const int number : select.layers) {
        const ModelLayer& layer = *model_.layer(number);
        if (!soundsAtSomeVelocity(layer)) {
            continue;
        }
        if (layer.keyDown) {
            appendLayer(text, layer, false, samplesFolder, sampleNames);
        }
        if (layer.keyUp) {
            appendLayer(text, layer, true, samplesFolder, sampleNames);
        }
    }
    return text;
}

void SfzWriter::appendLayer(std::string& text, const ModelLayer& layer, bool release,
                            const Text& samplesFolder, const std::vector<Text>& sampleNames) const {
    text += "\n// layer " + std::to_string(layer.number);
    if (const std::string name = commentName(layer.name); !name.empty()) {
        text += ": " + name;
    }
    text += "\n<group>";
    const int lowVelocity = std::max(layer.velocityLow, lowestVelocity);
    if (lowVelocity > lowestVelocity || layer.velocityHigh < highestVelocity) {
        text += opcode("lovel", lowVelocity) + opcode("hivel", layer.velocityHigh);
    }
    if (release) {
        text += opcode("trigger", "release");
    }
    if (layer.delayMs > 0) {
        text += opcode("delay", seconds(layer.delayMs));
    }
    if (layer.pitchTable == PitchTable::noPitch) {
        text += opcode("pitch_keytrack", 0);
    }
    text += "\n";
    for (const KeyRun& run : model_.keyRuns(layer)) {
        const RenderedSample* rendering = renderingOf(renderings_, run.wavesample);
        const ModelWavesample* wavesample = model_.wavesample(run.wavesample);
        if (rendering == nullptr || wavesample == nullptr) {
            continue;
        }
        const auto index = static_cast<std::size_t>(rendering - renderings_.data());
        text += "<region>" + opcode("sample", samplesFolder + "/" + sampleNames.at(index)) +
                opcode("lokey", run.lowKey) + opcode("hikey", run.highKey) +
                opcode("pitch_keycenter", wavesample->rootKey);
        if (wavesample->fineTune != 0) {
            text += opcode("tune", wavesample->fineTune);
        }
        text += opcode("loop_mode", std::string(loopModeName(rendering->loop)));
        if (rendering->loop != RenderedLoop::none) {
            text += opcode("loop_start", static_cast<long long>(rendering->loopStart)) +
                    opcode("loop_end", static_cast<long long>(rendering->loopEnd - 1));
        }
        if (wavesample->voice) {
            text += sfzVoiceOpcodes(*wavesample->voice, wavesample->rootKey);
        }
        text += "\n";
    }
}

}  // namespace wavecopy
