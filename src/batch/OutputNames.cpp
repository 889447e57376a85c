#include "batch/OutputNames.h"

#include <string_view>

#include "dos/DosNames.h"
#include "export/OutputNamer.h"

namespace wavecopy {

namespace {

constexpr std::string_view extension = ".W99";

// The base of the dialogue's output name for a table name, upper-cased.
Text baseNameOf(const Text& tableName) {
    return dos::upperCase(OutputNamer::cleanTableName(tableName).substr(0, dos::baseNameLimit));
}

// "~n" in place of the base's last characters where the 8 would not hold both.
Text numberedName(const Text& base, unsigned number) {
    const Text tail = "~" + std::to_string(number);
    return base.substr(0, dos::baseNameLimit - tail.size()) + tail + Text(extension);
}

}  // namespace

OutputNames::OutputNames(const std::vector<std::string>& folderEntries) {
    taken_.reserve(folderEntries.size());
    for (const std::string& entry : folderEntries) {
        taken_.insert(dos::upperCase(entry));
    }
}

std::optional<Text> OutputNames::claim(const Text& waveName, const Text& instrumentName) {
    const Text base = baseNameOf(OutputNamer::isUnnamed(waveName) ? instrumentName : waveName);
    unsigned& number = lastNumber_[base];
    if (number > highestNumber) {
        return std::nullopt;
    }
    Text fileName = number == 0 ? base + Text(extension) : numberedName(base, number);
    // An empty base has no name of its own: it starts at "~1".
    while ((base.empty() && number == 0) || !isFree(fileName)) {
        if (++number > highestNumber) {
            return std::nullopt;
        }
        fileName = numberedName(base, number);
    }
    taken_.insert(fileName);
    return fileName;
}

bool OutputNames::isFree(const Text& fileName) const {
    return taken_.count(fileName) == 0;
}

}  // namespace wavecopy
