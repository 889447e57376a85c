#include "dos/FileLister.h"

#include <vector>

#include "console/Console.h"
#include "console/RuntimeError.h"
#include "dos/FileSystem.h"

namespace wavecopy {

namespace {

constexpr std::size_t entryWidth = 18;
constexpr std::size_t baseField = 8;
constexpr std::size_t extensionField = 4;
const Text everyEntry = "*.*";

// The 18 characters of a listing entry: base-name field, extension field with its '.', kind field.
Text entryText(const dos::DirectoryEntry& entry) {
    const Text& name = entry.name;
    Text text;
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

void FileLister::list(const Text& fileSpec) {
    const CompletedPath completed = completePath(fileSpec);
    const char drive = completed.path[0];
    const Text currentDirectory = fileSystem_.currentDirectory(drive);
    console_.printItem(Text{drive, ':', '\\'} + currentDirectory, Separator::EndOfLine);

    Text lastComponent = completed.path.substr(completed.lastComponent);
    if (lastComponent.empty()) {
        lastComponent = everyEntry;
    }
    const std::vector<dos::DirectoryEntry> found =
        fileSystem_.listDirectory(completed.path.substr(0, completed.lastComponent), lastComponent);
    if (found.empty()) {
        raise(ErrorCode::fileNotFound);
    }

    for (const dos::DirectoryEntry& entry : found) {
        console_.printItem(entryText(entry), Separator::Semicolon);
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

void FileLister::probe(const Text& name) {
    console_.setPages(1, 0);
    list(name);
    console_.setPages(0, 0);
}

}  // namespace wavecopy
