#include "host/TerminalRestoration.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "host/AnsiSequences.h"

namespace wavecopy::host {
namespace {

// Signals that end the process by default; each puts the terminal back before it takes effect.
constexpr int endingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL, SIGABRT};
constexpr int endingSignalCount = sizeof(endingSignals) / sizeof(endingSignals[0]);

// Read by the handlers: plain data written before they are installed, so that nothing but
// tcsetattr(), write() and sigaction() runs inside them.
volatile std::sig_atomic_t armed = 0;
int restoreTerminalFd = -1;
int restoreOutputFd = -1;
termios restoreModes{};
bool restoreModesToo = false;
struct sigaction previousActions[endingSignalCount];
bool installed[endingSignalCount] = {};
struct sigaction previousResizeAction;
int resizePipe[2] = {-1, -1};
bool resizeWatched = false;
bool exitHookRegistered = false;

void putTerminalBack(bool drain) {
    if (armed == 0) {
        return;
    }
    armed = 0;
    const std::string_view reset = ansi::resetSequence();
    const char* bytes = reset.data();
    std::size_t left = reset.size();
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
    if (restoreModesToo) {
        ::tcsetattr(restoreTerminalFd, drain ? TCSADRAIN : TCSANOW, &restoreModes);
    }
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

void onResize(int) {
    const int savedErrno = errno;
    const char byte = 'w';
    [[maybe_unused]] const ssize_t ignored = ::write(resizePipe[1], &byte, 1);
    errno = savedErrno;
}

void atProcessExit() {
    putTerminalBack(true);
}

void openResizePipe() {
    if (resizePipe[0] >= 0) {
        return;
    }
    if (::pipe(resizePipe) != 0) {
        resizePipe[0] = resizePipe[1] = -1;
        return;
    }
    for (int fd : resizePipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

}  // namespace

void armRestoration(int terminalFd, int outputFd, const termios* modes, bool catchInterrupt,
                    bool watchResize) {
    restoreTerminalFd = terminalFd;
    restoreOutputFd = outputFd;
    restoreModesToo = modes != nullptr;
    if (modes != nullptr) {
        restoreModes = *modes;
    }
    armed = 1;
    if (!exitHookRegistered) {
        exitHookRegistered = std::atexit(atProcessExit) == 0;
    }

    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < endingSignalCount; ++i) {
        installed[i] = false;
        if (endingSignals[i] == SIGINT && !catchInterrupt) {
            continue;
        }
        if (::sigaction(endingSignals[i], nullptr, &previousActions[i]) != 0) {
            continue;
        }
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (previousActions[i].sa_handler == SIG_IGN) {
            continue;
        }
        installed[i] = ::sigaction(endingSignals[i], &action, nullptr) == 0;
    }

    resizeWatched = watchResize;
    if (!watchResize) {
        return;
    }
    openResizePipe();
    struct sigaction resize {};
    resize.sa_handler = onResize;
    resize.sa_flags = SA_RESTART;
    sigemptyset(&resize.sa_mask);
    ::sigaction(SIGWINCH, &resize, &previousResizeAction);
}

void restoreAndDisarm() {
    putTerminalBack(true);
    for (int i = 0; i < endingSignalCount; ++i) {
        if (installed[i]) {
            ::sigaction(endingSignals[i], &previousActions[i], nullptr);
            installed[i] = false;
        }
    }
    if (resizeWatched) {
        ::sigaction(SIGWINCH, &previousResizeAction, nullptr);
        takeResizeNotification();
        resizeWatched = false;
    }
}

int resizeNotificationFd() {
    return resizePipe[0];
}

bool takeResizeNotification() {
    if (resizePipe[0] < 0) {
        return false;
    }
    bool any = false;
    char bytes[64];
    while (::read(resizePipe[0], bytes, sizeof bytes) > 0) {
        any = true;
    }
    return any;
}

}  // namespace wavecopy::host
