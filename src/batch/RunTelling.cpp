#include "batch/RunTelling.h"

namespace wavecopy {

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
