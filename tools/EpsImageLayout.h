#pragma once

// Lays out the bytes of an Ensoniq EPS disk image as the program reads it: the optional "TDDF"
// header, the 64-entry directory at its fixed place, an instrument's wave pointer table and the
// wave headers with their sample words. Header-only, so that the demo image tool and the test
// fixtures share one description of the format.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace wavecopy::layout {

inline constexpr std::size_t headerBase = 58;         // bytes of the "TDDF" header
inline constexpr std::size_t directoryOffset = 1138;  // entry 1; the header does not move it
inline constexpr std::size_t entrySize = 26;
inline constexpr int directoryEntries = 64;
inline constexpr std::size_t blockSize = 512;           // unit of an entry's start block
inline constexpr std::size_t pointerTableOffset = 136;  // from the instrument's offset
inline constexpr std::size_t pointerSize = 4;
inline constexpr int wavePointers = 64;
inline constexpr std::size_t waveNameOffset = 10;     // name bytes 10, 12, ..., 32 of a header
inline constexpr std::size_t sampleDataOffset = 288;  // from the wave header
inline constexpr std::size_t headerBytesPerPointer = 16;
inline constexpr std::size_t nameLength = 12;
inline constexpr std::uint8_t instrumentType = 3;

// The three length bytes of a wave header: length = h2 * 65536 + h3 * 256 + h0 * 16 - 288.
struct LengthParts {
    std::uint8_t h0 = 0;
    std::uint8_t h2 = 0;
    std::uint8_t h3 = 0;
};

// The length parts for a wave of `waveBytes` bytes; lengths are multiples of 16 from -288 up.
inline LengthParts lengthPartsFor(long long waveBytes) {
    const long long total = waveBytes + static_cast<long long>(sampleDataOffset);
    if (total < 0 || total % 16 != 0 || total > 0xFFFFFF) {
        throw std::invalid_argument("no wave header encodes this length");
    }
    return {static_cast<std::uint8_t>((total % 256) / 16), static_cast<std::uint8_t>(total / 65536),
            static_cast<std::uint8_t>((total / 256) % 256)};
}

// The image as a growing byte vector; writing past its end extends it with zero bytes.
class EpsImageLayout {
  public:
    explicit EpsImageLayout(bool tddfHeader = false) : tddfHeader_(tddfHeader) {
        if (tddfHeader_) {
            putText(0, "TDDF");
            extendTo(headerBase);
        }
    }

    bool hasHeader() const { return tddfHeader_; }
    // What the reader adds to an entry's start offset: 58 with the header, else 0.
    std::size_t base() const { return tddfHeader_ ? headerBase : 0; }
    // File offset of an instrument whose directory entry names `startBlock`.
    std::size_t instrumentOffset(std::uint16_t startBlock) const {
        return std::size_t{startBlock} * blockSize + base();
    }

    void extendTo(std::size_t size) {
        if (bytes_.size() < size) {
            bytes_.resize(size, 0);
        }
    }
    void putByte(std::size_t offset, std::uint8_t value) {
        extendTo(offset + 1);
        bytes_[offset] = value;
    }
    void putText(std::size_t offset, const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            putByte(offset + i, static_cast<std::uint8_t>(text[i]));
        }
    }
    // A big-endian word: the high byte first.
    void putWord(std::size_t offset, std::uint16_t value) {
        putByte(offset, static_cast<std::uint8_t>(value >> 8));
        putByte(offset + 1, static_cast<std::uint8_t>(value & 0xFF));
    }

    // Directory entry `index` (1 to 64): type in byte 1, the 12-byte name in bytes 2 to 13, the
    // start block in bytes 20 and 21. The name is padded with NUL bytes or cut to 12 bytes.
    void directoryEntry(int index, std::uint8_t type, const std::string& name,
                        std::uint16_t startBlock) {
        const std::size_t at = entryOffset(index);
        extendTo(at + entrySize);
        putByte(at + 1, type);
        putText(at + 2, fixedName(name));
        putWord(at + 20, startBlock);
    }
    static std::size_t entryOffset(int index) {
        if (index < 1 || index > directoryEntries) {
            throw std::out_of_range("directory entries are numbered 1 to 64");
        }
        return directoryOffset + entrySize * static_cast<std::size_t>(index - 1);
    }

    // Pointer k at instrumentOffset + 136 + 4 (k - 1): high byte in byte 0, low byte in byte 2.
    // Bytes 1 and 3 carry `filler`, which the reader must ignore. A pointer 0 ends the table.
    void pointerTable(std::size_t instrumentOffset, const std::vector<std::uint16_t>& pointers,
                      std::uint8_t filler = 0) {
        if (pointers.size() > static_cast<std::size_t>(wavePointers)) {
            throw std::out_of_range("an instrument has at most 64 wave pointers");
        }
        const std::size_t table = instrumentOffset + pointerTableOffset;
        extendTo(table + pointerSize * wavePointers);
        for (std::size_t k = 0; k < pointers.size(); ++k) {
            const std::size_t at = table + pointerSize * k;
            putByte(at, static_cast<std::uint8_t>(pointers[k] >> 8));
            putByte(at + 1, filler);
            putByte(at + 2, static_cast<std::uint8_t>(pointers[k] & 0xFF));
            putByte(at + 3, filler);
        }
    }

    // A wave header at `headerOffset`: the length parts in bytes 0, 2 and 3, the name in every
    // second byte from 10 to 32. The bytes between the name characters carry `filler`.
    void waveHeader(std::size_t headerOffset, LengthParts parts, const std::string& name,
                    std::uint8_t filler = 0) {
        extendTo(headerOffset + sampleDataOffset);
        putByte(headerOffset, parts.h0);
        putByte(headerOffset + 1, filler);
        putByte(headerOffset + 2, parts.h2);
        putByte(headerOffset + 3, parts.h3);
        const std::string fixed = fixedName(name);
        for (std::size_t i = 0; i < nameLength; ++i) {
            putByte(headerOffset + waveNameOffset + 2 * i, static_cast<std::uint8_t>(fixed[i]));
            putByte(headerOffset + waveNameOffset + 2 * i + 1, filler);
        }
    }

    // Sample words from `offset` on, each big-endian.
    void sampleWords(std::size_t offset, const std::vector<std::uint16_t>& words) {
        extendTo(offset + 2 * words.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            putWord(offset + 2 * i, words[i]);
        }
    }

    const std::vector<unsigned char>& bytes() const { return bytes_; }

  private:
    static std::string fixedName(const std::string& name) {
        std::string fixed = name.substr(0, nameLength);
        fixed.resize(nameLength, '\0');
        return fixed;
    }

    bool tddfHeader_;
    std::vector<unsigned char> bytes_;
};

}  // namespace wavecopy::layout
