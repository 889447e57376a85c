#pragma once

#include "console/Text.h"

namespace wavecopy {

class Console;

// Supplies the line of one entry: from the keyboard through the line editor, or from redirected
// standard input. It echoes through the console so the screen reads as if the line was typed.
class EntrySource {
  public:
    virtual ~EntrySource() = default;

    // Returns the finished entry line (Enter pressed). Raises RuntimeError 62 when redirected input
    // has ended before the line began; throws BreakRequest on Ctrl-C or Ctrl-Break, after leaving
    // the cursor behind the text entered so far.
    virtual Text readEntry(Console& console) = 0;
};

}  // namespace wavecopy
