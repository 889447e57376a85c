#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "console/Text.h"

namespace wavecopy {

class Console;
class ImageReader;
namespace dos {
class FileSystem;
class WritableFile;
}  // namespace dos

// Writes one wave as a Yamaha TX16W wave file: the 32-byte "LM8953" header with the attack and
// repeat lengths, then the 16-bit samples cut to 12 bits and packed two to three bytes.
class TxWaveWriter {
  public:
    static constexpr double attackLimit = 131072;
    static constexpr std::size_t bufferSize = 512;

    // The sample counts of a wave of `waveBytes` bytes: the count reported on the "Length:" line,
    // which attack and repeat together cover.
    struct SampleCounts {
        double reported = 0;
        double attack = 0;
        double repeat = 0;
        bool tooLarge = false;  // twice the attack limit or more, cut to it
    };
    static SampleCounts sampleCountsOf(double waveBytes);
    // The size of the file a wave of `waveBytes` bytes gives: the header and its sample pairs.
    static std::size_t fileBytesOf(double waveBytes);

    TxWaveWriter(Console& console, dos::FileSystem& fileSystem);
    // A writer of files created elsewhere: only the write that is handed its file creates one.
    explicit TxWaveWriter(Console& console);
    ~TxWaveWriter();
    TxWaveWriter(const TxWaveWriter&) = delete;
    TxWaveWriter& operator=(const TxWaveWriter&) = delete;

    // Works out and reports the lengths, fills the header's length fields and reads the record
    // before the sample data at `dataOffset` (the wave header's offset + 288), so that the next
    // record read is the first sample word.
    void prepare(ImageReader& reader, double waveBytes, double dataOffset);

    // Creates `outputName` (completed to its upper-case path), writes header and samples, reports
    // the byte counts and closes the file, which only then gets its name.
    void write(ImageReader& reader, const Text& outputName);
    // The same into a new file its caller created as `outputName` (the batch mode's folder).
    void write(ImageReader& reader, const Text& outputName,
               std::unique_ptr<dos::WritableFile> file);

    // Lets go of an output file that a failure inside write() left open, unpublished: no file of
    // its name stays behind. The session's closing of every file after a failure.
    void discardOutput();

  private:
    void announceCreation(const Text& outputName);
    void createOutput(const Text& outputName);
    void writeWave(ImageReader& reader);
    void publishOutput();
    void append(const unsigned char* bytes, std::size_t count);
    void flushBuffer();

    Console& console_;
    dos::FileSystem* fileSystem_ = nullptr;

    double waveBytes_ = 0;
    double sampleCount_ = 0;
    double repeatLength_ = 0;
    std::array<unsigned char, 3> attackField_{};
    std::array<unsigned char, 3> repeatField_{};
    double dataOffset_ = 0;

    std::unique_ptr<dos::WritableFile> output_;
    std::array<unsigned char, bufferSize> buffer_{};
    std::size_t buffered_ = 0;
};

}  // namespace wavecopy
