#include "host/StandardOutputSink.h"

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
        // A closed pipe or a full disk leaves nowhere to say so: the rest is dropped.
        if (result <= 0) {
            break;
        }
        written += static_cast<std::size_t>(result);
    }
    buffer_.clear();
}

}  // namespace wavecopy::host
