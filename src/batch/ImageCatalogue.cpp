#include "batch/ImageCatalogue.h"

#include "image/EmptyName.h"
#include "image/ImageReader.h"
#include "image/InstrumentDirectory.h"
#include "image/WaveTable.h"

namespace wavecopy {

std::vector<CatalogueInstrument> readCatalogue(ImageReader& reader, Console& console) {
    const double imageBase = reader.readHeaderBase();
    InstrumentDirectory directory;
    directory.loadAndList(reader, console);

    std::vector<CatalogueInstrument> instruments;
    for (std::int16_t number = 1; number < directory.instrumentCount; ++number) {
        // Only an instrument's entry fills its name slot.
        if (directory.instrumentNames[number].size() != imageNameLength) {
            continue;
        }
        CatalogueInstrument instrument{number, directory.instrumentNames[number], {}};
        const double instrumentOffset = directory.instrumentStart[number] + imageBase;
        WaveTable waves;
        waves.loadAndList(reader, console, instrumentOffset);
        for (std::int16_t wave = 1; wave <= waves.waveCount; ++wave) {
            if (waves.waveLengths[wave] < WaveTable::shortestExportable) {
                continue;
            }
            instrument.waves.push_back(
                {wave, waves.waveNames[wave], waves.waveLengths[wave],
                 instrumentOffset + waves.waveHeaderOffsets[wave] + WaveTable::sampleDataOffset});
        }
        instruments.push_back(std::move(instrument));
    }
    return instruments;
}

}  // namespace wavecopy
