/*
 * Collects each write in memory, so an error from the file's own write first appears at close().
 */
#include "batch/WholeFileOutput.h"

namespace wavecopy {

void WholeFileOutput::write(const unsigned char* bytes, std::size_t count) {
    bytes_.insert(bytes_.end(), bytes, bytes + count);
}

void WholeFileOutput::close() {
    file_->write(bytes_.data(), bytes_.size());
    bytes_ = {};
    file_->close();
}

}  // namespace wavecopy
