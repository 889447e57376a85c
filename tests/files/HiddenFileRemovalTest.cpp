// Hidden files pending on many threads at once, as a batch run's jobs leave them: each one has its
// slot, and an ending signal, whichever thread it reaches, takes every one of them.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/RuntimeError.h"
#include "files/HiddenFileRemoval.h"
#include "support/HostScratch.h"

namespace wavecopy::host {
namespace {

using scratch::ScratchDirectory;

constexpr int threads = 8;
constexpr int filesPerThread = 16;  // with the threads, the slots there are

std::size_t entriesIn(const std::string& path) {
    std::size_t count = 0;
    DIR* stream = ::opendir(path.c_str());
    while (const dirent* entry = stream != nullptr ? ::readdir(stream) : nullptr) {
        count += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
    }
    if (stream != nullptr) {
        ::closedir(stream);
    }
    return count;
}

struct Pending {
    std::mutex mutex;
    std::vector<std::unique_ptr<HiddenFileRemoval>> removals;
};

// Each thread makes its files and their removals; true when none was refused.
bool makeOnThreads(int directory, Pending& pending) {
    std::atomic<int> refused = 0;
    std::vector<std::thread> makers;
    for (int t = 0; t < threads; ++t) {
        makers.emplace_back([&, t] {
            for (int i = 0; i < filesPerThread; ++i) {
                const std::string name = ".hidden." + std::to_string(t) + "." + std::to_string(i);
                try {
                    auto removal = std::make_unique<HiddenFileRemoval>(directory, name);
                    ::close(::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
                    const std::lock_guard lock(pending.mutex);
                    pending.removals.push_back(std::move(removal));
                } catch (const RuntimeError&) {
                    ++refused;
                }
            }
        });
    }
    for (std::thread& maker : makers) {
        maker.join();
    }
    return refused == 0;
}

TEST(HiddenFileRemoval, ThreadsHoldAHundredAndTwentyEightAtOnceAndNoMore) {
    ScratchDirectory folder;
    const int directory = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    Pending pending;
    EXPECT_TRUE(makeOnThreads(directory, pending));
    EXPECT_EQ(pending.removals.size(), std::size_t{threads * filesPerThread});
    try {
        HiddenFileRemoval oneTooMany(directory, ".one.too.many");
        ADD_FAILURE() << "a slot past the last one";
    } catch (const RuntimeError& failure) {
        EXPECT_EQ(failure.hostError, EMFILE);
    }
    pending.removals.clear();
    // The slots are given back: as many fit again.
    EXPECT_TRUE(makeOnThreads(directory, pending));
    pending.removals.clear();
    ::close(directory);
}

TEST(HiddenFileRemoval, ASignalToTheProcessTakesTheFilesOfEveryThread) {
    ScratchDirectory folder;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int directory = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
        Pending pending;
        if (directory < 0 || !makeOnThreads(directory, pending)) {
            ::_exit(3);
        }
        // The threads that made them are gone; one more holds the signal off, so that the
        // handler runs on whichever thread the kernel picks of the others.
        std::thread([] {
            sigset_t all;
            sigfillset(&all);
            ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
            ::pause();
        }).detach();
        ::kill(::getpid(), SIGTERM);
        ::pause();
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(entriesIn(folder.path()), 0u);
}

}  // namespace
}  // namespace wavecopy::host
