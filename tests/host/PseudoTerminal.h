#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

namespace wavecopy::host {

// A pseudo-terminal pair: the program side (`terminal`) and the side the user's terminal
// emulator would hold (`controller`), where the program's output arrives and keys are typed.
struct PseudoTerminal {
    int controller = -1;
    int terminal = -1;

    PseudoTerminal() {
        controller = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (controller >= 0 && ::grantpt(controller) == 0 && ::unlockpt(controller) == 0) {
            terminal = ::open(::ptsname(controller), O_RDWR | O_NOCTTY);
        }
    }
    ~PseudoTerminal() {
        closeController();
        if (terminal >= 0) {
            ::close(terminal);
        }
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return controller >= 0 && terminal >= 0; }

    void closeController() {
        if (controller >= 0) {
            ::close(controller);
            controller = -1;
        }
    }

    void type(std::string_view keys) const {
        [[maybe_unused]] const ssize_t written = ::write(controller, keys.data(), keys.size());
    }

    // What the program wrote, read until nothing more comes for `quiet`.
    std::string output(std::chrono::milliseconds quiet = std::chrono::milliseconds(100)) const {
        std::string text;
        for (;;) {
            pollfd ready{controller, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(quiet.count())) <= 0) {
                return text;
            }
            char bytes[4096];
            const ssize_t got = ::read(controller, bytes, sizeof bytes);
            if (got <= 0) {
                return text;
            }
            text.append(bytes, static_cast<std::size_t>(got));
        }
    }

    termios modes() const {
        termios t{};
        ::tcgetattr(terminal, &t);
        return t;
    }
};

inline bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

}  // namespace wavecopy::host
