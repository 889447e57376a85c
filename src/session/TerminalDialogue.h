#pragma once

#include "session/Text.h"

namespace wavecopy {

namespace host {
class FileSystem;
}

// Runs the whole dialogue when standard output is a terminal: the screen through ANSI sequences,
// keys from the terminal in raw mode when standard input is the same terminal, else entry lines
// from the redirected input. The terminal is given back as it was found however the run ends.
// Returns the exit status.
int runOnTerminal(host::FileSystem& fileSystem, const Text& commandTail);

}  // namespace wavecopy
