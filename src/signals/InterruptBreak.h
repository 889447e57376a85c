#pragma once

namespace wavecopy::host {

// Ctrl-C typed at the terminal while standard input is redirected arrives as SIGINT; it ends the
// program like the break key at the next (or the current) entry.
void treatInterruptAsBreak();

// True once SIGINT has arrived; a read of redirected input blocked at that moment returns EINTR.
bool interruptRequested();

}  // namespace wavecopy::host
