#pragma once

#include <cstdint>

#include "console/Text.h"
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
// its fixed step, from the command line to the export and back to the instrument list.
class Session {
  public:
    Session(Console& console, dos::FileSystem& fileSystem, Text commandTail,
            KeyboardWait* keyboard);

    // Runs the whole dialogue and returns the exit status.
    int run();

  private:
    enum class Step { start, instrumentList, probe, write };

    Step advance(Step step);
    Step recover(RuntimeError& failure);
    Step selectImage();
    Step chooseInstrumentAndWave();
    [[noreturn]] void chooseFreeName(bool buildFirst);
    Step writeWave();
    void splitCommandTail();
    void restart();
    void closeAllFiles();

    Console& console_;
    const Text commandTail_;
    FileLister lister_;
    ErrorTrap trap_;
    DialoguePoint point_ = DialoguePoint::beforeProbe;

    ImageReader image_;
    OutputNamer namer_;
    TxWaveWriter writer_;

    Text sourcePrefix_;
    Text destPrefix_;
    Text imageName_;
    double imageBase_ = 0;
    InstrumentDirectory instruments_;
    double instrumentOffset_ = 0;
    WaveTable waves_;
    Text waveName_;
    Text outputName_;
};

}  // namespace wavecopy
