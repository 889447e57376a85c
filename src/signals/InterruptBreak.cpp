#include "signals/InterruptBreak.h"

#include <atomic>
#include <csignal>

namespace wavecopy::host {

namespace {

// Lock-free, so the handler may set it, and read by the batch run's workers as well.
std::atomic<int> interrupted = 0;

void noteInterrupt(int) {
    interrupted = 1;
}

}  // namespace

void treatInterruptAsBreak() {
    struct sigaction action {};
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read must come back with EINTR
    sigaction(SIGINT, &action, nullptr);
}

bool interruptRequested() {
    return interrupted != 0;
}

}  // namespace wavecopy::host
