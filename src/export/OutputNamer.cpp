#include "export/OutputNamer.h"

#include <string_view>

#include "console/Console.h"
#include "console/Rounding.h"
#include "dos/DosNames.h"
#include "image/EmptyName.h"

namespace wavecopy {

namespace {

// The name an EPS gives a wave that nobody named.
constexpr std::string_view unnamedWave = "UNNAMED WS  ";
constexpr std::string_view outputExtension = ".w99";
constexpr std::size_t outputBaseLength = 8;

void replaceAll(Text& text, char from, char to) {
    for (char& c : text) {
        if (c == from) {
            c = to;
        }
    }
}

// Whether a DOS directory entry can hold the character: EPS names often use '+', '/', '#', '*'.
bool fitsDosName(char c) {
    return !dos::isForbiddenNameCharacter(static_cast<unsigned char>(c)) && c != '*' && c != '?' &&
           !dos::isSeparator(c);
}

}  // namespace

Text OutputNamer::announce(double waveBytes, const Text& tableName) {
    console_.printItem("Length: ", Separator::Semicolon);
    console_.printItem(Console::hexText(roundToInt32(waveBytes)), Separator::Semicolon);
    console_.printItem(" of ", Separator::Semicolon);
    console_.printItem(tableName, Separator::EndOfLine);
    const Text cleaned = cleanTableName(tableName);
    // A mend: a name of blanks and NULs alone left the original program nothing to name the file
    // after ("B:.w99", error 75); it is asked for as an unnamed wave's is.
    if (isUnnamed(tableName) || cleaned.empty()) {
        return console_.promptText(unnamedPrompt);
    }
    return cleaned;
}

Text OutputNamer::cleanTableName(const Text& tableName) {
    Text name = tableName;
    const std::size_t kept = name.find_last_not_of(std::string_view(" \0", 2));
    name.erase(kept == Text::npos ? 0 : kept + 1);
    cleanName(name);
    for (char& c : name) {
        if (!fitsDosName(c)) {
            c = '_';
        }
    }
    return name;
}

bool OutputNamer::isUnnamed(const Text& tableName) {
    return tableName == emptyName || tableName == unnamedWave;
}

Text OutputNamer::cleanName(Text& name) {
    const std::size_t kept = name.find_last_not_of(' ');
    name.erase(kept == Text::npos ? 0 : kept + 1);
    replaceAll(name, '.', '-');
    replaceAll(name, ' ', '_');
    return name;
}

Text OutputNamer::buildName(const Text& destPrefix, const Text& waveName) {
    Text cleaned = waveName;
    cleanName(cleaned);
    Text joined = destPrefix + cleaned.substr(0, outputBaseLength) + Text(outputExtension);
    joined.erase(0, joined.find_first_not_of(' '));
    return joined;
}

}  // namespace wavecopy
