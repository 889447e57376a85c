#include "batch/ImageCatalogue.h"

#include <algorithm>
#include <array>

#include "disk/PagedFile.h"
#include "disk/SharedFile.h"
#include "image/EmptyName.h"
#include "image/ImageReader.h"
#include "image/InstrumentDirectory.h"
#include "image/WaveBounds.h"
#include "image/WaveTable.h"
#include "image/WavesampleJudgement.h"

namespace wavecopy {

namespace {

// The waves of a freshly listed table that the wave menu accepts.
std::vector<CatalogueWave> acceptedWaves(const WaveTable& waves, double instrumentOffset) {
    std::vector<CatalogueWave> accepted;
    for (std::int16_t wave = 1; wave <= waves.waveCount; ++wave) {
        if (waves.waveLengths[wave] < WaveTable::shortestExportable) {
            continue;
        }
        // With the instrument at 1000 and its wave header at 200, the samples begin at 1200 plus
        // sampleDataOffset.
        accepted.push_back(
            {wave, waves.waveNames[wave], waves.waveLengths[wave],
             instrumentOffset + waves.waveHeaderOffsets[wave] + WaveTable::sampleDataOffset});
    }
    return accepted;
}

}  // namespace

std::vector<CatalogueInstrument> readFixedLayoutCatalogue(ImageReader& reader, Console& console) {
    const double imageBase = reader.readHeaderBase();
    InstrumentDirectory directory;
    directory.loadAndList(reader, console);

    std::vector<CatalogueInstrument> instruments;
    for (std::int16_t number = 1; number < directory.instrumentCount; ++number) {
        // Only an instrument's entry fills its name slot.
        if (directory.instrumentNames[number].size() != imageNameLength) {
            continue;
        }
        const double instrumentOffset = directory.instrumentStart[number] + imageBase;
        WaveTable waves;
        waves.loadAndList(reader, console, instrumentOffset);
        instruments.push_back({number,
                               directory.instrumentNames[number],
                               {},
                               acceptedWaves(waves, instrumentOffset),
                               {},
                               {}});
    }
    return instruments;
}

CatalogueInstrument readInstrumentFile(ImageReader& reader, Console& console,
                                       const disk::DiskFile& file, std::uint64_t fileBytes) {
    WaveTable waves;
    waves.loadAndList(reader, console, 0, WaveTableRule::instrumentFile);
    std::vector<JudgedWavesample> judged;
    if (fileBytes >= instrumentHeaderBytes) {
        std::array<unsigned char, instrumentHeaderBytes> header{};
        reader.readRecords(1, header.size() / 2, header.data());
        judged = judgeWavesamples(reader, header.data(), fileBytes);
    }
    const auto isCopy = [&judged](int slot) {
        return std::any_of(judged.begin(), judged.end(), [slot](const JudgedWavesample& each) {
            return each.number == slot && each.isCopy;
        });
    };
    std::vector<CatalogueWave> accepted;
    for (CatalogueWave& wave : acceptedWaves(waves, 0)) {
        // A copy's size claims samples it does not hold.
        if (!isCopy(wave.number)) {
            accepted.push_back(std::move(wave));
        }
    }
    CatalogueInstrument instrument{static_cast<std::int16_t>(file.number),
                                   file.name,
                                   file.folder,
                                   std::move(accepted),
                                   {},
                                   {}};
    for (std::int16_t slot = 1; slot <= waves.waveCount; ++slot) {
        const double header = waves.waveHeaderOffsets[slot];
        if (header == 0 || waves.waveLengths[slot] >= WaveTable::shortestExportable) {
            continue;
        }
        std::string missing = missingFromInstrumentFile(header, 0, fileBytes);
        if (!missing.empty()) {
            instrument.slotsOutside.push_back({slot, header, std::move(missing)});
        }
    }
    for (JudgedWavesample& each : judged) {
        const bool damaged = each.kind == JudgedWavesample::Kind::damaged;
        if (each.isCopy && (damaged || each.kind == JudgedWavesample::Kind::copyWithoutSource)) {
            instrument.copiesLeftOut.push_back({static_cast<std::int16_t>(each.number), damaged,
                                                each.pastEnd, std::move(each.reason)});
        }
    }
    return instrument;
}

std::string missingOfWave(const CatalogueWave& wave, std::uint64_t fileBytes, bool realDisk) {
    if (!realDisk) {
        return {};
    }
    return missingFromInstrumentFile(wave.dataOffset - WaveTable::sampleDataOffset, wave.bytes,
                                     fileBytes);
}

// The new SharedFile shares ownership of `image`, so closing the reader's earlier file leaves the
// caller's pointer usable.
void reopenAsFixedLayout(ImageReader& reader, const std::shared_ptr<dos::ReadableFile>& image) {
    reader.close();
    reader.open(std::make_unique<disk::PagedFile>(std::make_unique<disk::SharedFile>(image)));
}

}  // namespace wavecopy
