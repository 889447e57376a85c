// The bytes are an image file. It is opened on A:, its directory listed, every entry's waves listed
// (on a real disk through each instrument's file) and every wave long enough exported to B:,
// through the components the dialogue uses. A failure
// raised as RuntimeError is the image being refused and ends that step; anything else (a crash, a
// sanitizer report, a leak, a hang) is a finding.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzDrives.h"
#include "console/Console.h"
#include "console/StreamScreen.h"
#include "export/OutputNamer.h"
#include "export/TxWaveWriter.h"
#include "image/ImageReader.h"
#include "image/InstrumentDirectory.h"
#include "image/WaveBounds.h"
#include "image/WaveTable.h"

namespace {

using namespace wavecopy;

constexpr double shortestWave = 10;  // the dialogue refuses shorter ones
constexpr double waveDataOffset = 288;
// Enough for the attack-limit branch (above 524288 bytes); the writer reads every byte of a wave
// whatever its length, so longer ones only cost time.
constexpr double longestExport = 600000;
constexpr int exportsPerInput = 4;

struct Components {
    explicit Components(dos::FileSystem& fileSystem)
        : console(screen, entries), reader(fileSystem), writer(console, fileSystem) {}

    fuzz::DiscardingSink sink;
    StreamScreen screen{sink};
    fuzz::EndedInput entries;
    Console console;
    ImageReader reader;
    TxWaveWriter writer;
};

void exportWave(Components& parts, double waveBytes, double dataOffset, const Text& waveName) {
    try {
        parts.writer.prepare(parts.reader, waveBytes, dataOffset);
        parts.writer.write(parts.reader, OutputNamer::buildName("B:", waveName));
    } catch (const RuntimeError&) {
        parts.writer.discardOutput();
    }
}

void exportEverything(Components& parts) {
    parts.reader.open("A:FUZZ.GKH");
    const double imageBase = parts.reader.readHeaderBase();
    InstrumentDirectory directory;
    directory.loadAndList(parts.reader, parts.console);

    // One table for the whole image, as in the dialogue: slots a short table does not reach keep
    // what the instrument before left there.
    WaveTable waves;
    int exports = 0;
    disk::EnsoniqDisk* disk = parts.reader.realDisk();
    for (std::int16_t entry = 1; entry < directory.instrumentCount; ++entry) {
        const double instrumentOffset = directory.instrumentStart[entry] + imageBase;
        WaveTableRule rule = WaveTableRule::fixedLayout;
        std::uint64_t fileBytes = 0;
        try {
            if (disk != nullptr) {
                const disk::DiskFile* file = directory.fileOf(entry);
                if (file == nullptr) {
                    continue;
                }
                const disk::FileChain chain = disk->chainOf(*file);
                parts.reader.selectFile(disk->openFile(chain));
                fileBytes = std::uint64_t{chain.blocks.size()} * disk::blockSize;
                rule = WaveTableRule::instrumentFile;
            }
            waves.loadAndList(parts.reader, parts.console, instrumentOffset, rule);
        } catch (const RuntimeError&) {
            continue;
        }
        for (int wave = 1; wave <= waves.waveCount; ++wave) {
            const double waveBytes = waves.waveLengths[wave];
            if (waveBytes < shortestWave || waveBytes > longestExport) {
                continue;
            }
            // As the dialogue does: a wave its instrument file does not hold is not exported.
            if (disk != nullptr &&
                !missingFromInstrumentFile(waves.waveHeaderOffsets[wave], waveBytes, fileBytes)
                     .empty()) {
                continue;
            }
            if (exports++ == exportsPerInput) {
                return;
            }
            exportWave(parts, waveBytes,
                       instrumentOffset + waves.waveHeaderOffsets[wave] + waveDataOffset,
                       waves.waveNames[wave]);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::FuzzDrives drives;
    drives.empty();
    drives.writeSourceFile("FUZZ.GKH", std::string_view(reinterpret_cast<const char*>(data), size));
    {
        host::PosixFileSystem fileSystem = drives.fileSystem();
        Components parts(fileSystem);
        try {
            exportEverything(parts);
        } catch (const RuntimeError&) {
        }
        parts.writer.discardOutput();
        if (parts.reader.isOpen()) {
            parts.reader.close();
        }
    }
    drives.requireNothingOutside();
    return 0;
}
