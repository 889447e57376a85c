#include "batch/WaveListing.h"

#include <optional>
#include <vector>

#include "batch/FieldText.h"
#include "console/EscapedText.h"
#include "export/SoundFormat.h"
#include "export/TxWaveWriter.h"
#include "image/WaveFacts.h"

namespace wavecopy {

namespace {

const Text listHeader =
    "image\tinstrument\tinstrument_name\twave\twave_name\tbytes\tsamples\tfile\tfolder\trate"
    "\troot_key\tloop_start\tloop_end";

// Rate, root key and loop as --list shows them: the loop's fields empty when there is none.
std::vector<Text> soundFields(const WaveFacts& facts) {
    return {std::to_string(facts.wholeRateHz()), std::to_string(facts.rootKey),
            facts.loop ? wholeNumberField(static_cast<double>(facts.loop->start)) : "",
            facts.loop ? wholeNumberField(static_cast<double>(facts.loop->end)) : ""};
}

}  // namespace

void WaveListing::runBegun() {
    telling_.report().line(listHeader);
}

void WaveListing::wave(const WalkedInstrument& walked, const CatalogueWave& wave,
                       const OutputNames::Claim& planned) {
    const CatalogueInstrument& instrument = walked.instrument;
    const std::vector<Text> sound =
        soundFields(readWaveFacts(walked.reader, wave.dataOffset, wave.bytes, walked.realDisk));
    telling_.report().line(
        joinedFields({escapedText(walked.imagePath), std::to_string(instrument.number),
                      nameField(instrument.name), std::to_string(wave.number), nameField(wave.name),
                      wholeNumberField(wave.bytes),
                      wholeNumberField(TxWaveWriter::sampleCountsOf(wave.bytes).reported),
                      planned.name, folderField(instrument.folder), sound[0], sound[1],
                      sound[2], sound[3]}));
}

void WaveListing::instrumentWithoutWaves(const WalkedInstrument& walked) {
    const CatalogueInstrument& instrument = walked.instrument;
    telling_.report().line(
        joinedFields({escapedText(walked.imagePath), std::to_string(instrument.number),
                      nameField(instrument.name), "", "", "", "", "",
                      folderField(instrument.folder), "", "", "", ""}));
}

}  // namespace wavecopy
