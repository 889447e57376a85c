#include "export/InstrumentWriter.h"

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

std::string highPassNamed(const InstrumentModel& model) {
    std::set<int> numbers;
    for (const ModelLayer& layer : model.layers) {
        if ((model.soundingLayers() >> (layer.number - 1) & 1) == 0) {
            continue;
        }
        for (const KeyRun& run : model.keyRuns(layer)) {
            const ModelWavesample* played = model.wavesample(run.wavesample);
            if (played != nullptr && played->voice && played->voice->filter.highPassPoles > 0) {
                numbers.insert(played->number);
            }
        }
    }
    if (numbers.empty()) {
        return "";
    }
    std::string text = numbers.size() == 1 ? "the filter of wavesample " : "the filters of wavesamples ";
    std::size_t i = 0;
    for (const int number : numbers) {
        if (i > 0) {
            text += ++i == numbers.size() ? " and " : ", ";
        } else {
            ++i;
        }
        text += std::to_string(number);
    }
    return text + (numbers.size() == 1 ? " has" : " have");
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
