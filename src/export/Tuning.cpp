#include "export/Tuning.h"

#include <algorithm>

namespace wavecopy {

Tuning tuningOf(int semitones, int cents, int widestSemitones) {
    Tuning tuning{semitones + cents / 100, cents % 100, false};
    if (tuning.semitones > widestSemitones || tuning.semitones < -widestSemitones) {
        tuning.semitones = std::clamp(tuning.semitones, -widestSemitones, widestSemitones);
        tuning.held = true;
    }
    return tuning;
}

}  // namespace wavecopy
