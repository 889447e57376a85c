#pragma once

#include <string>

#include "console/ByteSink.h"

namespace wavecopy::host {

// Standard output (descriptor 1) through write(2), buffered until flush(), a full buffer or the
// end of the object.
class StandardOutputSink final : public ByteSink {
  public:
    StandardOutputSink() = default;
    ~StandardOutputSink() override;
    StandardOutputSink(const StandardOutputSink&) = delete;
    StandardOutputSink& operator=(const StandardOutputSink&) = delete;

    void write(std::string_view bytes) override;
    void flush() override;

  private:
    std::string buffer_;
};

}  // namespace wavecopy::host
