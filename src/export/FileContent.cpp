#include "export/FileContent.h"

#include <memory>

namespace wavecopy {

FileContent FileContent::held(std::vector<unsigned char> bytes) {
    auto shared = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
    const std::size_t size = shared->size();
    return {size, [shared](const Piece& piece) { piece(shared->data(), shared->size()); }, size};
}

std::vector<unsigned char> FileContent::whole() const {
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    make([&bytes](const unsigned char* piece, std::size_t count) {
        bytes.insert(bytes.end(), piece, piece + count);
    });
    return bytes;
}

}  // namespace wavecopy
