#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "terminal/StandardOutputSink.h"

namespace wavecopy::host {
namespace {

// Standard output turned into a pipe for the life of the object, so a test reads what reached it.
class CapturedStandardOutput {
  public:
    CapturedStandardOutput() {
        std::fflush(stdout);
        saved_ = ::dup(1);
        EXPECT_EQ(::pipe(pipe_), 0);
        ::fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
        ::dup2(pipe_[1], 1);
    }
    ~CapturedStandardOutput() {
        ::dup2(saved_, 1);
        ::close(saved_);
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }

    // Everything that has reached the pipe so far.
    std::string arrived() {
        std::string bytes;
        char buffer[4096];
        ssize_t count;
        while ((count = ::read(pipe_[0], buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
        return bytes;
    }

  private:
    int saved_ = -1;
    int pipe_[2] = {-1, -1};
};

TEST(StandardOutputSink, HoldsBytesUntilFlushedThenWritesThemUnchanged) {
    CapturedStandardOutput output;
    StandardOutputSink sink;
    const std::string bytes("Open? \0\x80\xFF\f\a\n", 12);
    sink.write(bytes);
    EXPECT_EQ(output.arrived(), "");
    sink.flush();
    EXPECT_EQ(output.arrived(), bytes);
    sink.flush();
    EXPECT_EQ(output.arrived(), "");
}

TEST(StandardOutputSink, AFullBufferAndTheEndWriteWithoutAFlush) {
    CapturedStandardOutput output;
    const std::string large(10000, 'x');
    {
        StandardOutputSink sink;
        sink.write(large);
        EXPECT_EQ(output.arrived(), large);
        sink.write("tail\n");
    }
    EXPECT_EQ(output.arrived(), "tail\n");
}

TEST(StandardOutputSink, KeepsTheFirstRefusalAndGoesOn) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    std::fflush(stdout);
    const int saved = ::dup(1);
    ::dup2(full, 1);
    int refused = 0;
    {
        StandardOutputSink sink;
        EXPECT_EQ(sink.writeError(), 0);
        sink.write("Open? ");
        sink.flush();
        sink.write("more");
        sink.flush();
        refused = sink.writeError();
    }
    ::dup2(saved, 1);
    ::close(saved);
    ::close(full);
    EXPECT_EQ(refused, ENOSPC);
}

}  // namespace
}  // namespace wavecopy::host
