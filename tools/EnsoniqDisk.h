#pragma once

// An Ensoniq EPS / EPS-16 PLUS / ASR-10 disk as the sampler writes it: the ID and OS blocks, the
// root directory at blocks 3 and 4, the FAT from block 5 on and the files in the data area, with
// subdirectories, chosen directory entries and fragmented files. The disk keeps only what was
// put on it and renders each block when asked, so that a 650 MB disk of shared file bytes costs a
// few MB: its FAT and the blocks that were changed by hand.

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
#include "EnsoniqFreeRuns.h"

namespace wavecopy::ensoniq {

inline constexpr std::size_t blockSize = 512;
inline constexpr std::uint32_t doubleDensityBlocks = 1600;
inline constexpr std::uint32_t highDensityBlocks = 3200;
inline constexpr std::uint32_t idBlock = 1;
inline constexpr std::uint32_t osBlock = 2;
inline constexpr std::uint32_t rootDirectoryBlock = 3;
inline constexpr std::uint32_t firstFatBlock = 5;
inline constexpr std::uint32_t fatEntriesPerBlock = 170;
inline constexpr std::size_t fatEntrySize = 3;
// FAT entries are 3 bytes, so no block number reaches this.
inline constexpr std::uint32_t blockLimit = 0x1000000;
inline constexpr int directoryEntries = 39;
inline constexpr std::size_t entrySize = 26;
inline constexpr std::uint32_t directoryBlocks = 2;

// FAT entry values with a meaning of their own; any other value is the file's next block.
inline constexpr std::uint32_t fatFree = 0;
inline constexpr std::uint32_t fatEndOfFile = 1;
inline constexpr std::uint32_t fatBadBlock = 2;

// Directory entry byte 1.
namespace fileType {
inline constexpr std::uint8_t free = 0;
inline constexpr std::uint8_t subdirectory = 2;
inline constexpr std::uint8_t instrument = 3;
inline constexpr std::uint8_t song = 6;
inline constexpr std::uint8_t parentLink = 8;
}  // namespace fileType

// The entry the writer picks when a call does not name one: the first free one.
inline constexpr int firstFreeEntry = -1;

inline constexpr std::array<std::uint8_t, 2> formatPattern{0x6D, 0xB6};

inline std::uint32_t fatBlocksFor(std::uint32_t blocks) {
    return (blocks + fatEntriesPerBlock - 1) / fatEntriesPerBlock;
}

inline void fillWithFormatPattern(std::uint8_t* block) {
    for (std::size_t i = 0; i < blockSize; i += 2) {
        block[i] = formatPattern[0];
        block[i + 1] = formatPattern[1];
    }
}

// Consecutive blocks of one file.
struct Run {
    std::uint32_t start = 0;
    std::uint32_t count = 0;
    friend bool operator==(const Run&, const Run&) = default;
};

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
    explicit Disk(std::uint32_t blocks)
        : blocks_(blocks),
          fatBlocks_(fatBlocksFor(blocks)),
          freeRuns_(firstDataBlock(), blocks),
          freeCount_(blocks) {
        if (blocks >= blockLimit) {
            throw std::invalid_argument("a disk has fewer than 16,777,216 blocks");
        }
        if (blocks <= firstFatBlock + fatBlocks_) {
            throw std::invalid_argument("a disk needs a block behind its FAT");
        }
        fat_.assign(std::size_t{fatBlocks_} * blockSize, 0);
        for (std::uint32_t f = 0; f < fatBlocks_; ++f) {
            putText(&fat_[f * blockSize + 510], "FB");
        }
        for (std::uint32_t b = 0; b < firstDataBlock(); ++b) {
            setFat(b, fatEndOfFile);
        }
        directories_[rootDirectoryBlock] = Directory{};
    }

    std::uint32_t blockCount() const { return blocks_; }
    std::uint32_t firstDataBlock() const { return firstFatBlock + fatBlocks_; }

    // The disk label in ID block bytes 31-37, padded with spaces and flagged by 0xFF in byte 30.
    void setLabel(const std::string& label) {
        if (label.size() > 7) {
            throw std::invalid_argument("a disk label has at most 7 characters");
        }
        label_ = label;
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
                const std::uint32_t start = be32(&directories_.at(parent).entries[existing][18]);
                made = {parent, existing, {{start, directoryBlocks}}};
            } else if (existing >= 0) {
                throw std::invalid_argument("the directory is there already: " + path);
            } else {
                made = createSubdirectory(parent, names[level], deepest ? entry : firstFreeEntry);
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
        if (blocks == 0 || blocks > 0xFFFF) {
            throw std::invalid_argument("a file has 1 to 65,535 blocks: " + file.name);
        }
        const std::vector<Run> runs = allocate(blocks, placement);
        claim(runs);
        std::size_t offset = 0;
        for (const Run& run : runs) {
            extents_[run.start] = Extent{run.count, file.bytes, offset};
            offset += std::size_t{run.count} * blockSize;
        }
        EntryFields fields{file.type,          name,      blocks,        runs.front().count,
                           runs.front().start, file.part, file.multiSize};
        putEntry(directory, index, fields);
        countNewFile(directory);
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
        return be24(&fat_[fatEntryOffset(block)]);
    }
    // Sets any value a damaged disk may hold: free, bad, a block past the end, a loop.
    void setFatEntry(std::uint32_t block, std::uint32_t value) {
        checkBlock(block);
        if (value >= blockLimit) {
            throw std::invalid_argument("a FAT entry holds 3 bytes");
        }
        setFat(block, value);
    }
    // Blocks whose FAT entry is 0, as the OS block counts them.
    std::uint32_t freeBlocks() const { return freeCount_; }
    bool hasRoomFor(std::uint32_t blocks) const {
        return freeRuns_.firstFit(blocks, firstDataBlock()).has_value();
    }

    // Overwrites bytes from disk offset `offset` on, over whatever the disk renders there.
    void putBytes(std::size_t offset, const Bytes& bytes) {
        if (offset + bytes.size() > std::size_t{blocks_} * blockSize) {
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
        fillWithFormatPattern(out);
        if (block == idBlock) {
            renderIdBlock(out);
        } else if (block == osBlock) {
            renderOsBlock(out);
        } else if (block >= firstFatBlock && block < firstDataBlock()) {
            std::copy_n(&fat_[(block - firstFatBlock) * blockSize], blockSize, out);
        } else if (!renderDirectory(block, out)) {
            renderFileBlock(block, out);
        }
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
    static constexpr std::uint16_t heads = 2;
    std::uint16_t sectorsPerTrack() const { return blocks_ <= doubleDensityBlocks ? 10 : 20; }
    // 80 on both floppies; a larger disk gets as many tracks as its blocks fill, so that the
    // geometry multiplies out to its size where a 16-bit count allows.
    std::uint16_t tracks() const {
        const std::uint32_t perTrack = std::uint32_t{heads} * sectorsPerTrack();
        return static_cast<std::uint16_t>(
            std::min<std::uint32_t>((blocks_ + perTrack - 1) / perTrack, 0xFFFF));
    }

    using Entry = std::array<std::uint8_t, entrySize>;
    struct Directory {
        std::array<Entry, directoryEntries> entries{};
        std::uint32_t parent = 0;  // first block of the parent; 0 for the root
        int entryInParent = 0;
    };
    struct Extent {
        std::uint32_t count = 0;
        std::shared_ptr<const Bytes> bytes;
        std::size_t offset = 0;  // of the run's first block in the file
    };
    struct EntryFields {
        std::uint8_t type;
        std::string name;
        std::uint32_t size;
        std::uint32_t contiguous;
        std::uint32_t first;
        std::uint8_t part;
        std::uint16_t multiSize;
    };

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

    int findSubdirectory(std::uint32_t directory, const std::string& paddedName) const {
        const Directory& dir = directories_.at(directory);
        for (int i = 0; i < directoryEntries; ++i) {
            const Entry& entry = dir.entries[i];
            if (entry[1] == fileType::subdirectory &&
                std::string(entry.begin() + 2, entry.begin() + 14) == paddedName) {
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
            directory = be32(&directories_.at(directory).entries[index][18]);
        }
        return directory;
    }

    static void checkEntryIndex(int entry) {
        if (entry < 0 || entry >= directoryEntries) {
            throw std::out_of_range("directory entries are numbered 0 to 38");
        }
    }

    int chooseEntry(std::uint32_t directory, int entry) const {
        const Directory& dir = directories_.at(directory);
        if (entry == firstFreeEntry) {
            for (int i = 0; i < directoryEntries; ++i) {
                if (dir.entries[i][1] == fileType::free) {
                    return i;
                }
            }
            throw std::invalid_argument("the directory is full");
        }
        checkEntryIndex(entry);
        if (dir.entries[entry][1] != fileType::free) {
            throw std::invalid_argument("directory entry " + std::to_string(entry) + " is taken");
        }
        return entry;
    }

    void putEntry(std::uint32_t directory, int index, const EntryFields& fields) {
        if (fields.size > 0xFFFF || fields.contiguous > 0xFFFF) {
            throw std::invalid_argument("an entry's counts are 16-bit");
        }
        Entry& entry = directories_.at(directory).entries[index];
        entry.fill(0);
        entry[1] = fields.type;
        putText(&entry[2], paddedName(fields.name));
        putBe16(&entry[14], fields.size);
        putBe16(&entry[16], fields.contiguous);
        putBe32(&entry[18], fields.first);
        entry[22] = fields.part;
        putBe16(&entry[24], fields.multiSize);
    }

    // A subdirectory's entry in its parent counts the files it holds.
    void countNewFile(std::uint32_t directory) {
        if (directory == rootDirectoryBlock) {
            return;
        }
        const Directory& dir = directories_.at(directory);
        Entry& entry = directories_.at(dir.parent).entries[dir.entryInParent];
        putBe16(&entry[14], be16(&entry[14]) + 1);
    }

    std::string directoryName(std::uint32_t directory) const {
        if (directory == rootDirectoryBlock) {
            return "";
        }
        const Directory& dir = directories_.at(directory);
        const Entry& entry = directories_.at(dir.parent).entries[dir.entryInParent];
        return std::string(entry.begin() + 2, entry.begin() + 14);
    }

    // Entry 0 of the new directory links back to the parent: the start field names the parent's
    // directory, the contiguous field this directory's entry in it.
    FileRef createSubdirectory(std::uint32_t parent, const std::string& name, int entry) {
        const int index = chooseEntry(parent, entry);
        const std::vector<Run> runs = allocate(directoryBlocks, {});
        claim(runs);
        const std::uint32_t start = runs.front().start;
        putEntry(parent, index, {fileType::subdirectory, name, 0, directoryBlocks, start, 0, 0});
        countNewFile(parent);
        directories_[start] = Directory{{}, parent, index};
        putEntry(start, 0,
                 {fileType::parentLink, directoryName(parent), 0, static_cast<std::uint32_t>(index),
                  parent, 0, 0});
        return {parent, index, runs};
    }

    bool isFreeRun(Run run) const {
        if (run.count == 0 || run.start < firstDataBlock() || run.start > blocks_ - run.count) {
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
        const std::optional<std::uint32_t> start = freeRuns_.firstFit(count, from);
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

    // Every block of the file points to the next, the last one ends the chain.
    void claim(const std::vector<Run>& runs) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const Run run = runs[i];
            for (std::uint32_t b = run.start; b + 1 < run.start + run.count; ++b) {
                setFat(b, b + 1);
            }
            setFat(run.start + run.count - 1,
                   i + 1 < runs.size() ? runs[i + 1].start : fatEndOfFile);
        }
    }

    static std::size_t fatEntryOffset(std::uint32_t block) {
        return std::size_t{block / fatEntriesPerBlock} * blockSize +
               std::size_t{block % fatEntriesPerBlock} * fatEntrySize;
    }
    // The one place the FAT changes, so that the free runs and the count follow it.
    void setFat(std::uint32_t block, std::uint32_t value) {
        std::uint8_t* entry = &fat_[fatEntryOffset(block)];
        const bool wasFree = be24(entry) == fatFree;
        putBe24(entry, value);
        if (wasFree && value != fatFree) {
            --freeCount_;
        } else if (!wasFree && value == fatFree) {
            ++freeCount_;
        }
        if (block >= firstDataBlock()) {
            if (value == fatFree) {
                freeRuns_.markFree(block);
            } else {
                freeRuns_.markUsed(block);
            }
        }
    }
    void checkBlock(std::uint32_t block) const {
        if (block >= blocks_) {
            throw std::out_of_range("block " + std::to_string(block) + " is past the disk");
        }
    }

    void renderIdBlock(std::uint8_t* out) const {
        std::fill_n(out, blockSize, 0);
        out[1] = 0x80;  // removable medium
        out[2] = 0x01;
        putBe16(out + 4, sectorsPerTrack());
        putBe16(out + 6, heads);
        putBe16(out + 8, tracks());
        putBe32(out + 10, blockSize);
        putBe32(out + 14, blocks_);
        if (!label_.empty()) {
            out[30] = 0xFF;
            putText(out + 31, label_ + std::string(7 - label_.size(), ' '));
        }
        putText(out + 38, "ID");
    }

    void renderOsBlock(std::uint8_t* out) const {
        std::fill_n(out, blockSize, 0);
        putBe32(out, freeBlocks());
        putText(out + 28, "OS");
    }

    bool renderDirectory(std::uint32_t block, std::uint8_t* out) const {
        auto found = directories_.upper_bound(block);
        if (found == directories_.begin()) {
            return false;
        }
        --found;
        if (block - found->first >= directoryBlocks) {
            return false;
        }
        std::array<std::uint8_t, directoryBlocks * blockSize> whole{};
        for (int i = 0; i < directoryEntries; ++i) {
            std::copy(found->second.entries[i].begin(), found->second.entries[i].end(),
                      whole.begin() + static_cast<std::ptrdiff_t>(entrySize * i));
        }
        putText(&whole[1022], "DR");
        std::copy_n(whole.begin() + static_cast<std::ptrdiff_t>((block - found->first) * blockSize),
                    blockSize, out);
        return true;
    }

    // A file's last block is filled up with zeros behind its bytes.
    void renderFileBlock(std::uint32_t block, std::uint8_t* out) const {
        auto found = extents_.upper_bound(block);
        if (found == extents_.begin()) {
            return;
        }
        --found;
        if (block - found->first >= found->second.count) {
            return;
        }
        const Extent& extent = found->second;
        const std::size_t from = extent.offset + std::size_t{block - found->first} * blockSize;
        std::fill_n(out, blockSize, 0);
        if (from < extent.bytes->size()) {
            const std::size_t length = std::min(blockSize, extent.bytes->size() - from);
            std::copy_n(extent.bytes->begin() + static_cast<std::ptrdiff_t>(from), length, out);
        }
    }

    std::uint32_t blocks_;
    std::uint32_t fatBlocks_;
    Bytes fat_;  // the FAT blocks as they are written, "FB" and all
    std::map<std::uint32_t, Directory> directories_;  // by first block; the root at 3
    std::map<std::uint32_t, Extent> extents_;         // by first block of each run
    std::map<std::uint32_t, std::vector<std::pair<std::size_t, Bytes>>> patches_;
    FreeRuns freeRuns_;  // of the data area
    std::uint32_t freeCount_;
    std::string label_;
};

}  // namespace wavecopy::ensoniq
