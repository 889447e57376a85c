#pragma once

// An Ensoniq EPS / EPS-16 PLUS / ASR-10 disk as the sampler writes it, for fixtures: the program's
// own disk writer (src/diskwriter/NewDisk.h) lays out the system blocks, directories, FAT and
// files; this adds what a fixture asks for besides: directories by path, chosen directory entries,
// fragmented files, FAT entries and bytes set by hand to make a damaged disk, and refusals as
// exceptions. The disk keeps only what was put on it and renders each block when asked, so that
// a 650 MB disk of shared file bytes costs a few MB: its FAT and the blocks changed by hand.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "EnsoniqBytes.h"
#include "disk/DiskLayout.h"
#include "diskwriter/DiskGeometry.h"
#include "diskwriter/FileContent.h"
#include "diskwriter/NewDisk.h"

namespace wavecopy::ensoniq {

// The layout facts are the reader's and the writer's (src/disk/DiskLayout.h,
// src/diskwriter/DiskGeometry.h), under the names the fixtures use.
inline constexpr std::size_t blockSize = disk::blockSize;
inline constexpr std::uint32_t doubleDensityBlocks = diskwriter::doubleDensityBlocks;
inline constexpr std::uint32_t highDensityBlocks = diskwriter::highDensityBlocks;
inline constexpr std::uint32_t rootDirectoryBlock = disk::rootDirectoryBlock;
inline constexpr std::uint32_t firstFatBlock = disk::firstFatBlock;
// FAT entries are 3 bytes, so no block number reaches this.
inline constexpr std::uint32_t blockLimit = diskwriter::blockLimit;
inline constexpr int directoryEntries = disk::directoryEntries;
inline constexpr std::size_t entrySize = disk::directoryEntrySize;
inline constexpr std::uint32_t directoryBlocks = disk::directoryBlocks;

// FAT entry values with a meaning of their own; any other value is the file's next block.
inline constexpr std::uint32_t fatFree = disk::fatFree;
inline constexpr std::uint32_t fatEndOfFile = disk::fatEndOfFile;
inline constexpr std::uint32_t fatBadBlock = disk::fatBadBlock;

// Directory entry byte 1.
namespace fileType {
inline constexpr std::uint8_t free = disk::typeFree;
inline constexpr std::uint8_t subdirectory = disk::typeSubdirectory;
inline constexpr std::uint8_t instrument = disk::typeInstrument;
inline constexpr std::uint8_t song = 6;
}  // namespace fileType

// The entry the writer picks when a call does not name one: the first free one.
inline constexpr int firstFreeEntry = -1;

inline constexpr std::array<std::uint8_t, 2> formatPattern{disk::formatPattern[0],
                                                           disk::formatPattern[1]};

// Consecutive blocks of one file.
using Run = diskwriter::BlockRun;

// Where a file's blocks go. By default the first free run long enough for the whole file, as the
// sampler itself looks for one; a fragmented file has a first run of `firstRun` blocks and the
// rest in the first run long enough that starts at least `gap` blocks behind it, so that a file
// added later can fill the gap. Explicit runs put the blocks exactly there.
struct Placement {
    std::uint32_t firstRun = 0;  // 0: one contiguous run
    std::uint32_t gap = 1;
    std::vector<Run> runs;

    static Placement contiguous() { return {}; }
    static Placement fragmented(std::uint32_t firstRun, std::uint32_t gap = 1) {
        return {firstRun, gap, {}};
    }
    static Placement at(std::vector<Run> runs) { return {0, 0, std::move(runs)}; }
};

// A file to put on a disk: its type, its name and its bytes (shared, so that many files can hold
// the same bytes without copies). `part` is entry byte 22 of a part of a multi-disk file and
// `multiSize` entry bytes 24-25.
struct DiskFile {
    std::uint8_t type = 0;
    std::string name;
    std::shared_ptr<const Bytes> bytes;
    std::uint8_t part = 0;
    std::uint16_t multiSize = 0;

    static DiskFile of(std::uint8_t type, std::string name, Bytes bytes) {
        return {type, std::move(name), std::make_shared<const Bytes>(std::move(bytes)), 0, 0};
    }
    std::uint32_t blocks() const {
        return static_cast<std::uint32_t>((bytes->size() + blockSize - 1) / blockSize);
    }
};

// Where a file (or a subdirectory's own directory) landed: its entry and its blocks.
struct FileRef {
    std::uint32_t directoryBlock = 0;  // first block of the directory holding the entry
    int entry = 0;
    std::vector<Run> runs;

    std::uint32_t firstBlock() const { return runs.front().start; }
    std::vector<std::uint32_t> blocks() const {
        std::vector<std::uint32_t> all;
        for (const Run& run : runs) {
            for (std::uint32_t i = 0; i < run.count; ++i) {
                all.push_back(run.start + i);
            }
        }
        return all;
    }
};

class Disk {
  public:
    using Block = std::array<std::uint8_t, blockSize>;

    // A freshly formatted disk of `blocks` blocks: 1600 for a DD floppy, 3200 for an HD one, or
    // any other count a hard disk or CD-ROM has. It needs room for one file behind the FAT.
    explicit Disk(std::uint32_t blocks) : disk_(checkedSize(blocks)) {}

    std::uint32_t blockCount() const { return disk_.blockCount(); }
    std::uint32_t firstDataBlock() const { return disk_.firstDataBlock(); }

    // The disk label in ID block bytes 31-37, padded with spaces and flagged by 0xFF in byte 30.
    void setLabel(const std::string& label) {
        if (label.size() > 7) {
            throw std::invalid_argument("a disk label has at most 7 characters");
        }
        disk_.setLabel(label);
    }

    // A subdirectory at `path` ("/DRUMS/KITS/"), with every missing directory on the way; the
    // deepest one takes entry `entry` of its parent when that is given.
    FileRef addDirectory(const std::string& path, int entry = firstFreeEntry) {
        const std::vector<std::string> names = pathNames(path);
        if (names.empty()) {
            throw std::invalid_argument("the root directory is always there");
        }
        std::uint32_t parent = rootDirectoryBlock;
        FileRef made;
        for (std::size_t level = 0; level < names.size(); ++level) {
            const bool deepest = level + 1 == names.size();
            const int existing = findSubdirectory(parent, names[level]);
            if (existing >= 0 && !(deepest && entry != firstFreeEntry)) {
                made = {parent, existing, {{startOf(parent, existing), directoryBlocks}}};
            } else if (existing >= 0) {
                throw std::invalid_argument("the directory is there already: " + path);
            } else {
                const int index = chooseEntry(parent, deepest ? entry : firstFreeEntry);
                const Run run = firstFreeRun(directoryBlocks, firstDataBlock());
                disk_.putSubdirectory(parent, index, names[level], run.start);
                made = {parent, index, {run}};
            }
            parent = made.firstBlock();
        }
        return made;
    }

    // Puts `file` into the directory at `path` ("/" for the root), in entry `entry` or the first
    // free one, on blocks chosen by `placement`; its FAT chain joins the runs.
    FileRef addFile(const std::string& path, const DiskFile& file, const Placement& placement = {},
                    int entry = firstFreeEntry) {
        if (!file.bytes) {
            throw std::invalid_argument("a file needs its bytes: " + file.name);
        }
        const std::string name = paddedName(file.name);
        const std::uint32_t directory = directoryAt(path);
        const int index = chooseEntry(directory, entry);
        const std::uint32_t blocks = file.blocks();
        if (blocks == 0 || blocks > disk::largestFileBlocks) {
            throw std::invalid_argument("a file has 1 to 65,535 blocks: " + file.name);
        }
        const std::vector<Run> runs = allocate(blocks, placement);
        disk_.putFile(directory, index, {file.type, name, 0, 0, 0, file.part, file.multiSize}, runs,
                      diskwriter::heldBytes(file.bytes));
        return {directory, index, runs};
    }

    // The disk offset of a directory entry (block × 512 + 26 × entry).
    static std::size_t entryOffset(const FileRef& file) {
        return std::size_t{file.directoryBlock} * blockSize + entrySize * file.entry;
    }
    std::size_t entryOffset(const std::string& directoryPath, int entry) const {
        checkEntryIndex(entry);
        return std::size_t{directoryAt(directoryPath)} * blockSize + entrySize * entry;
    }

    std::uint32_t fatEntry(std::uint32_t block) const {
        checkBlock(block);
        return disk_.fatEntry(block);
    }
    // Sets any value a damaged disk may hold: free, bad, a block past the end, a loop.
    void setFatEntry(std::uint32_t block, std::uint32_t value) {
        checkBlock(block);
        if (value >= blockLimit) {
            throw std::invalid_argument("a FAT entry holds 3 bytes");
        }
        disk_.setFatEntry(block, value);
    }
    // Blocks whose FAT entry is 0, as the OS block counts them.
    std::uint32_t freeBlocks() const { return disk_.freeBlocks(); }
    bool hasRoomFor(std::uint32_t blocks) const {
        return disk_.firstFit(blocks, firstDataBlock()).has_value();
    }

    // Overwrites bytes from disk offset `offset` on, over whatever the disk renders there.
    void putBytes(std::size_t offset, const Bytes& bytes) {
        if (offset + bytes.size() > std::size_t{blockCount()} * blockSize) {
            throw std::out_of_range("the bytes run past the end of the disk");
        }
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t at = (offset + i) % blockSize;
            const std::size_t length = std::min(blockSize - at, bytes.size() - i);
            const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(i);
            patches_[static_cast<std::uint32_t>((offset + i) / blockSize)].push_back(
                {at, Bytes(first, first + static_cast<std::ptrdiff_t>(length))});
            i += length;
        }
    }

    void render(std::uint32_t block, std::uint8_t* out) const {
        checkBlock(block);
        disk_.render(block, out);
        if (const auto patched = patches_.find(block); patched != patches_.end()) {
            for (const auto& [at, bytes] : patched->second) {
                std::copy(bytes.begin(), bytes.end(), out + at);
            }
        }
    }
    Block block(std::uint32_t number) const {
        Block out;
        render(number, out.data());
        return out;
    }

  private:
    static std::uint32_t checkedSize(std::uint32_t blocks) {
        if (blocks >= blockLimit) {
            throw std::invalid_argument("a disk has fewer than 16,777,216 blocks");
        }
        if (!diskwriter::isFormattable(blocks)) {
            throw std::invalid_argument("a disk needs a block behind its FAT");
        }
        return blocks;
    }

    static std::vector<std::string> pathNames(const std::string& path) {
        if (path.empty() || path.front() != '/') {
            throw std::invalid_argument("a directory path starts with '/': " + path);
        }
        std::vector<std::string> names;
        std::size_t from = 1;
        while (from < path.size()) {
            const std::size_t slash = std::min(path.find('/', from), path.size());
            if (slash == from) {
                throw std::invalid_argument("an empty directory name in " + path);
            }
            names.push_back(paddedName(path.substr(from, slash - from)));
            from = slash + 1;
        }
        return names;
    }

    std::uint32_t startOf(std::uint32_t directory, int index) const {
        return be32(&disk_.entry(directory, index)[disk::entryFirstBlockOffset]);
    }

    int findSubdirectory(std::uint32_t directory, const std::string& paddedName) const {
        for (int i = 0; i < directoryEntries; ++i) {
            const auto& entry = disk_.entry(directory, i);
            const auto name = entry.begin() + disk::entryNameOffset;
            if (entry[disk::entryTypeOffset] == fileType::subdirectory &&
                std::string(name, name + disk::entryNameBytes) == paddedName) {
                return i;
            }
        }
        return -1;
    }

    std::uint32_t directoryAt(const std::string& path) const {
        std::uint32_t directory = rootDirectoryBlock;
        for (const std::string& name : pathNames(path)) {
            const int index = findSubdirectory(directory, name);
            if (index < 0) {
                throw std::invalid_argument("no such directory: " + path);
            }
            directory = startOf(directory, index);
        }
        return directory;
    }

    static void checkEntryIndex(int entry) {
        if (entry < 0 || entry >= directoryEntries) {
            throw std::out_of_range("directory entries are numbered 0 to 38");
        }
    }

    int chooseEntry(std::uint32_t directory, int entry) const {
        if (entry == firstFreeEntry) {
            for (int i = 0; i < directoryEntries; ++i) {
                if (disk_.entry(directory, i)[disk::entryTypeOffset] == fileType::free) {
                    return i;
                }
            }
            throw std::invalid_argument("the directory is full");
        }
        checkEntryIndex(entry);
        if (disk_.entry(directory, entry)[disk::entryTypeOffset] != fileType::free) {
            throw std::invalid_argument("directory entry " + std::to_string(entry) + " is taken");
        }
        return entry;
    }

    bool isFreeRun(Run run) const {
        if (run.count == 0 || run.start < firstDataBlock() ||
            run.start > blockCount() - run.count) {
            return false;
        }
        for (std::uint32_t b = run.start; b < run.start + run.count; ++b) {
            if (fatEntry(b) != fatFree) {
                return false;
            }
        }
        return true;
    }

    Run firstFreeRun(std::uint32_t count, std::uint32_t from) const {
        const std::optional<std::uint32_t> start = disk_.firstFit(count, from);
        if (!start) {
            throw std::invalid_argument("no room on the disk for " + std::to_string(count) +
                                        " more blocks");
        }
        return {*start, count};
    }

    std::vector<Run> allocate(std::uint32_t count, const Placement& placement) const {
        if (!placement.runs.empty()) {
            std::uint32_t total = 0;
            for (std::size_t i = 0; i < placement.runs.size(); ++i) {
                const Run run = placement.runs[i];
                bool overlaps = false;
                for (std::size_t j = 0; j < i; ++j) {
                    const Run other = placement.runs[j];
                    overlaps = overlaps || (run.start < other.start + other.count &&
                                            other.start < run.start + run.count);
                }
                if (overlaps || !isFreeRun(run)) {
                    throw std::invalid_argument("the runs are not free blocks of the data area");
                }
                total += run.count;
            }
            if (total != count) {
                throw std::invalid_argument("the runs do not add up to the file's blocks");
            }
            return placement.runs;
        }
        if (placement.firstRun == 0) {
            return {firstFreeRun(count, firstDataBlock())};
        }
        if (placement.firstRun >= count) {
            throw std::invalid_argument("a fragmented file needs blocks behind its first run");
        }
        const Run first = firstFreeRun(placement.firstRun, firstDataBlock());
        return {first, firstFreeRun(count - placement.firstRun,
                                    first.start + first.count + placement.gap)};
    }

    void checkBlock(std::uint32_t block) const {
        if (block >= blockCount()) {
            throw std::out_of_range("block " + std::to_string(block) + " is past the disk");
        }
    }

    diskwriter::NewDisk disk_;
    std::map<std::uint32_t, std::vector<std::pair<std::size_t, Bytes>>> patches_;
};

}  // namespace wavecopy::ensoniq
