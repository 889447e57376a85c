#include "diskwriter/FileContent.h"

#include <algorithm>

namespace wavecopy::diskwriter {

namespace {

class HeldBytes final : public FileContent {
  public:
    explicit HeldBytes(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
        : bytes_(std::move(bytes)) {}

    void copyOut(std::uint64_t offset, unsigned char* into, std::size_t count) const override {
        std::fill_n(into, count, 0);
        if (offset >= bytes_->size()) {
            return;
        }
        const std::size_t length = std::min<std::uint64_t>(count, bytes_->size() - offset);
        std::copy_n(bytes_->begin() + static_cast<std::ptrdiff_t>(offset), length, into);
    }

  private:
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

}  // namespace

std::shared_ptr<const FileContent> heldBytes(
    std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    return std::make_shared<HeldBytes>(std::move(bytes));
}

}  // namespace wavecopy::diskwriter
