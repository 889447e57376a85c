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

  private:
    int descriptor_;
    std::string buffer_;
};

}  // namespace wavecopy::host
