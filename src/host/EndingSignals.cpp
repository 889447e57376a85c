#include "host/EndingSignals.h"

#include <array>

namespace wavecopy::host {

namespace {

constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS};
constexpr int outsideSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE,
                                  SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                  SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};

// Room for every signal there is, each once.
struct SignalList {
    std::array<int, NSIG> signals{};
    std::size_t count = 0;
};

// SIGRTMIN is known only at run time: the C library keeps the first few for itself.
SignalList gatherEndingSignals() {
    SignalList list;
    for (const int signal : outsideSignals) {
        list.signals[list.count++] = signal;
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        list.signals[list.count++] = signal;
    }
    for (const int signal : faultSignals) {
        list.signals[list.count++] = signal;
    }
    return list;
}

}  // namespace

std::span<const int> endingSignals() {
    static const SignalList list = gatherEndingSignals();
    return {list.signals.data(), list.count};
}

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : endingSignals()) {
        sigaddset(&held, signal);
    }
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace wavecopy::host
