#include "session/Session.h"

#include <utility>
#include <vector>

#include "console/Console.h"
#include "console/TextOps.h"
#include "disk/CutShortImage.h"
#include "dos/DosNames.h"
#include "dos/FileSystem.h"
#include "image/WaveBounds.h"

namespace wavecopy {

namespace {

constexpr std::int16_t highestWaveChoice = WaveTable::slots - 1;

using Doing = dos::DiagnosticSubject::Kind;

// The images the "Open" listing shows: the original program's *.G?? (GKH), then, in a listing of
// their own, the kinds it left out: plain and CD-ROM images (IMG, ISO, BIN), Giebler images (EDE,
// EDA, EDT) and instrument files (EFE, EFA).
const std::vector<std::vector<Text>> imageListings = {
    {"*.g??"}, {"*.img", "*.iso", "*.bin", "*.ede", "*.eda", "*.edt", "*.efe", "*.efa"}};

bool endsCommandTail(char byte) {
    return byte == '\r' || byte == '\0';
}

// An instrument as standard error names it.
Text instrumentLabel(int number, const Text& name) {
    return "instrument " + std::to_string(number) + " " + trimTrailing(name);
}

}  // namespace

// trap_ is built before image_ and writer_, so its callback captures `this` and must not run until
// the constructor has finished.
Session::Session(Console& console, dos::FileSystem& fileSystem, dos::Diagnostics& diagnostics,
                 Text commandTail, KeyboardWait* keyboard)
    : console_(console),
      fileSystem_(fileSystem),
      diagnostics_(diagnostics),
      commandTail_(std::move(commandTail)),
      lister_(console, fileSystem),
      trap_(
          console, diagnostics, [this] { closeAllFiles(); }, keyboard),
      image_(fileSystem),
      namer_(console),
      writer_(console, fileSystem) {}

int Session::run() {
    Step next = Step::start;
    try {
        for (;;) {
            // A step that throws leaves `next` unchanged, and recover() supplies it instead. A
            // ProgramEnd or a break thrown inside recover() passes this inner try and reaches the
            // outer handlers.
            try {
                next = advance(next);
            } catch (RuntimeError& failure) {
                next = recover(failure);
            }
        }
    } catch (const BreakRequest&) {
        // onBreak() ends by throwing ProgramEnd, which the sibling handler below cannot catch from
        // here, so this call needs its own try.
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
            // Does not return, so control cannot fall into the next case. `false` probes the name
            // already built, as after the write-protect prompt.
            chooseFreeName(false);
        case Step::write:
            return writeWave();
    }
    return Step::start;
}

Session::Step Session::recover(RuntimeError& failure) {
    // The region has to be taken before point_ moves to the handler: a failure while writing gets
    // 10020, but after the change it would get 30000.
    failure.errorLine = regionOf(point_);
    const DialoguePoint failedAt = point_;
    point_ = DialoguePoint::handler;
    return trap_.handle(failure, failedAt, subject_) == ResumePoint::write ? Step::write
                                                                           : Step::probe;
}

Session::Step Session::selectImage() {
    trap_.arm();
    point_ = DialoguePoint::beforeProbe;
    doing(Doing::commandLine, commandTail_);
    splitCommandTail();
    warnAboutMissingDrives();
    doing(Doing::imageListing, sourcePrefix_);
    lister_.listGroups(sourcePrefix_, imageListings);
    imageName_ = promptText("Open");
    if (imageName_.empty()) {
        trap_.printUsage();
        trap_.endProgram(exitSuccess);
    }
    if (findText(imageName_, ".") == 0) {
        imageName_ += ".gkh";
    }
    const Text image = sourcePrefix_ + imageName_;
    doing(Doing::listing, image);
    lister_.list(image);
    console_.clearScreen();
    doing(Doing::file, image);
    image_.open(image);
    imageBase_ = image_.readHeaderBase();
    if (!image_.containerDamage().empty()) {
        diagnostics_.imageNote(image, "damaged image: " + image_.containerDamage());
    }
    // An image that offers no instrument lists none, as a disk without one does.
    if (const disk::EnsoniqDisk* disk = image_.realDisk(); disk && !disk->refusal().empty()) {
        diagnostics_.imageNote(image, disk->refusal());
    }
    if (const disk::EnsoniqDisk* disk = image_.realDisk()) {
        noteImageEnd(image, *disk);
    }
    return Step::instrumentList;
}

// A cut-short image lists what it holds; what lies past its end, standard error says.
void Session::noteImageEnd(const Text& image, const disk::EnsoniqDisk& disk) {
    if (const std::string cut = disk.cutShortText(); !cut.empty()) {
        diagnostics_.imageNote(image, cut);
    }
    for (const std::vector<Text>& folder : disk.foldersPastImageEnd()) {
        Text path = "/";
        for (const Text& name : folder) {
            path += trimTrailing(name) + "/";
        }
        diagnostics_.imageNote(image, disk::folderPastImageEndText(path));
    }
}

// Once, at start-up: a prefix naming a drive that does not exist will fail where it is used; the
// warning says so before the dialogue gets there.
void Session::warnAboutMissingDrives() {
    if (drivesChecked_) {
        return;
    }
    // restart() leaves this flag set, so returning to the image choice does not warn again.
    drivesChecked_ = true;
    const char source = dos::driveOf(sourcePrefix_, fileSystem_.currentDrive());
    const char destination = dos::driveOf(trimLeading(destPrefix_), fileSystem_.currentDrive());
    if (!fileSystem_.hasDrive(source)) {
        diagnostics_.driveMissing(source);
    }
    if (destination != source && !fileSystem_.hasDrive(destination)) {
        diagnostics_.driveMissing(destination);
    }
}

void Session::doing(dos::DiagnosticSubject::Kind kind, const Text& name) {
    subject_ = {kind, name};
}

// Makes the prompt the subject first, so a failed entry is reported as one. Callers set the
// subject again before they go back to the image.
Text Session::promptText(const Text& prompt) {
    doing(Doing::entry, prompt);
    return console_.promptText(prompt);
}

std::int16_t Session::promptInteger(const Text& prompt) {
    doing(Doing::entry, prompt);
    return console_.promptInteger(prompt);
}

// Trims the tail, cuts it at the first carriage return or NUL, upper-cases a to z and splits at
// the first blank. "a: b:" becomes "A: B:" with its blank at position 3, so the source takes 2
// characters, "A:", and the destination starts at position 4, "B:".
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
    const auto readingImage = [this] { doing(Doing::file, sourcePrefix_ + imageName_); };
    readingImage();
    instruments_.loadAndList(image_, console_);
    console_.printItem("", Separator::EndOfLine);
    const std::int16_t instrument = promptInteger("Which Instrument by number");
    console_.clearScreen();
    // On a real disk only an instrument's number is a choice.
    disk::EnsoniqDisk* disk = image_.realDisk();
    const disk::DiskFile* file = disk != nullptr ? instruments_.fileOf(instrument) : nullptr;
    if (instrument <= 0 ||
        (disk == nullptr ? instrument >= instruments_.instrumentCount : file == nullptr)) {
        restart();
        return Step::start;
    }
    console_.printItem("Waves from ", Separator::Semicolon);
    console_.printItem(instruments_.instrumentNames[instrument], Separator::EndOfLine);
    console_.printItem("", Separator::EndOfLine);
    instrumentOffset_ = instruments_.instrumentStart[instrument] + imageBase_;
    readingImage();
    WaveTableRule rule = WaveTableRule::fixedLayout;
    if (disk != nullptr) {
        selectDiskFile(*disk, *file);
        rule = WaveTableRule::instrumentFile;
    }
    waves_.loadAndList(image_, console_, instrumentOffset_, rule);
    console_.printItem("", Separator::EndOfLine);
    console_.printItem("", Separator::EndOfLine);

    for (;;) {
        const std::int16_t wave = promptInteger("What Wave by number");
        if (wave == 0) {
            restart();
            return Step::start;
        }
        if (wave < 0 || wave > highestWaveChoice ||
            waves_.waveLengths[wave] < WaveTable::shortestExportable ||
            (disk != nullptr && diskFileLacks(instrument, wave))) {
            console_.printItem("not really", Separator::EndOfLine);
            console_.printItem("", Separator::EndOfLine);
            console_.printItem("", Separator::EndOfLine);
            continue;
        }
        const double waveBytes = waves_.waveLengths[wave];
        doing(Doing::entry, OutputNamer::unnamedPrompt);
        waveName_ = namer_.announce(waveBytes, waves_.waveNames[wave]);
        readingImage();
        writer_.prepare(
            image_, waveBytes,
            instrumentOffset_ + waves_.waveHeaderOffsets[wave] + WaveTable::sampleDataOffset);
        chooseFreeName(true);
    }
}

// The records address the instrument's file from here on. What keeps the file from being whole
// is told on standard error; the dialogue reads what there is.
void Session::selectDiskFile(disk::EnsoniqDisk& disk, const disk::DiskFile& file) {
    const disk::FileChain chain = disk.chainOf(file);
    image_.selectFile(disk.openFile(chain));
    diskFileBytes_ = std::uint64_t{chain.blocks.size()} * disk::blockSize;
    const Text image = sourcePrefix_ + imageName_;
    const Text instrument = instrumentLabel(file.number, file.name);
    if (file.sharesChainOf != 0) {
        diagnostics_.imageNote(image, instrument +
                                          ": damaged directory: its chain is that of "
                                          "instrument " +
                                          std::to_string(file.sharesChainOf));
    }
    if (file.part != 0) {
        diagnostics_.imageNote(image, instrument + ": part " + std::to_string(file.part) +
                                          " of an instrument saved over several disks; the "
                                          "other parts are on other disks");
    }
    if (!chain.damage.empty()) {
        diagnostics_.imageNote(image, instrument + ": damaged file: " + chain.damage);
    }
}

// A wave of a real disk's instrument that its file does not hold whole is not exported: the menu
// answers as for a wave it does not take, and standard error says what is missing.
bool Session::diskFileLacks(std::int16_t instrument, std::int16_t wave) {
    const std::string missing = missingFromInstrumentFile(waves_.waveHeaderOffsets[wave],
                                                          waves_.waveLengths[wave], diskFileBytes_);
    if (missing.empty()) {
        return false;
    }
    diagnostics_.imageNote(sourcePrefix_ + imageName_,
                           instrumentLabel(instrument, instruments_.instrumentNames[instrument]) +
                               " wave " + std::to_string(wave) + ": " + missing + ": not exported");
    return true;
}

// Leaves only through the trap: the probe's failure means the name is free and the writing begins.
void Session::chooseFreeName(bool buildFirst) {
    // A probe that returns has found the file, so a new name is asked for and tried in turn. From
    // the second round on buildFirst is true, which turns the answer into a full output name
    // before it is probed.
    for (;;) {
        if (buildFirst) {
            point_ = DialoguePoint::beforeProbe;
            outputName_ = namer_.buildName(destPrefix_, waveName_);
        }
        buildFirst = true;
        point_ = DialoguePoint::probe;
        lister_.probe(outputName_);
        point_ = DialoguePoint::renameEntry;
        diagnostics_.renameAnswerFollows(outputName_);
        waveName_ = promptText("File exists.  What new name to use?");
    }
}

Session::Step Session::writeWave() {
    point_ = DialoguePoint::writing;
    doing(Doing::file, outputName_);
    writer_.write(image_, outputName_);
    console_.printItem("", Separator::EndOfLine);
    // Changed after the write and its blank line, so that a failure in either still counts as
    // writing.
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
    diskFileBytes_ = 0;
    waves_ = WaveTable{};
}

// An output file still open here is one that a failure interrupted: it is discarded, not closed.
void Session::closeAllFiles() {
    writer_.discardOutput();
    // An ending can come before an image is open, for example on an empty answer to "Open".
    if (image_.isOpen()) {
        image_.close();
    }
}

}  // namespace wavecopy
