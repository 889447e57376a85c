#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../../tools/EpsImageLayout.h"

namespace wavecopy::scratch {
class ScratchDirectory;
}

namespace wavecopy::test {

using layout::LengthParts;

// Builds a test image in a few lines: the header, directory entries, an instrument's pointers and
// its waves. Instruments are named by their start block; every offset is worked out from it.
class ImageBuilder {
  public:
    explicit ImageBuilder(bool tddfHeader = false) : layout_(tddfHeader) {}

    ImageBuilder& entry(int index, std::uint8_t type, const std::string& name,
                        std::uint16_t startBlock);
    ImageBuilder& instrument(int index, const std::string& name, std::uint16_t startBlock) {
        return entry(index, layout::instrumentType, name, startBlock);
    }
    ImageBuilder& pointers(std::uint16_t startBlock, const std::vector<std::uint16_t>& values);
    // A wave header at instrument offset + 16 x pointer, its samples right behind the header.
    ImageBuilder& wave(std::uint16_t startBlock, std::uint16_t pointer, LengthParts parts,
                       const std::string& name, const std::vector<std::uint16_t>& samples = {});
    ImageBuilder& wave(std::uint16_t startBlock, std::uint16_t pointer, long long waveBytes,
                       const std::string& name, const std::vector<std::uint16_t>& samples = {});
    ImageBuilder& sampleWords(std::size_t offset, const std::vector<std::uint16_t>& words);
    ImageBuilder& bytesAt(std::size_t offset, const std::string& bytes);
    ImageBuilder& sizeAtLeast(std::size_t size);

    std::size_t instrumentOffset(std::uint16_t startBlock) const {
        return layout_.instrumentOffset(startBlock);
    }
    std::size_t headerOffset(std::uint16_t startBlock, std::uint16_t pointer) const {
        return instrumentOffset(startBlock) + layout::headerBytesPerPointer * pointer;
    }
    std::size_t dataOffset(std::uint16_t startBlock, std::uint16_t pointer) const {
        return headerOffset(startBlock, pointer) + layout::sampleDataOffset;
    }

    const std::vector<unsigned char>& bytes() const { return layout_.bytes(); }
    // Puts the image as `fileName` into a scratch directory that stands in for a drive.
    void writeTo(const scratch::ScratchDirectory& drive, const std::string& fileName) const;

  private:
    layout::EpsImageLayout layout_;
};

// One instrument "LONG" with one wave "LONG" of 16,000,000 bytes, most of them past the end of the
// small image: an export that takes seconds, for tests that interrupt one.
ImageBuilder longExportImage();

// Twelve-byte names in tests read best with their blanks and NULs spelt out.
inline std::string nulName() {
    return std::string(12, '\0');
}

}  // namespace wavecopy::test
