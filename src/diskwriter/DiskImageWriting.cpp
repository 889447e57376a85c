#include "diskwriter/DiskImageWriting.h"

#include <algorithm>
#include <vector>

#include "disk/DiskLayout.h"
#include "diskwriter/NewDisk.h"
#include "dos/FileSystem.h"

namespace wavecopy::diskwriter {

namespace {

// 64 KiB to the host at a time.
constexpr std::uint32_t blocksPerWrite = 128;

}  // namespace

void writePlainImage(const NewDisk& disk, dos::WritableFile& file) {
    std::vector<unsigned char> buffer(std::size_t{blocksPerWrite} * disk::blockSize);
    for (std::uint32_t block = 0; block < disk.blockCount(); block += blocksPerWrite) {
        const std::uint32_t count = std::min(blocksPerWrite, disk.blockCount() - block);
        for (std::uint32_t i = 0; i < count; ++i) {
            disk.render(block + i, &buffer[std::size_t{i} * disk::blockSize]);
        }
        file.write(buffer.data(), std::size_t{count} * disk::blockSize);
    }
}

}  // namespace wavecopy::diskwriter
