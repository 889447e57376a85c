#include "support/InstrumentBuilder.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "../../tools/EnsoniqDiskWriter.h"

namespace wavecopy::test {

namespace {

namespace bytes = ensoniq;

constexpr std::size_t headerSize = 656;
constexpr std::size_t layerSize = 224;
constexpr std::size_t wavesampleHeaderSize = 288;

// A 23.9 position: 24 bits of bytes in the even bytes +0, +2, +4, the 256th of a byte in +6.
void putPosition(std::uint8_t* at, std::uint32_t raw) {
    at[0] = static_cast<std::uint8_t>(raw >> 24);
    at[2] = static_cast<std::uint8_t>(raw >> 16);
    at[4] = static_cast<std::uint8_t>(raw >> 8);
    at[6] = static_cast<std::uint8_t>(raw);
}

// An envelope: a word each (the value in its even byte) for the type, the start level, time and
// levels of points 1 to 4, T5, the velocity switch, L5, T6, the attack-time velocity, the
// keyboard time scaling and the mode.
void putEnvelope(std::uint8_t* at, const EnvelopePlan& plan) {
    const auto word = [at](std::size_t index, int value) {
        at[2 * index] = static_cast<std::uint8_t>(value);
    };
    word(1, plan.soft[0]);
    word(2, plan.hard[0]);
    for (std::size_t point = 1; point <= 4; ++point) {
        word(3 * point, plan.times[point - 1]);
        word(3 * point + 1, plan.soft[point]);
        word(3 * point + 2, plan.hard[point]);
    }
    word(15, plan.releaseTime);
    word(17, plan.releaseLevel);
    word(18, plan.finalReleaseTime);
    word(19, plan.attackVelocity);
    word(20, plan.keyboardTimeScaling);
    word(21, plan.mode);
}

std::size_t roundedUp(std::size_t size, std::size_t unit) {
    return (size + unit - 1) / unit * unit;
}

}  // namespace

InstrumentBuilder& InstrumentBuilder::keyRange(std::uint8_t low, std::uint8_t high) {
    lowKey_ = low;
    highKey_ = high;
    return *this;
}

InstrumentBuilder& InstrumentBuilder::transpose(std::int8_t semitones) {
    transpose_ = semitones;
    return *this;
}

InstrumentBuilder& InstrumentBuilder::patchSelects(std::uint8_t oo, std::uint8_t ox,
                                                   std::uint8_t xo, std::uint8_t xx) {
    patchSelects_ = {oo, ox, xo, xx};
    return *this;
}

InstrumentBuilder& InstrumentBuilder::keyDown(std::uint8_t mask) {
    keyDown_ = mask;
    return *this;
}

InstrumentBuilder& InstrumentBuilder::keyUp(std::uint8_t mask) {
    keyUp_ = mask;
    return *this;
}

InstrumentBuilder& InstrumentBuilder::layer(int slot, LayerPlan plan) {
    if (slot < 1 || slot > 8) {
        throw std::out_of_range("layers are numbered 1 to 8");
    }
    layers_[slot] = std::move(plan);
    return *this;
}

InstrumentBuilder& InstrumentBuilder::wavesample(int number, WavesamplePlan plan) {
    if (number < 1 || number > 127) {
        throw std::out_of_range("wavesamples are numbered 1 to 127");
    }
    if (plan.copyOf != 0 && !plan.samples.empty()) {
        throw std::invalid_argument("a copy has no samples of its own");
    }
    wavesamples_[number] = std::move(plan);
    return *this;
}

InstrumentBuilder& InstrumentBuilder::modelId(std::uint16_t id) {
    modelId_ = id;
    return *this;
}

InstrumentBuilder& InstrumentBuilder::storeBackwards() {
    backwards_ = true;
    return *this;
}

std::size_t InstrumentBuilder::storedBytes(const WavesamplePlan& plan) const {
    return roundedUp(2 * (plan.samples.size() + plan.guardWords.size()), 16);
}

// The sampler's order: the header, then each layer followed by the wavesamples stored behind it,
// each object on a 16-byte boundary; backwards, every object from the highest number down.
InstrumentBuilder::Layout InstrumentBuilder::layout() const {
    Layout placed;
    placed.size = headerSize;
    const auto placeWavesample = [&](int number) {
        placed.wavesamples[number] = placed.size;
        placed.size += wavesampleHeaderSize + storedBytes(wavesamples_.at(number));
    };
    if (backwards_) {
        for (auto it = wavesamples_.rbegin(); it != wavesamples_.rend(); ++it) {
            placeWavesample(it->first);
        }
        for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
            placed.layers[it->first] = placed.size;
            placed.size += layerSize;
        }
        return placed;
    }
    for (const auto& [slot, plan] : layers_) {
        placed.layers[slot] = placed.size;
        placed.size += layerSize;
        for (const auto& [number, wave] : wavesamples_) {
            if (wave.homeLayer == slot) {
                placeWavesample(number);
            }
        }
    }
    for (const auto& [number, wave] : wavesamples_) {
        if (placed.wavesamples.count(number) == 0) {
            placeWavesample(number);
        }
    }
    return placed;
}

std::size_t InstrumentBuilder::layerOffset(int slot) const {
    return layout().layers.at(slot);
}

std::size_t InstrumentBuilder::wavesampleOffset(int number) const {
    return layout().wavesamples.at(number);
}

std::vector<unsigned char> InstrumentBuilder::bytes() const {
    const Layout placed = layout();
    const std::size_t fileSize = roundedUp(placed.size, 512);
    std::vector<unsigned char> file(fileSize, 0);
    std::uint8_t* at = file.data();

    bytes::putPacked(at, bytes::packedSize(static_cast<std::uint32_t>(roundedUp(placed.size, 16))));
    bytes::putSpreadName(at + 10, name_);
    bytes::putBe16(at + 40, static_cast<std::uint32_t>(fileSize / 512));
    bytes::putBe16(at + 60, modelId_);
    for (std::size_t i = 0; i < patchSelects_.size(); ++i) {
        at[44 + 2 * i] = patchSelects_[i];
    }
    at[52] = keyDown_;
    at[54] = keyUp_;
    at[62] = lowKey_;
    at[64] = highKey_;
    at[66] = static_cast<std::uint8_t>(transpose_);

    for (const auto& [slot, plan] : layers_) {
        const std::size_t offset = placed.layers.at(slot);
        bytes::putPacked(at + 100 + 4 * static_cast<std::size_t>(slot - 1),
                         bytes::packedOffset(static_cast<std::uint32_t>(offset)));
        std::uint8_t* record = at + offset;
        bytes::putPacked(record, bytes::packedSize(layerSize));
        record[6] = static_cast<std::uint8_t>(slot);
        record[8] = static_cast<std::uint8_t>(slot);
        bytes::putSpreadName(record + 10, plan.name);
        record[40] = plan.velocityLow;
        record[42] = plan.velocityHigh;
        record[44] = plan.pitchTable;
        bytes::putBe16(record + 46, plan.delayMs);
        for (std::size_t key = 0; key < plan.keys.size(); ++key) {
            record[48 + 2 * key] = plan.keys[key];
        }
    }

    for (const auto& [number, plan] : wavesamples_) {
        const std::size_t offset = placed.wavesamples.at(number);
        bytes::putPacked(at + 136 + 4 * static_cast<std::size_t>(number - 1),
                         bytes::packedOffset(static_cast<std::uint32_t>(offset)));
        // A copy's positions default to its source's, whose samples they index.
        const WavesamplePlan& data = plan.copyOf != 0 && wavesamples_.count(plan.copyOf) != 0
                                         ? wavesamples_.at(plan.copyOf)
                                         : plan;
        const std::uint32_t lastSample = position(static_cast<std::uint32_t>(data.samples.size()));
        std::uint8_t* header = at + offset;
        bytes::putPacked(header, bytes::packedSize(static_cast<std::uint32_t>(wavesampleHeaderSize +
                                                                              storedBytes(plan))));
        bytes::putSpreadName(header + 10, plan.name);
        header[34] = plan.copyOf;
        header[36] = plan.copyOfLayer;
        header[170] = plan.rootKey;
        header[182] = static_cast<std::uint8_t>(plan.fineTune);
        header[186] = plan.filterMode;
        header[188] = plan.filterCutoff1;
        header[190] = plan.filterCutoff2;
        putEnvelope(header + 82, plan.filterEnvelope);
        putEnvelope(header + 126, plan.amplitudeEnvelope);
        header[174] = static_cast<std::uint8_t>(plan.lfoToPitch);
        for (const std::size_t byte : {192, 194}) {
            header[byte] = static_cast<std::uint8_t>(plan.filterKeyAmount);
        }
        for (const std::size_t byte : {196, 198}) {
            header[byte] = static_cast<std::uint8_t>(plan.filterEnvelopeAmount);
        }
        header[208] = plan.volume;
        header[221] = static_cast<std::uint8_t>(plan.pan);
        header[224] = plan.lfoWave;
        header[225] = plan.boost;
        header[226] = plan.lfoSpeed;
        header[228] = plan.lfoDepth;
        header[230] = plan.lfoDelay;
        header[238] = plan.loopMode;
        putPosition(header + 240, plan.start.value_or(data.start.value_or(0)));
        putPosition(header + 248, plan.end.value_or(data.end.value_or(lastSample)));
        putPosition(header + 256, plan.loopStart.value_or(data.loopStart.value_or(0)));
        putPosition(header + 264, plan.loopEnd.value_or(data.loopEnd.value_or(lastSample)));
        header[272] = plan.rateCode;
        header[274] = plan.lowKey;
        header[276] = plan.highKey;
        std::uint8_t* word = header + wavesampleHeaderSize;
        for (const std::vector<std::int16_t>* words : {&plan.samples, &plan.guardWords}) {
            for (const std::int16_t sample : *words) {
                bytes::putBe16(word, static_cast<std::uint16_t>(sample));
                word += 2;
            }
        }
    }
    return file;
}

std::vector<unsigned char> InstrumentBuilder::diskImage() const {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addFile("/", ensoniq::DiskFile::of(ensoniq::fileType::instrument, name_, bytes()));
    return ensoniq::plainImage(disk);
}

std::vector<unsigned char> InstrumentBuilder::efeFile() const {
    return ensoniq::efeFile(ensoniq::DiskFile::of(ensoniq::fileType::instrument, name_, bytes()),
                            {"Instr", 0xFA});
}

std::vector<std::int16_t> periodicTone(std::size_t count, double period, double amplitude) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double phase = 2 * std::numbers::pi * static_cast<double>(i) / period;
        const double value =
            0.7 * std::sin(phase) + 0.2 * std::sin(2 * phase + 0.5) + 0.1 * std::sin(3 * phase + 1);
        samples[i] = static_cast<std::int16_t>(std::lround(amplitude * value));
    }
    return samples;
}

InstrumentBuilder moogzartFigures() {
    InstrumentBuilder instrument("MOOGZART");
    instrument.keyRange(36, 96).patchSelects(0x11, 0x05, 0x02, 0x08).keyDown(0xFF).keyUp(0);
    WavesamplePlan source;
    source.name = "MINI 1  WS";
    source.samples = periodicTone(3976, 170.625);
    source.start = position(0);
    source.end = position(3974);
    source.loop(2, position(3657), position(3827, 320));  // 3,827.625
    source.fineTune = -1;
    source.filterCutoff1 = 127;
    source.filterCutoff2 = 127;
    // An organ-like gate: every level 127, T1-T4 20, a release of T5 10 to L5 -30, then T6 30.
    EnvelopePlan gate;
    gate.times = {20, 20, 20, 20};
    gate.releaseTime = 10;
    gate.releaseLevel = -30;
    gate.finalReleaseTime = 30;
    source.amplitudeEnvelope = gate;
    instrument.wavesample(1, source);
    for (int number = 2; number <= 5; ++number) {
        WavesamplePlan copy;
        copy.name = "MINI " + std::to_string(number) + "  WS";
        copy.copyOf = 1;
        copy.copyOfLayer = 0;
        copy.loopMode = 2;
        copy.rootKey = number == 3 ? 53 : 60;
        copy.fineTune = number == 5 ? 2 : 0;
        copy.filterCutoff1 = 127;
        copy.filterCutoff2 = 127;
        copy.amplitudeEnvelope = gate;
        if (number == 2) {
            // A soft attack (T1 30) from L0 40, levels 90 soft and 127 hard; the four poles at
            // cutoff 60 opened by envelope 2 (amount 45, from 0 in its attack T1 58); a triangle
            // LFO at speed 40 fading in over delay 40, its depth left to pressure.
            copy.amplitudeEnvelope.soft = {40, 90, 90, 90, 90};
            copy.amplitudeEnvelope.hard = {40, 127, 127, 127, 127};
            copy.amplitudeEnvelope.times[0] = 30;
            copy.filterCutoff1 = 60;
            copy.filterCutoff2 = 60;
            copy.filterEnvelope = EnvelopePlan{}.levels(127);
            copy.filterEnvelope.soft[0] = 0;
            copy.filterEnvelope.hard[0] = 0;
            copy.filterEnvelope.times = {58, 20, 20, 20};
            copy.filterEnvelopeAmount = 45;
            copy.lfoSpeed = 40;
            copy.lfoDelay = 40;
        }
        copy.homeLayer = number;
        instrument.wavesample(number, copy);
    }
    for (int slot = 1; slot <= 5; ++slot) {
        LayerPlan layer;
        layer.name = "MINI " + std::to_string(slot) + " LAYER";
        instrument.layer(slot, layer.map(21, 108, static_cast<std::uint8_t>(slot)));
    }
    return instrument;
}

}  // namespace wavecopy::test
