#include "terminal/TerminalRestoration.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "signals/EndingSignals.h"
#include "terminal/AnsiSequences.h"

namespace wavecopy::host {
namespace {

// Each ending signal (endingSignals()) puts the terminal back before it takes effect.
// Signals that stop the process by default; the reader of the terminal gives it back first.
constexpr int stopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int stopSignalCount = sizeof(stopSignals) / sizeof(stopSignals[0]);

// Read by the handlers: plain data written before they are installed, so that nothing but
// tcsetattr(), write() and sigaction() runs inside them.
volatile std::sig_atomic_t armed = 0;
int restoreTerminalFd = -1;
int restoreOutputFd = -1;
termios restoreModes{};
bool restoreModesToo = false;
// Indexed by signal number.
struct sigaction previousActions[NSIG];
bool installed[NSIG] = {};
volatile std::sig_atomic_t keyLabelLineShown = 0;
struct sigaction previousResizeAction;
struct sigaction previousStopActions[stopSignalCount];
bool stopInstalled[stopSignalCount] = {};
int signalPipe[2] = {-1, -1};
bool terminalFollowed = false;
bool stopIgnoredWhenArmed = false;
bool exitHookRegistered = false;

void writeAll(std::string_view text) {
    const char* bytes = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(restoreOutputFd, bytes, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
}

void putTerminalBack(bool drain) {
    if (armed == 0) {
        return;
    }
    armed = 0;
    // Blocked, SIGTTOU cannot stop the process halfway; the foreground test keeps a process in
    // the background from changing a terminal that now belongs to another job.
    sigset_t ttou;
    sigset_t previousMask;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, &previousMask);
    if (inForeground(restoreOutputFd)) {
        if (keyLabelLineShown != 0) {
            writeAll(ansi::eraseBottomRowSequence());
        }
        writeAll(ansi::resetSequence());
        if (restoreModesToo) {
            ::tcsetattr(restoreTerminalFd, drain ? TCSADRAIN : TCSANOW, &restoreModes);
        }
    }
    ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);
}

void onEndingSignal(int signal) {
    const int savedErrno = errno;
    putTerminalBack(false);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    // Blocked until the handler returns; then it takes its course as if it had never been caught.
    ::raise(signal);
    errno = savedErrno;
}

// SIGWINCH and the stop signals: the signal's number goes into the self-pipe.
void noteSignal(int signal) {
    const int savedErrno = errno;
    const auto byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

void atProcessExit() {
    putTerminalBack(true);
}

void openSignalPipe() {
    if (signalPipe[0] >= 0) {
        return;
    }
    if (::pipe(signalPipe) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    for (int fd : signalPipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

}  // namespace

bool inForeground(int terminalFd) {
    const pid_t foreground = ::tcgetpgrp(terminalFd);
    return foreground == -1 || foreground == ::getpgrp();
}

bool underJobControl(int terminalFd) {
    const pid_t group = ::getpgrp();
    return !stopIgnoredWhenArmed && ::tcgetpgrp(terminalFd) == group && group != ::getsid(0);
}

void noteKeyLabelLine(bool shown) {
    keyLabelLineShown = shown ? 1 : 0;
}

void armRestoration(int terminalFd, int outputFd, const termios* modes, bool catchInterrupt,
                    bool followTerminal) {
    restoreTerminalFd = terminalFd;
    restoreOutputFd = outputFd;
    restoreModesToo = modes != nullptr;
    if (modes != nullptr) {
        restoreModes = *modes;
    }
    keyLabelLineShown = 0;
    armed = 1;
    if (!exitHookRegistered) {
        exitHookRegistered = std::atexit(atProcessExit) == 0;
    }

    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : endingSignals()) {
        installed[signal] = false;
        if (signal == SIGINT && !catchInterrupt) {
            continue;
        }
        if (::sigaction(signal, nullptr, &previousActions[signal]) != 0) {
            continue;
        }
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (previousActions[signal].sa_handler == SIG_IGN) {
            continue;
        }
        installed[signal] = ::sigaction(signal, &action, nullptr) == 0;
    }

    terminalFollowed = followTerminal;
    if (!followTerminal) {
        return;
    }
    openSignalPipe();
    struct sigaction note {};
    note.sa_handler = noteSignal;
    note.sa_flags = SA_RESTART;
    sigemptyset(&note.sa_mask);
    ::sigaction(SIGWINCH, &note, &previousResizeAction);
    // Not restarted: a read of redirected input that waits comes back, so the stop is acted on.
    note.sa_flags = 0;
    for (int i = 0; i < stopSignalCount; ++i) {
        stopInstalled[i] = ::sigaction(stopSignals[i], nullptr, &previousStopActions[i]) == 0 &&
                           previousStopActions[i].sa_handler != SIG_IGN &&
                           ::sigaction(stopSignals[i], &note, nullptr) == 0;
    }
    stopIgnoredWhenArmed = previousStopActions[0].sa_handler == SIG_IGN;  // stopSignals[0]: SIGTSTP
}

void restoreAndDisarm() {
    putTerminalBack(true);
    for (const int signal : endingSignals()) {
        if (installed[signal]) {
            ::sigaction(signal, &previousActions[signal], nullptr);
            installed[signal] = false;
        }
    }
    if (terminalFollowed) {
        ::sigaction(SIGWINCH, &previousResizeAction, nullptr);
        for (int i = 0; i < stopSignalCount; ++i) {
            if (stopInstalled[i]) {
                ::sigaction(stopSignals[i], &previousStopActions[i], nullptr);
                stopInstalled[i] = false;
            }
        }
        takeSignalNotes();
        terminalFollowed = false;
    }
}

int signalNotificationFd() {
    return signalPipe[0];
}

SignalNotes takeSignalNotes() {
    SignalNotes notes;
    if (signalPipe[0] < 0) {
        return notes;
    }
    char bytes[64];
    ssize_t got = 0;
    while ((got = ::read(signalPipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < got; ++i) {
            if (bytes[i] == SIGWINCH) {
                notes.resized = true;
            } else {
                notes.stopSignal = bytes[i];
            }
        }
    }
    return notes;
}

}  // namespace wavecopy::host
