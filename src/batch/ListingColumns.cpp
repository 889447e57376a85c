#include "batch/ListingColumns.h"

#include <algorithm>
#include <array>
#include <string>

namespace wavecopy {

Text noteNameOf(int key) {
    static constexpr std::array<const char*, 12> names = {"C",  "C#", "D",  "D#", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "A#", "B"};
    // Octave -1 begins at key 0; the floor keeps a negative key in its own octave.
    const int octave = (key >= 0 ? key / 12 : (key - 11) / 12) - 1;
    return Text(names[static_cast<std::size_t>(((key % 12) + 12) % 12)]) + std::to_string(octave);
}

Text ListingColumns::take() {
    std::vector<std::size_t> widths(aligns_.size(), 0);
    for (const std::vector<Text>& row : rows_) {
        for (std::size_t column = 0; column < row.size() && column < widths.size(); ++column) {
            widths[column] = std::max(widths[column], row[column].size());
        }
    }
    Text table;
    for (const std::vector<Text>& row : rows_) {
        Text line;
        for (std::size_t column = 0; column < row.size() && column < widths.size(); ++column) {
            const Text padding(widths[column] - row[column].size(), ' ');
            line += column == 0 ? "" : "  ";
            line += aligns_[column] == Align::right ? padding + row[column] : row[column] + padding;
        }
        line.erase(line.find_last_not_of(' ') + 1);
        table += line + "\n";
    }
    rows_.clear();
    return table;
}

}  // namespace wavecopy
