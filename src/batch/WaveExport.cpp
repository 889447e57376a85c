#include "batch/WaveExport.h"

#include <algorithm>
#include <optional>

#include "batch/CapturedOutput.h"
#include "batch/ClaimedFile.h"
#include "batch/FieldText.h"
#include "batch/QuietConsole.h"
#include "console/EscapedText.h"
#include "console/RuntimeError.h"
#include "disk/SharedFile.h"
#include "export/SoundFileEncoding.h"
#include "export/SoundFormat.h"
#include "export/TxWaveOptions.h"
#include "export/TxWaveWriter.h"
#include "image/ImageReader.h"

namespace wavecopy {

namespace {

// Room for what a sound file holds besides its samples: the headers and chunks, a FLAC file's
// frames that compress nothing.
constexpr std::size_t soundFileOverhead = 64u << 10;

// The TX16W file of a wave, read from its source by a reader, a writer and a console of the file's
// own, so that a worker may build it; its bytes in one allocation of the size the wave gives.
std::vector<unsigned char> plainTxWaveFile(const std::shared_ptr<dos::ReadableFile>& source,
                                           double waveBytes, double dataOffset,
                                           const Text& waveName) {
    ImageReader reader;
    reader.selectFile(std::make_unique<disk::SharedFile>(source));
    std::vector<unsigned char> bytes;
    bytes.reserve(TxWaveWriter::fileBytesOf(waveBytes));
    QuietConsole quiet;
    TxWaveWriter writer(quiet.console());
    writer.prepare(reader, waveBytes, dataOffset);
    writer.write(reader, waveName, std::make_unique<CapturedOutput>(bytes));
    return bytes;
}

}  // namespace

void WaveExport::imageBegun(std::size_t index, const std::string& path) {
    telling_.tell([this, index, &path] {
        telling_.report().showProgress(index + 1, command_.images.size(), path);
    });
    folders_.imageBegun();
    plan_.imageBegun();
    rateNoted_ = false;
}

void WaveExport::wave(const WalkedInstrument& walked, const CatalogueWave& wave,
                      const OutputNames::Claim& planned) {
    const std::string& path = walked.imagePath;
    const CatalogueInstrument& instrument = walked.instrument;
    OrderedWrites& writes = telling_.writes();
    const BatchSubject subject = waveSubject(path, instrument.number, wave.number);
    ExportFolder* const folder = folders_.folderFor(path, instrument.folder);
    if (folder == nullptr) {
        telling_.failed(subject, folders_.failureOf(instrument.folder));
        return;
    }
    const Text lineStart = joinedFields(
        {escapedText(path), std::to_string(instrument.number), std::to_string(wave.number)});
    const bool writing = !command_.dryRun;
    std::vector<unsigned char> bytes;
    bool built = false;
    std::size_t fileBytes = TxWaveWriter::fileBytesOf(wave.bytes);
    std::size_t heldBytes = fileBytes + walked.waveSourceBytes;
    if (!command_.writesPlainTxWaves()) {
        // A sound file is built here, from its wave's facts, read first: its size is known only
        // then. The room it needs is held from before it is built until it is written.
        try {
            const WaveFacts facts =
                readWaveFacts(walked.reader, wave.dataOffset, wave.bytes, walked.realDisk);
            heldBytes = soundFileRoom(facts);
            if (writing) {
                noteFacts(walked, subject, facts);
                writes.awaitRoom(heldBytes);
            }
            try {
                bytes = soundFile(subject, walked, wave, facts, writing);
            } catch (const RuntimeError&) {
                giveBackRoom(telling_, writing, heldBytes);
                throw;
            }
        } catch (const RuntimeError& failure) {
            telling_.failed(subject, failureReason(failure));
            return;
        }
        built = true;
        fileBytes = bytes.size();
    } else if (writing) {
        // A TX16W file is read, packed and written by a worker, in the order of the run's lines;
        // this thread builds it only to hold it against a file of that size the folder has (a dry
        // run, or a run again into the same folder), and then hands it over built.
        writes.awaitRoom(heldBytes);
    }
    const auto builtBytes = [&]() -> const std::vector<unsigned char>& {
        if (!built) {
            bytes = plainTxWaveFile(walked.waveSource, wave.bytes, wave.dataOffset, wave.name);
            built = true;
        }
        return bytes;
    };
    const ClaimedFile claimed{
        .subject = subject,
        .lineStart = lineStart,
        .folder = folder,
        .waveName = wave.name,
        .instrumentName = instrument.name,
        .extension = extensionOf(command_.format),
        .plannedNumber = planned.number,
    };
    const std::optional<Text> name =
        claimToWrite(telling_, claimed, fileBytes, builtBytes, writing, heldBytes);
    if (!name) {
        return;
    }
    writes.write(heldBytes, [this, claimed, name = *name, bytes = std::move(bytes), built,
                             source = walked.waveSource, waveBytes = wave.bytes,
                             dataOffset = wave.dataOffset, waveName = wave.name]() mutable {
        if (!built) {
            try {
                bytes = plainTxWaveFile(source, waveBytes, dataOffset, waveName);
            } catch (const RuntimeError& failure) {
                return telling_.failing(claimed.subject, failureReason(failure));
            }
        }
        return writeClaimed(telling_, claimed, name, bytes);
    });
}

// At most what a sound file of the wave holds: its samples as 16-bit words, more of them where
// --tx16w-rate raises the rate, and the headers.
std::size_t WaveExport::soundFileRoom(const WaveFacts& facts) const {
    double growth = 1;
    if (command_.txWave.rate) {
        growth = std::max(1.0, hertzOf(*command_.txWave.rate) / facts.rateHz);
    }
    return static_cast<std::size_t>(2 * growth * static_cast<double>(facts.count)) +
           soundFileOverhead;
}

// A file of --format or of the TX16W options; what is to be said of it is said when `noting`.
std::vector<unsigned char> WaveExport::soundFile(const BatchSubject& subject,
                                                 const WalkedInstrument& walked,
                                                 const CatalogueWave& wave, const WaveFacts& facts,
                                                 bool noting) {
    const std::vector<std::int16_t> samples =
        readPlayedSamples(walked.reader, wave.dataOffset, facts);
    if (command_.format != SoundFormat::w99) {
        return encodeSoundFile(command_.format, samples, facts);
    }
    TxWaveFile file = txWaveFile(samples, facts, command_.txWave);
    if (file.loopTooFar && noting) {
        telling_.note(subject,
                      "its loop lies beyond what the 17-bit lengths of a TX16W file hold: "
                      "written without it");
    }
    return std::move(file.bytes);
}

void WaveExport::noteFacts(const WalkedInstrument& walked, const BatchSubject& subject,
                           const WaveFacts& facts) {
    if (facts.extentOutsideStored) {
        telling_.note(subject,
                      "its sample start and end lie outside the stored samples: the whole stored "
                      "region is written");
    }
    // A TX16W file at rate code 1 keeps no rate of the wave's own.
    const bool rateMatters = command_.format != SoundFormat::w99 || command_.txWave.rate;
    if (rateMatters && !facts.rateKnown && !rateNoted_) {
        rateNoted_ = true;
        if (!walked.realDisk) {
            telling_.note({walked.imagePath},
                          "not a real disk, so no sample rate is recorded: its waves are "
                          "taken as 33333 Hz");
        } else {
            telling_.note(subject, "sample-rate code " + std::to_string(facts.rateCode) +
                                       " lies outside 12 to 100: taken as 33333 Hz, as is any "
                                       "other wave of this image with such a code");
        }
    }
    if (facts.loop && !carriesLoop(command_.format) && !loopLeftOutNoted_) {
        loopLeftOutNoted_ = true;
        telling_.note(subject,
                      "FLAC carries no loop: the loop of this wave and of any later one is "
                      "left out");
    }
}

}  // namespace wavecopy
