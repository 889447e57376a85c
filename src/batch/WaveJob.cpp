#include "batch/WaveJob.h"

#include <string>

#include "batch/DiskDamageText.h"
#include "export/SoundFormat.h"
#include "image/WaveBounds.h"
#include "image/WaveTable.h"

namespace wavecopy {

bool WaveJob::instrument(const WalkedInstrument& walked) {
    const CatalogueInstrument& instrument = walked.instrument;
    bool anyWave = false;
    for (const CatalogueWave& wave : instrument.waves) {
        const OutputNames::Claim planned =
            this->planned(walked.instrument.folder, walked.instrument.name, wave);
        if (command_.wave != 0 && wave.number != command_.wave) {
            continue;
        }
        anyWave = true;
        if (interrupted_()) {
            return false;
        }
        const std::string missing = missingOfWave(wave, walked.fileBytes, walked.realDisk);
        if (!missing.empty()) {
            const BatchSubject subject =
                waveSubject(walked.imagePath, instrument.number, wave.number);
            if (failsWavesMissing_) {
                failMissing(subject, wave.dataOffset - WaveTable::sampleDataOffset, walked.cutShort,
                            missing);
                continue;
            }
            noteMissing(subject, walked.cutShort, missing);
        } else if (const std::string beyond = beyondTheImage(walked, wave); !beyond.empty()) {
            telling_.note(waveSubject(walked.imagePath, instrument.number, wave.number), beyond);
        }
        this->wave(walked, wave, planned);
    }
    for (const CatalogueInstrument::SlotOutside& outside : instrument.slotsOutside) {
        if (command_.wave != 0 && outside.slot != command_.wave) {
            continue;
        }
        const BatchSubject subject = waveSubject(walked.imagePath, instrument.number, outside.slot);
        if (failsWavesMissing_) {
            anyWave = true;
            failMissing(subject, outside.header, walked.cutShort, outside.missing);
        } else {
            noteMissing(subject, walked.cutShort, outside.missing);
        }
    }
    for (const CatalogueInstrument::CopyLeftOut& copy : instrument.copiesLeftOut) {
        if (command_.wave != 0 && copy.slot != command_.wave) {
            continue;
        }
        anyWave = anyWave || (copy.damaged && failsWavesMissing_);
        tellCopyLeftOut(walked, copy);
    }
    if (!anyWave && command_.wave != 0) {
        telling_.failed({walked.imagePath}, "no wave " + std::to_string(command_.wave) +
                                                " in instrument " +
                                                std::to_string(instrument.number));
    } else if (!anyWave) {
        instrumentWithoutWaves(walked);
    }
    return true;
}

void WaveJob::instrumentPassedBy(const PassedInstrument& passed) {
    for (const CatalogueWave& wave : passed.waves()) {
        planned(passed.folder, passed.name, wave);
    }
}

OutputNames::Claim WaveJob::planned(const std::vector<Text>& diskFolder, const Text& instrumentName,
                                    const CatalogueWave& wave) {
    return plan_.wave(diskFolder, wave.name, instrumentName, extensionOf(command_.format));
}

// An image of the fixed layout reads as zeros past its end, in both modes as in the dialogue; a
// wave whose samples run there is told, so that no file of zeros goes unremarked.
std::string WaveJob::beyondTheImage(const WalkedInstrument& walked, const CatalogueWave& wave) {
    const double end = wave.dataOffset + wave.bytes;
    if (walked.realDisk || end <= static_cast<double>(walked.fileBytes)) {
        return {};
    }
    return "its samples run to byte " + std::to_string(static_cast<std::uint64_t>(end)) +
           ", past the end of the image (" + std::to_string(walked.fileBytes) +
           " bytes): what is not there reads as zeros";
}

// A copy plays no wave of its own, but one that plays nothing is told as the instrument export
// tells it: a damaged one as a damaged wave, a copy of nothing the instrument holds as a note.
void WaveJob::tellCopyLeftOut(const WalkedInstrument& walked,
                              const CatalogueInstrument::CopyLeftOut& copy) {
    if (!copy.damaged) {
        telling_.note(instrumentSubject(walked.imagePath, walked.instrument.number), copy.reason);
        return;
    }
    const BatchSubject subject = waveSubject(walked.imagePath, walked.instrument.number, copy.slot);
    const bool cut = copy.pastEnd && !walked.cutShort.empty();
    if (failsWavesMissing_) {
        telling_.failed(subject, cut ? walked.cutShort : copy.reason);
    } else if (copy.pastEnd) {
        noteMissing(subject, walked.cutShort, copy.reason);
    } else {
        telling_.note(subject, copy.reason);
    }
}

// Where the file is cut short (a damaged chain, a part missing), that is what is wrong; otherwise
// the wave's own claims.
void WaveJob::failMissing(const BatchSubject& subject, double header, const std::string& cutShort,
                          const std::string& missing) {
    telling_.failed(subject,
                    cutShort.empty() || header < instrumentHeaderBytes ? missing : cutShort);
}

// What the file lacks is told unless its damage was; of a cut-short image, each wave it lacks,
// so that a listing shows which waves are not there.
void WaveJob::noteMissing(const BatchSubject& subject, const std::string& cutShort,
                          const std::string& missing) {
    if (cutShort.empty()) {
        telling_.note(subject, missing);
    } else if (cutShort == pastImageEndText) {
        telling_.note(subject, cutShort);
    }
}

}  // namespace wavecopy
