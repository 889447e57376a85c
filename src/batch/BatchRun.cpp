#include "batch/BatchRun.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>

#include "batch/BatchCommand.h"
#include "batch/BatchReport.h"
#include "batch/CapturedOutput.h"
#include "batch/CatalogueAhead.h"
#include "batch/DiskDamageText.h"
#include "batch/ExportFolder.h"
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
#include "disk/SharedFile.h"
#include "dos/HostPaths.h"
#include "export/SoundFileEncoding.h"
#include "export/SoundFormat.h"
#include "export/TxWaveOptions.h"
#include "export/TxWaveWriter.h"
#include "image/ImageReader.h"
#include "image/WaveBounds.h"
#include "image/WaveFacts.h"
#include "image/WaveTable.h"

namespace wavecopy {

namespace {

const Text listHeader =
    "image\tinstrument\tinstrument_name\twave\twave_name\tbytes\tsamples\tfile\tfolder\trate"
    "\troot_key\tloop_start\tloop_end";

const std::string noFreeName = "no free file name left (~1 to ~999999 are taken)";
const std::string noFreeFolderName = "no free folder name left (~1 to ~999999 are taken)";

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

// Rate, root key and loop as --list shows them: the loop's fields empty when there is none.
std::vector<Text> soundFields(const WaveFacts& facts) {
    return {std::to_string(facts.wholeRateHz()), std::to_string(facts.rootKey),
            facts.loop ? decimal(static_cast<double>(facts.loop->start)) : "",
            facts.loop ? decimal(static_cast<double>(facts.loop->end)) : ""};
}

Text folderField(const std::vector<Text>& folder) {
    Text path = "/";
    for (const Text& name : folder) {
        path += folderNameField(name) + "/";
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

// An image's file name without its folders and extension, for the name of its folder: a leading
// '.' belongs to the name.
Text imageBaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    Text name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != Text::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

// The bytes of the files built and not yet written, the one being built among them; a first one
// larger goes alone. The jobs add no more than this to what one job holds (the image, one file):
// a run of the largest image stays near 64 MB, one of floppies within a few.
constexpr std::size_t bytesInFlight = 8u << 20;

// Room for what a sound file holds besides its samples: the headers and chunks, a FLAC file's
// frames that compress nothing.
constexpr std::size_t soundFileOverhead = 64u << 10;

// One run over the images of a command, in the order given.
class CollectionRun {
  public:
    // `root` is DIR for an export, null for a listing.
    CollectionRun(const BatchCommand& command, BatchHost& host, BatchReport& report,
                  std::unique_ptr<ExportFolder> root)
        : command_(command),
          host_(host),
          report_(report),
          root_(std::move(root)),
          listNames_({}),
          parts_(host.paths, command.images),
          catalogues_(
              command.mode == BatchCommand::Mode::exportWaves && command.jobs > 1 &&
                      command.images.size() > 1
                  ? std::make_unique<CatalogueAhead>(host.paths, command.images, command.jobs)
                  : nullptr),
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
            if (!runImage(index, path)) {
                return false;
            }
        }
        return true;
    }

    bool runImage(std::size_t index, const std::string& path) {
        reader_.close();
        imageFolders_.clear();
        realDisk_ = false;
        rateNoted_ = false;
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
                image = host_.paths.openImage(path);
                reader_.open(std::make_unique<disk::SharedFile>(image));
                if (!reader_.containerDamage().empty()) {
                    failed({path}, "damaged image: " + reader_.containerDamage());
                    return true;
                }
                if (disk::EnsoniqDisk* disk = reader_.realDisk()) {
                    realDisk_ = true;
                    return runDisk(path, *disk);
                }
                reopenAsFixedLayout(reader_, image);
                catalogue = readFixedLayoutCatalogue(reader_, quiet_.console());
                if (catalogue.empty()) {
                    failed({path}, "not an Ensoniq disk image");
                    return true;
                }
            }
            useWaveSource(image, 0);
            bool selectionFound = false;
            for (const CatalogueInstrument& instrument : catalogue) {
                if (command_.instrument != 0 && instrument.number != command_.instrument) {
                    continue;
                }
                selectionFound = true;
                if (!runInstrument(path, instrument, 0, {})) {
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
        bool sharingTold = false;
        for (const disk::DiskFile& file : disk.instruments()) {
            // The instruments come in the order of their numbers.
            if (file.number > disk::highestInstrumentNumber) {
                if (command_.instrument == 0) {
                    note({path}, instrumentsBeyondMenusText(disk));
                }
                break;
            }
            if (command_.instrument != 0 && file.number != command_.instrument) {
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
                        note({path}, sharedChainsText(disk, file));
                    }
                    continue;
                }
                note(subject, "damaged directory: its chain is that of instrument " +
                                  std::to_string(file.sharesChainOf));
            }
            std::string cutShort;
            const std::uint64_t fileBytes = selectDiskFile(subject, disk, file, cutShort);
            const CatalogueInstrument instrument =
                readInstrumentFile(reader_, quiet_.console(), file, fileBytes);
            if (!runInstrument(path, instrument, fileBytes, cutShort)) {
                return false;
            }
        }
        failUnlessFound(path, selectionFound);
        return true;
    }

    // A later part of an instrument saved over several disks is read with its first part; without
    // that, nothing of it can be read, and an export fails it.
    void tellLaterPart(const BatchSubject& subject, const disk::DiskFile& file) {
        const MultiDiskParts::Known known = parts_.knownParts(file);
        if (known.firstPart) {
            return;
        }
        if (command_.mode == BatchCommand::Mode::exportWaves) {
            failed(subject, laterPartAloneText(file, known));
        } else {
            note(subject, laterPartAloneText(file, known));
        }
    }

    // Selects the instrument's file, joined with its later parts, and gives its bytes; what cuts
    // it short (a damaged chain, a part missing) is told, and `cutShort` says what a wave past
    // its end fails with.
    std::uint64_t selectDiskFile(const BatchSubject& subject, disk::EnsoniqDisk& disk,
                                 const disk::DiskFile& file, std::string& cutShort) {
        const disk::FileChain chain = disk.chainOf(file);
        if (!chain.damage.empty()) {
            note(subject, "damaged file: " + chain.damage);
            cutShort = pastDamagedFileText;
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
                note(partSubject, damagedPartText(*damaged));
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

    // The instrument file a disk's tables are read from, in memory, and from which the workers
    // read its waves.
    void selectInstrumentFile(std::vector<unsigned char> bytes) {
        const std::size_t held = bytes.size();
        auto file = std::make_shared<disk::MemoryFile>(std::move(bytes));
        reader_.selectFile(std::make_unique<disk::SharedFile>(file));
        useWaveSource(std::move(file), held);
    }

    // Where the next waves' words are read, and the bytes it holds in memory, which every file
    // made from it counts as its own until it is written.
    void useWaveSource(std::shared_ptr<dos::ReadableFile> source, std::size_t heldBytes) {
        waveSource_ = std::move(source);
        waveSourceBytes_ = heldBytes;
    }

    // An instrument asked for that the image does not hold fails the image: a selection that
    // matches nothing is a mistake, not an empty result.
    void failUnlessFound(const std::string& path, bool instrumentFound) {
        if (command_.instrument != 0 && !instrumentFound) {
            failed({path}, "no instrument " + std::to_string(command_.instrument));
        }
    }

    bool runInstrument(const std::string& path, const CatalogueInstrument& instrument,
                       std::uint64_t fileBytes, const std::string& cutShort) {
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
            const std::string missing = missingOfWave(wave, fileBytes, realDisk_);
            if (!missing.empty()) {
                const double header = wave.dataOffset - WaveTable::sampleDataOffset;
                if (exporting) {
                    failMissing(waveSubject(path, instrument.number, wave.number), header, cutShort,
                                missing);
                    continue;
                }
                noteMissing(waveSubject(path, instrument.number, wave.number), cutShort, missing);
            }
            if (exporting) {
                exportWave(path, instrument, wave);
            } else {
                listWave(path, instrument, wave);
            }
        }
        for (const CatalogueInstrument::SlotOutside& outside : instrument.slotsOutside) {
            if (command_.wave != 0 && outside.slot != command_.wave) {
                continue;
            }
            const BatchSubject subject = waveSubject(path, instrument.number, outside.slot);
            if (exporting) {
                anyWave = true;
                failMissing(subject, outside.header, cutShort, outside.missing);
            } else {
                noteMissing(subject, cutShort, outside.missing);
            }
        }
        if (!anyWave && command_.wave != 0) {
            failed({path}, "no wave " + std::to_string(command_.wave) + " in instrument " +
                               std::to_string(instrument.number));
        } else if (!anyWave && !exporting) {
            report_.line(joined({escapedText(path), std::to_string(instrument.number),
                                 nameField(instrument.name), "", "", "", "", "",
                                 folderField(instrument.folder), "", "", "", ""}));
        }
        return true;
    }

    // A wave its file does not hold in full is not exported. Where the file is cut short (a
    // damaged chain, a part missing), that is what is wrong; otherwise the wave's own claims.
    void failMissing(const BatchSubject& subject, double header, const std::string& cutShort,
                     const std::string& missing) {
        failed(subject, cutShort.empty() || header < instrumentHeaderBytes ? missing : cutShort);
    }

    // A listing lists what the tables say; what the file lacks is told unless its damage was.
    void noteMissing(const BatchSubject& subject, const std::string& cutShort,
                     const std::string& missing) {
        if (cutShort.empty()) {
            note(subject, missing);
        }
    }

    void listWave(const std::string& path, const CatalogueInstrument& instrument,
                  const CatalogueWave& wave) {
        const std::optional<OutputNames::Claim> claim =
            listNames_.claim(wave.name, instrument.name, extensionOf(command_.format));
        const std::vector<Text> sound =
            soundFields(readWaveFacts(reader_, wave.dataOffset, wave.bytes, realDisk_));
        report_.line(joined(
            {escapedText(path), std::to_string(instrument.number), nameField(instrument.name),
             std::to_string(wave.number), nameField(wave.name), decimal(wave.bytes),
             decimal(TxWaveWriter::sampleCountsOf(wave.bytes).reported), claim ? claim->name : "",
             folderField(instrument.folder), sound[0], sound[1], sound[2], sound[3]}));
    }

    void exportWave(const std::string& path, const CatalogueInstrument& instrument,
                    const CatalogueWave& wave) {
        const BatchSubject subject = waveSubject(path, instrument.number, wave.number);
        ExportFolder* const folder = folderFor(path, instrument.folder);
        if (folder == nullptr) {
            failed(subject, imageFolders_.at(instrument.folder).failure);
            return;
        }
        const Text lineStart = joined(
            {escapedText(path), std::to_string(instrument.number), std::to_string(wave.number)});
        const bool writing = !command_.dryRun;
        std::vector<unsigned char> bytes;
        bool built = false;
        std::size_t fileBytes = TxWaveWriter::fileBytesOf(wave.bytes);
        std::size_t heldBytes = fileBytes + waveSourceBytes_;
        if (!command_.writesPlainTxWaves()) {
            // A sound file is built here, from its wave's facts, read first: its size is known
            // only then. The room it needs is held from before it is built until it is written.
            try {
                const WaveFacts facts =
                    readWaveFacts(reader_, wave.dataOffset, wave.bytes, realDisk_);
                heldBytes = soundFileRoom(facts);
                if (writing) {
                    noteFacts(path, subject, facts);
                    writes_.awaitRoom(heldBytes);
                }
                try {
                    bytes = soundFile(subject, wave, facts, writing);
                } catch (const RuntimeError&) {
                    giveBackIf(writing, heldBytes);
                    throw;
                }
            } catch (const RuntimeError& failure) {
                failed(subject, failureReason(failure));
                return;
            }
            built = true;
            fileBytes = bytes.size();
        } else if (writing) {
            // A TX16W file is read, packed and written by a worker, in the order of the run's
            // lines; this thread builds it only to hold it against a file of that size the folder
            // has (a dry run, or a run again into the same folder), and then hands it over built.
            writes_.awaitRoom(heldBytes);
        }
        const auto builtBytes = [&]() -> const std::vector<unsigned char>& {
            if (!built) {
                bytes = plainTxWaveFile(waveSource_, wave.bytes, wave.dataOffset, wave.name);
                built = true;
            }
            return bytes;
        };
        std::optional<OutputNames::Claim> claim;
        try {
            claim = folder->claimFile(wave.name, instrument.name, extensionOf(command_.format),
                                      fileBytes, builtBytes);
        } catch (const RuntimeError& failure) {
            giveBackIf(writing, heldBytes);
            failed(subject, failureReason(failure));
            return;
        }
        if (!claim) {
            giveBackIf(writing, heldBytes);
            failed(subject, noFreeName);
            return;
        }
        const Text line = joined({lineStart, folder->path() + claim->name});
        if (claim->heldBefore) {
            giveBackIf(writing, heldBytes);
            tell([this, line] { report_.fileAlreadyThere(line); });
            return;
        }
        if (!writing) {
            tell([this, line] { report_.fileToWrite(line); });
            return;
        }
        writes_.write(heldBytes, [this, subject, lineStart, folder, name = claim->name,
                                  bytes = std::move(bytes), built, source = waveSource_,
                                  waveBytes = wave.bytes, dataOffset = wave.dataOffset,
                                  waveName = wave.name,
                                  instrumentName = instrument.name]() mutable {
            if (!built) {
                try {
                    bytes = plainTxWaveFile(source, waveBytes, dataOffset, waveName);
                } catch (const RuntimeError& failure) {
                    return failing(subject, failureReason(failure));
                }
            }
            return writeNamed(subject, lineStart, *folder, name, bytes, waveName, instrumentName);
        });
    }

    // The TX16W file of a wave, read from its source by a reader, a writer and a console of the
    // file's own, so that a worker may build it; its bytes in one allocation of the size the wave
    // gives.
    static std::vector<unsigned char> plainTxWaveFile(
        const std::shared_ptr<dos::ReadableFile>& source, double waveBytes, double dataOffset,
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

    void giveBackIf(bool writing, std::size_t fileBytes) {
        if (writing) {
            writes_.giveBack(fileBytes);
        }
    }

    // The folder of an instrument in its disk's `diskFolder`: DIR, or with --tree the image's
    // folder and the folders below it, each made (and named) at its first wave. Null where one
    // could not be made; the failure stays with it for the image's other waves.
    ExportFolder* folderFor(const std::string& path, const std::vector<Text>& diskFolder) {
        if (!command_.tree) {
            return root_.get();
        }
        const auto known = imageFolders_.find(diskFolder);
        if (known != imageFolders_.end()) {
            return known->second.folder;
        }
        ExportFolder* parent = root_.get();
        Text name = imageBaseName(path);
        if (!diskFolder.empty()) {
            parent = folderFor(path, {diskFolder.begin(), diskFolder.end() - 1});
            name = diskFolder.back();
        }
        FolderChoice& choice = imageFolders_[diskFolder];
        if (parent == nullptr) {
            choice.failure = imageFolders_.at({diskFolder.begin(), diskFolder.end() - 1}).failure;
            return nullptr;
        }
        try {
            choice.folder = parent->subfolder(name, command_.dryRun);
            if (choice.folder == nullptr) {
                choice.failure = noFreeFolderName;
            }
        } catch (const RuntimeError& failure) {
            choice.failure = failureReason(failure);
        }
        return choice.folder;
    }

    // At most what a sound file of the wave holds: its samples as 16-bit words, more of them
    // where --tx16w-rate raises the rate, and the headers.
    std::size_t soundFileRoom(const WaveFacts& facts) const {
        double growth = 1;
        if (command_.txWave.rate) {
            growth = std::max(1.0, hertzOf(*command_.txWave.rate) / facts.rateHz);
        }
        return static_cast<std::size_t>(2 * growth * static_cast<double>(facts.count)) +
               soundFileOverhead;
    }

    // A file of --format or of the TX16W options; what is to be said of it is said when `noting`.
    std::vector<unsigned char> soundFile(const BatchSubject& subject, const CatalogueWave& wave,
                                         const WaveFacts& facts, bool noting) {
        const std::vector<std::int16_t> samples =
            readPlayedSamples(reader_, wave.dataOffset, facts);
        if (command_.format != SoundFormat::w99) {
            return encodeSoundFile(command_.format, samples, facts);
        }
        TxWaveFile file = txWaveFile(samples, facts, command_.txWave);
        if (file.loopTooFar && noting) {
            note(subject,
                 "its loop lies beyond what the 17-bit lengths of a TX16W file hold: "
                 "written without it");
        }
        return std::move(file.bytes);
    }

    void noteFacts(const std::string& path, const BatchSubject& subject, const WaveFacts& facts) {
        if (facts.extentOutsideStored) {
            note(subject,
                 "its sample start and end lie outside the stored samples: the whole stored "
                 "region is written");
        }
        // A TX16W file at rate code 1 keeps no rate of the wave's own.
        const bool rateMatters = command_.format != SoundFormat::w99 || command_.txWave.rate;
        if (rateMatters && !facts.rateKnown && !rateNoted_) {
            rateNoted_ = true;
            if (!realDisk_) {
                note({path},
                     "not a real disk, so no sample rate is recorded: its waves are "
                     "taken as 33333 Hz");
            } else {
                note(subject, "sample-rate code " + std::to_string(facts.rateCode) +
                                  " lies outside 12 to 100: taken as 33333 Hz, as is any other "
                                  "wave of this image with such a code");
            }
        }
        if (facts.loop && !carriesLoop(command_.format) && !loopLeftOutNoted_) {
            loopLeftOutNoted_ = true;
            note(subject,
                 "FLAC carries no loop: the loop of this wave and of any later one is "
                 "left out");
        }
    }

    void note(const BatchSubject& subject, std::string text) {
        tell([this, subject, text = std::move(text)] { report_.note(subject, text); });
    }

    // On a worker: the file under its name and what is to be told of it. Runs into the same
    // folder at the same time: a name another one took since this run read the folder is passed
    // by for the next one, as a name of the folder would have been.
    OrderedWrites::Telling writeNamed(const BatchSubject& subject, const Text& lineStart,
                                      ExportFolder& folder, Text fileName,
                                      const std::vector<unsigned char>& bytes, const Text& waveName,
                                      const Text& instrumentName) {
        for (;;) {
            try {
                folder.write(fileName, bytes);
                break;
            } catch (const RuntimeError& failure) {
                if (!refusedAsExisting(failure)) {
                    return failing(subject, failureReason(failure));
                }
            }
            std::optional<OutputNames::Claim> next;
            try {
                next = folder.claimFile(
                    waveName, instrumentName, extensionOf(command_.format), bytes.size(),
                    [&bytes]() -> const std::vector<unsigned char>& { return bytes; });
            } catch (const RuntimeError& failure) {
                return failing(subject, failureReason(failure));
            }
            if (!next) {
                return failing(subject, noFreeName);
            }
            const Text line = joined({lineStart, folder.path() + next->name});
            if (next->heldBefore) {
                return [this, line] { report_.fileAlreadyThere(line); };
            }
            fileName = std::move(next->name);
        }
        return [this, line = joined({lineStart, folder.path() + fileName})] {
            report_.fileWritten(line);
        };
    }

    void tell(OrderedWrites::Telling telling) { writes_.tell(std::move(telling)); }

    OrderedWrites::Telling failing(const BatchSubject& subject, std::string reason) {
        return [this, subject, reason = std::move(reason)] { report_.failed(subject, reason); };
    }

    void failed(const BatchSubject& subject, std::string reason) {
        tell(failing(subject, std::move(reason)));
    }

    struct FolderChoice {
        ExportFolder* folder = nullptr;
        std::string failure;  // why there is none
    };

    const BatchCommand& command_;
    BatchHost& host_;
    BatchReport& report_;
    std::unique_ptr<ExportFolder> root_;
    OutputNames listNames_;
    // With --tree, the current image's folders by the disk's subdirectory path, the image's own
    // under the empty path.
    std::map<std::vector<Text>, FolderChoice> imageFolders_;
    bool realDisk_ = false;
    bool rateNoted_ = false;         // in this image
    bool loopLeftOutNoted_ = false;  // in this run
    MultiDiskParts parts_;
    std::unique_ptr<CatalogueAhead> catalogues_;
    QuietConsole quiet_;
    ImageReader reader_;
    std::shared_ptr<dos::ReadableFile> waveSource_;
    std::size_t waveSourceBytes_ = 0;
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

    std::unique_ptr<ExportFolder> root;
    if (command.mode == BatchCommand::Mode::exportWaves) {
        try {
            root = std::make_unique<ExportFolder>(host.paths.openFolder(command.folder), "");
        } catch (const RuntimeError& failure) {
            report.refused(escapedText(command.folder) + ": " + failureReason(failure));
            return batchUsageError;
        }
    }

    CollectionRun run(command, host, report, std::move(root));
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
