// Several runs of the real program exporting the same images into one folder at the same time, as
// `xargs -P` starts them, some ended by a signal part-way, and again in later rounds: every wave of
// every run that finished has its line and its whole file, each file a run writes is one of its
// own, the later rounds find every file and write none, and nothing hidden or partial is left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BatchFixtures.h"

namespace wavecopy {
namespace {

using batchtest::entriesOf;
using batchtest::split;
using scratch::ScratchDirectory;
using test::ImageBuilder;

constexpr int runsAtOnce = 8;
constexpr int rounds = 4;
constexpr int wavesPerInstrument = 20;
constexpr std::uint32_t seed = 20240611;

// Two instruments of twenty short waves whose names repeat, so that the runs race for the same
// numbered names.
ImageBuilder collectionImage(std::mt19937& random) {
    static const char* const names[] = {"SAWTOOTH 1  ", "SAWTOOTH 2  ", "PAD         ",
                                        "UNNAMED WS  ", "GTR\tBS\\X    "};
    ImageBuilder image(false);
    image.instrument(1, "SAW LEAD    ", 4).instrument(2, "PADS        ", 30);
    for (const std::uint16_t block : {std::uint16_t{4}, std::uint16_t{30}}) {
        std::vector<std::uint16_t> pointers;
        for (int wave = 1; wave <= wavesPerInstrument; ++wave) {
            pointers.push_back(static_cast<std::uint16_t>(0x20 * wave));
        }
        image.pointers(block, pointers);
        for (const std::uint16_t pointer : pointers) {
            const long long bytes = 16 + 16 * static_cast<long long>(random() % 13);
            image.wave(block, pointer, bytes, names[random() % 5],
                       batchtest::samplesFor(static_cast<std::size_t>(bytes / 2),
                                             static_cast<std::uint16_t>(random())));
        }
    }
    return image;
}

// A run started with its standard output and error going to files, and its wait status once
// reaped.
struct ProgramUnderWay {
    pid_t pid = -1;
    std::string outputPath;
    std::string errorsPath;
    int signalSent = 0;
    std::optional<int> exitStatus;  // 128 + n when signal n ended it
};

pid_t startRun(const std::vector<std::string>& arguments, const std::string& outputPath,
               const std::string& errorsPath) {
    std::vector<char*> argv = {const_cast<char*>(WAVECOPY_BINARY)};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int input = open("/dev/null", O_RDONLY);
        if (output < 0 || errors < 0 || input < 0) {
            _exit(126);
        }
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(errors, STDERR_FILENO);
        execv(WAVECOPY_BINARY, argv.data());
        _exit(127);
    }
    return child;
}

int statusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

std::string contentsOf(const std::string& path) {
    std::string text;
    const int file = open(path.c_str(), O_RDONLY);
    char buffer[4096];
    for (ssize_t count; file >= 0 && (count = read(file, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    if (file >= 0) {
        close(file);
    }
    return text;
}

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Sends the signal once the run's standard output holds `lines` lines, unless it ends first.
void signalAfterLines(ProgramUnderWay& run, int signal, std::size_t lines) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        int waitStatus = 0;
        if (waitpid(run.pid, &waitStatus, WNOHANG) == run.pid) {
            run.exitStatus = statusOf(waitStatus);
            return;
        }
        if (lineCount(contentsOf(run.outputPath)) >= lines) {
            kill(run.pid, signal);
            run.signalSent = signal;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void reap(ProgramUnderWay& run) {
    if (!run.exitStatus) {
        int waitStatus = 0;
        waitpid(run.pid, &waitStatus, 0);
        run.exitStatus = statusOf(waitStatus);
    }
}

struct Summary {
    std::size_t written = 0;
    std::size_t alreadyThere = 0;
};

std::optional<Summary> summaryOf(const std::string& errors) {
    static const std::regex line(
        "wavecopy: (\\d+) files? written, (\\d+) already there, 0 failed\n");
    std::smatch counts;
    if (!std::regex_match(errors, counts, line)) {
        return std::nullopt;
    }
    return Summary{std::stoul(counts[1]), std::stoul(counts[2])};
}

TEST(ParallelRuns, EveryWaveOfEveryRunIsWrittenOnceWithItsOneLineWhateverEndsTheRuns) {
    std::mt19937 random(seed);
    ScratchDirectory root;
    root.makeDirectory("images");
    root.makeDirectory("reference");
    const std::vector<std::string> images = {root.pathOf("images/ONE.GKH"),
                                             root.pathOf("images/two\nlines.img"),
                                             root.pathOf("images/THREE.GKH")};
    for (const std::string& image : images) {
        collectionImage(random).writeTo(root, image.substr(root.path().size() + 1));
    }
    // The folder is a tmpfs where the test may mount one: the runs' syncs cost nothing there.
    scratch::ScratchTmpfs tmpfs(64 * 1024 * 1024);
    const std::string folder = tmpfs.mounted() ? tmpfs.path() : root.pathOf("out");
    if (!tmpfs.mounted()) {
        root.makeDirectory("out");
    }
    std::vector<std::string> arguments = {"--export", folder};
    arguments.insert(arguments.end(), images.begin(), images.end());

    // What one run alone writes for each wave, its size as --list gives it.
    std::vector<std::string> referenceArguments = arguments;
    referenceArguments[1] = root.pathOf("reference");
    const auto alone = batchtest::runWavecopy(referenceArguments);
    ASSERT_EQ(alone.exitStatus, 0) << alone.errors;
    const auto listed = batchtest::listedWaves(images);
    ASSERT_EQ(listed.size(), images.size() * 2 * wavesPerInstrument);
    ASSERT_EQ(lineCount(alone.output), listed.size());
    std::map<std::string, std::string> referenceBytes;  // by "IMAGE\tinstrument\twave"
    for (std::size_t index = 0; index < listed.size(); ++index) {
        const std::vector<std::string> fields = split(split(alone.output, '\n')[index], '\t');
        ASSERT_EQ(fields.size(), 4u);
        const std::string key = fields[0] + "\t" + fields[1] + "\t" + fields[2];
        EXPECT_EQ(key, listed[index].image() + "\t" + listed[index].instrument() + "\t" +
                           listed[index].wave());
        referenceBytes[key] = root.readFile("reference/" + fields[3]);
        EXPECT_EQ(referenceBytes[key].size(), listed[index].fileSize) << key;
    }

    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    std::map<std::string, std::set<std::string>> wavesOfFile;  // the keys of the lines naming it
    std::size_t filesWritten = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<ProgramUnderWay> runs(runsAtOnce);
        for (int index = 0; index < runsAtOnce; ++index) {
            ProgramUnderWay& run = runs[index];
            const std::string name = std::to_string(round) + "-" + std::to_string(index);
            run.outputPath = root.pathOf("run" + name + ".out");
            run.errorsPath = root.pathOf("run" + name + ".err");
            run.pid = startRun(arguments, run.outputPath, run.errorsPath);
        }
        ProgramUnderWay& signalled = runs[random() % runsAtOnce];
        signalAfterLines(signalled, signals[round % 3], 5 + random() % 60);
        for (ProgramUnderWay& run : runs) {
            reap(run);
        }

        for (const ProgramUnderWay& run : runs) {
            const std::string output = contentsOf(run.outputPath);
            const std::string errors = contentsOf(run.errorsPath);
            const std::size_t lines = lineCount(output);
            const std::optional<Summary> summary = summaryOf(errors);
            ASSERT_TRUE(summary) << errors;
            EXPECT_EQ(summary->written + summary->alreadyThere, lines) << run.outputPath;
            filesWritten += summary->written;
            // The first round's runs that finished wrote every wave, so each later run finds
            // each wave's file among its candidates before a free name.
            if (round > 0) {
                EXPECT_EQ(summary->written, 0u) << run.outputPath;
            }
            const bool endedBySignal = run.signalSent != 0 && *run.exitStatus != 0;
            if (endedBySignal) {
                EXPECT_EQ(*run.exitStatus, run.signalSent == SIGINT ? 130 : 128 + run.signalSent);
                EXPECT_LE(lines, listed.size());
            } else {
                EXPECT_EQ(*run.exitStatus, 0) << errors;
                EXPECT_EQ(lines, listed.size());
            }
            std::vector<std::string> outputLines = split(output, '\n');
            outputLines.pop_back();
            for (const std::string& line : outputLines) {
                const std::vector<std::string> fields = split(line, '\t');
                ASSERT_EQ(fields.size(), 4u) << line;
                const std::string key = fields[0] + "\t" + fields[1] + "\t" + fields[2];
                ASSERT_EQ(referenceBytes.count(key), 1u) << line;
                wavesOfFile[fields[3]].insert(key);
                const std::string bytes = contentsOf(folder + "/" + fields[3]);
                EXPECT_EQ(bytes.size(), referenceBytes[key].size()) << line;
                EXPECT_TRUE(bytes == referenceBytes[key]) << line;
            }
        }
        // Every entry is a file that was written once and that lines of one wave name: nothing
        // hidden, nothing without its line.
        const std::set<std::string> entries = entriesOf(folder);
        EXPECT_EQ(entries.size(), filesWritten);
        EXPECT_EQ(entries.size(), wavesOfFile.size());
        for (const std::string& entry : entries) {
            EXPECT_EQ(wavesOfFile.count(entry) == 1 ? wavesOfFile[entry].size() : 0, 1u) << entry;
        }
    }
}

}  // namespace
}  // namespace wavecopy
