#pragma once

#include "console/Text.h"

namespace wavecopy {

class Console;

// Announces the chosen wave, asks for a name when the wave has none, and turns a wave name into the
// short output file name on the destination.
class OutputNamer {
  public:
    // Asked when the wave has no name.
    static constexpr const char* unnamedPrompt = "This is an unnamed wave.  What name to use";

    explicit OutputNamer(Console& console) : console_(console) {}

    // Prints "Length: <hex> of <name>" with the table's name as it is and returns the name to use:
    // the table's name made fit for a file (cleanTableName), or what the user enters, as typed,
    // when the wave is unnamed (twelve NULs or "UNNAMED WS  ") or its name cleans to nothing.
    Text announce(double waveBytes, const Text& tableName);

    // Twelve NULs or "UNNAMED WS  ": the names of a wave nobody named.
    static bool isUnnamed(const Text& tableName);

    // A name from the wave table made into a base name every 8.3 file system takes: trailing NULs
    // and blanks (any mix) dropped, cleanName, then every character an 8.3 name cannot hold (a
    // control byte, 7Fh and above, a wildcard, a separator, " + , : ; < = > [ ] |) turned into
    // '_'. buildName of the result gives the output name; it needs no console.
    static Text cleanTableName(const Text& tableName);

    // Drops trailing blanks, then turns every '.' into '-' and every remaining blank into '_'.
    // Changes `name` in place and returns the result.
    static Text cleanName(Text& name);

    // The destination prefix, the first 8 characters of the cleaned name and ".w99", without
    // leading blanks. Letters keep their case.
    static Text buildName(const Text& destPrefix, const Text& waveName);

  private:
    Console& console_;
};

}  // namespace wavecopy
