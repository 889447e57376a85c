#include "files/HiddenFileRemoval.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>

#include "files/HostErrors.h"
#include "signals/DeferredEnding.h"
#include "signals/EndingSignals.h"

namespace wavecopy::host {

namespace {

// Every job of a batch run may hold a hidden file and a placeholder at once.
constexpr int slotCount = 2 * 64;

struct Slot {
    std::atomic<int> used = 0;
    int directory = -1;
    char name[NAME_MAX + 1] = {};
};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read by the signal handler");

Slot slots[slotCount];
// Taken by the threads that make and drop files, never by the handler.
std::mutex slotsMutex;
int slotsInUse = 0;
// Indexed by signal number. The handler may run on another thread than the one that installed it:
// the flags are atomic, and an action is written before its flag says it is there.
struct sigaction previousActions[NSIG];
std::atomic<bool> installed[NSIG] = {};
// Signals a batch run defers until its file is done: the first of them leaves the hidden file to
// be finished and named, a second ends the process at once and takes the file with it.
std::atomic<bool> deferred[NSIG] = {};

void removeThenTakeCourse(int signal) {
    const int savedErrno = errno;
    if (deferred[signal] && noteEndingSignal(signal)) {
        errno = savedErrno;
        return;
    }
    if (deferred[signal]) {
        previousActions[signal].sa_handler = SIG_DFL;
    }
    // A step another thread holds the signals for is let finish, so that its bookkeeping and
    // the file agree when the handler looks.
    const struct timespec pause = {0, 1000000};
    while (endingSignalsHeldElsewhere()) {
        ::nanosleep(&pause, nullptr);
    }
    for (const Slot& slot : slots) {
        if (slot.used.load() != 0) {
            ::unlinkat(slot.directory, slot.name, 0);
        }
    }
    if (installed[signal]) {
        ::sigaction(signal, &previousActions[signal], nullptr);
    }
    // Blocked until this handler returns; then the handler or default found at installation
    // takes it.
    ::raise(signal);
    errno = savedErrno;
}

// SIGINT handled by someone else is the break key, which ends the program through its own path.
bool endsTheProcess(int signal, const struct sigaction& action) {
    if (action.sa_handler == SIG_IGN) {
        return false;
    }
    return signal != SIGINT || action.sa_handler == SIG_DFL;
}

void installHandlers() {
    struct sigaction action {};
    action.sa_handler = removeThenTakeCourse;
    sigemptyset(&action.sa_mask);
    for (const int signal : endingSignals()) {
        installed[signal] = false;
        if (::sigaction(signal, nullptr, &previousActions[signal]) != 0 ||
            !endsTheProcess(signal, previousActions[signal])) {
            continue;
        }
        deferred[signal] = defersEnding(previousActions[signal]);
        installed[signal] = ::sigaction(signal, &action, nullptr) == 0;
    }
}

void restoreHandlers() {
    for (const int signal : endingSignals()) {
        if (installed[signal]) {
            // Once a deferred signal has arrived, the next one ends the process at once.
            if (deferred[signal] && endingSignalArrived()) {
                previousActions[signal].sa_handler = SIG_DFL;
            }
            ::sigaction(signal, &previousActions[signal], nullptr);
            installed[signal] = false;
        }
    }
}

}  // namespace

HiddenFileRemoval::HiddenFileRemoval(int directory, const std::string& name) : slot_(-1) {
    const std::lock_guard lock(slotsMutex);
    for (int i = 0; i < slotCount && slot_ < 0; ++i) {
        if (slots[i].used.load() == 0) {
            slot_ = i;
        }
    }
    if (name.size() > NAME_MAX) {
        raiseHostError(ENAMETOOLONG, HostOperation::createOutput);
    }
    if (slot_ < 0) {
        raiseHostError(EMFILE, HostOperation::createOutput);
    }
    Slot& slot = slots[slot_];
    slot.directory = directory;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.used.store(1);
    if (slotsInUse++ == 0) {
        installHandlers();
    }
}

HiddenFileRemoval::~HiddenFileRemoval() {
    const std::lock_guard lock(slotsMutex);
    slots[slot_].used.store(0);
    if (--slotsInUse == 0) {
        restoreHandlers();
    }
}

}  // namespace wavecopy::host
