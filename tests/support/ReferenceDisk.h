#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A second, independent reading of real Ensoniq EPS / EPS-16 PLUS / ASR-10 disk images, made
// from the format notes alone (shared/formats.md, sections A to C), so that the tests can hold the
// program's exports against it. It shares no code with the program's reader and reads nothing
// but the bytes it is given. Every loop is bounded; damaged input gives shorter results, never a
// crash.
namespace wavecopy::reference {

using Bytes = std::vector<unsigned char>;

// How the disk's blocks are laid out in the image file (B4).
enum class Container { plain, gkh, giebler, cdMode1 };

struct Wave {
    int slot = 0;                  // 1..127 in the instrument's wave table
    std::uint32_t offset = 0;      // of the 288-byte wave header inside the instrument file
    std::string name;              // the 12 characters of the even bytes 10..32, as stored
    std::uint32_t packedSize = 0;  // header bytes 0..3: header plus data
    std::uint32_t dataBytes = 0;   // packedSize - 288, or 0 when the size is smaller than that
    int copyOf = 0;                // byte 34: non-zero when the wave shares another wave's samples
    int rateCode = 0;              // byte 272
    std::vector<std::int16_t> samples;  // dataBytes / 2 big-endian words from header + 288
};

struct Instrument {
    std::string folder;  // "/" for the root directory, "/DRUMS/KITS/" for nested ones
    int entryIndex = 0;  // 0..38 in its own directory
    std::string name;    // the entry's 12 name bytes, as stored
    int part = 0;        // entry byte 22: 0 an ordinary file, k the k-th part of a multi-disk one
    Bytes file;          // the blocks of the file's FAT chain, concatenated
    std::vector<Wave> waves;
};

struct Disk {
    Container container = Container::plain;
    std::uint32_t blockCount = 0;         // from the ID block
    std::vector<Instrument> instruments;  // depth first, in directory order
};

// The disk in an image file, or nothing when no container holds an Ensoniq disk (the "ID", "OS",
// "DR" and "FB" signatures).
std::optional<Disk> decodeDisk(const Bytes& image);

// The waves of an instrument file: every non-zero slot of its wave table. Bytes past the end of
// the file read as zeros.
std::vector<Wave> decodeWaves(const Bytes& instrumentFile);

// One instrument from the parts of a multi-disk file: parts 1, 2, 3 ... joined in order up to the
// first number missing, its waves decoded from the joined bytes. It takes its folder, entry and
// name from part 1 and has part 0. Nothing without a part 1.
std::optional<Instrument> joinParts(const std::vector<Instrument>& parts);

// The sample body a TX16W wave file carries after its 32-byte header (D1): the top 12 bits of each
// word, two samples in three bytes. An odd last word is paired with a zero sample.
Bytes tx16wBody(const std::vector<std::int16_t>& words);

// The packed size and offset fields of an instrument (C1), from the four bytes at `at`.
std::uint32_t packedSize(const Bytes& bytes, std::size_t at);
std::uint32_t packedOffset(const Bytes& bytes, std::size_t at);

}  // namespace wavecopy::reference
