#pragma once

#include <string>

#include "console/ByteSink.h"

namespace wavecopy::host {

// Standard output (descriptor 1, or standard error when given 2) through write(2), buffered until
// flush(), a full buffer or the end of the object.
class StandardOutputSink final : public ByteSink {
  public:
    explicit StandardOutputSink(int descriptor = 1) : descriptor_(descriptor) {}
    ~StandardOutputSink() override;
    StandardOutputSink(const StandardOutputSink&) = delete;
    StandardOutputSink& operator=(const StandardOutputSink&) = delete;

    void write(std::string_view bytes) override;
    void flush() override;

    // The errno of the first write that standard output refused (a full disk, /dev/full), 0
    // while none has been refused.
    int writeError() const { return writeError_; }

  private:
    int descriptor_;
    std::string buffer_;
    int writeError_ = 0;
};

}  // namespace wavecopy::host
