#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "console/RedirectedEntry.h"
#include "console/ScreenFixtures.h"

namespace wavecopy::testing {

// A pipe whose write end has delivered `bytes` and is closed, as standard input redirected from
// a file or another program.
class PipeInput {
  public:
    explicit PipeInput(const Text& bytes) {
        EXPECT_EQ(::pipe(descriptors_), 0);
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t count =
                ::write(descriptors_[1], bytes.data() + written, bytes.size() - written);
            EXPECT_GT(count, 0);
            if (count <= 0) {
                break;
            }
            written += static_cast<std::size_t>(count);
        }
        ::close(descriptors_[1]);
    }
    ~PipeInput() { ::close(descriptors_[0]); }
    PipeInput(const PipeInput&) = delete;
    PipeInput& operator=(const PipeInput&) = delete;

    int readEnd() const { return descriptors_[0]; }

  private:
    int descriptors_[2] = {-1, -1};
};

// A console on the stream back end whose entries come from redirected input.
struct RedirectedConsole {
    explicit RedirectedConsole(const Text& input, bool (*interrupted)() = nullptr)
        : input(input), entries(this->input.readEnd(), interrupted), console(screen, entries) {}

    int bells() const {
        return static_cast<int>(std::count(sink.written.begin(), sink.written.end(), '\a'));
    }

    PipeInput input;
    TextSink sink;
    StreamScreen screen{sink};
    RedirectedEntry entries;
    Console console;
};

}  // namespace wavecopy::testing
