/*
 * Builds the parts of a terminal dialogue in order of dependence, from the back end through an
 * entry source and the console to the session, and returns the session's exit status.
 */
#include "session/TerminalDialogue.h"

#include <unistd.h>

#include <optional>

#include "host/InterruptBreak.h"
#include "host/TerminalBackEnd.h"
#include "session/Console.h"
#include "session/KeyboardEntry.h"
#include "session/RedirectedEntry.h"
#include "session/Session.h"

namespace wavecopy {

int runOnTerminal(host::FileSystem& fileSystem, const Text& commandTail) {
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
    // `typed` is filled only for a keyboard. Both sources are declared before the console, so they
    // outlive its reference.
    EntrySource& entries = typed ? static_cast<EntrySource&>(*typed) : redirected;
    Console console(terminal.screen(), entries, terminal.rows());
    terminal.attach(console);
    Session session(console, fileSystem, commandTail, terminal.keyboard());
    return session.run();
}

}  // namespace wavecopy
