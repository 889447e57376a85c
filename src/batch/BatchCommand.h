#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/OutputNames.h"
#include "export/InstrumentWriter.h"
#include "export/SoundFormat.h"
#include "export/TxWaveOptions.h"

namespace wavecopy {

// A command line of the batch mode:
//   --list IMAGE... [--instrument N [--wave K]]
//   --export DIR IMAGE... [--instrument N [--wave K]] [--dry-run] [--jobs N] [--tree]
//            [--format w99|wav|aiff|flac|sfz|sf2|efe] [--no-voice] [--looped]
//            [--tx16w-rate 16|33|50]
//   either of them [--dos-names]
// --format sfz and sf2 write whole instruments instead of waves, so --wave does not go with them;
// --format efe writes every file of a disk as it is, and goes with --list too, which then lists
// those files.
// The first argument may be "--export=DIR" as well. Options may stand anywhere after it, as
// "--instrument N" or "--instrument=N"; "--" ends them; -j N is --jobs N. Any other argument
// beginning with '-' ("-" alone aside) is an unknown option.
struct BatchCommand {
    enum class Mode { list, exportWaves };

    Mode mode = Mode::list;
    std::string folder;  // --export's DIR
    std::vector<std::string> images;
    std::int16_t instrument = 0;  // 0 keeps every instrument
    std::int16_t wave = 0;        // 0 keeps every wave
    bool dryRun = false;
    bool tree = false;  // a folder in DIR for each image, and below it one for each subdirectory
    // The files written at once; by default one per processor online, at most 8.
    unsigned jobs = 1;
    SoundFormat format = SoundFormat::w99;
    // Set by --format sfz or sf2: a file (or files) per instrument instead of one per wave.
    std::optional<InstrumentFormat> instrumentFormat{};
    // Set by --format efe: every file of a disk, whatever its kind, as an EFE file.
    bool efeFiles = false;
    // Cleared by --no-voice: the instruments' mapping alone, without envelopes, velocity,
    // filters, volume, pan or vibrato.
    bool voice = true;
    // --looped and --tx16w-rate: TX16W files only.
    TxWaveOptions txWave{};
    // --dos-names: 8.3 names in every format, for FAT floppies.
    bool dosNames = false;

    // TX16W files keep the 8.3 names of the TX16W's MS-DOS disks; the others (EFE files too) the
    // names the sampler shows, unless --dos-names.
    OutputNames::Style nameStyle() const {
        return dosNames || (!instrumentFormat && !efeFiles && format == SoundFormat::w99)
                   ? OutputNames::Style::dos
                   : OutputNames::Style::shown;
    }

    // Whether the files are today's TX16W files, byte for byte.
    bool writesPlainTxWaves() const {
        return !instrumentFormat && !efeFiles && format == SoundFormat::w99 && !txWave.looped &&
               !txWave.rate;
    }
};

inline constexpr int highestJobs = 64;

// The jobs of a command without --jobs.
unsigned defaultJobs();

// The command, or what is wrong with it (`usageError` not empty).
struct ParsedBatchCommand {
    BatchCommand command;
    std::string usageError;
};

// Whether the argument is --list, --export or --export=DIR, which ask for the batch mode when they
// come first.
bool isBatchCommand(std::string_view firstArgument);

// `arguments` are the program's arguments after its name, the first one a batch command.
ParsedBatchCommand parseBatchCommand(const std::vector<std::string>& arguments);

}  // namespace wavecopy
