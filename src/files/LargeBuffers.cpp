#include "files/LargeBuffers.h"

#include <malloc.h>

namespace wavecopy::host {

void returnLargeBuffersToTheSystem() {
    constexpr int largeBufferBytes = 1 << 20;
    ::mallopt(M_MMAP_THRESHOLD, largeBufferBytes);
    ::mallopt(M_TRIM_THRESHOLD, largeBufferBytes);
}

}  // namespace wavecopy::host
