/*
 * Feeds scripted lines to a console as its entries and records what page 0 shows, one character
 * per glyph and a newline per ended line.
 */
#include "support/TranscriptConsole.h"

#include "console/RuntimeError.h"

namespace wavecopy::test {

TranscriptConsole::TranscriptConsole(std::vector<Text> entries) : console_(observer_, entries_) {
    entries_.lines.assign(entries.begin(), entries.end());
}

void TranscriptConsole::Observer::glyphShown(int page, int, int, unsigned char byte) {
    if (page == 0) {
        transcript += static_cast<char>(byte);
    }
}

void TranscriptConsole::Observer::lineEnded(int page, bool) {
    if (page == 0) {
        transcript += '\n';
    }
}

Text TranscriptConsole::Script::readEntry(Console& console) {
    // An exhausted script raises an error here, because front() on an empty deque is undefined.
    if (lines.empty()) {
        raise(ErrorCode::inputPastEndOfFile);
    }
    Text line = lines.front();
    lines.pop_front();
    ++taken;
    console.echoGlyphs(line);
    return line;
}

}  // namespace wavecopy::test
