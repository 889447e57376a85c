#pragma once

#include <termios.h>

namespace wavecopy::host {

// The process-wide part of leaving raw mode: what signal handlers and the exit path need to put
// the terminal back, kept where an asynchronous handler can reach it.

// From now on, until `restoreAndDisarm`, a terminating signal or the end of the process first
// writes the reset sequence to `outputFd` and, unless `modes` is null, sets `modes` on
// `terminalFd`; then the signal takes its default course. SIGINT is left alone unless
// `catchInterrupt`: while input is redirected it is the break key, handled elsewhere. A change of
// the window size is noted in the self-pipe while `watchResize`.
void armRestoration(int terminalFd, int outputFd, const termios* modes, bool catchInterrupt,
                    bool watchResize);
// Writes the reset sequence and sets the saved modes now, then puts the signal dispositions found
// at arming back.
void restoreAndDisarm();

// The read end of the self-pipe that gets one byte for each SIGWINCH; -1 when not armed.
int resizeNotificationFd();
// Empties the self-pipe; true when a resize had arrived.
bool takeResizeNotification();

}  // namespace wavecopy::host
