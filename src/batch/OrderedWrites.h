#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace wavecopy {

// The slow part of a run's files (creation, write, sync, naming) on worker threads while the run
// goes on building the next ones, and what the run tells about them in the order it gave them: a
// file's line goes out once the file is named and every line before it is out. Whatever is told
// runs one piece at a time, so the report needs no lock of its own.
//
// With one job there are no workers: each file is written at once on the calling thread, exactly
// as a run without them.
class OrderedWrites {
  public:
    using Telling = std::function<void()>;
    // Runs on a worker; gives what is to be told of the file in its place.
    using Writing = std::function<Telling()>;

    // `stopped` is asked by a worker before a file it has not begun: once it says true, the files
    // not yet begun are dropped untold, those under way are finished and told.
    OrderedWrites(unsigned jobs, std::size_t byteBudget, bool (*stopped)());
    ~OrderedWrites();
    OrderedWrites(const OrderedWrites&) = delete;
    OrderedWrites& operator=(const OrderedWrites&) = delete;

    // Waits until a file of `bytes` may be built: the files in flight stay within four times the
    // jobs and, but for one alone, within the byte budget. The room is held until write() or
    // giveBack().
    void awaitRoom(std::size_t bytes);
    void giveBack(std::size_t bytes);
    // The file for which the room of `bytes` was awaited.
    void write(std::size_t bytes, Writing writing);
    // Something to tell in its place among the files' lines.
    void tell(Telling telling);
    // Waits for every file and tells what is left; no call may follow.
    void finish();

  private:
    struct Entry {
        Writing writing;
        Telling telling;
        std::size_t bytes = 0;
        bool done = false;
    };

    void work();
    // With the lock held: whether a file of `bytes` fits beside fewer than `files` in flight.
    bool roomFor(std::size_t bytes, std::size_t files) const;
    // With the lock held: tells the finished entries at the front, unless another thread is
    // telling already, which tells these too before it stops. They are told without the lock, so
    // that the write of a line holds up neither the workers nor the run; one thread tells at a
    // time, in the run's order.
    void tellReady(std::unique_lock<std::mutex>& lock);

    const unsigned maxInFlight_;
    const std::size_t byteBudget_;
    bool (*const stopped_)();
    std::mutex mutex_;
    std::condition_variable workArrived_;
    std::condition_variable roomMade_;
    std::list<Entry> order_;         // everything not yet told, in the run's order
    std::deque<Entry*> waiting_;     // files not yet begun
    std::size_t filesInFlight_ = 0;  // room held, from awaitRoom() to the file's end
    std::size_t bytesInFlight_ = 0;
    std::optional<std::size_t> roomWanted_;  // the bytes the run waits to build, while it waits
    bool closing_ = false;
    bool telling_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace wavecopy
