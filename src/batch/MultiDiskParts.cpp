/*
 * Puts an instrument saved over several disks back together. The first join() scans the images and
 * notes the root entries with part number 2 or above; later calls use those notes. Each further
 * part needed is found by number, type and name, read from its reopened image and appended.
 */
#include "batch/MultiDiskParts.h"

#include <algorithm>

#include "console/RuntimeError.h"
#include "disk/DiskLayout.h"
#include "dos/FileSystem.h"
#include "dos/HostPaths.h"

namespace wavecopy {

namespace {

constexpr std::size_t totalBlocksOffset = 40;

}  // namespace

void MultiDiskParts::index() {
    // Even an empty list counts as indexed, so images without parts are not scanned again at the
    // next join().
    parts_.emplace();
    for (std::size_t image = 0; image < images_.size(); ++image) {
        // An image that cannot be read is told of where the run comes to it.
        try {
            const std::unique_ptr<dos::ReadableFile> file = paths_.openImage(images_[image]);
            std::string damage;
            const std::unique_ptr<disk::EnsoniqDisk> found = disk::EnsoniqDisk::find(*file, damage);
            if (!found) {
                continue;
            }
            for (const disk::DiskFile& instrument : found->instruments()) {
                // Part 1 comes from the caller of join(), so only the later parts are noted.
                if (instrument.part >= 2 && instrument.folder.empty()) {
                    parts_->push_back({image, instrument});
                }
            }
        } catch (const RuntimeError&) {
            continue;
        }
    }
}

std::vector<unsigned char> MultiDiskParts::readPart(const Part& part) {
    const std::unique_ptr<dos::ReadableFile> file = paths_.openImage(images_[part.image]);
    std::string damage;
    const std::unique_ptr<disk::EnsoniqDisk> found = disk::EnsoniqDisk::find(*file, damage);
    if (!found) {
        return {};
    }
    return found->readFile(found->chainOf(part.file));
}

std::optional<std::vector<unsigned char>> MultiDiskParts::join(
    const disk::DiskFile& first, std::vector<unsigned char> firstPart) {
    if (!parts_) {
        index();
    }
    // The high byte comes first: bytes 1 and 144 give 1 * 256 + 144 = 400 blocks. A first part
    // under 42 bytes has no size to read, and the 0 sends it back unchanged.
    const std::size_t totalBlocks =
        firstPart.size() > totalBlocksOffset + 1
            ? std::size_t{firstPart[totalBlocksOffset]} << 8 | firstPart[totalBlocksOffset + 1]
            : 0;
    std::vector<unsigned char> joined = std::move(firstPart);
    for (int part = 2; joined.size() < totalBlocks * disk::blockSize; ++part) {
        // Among duplicates the image named earliest wins, as parts_ keeps the order of images_.
        const auto found = std::find_if(parts_->begin(), parts_->end(), [&](const Part& candidate) {
            return candidate.file.part == part && candidate.file.type == first.type &&
                   candidate.file.name == first.name;
        });
        if (found == parts_->end()) {
            return std::nullopt;
        }
        const std::vector<unsigned char> bytes = readPart(*found);
        if (bytes.empty()) {
            return std::nullopt;
        }
        joined.insert(joined.end(), bytes.begin(), bytes.end());
    }
    return joined;
}

}  // namespace wavecopy
