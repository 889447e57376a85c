#include "support/ImageBuilder.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace wavecopy::test {

ImageBuilder& ImageBuilder::entry(int index, std::uint8_t type, const std::string& name,
                                  std::uint16_t startBlock) {
    layout_.directoryEntry(index, type, name, startBlock);
    return *this;
}

ImageBuilder& ImageBuilder::pointers(std::uint16_t startBlock,
                                     const std::vector<std::uint16_t>& values) {
    layout_.pointerTable(instrumentOffset(startBlock), values);
    return *this;
}

ImageBuilder& ImageBuilder::wave(std::uint16_t startBlock, std::uint16_t pointer, LengthParts parts,
                                 const std::string& name,
                                 const std::vector<std::uint16_t>& samples) {
    layout_.waveHeader(headerOffset(startBlock, pointer), parts, name);
    layout_.sampleWords(dataOffset(startBlock, pointer), samples);
    return *this;
}

ImageBuilder& ImageBuilder::wave(std::uint16_t startBlock, std::uint16_t pointer,
                                 long long waveBytes, const std::string& name,
                                 const std::vector<std::uint16_t>& samples) {
    return wave(startBlock, pointer, layout::lengthPartsFor(waveBytes), name, samples);
}

ImageBuilder& ImageBuilder::sampleWords(std::size_t offset,
                                        const std::vector<std::uint16_t>& words) {
    layout_.sampleWords(offset, words);
    return *this;
}

ImageBuilder& ImageBuilder::bytesAt(std::size_t offset, const std::string& bytes) {
    layout_.putText(offset, bytes);
    return *this;
}

ImageBuilder& ImageBuilder::sizeAtLeast(std::size_t size) {
    layout_.extendTo(size);
    return *this;
}

TempDrive::TempDrive() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "wavecopy-drive-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    root_ = pattern;
}

TempDrive::~TempDrive() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path TempDrive::write(const std::string& name,
                                       const std::vector<unsigned char>& bytes) {
    const std::filesystem::path path = root_ / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return path;
}

std::vector<unsigned char> TempDrive::read(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + (root_ / name).string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempDrive::exists(const std::string& name) const {
    return std::filesystem::exists(root_ / name);
}

}  // namespace wavecopy::test
