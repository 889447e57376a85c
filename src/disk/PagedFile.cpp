#include "disk/PagedFile.h"

#include <algorithm>

namespace wavecopy::disk {

std::size_t PagedFile::readAt(std::uint64_t offset, unsigned char* into, std::size_t count) {
    if (offset >= size_) {
        return 0;
    }
    const std::uint64_t end = std::min<std::uint64_t>(offset + count, size_);
    std::size_t done = 0;
    for (std::uint64_t at = offset; at < end;) {
        const std::vector<unsigned char>& held = page(at / pageSize);
        const auto within = static_cast<std::size_t>(at % pageSize);
        if (within >= held.size()) {
            break;  // the file is shorter than it was when its size was taken
        }
        const auto taken =
            static_cast<std::size_t>(std::min<std::uint64_t>(held.size() - within, end - at));
        std::copy_n(held.data() + within, taken, into + done);
        done += taken;
        at += taken;
    }
    return done;
}

const std::vector<unsigned char>& PagedFile::page(std::uint64_t index) {
    auto found = pages_.find(index);
    if (found == pages_.end()) {
        const std::uint64_t start = index * pageSize;
        const auto wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(pageSize, size_ > start ? size_ - start : 0));
        std::vector<unsigned char> bytes(wanted);
        std::size_t got = 0;
        while (got < wanted) {
            const std::size_t read = file_->readAt(start + got, bytes.data() + got, wanted - got);
            if (read == 0) {
                break;
            }
            got += read;
        }
        bytes.resize(got);
        found = pages_.emplace(index, std::move(bytes)).first;
    }
    return found->second;
}

}  // namespace wavecopy::disk
