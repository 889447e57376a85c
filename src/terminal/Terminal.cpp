#include "terminal/Terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

#include "terminal/AnsiSequences.h"
#include "terminal/TerminalRestoration.h"

namespace wavecopy::host {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int defaultRows = 25;
constexpr int defaultColumns = 80;

int remainingMilliseconds(Clock::time_point deadline) {
    // Rounded up, so that a wait is never shorter than asked.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Finds a cursor position report "ESC [ row ; column R" in `bytes`; takes it out when found.
std::optional<CellPosition> takePositionReport(std::string& bytes) {
    for (std::size_t start = bytes.find('\x1b'); start != std::string::npos;
         start = bytes.find('\x1b', start + 1)) {
        std::size_t i = start + 1;
        if (i >= bytes.size() || bytes[i] != '[') {
            continue;
        }
        int numbers[2] = {0, 0};
        int count = 0;
        bool digits = false;
        for (++i; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c >= '0' && c <= '9') {
                numbers[count] = std::min(numbers[count] * 10 + (c - '0'), 9999);
                digits = true;
            } else if (c == ';' && count == 0 && digits) {
                count = 1;
                digits = false;
            } else {
                break;
            }
        }
        if (i < bytes.size() && bytes[i] == 'R' && count == 1 && digits) {
            bytes.erase(start, i + 1 - start);
            return CellPosition{numbers[0], numbers[1] - 1};
        }
    }
    return std::nullopt;
}

}  // namespace

termios rawModes(const termios& original) {
    termios modes = original;
    modes.c_iflag &=
        ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | PARMRK);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

Terminal::Terminal(int inputFd, int outputFd) : inputFd_(inputFd), outputFd_(outputFd) {}

Terminal::~Terminal() {
    restore();
}

void Terminal::enterRawMode() {
    if (taken_) {
        return;
    }
    // Nothing is armed yet, so an ending signal while stopped ends the process at once. SIGTTOU
    // stops it even where the starting shell had it ignored.
    while (!inForeground(inputFd_)) {
        struct sigaction byDefault {};
        struct sigaction found {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(SIGTTOU, &byDefault, &found);
        ::raise(SIGTTOU);
        ::sigaction(SIGTTOU, &found, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (::tcgetattr(inputFd_, &saved_) != 0) {
        return;
    }
    armRestoration(inputFd_, outputFd_, &saved_, true, true);
    taken_ = true;
    const termios modes = rawModes(saved_);
    while (::tcsetattr(inputFd_, TCSAFLUSH, &modes) != 0 && errno == EINTR) {
    }
    raw_ = true;
}

void Terminal::takeForOutputOnly() {
    if (taken_) {
        return;
    }
    armRestoration(-1, outputFd_, nullptr, false, true);
    taken_ = true;
}

void Terminal::stopAndResume(int signal) {
    // Disarmed while stopped: an ending signal then ends the process at once, and there is
    // nothing to put back.
    const bool keyboard = raw_;
    restore();
    ::raise(signal);
    if (keyboard) {
        enterRawMode();
    } else {
        takeForOutputOnly();
    }
}

bool Terminal::takeSignals() {
    const SignalNotes notes = takeSignalNotes();
    if (notes.stopSignal != 0) {
        stopAndResume(notes.stopSignal);
    }
    return notes.stopSignal != 0 || notes.resized;
}

void Terminal::restore() {
    if (!taken_) {
        return;
    }
    taken_ = false;
    raw_ = false;
    restoreAndDisarm();
}

WindowSize Terminal::windowSize() const {
    winsize size{};
    WindowSize result;
    if (::ioctl(outputFd_, TIOCGWINSZ, &size) == 0 || ::ioctl(inputFd_, TIOCGWINSZ, &size) == 0) {
        result.rows = size.ws_row > 0 ? size.ws_row : defaultRows;
        result.columns = size.ws_col > 0 ? size.ws_col : defaultColumns;
    }
    return result;
}

void Terminal::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(outputFd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EINTR) {
            if (!inForeground(outputFd_)) {
                return;  // SIGTTOU: the stop is handled at the next read, and a redraw follows
            }
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{outputFd_, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else {
            return;
        }
    }
}

bool Terminal::fillPending(std::chrono::milliseconds timeout, bool watchSignals,
                           TerminalInput::Kind& instead) {
    const bool forever = timeout.count() < 0;
    const Clock::time_point deadline =
        Clock::now() + (forever ? std::chrono::milliseconds(0) : timeout);
    for (;;) {
        pollfd fds[2] = {{inputFd_, POLLIN, 0}, {signalNotificationFd(), POLLIN, 0}};
        const nfds_t count = watchSignals && fds[1].fd >= 0 ? 2 : 1;
        const int ready = ::poll(fds, count, forever ? -1 : remainingMilliseconds(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            instead = TerminalInput::Kind::Ended;
            return false;
        }
        if (count == 2 && (fds[1].revents & POLLIN) != 0 && takeSignals()) {
            instead = TerminalInput::Kind::Redraw;
            return false;
        }
        if (fds[0].revents != 0) {
            char bytes[256];
            const ssize_t got = ::read(inputFd_, bytes, sizeof bytes);
            if (got > 0) {
                pending_.append(bytes, static_cast<std::size_t>(got));
                return true;
            }
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            instead = TerminalInput::Kind::Ended;  // end of file, or the terminal hung up
            return false;
        }
        if (ready == 0) {
            instead = TerminalInput::Kind::Timeout;
            return false;
        }
    }
}

TerminalInput Terminal::read(std::chrono::milliseconds timeout) {
    for (;;) {
        TerminalInput input;
        if (pending_.empty() && !fillPending(timeout, true, input.kind)) {
            return input;
        }
        input.kind = TerminalInput::Kind::Byte;
        input.byte = static_cast<unsigned char>(pending_.front());
        pending_.erase(0, 1);
        if (!raw_ || input.byte != suspendKey) {
            return input;
        }
        // Without ISIG the terminal hands the key over instead of stopping the job: the stop is
        // made here, where a shell can continue it; elsewhere the key is dropped.
        if (underJobControl(inputFd_)) {
            stopAndResume(SIGTSTP);
            input.kind = TerminalInput::Kind::Redraw;
            return input;
        }
    }
}

void Terminal::discardInput() {
    ::tcflush(inputFd_, TCIFLUSH);
    pending_.clear();
}

std::optional<CellPosition> Terminal::queryCursorPosition(std::chrono::milliseconds timeout) {
    std::string request;
    ansi::requestCursorPosition(request);
    write(request);
    // Bytes already waiting are typed ahead; the answer comes behind them.
    std::string arrived = std::move(pending_);
    pending_.clear();
    const Clock::time_point deadline = Clock::now() + timeout;
    std::optional<CellPosition> position;
    for (;;) {
        position = takePositionReport(arrived);
        const int left = remainingMilliseconds(deadline);
        if (position || left == 0) {
            break;
        }
        TerminalInput::Kind instead = TerminalInput::Kind::Timeout;
        if (!fillPending(std::chrono::milliseconds(left), false, instead)) {
            if (instead == TerminalInput::Kind::Ended) {
                break;
            }
            continue;
        }
        arrived += pending_;
        pending_.clear();
    }
    pending_ = std::move(arrived);
    return position;
}

}  // namespace wavecopy::host
