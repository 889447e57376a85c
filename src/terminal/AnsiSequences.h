#pragma once

#include <string>
#include <string_view>

namespace wavecopy::host::ansi {

// Writers of the ANSI/VT control sequences the terminal back end uses. Each appends to `out`, so
// one update is built in one buffer and its bytes can be read back in tests. Rows count from 1,
// columns from 0, as in the screen model.

void moveTo(std::string& out, int row, int column);
// Rows `top` to `bottom` scroll; the cursor stays where it was.
void setScrollingRegion(std::string& out, int top, int bottom);
void eraseLine(std::string& out);
// From the top of the screen to the cursor, the cursor's cell included.
void eraseAbove(std::string& out);
void eraseScreen(std::string& out);
// At the bottom of the scrolling region, scrolls the region up by one row.
void lineFeed(std::string& out);
void bell(std::string& out);
void setAutowrap(std::string& out, bool on);
void requestCursorPosition(std::string& out);

// Undoes every mode the back end sets: scrolling region (keeping the cursor where it stands),
// autowrap, attributes, and shows the cursor. A constant, so a signal handler can write it.
std::string_view resetSequence();
// Blanks the bottom row of the screen, whatever its number, and leaves the cursor where it was.
std::string_view eraseBottomRowSequence();

}  // namespace wavecopy::host::ansi
