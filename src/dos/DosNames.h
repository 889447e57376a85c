#pragma once

#include <cstddef>

#include "console/Text.h"

// The rules of DOS file names that name completion and the host file system share.
namespace wavecopy::dos {

inline constexpr std::size_t baseNameLimit = 8;
inline constexpr std::size_t extensionLimit = 3;

constexpr bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// A character that name completion refuses anywhere in a path.
constexpr bool isForbiddenNameCharacter(unsigned char c) {
    if (c < 0x20 || c >= 0x7F) {
        return true;
    }
    switch (c) {
        case '"':
        case '+':
        case ',':
        case ':':
        case ';':
        case '<':
        case '=':
        case '>':
        case '[':
        case ']':
        case '|':
            return true;
        default:
            return false;
    }
}

constexpr char upperCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

Text upperCase(const Text& text);

// A path or pattern begins with a drive designator: any character followed by ':'.
inline bool hasDriveDesignator(const Text& fileSpec) {
    return fileSpec.size() >= 2 && fileSpec[1] == ':';
}

// The drive a path or pattern names: its designator's letter, else the current drive.
inline char driveOf(const Text& fileSpec, char currentDrive) {
    return hasDriveDesignator(fileSpec) ? upperCase(fileSpec[0]) : currentDrive;
}

// Whether an upper-case name is an 8.3 name a directory search may yield: one to eight base-name
// characters, optionally '.' and one to three extension characters, none a wildcard or separator,
// and neither part ending in a blank (there a blank is the padding of the 8.3 form).
bool isDosName(const Text& upperName);

// The name DOS makes of a completed component, as its 8.3 form holds it: upper case, an extension
// longer than three characters cut, the blanks that pad the base name or the extension dropped
// ("IMG .GKH" is IMG.GKH), and a '.' with nothing behind it dropped.
Text shortenedDosName(const Text& component);

}  // namespace wavecopy::dos
