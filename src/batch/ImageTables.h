#pragma once

#include <string>
#include <vector>

#include "batch/BatchReport.h"
#include "batch/ListingColumns.h"
#include "console/Text.h"

namespace wavecopy {

// A listing for a person on a terminal: one table per image, under the image's path and a heading
// row, a blank line between tables. An image that gives no row gets no table. The path is given
// as the image names it and escaped here, like the cells (ListingColumns).
class ImageTables {
  public:
    ImageTables(std::vector<ListingColumns::Align> aligns, std::vector<Text> heading)
        : table_(std::move(aligns)), heading_(std::move(heading)) {}

    // A row of the table of the image at `imagePath`; the first row of a table follows its
    // heading.
    void add(const std::string& imagePath, std::vector<Text> row);
    // The table filled since the last, if any, as one report line; told once its image is read,
    // so that each table's columns fit all its rows.
    void tell(BatchReport& report);

  private:
    ListingColumns table_;
    const std::vector<Text> heading_;
    Text imagePath_;  // of the table being filled, escaped
    bool tablesTold_ = false;
};

}  // namespace wavecopy
