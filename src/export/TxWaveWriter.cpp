#include "export/TxWaveWriter.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "console/Console.h"
#include "console/Rounding.h"
#include "console/RuntimeError.h"
#include "dos/FileSystem.h"
#include "dos/NameCompletion.h"
#include "export/TwelveBitPacking.h"
#include "export/TxWaveHeader.h"
#include "image/ImageReader.h"

namespace wavecopy {

namespace {

constexpr unsigned char rateByte = 0x01;  // 33.3 kHz, whatever the wave's own rate

// Sample words read in one request: 64 KiB of them.
constexpr std::size_t pairsPerRead = 16384;

// The pairs the loop converts: the counter runs 1, 5, 9, ... while it is at most the wave's length
// + 4, so that 4 to 7 bytes beyond the wave are read.
std::size_t pairsOf(double waveBytes) {
    return static_cast<std::size_t>(std::floor((waveBytes + 4 - 1) / 4) + 1);
}

}  // namespace

TxWaveWriter::SampleCounts TxWaveWriter::sampleCountsOf(double waveBytes) {
    SampleCounts counts;
    counts.reported = roundToInt32(waveBytes) / 2;
    // From twice the limit on, each half would need an 18th bit the header's fields lack: the
    // original let 262144 samples through as two lengths of 131072, which a 17-bit reader takes
    // for 0.
    if (counts.reported >= 2 * attackLimit) {
        counts.tooLarge = true;
        counts.reported = attackLimit;
    }
    // A long wave plays its first half once as the attack, then loops the part that is left, so
    // attack and repeat together cover every sample counted.
    if (counts.reported < attackLimit) {
        counts.attack = counts.reported;
    } else {
        counts.attack = roundToInt32(counts.reported) / 2;
        counts.repeat = counts.reported - counts.attack;
    }
    return counts;
}

std::size_t TxWaveWriter::fileBytesOf(double waveBytes) {
    return txwave::headerBytes + 3 * pairsOf(waveBytes);
}

TxWaveWriter::TxWaveWriter(Console& console, dos::FileSystem& fileSystem)
    : console_(console), fileSystem_(&fileSystem) {}

TxWaveWriter::TxWaveWriter(Console& console) : console_(console) {}

TxWaveWriter::~TxWaveWriter() = default;

void TxWaveWriter::prepare(ImageReader& reader, double waveBytes, double dataOffset) {
    waveBytes_ = waveBytes;
    dataOffset_ = dataOffset;

    const SampleCounts counts = sampleCountsOf(waveBytes);
    if (counts.tooLarge) {
        console_.printItem("Wave too large.  Only using first part.", Separator::EndOfLine);
    }
    console_.printItem("Length:", Separator::Semicolon);
    console_.printItem(counts.reported, Separator::EndOfLine);
    sampleCount_ = counts.attack;
    repeatLength_ = counts.repeat;
    attackField_ = txwave::lengthField(roundToInt32(sampleCount_));
    repeatField_ = txwave::lengthField(roundToInt32(repeatLength_));

    console_.printItem("Located at ", Separator::Semicolon);
    console_.printItem(Console::hexText(roundToInt32(dataOffset)), Separator::EndOfLine);
    reader.readRecord(roundToInt32(dataOffset) / 2);
}

void TxWaveWriter::write(ImageReader& reader, const Text& outputName) {
    announceCreation(outputName);
    createOutput(outputName);
    writeWave(reader);
}

void TxWaveWriter::write(ImageReader& reader, const Text& outputName,
                         std::unique_ptr<dos::WritableFile> file) {
    announceCreation(outputName);
    discardOutput();
    output_ = std::move(file);
    writeWave(reader);
}

void TxWaveWriter::announceCreation(const Text& outputName) {
    console_.printItem("", Separator::EndOfLine);
    console_.printItem("Creating: ", Separator::Semicolon);
    console_.printItem(outputName, Separator::EndOfLine);
}

void TxWaveWriter::writeWave(ImageReader& reader) {
    // A new attempt after a failure part-way through starts again at the first sample word.
    const std::int32_t recordBeforeData = roundToInt32(dataOffset_) / 2;
    if (reader.currentRecord() != recordBeforeData) {
        reader.readRecord(recordBeforeData);
    }

    const std::array<unsigned char, txwave::headerBytes> header =
        txwave::header(txwave::notLooped, rateByte, attackField_, repeatField_);
    append(header.data(), header.size());

    // The words are read a block at a time and packed from memory.
    const std::size_t pairs = pairsOf(waveBytes_);
    const std::size_t blockPairs = std::min(pairs, pairsPerRead);
    std::vector<unsigned char> words(blockPairs * 4);
    std::vector<unsigned char> packed(blockPairs * 3);
    std::int32_t nextRecord = recordBeforeData + 1;
    for (std::size_t done = 0; done < pairs; done += blockPairs) {
        const std::size_t count = std::min(blockPairs, pairs - done);
        reader.readRecords(nextRecord, 2 * count, words.data());
        nextRecord += static_cast<std::int32_t>(2 * count);
        packTwelveBitPairs(words.data(), count, packed.data());
        append(packed.data(), 3 * count);
    }
    const double counter = 1 + 4.0 * static_cast<double>(pairs);

    console_.printItem("", Separator::EndOfLine);
    console_.printItem("Done:", Separator::Semicolon);
    console_.printItem(Console::hexText(roundToInt32(counter * 3 / 4)), Separator::Comma);
    console_.printItem(Console::hexText(roundToInt32(waveBytes_)), Separator::EndOfLine);
    publishOutput();
}

void TxWaveWriter::discardOutput() {
    output_.reset();
    buffered_ = 0;
}

void TxWaveWriter::publishOutput() {
    flushBuffer();
    const std::unique_ptr<dos::WritableFile> file = std::move(output_);
    file->close();
}

void TxWaveWriter::createOutput(const Text& outputName) {
    // A file left open by a failed attempt is let go unpublished.
    discardOutput();
    if (fileSystem_ == nullptr) {
        raise(ErrorCode::badFileNameOrNumber);
    }
    output_ = fileSystem_->createOutput(completeFileName(*fileSystem_, outputName));
}

// Through the buffer, handed to the host 512 bytes at a time.
void TxWaveWriter::append(const unsigned char* bytes, std::size_t count) {
    while (count > 0) {
        if (buffered_ == bufferSize) {
            flushBuffer();
        }
        const std::size_t taken = std::min(count, bufferSize - buffered_);
        std::copy_n(bytes, taken, buffer_.data() + buffered_);
        buffered_ += taken;
        bytes += taken;
        count -= taken;
    }
}

void TxWaveWriter::flushBuffer() {
    if (buffered_ == 0) {
        return;
    }
    // Emptied first, so that bytes the system refused are not offered to it a second time.
    const std::size_t pending = std::exchange(buffered_, 0);
    output_->write(buffer_.data(), pending);
}

}  // namespace wavecopy
