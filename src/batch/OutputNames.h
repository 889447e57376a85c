#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "console/Text.h"

namespace wavecopy {

// The names of the files one run writes into one folder. A wave's name is the dialogue's output
// name for it in upper case (an unnamed wave's is its instrument's); where that is taken, by an
// entry of the folder in any case, by an earlier file of the run or by a file another process made
// meanwhile, it is the first free short name of the DOS kind: the base cut so that "~1" to "~9"
// fits in 8 characters ("SAWTOO~1.W99"), then "~10" and on ("SAWTO~10.W99"), up to "~999999",
// which leaves the base its first character. The extension is the format's (".W99" for TX16W
// files, ".WAV", ".AIF", ".FLAC").
class OutputNames {
  public:
    static constexpr unsigned highestNumber = 999999;

    explicit OutputNames(const std::vector<std::string>& folderEntries,
                         std::string_view extension = ".W99");

    // The file name for a wave, taken from then on; nothing once every name of its base is taken.
    // A name the folder refused because it exists by now stays taken, so the next claim for the
    // same wave gives the next free name.
    std::optional<Text> claim(const Text& waveName, const Text& instrumentName);

  private:
    bool isFree(const Text& fileName) const;

    Text extension_;
    std::unordered_set<Text> taken_;  // upper case
    // For each base, the number its last name took (0: the name without a number). Names are only
    // ever taken, never given back, so every name of a lower number is still taken: the next
    // search starts there, and a collection of many waves of one name is named in linear time.
    std::unordered_map<Text, unsigned> lastNumber_;
};

}  // namespace wavecopy
