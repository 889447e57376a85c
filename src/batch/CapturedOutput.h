#pragma once

#include <vector>

#include "dos/FileSystem.h"

namespace wavecopy {

// An output file that stays in memory: the writer's 512-byte buffers gather in `bytes`, which the
// run then hands to the folder in one write, under a name that may still change when another
// process takes it first.
class CapturedOutput final : public dos::WritableFile {
  public:
    explicit CapturedOutput(std::vector<unsigned char>& bytes) : bytes_(bytes) {}

    void write(const unsigned char* bytes, std::size_t count) override;
    void close() override {}

  private:
    std::vector<unsigned char>& bytes_;
};

}  // namespace wavecopy
