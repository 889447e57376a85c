#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/BatchCommand.h"
#include "batch/BatchReport.h"
#include "batch/BatchRun.h"
#include "batch/ImageMaking.h"
#include "console/Console.h"
#include "console/EscapedText.h"
#include "console/KeyboardEntry.h"
#include "console/RedirectedEntry.h"
#include "console/StreamScreen.h"
#include "files/LargeBuffers.h"
#include "files/PosixFileSystem.h"
#include "files/PosixHostPaths.h"
#include "files/StandardErrorDiagnostics.h"
#include "session/CommandTail.h"
#include "session/Session.h"
#include "signals/DeferredEnding.h"
#include "signals/InterruptBreak.h"
#include "terminal/LineModeTerminal.h"
#include "terminal/StandardOutputSink.h"
#include "terminal/TerminalBackEnd.h"
#include "terminal/TerminalProgressLine.h"

namespace {

using namespace wavecopy;

constexpr int exitUsage = 2;

constexpr const char* usageLine = "Usage: wavecopy SOURCE: DESTINATION:\n";

constexpr const char* helpText =
    "Copies waves out of Ensoniq EPS disk images into Yamaha TX16W wave files, in the\n"
    "dialogue of the MS-DOS program: it lists the disk images on drive SOURCE:, opens\n"
    "the one you name, and writes the wave you choose to drive DESTINATION: as\n"
    "NAME.W99.\n"
    "\n"
    "The dialogue lists GKH images (*.g?\?), then in a second listing IMG, ISO and BIN\n"
    "images, Giebler EDE, EDA and EDT images and EFE and EFA instrument files, and\n"
    "opens each of them (a name without an extension is taken as NAME.gkh). --list\n"
    "and --export read the same kinds of file, whatever their names.\n"
    "\n"
    "Drive L: is the directory named by WAVECOPY_DRIVE_L (A to Z); C: is the working\n"
    "directory unless WAVECOPY_DRIVE_C is set. Only DOS 8.3 names are seen.\n"
    "\n"
    "Options:\n"
    "  --list IMAGE...        list the instruments and waves of disk image files\n"
    "  --export DIR IMAGE...  write waves of disk image files into DIR (--export=DIR)\n"
    "    --instrument N       with --list or --export: only instrument N\n"
    "    --wave K             with --instrument: only wave K of it\n"
    "    --dry-run            with --export: say what would be written, write nothing\n"
    "    -j, --jobs N         with --export: write N files at once (1 to 64; default:\n"
    "                         one per processor, at most 8)\n"
    "    --tree               with --export: a folder in DIR for each image, and one\n"
    "                         below it for each subdirectory of a disk\n"
    "    --format FORMAT      with --export: w99 (TX16W, the default; its loop only\n"
    "                         with --looped); wav or aiff, at the wave's rate with\n"
    "                         its loop and root key; flac, at its rate without them;\n"
    "                         or each instrument whole, with its loops: sfz, a .sfz\n"
    "                         per patch select and its samples' WAV files beside it;\n"
    "                         sf2, one SoundFont 2 file; or efe, each file of a disk,\n"
    "                         of any kind, as an EFE file (with --list: list those)\n"
    "    --no-voice           with --format sfz or sf2: the mapping alone, without\n"
    "                         envelopes, velocity, filters, volume, pan and vibrato\n"
    "    --looped             with --export: the wave's loop in the TX16W file\n"
    "    --tx16w-rate RATE    with --export: resample to the TX16W rate 16, 33 or 50\n"
    "    --dos-names          with --export: 8.3 names (SINE_440.WAV) in every\n"
    "                         format, for FAT floppies; TX16W files always have them\n"
    "  --make-image IMAGE EFE... FOLDER...\n"
    "                         write a new disk image for the sampler (or its floppy\n"
    "                         or SCSI emulator) holding the EFE files; a folder of\n"
    "                         them becomes a folder on the disk\n"
    "    --disk SIZE          with --make-image: dd (a DD floppy, the default), hd\n"
    "                         (an HD floppy) or a hard disk's size (100M, 2G)\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "Example: WAVECOPY_DRIVE_A=~/eps WAVECOPY_DRIVE_B=~/out wavecopy A: B:\n"
    "The manual: man wavecopy\n";

// Output that standard output refused is a failure, told once at the end as coreutils do.
// --list, --export and --make-image begin the batch mode: that argument and every one behind it
// are its own.
bool beginsBatchMode(std::string_view argument) {
    return isBatchCommand(argument) || isImageMakingCommand(argument);
}

bool toldWriteError(const host::StandardOutputSink& output) {
    if (output.writeError() == 0) {
        return false;
    }
    std::fprintf(stderr, "wavecopy: write error: %s\n", std::strerror(output.writeError()));
    return true;
}

int usageError(const std::string& complaint) {
    std::fprintf(stderr, "wavecopy: %s\n", complaint.c_str());
    std::fputs(std::string(helpHint).c_str(), stderr);
    return exitUsage;
}

// The text of --help or --version on standard output; one it refuses fails the call.
int answerWith(std::string_view text) {
    host::StandardOutputSink output;
    output.write(text);
    output.flush();
    return toldWriteError(output) ? exitFailure : exitSuccess;
}

// The options no DOS command line uses, up to a "--" that ends them; everything else is the
// command tail. Returns the exit status when an option answers the call on its own; else takes
// the "--" out of `arguments`.
std::optional<int> answerOptions(std::vector<std::string_view>& arguments) {
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        if (*argument == "--") {
            arguments.erase(argument);
            return std::nullopt;
        }
        if (*argument == "--help" || *argument == "-h") {
            return answerWith(std::string(usageLine) + helpText);
        }
        if (*argument == "--version" || *argument == "-V") {
            return answerWith("wavecopy " WAVECOPY_VERSION "\n");
        }
        // Behind an operand the batch mode's command would be read as the dialogue's.
        if (beginsBatchMode(*argument)) {
            return usageError(escapedText(argument->substr(0, argument->find('='))) +
                              " must come first");
        }
        if (argument->starts_with("--")) {
            return usageError("unknown option '" + escapedText(*argument) + "'");
        }
    }
    return std::nullopt;
}

// Standard error shows on the terminal the dialogue draws on, where a line written meanwhile would
// land in the middle of the screen.
bool standardErrorIsTheScreen() {
    struct stat output {};
    struct stat errors {};
    return ::isatty(STDERR_FILENO) == 1 && ::fstat(STDOUT_FILENO, &output) == 0 &&
           ::fstat(STDERR_FILENO, &errors) == 0 && output.st_rdev == errors.st_rdev;
}

// Standard output is a file or a pipe: the screen in reading order, answers line by line.
int runOnStream(host::PosixFileSystem& fileSystem, const Text& commandTail) {
    host::treatInterruptAsBreak();
    host::StandardOutputSink output;
    host::StandardErrorDiagnostics diagnostics(
        STDERR_FILENO, fileSystem,
        {.inputIsTerminal = ::isatty(STDIN_FILENO) == 1, .outputFirst = &output});
    StreamScreen screen(output);
    RedirectedEntry entries(STDIN_FILENO, host::interruptRequested);
    Console console(screen, entries);
    Session session(console, fileSystem, diagnostics, commandTail, nullptr);
    const int exitStatus = session.run();
    console.flush();
    return toldWriteError(output) ? exitFailure : exitStatus;
}

// Line mode, for a terminal that cannot show the screen: the output of a stream, and entries
// read as lines with the terminal's own editing and echo (or from the redirected input).
int dialogueInLineMode(host::PosixFileSystem& fileSystem, dos::Diagnostics& diagnostics,
                       const Text& commandTail, bool keyboard) {
    host::treatInterruptAsBreak();
    host::StandardOutputSink output;
    StreamScreen stream(output);
    host::LineModeScreen screen(stream);
    host::LineModeEntry typed(STDIN_FILENO, screen);
    RedirectedEntry redirected(STDIN_FILENO, host::interruptRequested);
    EntrySource& entries = keyboard ? static_cast<EntrySource&>(typed) : redirected;
    Console console(screen, entries);
    Session session(console, fileSystem, diagnostics, commandTail, nullptr);
    const int exitStatus = session.run();
    console.flush();
    return exitStatus;
}

// Standard output is a terminal: the screen through ANSI sequences, keys from the terminal in raw
// mode when standard input is the same terminal, else entry lines from the redirected input. The
// terminal is given back as it was found however the run ends. A terminal without escape
// sequences (TERM) or without an answer where its cursor stands runs in line mode.
int dialogueOnTerminal(host::PosixFileSystem& fileSystem, dos::Diagnostics& diagnostics,
                       const Text& commandTail, bool keyboard) {
    if (host::terminalTypeIsDumb()) {
        return dialogueInLineMode(fileSystem, diagnostics, commandTail, keyboard);
    }
    if (!keyboard) {
        host::treatInterruptAsBreak();
    }
    host::TerminalBackEnd terminal(STDIN_FILENO, STDOUT_FILENO, keyboard);
    if (!terminal.drawable()) {
        terminal.giveBack();
        return dialogueInLineMode(fileSystem, diagnostics, commandTail, keyboard);
    }
    RedirectedEntry redirected(STDIN_FILENO, host::interruptRequested);
    std::optional<KeyboardEntry> typed;
    if (keyboard) {
        typed.emplace(*terminal.keyboard());
    }
    EntrySource& entries = typed ? static_cast<EntrySource&>(*typed) : redirected;
    Console console(terminal.screen(), entries, terminal.rows());
    terminal.attach(console);
    Session session(console, fileSystem, diagnostics, commandTail, terminal.keyboard());
    return session.run();
}

// The diagnostics of a dialogue on the terminal reach standard error once the terminal is back.
int runOnTerminal(host::PosixFileSystem& fileSystem, const Text& commandTail) {
    const bool keyboard = ::isatty(STDIN_FILENO) == 1;
    host::StandardErrorDiagnostics diagnostics(
        STDERR_FILENO, fileSystem,
        {.inputIsTerminal = keyboard, .keepUntilReleased = standardErrorIsTheScreen()});
    const int exitStatus = dialogueOnTerminal(fileSystem, diagnostics, commandTail, keyboard);
    diagnostics.release();
    return exitStatus;
}

// The batch mode's waiting for the next file to begin: SIGINT, or an ending signal deferred.
bool batchStopRequested() {
    return host::interruptRequested() || host::endingSignalArrived();
}

// --list or --export: host paths instead of drives, lines instead of the dialogue; the progress
// line only when standard error is a terminal that takes it. SIGINT and the ending signals stop the
// run after the file being written, with its line and the summary out; an ending signal then ends
// the process.
int runBatchMode(int argc, char** argv) {
    host::treatInterruptAsBreak();
    host::deferEndingSignals();
    host::PosixHostPaths paths;
    host::StandardOutputSink output;
    host::StandardOutputSink errors(STDERR_FILENO);
    std::optional<host::TerminalProgressLine> progress;
    if (host::terminalTakesProgressLine(STDERR_FILENO)) {
        progress.emplace(STDERR_FILENO, errors);
    }
    BatchHost batchHost{paths,
                        output,
                        errors,
                        progress ? &*progress : nullptr,
                        batchStopRequested,
                        ::isatty(STDOUT_FILENO) == 1};
    const std::vector<std::string> batchArguments(argv + 1, argv + argc);
    int exitStatus = isImageMakingCommand(batchArguments[0])
                         ? runImageMaking(batchArguments, batchHost)
                         : runBatch(batchArguments, batchHost);
    if (toldWriteError(output) && exitStatus == batchSuccess) {
        exitStatus = batchFailure;
    }
    errors.flush();
    host::endByArrivedSignal();
    return exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit must show as a full disk, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    host::returnLargeBuffersToTheSystem();
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && beginsBatchMode(arguments[0])) {
        return runBatchMode(argc, argv);
    }
    if (const std::optional<int> answered = answerOptions(arguments)) {
        return *answered;
    }

    auto fileSystem = host::PosixFileSystem::fromEnvironment();
    const Text tail = commandTail(arguments);
    return ::isatty(STDOUT_FILENO) == 1 ? runOnTerminal(fileSystem, tail)
                                        : runOnStream(fileSystem, tail);
}
