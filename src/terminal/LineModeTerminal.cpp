#include "terminal/LineModeTerminal.h"

#include <cstdlib>
#include <string_view>

#include "signals/InterruptBreak.h"

namespace wavecopy::host {

bool terminalTypeIsDumb() {
    const char* type = std::getenv("TERM");
    return type == nullptr || *type == '\0' || std::string_view(type) == "dumb";
}

void LineModeScreen::entryEchoStarts() {
    echoing_ = true;
}

void LineModeScreen::entryEchoEnds(bool enterPressed) {
    echoing_ = false;
    lineEndEchoed_ = enterPressed;
}

void LineModeScreen::glyphShown(int page, int row, int column, unsigned char byte) {
    if (echoing_) {
        return;
    }
    lineEndEchoed_ = false;
    stream_.glyphShown(page, row, column, byte);
}

void LineModeScreen::lineEnded(int page, bool scrolled) {
    if (echoing_) {
        return;
    }
    if (lineEndEchoed_) {
        lineEndEchoed_ = false;
        return;
    }
    stream_.lineEnded(page, scrolled);
}

void LineModeScreen::cursorMoved(int page, int row, int column) {
    stream_.cursorMoved(page, row, column);
}

void LineModeScreen::screenCleared(int page, bool bottomRowToo) {
    lineEndEchoed_ = false;
    stream_.screenCleared(page, bottomRowToo);
}

void LineModeScreen::bell() {
    stream_.bell();
}

void LineModeScreen::pagesSelected(int activePage, int visiblePage) {
    stream_.pagesSelected(activePage, visiblePage);
}

void LineModeScreen::keyLabelsChanged(bool shown) {
    stream_.keyLabelsChanged(shown);
}

void LineModeScreen::flush() {
    stream_.flush();
}

LineModeEntry::LineModeEntry(int terminalFd, LineModeScreen& screen)
    : lines_(terminalFd, interruptRequested), screen_(screen) {}

Text LineModeEntry::readEntry(Console& console) {
    // Ends the echo however the entry ends; only a line read to its end had Enter behind it, not
    // one broken off with Ctrl-C or ended with the input.
    struct EchoOfTheEntry {
        LineModeScreen& screen;
        bool enterPressed = false;
        ~EchoOfTheEntry() { screen.entryEchoEnds(enterPressed); }
    } echo{screen_};
    screen_.entryEchoStarts();
    Text line = lines_.readEntry(console);
    echo.enterPressed = true;
    return line;
}

}  // namespace wavecopy::host
