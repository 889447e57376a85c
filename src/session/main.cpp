#include <unistd.h>

#include <csignal>

#include "host/InterruptBreak.h"
#include "host/PosixFileSystem.h"
#include "host/StandardOutputSink.h"
#include "session/CommandTail.h"
#include "session/Console.h"
#include "session/RedirectedEntry.h"
#include "session/Session.h"
#include "session/StreamScreen.h"
#include "session/TerminalDialogue.h"

namespace {

using namespace wavecopy;

// Standard output is a file or a pipe: the screen in reading order, answers line by line.
int runOnStream(host::FileSystem& fileSystem, const Text& commandTail) {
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

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit must show as a full disk, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    auto fileSystem = host::PosixFileSystem::fromEnvironment();
    const Text tail = commandTail(argc, argv);
    return ::isatty(STDOUT_FILENO) == 1 ? runOnTerminal(fileSystem, tail)
                                        : runOnStream(fileSystem, tail);
}
