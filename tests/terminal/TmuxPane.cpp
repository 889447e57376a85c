#include "TmuxPane.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace wavecopy::host {
namespace {

constexpr auto waitLimit = std::chrono::seconds(10);
constexpr auto pollInterval = std::chrono::milliseconds(50);

std::string commandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, got);
    }
    ::pclose(pipe);
    return output;
}

int nextPaneNumber = 0;

}  // namespace

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

TmuxPane::TmuxPane(const std::string& command, int columns)
    : socket_("wavecopy-test-" + std::to_string(::getpid()) + "-" +
              std::to_string(nextPaneNumber++)) {
    tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y 25 " +
         shellQuoted(command));
}

TmuxPane::~TmuxPane() {
    tmux("kill-server");
}

std::string TmuxPane::tmux(const std::string& arguments) const {
    return commandOutput("tmux -u -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void TmuxPane::keys(const std::vector<std::string>& names) const {
    std::string arguments = "send-keys";
    for (const std::string& name : names) {
        arguments += " " + shellQuoted(name);
    }
    tmux(arguments);
}

void TmuxPane::type(const std::string& text) const {
    tmux("send-keys -l " + shellQuoted(text));
}

std::vector<std::string> TmuxPane::screen() const {
    std::vector<std::string> rows;
    std::istringstream lines(tmux("capture-pane -p"));
    std::string line;
    while (std::getline(lines, line)) {
        rows.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    rows.resize(static_cast<std::size_t>(rows_));
    return rows;
}

std::pair<int, int> TmuxPane::cursor() const {
    std::istringstream position(tmux("display-message -p '#{cursor_x} #{cursor_y}'"));
    std::pair<int, int> cursor{-1, -1};
    position >> cursor.first >> cursor.second;
    return cursor;
}

bool TmuxPane::waitFor(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + waitLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& row : screen()) {
            if (row.find(text) != std::string::npos) {
                return true;
            }
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return false;
}

void TmuxPane::resize(int rows, int columns) {
    rows_ = rows;
    tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string TmuxPane::screenModes() const {
    std::string modes = tmux(
        "display-message -p 'scrolling rows #{scroll_region_upper} to #{scroll_region_lower}, "
        "autowrap #{wrap_flag}'");
    modes.erase(modes.find_last_not_of('\n') + 1);
    return modes;
}

std::string TmuxPane::terminalModes() const {
    std::string tty = tmux("display-message -p '#{pane_tty}'");
    tty.erase(tty.find_last_not_of('\n') + 1);
    return commandOutput("stty -g < " + shellQuoted(tty));
}

bool TmuxPane::waitForRow(int row, const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + waitLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (screen()[static_cast<std::size_t>(row)] == text) {
            return true;
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return false;
}

bool TmuxPane::waitForPrompt(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + waitLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<std::string> rows = screen();
        const auto [x, y] = cursor();
        if (y >= 0 && y < rows_) {
            const std::string& row = rows[static_cast<std::size_t>(y)];
            // capture-pane drops the blank behind a prompt; the cursor still stands behind it.
            const std::string shown =
                (row + std::string(80, ' ')).substr(0, static_cast<std::size_t>(x));
            if (shown.size() >= text.size() &&
                shown.compare(shown.size() - text.size(), text.size(), text) == 0) {
                return true;
            }
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return false;
}

}  // namespace wavecopy::host
