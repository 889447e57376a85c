#pragma once

#include <termios.h>

namespace wavecopy::host {

// The process-wide part of leaving raw mode: what signal handlers and the exit path need to put
// the terminal back, kept where an asynchronous handler can reach it.

// From now on, until `restoreAndDisarm`, a terminating signal or the end of the process first
// writes the reset sequence to `outputFd` and, unless `modes` is null, sets `modes` on
// `terminalFd`; then the signal takes its default course. Nothing is put back while the process
// is in the background of its terminal (the terminal is someone else's then), and nothing of it
// stops on SIGTTOU. SIGINT is left alone unless `catchInterrupt`: while input is redirected it is
// the break key, handled elsewhere. While `followTerminal`, a change of the window size and the
// stop signals (SIGTSTP, SIGTTIN, SIGTTOU) are noted in the self-pipe, for the reader of the
// terminal to act on.
void armRestoration(int terminalFd, int outputFd, const termios* modes, bool catchInterrupt,
                    bool followTerminal);
// Writes the reset sequence and sets the saved modes now, then puts the signal dispositions found
// at arming back.
void restoreAndDisarm();

// Whether the process may use `terminalFd` without being stopped: it is in the terminal's
// foreground process group, or the descriptor is no controlling terminal at all.
bool inForeground(int terminalFd);

// Whether the process runs under job control, so that a stop is undone by the shell's `fg`: its
// process group is the foreground group of `terminalFd`, the group is not its session's own (the
// group of a session leader, such as a program a terminal emulator runs in place of a shell, has
// no shell above it to continue it), and SIGTSTP was not ignored when the terminal was taken (a
// shell without job control may ignore it for what it runs). Linux discards a stop signal in an
// orphaned process group besides.
bool underJobControl(int terminalFd);

// While shown, the key-label line is erased from the bottom row whenever the terminal is put back.
// Arming starts with it hidden.
void noteKeyLabelLine(bool shown);

struct SignalNotes {
    bool resized = false;
    int stopSignal = 0;  // the last stop signal noted, 0 for none
};
// The read end of the self-pipe the signal handlers write to; -1 when not armed.
int signalNotificationFd();
// Empties the self-pipe and says what had arrived.
SignalNotes takeSignalNotes();

}  // namespace wavecopy::host
