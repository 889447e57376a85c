/*
 * Answers a request for an entry by raising the end-of-input error.
 */
#include "batch/QuietConsole.h"

#include "console/RuntimeError.h"

namespace wavecopy {

Text QuietConsole::NoEntries::readEntry(Console&) {
    raise(ErrorCode::inputPastEndOfFile);
}

}  // namespace wavecopy
