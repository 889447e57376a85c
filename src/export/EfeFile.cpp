#include "export/EfeFile.h"

#include <algorithm>
#include <cstring>

#include "disk/DiskLayout.h"
#include "disk/EfeLayout.h"

namespace wavecopy {

namespace {

void putText(std::vector<unsigned char>& header, std::size_t offset, std::size_t field,
             std::string_view text) {
    std::fill_n(header.begin() + static_cast<std::ptrdiff_t>(offset), field, ' ');
    std::copy_n(text.begin(), std::min(text.size(), field),
                header.begin() + static_cast<std::ptrdiff_t>(offset));
}

void putBigEndian16(std::vector<unsigned char>& header, std::size_t offset, std::uint16_t value) {
    header[offset] = static_cast<unsigned char>(value >> 8);
    header[offset + 1] = static_cast<unsigned char>(value & 0xFF);
}

void putLineEnd(std::vector<unsigned char>& header, std::size_t offset) {
    header[offset] = '\r';
    header[offset + 1] = '\n';
}

}  // namespace

std::string_view efeTypeText(std::uint8_t type) {
    switch (type) {
        case 1:
        case 27:
        case 32:
            return "O.S.";
        case disk::typeInstrument:
            return "Instrument";
        case 4:
        case 23:
        case 30:
            return "Bank";
        case 5:
        case 25:
        case 28:
            return "Sequence";
        case 6:
        case 26:
        case 29:
            return "Song/Seq";
        case 7:
            return "System Ex.";
        case 9:
        case 34:
            return "Macro";
        case 24:
        case 33:
            return "Effect";
        default:
            return "";
    }
}

std::vector<unsigned char> efeFile(const EfeFacts& facts,
                                   const std::vector<unsigned char>& blocks) {
    using namespace disk;
    std::vector<unsigned char> file(efeHeaderBytes, 0);
    file.reserve(efeHeaderBytes + blocks.size());
    putLineEnd(file, 0);
    putText(file, efeMarkOffset, efeMarkField, efeMark);
    // The name as the disk stores it, byte for byte, then blanks.
    putText(file, efeNameOffset, efeNameField, {});
    std::copy_n(facts.name.begin(), std::min(facts.name.size(), efeNameBytes),
                file.begin() + efeNameOffset);
    putText(file, efeTypeTextOffset, efeTypeTextBytes, efeTypeText(facts.type));
    putLineEnd(file, efeLineEndOffset);
    file[efeEndOfText] = efeEndOfTextMark;
    file[efeTypeOffset] = facts.type;
    putBigEndian16(file, efeSizeOffset, facts.sizeBlocks);
    putBigEndian16(file, efeContiguousOffset, facts.contiguousBlocks);
    putBigEndian16(file, efeStartBlockOffset, facts.startBlock);
    file[efePartOffset] = facts.part;
    file.insert(file.end(), blocks.begin(), blocks.end());
    return file;
}

}  // namespace wavecopy
