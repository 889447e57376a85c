#pragma once

// A file too big for one disk, in parts: each part goes into the root directory of its own disk
// under the same name and type, with its number in entry byte 22.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "EnsoniqDisk.h"

namespace wavecopy::ensoniq {

// The parts of a file split over several disks: part k (from 1) holds the next
// blocksPerPart[k - 1] blocks of the file and carries k in its entry's byte 22.
inline std::vector<DiskFile> splitIntoParts(const DiskFile& whole,
                                            const std::vector<std::uint32_t>& blocksPerPart) {
    std::uint32_t total = 0;
    for (std::uint32_t blocks : blocksPerPart) {
        if (blocks == 0) {
            throw std::invalid_argument("every part of a file holds a block");
        }
        total += blocks;
    }
    if (total != whole.blocks() || blocksPerPart.size() < 2 || blocksPerPart.size() > 255) {
        throw std::invalid_argument("the parts do not add up to the file");
    }
    std::vector<DiskFile> parts;
    std::size_t from = 0;
    for (std::size_t k = 0; k < blocksPerPart.size(); ++k) {
        const std::size_t to = std::min(whole.bytes->size(), from + blocksPerPart[k] * blockSize);
        const auto first = whole.bytes->begin();
        DiskFile part = DiskFile::of(whole.type, whole.name,
                                     Bytes(first + static_cast<std::ptrdiff_t>(from),
                                           first + static_cast<std::ptrdiff_t>(to)));
        part.part = static_cast<std::uint8_t>(k + 1);
        part.multiSize = whole.multiSize;
        parts.push_back(part);
        from = to;
    }
    return parts;
}

// `parts` parts as equal as whole blocks allow, the larger ones first.
inline std::vector<std::uint32_t> evenParts(std::uint32_t blocks, std::uint32_t parts) {
    if (parts < 2 || parts > blocks) {
        throw std::invalid_argument("a file splits into 2 parts or more, each of a block or more");
    }
    std::vector<std::uint32_t> sizes(parts, blocks / parts);
    for (std::uint32_t k = 0; k < blocks % parts; ++k) {
        ++sizes[k];
    }
    return sizes;
}

}  // namespace wavecopy::ensoniq
