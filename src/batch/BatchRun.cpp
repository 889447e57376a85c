#include "batch/BatchRun.h"

#include <functional>
#include <memory>
#include <optional>

#include "batch/BatchCommand.h"
#include "batch/BatchReport.h"
#include "batch/CatalogueAhead.h"
#include "batch/CollectionJob.h"
#include "batch/DiskDamageText.h"
#include "batch/DiskFileWalk.h"
#include "batch/EfeExport.h"
#include "batch/EfeListing.h"
#include "batch/ExportFolder.h"
#include "batch/FieldText.h"
#include "batch/ImageCatalogue.h"
#include "batch/ImageWalking.h"
#include "batch/InstrumentExport.h"
#include "batch/MultiDiskParts.h"
#include "batch/OrderedWrites.h"
#include "batch/QuietConsole.h"
#include "batch/RunTelling.h"
#include "batch/WaveExport.h"
#include "batch/WaveListing.h"
#include "console/ByteSink.h"
#include "console/EscapedText.h"
#include "console/RuntimeError.h"
#include "disk/DiskLayout.h"
#include "disk/MemoryFile.h"
#include "disk/SharedFile.h"
#include "dos/HostPaths.h"
#include "image/ImageReader.h"
#include "image/WaveBounds.h"

namespace wavecopy {

namespace {

// What cuts the file of an instrument of the fixed layout short: nothing, it is the image.
const std::string noneCutShort;

// The walk of a run's images in the order given: each image opened, its catalogue read (from a
// real disk, one instrument's file at a time), and each instrument the selection names handed to
// the job.
class CollectionWalk {
  public:
    CollectionWalk(const BatchCommand& command, BatchHost& host, BatchReport& report)
        : command_(command),
          host_(host),
          parts_(host.paths, command.images),
          catalogues_(
              command.mode == BatchCommand::Mode::exportWaves && command.jobs > 1 &&
                      command.images.size() > 1
                  ? std::make_unique<CatalogueAhead>(host.paths, command.images, command.jobs)
                  : nullptr),
          writes_(runWrites(command, host)),
          telling_(report, writes_) {}

    RunTelling& telling() { return telling_; }

    // False when SIGINT stopped it; every file begun is written and told by then.
    bool run(CollectionJob& job) {
        const bool finished = walkImages(job, command_.images, host_.interrupted,
                                         [this, &job](std::size_t index, const std::string& path) {
                                             return runImage(job, index, path);
                                         });
        writes_.finish();
        return finished && !host_.interrupted();
    }

  private:
    bool runImage(CollectionJob& job, std::size_t index, const std::string& path) {
        reader_.close();
        realDisk_ = false;
        try {
            std::shared_ptr<dos::ReadableFile> image;
            std::vector<CatalogueInstrument> catalogue;
            if (std::optional<CatalogueAhead::Image> ahead =
                    catalogues_ ? catalogues_->take(index) : std::nullopt) {
                image = std::move(ahead->file);
                catalogue = std::move(ahead->catalogue);
                // Sound files read their samples through the reader; TX16W files and listings
                // of the fixed layout need no more of it.
                if (!command_.writesPlainTxWaves()) {
                    reopenAsFixedLayout(reader_, image);
                }
            } else {
                image = openRunImage(reader_, host_, path, telling_);
                if (!image) {
                    return true;
                }
                if (disk::EnsoniqDisk* disk = reader_.realDisk()) {
                    if (!disk->refusal().empty()) {
                        telling_.failed({path}, disk->refusal());
                        return true;
                    }
                    realDisk_ = true;
                    return runDisk(job, path, *disk);
                }
                reopenAsFixedLayout(reader_, image);
                catalogue = readFixedLayoutCatalogue(reader_, quiet_.console());
                if (catalogue.empty()) {
                    telling_.failed({path}, "not an Ensoniq disk image");
                    return true;
                }
            }
            useWaveSource(image, 0);
            const std::uint64_t imageBytes = image->size();
            bool selectionFound = false;
            for (const CatalogueInstrument& instrument : catalogue) {
                if (command_.instrument != 0 && instrument.number != command_.instrument) {
                    const std::function<std::vector<CatalogueWave>()> waves = [&instrument] {
                        return instrument.waves;
                    };
                    job.instrumentPassedBy({instrument.folder, instrument.name, waves});
                    continue;
                }
                selectionFound = true;
                if (!job.instrument(walked(path, instrument, imageBytes, noneCutShort))) {
                    return false;
                }
            }
            failUnlessFound(path, selectionFound);
        } catch (const RuntimeError& failure) {
            telling_.failed({path}, failureReason(failure));
        }
        return true;
    }

    // The instruments of a real disk, one file in memory at a time. The later parts of an
    // instrument saved over several disks come with its first part.
    bool runDisk(CollectionJob& job, const std::string& path, disk::EnsoniqDisk& disk) {
        tellImageEnd(command_, path, disk, telling_);
        bool selectionFound = false;
        bool sharingTold = false;
        for (const disk::DiskFile& file : disk.instruments()) {
            // The instruments come in the order of their numbers.
            if (file.number > disk::highestInstrumentNumber) {
                if (command_.instrument == 0) {
                    telling_.note({path}, instrumentsBeyondMenusText(disk));
                }
                break;
            }
            if (command_.instrument != 0 && file.number != command_.instrument) {
                passBy(job, disk, file);
                continue;
            }
            selectionFound = true;
            BatchSubject subject = instrumentSubject(path, file.number);
            subject.within += " " + nameField(file.name);
            if (file.part >= 2) {
                tellLaterPart(subject, file);
                continue;
            }
            if (host_.interrupted()) {
                return false;
            }
            // Entries naming one chain cost a read of it each: one is read, the rest are told.
            if (file.sharesChainOf != 0) {
                if (command_.instrument == 0) {
                    if (!sharingTold) {
                        sharingTold = true;
                        telling_.note({path}, sharedChainsText(disk, file));
                    }
                    continue;
                }
                telling_.note(subject, "damaged directory: its chain is that of instrument " +
                                           std::to_string(file.sharesChainOf));
            }
            std::string cutShort;
            const std::optional<std::uint64_t> fileBytes =
                selectDiskFile(subject, disk, file, cutShort);
            if (!fileBytes) {
                continue;
            }
            const CatalogueInstrument instrument =
                readInstrumentFile(reader_, quiet_.console(), file, *fileBytes);
            if (!job.instrument(walked(path, instrument, *fileBytes, cutShort))) {
                return false;
            }
        }
        failUnlessFound(path, selectionFound);
        return true;
    }

    // The names of an instrument the selection leaves out are planned as the whole run plans them:
    // its tables are read where they lie only for a job that names its waves, and damage to them
    // is told by the run that selects it.
    void passBy(CollectionJob& job, disk::EnsoniqDisk& disk, const disk::DiskFile& file) {
        if (file.part >= 2 || file.sharesChainOf != 0) {
            return;
        }
        const std::function<std::vector<CatalogueWave>()> waves =
            [this, &disk, &file]() -> std::vector<CatalogueWave> {
            try {
                const disk::FileChain chain = disk.chainOf(file);
                reader_.selectFile(disk.openFile(chain));
                const std::uint64_t fileBytes =
                    std::uint64_t{chain.blocks.size()} * disk::blockSize;
                return readInstrumentFile(reader_, quiet_.console(), file, fileBytes).waves;
            } catch (const RuntimeError&) {
                // Its tables name nothing the plan could count.
                return {};
            }
        };
        job.instrumentPassedBy({file.folder, file.name, waves});
    }

    // A later part of an instrument saved over several disks is read with its first part; without
    // that, nothing of it can be read, and an export fails it.
    void tellLaterPart(const BatchSubject& subject, const disk::DiskFile& file) {
        const MultiDiskParts::Known known = parts_.knownParts(file);
        if (known.firstPart) {
            return;
        }
        if (command_.mode == BatchCommand::Mode::exportWaves) {
            telling_.failed(subject, laterPartAloneText(file, known));
        } else {
            telling_.note(subject, laterPartAloneText(file, known));
        }
    }

    // Selects the instrument's file, joined with its later parts, and gives its bytes; what cuts
    // it short (a damaged chain, a part missing, the end of the image) is told, and `cutShort`
    // says what a wave past its end fails with. Nothing where an export fails the instrument: a
    // cut-short image that holds less than its header holds none of its waves.
    std::optional<std::uint64_t> selectDiskFile(const BatchSubject& subject,
                                                disk::EnsoniqDisk& disk, const disk::DiskFile& file,
                                                std::string& cutShort) {
        const disk::FileChain chain = disk.chainOf(file);
        if (!chain.damage.empty()) {
            const bool headerMissing =
                chain.pastImageEnd && chain.blocks.size() * disk::blockSize < instrumentHeaderBytes;
            if (headerMissing && command_.mode == BatchCommand::Mode::exportWaves) {
                telling_.failed(subject, "damaged file: " + chain.damage);
                return std::nullopt;
            }
            telling_.note(subject, "damaged file: " + chain.damage);
            cutShort = chain.pastImageEnd ? pastImageEndText : pastDamagedFileText;
        }
        if (command_.mode == BatchCommand::Mode::list && file.part == 0) {
            // A listing reads only the blocks its tables reach.
            reader_.selectFile(disk.openFile(chain));
            return std::uint64_t{chain.blocks.size()} * disk::blockSize;
        }
        makeRoomForInstrumentFile(chain.blocks.size() * disk::blockSize);
        std::vector<unsigned char> bytes = disk.readFile(chain);
        // A part cut short leaves the next parts nowhere to go.
        if (file.part == 1 && chain.damage.empty()) {
            MultiDiskParts::Joined joined = parts_.join(file, std::move(bytes));
            bytes = std::move(joined.bytes);
            if (const auto& damaged = joined.damagedPart) {
                BatchSubject partSubject = instrumentSubject(*damaged->image, damaged->file.number);
                partSubject.within += " " + nameField(damaged->file.name);
                telling_.note(partSubject, damagedPartText(*damaged));
            }
            cutShort = pastJoinedPartsText(joined);
        }
        const std::uint64_t fileBytes = bytes.size();
        selectInstrumentFile(std::move(bytes));
        return fileBytes;
    }

    // Before the next instrument file is read: the run lets go of the last one and waits until
    // the files in flight, which hold theirs, leave room for it, so that a large one is never
    // held beside another.
    void makeRoomForInstrumentFile(std::size_t bytes) {
        reader_.selectFile(std::make_unique<disk::MemoryFile>(std::vector<unsigned char>{}));
        useWaveSource(nullptr, 0);
        if (command_.mode == BatchCommand::Mode::exportWaves && !command_.dryRun) {
            writes_.awaitRoom(bytes);
            writes_.giveBack(bytes);
        }
    }

    WalkedInstrument walked(const std::string& path, const CatalogueInstrument& instrument,
                            std::uint64_t fileBytes, const std::string& cutShort) {
        return {path,    instrument, fileBytes,   cutShort,
                reader_, realDisk_,  waveSource_, waveSourceBytes_};
    }

    // The instrument file a disk's tables are read from, in memory, and from which the workers
    // read its waves.
    void selectInstrumentFile(std::vector<unsigned char> bytes) {
        const std::size_t held = bytes.size();
        auto file = std::make_shared<disk::MemoryFile>(std::move(bytes));
        reader_.selectFile(std::make_unique<disk::SharedFile>(file));
        useWaveSource(std::move(file), held);
    }

    void useWaveSource(std::shared_ptr<dos::ReadableFile> source, std::size_t heldBytes) {
        waveSource_ = std::move(source);
        waveSourceBytes_ = heldBytes;
    }

    // An instrument asked for that the image does not hold fails the image: a selection that
    // matches nothing is a mistake, not an empty result.
    void failUnlessFound(const std::string& path, bool instrumentFound) {
        if (command_.instrument != 0 && !instrumentFound) {
            telling_.failed({path}, "no instrument " + std::to_string(command_.instrument));
        }
    }

    const BatchCommand& command_;
    BatchHost& host_;
    bool realDisk_ = false;
    MultiDiskParts parts_;
    std::unique_ptr<CatalogueAhead> catalogues_;
    QuietConsole quiet_;
    ImageReader reader_;
    std::shared_ptr<dos::ReadableFile> waveSource_;
    std::size_t waveSourceBytes_ = 0;
    OrderedWrites writes_;
    RunTelling telling_;
};

bool runInstruments(const BatchCommand& command, BatchHost& host, BatchReport& report,
                    std::unique_ptr<ExportFolder> root) {
    CollectionWalk walk(command, host, report);
    std::unique_ptr<CollectionJob> job;
    if (command.instrumentFormat) {
        job = std::make_unique<InstrumentExport>(command, host.interrupted, walk.telling(),
                                                 std::move(root));
    } else if (command.mode == BatchCommand::Mode::exportWaves) {
        job = std::make_unique<WaveExport>(command, host.interrupted, walk.telling(),
                                           std::move(root));
    } else {
        job = std::make_unique<WaveListing>(command, host.interrupted, walk.telling(),
                                            host.outputIsTerminal);
    }
    return walk.run(*job);
}

// --format efe: the files of the disks as they are, whatever their kind.
bool runDiskFiles(const BatchCommand& command, BatchHost& host, BatchReport& report,
                  std::unique_ptr<ExportFolder> root) {
    DiskFileWalk walk(command, host, report);
    std::unique_ptr<DiskFileJob> job;
    if (command.mode == BatchCommand::Mode::exportWaves) {
        job =
            std::make_unique<EfeExport>(command, host.interrupted, walk.telling(), std::move(root));
    } else {
        job = std::make_unique<EfeListing>(command, host.interrupted, walk.telling(),
                                           host.outputIsTerminal);
    }
    return walk.run(*job);
}

}  // namespace

int runBatch(const std::vector<std::string>& arguments, BatchHost& host) {
    BatchReport report(host.output, host.errors, host.progress);
    const ParsedBatchCommand parsed = parseBatchCommand(arguments);
    if (!parsed.usageError.empty()) {
        report.usageError(parsed.usageError);
        return batchUsageError;
    }
    const BatchCommand& command = parsed.command;

    std::unique_ptr<ExportFolder> root;
    if (command.mode == BatchCommand::Mode::exportWaves) {
        try {
            root = std::make_unique<ExportFolder>(host.paths.openFolder(command.folder), "",
                                                  command.nameStyle());
        } catch (const RuntimeError& failure) {
            report.refused(escapedText(command.folder) + ": " + failureReason(failure));
            return batchUsageError;
        }
    }

    const bool finished = command.efeFiles ? runDiskFiles(command, host, report, std::move(root))
                                           : runInstruments(command, host, report, std::move(root));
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
