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

using Align = ListingColumns::Align;

// The table's columns: those of the tab-separated line without the image, which heads the table,
// and the note name beside the root key.
const std::vector<Align> tableAligns = {
    Align::right, Align::left,  Align::right, Align::left, Align::right, Align::right, Align::left,
    Align::left,  Align::right, Align::right, Align::left, Align::right, Align::right};
const std::vector<Text> tableHeader = {"inst",    "instrument", "wave",    "wave name", "bytes",
                                       "samples", "file",       "folder",  "rate",      "key",
                                       "note",    "loop start", "loop end"};

}  // namespace

WaveListing::WaveListing(const BatchCommand& command, bool (*interrupted)(), RunTelling& telling,
                         bool forTerminal)
    : WaveJob(command, interrupted, telling, false),
      forTerminal_(forTerminal),
      tables_(tableAligns, tableHeader) {}

void WaveListing::runBegun() {
    if (!forTerminal_) {
        telling_.report().line(listHeader);
    }
}

void WaveListing::imageBegun(std::size_t, const std::string&) {
    tables_.tell(telling_.report());
}

void WaveListing::wave(const WalkedInstrument& walked, const CatalogueWave& wave,
                       const OutputNames::Claim& planned) {
    const WaveFacts facts =
        readWaveFacts(walked.reader, wave.dataOffset, wave.bytes, walked.realDisk);
    row(walked,
        {std::to_string(wave.number), nameField(wave.name), wholeNumberField(wave.bytes),
         wholeNumberField(TxWaveWriter::sampleCountsOf(wave.bytes).reported), planned.name},
        &facts);
}

void WaveListing::instrumentWithoutWaves(const WalkedInstrument& walked) {
    row(walked, {"", "", "", "", ""}, nullptr);
}

void WaveListing::row(const WalkedInstrument& walked, std::vector<Text> waveFields,
                      const WaveFacts* facts) {
    const CatalogueInstrument& instrument = walked.instrument;
    std::vector<Text> fields = {std::to_string(instrument.number), nameField(instrument.name)};
    fields.insert(fields.end(), waveFields.begin(), waveFields.end());
    fields.push_back(folderField(instrument.folder));
    // Rate, root key and loop: the loop's fields empty when there is none.
    const bool looped = facts != nullptr && facts->loop;
    fields.push_back(facts != nullptr ? std::to_string(facts->wholeRateHz()) : "");
    fields.push_back(facts != nullptr ? std::to_string(facts->rootKey) : "");
    if (forTerminal_) {
        fields.push_back(facts != nullptr ? noteNameOf(facts->rootKey) : "");
    }
    fields.push_back(looped ? wholeNumberField(static_cast<double>(facts->loop->start)) : "");
    fields.push_back(looped ? wholeNumberField(static_cast<double>(facts->loop->end)) : "");
    if (!forTerminal_) {
        Text line = escapedText(walked.imagePath);
        for (const Text& field : fields) {
            line += "\t" + field;
        }
        telling_.report().line(line);
        return;
    }
    tables_.add(walked.imagePath, std::move(fields));
}

}  // namespace wavecopy
