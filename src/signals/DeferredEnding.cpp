#include "signals/DeferredEnding.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

namespace wavecopy::host {

namespace {

constexpr int deferredSignals[] = {SIGTERM, SIGHUP,  SIGQUIT,   SIGALRM, SIGUSR1,
                                   SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

// Lock-free, so the handler may set it, and read by the batch run's workers as well.
std::atomic<int> arrivedSignal = 0;

void noteArrival(int signal) {
    noteEndingSignal(signal);
}

}  // namespace

bool defersEnding(const struct sigaction& action) {
    return action.sa_handler == noteArrival;
}

bool noteEndingSignal(int signal) {
    int none = 0;
    return arrivedSignal.compare_exchange_strong(none, signal);
}

void deferEndingSignals() {
    struct sigaction action {};
    action.sa_handler = noteArrival;
    sigemptyset(&action.sa_mask);
    for (const int signal : deferredSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    // No SA_RESTART: a blocked call comes back with EINTR and the run gets to see the signal.
    action.sa_flags = SA_RESETHAND;
    for (const int signal : deferredSignals) {
        struct sigaction found {};
        if (::sigaction(signal, nullptr, &found) == 0 && found.sa_handler != SIG_IGN) {
            ::sigaction(signal, &action, nullptr);
        }
    }
}

bool endingSignalArrived() {
    return arrivedSignal != 0;
}

void endByArrivedSignal() {
    const int signal = arrivedSignal;
    if (signal == 0) {
        return;
    }
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // Only a signal whose default is to be ignored could come back here; none of them is.
    ::_exit(128 + signal);
}

}  // namespace wavecopy::host
