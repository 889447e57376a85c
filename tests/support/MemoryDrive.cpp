/*
 * Keeps drive contents in two maps, one of images put there by the test and one of records of the
 * files written. The file objects handed out work on the drive's own members by reference: reads
 * add to one shared counter, and writes draw on one shared allowance of space. The drive must
 * therefore outlive each file it hands out, while the records stay readable after the files are
 * gone.
 */
#include "support/MemoryDrive.h"

#include <algorithm>

#include "console/RuntimeError.h"
#include "dos/NamePattern.h"

namespace wavecopy::test {

class MemoryDrive::Image : public dos::ReadableFile {
  public:
    Image(const std::vector<unsigned char>& bytes, std::size_t& reads,
          std::optional<std::uint64_t> failingFrom, std::int16_t failingCode)
        : bytes_(bytes), reads_(reads), failingFrom_(failingFrom), failingCode_(failingCode) {}

    // Failing reads count too, as the counter goes up before the check.
    std::size_t readAt(std::uint64_t offset, unsigned char* into, std::size_t count) override {
        ++reads_;
        // The range asked for decides, not the bytes present: with failure set from 100, a read of
        // 10 at 90 passes and one of 11 raises.
        if (failingFrom_ && offset + count > *failingFrom_) {
            raise(failingCode_);
        }
        // Besides reporting the end of the file, this keeps the subtraction below from wrapping
        // around.
        if (offset >= bytes_.size()) {
            return 0;
        }
        const std::size_t start = static_cast<std::size_t>(offset);
        const std::size_t taken = std::min(count, bytes_.size() - start);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(start), taken, into);
        return taken;
    }
    std::uint64_t size() override { return bytes_.size(); }

  private:
    const std::vector<unsigned char>& bytes_;
    std::size_t& reads_;
    std::optional<std::uint64_t> failingFrom_;
    std::int16_t failingCode_;
};

class MemoryDrive::OutputFile : public dos::WritableFile {
  public:
    OutputFile(Output& output, std::optional<std::size_t>& spaceLeft)
        : output_(output), spaceLeft_(spaceLeft) {}
    ~OutputFile() override {
        // A file destroyed before close() counts as a discard, which lets a test tell an abandoned
        // output from a finished one.
        if (!closed_) {
            ++output_.discards;
        }
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const unsigned char* bytes, std::size_t count) override {
        // Records the size asked for, even when less of it fits.
        output_.writeSizes.push_back(count);
        std::size_t taken = count;
        // With 10 bytes left, a write of 8 leaves 2; a following write of 5 stores 2 and raises.
        if (spaceLeft_) {
            taken = std::min(count, *spaceLeft_);
            *spaceLeft_ -= taken;
        }
        output_.bytes.insert(output_.bytes.end(), bytes, bytes + taken);
        if (taken < count) {
            raise(ErrorCode::diskFull);
        }
    }
    void close() override {
        closed_ = true;
        ++output_.closes;
    }

  private:
    bool closed_ = false;
    Output& output_;
    std::optional<std::size_t>& spaceLeft_;
};

void MemoryDrive::put(const Text& completedPath, std::vector<unsigned char> bytes) {
    images_[completedPath] = std::move(bytes);
}

const MemoryDrive::Output* MemoryDrive::output(const Text& completedPath) const {
    const auto found = outputs_.find(completedPath);
    return found == outputs_.end() ? nullptr : &found->second;
}

Text MemoryDrive::currentDirectory(char drive) {
    if (!hasDrive(drive)) {
        raise(ErrorCode::deviceUnavailable);
    }
    return "";
}

std::vector<dos::DirectoryEntry> MemoryDrive::listDirectory(const Text& completedDirectory,
                                                            std::span<const Text> patterns) {
    const dos::NamePatterns wanted(patterns);
    std::vector<dos::DirectoryEntry> entries;
    for (const auto& [path, bytes] : images_) {
        // The min keeps substr from throwing when the path is shorter than the directory; the
        // prefix test below then rejects that path.
        const Text name = path.substr(std::min(completedDirectory.size(), path.size()));
        if (path.rfind(completedDirectory, 0) == 0 && wanted.matches(name)) {
            entries.push_back({name, 0});
        }
    }
    return entries;
}

std::uint64_t MemoryDrive::freeBytes(char) {
    // Stays the same whatever limitSpace() set or the outputs have used.
    return 1213952;
}

std::unique_ptr<dos::ReadableFile> MemoryDrive::openImage(const Text& completedPath) {
    const auto found = images_.find(completedPath);
    if (found == images_.end()) {
        raise(ErrorCode::pathFileAccessError);
    }
    return std::make_unique<Image>(found->second, imageReads_, failingFrom_, failingCode_);
}

std::unique_ptr<dos::WritableFile> MemoryDrive::createOutput(const Text& completedPath) {
    // Creating a path again clears its bytes and counts in place, so a pointer got earlier from
    // output() stays valid and shows the new record.
    Output& output = outputs_[completedPath];
    output = Output{};
    return std::make_unique<OutputFile>(output, spaceLeft_);
}

}  // namespace wavecopy::test
