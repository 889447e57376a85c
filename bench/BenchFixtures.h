#pragma once

// What the benchmark programs share: temporary folders as drives, a console whose output is
// discarded, and a reporter that keeps each benchmark's time for the ratios printed after the
// table.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/ByteSink.h"
#include "console/Console.h"
#include "console/EntrySource.h"
#include "console/RuntimeError.h"
#include "console/StreamScreen.h"
#include "files/PosixFileSystem.h"

namespace wavecopy::bench {

// A fresh folder under TMPDIR (else /tmp), removed with everything in it when the run ends.
class BenchFolder {
  public:
    BenchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/wavecopy-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    // A subfolder, made on first use.
    std::filesystem::path sub(const std::string& name) const {
        std::filesystem::create_directories(path_ / name);
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

inline void writeBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class DiscardingSink final : public ByteSink {
  public:
    void write(std::string_view) override {}
    void flush() override {}
};

class NoEntries final : public EntrySource {
  public:
    Text readEntry(Console&) override { raise(ErrorCode::inputPastEndOfFile); }
};

// The host drives A: and B: over two folders and a console on a stream back end whose output
// goes nowhere.
struct BenchDialogue {
    BenchDialogue(const std::filesystem::path& a, const std::filesystem::path& b)
        : fileSystem({{'A', a.string()}, {'B', b.string()}}, 'A'), console(screen, entries) {}

    host::PosixFileSystem fileSystem;
    DiscardingSink sink;
    StreamScreen screen{sink};
    NoEntries entries;
    Console console;
};

// The console reporter that also keeps each benchmark's time per iteration (the median when
// repetitions are asked for), in the unit it reports.
class KeepingReporter final : public benchmark::ConsoleReporter {
  public:
    KeepingReporter()
        : ConsoleReporter(::isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) {
                Kept& kept = times_[run.run_name.str()];
                if (median || !kept.median) {
                    kept = {run.GetAdjustedRealTime(), median};
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of the benchmark of that name; 0 when it did not run.
    double time(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? 0 : found->second.time;
    }

  private:
    struct Kept {
        double time = 0;
        bool median = false;
    };
    std::map<std::string, Kept> times_;
};

}  // namespace wavecopy::bench
