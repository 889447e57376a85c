// Long sessions keep nothing: a thousand exports in a row and a thousand restarts, run in this
// process through the real host file system and redirected input, end with the descriptors they
// began with and with no growth of the heap or of the resident size after the first round.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/ByteSink.h"
#include "console/Console.h"
#include "console/EntrySource.h"
#include "console/RedirectedEntry.h"
#include "console/StreamScreen.h"
#include "files/PosixFileSystem.h"
#include "files/StandardErrorDiagnostics.h"
#include "session/Session.h"
#include "support/HostScratch.h"
#include "support/ImageBuilder.h"

#if defined(__SANITIZE_ADDRESS__)
#define WAVECOPY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WAVECOPY_ASAN 1
#endif
#endif

#ifdef WAVECOPY_ASAN
// The sanitizer runtime's count of bytes the program holds, quarantine not included. Declared
// here because GCC does not install the sanitizer headers.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace wavecopy {
namespace {

constexpr int rounds = 1000;
constexpr long long waveBytes = 64;
constexpr std::size_t exportedFileSize = 32 + 3 * ((waveBytes + 3) / 4 + 1);

// A round may leave a string with a little more capacity than the round before; a leak of one
// allocation per round would pass 1,000 times over it.
constexpr std::size_t heapTolerance = 4096;
// Sixteen pages: the allocator may touch a page or two it had not touched yet, a leak of even a
// few bytes per round over 1,000 rounds would touch more.
constexpr std::size_t residentTolerance = 16 * 4096;

std::size_t liveHeapBytes() {
#ifdef WAVECOPY_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t totalPages = 0;
    std::size_t residentPages = 0;
    statm >> totalPages >> residentPages;
    return residentPages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

struct Sample {
    std::size_t descriptors = 0;
    std::size_t heap = 0;
    std::size_t resident = 0;
};

Sample sampleNow() {
    return {scratch::openDescriptorCount(), liveHeapBytes(), residentBytes()};
}

// Nobody reads the screen here, and keeping it would grow the heap being measured.
class DiscardingSink final : public ByteSink {
  public:
    void write(std::string_view) override {}
    void flush() override {}
};

// Redirected input that lets the test look at the process before each entry is read: the moments
// at which the session waits at a prompt.
class ObservedEntry final : public EntrySource {
  public:
    ObservedEntry(int descriptor, std::function<void(int entryIndex)> beforeEntry)
        : input_(descriptor), beforeEntry_(std::move(beforeEntry)) {}

    Text readEntry(Console& console) override {
        beforeEntry_(entriesRead_++);
        return input_.readEntry(console);
    }

  private:
    RedirectedEntry input_;
    std::function<void(int)> beforeEntry_;
    int entriesRead_ = 0;
};

// The generated script as a file descriptor that ends where the script ends.
class ScriptInput {
  public:
    explicit ScriptInput(const std::string& script)
        : descriptor_(::memfd_create("script", MFD_CLOEXEC)) {
        EXPECT_GE(descriptor_, 0);
        EXPECT_EQ(::write(descriptor_, script.data(), script.size()),
                  static_cast<ssize_t>(script.size()));
        EXPECT_EQ(::lseek(descriptor_, 0, SEEK_SET), 0);
    }
    ~ScriptInput() { ::close(descriptor_); }
    ScriptInput(const ScriptInput&) = delete;
    ScriptInput& operator=(const ScriptInput&) = delete;

    int descriptor() const { return descriptor_; }

  private:
    int descriptor_;
};

class SoakTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ImageBuilder()
            .instrument(1, "SOAK", 4)
            .pointers(4, {32})
            .wave(4, 32, waveBytes, "LOOP        ",
                  std::vector<std::uint16_t>(waveBytes / 2, 0x1234))
            .writeTo(source_, "SOAK.GKH");
    }

    // Runs "wavecopy A: B:" on the script; `beforeEntry` sees the process before every entry.
    int runSession(const std::string& script, std::function<void(int)> beforeEntry) {
        ScriptInput input(script);
        host::PosixFileSystem fileSystem({{'A', source_.path()}, {'B', destination_.path()}}, 'A');
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        host::StandardErrorDiagnostics diagnostics(nowhere, fileSystem, {});
        DiscardingSink sink;
        StreamScreen screen(sink);
        ObservedEntry entries(input.descriptor(), std::move(beforeEntry));
        Console console(screen, entries);
        Session session(console, fileSystem, diagnostics, "A: B:", nullptr);
        const int status = session.run();
        console.flush();
        ::close(nowhere);
        return status;
    }

    scratch::ScratchDirectory source_;
    scratch::ScratchDirectory destination_;
};

// Each round: instrument 1, wave 1, whose file LOOP.W99 is already on B:, so the probe finds it and
// the rename prompt is answered with COPY. Before the next round's instrument entry the test checks
// and removes COPY.W99, so every round takes the same road.
TEST_F(SoakTest, AThousandExportsInARowKeepNoDescriptorOrMemory) {
    destination_.writeFile("LOOP.W99", "kept");
    std::string script = "SOAK\n";
    for (int round = 0; round < rounds; ++round) {
        script += "1\n1\nCOPY\n";
    }
    script += "0\n\n";

    std::vector<Sample> afterRound;
    afterRound.reserve(rounds + 1);
    int exportsFound = 0;
    const std::size_t descriptorsBefore = scratch::openDescriptorCount();
    const int status = runSession(script, [&](int entryIndex) {
        if (entryIndex % 3 != 1) {
            return;  // not at "Which Instrument by number"
        }
        const std::string copy = destination_.pathOf("COPY.W99");
        if (destination_.exists("COPY.W99")) {
            exportsFound += destination_.readFile("COPY.W99").size() == exportedFileSize;
            ::unlink(copy.c_str());
        }
        afterRound.push_back(sampleNow());
    });

    EXPECT_EQ(status, 0);
    ASSERT_EQ(exportsFound, rounds);
    ASSERT_EQ(afterRound.size(), static_cast<std::size_t>(rounds + 1));
    EXPECT_EQ(destination_.readFile("LOOP.W99"), "kept");
    const Sample& first = afterRound[1];
    for (int round = 2; round <= rounds; ++round) {
        ASSERT_EQ(afterRound[round].descriptors, first.descriptors) << "after export " << round;
    }
    EXPECT_LE(afterRound.back().heap, first.heap + heapTolerance);
#ifndef WAVECOPY_ASAN
    // Under AddressSanitizer freed memory waits in quarantine and the resident size grows anyway;
    // the heap count above still holds there.
    EXPECT_LE(afterRound.back().resident, first.resident + residentTolerance);
#endif
    EXPECT_EQ(scratch::openDescriptorCount(), descriptorsBefore);
}

// 0 at the instrument menu a thousand times: each restart closes the image, so the session waits
// at "Open" with the same descriptors every time and at the menu with exactly one more.
TEST_F(SoakTest, AThousandRestartsCloseEveryFile) {
    std::string script;
    for (int round = 0; round < rounds; ++round) {
        script += "SOAK\n0\n";
    }
    script += "\n";

    std::vector<std::size_t> atOpen;
    std::vector<std::size_t> atMenu;
    atOpen.reserve(rounds + 1);
    atMenu.reserve(rounds);
    const std::size_t descriptorsBefore = scratch::openDescriptorCount();
    const int status = runSession(script, [&](int entryIndex) {
        (entryIndex % 2 == 0 ? atOpen : atMenu).push_back(scratch::openDescriptorCount());
    });

    EXPECT_EQ(status, 0);
    ASSERT_EQ(atOpen.size(), static_cast<std::size_t>(rounds + 1));
    ASSERT_EQ(atMenu.size(), static_cast<std::size_t>(rounds));
    for (int round = 0; round < rounds; ++round) {
        ASSERT_EQ(atOpen[round + 1], atOpen[0]) << "at Open after restart " << round + 1;
        ASSERT_EQ(atMenu[round], atOpen[0] + 1) << "at the menu of round " << round + 1;
    }
    EXPECT_EQ(scratch::openDescriptorCount(), descriptorsBefore);
}

}  // namespace
}  // namespace wavecopy
