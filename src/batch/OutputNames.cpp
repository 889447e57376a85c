#include "batch/OutputNames.h"

#include "dos/DosNames.h"
#include "export/OutputNamer.h"

namespace wavecopy {

namespace {

// "~n" in place of the base's last characters where the 8 would not hold both.
Text numberedName(const Text& base, unsigned number, std::string_view extension) {
    if (number == 0) {
        return base + Text(extension);
    }
    const Text tail = "~" + std::to_string(number);
    return base.substr(0, dos::baseNameLimit - tail.size()) + tail + Text(extension);
}

}  // namespace

OutputNames::OutputNames(const std::vector<std::string>& folderEntries) {
    held_.reserve(folderEntries.size());
    for (const std::string& entry : folderEntries) {
        const Text upper = dos::upperCase(entry);
        held_.insert(upper);
        if (upper == entry) {
            heldAsNamed_.insert(upper);
        }
    }
}

Text OutputNames::baseOf(const Text& tableName) {
    return dos::upperCase(OutputNamer::cleanTableName(tableName).substr(0, dos::baseNameLimit));
}

std::optional<OutputNames::Claim> OutputNames::claim(const Text& waveName,
                                                     const Text& instrumentName,
                                                     std::string_view extension,
                                                     const Accepts& accepts) {
    return claimBase(baseOf(OutputNamer::isUnnamed(waveName) ? instrumentName : waveName),
                     extension, accepts);
}

std::optional<OutputNames::Claim> OutputNames::claimBase(const Text& base,
                                                         std::string_view extension,
                                                         const Accepts& accepts) {
    Series& series = series_[base + Text(extension)];
    if (std::optional<Claim> held = acceptedPassedBy(series, base, extension, accepts)) {
        return held;
    }
    while (series.next <= highestNumber) {
        const unsigned number = series.next++;
        // An empty base has no name of its own: it starts at "~1".
        if (base.empty() && number == 0) {
            continue;
        }
        Text name = numberedName(base, number, extension);
        if (used_.count(name) != 0) {
            continue;
        }
        if (held_.count(name) == 0) {
            return use(std::move(name), false);
        }
        if (heldAsNamed_.count(name) == 0) {
            continue;
        }
        // Kept before the question, which may raise.
        series.passedBy.insert(number);
        const Verdict verdict = verdictOn(name, accepts);
        if (verdict == Verdict::passedBy) {
            continue;
        }
        series.passedBy.erase(number);
        if (verdict == Verdict::accepted) {
            return use(std::move(name), true);
        }
        heldAsNamed_.erase(name);
    }
    return std::nullopt;
}

std::optional<OutputNames::Claim> OutputNames::acceptedPassedBy(Series& series, const Text& base,
                                                                std::string_view extension,
                                                                const Accepts& accepts) {
    for (auto number = series.passedBy.begin(); number != series.passedBy.end();) {
        Text name = numberedName(base, *number, extension);
        // Another base whose numbered names coincide may have used it, or found it of no use,
        // since.
        const Verdict verdict = used_.count(name) != 0 || heldAsNamed_.count(name) == 0
                                    ? Verdict::neverAccepted
                                    : verdictOn(name, accepts);
        if (verdict == Verdict::passedBy) {
            ++number;
            continue;
        }
        number = series.passedBy.erase(number);
        if (verdict == Verdict::accepted) {
            return use(std::move(name), true);
        }
        // Still taken, never offered again.
        heldAsNamed_.erase(name);
    }
    return std::nullopt;
}

OutputNames::Verdict OutputNames::verdictOn(const Text& name, const Accepts& accepts) {
    return accepts ? accepts(name) : Verdict::passedBy;
}

OutputNames::Claim OutputNames::use(Text name, bool heldBefore) {
    used_.insert(name);
    return Claim{std::move(name), heldBefore};
}

}  // namespace wavecopy
