#include "batch/MultiDiskParts.h"

#include <algorithm>
#include <functional>

#include "console/RuntimeError.h"
#include "disk/DiskLayout.h"
#include "dos/FileSystem.h"
#include "dos/HostPaths.h"

namespace wavecopy {

namespace {

constexpr std::size_t totalBlocksOffset = 40;
constexpr std::size_t largestFileBytes = std::size_t{disk::largestFileBlocks} * disk::blockSize;

// The instrument's size in blocks as its first part's bytes 40 and 41 hold it; 0 where they are
// not there.
std::size_t totalBlocksOf(const std::vector<unsigned char>& firstPart) {
    return firstPart.size() > totalBlocksOffset + 1
               ? std::size_t{firstPart[totalBlocksOffset]} << 8 | firstPart[totalBlocksOffset + 1]
               : 0;
}

}  // namespace

void MultiDiskParts::index() {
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
                if (instrument.part >= 1 && instrument.folder.empty()) {
                    parts_->push_back({image, instrument});
                }
            }
        } catch (const RuntimeError&) {
            continue;
        }
    }
}

const MultiDiskParts::Part* MultiDiskParts::find(const disk::DiskFile& of, int part) const {
    const auto found = std::find_if(parts_->begin(), parts_->end(), [&](const Part& candidate) {
        return candidate.file.part == part && candidate.file.type == of.type &&
               candidate.file.name == of.name;
    });
    return found == parts_->end() ? nullptr : &*found;
}

disk::FileChain MultiDiskParts::followPart(
    const Part& part,
    const std::function<void(disk::EnsoniqDisk&, const disk::FileChain&)>& readFrom) {
    const std::unique_ptr<dos::ReadableFile> file = paths_.openImage(images_[part.image]);
    std::string damage;
    const std::unique_ptr<disk::EnsoniqDisk> found = disk::EnsoniqDisk::find(*file, damage);
    if (!found) {
        return {{}, "its image holds no disk now"};
    }
    disk::FileChain chain = found->chainOf(part.file);
    if (readFrom) {
        readFrom(*found, chain);
    }
    return chain;
}

// Appends the part's bytes, as far as its chain goes.
disk::FileChain MultiDiskParts::readPart(const Part& part, std::vector<unsigned char>& into) {
    return followPart(part, [&into](disk::EnsoniqDisk& disk, const disk::FileChain& chain) {
        const std::vector<unsigned char> bytes = disk.readFile(chain);
        into.insert(into.end(), bytes.begin(), bytes.end());
    });
}

void MultiDiskParts::followLaterParts(const disk::DiskFile& first, std::size_t firstBytes,
                                      std::size_t totalBlocks, Joined& joined,
                                      const std::function<disk::FileChain(const Part&)>& take) {
    // A size no larger than the first part is damaged; the parts found then say how far it goes.
    const bool sizeKnown = totalBlocks * disk::blockSize > firstBytes;
    std::size_t held = firstBytes;
    for (int part = 2;
         held < largestFileBytes && (!sizeKnown || held < totalBlocks * disk::blockSize); ++part) {
        const Part* found = find(first, part);
        if (found == nullptr) {
            if (sizeKnown || part == 2) {
                joined.missingPart = part;
            }
            break;
        }
        const disk::FileChain chain = take(*found);
        held += chain.blocks.size() * disk::blockSize;
        if (!chain.damage.empty()) {
            joined.damagedPart = DamagedPart{&images_[found->image], found->file, chain.damage};
            break;
        }
    }
}

MultiDiskParts::Joined MultiDiskParts::join(const disk::DiskFile& first,
                                            std::vector<unsigned char> firstPart) {
    if (!parts_) {
        index();
    }
    const std::size_t firstBytes = firstPart.size();
    Joined joined;
    joined.bytes = std::move(firstPart);
    followLaterParts(first, firstBytes, totalBlocksOf(joined.bytes), joined,
                     [this, &joined](const Part& part) { return readPart(part, joined.bytes); });
    joined.bytes.resize(std::min(joined.bytes.size(), largestFileBytes));
    return joined;
}

bool MultiDiskParts::joinsWhole(const disk::DiskFile& later) {
    if (!parts_) {
        index();
    }
    const Part* first = find(later, 1);
    if (first == nullptr) {
        return false;
    }
    // Of the first part only the block with the instrument's size is read.
    std::vector<unsigned char> head;
    const disk::FileChain firstChain =
        followPart(*first, [&head](disk::EnsoniqDisk& disk, const disk::FileChain& chain) {
            if (chain.damage.empty() && !chain.blocks.empty()) {
                head = disk.readFile({{chain.blocks.front()}, {}, false});
            }
        });
    if (!firstChain.damage.empty()) {
        return false;
    }
    Joined joined;
    followLaterParts(first->file, firstChain.blocks.size() * disk::blockSize, totalBlocksOf(head),
                     joined, [this](const Part& part) { return followPart(part, nullptr); });
    return joined.missingPart == 0 && !joined.damagedPart;
}

MultiDiskParts::Known MultiDiskParts::knownParts(const disk::DiskFile& later) {
    if (!parts_) {
        index();
    }
    Known known;
    for (const Part& part : *parts_) {
        if (part.file.type == later.type && part.file.name == later.name) {
            known.firstPart = known.firstPart || part.file.part == 1;
            known.highestPart = std::max<int>(known.highestPart, part.file.part);
        }
    }
    return known;
}

}  // namespace wavecopy
