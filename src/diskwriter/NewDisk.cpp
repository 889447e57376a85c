#include "diskwriter/NewDisk.h"

#include <algorithm>

#include "disk/BigEndian.h"
#include "diskwriter/DiskGeometry.h"

namespace wavecopy::diskwriter {

namespace {

using disk::blockSize;

// ID block: removable medium, standard version 1, then the geometry, the block size and count.
constexpr std::uint8_t removableMedium = 0x80;
constexpr std::uint8_t standardVersion = 0x01;
constexpr std::size_t labelFlagOffset = 30;
constexpr std::size_t labelOffset = 31;
constexpr std::size_t labelLength = 7;
// Entry bytes 24-25, the "multi size" of a file saved over several disks, kept as it is given.
constexpr std::size_t multiSizeOffset = 24;
// "DR" closes a directory's last block.
constexpr std::size_t directoryMarkOffset =
    (disk::directoryBlocks - 1) * blockSize + disk::closingMarkOffset;

void putBe16(unsigned char* at, std::uint32_t value) {
    at[0] = static_cast<unsigned char>(value >> 8);
    at[1] = static_cast<unsigned char>(value);
}
void putBe24(unsigned char* at, std::uint32_t value) {
    at[0] = static_cast<unsigned char>(value >> 16);
    putBe16(at + 1, value);
}
void putBe32(unsigned char* at, std::uint32_t value) {
    putBe16(at, value >> 16);
    putBe16(at + 2, value);
}
void putText(unsigned char* at, const std::string& text) {
    std::copy(text.begin(), text.end(), at);
}
std::string padded(const std::string& name, std::size_t length) {
    std::string text = name.substr(0, length);
    text.resize(length, ' ');
    return text;
}

std::size_t fatEntryOffset(std::uint32_t block) {
    return std::size_t{block / disk::fatEntriesPerBlock} * blockSize +
           std::size_t{block % disk::fatEntriesPerBlock} * disk::fatEntrySize;
}

void fillWithFormatPattern(unsigned char* block) {
    for (std::size_t i = 0; i < blockSize; i += 2) {
        block[i] = disk::formatPattern[0];
        block[i + 1] = disk::formatPattern[1];
    }
}

}  // namespace

NewDisk::NewDisk(std::uint32_t blocks)
    : blocks_(blocks),
      fat_(std::size_t{disk::fatBlocksFor(blocks)} * blockSize, 0),
      freeRuns_(disk::firstDataBlock(blocks), blocks),
      freeCount_(blocks) {
    for (std::size_t at = disk::closingMarkOffset; at < fat_.size(); at += blockSize) {
        putText(&fat_[at], "FB");
    }
    // The system blocks are no file's, and no chain may run into them.
    for (std::uint32_t b = 0; b < firstDataBlock(); ++b) {
        setFatEntry(b, disk::fatEndOfFile);
    }
    directories_[disk::rootDirectoryBlock] = Directory{};
}

std::uint32_t NewDisk::fatEntry(std::uint32_t block) const {
    return disk::bigEndian24(&fat_[fatEntryOffset(block)]);
}

void NewDisk::setFatEntry(std::uint32_t block, std::uint32_t value) {
    unsigned char* entry = &fat_[fatEntryOffset(block)];
    const bool wasFree = disk::bigEndian24(entry) == disk::fatFree;
    putBe24(entry, value);
    if (wasFree && value != disk::fatFree) {
        --freeCount_;
    } else if (!wasFree && value == disk::fatFree) {
        ++freeCount_;
    }
    if (block >= firstDataBlock()) {
        if (value == disk::fatFree) {
            freeRuns_.markFree(block);
        } else {
            freeRuns_.markUsed(block);
        }
    }
}

void NewDisk::putEntry(std::uint32_t directory, int index, const EntryFields& fields) {
    Entry& entry = directories_.at(directory).entries.at(static_cast<std::size_t>(index));
    entry.fill(0);
    entry[disk::entryTypeOffset] = fields.type;
    putText(&entry[disk::entryNameOffset], padded(fields.name, entryNameLength));
    putBe16(&entry[disk::entrySizeOffset], fields.size);
    putBe16(&entry[disk::entryContiguousOffset], fields.contiguous);
    putBe32(&entry[disk::entryFirstBlockOffset], fields.first);
    entry[disk::entryPartOffset] = fields.part;
    putBe16(&entry[multiSizeOffset], fields.multiSize);
}

void NewDisk::putFile(std::uint32_t directory, int index, const EntryFields& kindNameAndPart,
                      const std::vector<BlockRun>& runs,
                      std::shared_ptr<const FileContent> content) {
    EntryFields fields = kindNameAndPart;
    std::uint32_t total = 0;
    for (const BlockRun& run : runs) {
        extents_[run.start] = Extent{run.count, content, std::uint64_t{total} * blockSize};
        total += run.count;
    }
    fields.size = static_cast<std::uint16_t>(total);
    fields.contiguous = static_cast<std::uint16_t>(runs.front().count);
    fields.first = runs.front().start;
    chain(runs);
    putEntry(directory, index, fields);
    countNewFile(directory);
}

void NewDisk::putSubdirectory(std::uint32_t parent, int index, const std::string& name,
                              std::uint32_t start) {
    chain({{start, static_cast<std::uint32_t>(disk::directoryBlocks)}});
    putEntry(parent, index,
             {disk::typeSubdirectory, name, 0, static_cast<std::uint16_t>(disk::directoryBlocks),
              start, 0, 0});
    countNewFile(parent);
    std::string parentName;
    if (parent != disk::rootDirectoryBlock) {
        const Directory& above = directories_.at(parent);
        const Entry& own = directories_.at(above.parent).entries[above.entryInParent];
        parentName.assign(own.begin() + disk::entryNameOffset,
                          own.begin() + disk::entryNameOffset + entryNameLength);
    }
    directories_[start] = Directory{{}, parent, index};
    putEntry(
        start, 0,
        {disk::typeParentLink, parentName, 0, static_cast<std::uint16_t>(index), parent, 0, 0});
}

// Every block of a file points to the next, the last one ends the chain.
void NewDisk::chain(const std::vector<BlockRun>& runs) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const BlockRun run = runs[i];
        for (std::uint32_t b = run.start; b + 1 < run.start + run.count; ++b) {
            setFatEntry(b, b + 1);
        }
        setFatEntry(run.start + run.count - 1,
                    i + 1 < runs.size() ? runs[i + 1].start : disk::fatEndOfFile);
    }
}

// A subdirectory's entry in its parent counts the files it holds.
void NewDisk::countNewFile(std::uint32_t directory) {
    if (directory == disk::rootDirectoryBlock) {
        return;
    }
    const Directory& dir = directories_.at(directory);
    Entry& entry = directories_.at(dir.parent).entries[dir.entryInParent];
    putBe16(&entry[disk::entrySizeOffset], disk::bigEndian16(&entry[disk::entrySizeOffset]) + 1);
}

void NewDisk::render(std::uint32_t block, unsigned char* out) const {
    fillWithFormatPattern(out);
    if (block == disk::idBlock) {
        renderIdBlock(out);
    } else if (block == disk::osBlock) {
        renderOsBlock(out);
    } else if (block >= disk::firstFatBlock && block < firstDataBlock()) {
        std::copy_n(&fat_[(block - disk::firstFatBlock) * blockSize], blockSize, out);
    } else if (!renderDirectory(block, out)) {
        renderFileBlock(block, out);
    }
}

void NewDisk::renderIdBlock(unsigned char* out) const {
    std::fill_n(out, blockSize, 0);
    const DiskGeometry geometry = geometryFor(blocks_);
    out[1] = removableMedium;
    out[2] = standardVersion;
    putBe16(out + 4, geometry.sectorsPerTrack);
    putBe16(out + 6, geometry.heads);
    putBe16(out + 8, geometry.tracks);
    putBe32(out + 10, blockSize);
    putBe32(out + disk::idBlockCountOffset, blocks_);
    if (!label_.empty()) {
        out[labelFlagOffset] = 0xFF;
        putText(out + labelOffset, padded(label_, labelLength));
    }
    putText(out + disk::idMarkOffset, "ID");
}

void NewDisk::renderOsBlock(unsigned char* out) const {
    std::fill_n(out, blockSize, 0);
    putBe32(out, freeBlocks());
    putText(out + disk::osMarkOffset, "OS");
}

bool NewDisk::renderDirectory(std::uint32_t block, unsigned char* out) const {
    auto found = directories_.upper_bound(block);
    if (found == directories_.begin()) {
        return false;
    }
    --found;
    if (block - found->first >= disk::directoryBlocks) {
        return false;
    }
    std::array<unsigned char, disk::directoryBlocks * blockSize> whole{};
    for (std::size_t i = 0; i < found->second.entries.size(); ++i) {
        std::copy(found->second.entries[i].begin(), found->second.entries[i].end(),
                  whole.begin() + static_cast<std::ptrdiff_t>(disk::directoryEntrySize * i));
    }
    putText(&whole[directoryMarkOffset], "DR");
    std::copy_n(whole.begin() + static_cast<std::ptrdiff_t>((block - found->first) * blockSize),
                blockSize, out);
    return true;
}

bool NewDisk::renderFileBlock(std::uint32_t block, unsigned char* out) const {
    auto found = extents_.upper_bound(block);
    if (found == extents_.begin()) {
        return false;
    }
    --found;
    if (block - found->first >= found->second.count) {
        return false;
    }
    const Extent& extent = found->second;
    extent.content->copyOut(extent.offset + std::uint64_t{block - found->first} * blockSize, out,
                            blockSize);
    return true;
}

}  // namespace wavecopy::diskwriter
