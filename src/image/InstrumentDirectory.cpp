#include "image/InstrumentDirectory.h"

#include <algorithm>

#include "console/Console.h"
#include "image/EmptyName.h"
#include "image/ImageReader.h"

namespace wavecopy {

namespace {

// Bytes 1136 and 1137, the record just before entry 1 at byte 1138.
constexpr std::int32_t recordBeforeDirectory = 569;
constexpr int directoryEntries = 64;
constexpr unsigned char instrumentType = 3;
// An entry is 26 bytes, or 13 records: 1 with the type, these 6, then 4 and 2. Any other sum would
// put later entries out of step.
constexpr int nameRecords = 6;
constexpr int recordsBeforeStartBlock = 4;  // entry bytes 14 to 21; the start block is the last
constexpr int trailingRecords = 2;          // entry bytes 22 to 25
constexpr double blockSize = 512;

unsigned char byteAt(const Text& record, std::size_t index) {
    return static_cast<unsigned char>(record[index]);
}

}  // namespace

void InstrumentDirectory::loadAndList(ImageReader& reader, Console& console) {
    if (const disk::EnsoniqDisk* disk = reader.realDisk()) {
        loadDisk(*disk, console);
    } else {
        loadFixedLayout(reader, console);
    }
}

// The pointer leads into diskFiles and goes stale when loadDisk next clears the map.
const disk::DiskFile* InstrumentDirectory::fileOf(int number) const {
    const auto found = diskFiles.find(number);
    return found == diskFiles.end() ? nullptr : &found->second;
}

void InstrumentDirectory::loadDisk(const disk::EnsoniqDisk& disk, Console& console) {
    diskFiles.clear();
    int highest = 0;
    for (const disk::DiskFile& file : disk.instruments()) {
        // Beyond the menu's 16-bit numbers no choice could reach it.
        if (file.number > disk::highestInstrumentNumber) {
            break;
        }
        diskFiles.emplace(file.number, file);
        highest = file.number;
    }
    instrumentNames.assign(static_cast<std::size_t>(std::max(highest + 1, slots)), Text{});
    instrumentStart.assign(instrumentNames.size(), 0.0);
    for (const auto& [number, file] : diskFiles) {
        console.printItem(static_cast<std::int16_t>(number), Separator::Semicolon);
        console.printItem(file.name, Separator::Comma);
        instrumentNames[static_cast<std::size_t>(number)] = file.name;
    }
    instrumentCount =
        static_cast<std::int16_t>(std::min(highest + 1, disk::highestInstrumentNumber));
}

void InstrumentDirectory::loadFixedLayout(ImageReader& reader, Console& console) {
    reader.readRecord(recordBeforeDirectory);
    for (std::int16_t entry = 1; entry <= directoryEntries; ++entry) {
        reader.readNext();
        const bool isInstrument = byteAt(reader.recordBuffer(), 1) == instrumentType;

        Text name;
        for (int i = 0; i < nameRecords; ++i) {
            reader.readNext();
            name += reader.recordBuffer();
        }
        if (name == emptyName) {
            // Missing bytes read as zeros, so an image that ends inside the directory stops here
            // too.
            instrumentCount = entry;
            return;
        }
        if (isInstrument) {
            console.printItem(entry, Separator::Semicolon);
            console.printItem(name, Separator::Comma);
            instrumentNames[entry] = name;
        }

        for (int i = 0; i < recordsBeforeStartBlock; ++i) {
            reader.readNext();
        }
        // Refers to the reader's own buffer, so it must be used before the next read. Bytes 1 and
        // 4 give block 260, offset 133120.
        const Text& startBlock = reader.recordBuffer();
        instrumentStart[entry] =
            isInstrument ? (byteAt(startBlock, 0) * 256.0 + byteAt(startBlock, 1)) * blockSize
                         : 0.0;

        for (int i = 0; i < trailingRecords; ++i) {
            reader.readNext();
        }
    }
    instrumentCount = directoryEntries + 1;
}

}  // namespace wavecopy
