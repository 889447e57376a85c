#pragma once

#include <cstdint>

namespace wavecopy {

// Where the dialogue stands; a failure carries the region of this point as its error line. The
// rename entry shares the probe's region but not its recovery: a failed entry must not count as
// "no such file", or the existing file would be replaced.
enum class DialoguePoint { beforeProbe, probe, renameEntry, writing, handler };

constexpr std::uint16_t regionOf(DialoguePoint point) {
    switch (point) {
        case DialoguePoint::beforeProbe:
            return 0;
        case DialoguePoint::probe:
        case DialoguePoint::renameEntry:
            return 10000;
        case DialoguePoint::writing:
            return 10020;
        case DialoguePoint::handler:
            return 30000;
    }
    return 0;
}

}  // namespace wavecopy
