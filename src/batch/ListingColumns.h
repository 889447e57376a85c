#pragma once

#include <cstddef>
#include <vector>

#include "console/Text.h"

namespace wavecopy {

// A MIDI note number as a musician names the key: C4 for 60, A4 for 69, C#-1 for 1, G9 for 127.
Text noteNameOf(int key);

// A table for a person to read on a terminal: each column as wide as its widest cell and two
// blanks apart, numbers to the right, text to the left, trailing blanks dropped. The cells are
// given escaped (console/EscapedText.h), so one byte is one column on the screen.
class ListingColumns {
  public:
    enum class Align { left, right };

    explicit ListingColumns(std::vector<Align> aligns) : aligns_(std::move(aligns)) {}

    void add(std::vector<Text> row) { rows_.push_back(std::move(row)); }
    bool empty() const { return rows_.empty(); }

    // The rows laid out, each ending in '\n', and forgotten.
    Text take();

  private:
    std::vector<Align> aligns_;
    std::vector<std::vector<Text>> rows_;
};

}  // namespace wavecopy
