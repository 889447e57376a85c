/*
 * Fills a signal set, takes out those a thread's own doing raises, and blocks the rest for the
 * calling thread alone.
 */
#include "batch/WorkerSignals.h"

#include <pthread.h>

#include <csignal>
#include <initializer_list>

namespace wavecopy {

void leaveSignalsToTheMainThread() {
    sigset_t outside;
    sigfillset(&outside);
    for (const int own : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT, SIGPIPE}) {
        sigdelset(&outside, own);
    }
    ::pthread_sigmask(SIG_BLOCK, &outside, nullptr);
}

}  // namespace wavecopy
