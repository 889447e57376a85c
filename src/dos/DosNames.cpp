#include "dos/DosNames.h"

namespace wavecopy::dos {

namespace {

bool isPlainNameCharacter(char c) {
    return !isForbiddenNameCharacter(static_cast<unsigned char>(c)) && c != '*' && c != '?' &&
           c != '.' && !isSeparator(c);
}

bool isNamePart(const Text& part, std::size_t limit) {
    if (part.empty() || part.size() > limit) {
        return false;
    }
    for (char c : part) {
        if (!isPlainNameCharacter(c)) {
            return false;
        }
    }
    return true;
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
    Text upper = upperCase(component);
    const std::size_t dot = upper.find('.');
    if (dot == Text::npos) {
        return upper;
    }
    if (dot + 1 == upper.size()) {
        upper.pop_back();  // "ABC." is ABC without an extension
    } else if (upper.size() - dot - 1 > extensionLimit) {
        upper.resize(dot + 1 + extensionLimit);
    }
    return upper;
}

}  // namespace wavecopy::dos
