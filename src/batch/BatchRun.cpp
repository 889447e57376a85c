#include "batch/BatchRun.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>

#include "batch/BatchCommand.h"
#include "batch/BatchReport.h"
#include "batch/CapturedOutput.h"
#include "batch/FieldText.h"
#include "batch/ImageCatalogue.h"
#include "batch/MultiDiskParts.h"
#include "batch/OrderedWrites.h"
#include "batch/OutputNames.h"
#include "batch/QuietConsole.h"
#include "console/ByteSink.h"
#include "console/EscapedText.h"
#include "console/RuntimeError.h"
#include "disk/DiskLayout.h"
#include "disk/MemoryFile.h"
#include "disk/PagedFile.h"
#include "dos/HostPaths.h"
#include "export/TxWaveWriter.h"
#include "image/ImageReader.h"

namespace wavecopy {

namespace {

const Text listHeader =
    "image\tinstrument\tinstrument_name\twave\twave_name\tbytes\tsamples\tfile\tfolder";

const std::string noFreeName = "no free file name left (~1 to ~999999 are taken)";

Text joined(std::initializer_list<Text> fields) {
    Text line;
    const char* separator = "";
    for (const Text& field : fields) {
        line += separator;
        line += field;
        separator = "\t";
    }
    return line;
}

Text decimal(double value) {
    return std::to_string(static_cast<long long>(value));
}

Text folderField(const std::vector<Text>& folder) {
    Text path = "/";
    for (const Text& name : folder) {
        path += nameField(name) + "/";
    }
    return path;
}

BatchSubject instrumentSubject(const std::string& path, int number) {
    return {path, "instrument " + std::to_string(number)};
}

BatchSubject waveSubject(const std::string& path, int instrument, int wave) {
    BatchSubject subject = instrumentSubject(path, instrument);
    subject.within += " wave " + std::to_string(wave);
    return subject;
}

// The folder's refusal of a name that exists: made by another process since the run read the
// folder's names, or in the moment between the creation and the naming.
bool refusedAsExisting(const RuntimeError& failure) {
    return failure.errorCode == ErrorCode::pathFileAccessError && failure.hostError == EEXIST;
}

// The bytes of the files built and not yet written, the one being built among them; a first one
// larger goes alone. The jobs add no more than this to what one job holds (the image, one file):
// a run of the largest image stays near 64 MB, one of floppies within a few.
constexpr std::size_t bytesInFlight = 8u << 20;

// One run over the images of a command, in the order given.
class CollectionRun {
  public:
    CollectionRun(const BatchCommand& command, BatchHost& host, BatchReport& report,
                  std::unique_ptr<dos::OutputFolder> folder, OutputNames names)
        : command_(command),
          host_(host),
          report_(report),
          folder_(std::move(folder)),
          names_(std::move(names)),
          parts_(host.paths, command.images),
          writes_(
              command.mode == BatchCommand::Mode::exportWaves && !command.dryRun ? command.jobs : 1,
              bytesInFlight, host.interrupted) {}

    // False when SIGINT stopped it; every file begun is written and told by then.
    bool run() {
        const bool finished = runImages();
        writes_.finish();
        return finished && !host_.interrupted();
    }

  private:
    bool runImages() {
        if (command_.mode == BatchCommand::Mode::list) {
            report_.line(listHeader);
        }
        for (std::size_t index = 0; index < command_.images.size(); ++index) {
            if (host_.interrupted()) {
                return false;
            }
            const std::string& path = command_.images[index];
            if (command_.mode == BatchCommand::Mode::exportWaves) {
                tell([this, index, &path] {
                    report_.showProgress(index + 1, command_.images.size(), path);
                });
            }
            if (!runImage(path)) {
                return false;
            }
        }
        return true;
    }

    // What makes a wave's samples lie past the end of its instrument's file.
    enum class ShortFile { none, damaged, otherDisks };

    bool runImage(const std::string& path) {
        reader_.close();
        try {
            reader_.open(host_.paths.openImage(path));
            if (!reader_.containerDamage().empty()) {
                failed({path}, "damaged image: " + reader_.containerDamage());
                return true;
            }
            if (disk::EnsoniqDisk* disk = reader_.realDisk()) {
                return runDisk(path, *disk);
            }
            // An image of the fixed layout: an export reads it once into memory, the part any
            // table or wave can reach; a listing reads only the pages its tables touch.
            reader_.close();
            if (command_.mode == BatchCommand::Mode::list) {
                reader_.open(std::make_unique<disk::PagedFile>(host_.paths.openImage(path)));
            } else {
                reader_.open(std::make_unique<disk::MemoryFile>(
                    host_.paths.readWholeFile(path, reachableImageBytes)));
            }
            const std::vector<CatalogueInstrument> catalogue =
                readFixedLayoutCatalogue(reader_, quiet_.console());
            if (catalogue.empty()) {
                failed({path}, "not an Ensoniq disk image");
                return true;
            }
            bool selectionFound = false;
            for (const CatalogueInstrument& instrument : catalogue) {
                if (command_.instrument != 0 && instrument.number != command_.instrument) {
                    continue;
                }
                selectionFound = true;
                if (!runInstrument(path, instrument, 0, ShortFile::none)) {
                    return false;
                }
            }
            failUnlessFound(path, selectionFound);
        } catch (const RuntimeError& failure) {
            failed({path}, failureReason(failure));
        }
        return true;
    }

    // The instruments of a real disk, one file in memory at a time. The later parts of an
    // instrument saved over several disks come with its first part.
    bool runDisk(const std::string& path, disk::EnsoniqDisk& disk) {
        bool selectionFound = false;
        for (const disk::DiskFile& file : disk.instruments()) {
            if (command_.instrument != 0 && file.number != command_.instrument) {
                continue;
            }
            // A later part is there: its instrument goes with the first part, on its own disk.
            selectionFound = true;
            if (file.part >= 2) {
                continue;
            }
            if (host_.interrupted()) {
                return false;
            }
            const disk::FileChain chain = disk.chainOf(file);
            if (!chain.damage.empty()) {
                BatchSubject subject = instrumentSubject(path, file.number);
                subject.within += " " + nameField(file.name);
                tell([this, subject, note = "damaged file: " + chain.damage] {
                    report_.note(subject, note);
                });
            }
            ShortFile shortFile = chain.damage.empty() ? ShortFile::none : ShortFile::damaged;
            std::uint64_t fileBytes = 0;
            if (file.part == 1) {
                std::vector<unsigned char> bytes = disk.readFile(chain);
                std::optional<std::vector<unsigned char>> joined = parts_.join(file, bytes);
                if (!joined) {
                    shortFile = ShortFile::otherDisks;
                }
                std::vector<unsigned char> whole = joined ? std::move(*joined) : std::move(bytes);
                fileBytes = whole.size();
                reader_.selectFile(std::make_unique<disk::MemoryFile>(std::move(whole)));
            } else if (command_.mode == BatchCommand::Mode::list) {
                // A listing reads only the blocks its tables reach.
                fileBytes = std::uint64_t{chain.blocks.size()} * disk::blockSize;
                reader_.selectFile(disk.openFile(chain));
            } else {
                std::vector<unsigned char> bytes = disk.readFile(chain);
                fileBytes = bytes.size();
                reader_.selectFile(std::make_unique<disk::MemoryFile>(std::move(bytes)));
            }
            const CatalogueInstrument instrument =
                readInstrumentFile(reader_, quiet_.console(), file, fileBytes);
            if (!runInstrument(path, instrument, fileBytes, shortFile)) {
                return false;
            }
        }
        failUnlessFound(path, selectionFound);
        return true;
    }

    // An instrument asked for that the image does not hold fails the image: a selection that
    // matches nothing is a mistake, not an empty result.
    void failUnlessFound(const std::string& path, bool instrumentFound) {
        if (command_.instrument != 0 && !instrumentFound) {
            failed({path}, "no instrument " + std::to_string(command_.instrument));
        }
    }

    bool runInstrument(const std::string& path, const CatalogueInstrument& instrument,
                       std::uint64_t fileBytes, ShortFile shortFile) {
        const bool exporting = command_.mode == BatchCommand::Mode::exportWaves;
        bool anyWave = false;
        for (const CatalogueWave& wave : instrument.waves) {
            if (command_.wave != 0 && wave.number != command_.wave) {
                continue;
            }
            anyWave = true;
            if (host_.interrupted()) {
                return false;
            }
            if (exporting && shortFile != ShortFile::none && runsPastEnd(wave, fileBytes)) {
                failPastEnd(path, instrument.number, wave.number, shortFile);
                continue;
            }
            if (exporting) {
                exportWave(path, instrument, wave);
            } else {
                listWave(path, instrument, wave);
            }
        }
        if (exporting && shortFile != ShortFile::none) {
            for (const std::int16_t slot : instrument.slotsPastEnd) {
                if (command_.wave == 0 || slot == command_.wave) {
                    anyWave = true;
                    failPastEnd(path, instrument.number, slot, shortFile);
                }
            }
        }
        if (!anyWave && command_.wave != 0) {
            failed({path}, "no wave " + std::to_string(command_.wave) + " in instrument " +
                               std::to_string(instrument.number));
        } else if (!anyWave && !exporting) {
            report_.line(joined({escapedText(path), std::to_string(instrument.number),
                                 nameField(instrument.name), "", "", "", "", "",
                                 folderField(instrument.folder)}));
        }
        return true;
    }

    void failPastEnd(const std::string& path, int instrument, int wave, ShortFile shortFile) {
        failed(waveSubject(path, instrument, wave),
               shortFile == ShortFile::damaged
                   ? "lies past the end of its damaged file"
                   : "lies past the part on this disk; its other parts are not among the images");
    }

    void listWave(const std::string& path, const CatalogueInstrument& instrument,
                  const CatalogueWave& wave) {
        const std::optional<Text> fileName = names_.claim(wave.name, instrument.name);
        report_.line(
            joined({escapedText(path), std::to_string(instrument.number),
                    nameField(instrument.name), std::to_string(wave.number), nameField(wave.name),
                    decimal(wave.bytes), decimal(TxWaveWriter::sampleCountsOf(wave.bytes).reported),
                    fileName.value_or(""), folderField(instrument.folder)}));
    }

    void exportWave(const std::string& path, const CatalogueInstrument& instrument,
                    const CatalogueWave& wave) {
        const BatchSubject subject = waveSubject(path, instrument.number, wave.number);
        const std::optional<Text> fileName = claimName(wave.name, instrument.name);
        if (!fileName) {
            failed(subject, noFreeName);
            return;
        }
        const Text lineStart = joined(
            {escapedText(path), std::to_string(instrument.number), std::to_string(wave.number)});
        if (command_.dryRun) {
            tell([this, line = joined({lineStart, *fileName})] { report_.fileToWrite(line); });
            return;
        }
        // The file's bytes in one allocation of the size the wave gives.
        const std::size_t fileBytes = TxWaveWriter::fileBytesOf(wave.bytes);
        writes_.awaitRoom(fileBytes);
        std::vector<unsigned char> bytes;
        try {
            bytes.reserve(fileBytes);
            TxWaveWriter writer(quiet_.console());
            writer.prepare(reader_, wave.bytes, wave.dataOffset);
            writer.write(reader_, *fileName, std::make_unique<CapturedOutput>(bytes));
        } catch (const RuntimeError& failure) {
            writes_.giveBack(fileBytes);
            failed(subject, failureReason(failure));
            return;
        }
        writes_.write(
            fileBytes, [this, subject, lineStart, name = *fileName, bytes = std::move(bytes),
                        waveName = wave.name, instrumentName = instrument.name] {
                return writeNamed(subject, lineStart, name, bytes, waveName, instrumentName);
            });
    }

    // On a worker: the file under its name and what is to be told of it. Runs into the same
    // folder at the same time: a name another one took since this run read the folder is passed
    // by for the next free one, as a name of the folder would have been.
    OrderedWrites::Telling writeNamed(const BatchSubject& subject, const Text& lineStart,
                                      Text fileName, const std::vector<unsigned char>& bytes,
                                      const Text& waveName, const Text& instrumentName) {
        for (;;) {
            try {
                writeFile(fileName, bytes);
                break;
            } catch (const RuntimeError& failure) {
                if (!refusedAsExisting(failure)) {
                    return failing(subject, failureReason(failure));
                }
            }
            std::optional<Text> next = claimName(waveName, instrumentName);
            if (!next) {
                return failing(subject, noFreeName);
            }
            fileName = std::move(*next);
        }
        return [this, line = joined({lineStart, fileName})] { report_.fileWritten(line); };
    }

    void writeFile(const Text& fileName, const std::vector<unsigned char>& bytes) {
        const std::unique_ptr<dos::WritableFile> file = folder_->createNew(fileName);
        file->write(bytes.data(), bytes.size());
        file->close();
    }

    std::optional<Text> claimName(const Text& waveName, const Text& instrumentName) {
        const std::lock_guard lock(namesMutex_);
        return names_.claim(waveName, instrumentName);
    }

    void tell(OrderedWrites::Telling telling) { writes_.tell(std::move(telling)); }

    OrderedWrites::Telling failing(const BatchSubject& subject, std::string reason) {
        return [this, subject, reason = std::move(reason)] { report_.failed(subject, reason); };
    }

    void failed(const BatchSubject& subject, std::string reason) {
        tell(failing(subject, std::move(reason)));
    }

    const BatchCommand& command_;
    BatchHost& host_;
    BatchReport& report_;
    std::unique_ptr<dos::OutputFolder> folder_;
    std::mutex namesMutex_;
    OutputNames names_;
    MultiDiskParts parts_;
    QuietConsole quiet_;
    ImageReader reader_;
    OrderedWrites writes_;
};

}  // namespace

int runBatch(const std::vector<std::string>& arguments, BatchHost& host) {
    BatchReport report(host.output, host.errors, host.progress);
    const ParsedBatchCommand parsed = parseBatchCommand(arguments);
    if (!parsed.usageError.empty()) {
        report.usageError(parsed.usageError);
        return batchUsageError;
    }
    const BatchCommand& command = parsed.command;

    std::unique_ptr<dos::OutputFolder> folder;
    std::vector<std::string> entries;
    if (command.mode == BatchCommand::Mode::exportWaves) {
        try {
            folder = host.paths.openFolder(command.folder);
            entries = folder->entryNames();
        } catch (const RuntimeError& failure) {
            report.refused(escapedText(command.folder) + ": " + failureReason(failure));
            return batchUsageError;
        }
    }

    CollectionRun run(command, host, report, std::move(folder), OutputNames(entries));
    const bool finished = run.run();
    report.endProgress();
    if (command.mode == BatchCommand::Mode::exportWaves) {
        report.summary(command.dryRun);
    }
    host.output.flush();
    if (!finished) {
        return batchInterrupted;
    }
    return report.failures() == 0 ? batchSuccess : batchFailure;
}

}  // namespace wavecopy
