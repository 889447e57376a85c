#include "batch/DiskFileWalk.h"

#include <memory>

#include "batch/BatchCommand.h"
#include "batch/BatchRun.h"
#include "batch/DiskDamageText.h"
#include "batch/FieldText.h"
#include "batch/ImageCatalogue.h"
#include "batch/ImageWalking.h"
#include "batch/QuietConsole.h"
#include "console/RuntimeError.h"
#include "disk/DiskLayout.h"
#include "disk/EfeLayout.h"
#include "dos/HostPaths.h"
#include "export/EfeFile.h"

namespace wavecopy {

namespace {

// The start block as the header's 16 bits hold it; one further into a hard disk is not told.
std::uint16_t headerStartBlock(std::uint32_t firstBlock) {
    return firstBlock <= 0xFFFF ? static_cast<std::uint16_t>(firstBlock) : 0;
}

// An instrument saved over several disks, whose parts are looked for among the images: those of
// the root directories, as the sampler saves them.
bool isPartOfMany(const disk::DiskFile& file) {
    return file.part >= 1 && file.type == disk::typeInstrument && file.folder.empty();
}

std::string partAloneText(const MultiDiskParts::Joined& joined) {
    std::string why;
    if (joined.damagedPart) {
        why = "its part " + std::to_string(joined.damagedPart->file.part) + " is damaged";
    } else {
        why = "its part " + std::to_string(joined.missingPart) + " is not among the images";
    }
    return why + ": written as part 1 alone, with its part number";
}

}  // namespace

BatchSubject diskFileSubject(std::string_view imagePath, const disk::DiskFile& file) {
    return {imagePath, "file " + std::to_string(file.fileNumber) + " " + nameField(file.name)};
}

DiskFileWalk::DiskFileWalk(const BatchCommand& command, BatchHost& host, BatchReport& report)
    : command_(command),
      host_(host),
      parts_(host.paths, command.images),
      writes_(runWrites(command, host)),
      telling_(report, writes_) {}

bool DiskFileWalk::run(DiskFileJob& job) {
    const bool finished = walkImages(
        job, command_.images, host_.interrupted,
        [this, &job](std::size_t, const std::string& path) { return runImage(job, path); });
    reader_.close();
    writes_.finish();
    return finished && !host_.interrupted();
}

bool DiskFileWalk::runImage(DiskFileJob& job, const std::string& path) {
    reader_.close();
    try {
        const std::shared_ptr<dos::ReadableFile> image =
            openRunImage(reader_, host_, path, telling_);
        if (!image) {
            return true;
        }
        disk::EnsoniqDisk* const disk = reader_.realDisk();
        if (disk == nullptr) {
            reopenAsFixedLayout(reader_, image);
            QuietConsole quiet;
            telling_.failed({path}, readFixedLayoutCatalogue(reader_, quiet.console()).empty()
                                        ? "not an Ensoniq disk image"
                                        : "not a real disk: its instruments are no files of a "
                                          "disk to write as --format efe");
            return true;
        }
        tellImageEnd(command_, path, *disk, telling_);
        bool selectionFound = false;
        for (const disk::DiskFile& file : disk->files()) {
            const bool selected = command_.instrument == 0 || (file.type == disk::typeInstrument &&
                                                               file.number == command_.instrument);
            if (selected && host_.interrupted()) {
                return false;
            }
            // A listing reads no file, so its damage is told from the chain alone.
            if (command_.mode == BatchCommand::Mode::list) {
                if (const disk::FileChain chain = disk->chainOf(file); !chain.damage.empty()) {
                    telling_.note(diskFileSubject(path, file), "damaged file: " + chain.damage);
                }
            }
            const bool joinedIntoFirst =
                file.part >= 2 && isPartOfMany(file) && joinsWhole(file, nullptr);
            const std::size_t expectedBlocks =
                file.sizeBlocks != 0 ? file.sizeBlocks : file.contiguousBlocks;
            const WalkedDiskFile walked{
                path, file, joinedIntoFirst,
                disk::efeHeaderBytes + expectedBlocks * disk::blockSize,
                [this, &path, disk, &file] { return efeFileOf(path, *disk, file); }};
            if (!selected) {
                job.filePassedBy(walked);
                continue;
            }
            selectionFound = true;
            if (!job.file(walked)) {
                return false;
            }
        }
        if (command_.instrument != 0 && !selectionFound) {
            telling_.failed({path}, "no instrument " + std::to_string(command_.instrument));
        }
    } catch (const RuntimeError& failure) {
        telling_.failed({path}, failureReason(failure));
    }
    return true;
}

// Whether the parts of the instrument that `file` is a part of join into the whole of it: from
// the join of its first part, where that is at hand, else from the parts' chains.
bool DiskFileWalk::joinsWhole(const disk::DiskFile& file, const MultiDiskParts::Joined* joined) {
    const std::pair<std::uint8_t, Text> key{file.type, file.name};
    if (const auto known = wholeJoins_.find(key); known != wholeJoins_.end()) {
        return known->second;
    }
    const bool whole = joined != nullptr ? joined->missingPart == 0 && !joined->damagedPart
                                         : parts_.joinsWhole(file);
    wholeJoins_[key] = whole;
    return whole;
}

std::optional<std::vector<unsigned char>> DiskFileWalk::efeFileOf(const std::string& path,
                                                                  disk::EnsoniqDisk& disk,
                                                                  const disk::DiskFile& file) {
    const BatchSubject subject = diskFileSubject(path, file);
    const disk::FileChain chain = disk.chainOf(file);
    if (!chain.damage.empty()) {
        telling_.failed(subject, "damaged file: " + chain.damage);
        return std::nullopt;
    }
    std::vector<unsigned char> blocks = disk.readFile(chain);
    EfeFacts facts{
        file.type, file.name, 0, file.contiguousBlocks, headerStartBlock(file.firstBlock),
        file.part};
    if (file.part == 1 && isPartOfMany(file)) {
        MultiDiskParts::Joined joined = parts_.join(file, blocks);
        if (joinsWhole(file, &joined)) {
            blocks = std::move(joined.bytes);
            facts.part = 0;
        } else {
            telling_.note(subject, partAloneText(joined));
        }
    } else if (file.part >= 2 && isPartOfMany(file)) {
        const MultiDiskParts::Known known = parts_.knownParts(file);
        if (!known.firstPart) {
            telling_.note(subject,
                          laterPartAloneText(file, known) + ": written as that part alone");
        }
    }
    facts.sizeBlocks = static_cast<std::uint16_t>(blocks.size() / disk::blockSize);
    return efeFile(facts, blocks);
}

}  // namespace wavecopy
