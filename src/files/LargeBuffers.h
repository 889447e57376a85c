#pragma once

namespace wavecopy::host {

// Has every buffer of 1 MiB or more mapped on its own and given back to the system when it is
// freed. The C library otherwise raises that threshold to the largest buffer freed so far, and
// keeps such buffers in the heap of the thread that freed them: the batch mode's workers, each
// building a file of up to 12.6 MB, would keep one each.
void returnLargeBuffersToTheSystem();

}  // namespace wavecopy::host
