#include "terminal/AnsiSequences.h"

namespace wavecopy::host::ansi {
namespace {

constexpr std::string_view csi = "\x1b[";
// DECSTBM homes the cursor; saving and restoring it around the change keeps it in place.
constexpr std::string_view saveCursor =
    "\x1b"
    "7";
constexpr std::string_view restoreCursor =
    "\x1b"
    "8";

}  // namespace

void moveTo(std::string& out, int row, int column) {
    out += csi;
    out += std::to_string(row);
    out += ';';
    out += std::to_string(column + 1);
    out += 'H';
}

void setScrollingRegion(std::string& out, int top, int bottom) {
    out += saveCursor;
    out += csi;
    out += std::to_string(top);
    out += ';';
    out += std::to_string(bottom);
    out += 'r';
    out += restoreCursor;
}

void eraseLine(std::string& out) {
    out += csi;
    out += "2K";
}

void eraseAbove(std::string& out) {
    out += csi;
    out += "1J";
}

void eraseScreen(std::string& out) {
    out += csi;
    out += "2J";
}

void lineFeed(std::string& out) {
    out += '\n';
}

void bell(std::string& out) {
    out += '\a';
}

void setAutowrap(std::string& out, bool on) {
    out += csi;
    out += on ? "?7h" : "?7l";
}

void requestCursorPosition(std::string& out) {
    out += csi;
    out += "6n";
}

std::string_view resetSequence() {
    return "\x1b"
           "7"
           "\x1b[r"
           "\x1b"
           "8"
           "\x1b[?7h"
           "\x1b[0m"
           "\x1b[?25h";
}

std::string_view eraseBottomRowSequence() {
    // A row number beyond the screen stands for its last row.
    return "\x1b"
           "7"
           "\x1b[9999;1H"
           "\x1b[2K"
           "\x1b"
           "8";
}

}  // namespace wavecopy::host::ansi
