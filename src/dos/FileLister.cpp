/*
 * Turns file names and patterns into screen listings. Patterns are completed behind their prefix,
 * gathered into one flat list and searched for once; the result is then sorted back into its
 * groups, and each group that matched is shown with its own header and free space. The search
 * result is matched again with the same patterns, so one search serves several listings. Failures
 * leave as exceptions after a header has been printed.
 */
#include "dos/FileLister.h"

#include <span>
#include <vector>

#include "console/Console.h"
#include "console/RuntimeError.h"
#include "dos/FileSystem.h"
#include "dos/NamePattern.h"

namespace wavecopy {

namespace {

// Eight base characters, four for the extension with its dot, and six for the kind add up to 18.
constexpr std::size_t entryWidth = 18;
constexpr std::size_t baseField = 8;
constexpr std::size_t extensionField = 4;
const Text everyEntry = "*.*";

// The 18 characters of a listing entry: base-name field, extension field with its '.', kind field.
Text entryText(const dos::DirectoryEntry& entry) {
    const Text& name = entry.name;
    Text text;
    // One index runs through the name across both fields. For "AB.GKH" the base loop stops
    // advancing at the dot and pads with six blanks, then the extension loop takes ".GKH", dot
    // included. A name without a dot leaves the extension field blank.
    std::size_t next = 0;
    for (std::size_t position = 0; position < baseField; ++position) {
        if (next == name.size() || name[next] == '.') {
            text += ' ';
        } else {
            text += name[next++];
        }
    }
    for (std::size_t position = 0; position < extensionField; ++position) {
        text += next == name.size() ? ' ' : name[next++];
    }
    text += entry.attributes == dos::attributeDirectory ? "<DIR> " : "      ";
    return text;
}

}  // namespace

FileLister::FileLister(Console& console, dos::FileSystem& fileSystem)
    : console_(console), fileSystem_(fileSystem) {}

CompletedPath FileLister::completePath(const Text& fileSpec) {
    return wavecopy::completePath(fileSystem_, fileSpec);
}

// A single group with one empty pattern makes the whole specification the prefix.
void FileLister::list(const Text& fileSpec) {
    listGroups(fileSpec, {{Text()}});
}

void FileLister::listGroups(const Text& prefix,
                            const std::vector<std::vector<Text>>& patternGroups) {
    Text directory;
    std::vector<Text> patterns;
    std::vector<std::size_t> groupEnds;
    for (const std::vector<Text>& group : patternGroups) {
        for (const Text& pattern : group) {
            const CompletedPath completed = completePath(prefix + pattern);
            // The patterns are entry names behind one prefix, so each pass arrives at the same
            // directory and overwriting it is harmless.
            directory = completed.path.substr(0, completed.lastComponent);
            const Text lastComponent = completed.path.substr(completed.lastComponent);
            patterns.push_back(lastComponent.empty() ? everyEntry : lastComponent);
        }
        // Stores where the group ends in the flat list: groups of 2 and 3 patterns give ends 2 and
        // 5.
        groupEnds.push_back(patterns.size());
    }
    const char drive = directory[0];
    const Text header = Text{drive, ':', '\\'} + fileSystem_.currentDirectory(drive);

    std::vector<dos::DirectoryEntry> found;
    try {
        found = fileSystem_.listDirectory(directory, patterns);
    } catch (const RuntimeError&) {
        // A listing shows its header before it searches, so a failed search still shows it.
        console_.printItem(header, Separator::EndOfLine);
        throw;
    }

    bool listed = false;
    std::size_t groupStart = 0;
    for (const std::size_t groupEnd : groupEnds) {
        const dos::NamePatterns group(
            std::span<const Text>(patterns).subspan(groupStart, groupEnd - groupStart));
        std::vector<dos::DirectoryEntry> entries;
        for (const dos::DirectoryEntry& entry : found) {
            // An entry that matches patterns of two groups appears in both listings.
            if (group.matches(entry.name)) {
                entries.push_back(entry);
            }
        }
        if (!entries.empty()) {
            show(header, entries, drive);
            listed = true;
        }
        groupStart = groupEnd;
    }
    if (!listed) {
        console_.printItem(header, Separator::EndOfLine);
        raise(ErrorCode::fileNotFound);
    }
}

void FileLister::show(const Text& header, const std::vector<dos::DirectoryEntry>& entries,
                      char drive) {
    console_.printItem(header, Separator::EndOfLine);
    for (const dos::DirectoryEntry& entry : entries) {
        console_.printItem(entryText(entry), Separator::Semicolon);
        // Breaks the line as soon as another entry of 18 characters would reach the line width, so
        // that no entry is split.
        if (static_cast<std::size_t>(console_.printPosition()) + entryWidth >=
            static_cast<std::size_t>(Console::lineWidth)) {
            console_.lineEnd();
        }
    }
    console_.lineEnd();

    // Printed as a real number so that a figure of 2^31 bytes or more shows in full.
    console_.printItem(static_cast<double>(fileSystem_.freeBytes(drive)), Separator::Semicolon);
    console_.printItem("Bytes free", Separator::EndOfLine);
}

// Returning normally means that a match was found; a missing name leaves through the error 53 that
// list raises.
void FileLister::probe(const Text& name) {
    console_.setPages(1, 0);
    list(name);
    console_.setPages(0, 0);
}

}  // namespace wavecopy
