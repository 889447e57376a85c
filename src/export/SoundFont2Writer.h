#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export/InstrumentWriter.h"
#include "export/SoundFont2Records.h"
#include "export/WavesampleRendering.h"

namespace wavecopy {

// An instrument as one self-contained SoundFont 2 file (suffix ""):
//
// - a preset per valid patch select (programs 0, 1 ... in the order OO, OX, XO, XX, bank 0),
//   named after the instrument and its suffix, a zone per key-down layer of its mask;
// - an SF2 instrument per sounding layer, a zone per key run of its key map with the layer's
//   velocity window, the wavesample's root key and its tuning (the instrument's transpose and
//   the wavesample's fine tune, as whole semitones and cents within the format's ranges), no key
//   tracking for a layer without pitch, the loop mode as sampleModes, and the wavesample's voice
//   (export/SoundFont2Voice.h) unless the export leaves it out;
// - a sample per distinct sound: the wavesample's played samples with its loop made whole at the
//   EPS's pitch (export/LoopUnrolling.h), a bidirectional loop unrolled into a forward one, a
//   backward wave stored reversed, a layer's delay as silence before it, and each shaped to the
//   format's least sizes (export/SoundFont2Samples.h). Copies that play the same samples the
//   same way share one sample.
//
// prepare() plans the file: each sample is rendered once, its length and loop kept, and its points
// too while they fit renderingBytesKept; the file's content renders the others again one at a
// time as it is written.
//
// What the format cannot say it tells in notes(): a layer started by a key coming up is written
// as an instrument no preset plays (or, when a key going down starts it too, plays on key-down
// only), a layer's delay is the silence its samples start with, a pitch beyond the coarse
// tune's range is held to it, and what of the voice it cannot say (voiceNotes()) is left out. An
// instrument whose every sounding layer starts on a key coming up has no preset to write:
// nothingToWrite() says so.
class SoundFont2Writer final : public InstrumentWriter {
  public:
    void prepare(const InstrumentModel& model, const WavesampleSamples& samples) override;
    std::string nothingToWrite() const override { return nothingToWrite_; }
    std::vector<InstrumentSampleFile> sampleFiles() override { return {}; }
    std::vector<InstrumentMainFile> mainFiles(const Text& samplesFolder,
                                              const std::vector<Text>& sampleNames) override;
    std::vector<std::string> notes() override { return notes_; }

    // What makes two wavesamples' sounds one sample: the samples they play, and the silence
    // before them; `wavesample` is the first that plays it, through which its data are read.
    struct SoundKey {
        RenderingKey rendering;
        int delayMs = 0;
        int wavesample = 0;
        friend bool operator==(const SoundKey& a, const SoundKey& b) {
            return a.rendering == b.rendering && a.delayMs == b.delayMs;
        }
    };

  private:
    Sf2Instrument layerInstrument(const InstrumentModel& model, const ModelLayer& layer);
    std::size_t sampleFor(const ModelWavesample& wavesample, const ModelLayer& layer);
    // The generators and modulators of a wavesample's voice, the same in every zone that plays
    // it: made once for the wavesample.
    struct ZoneVoice {
        std::vector<Sf2Setting> settings;
        std::vector<Sf2Modulator> modulators;
    };
    const ZoneVoice& voiceOf(const ModelWavesample& wavesample);
    // Renders each sample once, in turn, for its length, loop and rate.
    void planSamples(const InstrumentModel& model, const WavesampleSamples& samples);
    void noteWhatIsNotSaid(const InstrumentModel& model);

    Sf2Bank bank_;
    std::vector<SoundKey> soundKeys_;  // by the bank's sample
    std::uint64_t largestSample_ = 0;
    // The samples kept from the plan (renderingBytesKept of them), by the bank's sample; empty
    // for one rendered again as the file is written.
    std::shared_ptr<const std::vector<std::vector<std::int16_t>>> kept_;
    std::size_t keptBytes_ = 0;
    std::shared_ptr<const InstrumentModel> model_;
    WavesampleSamples samples_;
    std::map<int, ZoneVoice> voices_;  // by wavesample
    std::vector<int> pitchesHeld_;  // wavesamples whose tuning is beyond the coarse tune's range
    std::string nothingToWrite_;
    std::vector<std::string> notes_;
};

}  // namespace wavecopy
