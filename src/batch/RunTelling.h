#pragma once

#include <string>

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

    void tell(OrderedWrites::Telling telling) { writes_.tell(std::move(telling)); }
    // The telling of a failure, for a worker to hand back.
    OrderedWrites::Telling failing(const BatchSubject& subject, std::string reason);
    void failed(const BatchSubject& subject, std::string reason);
    void note(const BatchSubject& subject, std::string text);

  private:
    BatchReport& report_;
    OrderedWrites& writes_;
};

}  // namespace wavecopy
