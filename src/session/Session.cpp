#include "session/Session.h"

#include <utility>

#include "console/Console.h"
#include "console/TextOps.h"

namespace wavecopy {

namespace {

constexpr std::int16_t highestWaveChoice = 64;

bool endsCommandTail(char byte) {
    return byte == '\r' || byte == '\0';
}

}  // namespace

Session::Session(Console& console, dos::FileSystem& fileSystem, Text commandTail,
                 KeyboardWait* keyboard)
    : console_(console),
      commandTail_(std::move(commandTail)),
      lister_(console, fileSystem),
      trap_(
          console, [this] { closeAllFiles(); }, keyboard),
      image_(fileSystem),
      namer_(console),
      writer_(console, fileSystem) {}

int Session::run() {
    Step next = Step::start;
    try {
        for (;;) {
            try {
                next = advance(next);
            } catch (RuntimeError& failure) {
                next = recover(failure);
            }
        }
    } catch (const BreakRequest&) {
        try {
            trap_.onBreak();
        } catch (const ProgramEnd& end) {
            return end.exitStatus;
        }
    } catch (const ProgramEnd& end) {
        return end.exitStatus;
    }
}

Session::Step Session::advance(Step step) {
    switch (step) {
        case Step::start:
            return selectImage();
        case Step::instrumentList:
            return chooseInstrumentAndWave();
        case Step::probe:
            chooseFreeName(false);
        case Step::write:
            return writeWave();
    }
    return Step::start;
}

Session::Step Session::recover(RuntimeError& failure) {
    failure.errorLine = regionOf(point_);
    const DialoguePoint failedAt = point_;
    point_ = DialoguePoint::handler;
    return trap_.handle(failure, failedAt) == ResumePoint::write ? Step::write : Step::probe;
}

Session::Step Session::selectImage() {
    trap_.arm();
    point_ = DialoguePoint::beforeProbe;
    splitCommandTail();
    lister_.list(sourcePrefix_ + "*.g??");
    imageName_ = console_.promptText("Open");
    if (imageName_.empty()) {
        trap_.printUsage();
        trap_.endProgram(exitSuccess);
    }
    if (findText(imageName_, ".") == 0) {
        imageName_ += ".gkh";
    }
    lister_.list(sourcePrefix_ + imageName_);
    console_.clearScreen();
    image_.open(sourcePrefix_ + imageName_);
    imageBase_ = image_.readHeaderBase();
    return Step::instrumentList;
}

void Session::splitCommandTail() {
    Text tail = trimLeading(commandTail_);
    for (std::size_t index = 0; index < tail.size(); ++index) {
        if (endsCommandTail(tail[index])) {
            tail.resize(index);
            break;
        }
        if (tail[index] >= 'a' && tail[index] <= 'z') {
            tail[index] = static_cast<char>(tail[index] - 'a' + 'A');
        }
    }
    const auto blankAt = [&tail] { return static_cast<std::int32_t>(findText(tail, " ")); };
    sourcePrefix_ = leftText(tail, blankAt() - 1);
    destPrefix_ = midText(tail, blankAt() + 1, 32767);
}

Session::Step Session::chooseInstrumentAndWave() {
    point_ = DialoguePoint::beforeProbe;
    instruments_.loadAndList(image_, console_);
    console_.printItem("", Separator::EndOfLine);
    const std::int16_t instrument = console_.promptInteger("Which Instrument by number");
    console_.clearScreen();
    if (instrument <= 0 || instrument >= instruments_.instrumentCount) {
        restart();
        return Step::start;
    }
    console_.printItem("Waves from ", Separator::Semicolon);
    console_.printItem(instruments_.instrumentNames[instrument], Separator::EndOfLine);
    console_.printItem("", Separator::EndOfLine);
    instrumentOffset_ = instruments_.instrumentStart[instrument] + imageBase_;
    waves_.loadAndList(image_, console_, instrumentOffset_);
    console_.printItem("", Separator::EndOfLine);
    console_.printItem("", Separator::EndOfLine);

    for (;;) {
        const std::int16_t wave = console_.promptInteger("What Wave by number");
        if (wave == 0) {
            restart();
            return Step::start;
        }
        if (wave < 0 || wave > highestWaveChoice ||
            waves_.waveLengths[wave] < WaveTable::shortestExportable) {
            console_.printItem("not really", Separator::EndOfLine);
            console_.printItem("", Separator::EndOfLine);
            console_.printItem("", Separator::EndOfLine);
            continue;
        }
        const double waveBytes = waves_.waveLengths[wave];
        waveName_ = namer_.announce(waveBytes, waves_.waveNames[wave]);
        writer_.prepare(
            image_, waveBytes,
            instrumentOffset_ + waves_.waveHeaderOffsets[wave] + WaveTable::sampleDataOffset);
        chooseFreeName(true);
    }
}

// Leaves only through the trap: the probe's failure means the name is free and the writing begins.
void Session::chooseFreeName(bool buildFirst) {
    for (;;) {
        if (buildFirst) {
            point_ = DialoguePoint::beforeProbe;
            outputName_ = namer_.buildName(destPrefix_, waveName_);
        }
        buildFirst = true;
        point_ = DialoguePoint::probe;
        lister_.probe(outputName_);
        point_ = DialoguePoint::renameEntry;
        waveName_ = console_.promptText("File exists.  What new name to use?");
    }
}

Session::Step Session::writeWave() {
    point_ = DialoguePoint::writing;
    writer_.write(image_, outputName_);
    console_.printItem("", Separator::EndOfLine);
    point_ = DialoguePoint::beforeProbe;
    return Step::instrumentList;
}

void Session::restart() {
    closeAllFiles();
    sourcePrefix_.clear();
    destPrefix_.clear();
    imageName_.clear();
    imageBase_ = 0;
    instruments_ = InstrumentDirectory{};
    instrumentOffset_ = 0;
    waves_ = WaveTable{};
}

// An output file still open here is one that a failure interrupted: it is discarded, not closed.
void Session::closeAllFiles() {
    writer_.discardOutput();
    if (image_.isOpen()) {
        image_.close();
    }
}

}  // namespace wavecopy
