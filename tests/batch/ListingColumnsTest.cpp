#include <gtest/gtest.h>

#include "batch/ListingColumns.h"

namespace wavecopy {
namespace {

// MIDI's middle C is C4 = 60, so key 0 is C-1 and the highest key, 127, G9.
TEST(ListingColumns, NoteNamesCountOctavesFromMiddleC4) {
    const std::vector<std::pair<int, Text>> cases = {{0, "C-1"}, {11, "B-1"}, {12, "C0"},
                                                     {59, "B3"}, {60, "C4"},  {61, "C#4"},
                                                     {69, "A4"}, {70, "A#4"}, {127, "G9"}};
    for (const auto& [key, name] : cases) {
        EXPECT_EQ(noteNameOf(key), name) << key;
    }
}

// A cell wider than the heading widens its column for every row; an empty cell at the end of a
// row leaves no blanks behind it.
TEST(ListingColumns, ColumnsTakeTheirWidestCell) {
    using Align = ListingColumns::Align;
    ListingColumns table({Align::right, Align::left, Align::right});
    table.add({"n", "name", "bytes"});
    table.add({"12", "A", "7"});
    table.add({"3", "LONGER NAME", ""});
    EXPECT_EQ(table.take(),
              " n  name         bytes\n"
              "12  A                7\n"
              " 3  LONGER NAME\n");
    EXPECT_TRUE(table.empty());
}

}  // namespace
}  // namespace wavecopy
