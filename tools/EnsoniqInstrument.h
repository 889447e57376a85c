#pragma once

// The bytes of an Ensoniq instrument file (type 3) built from a description: the 656-byte
// instrument header with its layer and wave tables, one layer with its key map, and the
// wavesamples, each a 288-byte header followed by its sample words. Every object starts on a
// 16-byte boundary, as the packed sizes and offsets require.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "EnsoniqBytes.h"
#include "EnsoniqDisk.h"

namespace wavecopy::ensoniq {

namespace instrument {
inline constexpr std::size_t headerSize = 656;
inline constexpr std::size_t nameOffset = 10;
inline constexpr std::size_t blocksOffset = 40;
inline constexpr std::size_t modelOffset = 60;
inline constexpr std::size_t lowKeyOffset = 62;
inline constexpr std::size_t highKeyOffset = 64;
inline constexpr std::size_t patchSelectOffset = 44;  // OO; OX, XO and XX follow, a word each
inline constexpr std::size_t keyDownLayersOffset = 52;
inline constexpr std::size_t layerTableOffset = 100;
inline constexpr std::size_t waveTableOffset = 136;  // slot 1; slot 0 at 132 is never used
inline constexpr int highestSlot = 127;
inline std::size_t waveSlotOffset(int slot) {
    return waveTableOffset + 4 * static_cast<std::size_t>(slot - 1);
}
}  // namespace instrument

namespace layer {
inline constexpr std::size_t numberOffset = 6;
inline constexpr std::size_t nameOffset = 10;
inline constexpr std::size_t velocityLowOffset = 40;
inline constexpr std::size_t velocityHighOffset = 42;
inline constexpr int lowestKey = 21;
inline constexpr int highestKey = 108;
inline std::size_t keyOffset(int key) {
    return 6 + 2 * static_cast<std::size_t>(key);
}
// Up to the last key's word, rounded up to 16 bytes.
inline constexpr std::size_t size = 224;
}  // namespace layer

namespace wavesample {
inline constexpr std::size_t headerSize = 288;
inline constexpr std::size_t nameOffset = 10;
inline constexpr std::size_t copyOfWaveOffset = 34;
inline constexpr std::size_t copyOfLayerOffset = 36;
inline constexpr std::size_t rootKeyOffset = 170;
// Filter mode 0 (the default, byte 186) is a two-pole low-pass under cutoff 1 and a two-pole
// high-pass under cutoff 2: both are open with the low-pass at its top and the high-pass at 0.
inline constexpr std::size_t lowPassCutoffOffset = 188;
inline constexpr std::size_t highPassCutoffOffset = 190;
inline constexpr std::uint8_t openLowPass = 150;
inline constexpr std::uint8_t openHighPass = 0;
inline constexpr std::size_t loopModeOffset = 238;
inline constexpr std::size_t sampleStartOffset = 240;
inline constexpr std::size_t sampleEndOffset = 248;
inline constexpr std::size_t loopStartOffset = 256;
inline constexpr std::size_t loopEndOffset = 264;
inline constexpr std::size_t rateCodeOffset = 272;
inline constexpr std::size_t lowKeyOffset = 274;
inline constexpr std::size_t highKeyOffset = 276;
}  // namespace wavesample

// A position in a wave's data: bytes from its first sample byte, and a fraction of 1/256 byte.
struct SamplePoint {
    std::uint32_t bytes = 0;
    std::uint8_t fraction = 0;
};

// The 24-bit value in the even bytes +0, +2 and +4, most significant first; the fraction at +6.
inline void putSamplePoint(std::uint8_t* at, SamplePoint point) {
    if (point.bytes > 0xFFFFFF) {
        throw std::invalid_argument("a sample point has 24 bits");
    }
    at[0] = static_cast<std::uint8_t>(point.bytes >> 16);
    at[2] = static_cast<std::uint8_t>(point.bytes >> 8);
    at[4] = static_cast<std::uint8_t>(point.bytes);
    at[6] = point.fraction;
}

struct WavePlan {
    std::string name;
    std::vector<std::int16_t> samples;
    // Stored behind the samples, inside the wave's size but outside start…end.
    std::vector<std::int16_t> guardWords;
    std::uint8_t nameFiller = 0;  // the odd bytes between the name's characters
    // Non-zero: a copy of that wavesample of that layer, with no samples of its own.
    std::uint8_t copyOfWave = 0;
    std::uint8_t copyOfLayer = 0;
    std::uint8_t rootKey = 60;
    std::uint8_t loopMode = 0;
    std::uint8_t rateCode = 14;  // 625,000 / 14 = 44.64 kHz
    std::uint8_t lowKey = layer::lowestKey;
    std::uint8_t highKey = layer::highestKey;
    // Unset: the whole data (a copy: the points of the wave it copies), the loop over all of it.
    std::optional<SamplePoint> sampleStart;
    std::optional<SamplePoint> sampleEnd;
    std::optional<SamplePoint> loopStart;
    std::optional<SamplePoint> loopEnd;

    static WavePlan copyOf(std::string name, std::uint8_t wave, std::uint8_t layer = 1) {
        WavePlan copy;
        copy.name = std::move(name);
        copy.copyOfWave = wave;
        copy.copyOfLayer = layer;
        return copy;
    }
    bool isCopy() const { return copyOfWave != 0 || copyOfLayer != 0; }
    // The data bytes stored behind the header: samples and guard words, filled up to 16 bytes.
    std::size_t storedBytes() const {
        return (2 * (samples.size() + guardWords.size()) + 15) / 16 * 16;
    }
};

struct InstrumentPlan {
    std::string name;
    std::map<int, WavePlan> waves;  // by wave table slot, 1 to 127; missing slots stay 0
    // The slots in the order their wavesamples are laid out; empty: slot order.
    std::vector<int> storageOrder;
    std::uint8_t lowKey = layer::lowestKey;
    std::uint8_t highKey = layer::highestKey;
    std::uint16_t modelWord = 0xFFFF;  // as in an EPS-16 PLUS instrument
    std::string layerName = "LAYER 1";
    // Key to slot; a key not named plays the lowest slot whose key range holds it.
    std::map<int, int> keyMap;
};

struct BuiltInstrument {
    Bytes bytes;
    std::map<int, std::size_t> waveOffsets;  // slot to header offset in the file
};

namespace detail {

inline std::vector<int> storageOrder(const InstrumentPlan& plan) {
    std::vector<int> slots;
    for (const auto& [slot, wave] : plan.waves) {
        if (slot < 1 || slot > instrument::highestSlot) {
            throw std::out_of_range("wave table slots are numbered 1 to 127");
        }
        slots.push_back(slot);
    }
    if (plan.storageOrder.empty()) {
        return slots;
    }
    std::vector<int> sorted = plan.storageOrder;
    std::sort(sorted.begin(), sorted.end());
    if (sorted != slots) {
        throw std::invalid_argument("the storage order names each wave slot once");
    }
    return plan.storageOrder;
}

inline void putWave(std::uint8_t* at, const WavePlan& wave, const WavePlan& pointSource) {
    if (wave.isCopy() && !(wave.samples.empty() && wave.guardWords.empty())) {
        throw std::invalid_argument("a copy has no samples of its own: " + wave.name);
    }
    putPacked(at,
              packedSize(static_cast<std::uint32_t>(wavesample::headerSize + wave.storedBytes())));
    putSpreadName(at + wavesample::nameOffset, wave.name, wave.nameFiller);
    at[wavesample::copyOfWaveOffset] = wave.copyOfWave;
    at[wavesample::copyOfLayerOffset] = wave.copyOfLayer;
    at[wavesample::rootKeyOffset] = wave.rootKey;
    at[wavesample::lowPassCutoffOffset] = wavesample::openLowPass;
    at[wavesample::highPassCutoffOffset] = wavesample::openHighPass;
    at[wavesample::loopModeOffset] = wave.loopMode;
    const SamplePoint start = pointSource.sampleStart.value_or(SamplePoint{});
    const SamplePoint end = pointSource.sampleEnd.value_or(
        SamplePoint{static_cast<std::uint32_t>(2 * pointSource.samples.size()), 0});
    putSamplePoint(at + wavesample::sampleStartOffset, wave.sampleStart.value_or(start));
    putSamplePoint(at + wavesample::sampleEndOffset, wave.sampleEnd.value_or(end));
    putSamplePoint(at + wavesample::loopStartOffset,
                   wave.loopStart.value_or(pointSource.loopStart.value_or(start)));
    putSamplePoint(at + wavesample::loopEndOffset,
                   wave.loopEnd.value_or(pointSource.loopEnd.value_or(end)));
    at[wavesample::rateCodeOffset] = wave.rateCode;
    at[wavesample::lowKeyOffset] = wave.lowKey;
    at[wavesample::highKeyOffset] = wave.highKey;
    std::uint8_t* word = at + wavesample::headerSize;
    for (const std::vector<std::int16_t>* words : {&wave.samples, &wave.guardWords}) {
        for (std::int16_t sample : *words) {
            putBe16(word, static_cast<std::uint16_t>(sample));
            word += 2;
        }
    }
}

inline void putLayer(std::uint8_t* at, const InstrumentPlan& plan) {
    at[layer::numberOffset] = 1;
    putSpreadName(at + layer::nameOffset, plan.layerName);
    at[layer::velocityLowOffset] = 0;
    at[layer::velocityHighOffset] = 127;
    for (int key = layer::lowestKey; key <= layer::highestKey; ++key) {
        int slot = 0;
        if (const auto named = plan.keyMap.find(key); named != plan.keyMap.end()) {
            slot = named->second;
        } else {
            for (const auto& [candidate, wave] : plan.waves) {
                if (wave.lowKey <= key && key <= wave.highKey) {
                    slot = candidate;
                    break;
                }
            }
        }
        at[layer::keyOffset(key)] = static_cast<std::uint8_t>(slot);
    }
}

}  // namespace detail

// The header first, the layer right behind it, then the wavesamples in storage order.
inline BuiltInstrument buildInstrument(const InstrumentPlan& plan) {
    const std::vector<int> order = detail::storageOrder(plan);
    BuiltInstrument built;
    std::size_t size = instrument::headerSize + layer::size;
    for (int slot : order) {
        built.waveOffsets[slot] = size;
        size += wavesample::headerSize + plan.waves.at(slot).storedBytes();
    }
    const Packed packed = packedSize(static_cast<std::uint32_t>(size));
    Bytes& bytes = built.bytes;
    bytes.assign(size, 0);
    putPacked(&bytes[0], packed);
    putSpreadName(&bytes[instrument::nameOffset], plan.name);
    putBe16(&bytes[instrument::blocksOffset],
            static_cast<std::uint32_t>((size + blockSize - 1) / blockSize));
    putBe16(&bytes[instrument::modelOffset], plan.modelWord);
    bytes[instrument::lowKeyOffset] = plan.lowKey;
    bytes[instrument::highKeyOffset] = plan.highKey;
    // The one layer sounds in every patch select and starts when a key goes down, as a sampler
    // saves a new instrument of one layer.
    for (std::size_t select = 0; select < 4; ++select) {
        bytes[instrument::patchSelectOffset + 2 * select] = 0x01;
    }
    bytes[instrument::keyDownLayersOffset] = 0xFF;
    putPacked(&bytes[instrument::layerTableOffset],
              packedOffset(static_cast<std::uint32_t>(instrument::headerSize)));
    detail::putLayer(&bytes[instrument::headerSize], plan);
    for (const auto& [slot, offset] : built.waveOffsets) {
        const WavePlan& wave = plan.waves.at(slot);
        const auto source = plan.waves.find(wave.copyOfWave);
        const bool copiesHere =
            wave.isCopy() && wave.copyOfLayer <= 1 && source != plan.waves.end();
        detail::putWave(&bytes[offset], wave, copiesHere ? source->second : wave);
        putPacked(&bytes[instrument::waveSlotOffset(slot)],
                  packedOffset(static_cast<std::uint32_t>(offset)));
    }
    return built;
}

inline DiskFile instrumentFile(const InstrumentPlan& plan) {
    return DiskFile::of(fileType::instrument, plan.name, buildInstrument(plan).bytes);
}

}  // namespace wavecopy::ensoniq
