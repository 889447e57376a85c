#pragma once

#include <cstdint>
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
//   velocity window, the wavesample's root key and fine tune, the instrument's transpose, no key
//   tracking for a layer without pitch, and the loop mode as sampleModes;
// - a sample per distinct sound: the wavesample's played samples with its loop made whole at the
//   EPS's pitch (export/LoopUnrolling.h), a bidirectional loop unrolled into a forward one, a
//   backward wave stored reversed, and a layer's delay as silence before it. Copies that play the
//   same samples the same way share one sample. The samples are read in turn, then made whole;
//   the export renders instruments on threads of their own.
//
// What the format cannot say it tells in notes(): a layer started by a key coming up is written
// as an instrument no preset plays (or, when a key going down starts it too, plays on key-down
// only), and a layer's delay is the silence its samples start with.
class SoundFont2Writer final : public InstrumentWriter {
  public:
    void prepare(const InstrumentModel& model, const WavesampleSamples& samples) override;
    std::vector<InstrumentSampleFile> sampleFiles() override { return {}; }
    std::vector<InstrumentMainFile> mainFiles(const Text& samplesFolder,
                                              const std::vector<Text>& sampleNames) override;
    std::vector<std::string> notes() override { return notes_; }

  private:
    // What makes two wavesamples' sounds one sample: the samples they play, and the silence
    // before them.
    struct SoundKey {
        RenderingKey rendering;
        int delayMs = 0;
        friend bool operator==(const SoundKey&, const SoundKey&) = default;
    };

    Sf2Instrument layerInstrument(const InstrumentModel& model, const ModelLayer& layer,
                                  const WavesampleSamples& samples);
    std::size_t sampleFor(const ModelWavesample& wavesample, const ModelLayer& layer,
                          const WavesampleSamples& samples);
    void noteWhatIsNotSaid(const InstrumentModel& model);

    // Makes the samples read whole, after the zones that use them are laid out.
    void renderPendingSounds();

    Sf2Bank bank_;
    // By the bank's sample: what it sounds, and the samples read for it until it is made whole.
    std::vector<SoundKey> soundKeys_;
    std::vector<std::vector<std::int16_t>> played_;
    std::vector<std::string> notes_;
};

}  // namespace wavecopy
