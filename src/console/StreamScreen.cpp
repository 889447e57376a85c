/*
 * Writes screen changes to the sink as one run of bytes, in the order they are reported, and
 * passes `flush` on to it.
 */
#include "console/StreamScreen.h"

namespace wavecopy {

void StreamScreen::glyphShown(int, int, int, unsigned char byte) {
    const char glyph = static_cast<char>(byte);
    sink_.write(std::string_view(&glyph, 1));
}

void StreamScreen::lineEnded(int, bool) {
    sink_.write("\n");
}

void StreamScreen::screenCleared(int, bool) {
    sink_.write("\f");
}

void StreamScreen::bell() {
    sink_.write("\a");
}

void StreamScreen::flush() {
    sink_.flush();
}

}  // namespace wavecopy
