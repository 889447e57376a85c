#pragma once

#include <memory>
#include <vector>

#include "dos/FileSystem.h"

namespace wavecopy {

// An output file whose bytes are kept until the close and then handed to the host in one write:
// the writer's 512-byte buffers become one system call per file.
class WholeFileOutput final : public dos::WritableFile {
  public:
    // `expectedBytes`: the size the file will have, so that its bytes are held in one allocation.
    WholeFileOutput(std::unique_ptr<dos::WritableFile> file, std::size_t expectedBytes)
        : file_(std::move(file)) {
        bytes_.reserve(expectedBytes);
    }

    void write(const unsigned char* bytes, std::size_t count) override;
    void close() override;

  private:
    std::unique_ptr<dos::WritableFile> file_;
    std::vector<unsigned char> bytes_;
};

}  // namespace wavecopy
