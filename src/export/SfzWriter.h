#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export/InstrumentWriter.h"
#include "export/WavesampleRendering.h"

namespace wavecopy {

// An instrument as SFZ: a text file per valid patch select and a WAV file per rendering of its
// wavesamples (export/WavesampleRendering.h) in the samples folder beside them.
//
// Each file holds a <group> per layer of its patch select and trigger (a layer started by a key
// going down, one by a key coming up as trigger=release, one started by both twice), with the
// layer's velocity window, delay and key tracking, and a <region> per run of keys playing one
// wavesample: its sample, root key, fine tune and loop, and its voice (export/SfzVoice.h) unless
// the export leaves it out. The instrument's transpose is the
// <global> one. Loop points are whole samples, loop_end the loop's last one, as SFZ counts it;
// the WAV files carry the same loop and root key in their smpl chunk for the players that read it.
// prepare() renders each sample once to measure it, keeping its file while they fit
// renderingBytesKept; the other sample files' contents render theirs again as they are written,
// one at a time. It also writes the text files but for the sample files' names, which are known
// once the files are claimed, so that mainFiles() only puts those in, as long as the texts fit
// the same room beside the kept files.
class SfzWriter final : public InstrumentWriter {
  public:
    void prepare(const InstrumentModel& model, const WavesampleSamples& samples) override;
    std::string nothingToWrite() const override;
    std::vector<InstrumentSampleFile> sampleFiles() override;
    std::vector<InstrumentMainFile> mainFiles(const Text& samplesFolder,
                                              const std::vector<Text>& sampleNames) override;
    std::vector<std::string> notes() override { return notes_; }

  private:
    // A text file as planned: its text in pieces, between each two the path of the sample file
    // of a rendering.
    struct PlannedText {
        std::string suffix;
        std::vector<std::string> pieces = std::vector<std::string>(1);
        std::vector<std::size_t> renderings;  // by gap between pieces
    };

    PlannedText patchSelectText(const PatchSelect& select) const;
    void appendLayer(PlannedText& file, const ModelLayer& layer, bool release) const;

    // A rendering as the regions name it, planned and measured once: its loop and its file's size.
    struct Measured {
        RenderedLoop loop = RenderedLoop::none;
        std::uint64_t loopStart = 0;
        std::uint64_t loopEnd = 0;
        std::uint64_t fileBytes = 0;
    };

    std::shared_ptr<const InstrumentModel> model_;
    WavesampleSamples samples_;
    std::vector<PlannedRendering> renderings_;
    std::vector<Measured> measured_;  // by rendering
    // The sample files kept from the plan (renderingBytesKept of them), by rendering; empty for
    // one rendered again as it is written (a WAV file is never empty).
    std::vector<std::vector<unsigned char>> kept_;
    // The voice's opcodes of each wavesample a rendering plays, the same in all its regions.
    std::map<int, std::string> voiceOpcodes_;
    std::vector<PlannedText> texts_;  // by valid patch select
    bool textsPlanned_ = false;       // else mainFiles() writes them
    std::vector<std::string> notes_;
};

}  // namespace wavecopy
