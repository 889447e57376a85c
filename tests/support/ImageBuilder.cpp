/*
 * Assembles a test image in memory through chained calls that pass each piece to the layout and
 * return the builder. Callers give start blocks and pointers, and the offset helpers turn them
 * into byte positions, so a wave is reachable only if pointers() and wave() are given the same
 * start block and pointer value. The finished bytes can then be written out as a file.
 */
#include "support/ImageBuilder.h"

#include "support/HostScratch.h"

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

void ImageBuilder::writeTo(const scratch::ScratchDirectory& drive,
                           const std::string& fileName) const {
    // The iterator pair copies by length, so NUL bytes inside the image reach the file.
    drive.writeFile(fileName, std::string(bytes().begin(), bytes().end()));
}

ImageBuilder longExportImage() {
    ImageBuilder image(false);
    image.instrument(1, "LONG        ", 4).pointers(4, {0x20});
    // The header goes 16 x 0x20 = 512 bytes past the instrument's offset. Only 64 sample words are
    // stored, though the length parts are worked out for 16,000,000 bytes.
    image.wave(4, 0x20, 16000000, "LONG        ", std::vector<std::uint16_t>(64, 0x1230));
    return image;
}

}  // namespace wavecopy::test
