#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace wavecopy {

// Threads that run the tasks handed to them in the order given, as many at once as there are
// threads; kept for the run, so that a task costs no thread of its own.
class WorkerPool {
  public:
    explicit WorkerPool(unsigned threads);
    // Runs what was handed in to its end, then ends the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The task's result, or what it raised, comes through its future.
    void run(std::packaged_task<void()> task);

  private:
    void work();

    std::mutex lock_;
    std::condition_variable waiting_;
    std::deque<std::packaged_task<void()>> tasks_;
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace wavecopy
