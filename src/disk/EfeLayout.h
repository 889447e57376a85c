#pragma once

#include <cstddef>
#include <cstring>

namespace wavecopy::disk {

// An EFE file: one file of a disk behind a 512-byte header of text and its directory facts. The
// header holds CR LF, "Eps File:" padded to 16 characters, the file's 12-character name and 4
// blanks, a type text of 13 characters, CR LF and 1A, then the facts of the file's directory
// entry; the rest of it is zero. The file's blocks follow one after another.
inline constexpr std::size_t efeHeaderBytes = 512;
inline constexpr char efeMark[] = "Eps File:";
inline constexpr std::size_t efeMarkOffset = 2;
inline constexpr std::size_t efeMarkField = 16;
inline constexpr std::size_t efeNameOffset = 18;
inline constexpr std::size_t efeNameBytes = 12;
inline constexpr std::size_t efeNameField = 16;
inline constexpr std::size_t efeTypeTextOffset = 34;
inline constexpr std::size_t efeTypeTextBytes = 13;
inline constexpr std::size_t efeLineEndOffset = 47;
inline constexpr std::size_t efeEndOfText = 0x31;
inline constexpr unsigned char efeEndOfTextMark = 0x1A;
// The directory entry's type, size, contiguous count and start block (big-endian, 16 bits each),
// and the part number of a file saved over several disks.
inline constexpr std::size_t efeTypeOffset = 0x32;
inline constexpr std::size_t efeSizeOffset = 0x34;
inline constexpr std::size_t efeContiguousOffset = 0x36;
inline constexpr std::size_t efeStartBlockOffset = 0x38;
inline constexpr std::size_t efePartOffset = 0x3A;

// Whether the first 50 bytes of a file (at least) are an EFE header's: CR LF, the mark, and the
// end-of-text mark where the text ends.
inline bool hasEfeMarks(const unsigned char* header) {
    return header[0] == '\r' && header[1] == '\n' &&
           std::memcmp(header + efeMarkOffset, efeMark, sizeof efeMark - 1) == 0 &&
           header[efeEndOfText] == efeEndOfTextMark;
}

}  // namespace wavecopy::disk
