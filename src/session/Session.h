#pragma once

#include <cstdint>

#include "console/Text.h"
#include "dos/Diagnostics.h"
#include "dos/FileLister.h"
#include "export/OutputNamer.h"
#include "export/TxWaveWriter.h"
#include "image/ImageReader.h"
#include "image/InstrumentDirectory.h"
#include "image/WaveTable.h"
#include "session/DialoguePoint.h"
#include "session/ErrorTrap.h"

namespace wavecopy {

class Console;
class KeyboardWait;
namespace dos {
class FileSystem;
}

// The program's main line: it owns every state item of the dialogue and calls each component at
// its fixed step, from the command line to the export and back to the instrument list. It keeps
// what it is doing as the subject of the diagnostics, for a failure that ends the program.
class Session {
  public:
    Session(Console& console, dos::FileSystem& fileSystem, dos::Diagnostics& diagnostics,
            Text commandTail, KeyboardWait* keyboard);

    // Runs the whole dialogue and returns the exit status.
    int run();

  private:
    enum class Step { start, instrumentList, probe, write };

    Step advance(Step step);
    Step recover(RuntimeError& failure);
    Step selectImage();
    Step chooseInstrumentAndWave();
    void noteImageEnd(const Text& image, const disk::EnsoniqDisk& disk);
    void selectDiskFile(disk::EnsoniqDisk& disk, const disk::DiskFile& file);
    bool diskFileLacks(std::int16_t instrument, std::int16_t wave);
    [[noreturn]] void chooseFreeName(bool buildFirst);
    Step writeWave();
    void splitCommandTail();
    void warnAboutMissingDrives();
    void doing(dos::DiagnosticSubject::Kind kind, const Text& name);
    Text promptText(const Text& prompt);
    std::int16_t promptInteger(const Text& prompt);
    void restart();
    void closeAllFiles();

    Console& console_;
    dos::FileSystem& fileSystem_;
    dos::Diagnostics& diagnostics_;
    const Text commandTail_;
    FileLister lister_;
    ErrorTrap trap_;
    DialoguePoint point_ = DialoguePoint::beforeProbe;
    dos::DiagnosticSubject subject_;
    bool drivesChecked_ = false;

    ImageReader image_;
    OutputNamer namer_;
    TxWaveWriter writer_;

    Text sourcePrefix_;
    Text destPrefix_;
    Text imageName_;
    double imageBase_ = 0;
    InstrumentDirectory instruments_;
    double instrumentOffset_ = 0;
    std::uint64_t diskFileBytes_ = 0;  // of the instrument file selected on a real disk
    WaveTable waves_;
    Text waveName_;
    Text outputName_;
};

}  // namespace wavecopy
