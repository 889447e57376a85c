#include "disk/FileKinds.h"

#include "disk/DiskLayout.h"

namespace wavecopy::disk {

namespace {

// The VFX-SD and SD-1 synthesizers share the disk format; their files take the types 10 to 22.
constexpr std::uint8_t firstSynthesizerType = 10;
constexpr std::uint8_t lastSynthesizerType = 22;

}  // namespace

std::string fileKindName(std::uint8_t type) {
    if (type >= firstSynthesizerType && type <= lastSynthesizerType) {
        return "a VFX-SD or SD-1 file";
    }
    switch (type) {
        case 0:
            return "a free directory entry";
        case 1:
        case 27:
        case 32:
            return "an operating system";
        case typeSubdirectory:
            return "a subdirectory";
        case typeInstrument:
            return "an instrument";
        case 4:
        case 23:
        case 30:
            return "a bank";
        case 5:
        case 25:
        case 28:
            return "a sequence";
        case 6:
        case 26:
        case 29:
            return "a song";
        case 7:
            return "a system exclusive file";
        case 8:
            return "a link to a parent directory";
        case 9:
        case 34:
            return "a macro";
        case 24:
        case 33:
            return "an effect";
        case 31:
            return "an audio track";
        default:
            return "a file of type " + std::to_string(type);
    }
}

}  // namespace wavecopy::disk
