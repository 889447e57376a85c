#pragma once

// Drives for the fuzz targets: two host directories under one private parent, emptied before each
// input, and a check after it that nothing was made beside them.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "console/ByteSink.h"
#include "console/EntrySource.h"
#include "console/RuntimeError.h"
#include "files/PosixFileSystem.h"

namespace wavecopy::fuzz {

class FuzzDrives {
  public:
    FuzzDrives() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/wavecopy-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        parent_ = pattern;
        std::filesystem::create_directory(source());
        std::filesystem::create_directory(destination());
    }
    ~FuzzDrives() {
        std::error_code ignored;
        std::filesystem::remove_all(parent_, ignored);
    }
    FuzzDrives(const FuzzDrives&) = delete;
    FuzzDrives& operator=(const FuzzDrives&) = delete;

    std::filesystem::path source() const { return parent_ / "A"; }
    std::filesystem::path destination() const { return parent_ / "B"; }

    // A: and B: over the two directories; no other drive exists, so no name reaches elsewhere.
    host::PosixFileSystem fileSystem() const {
        return host::PosixFileSystem({{'A', source().string()}, {'B', destination().string()}},
                                     'A');
    }

    void empty() const {
        for (const auto& drive : {source(), destination()}) {
            for (const auto& entry : std::filesystem::directory_iterator(drive)) {
                std::filesystem::remove_all(entry.path());
            }
        }
    }

    void writeSourceFile(const std::string& name, std::string_view bytes) const {
        std::ofstream out(source() / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::perror("writing a source file");
            std::abort();
        }
    }

    // Anything beside the two drives was written through a name that left its drive.
    void requireNothingOutside() const {
        for (const auto& entry : std::filesystem::directory_iterator(parent_)) {
            if (entry.path() != source() && entry.path() != destination()) {
                std::fprintf(stderr, "written outside the drives: %s\n", entry.path().c_str());
                std::abort();
            }
        }
    }

  private:
    std::filesystem::path parent_;
};

// Output nobody reads.
class DiscardingSink final : public ByteSink {
  public:
    void write(std::string_view) override {}
    void flush() override {}
};

// Entry from input that has already ended, as redirected standard input at its end.
class EndedInput final : public EntrySource {
  public:
    Text readEntry(Console&) override { raise(ErrorCode::inputPastEndOfFile); }
};

}  // namespace wavecopy::fuzz
