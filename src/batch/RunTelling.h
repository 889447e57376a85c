#pragma once

#include <functional>
#include <string>
#include <thread>

#include "batch/BatchReport.h"
#include "batch/OrderedWrites.h"

namespace wavecopy {

// What a run tells, passed through its writes in flight, so that a failure or a note stands after
// the lines of the files begun before it, as the run met them.
class RunTelling {
  public:
    RunTelling(BatchReport& report, OrderedWrites& writes) : report_(report), writes_(writes) {}

    BatchReport& report() { return report_; }
    OrderedWrites& writes() { return writes_; }

    // Tells in the order of the run's lines, once what a job holds back (see holdBack) is told.
    void tell(OrderedWrites::Telling telling);
    // For what stands outside the order of the lines (the progress line): told at once.
    void tellOutOfOrder(OrderedWrites::Telling telling) { writes_.tell(std::move(telling)); }
    // A job that holds instruments back while it renders them gives here how to tell them: that
    // comes first whenever the run's own thread tells anything else, so that the lines stay in
    // the order the run met their subjects. What it tells itself meanwhile it must let through.
    void holdBack(std::function<void()> tellHeldBack);
    // The telling of a failure, for a worker to hand back.
    OrderedWrites::Telling failing(const BatchSubject& subject, std::string reason);
    void failed(const BatchSubject& subject, std::string reason);
    void note(const BatchSubject& subject, std::string text);

  private:
    BatchReport& report_;
    OrderedWrites& writes_;
    std::function<void()> tellHeldBack_;
    std::thread::id heldBackBy_;
};

}  // namespace wavecopy
