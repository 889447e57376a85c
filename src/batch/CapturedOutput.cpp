/*
 * Appends each write to the caller's vector, in call order.
 */
#include "batch/CapturedOutput.h"

namespace wavecopy {

void CapturedOutput::write(const unsigned char* bytes, std::size_t count) {
    bytes_.insert(bytes_.end(), bytes, bytes + count);
}

}  // namespace wavecopy
