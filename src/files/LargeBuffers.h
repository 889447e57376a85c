#pragma once

namespace wavecopy::host {

// Has every buffer of 1 MiB or more mapped on its own and given back to the system when it is
// freed. The C library otherwise raises that threshold to the largest buffer freed so far, and
// keeps such buffers in the heap of the thread that freed them: the batch mode's workers, each
// building a file of up to 12.6 MB, would keep one each. The smaller buffers freed stay in the
// heaps up to the same 1 MiB a heap, instead of the 128 KiB the C library keeps once the first
// threshold is set: giving each back as it is freed makes every thread of the process stop for
// the change of its mappings, which the renderings of whole instruments, many buffers of a few
// hundred KiB each, did thousands of times a second.
void returnLargeBuffersToTheSystem();

}  // namespace wavecopy::host
