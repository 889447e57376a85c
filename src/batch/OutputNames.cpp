#include "batch/OutputNames.h"

#include <algorithm>

#include "dos/DosNames.h"
#include "export/OutputNamer.h"

namespace wavecopy {

namespace {

// What no common file system holds in a name: control bytes, bytes that are no ASCII (and so no
// UTF-8 of their own), the separators of Unix and Windows and Windows' reserved characters.
bool fitsShownName(unsigned char c) {
    if (c < 0x20 || c >= 0x7F) {
        return false;
    }
    switch (c) {
        case '/':
        case '\\':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return false;
        default:
            return true;
    }
}

}  // namespace

OutputNames::OutputNames(const std::vector<std::string>& folderEntries, Style style)
    : style_(style) {
    held_.reserve(folderEntries.size());
    for (const std::string& entry : folderEntries) {
        held_.insert(dos::upperCase(entry));
        if (style_ == Style::shown || dos::upperCase(entry) == entry) {
            heldAsNamed_.insert(entry);
        }
    }
}

Text OutputNames::dosBaseOf(const Text& tableName) {
    return dos::upperCase(OutputNamer::cleanTableName(tableName).substr(0, dos::baseNameLimit));
}

Text OutputNames::shownBaseOf(const Text& tableName) {
    Text name = tableName;
    const std::size_t kept = name.find_last_not_of(std::string_view(" \0", 2));
    name.erase(kept == Text::npos ? 0 : kept + 1);
    for (char& c : name) {
        if (!fitsShownName(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    // Windows drops a '.' at the end, and "." and ".." are no names.
    if (!name.empty() && name.back() == '.') {
        name.back() = '_';
    }
    return name.empty() ? Text("_") : name;
}

Text OutputNames::baseOf(const Text& tableName) const {
    return style_ == Style::dos ? dosBaseOf(tableName) : shownBaseOf(tableName);
}

Text OutputNames::waveBaseOf(const Text& waveName, const Text& instrumentName) const {
    return baseOf(OutputNamer::isUnnamed(waveName) ? instrumentName : waveName);
}

// DOS: "~n" in place of the base's last characters where the 8 would not hold both. Shown: " (n+1)"
// behind the base, the second of a name being its "(2)".
Text OutputNames::numberedName(const Text& base, unsigned number,
                               std::string_view extension) const {
    if (number == 0) {
        return base + Text(extension);
    }
    if (style_ == Style::shown) {
        const Text tail = "(" + std::to_string(number + 1) + ")";
        return (base.empty() ? tail : base + " " + tail) + Text(extension);
    }
    const Text tail = "~" + std::to_string(number);
    return base.substr(0, dos::baseNameLimit - tail.size()) + tail + Text(extension);
}

std::optional<OutputNames::Claim> OutputNames::claim(const Text& waveName,
                                                     const Text& instrumentName,
                                                     std::string_view extension,
                                                     const Accepts& accepts, unsigned fromNumber) {
    return claimBase(waveBaseOf(waveName, instrumentName), extension, accepts, fromNumber);
}

std::optional<OutputNames::Claim> OutputNames::claimBase(const Text& base,
                                                         std::string_view extension,
                                                         const Accepts& accepts,
                                                         unsigned fromNumber) {
    Series& series = series_[base + Text(extension)];
    if (std::optional<Claim> held = acceptedPassedBy(series, base, extension, accepts)) {
        return held;
    }
    unsigned number = std::max(fromNumber, series.next);
    for (; number <= highestNumber; ++number) {
        // Below `next` every name is used or held; a claim that starts above it leaves `next`
        // where it is.
        if (number == series.next) {
            ++series.next;
        }
        // An empty base has no name of its own: it starts at "~1".
        if (base.empty() && number == 0) {
            continue;
        }
        Text name = numberedName(base, number, extension);
        if (isUsed(name)) {
            continue;
        }
        if (held_.count(dos::upperCase(name)) == 0) {
            return use(std::move(name), false, number);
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
            return use(std::move(name), true, number);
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
        const Verdict verdict = isUsed(name) || heldAsNamed_.count(name) == 0
                                    ? Verdict::neverAccepted
                                    : verdictOn(name, accepts);
        if (verdict == Verdict::passedBy) {
            ++number;
            continue;
        }
        const unsigned accepted = *number;
        number = series.passedBy.erase(number);
        if (verdict == Verdict::accepted) {
            return use(std::move(name), true, accepted);
        }
        // Still taken, never offered again.
        heldAsNamed_.erase(name);
    }
    return std::nullopt;
}

OutputNames::Verdict OutputNames::verdictOn(const Text& name, const Accepts& accepts) {
    return accepts ? accepts(name) : Verdict::passedBy;
}

bool OutputNames::isUsed(const Text& name) const {
    return used_.count(dos::upperCase(name)) != 0;
}

OutputNames::Claim OutputNames::use(Text name, bool heldBefore, unsigned number) {
    used_.insert(dos::upperCase(name));
    return Claim{std::move(name), heldBefore, number};
}

}  // namespace wavecopy
