#include "export/SfzWriter.h"

#include <algorithm>

#include "export/SfzVoice.h"
#include "export/SoundFileEncoding.h"
#include "export/Tuning.h"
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

// SFZ's transpose, in semitones either way.
constexpr int widestTranspose = 127;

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

// The rendering's WAV file, as the sample folder holds it.
std::vector<unsigned char> sampleFileOf(const InstrumentModel& model,
                                        const RenderedSample& rendering) {
    WaveFacts facts;
    facts.count = static_cast<std::int64_t>(rendering.samples.size());
    facts.rateHz = rendering.rateHz;
    facts.rateKnown = true;
    facts.rootKey = model.wavesample(rendering.namedAfter)->rootKey;
    if (rendering.loop != RenderedLoop::none) {
        facts.loop = WaveFacts::Loop{static_cast<std::int64_t>(rendering.loopStart),
                                     static_cast<std::int64_t>(rendering.loopEnd)};
    }
    return encodeSoundFile(SoundFormat::wav, rendering.samples, facts);
}

}  // namespace

void SfzWriter::prepare(const InstrumentModel& model, const WavesampleSamples& samples) {
    model_ = std::make_shared<const InstrumentModel>(model);
    samples_ = samples;
    renderings_ = planRenderings(model);
    notes_ = voiceNotes(model, "SFZ");
    std::size_t keptBytes = 0;
    for (const PlannedRendering& planned : renderings_) {
        const RenderedSample rendering = renderPlanned(model, planned, samples);
        std::vector<unsigned char> file = sampleFileOf(model, rendering);
        measured_.push_back({rendering.loop, rendering.loopStart, rendering.loopEnd, file.size()});
        kept_.emplace_back();
        if (keptBytes + file.size() <= renderingBytesKept) {
            keptBytes += file.size();
            kept_.back() = std::move(file);
        }
        const std::vector<int>& playedBy = planned.playedBy;
        for (const int number : playedBy) {
            const ModelWavesample& wavesample = *model.wavesample(number);
            if (wavesample.voice) {
                voiceOpcodes_[number] = sfzVoiceOpcodes(*wavesample.voice, wavesample.rootKey);
            }
            if (tuningOf(model.transpose, wavesample.fineTune, widestTranspose).held) {
                notes_.push_back("wavesample " + std::to_string(number) +
                                 " plays more than 127 semitones from its root key with the "
                                 "instrument's transpose, beyond SFZ's transpose: it is held to "
                                 "127 semitones either way");
            }
        }
    }
    // The texts count against the same room as the kept files; those of an instrument that
    // outgrows it are written again when the files are claimed.
    std::size_t textBytes = keptBytes;
    for (const PatchSelect& select : model.validPatchSelects()) {
        PlannedText text = patchSelectText(select);
        for (const std::string& piece : text.pieces) {
            textBytes += piece.size();
        }
        if (textBytes > renderingBytesKept) {
            texts_.clear();
            return;
        }
        texts_.push_back(std::move(text));
    }
    textsPlanned_ = true;
}

std::string SfzWriter::nothingToWrite() const {
    return renderings_.empty() ? "no key of it sounds a wavesample: nothing to write"
                               : std::string{};
}

std::vector<InstrumentSampleFile> SfzWriter::sampleFiles() {
    std::vector<InstrumentSampleFile> files;
    files.reserve(renderings_.size());
    for (std::size_t i = 0; i < renderings_.size(); ++i) {
        const PlannedRendering& planned = renderings_[i];
        const std::uint64_t size = measured_[i].fileBytes;
        if (!kept_[i].empty()) {
            files.push_back({planned.namedAfter, planned.playedBy, ".WAV",
                             FileContent::held(std::move(kept_[i]))});
            continue;
        }
        const auto make = [model = model_, planned,
                           samples = samples_](const FileContent::Piece& piece) {
            const std::vector<unsigned char> bytes =
                sampleFileOf(*model, renderPlanned(*model, planned, samples));
            piece(bytes.data(), bytes.size());
        };
        // The rendering, its words and the file's bytes at once.
        files.push_back({planned.namedAfter,
                         planned.playedBy,
                         ".WAV",
                         {size, make, static_cast<std::size_t>(3 * size)}});
    }
    return files;
}

std::vector<InstrumentMainFile> SfzWriter::mainFiles(const Text& samplesFolder,
                                                     const std::vector<Text>& sampleNames) {
    if (!textsPlanned_) {
        for (const PatchSelect& select : model_->validPatchSelects()) {
            texts_.push_back(patchSelectText(select));
        }
    }
    std::vector<InstrumentMainFile> files;
    for (const PlannedText& planned : texts_) {
        std::string text = planned.pieces.front();
        for (std::size_t gap = 0; gap < planned.renderings.size(); ++gap) {
            text += samplesFolder + "/" + sampleNames.at(planned.renderings[gap]) +
                    planned.pieces[gap + 1];
        }
        // Every layer the model lets sound plays a key; a file of no region is none the less
        // never written.
        if (text.find("<region>") != std::string::npos) {
            files.push_back({planned.suffix, FileContent::held({text.begin(), text.end()})});
        }
    }
    return files;
}

SfzWriter::PlannedText SfzWriter::patchSelectText(const PatchSelect& select) const {
    const std::string_view buttons = select.suffix().empty() ? "_OO" : select.suffix();
    PlannedText planned;
    planned.suffix = std::string(select.suffix());
    std::string& text = planned.pieces.back();
    text = "// " + commentName(model_->name) + ", patch select " + std::string(buttons.substr(1)) +
           ": " + layersNamed(select.layers) +
           "\n// written by wavecopy from the Ensoniq instrument\n\n<global>";
    const int transpose = std::clamp(model_->transpose, -widestTranspose, widestTranspose);
    if (transpose != 0) {
        text += opcode("transpose", transpose);
    }
    text += "\n";
    for (const int number : select.layers) {
        const ModelLayer& layer = *model_->layer(number);
        if (layer.keyDown) {
            appendLayer(planned, layer, false);
        }
        if (layer.keyUp) {
            appendLayer(planned, layer, true);
        }
    }
    return planned;
}

void SfzWriter::appendLayer(PlannedText& file, const ModelLayer& layer, bool release) const {
    std::string* text = &file.pieces.back();
    *text += "\n// layer " + std::to_string(layer.number);
    if (const std::string name = commentName(layer.name); !name.empty()) {
        *text += ": " + name;
    }
    *text += "\n<group>";
    const int lowVelocity = std::max(layer.velocityLow, lowestVelocity);
    if (lowVelocity > lowestVelocity || layer.velocityHigh < highestVelocity) {
        *text += opcode("lovel", lowVelocity) + opcode("hivel", layer.velocityHigh);
    }
    if (release) {
        *text += opcode("trigger", "release");
    }
    if (layer.delayMs > 0) {
        *text += opcode("delay", seconds(layer.delayMs));
    }
    if (layer.pitchTable == PitchTable::noPitch) {
        *text += opcode("pitch_keytrack", 0);
    }
    *text += "\n";
    for (const KeyRun& run : model_->keyRuns(layer)) {
        const PlannedRendering* planned = renderingOf(renderings_, run.wavesample);
        const ModelWavesample* wavesample = model_->wavesample(run.wavesample);
        if (planned == nullptr || wavesample == nullptr) {
            continue;
        }
        const auto index = static_cast<std::size_t>(planned - renderings_.data());
        const Measured* rendering = &measured_[index];
        *text += "<region>" + opcode("sample", "");
        file.renderings.push_back(index);
        text = &file.pieces.emplace_back();
        *text += opcode("lokey", run.lowKey) + opcode("hikey", run.highKey) +
                 opcode("pitch_keycenter", wavesample->rootKey);
        // A fine tune past +-99 cents is carried into the region's own transpose.
        const Tuning tuning = tuningOf(model_->transpose, wavesample->fineTune, widestTranspose);
        if (tuning.semitones != std::clamp(model_->transpose, -widestTranspose, widestTranspose)) {
            *text += opcode("transpose", tuning.semitones);
        }
        if (tuning.cents != 0) {
            *text += opcode("tune", tuning.cents);
        }
        *text += opcode("loop_mode", std::string(loopModeName(rendering->loop)));
        if (rendering->loop != RenderedLoop::none) {
            *text += opcode("loop_start", static_cast<long long>(rendering->loopStart)) +
                     opcode("loop_end", static_cast<long long>(rendering->loopEnd - 1));
        }
        if (const auto voice = voiceOpcodes_.find(wavesample->number);
            voice != voiceOpcodes_.end()) {
            *text += voice->second;
        }
        *text += "\n";
    }
}

}  // namespace wavecopy
