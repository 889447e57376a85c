#include "batch/WaveJob.h"

#include <string>

namespace wavecopy {

bool WaveJob::instrument(const WalkedInstrument& walked) {
    const bool checksEnd = failsWavesPastEnd_ && walked.shortFile != ShortFile::none;
    bool anyWave = false;
    for (const CatalogueWave& wave : walked.instrument.waves) {
        if (command_.wave != 0 && wave.number != command_.wave) {
            continue;
        }
        anyWave = true;
        if (interrupted_()) {
            return false;
        }
        if (checksEnd && runsPastEnd(wave, walked.fileBytes)) {
            failPastEnd(walked, wave.number);
            continue;
        }
        this->wave(walked, wave);
    }
    if (checksEnd) {
        for (const std::int16_t slot : walked.instrument.slotsPastEnd) {
            if (command_.wave == 0 || slot == command_.wave) {
                anyWave = true;
                failPastEnd(walked, slot);
            }
        }
    }
    if (!anyWave && command_.wave != 0) {
        telling_.failed({walked.imagePath}, "no wave " + std::to_string(command_.wave) +
                                                " in instrument " +
                                                std::to_string(walked.instrument.number));
    } else if (!anyWave) {
        instrumentWithoutWaves(walked);
    }
    return true;
}

void WaveJob::failPastEnd(const WalkedInstrument& walked, int wave) {
    telling_.failed(
        waveSubject(walked.imagePath, walked.instrument.number, wave),
        walked.shortFile == ShortFile::damaged
            ? "lies past the end of its damaged file"
            : "lies past the part on this disk; its other parts are not among the images");
}

}  // namespace wavecopy
