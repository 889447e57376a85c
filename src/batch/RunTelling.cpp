#include "batch/RunTelling.h"

namespace wavecopy {

void RunTelling::tell(OrderedWrites::Telling telling) {
    if (tellHeldBack_ && std::this_thread::get_id() == heldBackBy_) {
        tellHeldBack_();
    }
    writes_.tell(std::move(telling));
}

void RunTelling::holdBack(std::function<void()> tellHeldBack) {
    tellHeldBack_ = std::move(tellHeldBack);
    heldBackBy_ = std::this_thread::get_id();
}

OrderedWrites::Telling RunTelling::failing(const BatchSubject& subject, std::string reason) {
    return [this, subject, reason = std::move(reason)] { report_.failed(subject, reason); };
}

void RunTelling::failed(const BatchSubject& subject, std::string reason) {
    tell(failing(subject, std::move(reason)));
}

void RunTelling::note(const BatchSubject& subject, std::string text) {
    tell([this, subject, text = std::move(text)] { report_.note(subject, text); });
}

}  // namespace wavecopy
