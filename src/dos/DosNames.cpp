#include "dos/DosNames.h"

namespace wavecopy::dos {

namespace {

bool isPlainNameCharacter(char c) {
    return !isForbiddenNameCharacter(static_cast<unsigned char>(c)) && c != '*' && c != '?' &&
           c != '.' && !isSeparator(c);
}

// A blank at the end of a part is padding in the 8.3 form, so a part ending in one is the name of
// the entry without it, not a name of its own.
bool isNamePart(const Text& part, std::size_t limit) {
    if (part.empty() || part.size() > limit || part.back() == ' ') {
        return false;
    }
    for (char c : part) {
        if (!isPlainNameCharacter(c)) {
            return false;
        }
    }
    return true;
}

void dropPaddingBlanks(Text& part) {
    part.erase(part.find_last_not_of(' ') + 1);
}

}  // namespace

Text upperCase(const Text& text) {
    Text upper = text;
    for (char& c : upper) {
        c = upperCase(c);
    }
    return upper;
}

bool isDosName(const Text& upperName) {
    const std::size_t dot = upperName.find('.');
    if (dot == Text::npos) {
        return isNamePart(upperName, baseNameLimit);
    }
    return isNamePart(upperName.substr(0, dot), baseNameLimit) &&
           isNamePart(upperName.substr(dot + 1), extensionLimit);
}

Text shortenedDosName(const Text& component) {
    const Text upper = upperCase(component);
    const std::size_t dot = upper.find('.');
    Text base = upper.substr(0, dot);
    Text extension = dot == Text::npos ? Text() : upper.substr(dot + 1, extensionLimit);
    dropPaddingBlanks(base);
    dropPaddingBlanks(extension);
    // "ABC." and "ABC.   " are ABC without an extension.
    return extension.empty() ? base : base + '.' + extension;
}

}  // namespace wavecopy::dos
