#include "batch/ImageTables.h"

#include "console/EscapedText.h"

namespace wavecopy {

void ImageTables::add(const std::string& imagePath, std::vector<Text> row) {
    if (table_.empty()) {
        imagePath_ = escapedText(imagePath);
        table_.add(heading_);
    }
    table_.add(std::move(row));
}

void ImageTables::tell(BatchReport& report) {
    if (table_.empty()) {
        return;
    }
    Text text = (tablesTold_ ? "\n" : "") + imagePath_ + "\n" + table_.take();
    text.pop_back();
    tablesTold_ = true;
    report.line(text);
}

}  // namespace wavecopy
