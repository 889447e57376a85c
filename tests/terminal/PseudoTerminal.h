#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

    // Runs `program` with `arguments` in a new session whose controlling terminal is this one,
    // on standard input, output and error; `environment` holds NAME=value settings to add, and
    // NAME alone removes NAME. Returns the child's process id.
    pid_t run(const std::string& program, const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment = {}) const {
        const pid_t child = ::fork();
        if (child != 0) {
            return child;
        }
        ::setsid();
        ::ioctl(terminal, TIOCSCTTY, 0);
        for (int fd = 0; fd <= 2; ++fd) {
            ::dup2(terminal, fd);
        }
        for (const std::string& setting : environment) {
            const std::size_t equals = setting.find('=');
            if (equals == std::string::npos) {
                ::unsetenv(setting.c_str());
            } else {
                ::setenv(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, 1);
            }
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }

    // Reads the program's output into `received` until it holds `wanted` behind what earlier
    // waits found; false when it does not come within a few seconds.
    bool waitForOutput(std::string_view wanted) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const std::size_t found = received.find(wanted, searchedTo_);
            if (found != std::string::npos) {
                searchedTo_ = found + wanted.size();
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            received += output(std::min(left, std::chrono::milliseconds(100)));
        }
    }

    std::string received;  // everything `waitForOutput` read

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

  private:
    std::size_t searchedTo_ = 0;
};

inline bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

}  // namespace wavecopy::host
