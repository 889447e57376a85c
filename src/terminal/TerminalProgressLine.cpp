#include "terminal/TerminalProgressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "terminal/AnsiSequences.h"
#include "terminal/LineModeTerminal.h"

namespace wavecopy::host {

namespace {

constexpr std::size_t defaultColumns = 80;

std::size_t columnsOf(int terminal) {
    winsize size{};
    if (::ioctl(terminal, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return defaultColumns;
}

// At most `limit` bytes, never ending inside a UTF-8 sequence.
std::string_view cutAt(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

}  // namespace

bool terminalTakesProgressLine(int descriptor) {
    return ::isatty(descriptor) == 1 && !terminalTypeIsDumb();
}

TerminalProgressLine::~TerminalProgressLine() {
    erase();
}

void TerminalProgressLine::show(std::string_view text) {
    rewrite(cutAt(text, columnsOf(terminal_) - 1));
    shown_ = true;
}

void TerminalProgressLine::erase() {
    if (shown_) {
        rewrite("");
        shown_ = false;
    }
}

void TerminalProgressLine::rewrite(std::string_view text) {
    std::string update = "\r";
    ansi::eraseLine(update);
    update += text;
    sink_.write(update);
    sink_.flush();
}

}  // namespace wavecopy::host
