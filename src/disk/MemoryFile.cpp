/*
 * Clamps each request to the held bytes, so a read across the end comes back short.
 */
#include "disk/MemoryFile.h"

#include <algorithm>

namespace wavecopy::disk {

std::size_t MemoryFile::readAt(std::uint64_t offset, unsigned char* into, std::size_t count) {
    if (offset >= bytes_.size()) {
        return 0;
    }
    // Narrowing is lossless here: offset is below bytes_.size().
    const auto start = static_cast<std::size_t>(offset);
    const std::size_t got = std::min(count, bytes_.size() - start);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(start), got, into);
    return got;
}

}  // namespace wavecopy::disk
