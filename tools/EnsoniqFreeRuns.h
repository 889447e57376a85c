#pragma once

// The free blocks of a disk's data area as runs: the disk writer's own (src/diskwriter/FreeRuns.h).

#include "diskwriter/FreeRuns.h"

namespace wavecopy::ensoniq {

using FreeRuns = diskwriter::FreeRuns;

}  // namespace wavecopy::ensoniq
