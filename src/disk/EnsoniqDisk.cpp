#include "disk/EnsoniqDisk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "disk/BigEndian.h"
#include "disk/ChainedFile.h"
#include "disk/ContainerReading.h"
#include "disk/CutShortImage.h"
#include "disk/DiskLayout.h"

namespace wavecopy::disk {

namespace {

constexpr std::uint32_t systemBlocks = firstFatBlock;  // blocks 1 to 5
constexpr std::size_t instrumentBlocksOffset = 40;

bool markAt(const unsigned char* block, std::size_t offset, const char* mark) {
    return std::memcmp(block + offset, mark, 2) == 0;
}

}  // namespace

// The FAT is given this object's own device_, not the parameter, and keeps a reference to it, so
// the object must stay where it was built.
EnsoniqDisk::EnsoniqDisk(BlockDevice device, std::uint32_t blockCount)
    : device_(std::move(device)), blockCount_(blockCount), fat_(device_), marks_(blockCount) {}

std::unique_ptr<EnsoniqDisk> EnsoniqDisk::find(dos::ReadableFile& image,
                                               std::string& containerDamage) {
    ContainerReading container = readContainer(image);
    if (!container.damage.empty()) {
        containerDamage = container.damage;
        return nullptr;
    }
    BlockDevice device(image, std::move(container.map));
    if (container.loneFile) {
        return holding(std::move(device), *container.loneFile);
    }
    // Blocks 1 to 5 at once: the ID and OS blocks, the root directory and the first FAT block.
    std::array<unsigned char, systemBlocks * blockSize> system{};
    device.read(idBlock, systemBlocks, system.data());
    const auto block = [&system](std::uint32_t number) {
        return system.data() + (number - idBlock) * blockSize;
    };
    // An image cut short inside its first blocks keeps the signatures it holds: the ID block's
    // at least, which gives the disk's size.
    const auto markHolds = [&device, &block](std::uint32_t number, std::size_t offset,
                                             const char* mark) {
        return device.holds(number) ? markAt(block(number), offset, mark) : number != idBlock;
    };
    if (!markHolds(idBlock, idMarkOffset, "ID") || !markHolds(osBlock, osMarkOffset, "OS") ||
        !markHolds(rootDirectoryBlock + 1, closingMarkOffset, "DR") ||
        !markHolds(firstFatBlock, closingMarkOffset, "FB")) {
        return nullptr;
    }
    const std::uint32_t blocks = bigEndian32(block(idBlock) + idBlockCountOffset);
    if (blocks <= firstDataBlock(blocks) || blocks > largestDisk) {
        containerDamage = "its ID block gives a disk of " + std::to_string(blocks) + " blocks";
        return nullptr;
    }

    std::unique_ptr<EnsoniqDisk> disk(new EnsoniqDisk(std::move(device), blocks));
    const BlockDevice& held = disk->device_;
    if (!held.holds(rootDirectoryBlock) || !held.holds(rootDirectoryBlock + 1) ||
        !held.holds(firstFatBlock)) {
        disk->foldersPastImageEnd_.emplace_back();
        return disk;
    }
    disk->fat_.hold(firstFatBlock, block(firstFatBlock));
    VisitedFolders visited{rootDirectoryBlock};
    int nextFolderNumber = directoryEntries + 1;
    disk->listEntries(block(rootDirectoryBlock), {}, visited, nextFolderNumber);
    std::stable_sort(disk->instruments_.begin(), disk->instruments_.end(),
                     [](const DiskFile& a, const DiskFile& b) { return a.number < b.number; });
    std::stable_sort(
        disk->files_.begin(), disk->files_.end(),
        [](const DiskFile& a, const DiskFile& b) { return a.fileNumber < b.fileNumber; });
    disk->markSharedChains();
    return disk;
}

std::uint32_t EnsoniqDisk::blocksHeld() const {
    return std::min(device_.firstMissingBlock(), blockCount_);
}

std::string EnsoniqDisk::cutShortText() const {
    return blocksHeld() < blockCount_ ? imageEndText(blocksHeld(), blockCount_) : std::string{};
}

std::unique_ptr<EnsoniqDisk> EnsoniqDisk::holding(BlockDevice device, const LoneFile& lone) {
    std::unique_ptr<EnsoniqDisk> disk(new EnsoniqDisk(std::move(device), lone.blocks));
    FileChain chain;
    chain.blocks.resize(lone.blocks);
    for (std::uint32_t block = 0; block < lone.blocks; ++block) {
        chain.blocks[block] = block;
    }
    chain.damage = lone.damage;
    disk->loneChain_ = std::move(chain);
    disk->refusal_ = lone.refusal;
    DiskFile file;
    file.number = lone.refusal.empty() ? 1 : 0;
    file.fileNumber = 1;
    file.type = lone.type;
    file.name = lone.name;
    file.sizeBlocks = lone.sizeBlocks;
    file.contiguousBlocks = lone.contiguousBlocks;
    file.firstBlock = lone.startBlock;
    file.part = lone.part;
    disk->files_.push_back(file);
    if (lone.refusal.empty()) {
        disk->instruments_.push_back(std::move(file));
    }
    return disk;
}

// The parts of a file saved over several disks each start a chain of their own, on their own disk.
void EnsoniqDisk::markSharedChains() {
    std::unordered_map<std::uint32_t, int> firstOwner;
    for (DiskFile& file : instruments_) {
        const auto [owner, isFirst] = firstOwner.emplace(file.firstBlock, file.number);
        if (!isFirst) {
            file.sharesChainOf = owner->second;
        }
    }
}

void EnsoniqDisk::readDirectory(const std::vector<std::uint32_t>& blocks,
                                const std::vector<Text>& folder, VisitedFolders& visited,
                                int& nextFolderNumber) {
    std::array<unsigned char, directoryBlocks * blockSize> bytes{};
    for (std::size_t i = 0; i < std::min(blocks.size(), directoryBlocks); ++i) {
        device_.read(blocks[i], bytes.data() + i * blockSize);
    }
    listEntries(bytes.data(), folder, visited, nextFolderNumber);
}

void EnsoniqDisk::listEntries(const unsigned char* directory, const std::vector<Text>& folder,
                              VisitedFolders& visited, int& nextFolderNumber) {
    for (int index = 0; index < directoryEntries; ++index) {
        const unsigned char* entry = directory + index * directoryEntrySize;
        DiskFile file;
        file.folder = folder;
        file.entry = index;
        file.type = entry[entryTypeOffset];
        file.name = Text(reinterpret_cast<const char*>(entry + entryNameOffset), entryNameBytes);
        file.sizeBlocks = bigEndian16(entry + entrySizeOffset);
        file.contiguousBlocks = bigEndian16(entry + entryContiguousOffset);
        file.firstBlock = bigEndian32(entry + entryFirstBlockOffset);
        file.part = entry[entryPartOffset];

        if (isFileEntryType(file.type)) {
            file.fileNumber = folder.empty() ? index + 1 : nextFolderFileNumber_++;
        }
        if (file.type == typeInstrument) {
            file.number = folder.empty() ? index + 1 : nextFolderNumber++;
            files_.push_back(file);
            instruments_.push_back(std::move(file));
        } else if (file.fileNumber != 0) {
            files_.push_back(std::move(file));
        } else if (file.type == typeSubdirectory) {
            // A folder met before, or nested past any real disk's depth, is a damaged disk's loop.
            if (folder.size() >= static_cast<std::size_t>(deepestFolder) ||
                !visited.insert(file.firstBlock).second) {
                continue;
            }
            FileChain chain =
                followChain(fat_, marks_, file.firstBlock, directoryBlocks, blockCount_);
            endChainAtImageEnd(chain, device_, directoryBlocks);
            std::vector<Text> inner = folder;
            inner.push_back(file.name);
            if (chain.pastImageEnd) {
                foldersPastImageEnd_.push_back(std::move(inner));
                continue;
            }
            readDirectory(chain.blocks, inner, visited, nextFolderNumber);
        }
    }
}

FileChain EnsoniqDisk::chainOf(const DiskFile& file) {
    if (loneChain_) {
        return *loneChain_;
    }
    // A size of 0 leaves the length to the contiguous count, as the sampler's own tools read it.
    std::uint32_t expected = file.sizeBlocks != 0 ? file.sizeBlocks : file.contiguousBlocks;
    if (expected == 0) {
        expected = instrumentBlocks(file);
    }
    FileChain chain = followChain(fat_, marks_, file.firstBlock, expected, blockCount_);
    endChainAtImageEnd(chain, device_, expected);
    return chain;
}

// Bytes 40-41 count the whole instrument's blocks, over all its disks; bytes 0-3 its bytes, as a
// packed size (bits 4-11 in byte 0, 16-23 in byte 2, 12-15 in the high nibble of byte 3). A later
// part of a file saved over several disks starts with no header.
std::uint32_t EnsoniqDisk::instrumentBlocks(const DiskFile& file) const {
    if (file.type != typeInstrument || file.part > 1 ||
        file.firstBlock < firstDataBlock(blockCount_) || file.firstBlock >= blockCount_ ||
        !device_.holds(file.firstBlock)) {
        return 0;
    }
    std::array<unsigned char, blockSize> first{};
    device_.read(file.firstBlock, first.data());
    const std::uint32_t blocks = bigEndian16(first.data() + instrumentBlocksOffset);
    if (blocks != 0) {
        return blocks;
    }
    const std::uint32_t bytes =
        std::uint32_t{first[2]} << 16 | (first[3] & 0xF0u) << 8 | std::uint32_t{first[0]} << 4;
    return static_cast<std::uint32_t>((bytes + blockSize - 1) / blockSize);
}

std::vector<unsigned char> EnsoniqDisk::readFile(const FileChain& chain) const {
    std::vector<unsigned char> bytes(chain.blocks.size() * blockSize);
    for (std::size_t i = 0; i < chain.blocks.size(); ++i) {
        device_.read(chain.blocks[i], bytes.data() + i * blockSize);
    }
    return bytes;
}

std::unique_ptr<dos::ReadableFile> EnsoniqDisk::openFile(const FileChain& chain) const {
    // The new file gets its own copy of the block list, so the chain may go; only device_ is still
    // referred to.
    return std::make_unique<ChainedFile>(device_, chain.blocks);
}

}  // namespace wavecopy::disk
