#include "signals/EndingSignals.h"

#include <pthread.h>

#include <array>
#include <atomic>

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

// The threads inside an EndingSignalsHeld; the handler's own thread cannot be one of them, as it
// holds the signals.
std::atomic<int> stepsHeld = 0;
static_assert(std::atomic<int>::is_always_lock_free, "read by the signal handler");

}  // namespace

bool endingSignalsHeldElsewhere() {
    return stepsHeld.load() != 0;
}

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
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    ++stepsHeld;
}

EndingSignalsHeld::~EndingSignalsHeld() {
    --stepsHeld;
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace wavecopy::host
