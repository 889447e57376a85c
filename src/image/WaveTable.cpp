#include "image/WaveTable.h"

#include <utility>

#include "console/Console.h"
#include "console/Rounding.h"
#include "image/ImageReader.h"

namespace wavecopy {

namespace {

constexpr int wavePointers = 64;
constexpr int instrumentFileSlots = 127;
constexpr double pointerTableOffset = 136;
constexpr double bytesPerPointer = 16;
constexpr double bytesPerHighNibble = 1048576;
constexpr int nameLength = 12;

// The record that holds byte offset - 2 and offset - 1 when the offset is even.
std::int32_t recordBefore(double offset) {
    return roundToInt32(offset) / 2;
}

unsigned char byteAt(const Text& record, std::size_t index) {
    return static_cast<unsigned char>(record[index]);
}

}  // namespace

void WaveTable::loadAndList(ImageReader& reader, Console& console, double instrumentOffset,
                            WaveTableRule rule) {
    reader.readRecord(recordBefore(instrumentOffset + pointerTableOffset + 1));
    if (rule == WaveTableRule::fixedLayout) {
        readFixedPointers(reader);
    } else {
        readInstrumentFileSlots(reader);
    }

    for (int k = 1; k <= waveCount; ++k) {
        if (rule == WaveTableRule::instrumentFile && waveHeaderOffsets[k] == 0) {
            continue;  // an empty slot
        }
        const double header = instrumentOffset + waveHeaderOffsets[k];
        reader.readRecord(recordBefore(header + 2));
        const unsigned char h0 = byteAt(reader.recordBuffer(), 0);
        reader.readNext();
        const unsigned char h2 = byteAt(reader.recordBuffer(), 0);
        const unsigned char h3 = byteAt(reader.recordBuffer(), 1);
        waveLengths[k] = h0 * 16.0 + (h2 * 256.0 + h3) * 256.0 - sampleDataOffset;
        if (waveLengths[k] == 0) {
            continue;
        }
        console.printItem(static_cast<std::int16_t>(k), Separator::Semicolon);

        // The name stands in every second byte from header byte 10 on.
        reader.readRecord(recordBefore(header + 12));
        Text name;
        for (int i = 0; i < nameLength; ++i) {
            name += reader.recordBuffer()[0];
            reader.readNext();
        }
        console.printItem("", Separator::Semicolon);
        console.printItem(name, Separator::Semicolon);
        console.printItem(" ", Separator::Semicolon);
        console.printItem(Console::hexText(roundToInt32(waveLengths[k])), Separator::Comma);
        waveNames[k] = name;
    }
}

// Pointer k: byte 0 of its first record is the high byte, byte 0 of the second the low byte.
void WaveTable::readFixedPointers(ImageReader& reader) {
    waveCount = wavePointers;
    for (int k = 1; k <= wavePointers; ++k) {
        reader.readNext();
        const unsigned char high = byteAt(reader.recordBuffer(), 0);
        reader.readNext();
        const unsigned char low = byteAt(reader.recordBuffer(), 0);
        const double pointer = high * 256.0 + low;
        if (pointer == 0) {
            waveCount = static_cast<std::int16_t>(k - 1);
            return;
        }
        waveHeaderOffsets[k] = pointer * bytesPerPointer;
        // One exchange with the predecessor and no further pass: the table is not fully sorted.
        if (waveHeaderOffsets[k] < waveHeaderOffsets[k - 1]) {
            std::swap(waveHeaderOffsets[k], waveHeaderOffsets[k - 1]);
        }
    }
}

// Slot w: bytes 0 and 2 hold bits 12 to 19 and 4 to 11 of the offset, the high nibble of byte 3
// bits 20 to 23. Every slot is written, so nothing of an earlier instrument stays.
void WaveTable::readInstrumentFileSlots(ImageReader& reader) {
    *this = WaveTable{};
    for (int slot = 1; slot <= instrumentFileSlots; ++slot) {
        reader.readNext();
        const unsigned char b0 = byteAt(reader.recordBuffer(), 0);
        reader.readNext();
        const unsigned char b2 = byteAt(reader.recordBuffer(), 0);
        const unsigned char b3 = byteAt(reader.recordBuffer(), 1);
        waveHeaderOffsets[slot] =
            (b0 * 256.0 + b2) * bytesPerPointer + (b3 >> 4) * bytesPerHighNibble;
    }
    waveCount = instrumentFileSlots;
}

}  // namespace wavecopy
