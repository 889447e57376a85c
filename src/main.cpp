#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchCommand.h"
#include "batch/BatchRun.h"
#include "console/Console.h"
#include "console/KeyboardEntry.h"
#include "console/RedirectedEntry.h"
#include "console/StreamScreen.h"
#include "host/InterruptBreak.h"
#include "host/PosixFileSystem.h"
#include "host/PosixHostPaths.h"
#include "host/StandardOutputSink.h"
#include "host/TerminalBackEnd.h"
#include "host/TerminalProgressLine.h"
#include "session/CommandTail.h"
#include "session/Session.h"

namespace {

using namespace wavecopy;

// Standard output is a file or a pipe: the screen in reading order, answers line by line.
int runOnStream(dos::FileSystem& fileSystem, const Text& commandTail) {
    host::treatInterruptAsBreak();
    host::StandardOutputSink output;
    StreamScreen screen(output);
    RedirectedEntry entries(STDIN_FILENO, host::interruptRequested);
    Console console(screen, entries);
    Session session(console, fileSystem, commandTail, nullptr);
    const int exitStatus = session.run();
    console.flush();
    return exitStatus;
}

// Standard output is a terminal: the screen through ANSI sequences, keys from the terminal in raw
// mode when standard input is the same terminal, else entry lines from the redirected input. The
// terminal is given back as it was found however the run ends.
int runOnTerminal(dos::FileSystem& fileSystem, const Text& commandTail) {
    const bool keyboard = ::isatty(STDIN_FILENO) == 1;
    if (!keyboard) {
        host::treatInterruptAsBreak();
    }
    host::TerminalBackEnd terminal(STDIN_FILENO, STDOUT_FILENO, keyboard);
    RedirectedEntry redirected(STDIN_FILENO, host::interruptRequested);
    std::optional<KeyboardEntry> typed;
    if (keyboard) {
        typed.emplace(*terminal.keyboard());
    }
    EntrySource& entries = typed ? static_cast<EntrySource&>(*typed) : redirected;
    Console console(terminal.screen(), entries, terminal.rows());
    terminal.attach(console);
    Session session(console, fileSystem, commandTail, terminal.keyboard());
    return session.run();
}

// --list or --export: host paths instead of drives, lines instead of the dialogue; the progress
// line only when standard error is a terminal.
int runBatchMode(int argc, char** argv) {
    host::treatInterruptAsBreak();
    host::PosixHostPaths paths;
    host::StandardOutputSink output;
    host::StandardOutputSink errors(STDERR_FILENO);
    std::optional<host::TerminalProgressLine> progress;
    if (::isatty(STDERR_FILENO) == 1) {
        progress.emplace(STDERR_FILENO, errors);
    }
    BatchHost batchHost{paths, output, errors, progress ? &*progress : nullptr,
                        host::interruptRequested};
    return runBatch(std::vector<std::string>(argv + 1, argv + argc), batchHost);
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit must show as a full disk, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc > 1 && isBatchCommand(argv[1])) {
        return runBatchMode(argc, argv);
    }
    auto fileSystem = host::PosixFileSystem::fromEnvironment();
    const Text tail = commandTail(argc, argv);
    return ::isatty(STDOUT_FILENO) == 1 ? runOnTerminal(fileSystem, tail)
                                        : runOnStream(fileSystem, tail);
}
