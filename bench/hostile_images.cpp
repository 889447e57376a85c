// Writes two sparse real-disk images whose chains claim far more than any file holds, for
// bench/memory:
//
//   hostile_images DIR
//
// DIR/BOMB.IMG: a disk of 4,600,000 blocks (2.3 GB, nearly all of it a hole) whose one
// instrument has no size in its entry or its own bytes and a chain of 4,500,000 blocks.
// DIR/SHARED.IMG: a CD-ROM-sized disk of 1,331,200 blocks whose instrument, of no size either,
// chains through 1,300,000 blocks, and whose 38 folders hold 1,444 more entries naming that chain.
// Only the system blocks, the FAT and the directories are written.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../tools/EnsoniqDiskWriter.h"

namespace {

namespace ensoniq = wavecopy::ensoniq;
using Bytes = std::vector<unsigned char>;

bool writeSparse(const ensoniq::Disk& disk, const std::string& path, std::uint32_t writtenBlocks) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (std::uint32_t block = 0; block < writtenBlocks; ++block) {
            const ensoniq::Disk::Block bytes = disk.block(block);
            out.write(reinterpret_cast<const char*>(bytes.data()), ensoniq::blockSize);
        }
        if (!out) {
            return false;
        }
    }
    return ::truncate(path.c_str(), off_t{disk.blockCount()} * ensoniq::blockSize) == 0;
}

// A one-block instrument whose entry gives no size, chained on through `chainBlocks` blocks.
ensoniq::FileRef unsizedChain(ensoniq::Disk& disk, std::uint32_t chainBlocks) {
    const ensoniq::FileRef file =
        disk.addFile("/", ensoniq::DiskFile::of(ensoniq::fileType::instrument, "CLAIMS", Bytes(1)));
    disk.putBytes(ensoniq::Disk::entryOffset(file) + 14, Bytes(4, 0));
    for (std::uint32_t block = file.firstBlock(); block < file.firstBlock() + chainBlocks;
         ++block) {
        disk.setFatEntry(block, block + 1);
    }
    disk.setFatEntry(file.firstBlock() + chainBlocks, ensoniq::fatEndOfFile);
    return file;
}

bool bomb(const std::string& path) {
    ensoniq::Disk disk(4600000);
    unsizedChain(disk, 4500000);
    return writeSparse(disk, path, disk.firstDataBlock());
}

bool shared(const std::string& path) {
    ensoniq::Disk disk(1331200);
    std::vector<ensoniq::FileRef> folders;
    for (int folder = 0; folder < 38; ++folder) {
        folders.push_back(disk.addDirectory("/F" + std::to_string(folder) + "/"));
    }
    const ensoniq::FileRef file = unsizedChain(disk, 1300000);
    const std::size_t at = ensoniq::Disk::entryOffset(file);
    const ensoniq::Disk::Block block = disk.block(static_cast<std::uint32_t>(at / 512));
    const Bytes entry(block.begin() + at % 512, block.begin() + at % 512 + 26);
    for (const ensoniq::FileRef& folder : folders) {
        for (std::size_t index = 1; index < 39; ++index) {
            disk.putBytes(std::size_t{folder.firstBlock()} * 512 + 26 * index, entry);
        }
    }
    return writeSparse(disk, path, file.firstBlock() + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: hostile_images DIR\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    if (!bomb(folder + "/BOMB.IMG") || !shared(folder + "/SHARED.IMG")) {
        std::fputs("hostile_images: cannot write the images\n", stderr);
        return 1;
    }
    return 0;
}
