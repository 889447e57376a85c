#pragma once

// Writes whole EPS / EPS-16 PLUS instrument files for tests, from the format notes alone
// (shared/formats.md C1-C3 and H1-H5), never from the program's reader: the instrument header
// with its patch-select, key-down and key-up masks, key range and transpose; up to 8 layers with
// velocity windows, pitch-table setting, delay and key maps (gaps, several wavesamples); and
// wavesamples with their rate code, root key, fine tune, loop mode, 23.9 sample positions and
// copies. The bytes are a bare instrument file (what an EFE holds from its byte 512 on, or a disk
// file of type 3); diskImage() puts it on a plain 1:1 disk image, efeFile() in an EFE.
//
//   InstrumentBuilder instrument("PIANO");
//   instrument.wavesample(1, sineWave(...)).layer(1, LayerPlan{}.map(21, 108, 1))
//             .patchSelects(0x01, 0, 0, 0);
//   const auto bytes = instrument.bytes();

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wavecopy::test {

// A sample position as the header stores it: whole samples and 512ths of a sample.
inline std::uint32_t position(std::uint32_t wholeSamples, std::uint32_t fraction512 = 0) {
    return wholeSamples * 512 + fraction512;
}

// An envelope of the wavesample header (formats.md H6): the start level and four points, each a
// soft and a hard level (0-127) and a time (0-99), the release T5 to L5 (signed, relative to the
// sustain level; -127 makes it one stage) then T6, the attack-time velocity, the keyboard time
// scaling and the mode (0 normal, 1 finish).
struct EnvelopePlan {
    std::array<std::uint8_t, 5> soft{127, 127, 127, 127, 127};
    std::array<std::uint8_t, 5> hard{127, 127, 127, 127, 127};
    std::array<std::uint8_t, 4> times{};
    std::uint8_t releaseTime = 0;
    std::int8_t releaseLevel = -127;
    std::uint8_t finalReleaseTime = 0;
    std::uint8_t attackVelocity = 0;
    std::int8_t keyboardTimeScaling = 0;
    std::uint8_t mode = 0;

    // Every level, soft and hard, at `level`.
    EnvelopePlan& levels(std::uint8_t level) {
        soft.fill(level);
        hard.fill(level);
        return *this;
    }
};

struct WavesamplePlan {
    std::string name = "WAVE";
    std::vector<std::int16_t> samples;     // the data, stored as big-endian words
    std::vector<std::int16_t> guardWords;  // stored behind them, outside start..end
    std::uint8_t copyOf = 0;               // non-zero: a copy of that wavesample, with no data
    std::uint8_t copyOfLayer = 0;          // the source's layer, counted from 0
    std::uint8_t rootKey = 60;
    std::int8_t fineTune = 0;
    std::uint8_t loopMode = 0;   // 0 forward, 1 backward, 2 loop, 3 bidirectional, 4 loop+release
    std::uint8_t rateCode = 14;  // 625,000 / 14 = 44,642.9 Hz
    std::uint8_t lowKey = 21;
    std::uint8_t highKey = 108;
    std::uint8_t filterMode = 3;
    std::uint8_t filterCutoff1 = 150;
    std::uint8_t filterCutoff2 = 150;
    // The voice (formats.md H6): envelope 3 shapes the amplitude, envelope 2 moves the filters.
    EnvelopePlan amplitudeEnvelope;
    EnvelopePlan filterEnvelope = EnvelopePlan{}.levels(0);
    std::int8_t filterKeyAmount = 0;       // both filters'
    std::int8_t filterEnvelopeAmount = 0;  // both filters'
    std::uint8_t volume = 127;
    std::uint8_t boost = 0;
    std::int8_t pan = 0;
    std::int8_t lfoToPitch = 0;
    std::uint8_t lfoWave = 0;
    std::uint8_t lfoSpeed = 0;
    std::uint8_t lfoDepth = 0;
    std::uint8_t lfoDelay = 0;
    // 23.9 positions (position()); unset: start 0, end at the last sample, the loop over all of
    // it. A copy's unset positions are its source's.
    std::optional<std::uint32_t> start;
    std::optional<std::uint32_t> end;
    std::optional<std::uint32_t> loopStart;
    std::optional<std::uint32_t> loopEnd;
    int homeLayer = 1;  // the layer it is stored behind

    WavesamplePlan& loop(std::uint8_t mode, std::uint32_t from, std::uint32_t to) {
        loopMode = mode;
        loopStart = from;
        loopEnd = to;
        return *this;
    }
};

struct LayerPlan {
    std::string name = "LAYER";
    std::uint8_t velocityLow = 0;
    std::uint8_t velocityHigh = 127;
    std::uint8_t pitchTable = 0;  // 0 standard, 1 no pitch, 2-9 tables
    std::uint16_t delayMs = 0;
    std::array<std::uint8_t, 88> keys{};  // keys 21..108; 0 = no wavesample

    // Keys low..high play `wavesample`.
    LayerPlan& map(int low, int high, std::uint8_t wavesample) {
        for (int key = low; key <= high; ++key) {
            keys.at(static_cast<std::size_t>(key - 21)) = wavesample;
        }
        return *this;
    }
    LayerPlan& velocities(std::uint8_t low, std::uint8_t high) {
        velocityLow = low;
        velocityHigh = high;
        return *this;
    }
};

class InstrumentBuilder {
  public:
    explicit InstrumentBuilder(std::string name) : name_(std::move(name)) {}

    InstrumentBuilder& keyRange(std::uint8_t low, std::uint8_t high);
    InstrumentBuilder& transpose(std::int8_t semitones);
    // The layer masks of OO, OX, XO and XX: bit 0 = layer 1.
    InstrumentBuilder& patchSelects(std::uint8_t oo, std::uint8_t ox, std::uint8_t xo,
                                    std::uint8_t xx);
    InstrumentBuilder& keyDown(std::uint8_t mask);
    InstrumentBuilder& keyUp(std::uint8_t mask);
    InstrumentBuilder& layer(int slot, LayerPlan plan);              // slots 1..8
    InstrumentBuilder& wavesample(int number, WavesamplePlan plan);  // numbers 1..127
    // Layers and wavesamples laid out from the highest number down instead of the sampler's
    // order, which a reader must not rely on.
    InstrumentBuilder& storeBackwards();
    // The model ID word (bytes 60-61): 0xFFFF an EPS-16 PLUS (the default), 0x0000 an EPS.
    InstrumentBuilder& modelId(std::uint16_t id);

    // The instrument file, a whole number of 512-byte blocks.
    std::vector<unsigned char> bytes() const;
    // The byte offsets the file gives its objects.
    std::size_t layerOffset(int slot) const;
    std::size_t wavesampleOffset(int number) const;
    // A plain double-density disk image with the instrument as the root's first file.
    std::vector<unsigned char> diskImage() const;
    // The instrument as an EFE file: the 512-byte header, then the file's blocks.
    std::vector<unsigned char> efeFile() const;
    const std::string& name() const { return name_; }

  private:
    struct Layout {
        std::map<int, std::size_t> layers;
        std::map<int, std::size_t> wavesamples;
        std::size_t size = 0;
    };
    Layout layout() const;
    std::size_t storedBytes(const WavesamplePlan& plan) const;

    std::string name_;
    std::uint8_t lowKey_ = 21;
    std::uint8_t highKey_ = 108;
    std::int8_t transpose_ = 0;
    std::array<std::uint8_t, 4> patchSelects_{0x01, 0, 0, 0};
    std::uint8_t keyDown_ = 0xFF;
    std::uint8_t keyUp_ = 0;
    std::map<int, LayerPlan> layers_;
    std::map<int, WavesamplePlan> wavesamples_;
    bool backwards_ = false;
    std::uint16_t modelId_ = 0xFFFF;
};

// `count` samples of a tone with exactly `period` samples per cycle (a fundamental and its
// second and third harmonics), peak about `amplitude`.
std::vector<std::int16_t> periodicTone(std::size_t count, double period, double amplitude = 12000);

// The real EPS-16 PLUS instrument of formats.md K1 in its figures: "MOOGZART", key range 36-96,
// patch selects OO = layers 1+5, OX = 1+3, XO = 2, XX = 4, five layers mapping keys 21-108 to
// wavesamples 1 to 5; wavesample 1 holds 3,976 words (start 0, end 3,974, loop 3,657.000 to
// 3,827.625 forward, rate code 14, root 60, fine tune -1, filters at 127); wavesamples 2-5 are
// copies of it, root 60 but 53 for wavesample 3, fine tune +2 for wavesample 5. The data are a
// tone with one cycle per 170.625 samples, C4 at 44,642.9 Hz. The voices of formats.md H6's
// decoding: an organ-like gate on all but wavesample 2, which starts soft and plays through a
// four-pole filter at cutoff 60 that envelope 2 opens.
InstrumentBuilder moogzartFigures();

}  // namespace wavecopy::test
