#include "batch/MultiDiskParts.h"

#include <algorithm>

#include "console/RuntimeError.h"
#include "disk/DiskLayout.h"
#include "dos/FileSystem.h"
#include "dos/HostPaths.h"

namespace wavecopy {

namespace {

constexpr std::size_t totalBlocksOffset = 40;
constexpr std::size_t largestFileBytes = std::size_t{disk::largestFileBlocks} * disk::blockSize;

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

// Appends the part's bytes, as far as its chain goes.
disk::FileChain MultiDiskParts::readPart(const Part& part, std::vector<unsigned char>& into) {
    const std::unique_ptr<dos::ReadableFile> file = paths_.openImage(images_[part.image]);
    std::string damage;
    const std::unique_ptr<disk::EnsoniqDisk> found = disk::EnsoniqDisk::find(*file, damage);
    if (!found) {
        return {{}, "its image holds no disk now"};
    }
    disk::FileChain chain = found->chainOf(part.file);
    const std::vector<unsigned char> bytes = found->readFile(chain);
    into.insert(into.end(), bytes.begin(), bytes.end());
    return chain;
}

MultiDiskParts::Joined MultiDiskParts::join(const disk::DiskFile& first,
                                            std::vector<unsigned char> firstPart) {
    if (!parts_) {
        index();
    }
    const std::size_t totalBlocks =
        firstPart.size() > totalBlocksOffset + 1
            ? std::size_t{firstPart[totalBlocksOffset]} << 8 | firstPart[totalBlocksOffset + 1]
            : 0;
    // A size no larger than the first part is damaged; the parts found then say how far it goes.
    const bool sizeKnown = totalBlocks * disk::blockSize > firstPart.size();
    Joined joined;
    joined.bytes = std::move(firstPart);
    for (int part = 2; joined.bytes.size() < largestFileBytes &&
                       (!sizeKnown || joined.bytes.size() < totalBlocks * disk::blockSize);
         ++part) {
        const Part* found = find(first, part);
        if (found == nullptr) {
            if (sizeKnown || part == 2) {
                joined.missingPart = part;
            }
            break;
        }
        const disk::FileChain chain = readPart(*found, joined.bytes);
        if (!chain.damage.empty()) {
            joined.damagedPart = DamagedPart{&images_[found->image], found->file, chain.damage};
            break;
        }
    }
    joined.bytes.resize(std::min(joined.bytes.size(), largestFileBytes));
    return joined;
}

std::optional<MultiDiskParts::Joined> MultiDiskParts::joinFromFirst(const disk::DiskFile& later) {
    if (!parts_) {
        index();
    }
    const Part* first = find(later, 1);
    if (first == nullptr) {
        return std::nullopt;
    }
    std::vector<unsigned char> bytes;
    if (!readPart(*first, bytes).damage.empty()) {
        return std::nullopt;
    }
    return join(first->file, std::move(bytes));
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
