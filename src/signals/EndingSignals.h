#pragma once

#include <csignal>
#include <span>

namespace wavecopy::host {

// Every signal that ends the process by default and can be caught: those sent from outside (the
// terminal's, kill's, the timers', the CPU limit's, the real-time ones) and those of a fault. Each
// one that ends a run has to leave what a caught SIGTERM leaves. SIGXFSZ is not among them: the
// program ignores it, so that a file-size limit fails the one file as a full disk.
std::span<const int> endingSignals();

// Holds the ending signals back while it lives, so that a step and the bookkeeping of what it made
// happen together as seen by a handler; those that arrive meanwhile are delivered at its end. Only
// the calling thread holds them: a handler on another thread waits for the step instead
// (endingSignalsHeldElsewhere()).
// For a handler: whether another thread is inside an EndingSignalsHeld. Async-signal-safe.
bool endingSignalsHeldElsewhere();

class EndingSignalsHeld {
  public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

}  // namespace wavecopy::host
