#include "terminal/StandardOutputSink.h"

#include <unistd.h>

#include <cerrno>

namespace wavecopy::host {

namespace {

constexpr std::size_t bufferLimit = 4096;

}  // namespace

StandardOutputSink::~StandardOutputSink() {
    flush();
}

void StandardOutputSink::write(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= bufferLimit) {
        flush();
    }
}

void StandardOutputSink::flush() {
    std::size_t written = 0;
    while (written < buffer_.size()) {
        const ssize_t result =
            ::write(descriptor_, buffer_.data() + written, buffer_.size() - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        // The transcript goes on without these bytes; the refusal is told at the end. A closed
        // pipe ends the program by SIGPIPE before it gets here, unless SIGPIPE is ignored.
        if (result <= 0) {
            if (writeError_ == 0) {
                writeError_ = result < 0 ? errno : ENOSPC;
            }
            break;
        }
        written += static_cast<std::size_t>(result);
    }
    buffer_.clear();
}

}  // namespace wavecopy::host
