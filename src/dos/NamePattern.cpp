/*
 * Compares names in a fixed layout of eleven positions instead of walking wildcards. Pattern and
 * entry name both pass through positionsOf, so their base names and extensions line up, and
 * matching is a comparison position by position.
 */
#include "dos/NamePattern.h"

#include "dos/DosNames.h"

namespace wavecopy::dos {

namespace {

void fillPart(std::array<char, 11>& positions, std::size_t start, std::size_t width,
              std::string_view part) {
    // Characters beyond the width of the part are ignored.
    for (std::size_t i = 0; i < width && i < part.size(); ++i) {
        if (part[i] == '*') {
            for (; i < width; ++i) {
                positions[start + i] = '?';
            }
            return;
        }
        positions[start + i] = part[i];
    }
}

}  // namespace

NamePattern::NamePattern(std::string_view pattern) : positions_(positionsOf(pattern)) {}

// "PI*.G?" becomes PI, six '?', G, '?' and a blank. The last blank must match, so PIANO.GK fits
// but PIANO.GKH does not.
NamePattern::Positions NamePattern::positionsOf(std::string_view name) {
    Positions positions;
    positions.fill(' ');
    const std::size_t dot = name.find('.');
    fillPart(positions, 0, baseNameLimit, name.substr(0, dot));
    if (dot != std::string_view::npos) {
        fillPart(positions, baseNameLimit, extensionLimit, name.substr(dot + 1));
    }
    return positions;
}

bool NamePattern::matches(std::string_view upperName) const {
    const Positions entry = positionsOf(upperName);
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        // A '?' also accepts the blank padding of a shorter name.
        if (positions_[i] != '?' && positions_[i] != entry[i]) {
            return false;
        }
    }
    return true;
}

NamePatterns::NamePatterns(std::span<const Text> patterns)
    : patterns_(patterns.begin(), patterns.end()) {}

bool NamePatterns::matches(std::string_view upperName) const {
    // An empty set of patterns matches nothing.
    for (const NamePattern& pattern : patterns_) {
        if (pattern.matches(upperName)) {
            return true;
        }
    }
    return false;
}

}  // namespace wavecopy::dos
