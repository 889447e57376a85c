#pragma once

// The images the benchmarks read: one instrument with a 600,000-byte wave, a directory of 64
// instruments, and an instrument of 64 waves.

#include <cstdint>
#include <string>
#include <vector>

#include "../tools/EpsImageLayout.h"

namespace wavecopy::bench {

inline constexpr long long exportWaveBytes = 600000;
inline constexpr std::uint16_t instrumentBlock = 4;
inline constexpr std::uint16_t firstPointer = 32;

// A wave header's offset in the image, from its instrument's block and its pointer.
inline std::size_t headerOffset(std::uint16_t block, std::uint16_t pointer) {
    return std::size_t{block} * layout::blockSize + layout::headerBytesPerPointer * pointer;
}

// Sample words that use all 16 bits, the same on every run.
inline std::vector<std::uint16_t> exportSamples() {
    std::vector<std::uint16_t> words(exportWaveBytes / 2);
    std::uint32_t state = 12345;
    for (std::uint16_t& word : words) {
        state = state * 1664525u + 1013904223u;
        word = static_cast<std::uint16_t>(state >> 16);
    }
    return words;
}

// One instrument with one wave "LONG WAVE" of these samples (exportSamples: 600,000 bytes).
inline std::vector<unsigned char> exportImage(const std::vector<std::uint16_t>& samples) {
    layout::EpsImageLayout image;
    image.directoryEntry(1, layout::instrumentType, "BENCH       ", instrumentBlock);
    image.pointerTable(image.instrumentOffset(instrumentBlock), {firstPointer});
    const std::size_t header = headerOffset(instrumentBlock, firstPointer);
    const auto waveBytes = static_cast<long long>(2 * samples.size());
    image.waveHeader(header, layout::lengthPartsFor(waveBytes), "LONG WAVE   ");
    image.sampleWords(header + layout::sampleDataOffset, samples);
    return image.bytes();
}

inline std::vector<unsigned char> fullDirectoryImage() {
    layout::EpsImageLayout image;
    for (int entry = 1; entry <= layout::directoryEntries; ++entry) {
        std::string name = "INSTRUMENT " + std::to_string(entry);
        name.resize(layout::nameLength, ' ');
        image.directoryEntry(entry, layout::instrumentType, name,
                             static_cast<std::uint16_t>(instrumentBlock + entry));
    }
    return image.bytes();
}

// Sixty-four waves of 16 bytes, each header 320 bytes (20 pointer units) after the one before.
inline std::vector<unsigned char> fullWaveTableImage() {
    layout::EpsImageLayout image;
    image.directoryEntry(1, layout::instrumentType, "MANY WAVES  ", instrumentBlock);
    std::vector<std::uint16_t> pointers;
    for (int k = 0; k < layout::wavePointers; ++k) {
        const auto pointer = static_cast<std::uint16_t>(firstPointer + 20 * k);
        pointers.push_back(pointer);
        std::string name = "WAVE " + std::to_string(k + 1);
        name.resize(layout::nameLength, ' ');
        image.waveHeader(headerOffset(instrumentBlock, pointer), layout::lengthPartsFor(16), name);
    }
    image.pointerTable(image.instrumentOffset(instrumentBlock), pointers);
    return image.bytes();
}

}  // namespace wavecopy::bench
