#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Text.h"
#include "export/FileContent.h"
#include "image/InstrumentModel.h"

namespace wavecopy {

// The kinds of file that carry a whole instrument: today's samplers' SFZ (a text file per patch
// select and a folder of WAV samples beside it) and SoundFont 2 (one self-contained file).
enum class InstrumentFormat { sfz, sf2 };

// The name on the command line ("sfz", "sf2"), or nothing.
std::optional<InstrumentFormat> instrumentFormatNamed(std::string_view name);

// "sfz" or "sf2".
std::string_view nameOf(InstrumentFormat format);

// The extension of its main files, as the sound formats' files have theirs: ".SFZ", ".SF2".
std::string_view extensionOf(InstrumentFormat format);

// The samples a wavesample plays ([first, first + count) of the stored words it plays, its
// source's for a copy), read from the instrument's file; raises what the reading raises. The
// files' contents call it again as they are written, on a worker's thread, so it reads through a
// reader of its own each time.
using WavesampleSamples = std::function<std::vector<std::int16_t>(const ModelWavesample&)>;

// A file of the samples folder beside the main files (SFZ's WAV samples).
struct InstrumentSampleFile {
    // The wavesample it is named after (by the sound formats' rule: its cleaned name, the
    // instrument's when it is unnamed), and those that play it.
    int wavesample = 0;
    std::vector<int> playedBy;
    std::string extension;  // ".WAV"
    FileContent content;
};

// A main file: named after the instrument, `suffix` ("", "_OX", "_XO", "_XX") and the format's
// extension.
struct InstrumentMainFile {
    std::string suffix;
    FileContent content;
};

// Renders one instrument model in one format. The export job makes a writer per instrument and
// calls, in this order:
//   prepare(model, samples)   once: plans every file, the samples' lengths and places (each
//                             rendering made once, measured and let go), decides what it
//                             cannot say and whether the instrument sounds at all;
//   nothingToWrite()          why the instrument sounds nothing in the format, empty when it
//                             sounds: then no file is asked for and the instrument fails;
//   sampleFiles()             the files of the samples folder, empty for a format that holds its
//                             samples itself; the job names each (OutputNames, numbered on a clash)
//                             in a folder named after the instrument;
//   mainFiles(folder, names)  the main files, given the samples folder's name and the names the
//                             sample files got, in the order sampleFiles() gave them;
//   notes()                   what the format cannot say of this instrument, each a sentence the
//                             job tells once on standard error for the instrument.
// What no format carries (pitch tables, the model's own notes, and a closed filter when the voice
// is left out) the job tells itself, from the model. No writer reads the image or writes a file:
// the job names, writes (whole, never replacing one), leaves identical files of an earlier run as
// they are, and does dry runs.
// A file's content renders its samples again, one at a time, as it is written, so that an
// instrument of any size holds one rendering of each file being written.
// A failure is a RuntimeError, raised from any of the calls; it fails the instrument.
class InstrumentWriter {
  public:
    virtual ~InstrumentWriter() = default;

    virtual void prepare(const InstrumentModel& model, const WavesampleSamples& samples) = 0;
    virtual std::string nothingToWrite() const = 0;
    virtual std::vector<InstrumentSampleFile> sampleFiles() = 0;
    virtual std::vector<InstrumentMainFile> mainFiles(const Text& samplesFolder,
                                                      const std::vector<Text>& sampleNames) = 0;
    virtual std::vector<std::string> notes() = 0;
};

// The bytes of its renderings a writer keeps from its plan for the writing of its files, so that
// an instrument of the usual size is rendered once; beyond them, each is rendered again as its
// file is written. The export counts them among the bytes an instrument holds.
inline constexpr std::size_t renderingBytesKept = 1u << 20;

// Layers as a writer's notes name them: "layer 2", "layers 2 and 5", "layers 1, 2 and 5".
std::string layersNamed(const std::vector<int>& numbers);

// What of the voices of the wavesamples the sounding layers play `format` ("SFZ", "SoundFont 2")
// does not say: a filter's high-pass stage, an envelope's FINISH or REPEAT mode; each a note.
std::vector<std::string> voiceNotes(const InstrumentModel& model, std::string_view format);

// The writer of the format, for one instrument; null for a format whose writer is not built in.
std::unique_ptr<InstrumentWriter> instrumentWriterFor(InstrumentFormat format);

}  // namespace wavecopy
