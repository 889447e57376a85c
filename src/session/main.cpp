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

int main(int argc, char** argv) {
    using namespace wavecopy;
    host::treatInterruptAsBreak();
    // A file-size limit must show as a full disk, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    host::StandardOutputSink output;
    StreamScreen screen(output);
    RedirectedEntry entries(STDIN_FILENO, host::interruptRequested);
    Console console(screen, entries);
    auto fileSystem = host::PosixFileSystem::fromEnvironment();
    Session session(console, fileSystem, commandTail(argc, argv), nullptr);
    const int exitStatus = session.run();
    console.flush();
    return exitStatus;
}
