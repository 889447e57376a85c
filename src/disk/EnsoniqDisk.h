#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "console/Text.h"
#include "disk/BlockDevice.h"
#include "disk/FileAllocationTable.h"
#include "disk/FileChain.h"

namespace wavecopy::dos {
class ReadableFile;
}

namespace wavecopy::disk {

struct LoneFile;

// A file as a directory of the disk lists it.
struct DiskFile {
    std::vector<Text> folder;  // the names of the subdirectories it lies in, outermost first
    int entry = 0;             // its place in its directory, 0 to 38
    // The instrument's number in the menus: its entry number (1 to 39) in the root directory,
    // 40 on for the instruments of subdirectories in the order of a depth-first walk.
    int number = 0;
    // Its number among the files of every kind, counted as the instruments are: its entry number
    // in the root directory, 40 on in subdirectories.
    int fileNumber = 0;
    std::uint8_t type = 0;
    Text name;  // 12 bytes as stored
    std::uint16_t sizeBlocks = 0;
    std::uint16_t contiguousBlocks = 0;
    std::uint32_t firstBlock = 0;
    std::uint8_t part = 0;  // of a file saved over several disks; 0 for a whole file
    // The number of an instrument before it whose chain starts at the same block, 0 for none:
    // two files never share blocks on a sound disk, so one of the two entries is damaged.
    int sharesChainOf = 0;
};

// A disk as the sampler formatted it, found inside an image by its signatures: "ID" in block 1,
// "OS" in block 2, "DR" closing the root directory, "FB" closing the first FAT block. A container
// of one file of a disk (an EFE file) is read as a disk whose root directory holds that file
// alone, in its first entry.
class EnsoniqDisk {
  public:
    // The disk in `image` (which must outlive it), or nothing when the image holds none. A
    // container that cannot hold a disk sets `containerDamage` and holds none.
    static std::unique_ptr<EnsoniqDisk> find(dos::ReadableFile& image,
                                             std::string& containerDamage);

    std::uint32_t blockCount() const { return blockCount_; }
    // The blocks from block 0 on that the image holds: fewer than blockCount() where it is cut
    // short, and then every file and directory that needs a later block ends before it.
    std::uint32_t blocksHeld() const;
    // "the image ends after 390 of its 1,600 blocks"; empty where the image holds the whole disk.
    std::string cutShortText() const;
    // The directories whose blocks lie past the end of a cut-short image, outermost name first
    // ({} for the root directory): their instruments are not listed.
    const std::vector<std::vector<Text>>& foldersPastImageEnd() const {
        return foldersPastImageEnd_;
    }
    // Every instrument in every directory, in the order of their numbers.
    const std::vector<DiskFile>& instruments() const { return instruments_; }
    // Every file of every kind in every directory (the subdirectories and their links to their
    // parents aside), in the order of their file numbers; a container of one file holds that
    // file, whatever its kind.
    const std::vector<DiskFile>& files() const { return files_; }
    // Why a container of one file offers no instrument: its file is of another kind ("an EFE
    // file of a song, not an instrument"). Empty for every disk.
    const std::string& refusal() const { return refusal_; }

    // The file's chain, no longer than its size: the directory entry's, or where that is 0 the
    // contiguous count, or the instrument's own (its bytes 40-41, else its bytes 0-3); on a
    // cut-short image, no further than the blocks before its end.
    FileChain chainOf(const DiskFile& file);
    // The file's bytes through its chain, read at once.
    std::vector<unsigned char> readFile(const FileChain& chain) const;
    // The file's bytes through its chain, read a block at a time as they are asked for. The disk
    // must outlive it.
    std::unique_ptr<dos::ReadableFile> openFile(const FileChain& chain) const;

  private:
    EnsoniqDisk(BlockDevice device, std::uint32_t blockCount);
    static std::unique_ptr<EnsoniqDisk> holding(BlockDevice device, const LoneFile& file);
    // The first blocks of the directories walked, so that none is walked twice.
    using VisitedFolders = std::unordered_set<std::uint32_t>;

    void readDirectory(const std::vector<std::uint32_t>& blocks, const std::vector<Text>& folder,
                       VisitedFolders& visited, int& nextFolderNumber);
    // Takes in the 39 entries of a directory's two blocks, following its subdirectories.
    void listEntries(const unsigned char* directory, const std::vector<Text>& folder,
                     VisitedFolders& visited, int& nextFolderNumber);
    void markSharedChains();
    // The size an instrument's first block gives it, in blocks; 0 when it gives none.
    std::uint32_t instrumentBlocks(const DiskFile& file) const;

    BlockDevice device_;
    std::uint32_t blockCount_;
    FileAllocationTable fat_;
    BlockMarks marks_;
    std::vector<DiskFile> instruments_;
    std::vector<DiskFile> files_;
    int nextFolderFileNumber_ = directoryEntries + 1;
    std::vector<std::vector<Text>> foldersPastImageEnd_;
    // A container of one file: its blocks, which no FAT links.
    std::optional<FileChain> loneChain_;
    std::string refusal_;
};

}  // namespace wavecopy::disk
