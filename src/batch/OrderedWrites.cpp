/*
 * Files pass through two queues: order_ holds what is still to be told, in the run's order, and
 * waiting_ points at the entries no worker has begun. The run reserves room with awaitRoom(),
 * hands over files with write() and lines with tell(), and ends with finish(). A thread that
 * completes an entry then tries to tell the finished front of order_.
 */
#include "batch/OrderedWrites.h"

#include "batch/WorkerSignals.h"

namespace wavecopy {

OrderedWrites::OrderedWrites(unsigned jobs, std::size_t byteBudget, bool (*stopped)())
    : maxInFlight_(4 * jobs), byteBudget_(byteBudget), stopped_(stopped) {
    if (jobs < 2) {
        return;
    }
    workers_.reserve(jobs);
    for (unsigned i = 0; i < jobs; ++i) {
        workers_.emplace_back([this] {
            leaveSignalsToTheMainThread();
            work();
        });
    }
}

OrderedWrites::~OrderedWrites() {
    finish();
}

void OrderedWrites::awaitRoom(std::size_t bytes) {
    std::unique_lock lock(mutex_);
    if (!roomFor(bytes, maxInFlight_)) {
        // Once it is full, the run waits until half the files are done: it is woken once for
        // many files instead of once for each.
        roomWanted_ = bytes;
        // With 4 jobs the limit is 16, so the wait ends at 8 files in flight or fewer; the bytes
        // must fit too, unless nothing is in flight.
        roomMade_.wait(lock, [&] { return roomFor(bytes, maxInFlight_ / 2 + 1); });
        roomWanted_.reset();
    }
    ++filesInFlight_;
    bytesInFlight_ += bytes;
}

bool OrderedWrites::roomFor(std::size_t bytes, std::size_t files) const {
    // With nothing in flight the budget is ignored; a file larger than it would otherwise wait for
    // ever.
    return filesInFlight_ == 0 || (filesInFlight_ < files && bytesInFlight_ + bytes <= byteBudget_);
}

void OrderedWrites::giveBack(std::size_t bytes) {
    const std::lock_guard lock(mutex_);
    --filesInFlight_;
    bytesInFlight_ -= bytes;
    roomMade_.notify_all();
}

void OrderedWrites::write(std::size_t bytes, Writing writing) {
    if (workers_.empty()) {
        const Telling telling = writing();
        giveBack(bytes);
        tell(telling);
        return;
    }
    const std::lock_guard lock(mutex_);
    // The list keeps its entries in place as others come and go, so the pointer in waiting_ stays
    // valid.
    Entry& entry = order_.emplace_back();
    entry.writing = std::move(writing);
    entry.bytes = bytes;
    waiting_.push_back(&entry);
    workArrived_.notify_one();
}

void OrderedWrites::tell(Telling telling) {
    std::unique_lock lock(mutex_);
    Entry& entry = order_.emplace_back();
    entry.telling = std::move(telling);
    entry.done = true;
    tellReady(lock);
}

void OrderedWrites::finish() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
        workArrived_.notify_all();
    }
    for (std::thread& worker : workers_) {
        worker.join();
    }
    workers_.clear();
    std::unique_lock lock(mutex_);
    tellReady(lock);
}

void OrderedWrites::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Closing alone does not end a worker: it leaves once waiting_ is empty too, so finish()
        // sees the queue drained.
        workArrived_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
        if (waiting_.empty()) {
            return;
        }
        Entry& entry = *waiting_.front();
        waiting_.pop_front();
        lock.unlock();
        // The entry is used without the lock: until it is marked done it is not popped from
        // order_, and no other worker has it.
        Telling telling = stopped_() ? Telling() : entry.writing();
        // The file's bytes go with the writing, before the next file is begun.
        entry.writing = nullptr;
        lock.lock();
        entry.telling = std::move(telling);
        entry.done = true;
        --filesInFlight_;
        bytesInFlight_ -= entry.bytes;
        if (roomWanted_ && roomFor(*roomWanted_, maxInFlight_ / 2 + 1)) {
            roomMade_.notify_one();
        }
        tellReady(lock);
    }
}

void OrderedWrites::tellReady(std::unique_lock<std::mutex>& lock) {
    if (telling_) {
        return;
    }
    telling_ = true;
    std::vector<Telling> ready;
    // Entries may finish while the lock is released for telling, so the front is looked at again
    // before telling_ is cleared.
    while (!order_.empty() && order_.front().done) {
        while (!order_.empty() && order_.front().done) {
            if (order_.front().telling) {
                ready.push_back(std::move(order_.front().telling));
            }
            order_.pop_front();
        }
        lock.unlock();
        for (const Telling& telling : ready) {
            telling();
        }
        ready.clear();
        lock.lock();
    }
    telling_ = false;
}

}  // namespace wavecopy
