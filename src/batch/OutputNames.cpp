#include "batch/OutputNames.h"

#include "dos/DosNames.h"
#include "export/OutputNamer.h"

namespace wavecopy {

namespace {

// The base of the dialogue's output name for a table name, upper-cased.
Text baseNameOf(const Text& tableName) {
    return dos::upperCase(OutputNamer::cleanTableName(tableName).substr(0, dos::baseNameLimit));
}

// "~n" in place of the base's last characters where the 8 would not hold both.
Text numberedName(const Text& base, unsigned number, const Text& extension) {
    const Text tail = "~" + std::to_string(number);
    return base.substr(0, dos::baseNameLimit - tail.size()) + tail + extension;
}

}  // namespace

OutputNames::OutputNames(const std::vector<std::string>& folderEntries, std::string_view extension)
    : extension_(extension) {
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
    Text fileName = number == 0 ? base + extension_ : numberedName(base, number, extension_);
    // An empty base has no name of its own: it starts at "~1".
    while ((base.empty() && number == 0) || !isFree(fileName)) {
        if (++number > highestNumber) {
            return std::nullopt;
        }
        fileName = numberedName(base, number, extension_);
    }
    taken_.insert(fileName);
    return fileName;
}

bool OutputNames::isFree(const Text& fileName) const {
    return taken_.count(fileName) == 0;
}

}  // namespace wavecopy
