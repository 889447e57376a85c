#include "image/InstrumentModelReader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <set>

#include "console/RuntimeError.h"
#include "image/ImageReader.h"
#include "image/StoredVoice.h"
#include "image/VoiceConversion.h"
#include "image/WaveBounds.h"
#include "image/WaveFacts.h"
#include "image/WavesampleHeader.h"
#include "image/WavesampleJudgement.h"

namespace wavecopy {

namespace {

// The instrument header (instrumentHeaderBytes).
constexpr std::size_t nameByte = 10;
constexpr std::size_t patchSelectMaskBytes[4] = {44, 46, 48, 50};
constexpr std::size_t keyDownByte = 52;
constexpr std::size_t keyUpByte = 54;
constexpr std::size_t lowKeyByte = 62;
constexpr std::size_t highKeyByte = 64;
constexpr std::size_t transposeByte = 66;
constexpr std::size_t modelIdByte = 60;  // 00 00 the EPS, FF FF the EPS-16 PLUS, FF FE the ASR-10
constexpr std::size_t layerTableByte = 100;

// The layer record (224 bytes).
constexpr std::size_t layerBytes = 224;
constexpr std::size_t velocityLowByte = 40;
constexpr std::size_t velocityHighByte = 42;
constexpr std::size_t pitchTableByte = 44;
constexpr std::size_t delayByte = 46;
constexpr std::size_t keyMapByte = 48;

// The wavesample header (288 bytes; the data follow it).
constexpr std::size_t fineTuneByte = 182;
constexpr std::size_t loopModeByte = 238;
constexpr std::size_t wavesampleLowKeyByte = 274;
constexpr std::size_t wavesampleHighKeyByte = 276;

constexpr int highestMidiNote = 127;
constexpr int highestVelocity = 127;
constexpr int highestLoopModeCode = 4;
constexpr int noPitchCode = 1;

const char* const headerPastEnd = "damaged instrument: its file is shorter than its header";
const char* const layerPastEnd = "damaged instrument: a layer lies past the end of its file";
const char* const dataPastEnd =
    "damaged instrument: a wavesample's data lie past the end of its file";

[[noreturn]] void damaged(const char* reason) {
    throw RuntimeError{ErrorCode::badRecordNumber, 0, 0, reason};
}

// `size` bytes from byte `offset` of the selected file, which must hold them.
template <std::size_t size>
std::array<unsigned char, size> readBytes(ImageReader& reader, std::uint64_t offset) {
    std::array<unsigned char, size> bytes{};
    reader.readRecords(static_cast<std::int32_t>(offset / 2 + 1), size / 2, bytes.data());
    return bytes;
}

bool fits(std::uint64_t offset, std::uint64_t size, std::uint64_t fileBytes) {
    return offset <= fileBytes && size <= fileBytes - offset;
}

// Twelve characters in the even bytes from `at` on.
Text spreadName(const unsigned char* at) {
    Text name;
    for (std::size_t i = 0; i < 12; ++i) {
        name += static_cast<char>(at[2 * i]);
    }
    return name;
}

int signedByte(unsigned char byte) {
    return byte < 128 ? byte : byte - 256;
}

std::string wavesampleText(int number) {
    return "wavesample " + std::to_string(number);
}

std::string layerText(int number) {
    return "layer " + std::to_string(number);
}

class ModelReading {
  public:
    ModelReading(ImageReader& reader, std::uint64_t fileBytes)
        : reader_(reader), fileBytes_(fileBytes) {}

    InstrumentModel read() {
        if (fileBytes_ < instrumentHeaderBytes) {
            damaged(headerPastEnd);
        }
        const auto header = readBytes<instrumentHeaderBytes>(reader_, 0);
        model_.name = spreadName(&header[nameByte]);
        model_.lowKey = std::min<int>(header[lowKeyByte], highestMidiNote);
        model_.highKey = std::min<int>(header[highKeyByte], highestMidiNote);
        model_.transpose = signedByte(header[transposeByte]);
        for (std::size_t i = 0; i < model_.patchSelectMasks.size(); ++i) {
            model_.patchSelectMasks[i] = header[patchSelectMaskBytes[i]];
        }
        model_.keyDownMask = header[keyDownByte];
        model_.keyUpMask = header[keyUpByte];
        signedPan_ = header[modelIdByte] != 0 || header[modelIdByte + 1] != 0;

        readWavesamples(header);
        for (int number = 1; number <= layerSlots; ++number) {
            const std::uint64_t offset =
                packedOffset(&header[layerTableByte + 4 * static_cast<std::size_t>(number - 1)]);
            if (offset != 0) {
                readLayer(number, offset);
            }
        }
        for (const ModelLayer& layer : model_.layers) {
            if ((layer.keyDown || layer.keyUp) && model_.keyRuns(layer).empty()) {
                note(ModelNote::Kind::noKeys,
                     layerText(layer.number) + " plays no wavesample on the keys " +
                         std::to_string(model_.lowKey) + " to " + std::to_string(model_.highKey) +
                         ", the instrument's key range: it sounds nothing");
            }
        }
        return std::move(model_);
    }

  private:
    void readWavesamples(const std::array<unsigned char, instrumentHeaderBytes>& header) {
        const std::vector<JudgedWavesample> judged =
            judgeWavesamples(reader_, header.data(), fileBytes_);
        for (const JudgedWavesample& each : judged) {
            if (each.kind == JudgedWavesample::Kind::damaged) {
                model_.damaged.push_back({each.number, each.pastEnd, each.reason});
            } else if (each.kind == JudgedWavesample::Kind::noSamples) {
                note(ModelNote::Kind::noSamples, each.reason);
            }
        }
        for (const JudgedWavesample& each : judged) {
            if (each.kind == JudgedWavesample::Kind::copyWithoutSource) {
                note(ModelNote::Kind::copyWithoutSource, each.reason);
            }
            if (each.kind != JudgedWavesample::Kind::ownSamples &&
                each.kind != JudgedWavesample::Kind::copy) {
                continue;
            }
            const auto& bytes = each.header;
            ModelWavesample wavesample = headerFields(each.number, bytes.data());
            wavesample.voice = voiceOf(storedVoiceAt(bytes.data()), signedPan_);
            wavesample.filterLeftOpen =
                wavesample.voice->filter.lowPassOpen && wavesample.voice->filter.highPassPoles == 0;
            if (each.kind == JudgedWavesample::Kind::copy) {
                wavesample.copyOf = each.source;
            }
            wavesample.dataOffset = each.dataOffset;
            wavesample.storedWords = each.storedWords;
            placeExtent(wavesample);
            model_.wavesamples.push_back(std::move(wavesample));
        }
    }

    static ModelWavesample headerFields(int number, const unsigned char* bytes) {
        ModelWavesample wavesample;
        wavesample.number = number;
        wavesample.name = spreadName(bytes + nameByte);
        wavesample.rateCode = bytes[wavesampleHeader::rateCode];
        const SampleRate rate = sampleRateOf(wavesample.rateCode);
        wavesample.rateKnown = rate.known;
        wavesample.rateHz = rate.hz;
        if (bytes[wavesampleHeader::rootKey] <= highestMidiNote) {
            wavesample.rootKey = bytes[wavesampleHeader::rootKey];
        }
        wavesample.fineTune = signedByte(bytes[fineTuneByte]);
        wavesample.lowKey = std::min<int>(bytes[wavesampleLowKeyByte], highestMidiNote);
        wavesample.highKey = std::min<int>(bytes[wavesampleHighKeyByte], highestMidiNote);
        wavesample.loopModeCode = bytes[loopModeByte];
        if (wavesample.loopModeCode <= highestLoopModeCode) {
            wavesample.loopMode = static_cast<LoopMode>(wavesample.loopModeCode);
        }
        wavesample.start = SamplePosition::at(bytes + wavesampleHeader::sampleStart);
        wavesample.end = SamplePosition::at(bytes + wavesampleHeader::sampleEnd);
        wavesample.loopStart = SamplePosition::at(bytes + wavesampleHeader::loopStart);
        wavesample.loopEnd = SamplePosition::at(bytes + wavesampleHeader::loopEnd);
        return wavesample;
    }

    // The samples played and the loop inside them.
    void placeExtent(ModelWavesample& wavesample) {
        const std::uint64_t start = wavesample.start.nearest();
        const std::uint64_t end = wavesample.end.nearest();
        if (start < end && end <= wavesample.storedWords) {
            wavesample.first = start;
            wavesample.count = end - start;
        } else {
            wavesample.first = 0;
            wavesample.count = wavesample.storedWords;
            wavesample.extentOutsideStored = true;
            note(ModelNote::Kind::extentOutsideStored,
                 wavesampleText(wavesample.number) +
                     ": its sample start and end lie outside the stored samples: the whole "
                     "stored region is played");
        }
        if (!wavesample.rateKnown) {
            note(ModelNote::Kind::unknownRate, wavesampleText(wavesample.number) +
                                                   ": sample-rate code " +
                                                   std::to_string(wavesample.rateCode) +
                                                   " lies outside 12 to 100: taken as 33333 Hz");
        }
        if (wavesample.loopModeCode > highestLoopModeCode) {
            note(ModelNote::Kind::unknownLoopMode,
                 wavesampleText(wavesample.number) + ": loop mode " +
                     std::to_string(wavesample.loopModeCode) +
                     " is none the EPS has: played forward without a loop");
        }
        if (!loops(wavesample.loopMode)) {
            return;
        }
        const std::uint64_t firstRaw = wavesample.first << SamplePosition::fractionBits;
        const std::uint64_t lastRaw = (wavesample.first + wavesample.count)
                                      << SamplePosition::fractionBits;
        const auto held = [firstRaw, lastRaw](SamplePosition position) {
            const std::uint64_t raw = std::clamp<std::uint64_t>(position.raw, firstRaw, lastRaw);
            return SamplePosition{static_cast<std::uint32_t>(raw - firstRaw)};
        };
        const ModelLoop loop{held(wavesample.loopStart), held(wavesample.loopEnd)};
        if (loop.start.raw < loop.end.raw) {
            wavesample.loop = loop;
        } else {
            note(ModelNote::Kind::emptyLoop,
                 wavesampleText(wavesample.number) +
                     ": its loop has no length inside the samples played: played without it");
        }
    }

    void readLayer(int number, std::uint64_t offset) {
        if (!fits(offset, layerBytes, fileBytes_)) {
            damaged(layerPastEnd);
        }
        const auto bytes = readBytes<layerBytes>(reader_, offset);
        ModelLayer layer;
        layer.number = number;
        layer.name = spreadName(&bytes[nameByte]);
        layer.velocityLow = std::min<int>(bytes[velocityLowByte], highestVelocity);
        layer.velocityHigh = std::min<int>(bytes[velocityHighByte], highestVelocity);
        layer.pitchTableCode = bytes[pitchTableByte];
        layer.pitchTable = layer.pitchTableCode == 0             ? PitchTable::standard
                           : layer.pitchTableCode == noPitchCode ? PitchTable::noPitch
                                                                 : PitchTable::custom;
        layer.delayMs = bytes[delayByte] << 8 | bytes[delayByte + 1];
        if (layer.delayMs > longestLayerDelayMs) {
            note(ModelNote::Kind::delayBeyondRange,
                 layerText(number) + ": its delay of " + std::to_string(layer.delayMs) +
                     " ms is longer than the EPS sets: taken as " +
                     std::to_string(longestLayerDelayMs) + " ms");
            layer.delayMs = longestLayerDelayMs;
        }
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << (number - 1));
        layer.keyDown = (model_.keyDownMask & bit) != 0;
        layer.keyUp = (model_.keyUpMask & bit) != 0;

        std::set<int> missing;
        std::set<int> outOfRange;
        for (int key = lowestMappedKey; key <= highestMappedKey; ++key) {
            const int named =
                bytes[keyMapByte + 2 * static_cast<std::size_t>(key - lowestMappedKey)];
            if (named == 0) {
                continue;
            }
            const ModelWavesample* played = model_.wavesample(named);
            if (played == nullptr) {
                // A damaged one is told as such.
                if (!isDamaged(named)) {
                    missing.insert(named);
                }
                continue;
            }
            layer.keyMap[static_cast<std::size_t>(key - lowestMappedKey)] = named;
            const bool sounds = key >= model_.lowKey && key <= model_.highKey;
            if (sounds && (key < played->lowKey || key > played->highKey)) {
                outOfRange.insert(named);
            }
        }
        for (const int named : missing) {
            note(ModelNote::Kind::keyMapNamesMissingWavesample,
                 layerText(number) + " maps keys to " + wavesampleText(named) +
                     ", which the instrument lacks: those keys play nothing");
        }
        for (const int named : outOfRange) {
            const ModelWavesample* played = model_.wavesample(named);
            note(ModelNote::Kind::keyOutsideWavesampleRange,
                 layerText(number) + " maps keys outside " + std::to_string(played->lowKey) +
                     " to " + std::to_string(played->highKey) + ", the key range of " +
                     wavesampleText(named) + ", to it: the key map is followed");
        }
        if (!layer.soundsAtSomeVelocity() && (layer.keyDown || layer.keyUp)) {
            note(ModelNote::Kind::noVelocity,
                 layerText(number) + " sounds at no velocity a key sends (" +
                     std::to_string(layer.velocityLow) + " to " +
                     std::to_string(layer.velocityHigh) + "): it is left out");
        }
        model_.layers.push_back(std::move(layer));
    }

    bool isDamaged(int number) const {
        return std::any_of(model_.damaged.begin(), model_.damaged.end(),
                           [number](const DamagedWavesample& d) { return d.number == number; });
    }

    void note(ModelNote::Kind kind, std::string text) {
        model_.notes.push_back({kind, std::move(text)});
    }

    ImageReader& reader_;
    const std::uint64_t fileBytes_;
    bool signedPan_ = false;
    InstrumentModel model_;
};

}  // namespace

InstrumentModel readInstrumentModel(ImageReader& reader, std::uint64_t fileBytes) {
    // Record numbers are 32-bit: a larger file could not be addressed.
    if (fileBytes / 2 >= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        damaged(dataPastEnd);
    }
    return ModelReading(reader, fileBytes).read();
}

std::vector<std::int16_t> readWavesampleSamples(ImageReader& reader,
                                                const ModelWavesample& wavesample) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(wavesample.count));
    if (samples.empty()) {
        return samples;
    }
    std::vector<unsigned char> words(2 * samples.size());
    const std::uint64_t offset = wavesample.dataOffset + 2 * wavesample.first;
    reader.readRecords(static_cast<std::int32_t>(offset / 2 + 1), samples.size(), words.data());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(words[2 * i] << 8 | words[2 * i + 1]);
    }
    return samples;
}

}  // namespace wavecopy
