#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "console/Text.h"

namespace wavecopy::dos {

// A DOS name or pattern as the eleven positions of a directory entry: base name and extension,
// each padded with blanks, a '*' filling the rest of its part with '?'. "*.G??" matches every name
// whose extension begins with G; "PIANO" only PIANO without an extension; "*.*" every name.
class NamePattern {
  public:
    explicit NamePattern(std::string_view pattern);

    // Whether an upper-case entry name matches: each position of the pattern is '?' or the
    // entry's character there.
    bool matches(std::string_view upperName) const;

  private:
    using Positions = std::array<char, 11>;
    static Positions positionsOf(std::string_view name);

    Positions positions_;
};

// Several patterns searched for at once: a name matches when any of them matches it.
class NamePatterns {
  public:
    explicit NamePatterns(std::span<const Text> patterns);

    bool matches(std::string_view upperName) const;

  private:
    std::vector<NamePattern> patterns_;
};

}  // namespace wavecopy::dos
