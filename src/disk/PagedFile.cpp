/*
 * Answers small reads from a cache of pages and large ones straight from the underlying file.
 * readAt splits a small request at page boundaries, and page finds or loads each piece; both paths
 * fetch bytes through readFromFile. The list holds the pages in order of use, and the map points
 * into it, so the two must change together.
 */
#include "disk/PagedFile.h"

#include <algorithm>

namespace wavecopy::disk {

std::size_t PagedFile::readAt(std::uint64_t offset, unsigned char* into, std::size_t count) {
    if (offset >= size_) {
        return 0;
    }
    const std::uint64_t end = std::min<std::uint64_t>(offset + count, size_);
    if (end - offset >= directReadBytes) {
        return readFromFile(offset, into, static_cast<std::size_t>(end - offset));
    }
    std::size_t done = 0;
    // A read of 100 bytes at offset 4090 takes 6 bytes from page 0 and 94 from page 1.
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

// A short read is the end of the file.
std::size_t PagedFile::readFromFile(std::uint64_t offset, unsigned char* into, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const std::size_t read = file_->readAt(offset + got, into + got, count - got);
        if (read == 0) {
            break;
        }
        got += read;
    }
    return got;
}

// The reference holds until its page is dropped, so readAt copies from it before asking for
// another. The index must lie below the file's size, or size_ - start would wrap.
const std::vector<unsigned char>& PagedFile::page(std::uint64_t index) {
    if (const auto found = pageAt_.find(index); found != pageAt_.end()) {
        // Splicing moves the node without invalidating iterators, so the map entry stays right.
        pages_.splice(pages_.begin(), pages_, found->second);
        return found->second->bytes;
    }
    if (pages_.size() == pagesKept) {
        pageAt_.erase(pages_.back().index);
        pages_.pop_back();
    }
    const std::uint64_t start = index * pageSize;
    std::vector<unsigned char> bytes(
        static_cast<std::size_t>(std::min<std::uint64_t>(pageSize, size_ - start)));
    bytes.resize(readFromFile(start, bytes.data(), bytes.size()));
    pages_.push_front(Page{index, std::move(bytes)});
    pageAt_.emplace(index, pages_.begin());
    return pages_.front().bytes;
}

}  // namespace wavecopy::disk
