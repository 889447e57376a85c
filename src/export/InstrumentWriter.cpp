#include "export/InstrumentWriter.h"

#include <functional>
#include <set>

#include "export/SfzWriter.h"
#include "export/SoundFont2Writer.h"

namespace wavecopy {

std::optional<InstrumentFormat> instrumentFormatNamed(std::string_view name) {
    if (name == "sfz") {
        return InstrumentFormat::sfz;
    }
    if (name == "sf2") {
        return InstrumentFormat::sf2;
    }
    return std::nullopt;
}

std::string_view nameOf(InstrumentFormat format) {
    return format == InstrumentFormat::sfz ? "sfz" : "sf2";
}

std::string_view extensionOf(InstrumentFormat format) {
    return format == InstrumentFormat::sfz ? ".SFZ" : ".SF2";
}

std::string layersNamed(const std::vector<int>& numbers) {
    std::string text = numbers.size() == 1 ? "layer " : "layers ";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            text += i + 1 == numbers.size() ? " and " : ", ";
        }
        text += std::to_string(numbers[i]);
    }
    return text;
}

std::string wavesamplesWhose(const InstrumentModel& model,
                             const std::function<bool(const WavesampleVoice&)>& holds) {
    std::set<int> numbers;
    for (const ModelLayer& layer : model.layers) {
        if ((model.soundingLayers() >> (layer.number - 1) & 1) == 0) {
            continue;
        }
        for (const KeyRun& run : model.keyRuns(layer)) {
            const ModelWavesample* played = model.wavesample(run.wavesample);
            if (played != nullptr && played->voice && holds(*played->voice)) {
                numbers.insert(played->number);
            }
        }
    }
    std::string text = numbers.size() == 1 ? "wavesample " : "wavesamples ";
    std::size_t i = 0;
    for (const int number : numbers) {
        if (i++ > 0) {
            text += i == numbers.size() ? " and " : ", ";
        }
        text += std::to_string(number);
    }
    return numbers.empty() ? "" : text;
}

std::vector<std::string> voiceNotes(const InstrumentModel& model, std::string_view format) {
    std::vector<std::string> notes;
    const std::string highPass = wavesamplesWhose(
        model, [](const WavesampleVoice& voice) { return voice.filter.highPassPoles > 0; });
    if (!highPass.empty()) {
        notes.push_back(highPass + ": the high-pass stage of the filter, which " +
                        std::string(format) + " cannot say beside its low-pass, is left out");
    }
    const std::string modes = wavesamplesWhose(model, [](const WavesampleVoice& voice) {
        return voice.amplitude.mode != EnvelopeMode::normal;
    });
    if (!modes.empty()) {
        notes.push_back(modes + ": the envelope's FINISH or REPEAT mode, which " +
                        std::string(format) + " cannot say, is played as NORMAL");
    }
    return notes;
}

std::unique_ptr<InstrumentWriter> instrumentWriterFor(InstrumentFormat format) {
    if (format == InstrumentFormat::sfz) {
        return std::make_unique<SfzWriter>();
    }
    if (format == InstrumentFormat::sf2) {
        return std::make_unique<SoundFont2Writer>();
    }
    return nullptr;
}

}  // namespace wavecopy
