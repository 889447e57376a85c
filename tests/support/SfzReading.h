#pragma once

// SFZ files read as a player reads them, written from the format's documentation
// (sfz/sfz.github.io: the syntax page and the opcode pages), never from the program's writer:
//
// - headers <control>, <global>, <master>, <group>, <region>; each region takes the opcodes of
//   the global, master and group headers above it, its own overriding them;
// - an opcode is name=value; a value runs to the next opcode, header, comment or line end, so a
//   sample path may hold spaces; // comments to the line end and /* */ block comments;
// - <control>'s default_path goes before every sample path;
// - key=N sets lokey, hikey and pitch_keycenter; keys are MIDI numbers or note names (c4 = 60,
//   c#4, db4).
//
// What the documentation does not allow (an opcode before any header, an unknown header, an
// opcode without a value) is kept in `problems`.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wavecopy::test {

struct SfzRegion {
    std::map<std::string, std::string> opcodes;  // the region's, inherited ones included

    std::optional<std::string> value(const std::string& name) const;
    std::string text(const std::string& name, const std::string& otherwise = "") const;
    // A number, or a key for the key opcodes; `otherwise` when absent.
    double number(const std::string& name, double otherwise = 0) const;
};

struct SfzFile {
    std::vector<SfzRegion> regions;
    std::vector<std::string> problems;
};

SfzFile readSfz(const std::string& text);

// A MIDI key number from a number or a note name ("c4" = 60, "a#3", "eb5"); nothing if neither.
std::optional<int> sfzKey(const std::string& value);

}  // namespace wavecopy::test
