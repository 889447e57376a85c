#pragma once

#include <csignal>

namespace wavecopy::host {

// The ending signals a batch run finishes its file for: SIGTERM, SIGHUP, SIGQUIT, SIGALRM,
// SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM and SIGPROF are noted instead of ending the process at once,
// so that the run stops after the file it is writing, with that file's line and the summary out,
// and then ends by the signal, as its parent expects. A signal the program was started with
// ignored (nohup's SIGHUP) stays ignored. The handler is reset as it runs: a second signal of the
// same kind ends the process at once, should the run be stuck where it cannot see the first (a
// write to a pipe nobody reads).
void deferEndingSignals();

// True once one of them has arrived.
bool endingSignalArrived();

// Ends the process by the signal that arrived, with its default action; returns at once when none
// has.
void endByArrivedSignal();

// For a handler installed over the deferral (the removal of a hidden file): whether `action` is
// the deferral, and, as the deferral's handler, notes `signal` and tells whether it was the first
// to arrive (a later one is to end the process at once).
bool defersEnding(const struct sigaction& action);
bool noteEndingSignal(int signal);

}  // namespace wavecopy::host
