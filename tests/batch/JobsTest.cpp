// Exports written on several jobs at once: whatever the jobs, the run gives the names, the bytes,
// the lines on both outputs and the exit status of a run on one job.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BatchFixtures.h"

namespace wavecopy {
namespace {

using batchtest::entriesOf;
using batchtest::runWavecopy;
using batchtest::samplesFor;
using scratch::ScratchDirectory;
using test::ImageBuilder;

// Forty waves of three names, long and short, so that many numbered names are claimed and the
// short files overtake the long ones on the workers.
ImageBuilder repeatedNames() {
    static const char* const names[] = {"SAWTOOTH 1  ", "PAD         ", "UNNAMED WS  "};
    ImageBuilder image(false);
    image.instrument(1, "SAW LEAD    ", 4).instrument(2, "PADS        ", 30);
    for (const std::uint16_t block : {std::uint16_t{4}, std::uint16_t{30}}) {
        std::vector<std::uint16_t> pointers;
        for (int wave = 1; wave <= 20; ++wave) {
            pointers.push_back(static_cast<std::uint16_t>(0x20 * wave));
        }
        image.pointers(block, pointers);
        for (std::size_t i = 0; i < pointers.size(); ++i) {
            const long long bytes = i % 4 == 0 ? 60000 : 16 + 16 * static_cast<long long>(i);
            image.wave(block, pointers[i], bytes, names[(i + block) % 3],
                       samplesFor(static_cast<std::size_t>(bytes / 2),
                                  static_cast<std::uint16_t>(block * 100 + i)));
        }
    }
    return image;
}

struct Export {
    testing::ProgramResult result;
    std::map<std::string, std::string> files;  // name, bytes
};

// Images of every kind, failures among them (a missing one, a damaged one), and a folder that
// holds one of the names already.
class JobsRun : public ::testing::Test {
  protected:
    void SetUp() override {
        root_.makeDirectory("images");
        add(batchtest::disk1(), "DISK1.GKH");
        add(repeatedNames(), "REPEAT.IMG");
        add(batchtest::damaged(), "DAMAGED.GKH");
        add(batchtest::oddNames(), "ODD.IMG");
        addDemo("DEMO.GKH", "");
        addDemo("DEMO2.GKH", "--variant 2");
        addDemo("REAL.GKH", "--format gkh --fragment --subdir");
        addDemo("REAL.BIN", "--format cd");
        images_.insert(images_.begin() + 2, root_.pathOf("images/MISSING.GKH"));
        images_.push_back(root_.pathOf("images/REPEAT.IMG"));
    }

    Export exportWith(const std::string& jobs, const std::string& folder,
                      const std::vector<std::string>& options = {}) {
        root_.makeDirectory(folder);
        root_.writeFile(folder + "/PIANO_A.W99", "someone else's");
        return exportInto(jobs, folder, options);
    }

    // Into a folder that holds what `earlier` wrote, some of it changed: every third file with its
    // last byte changed, every fifth left out.
    Export exportAgain(const std::string& jobs, const std::string& folder, const Export& earlier) {
        root_.makeDirectory(folder);
        std::size_t index = 0;
        for (auto [name, bytes] : earlier.files) {
            if (index % 5 != 4) {
                if (index % 3 == 0) {
                    bytes.back() = static_cast<char>(bytes.back() ^ 0x40);
                }
                root_.writeFile(folder + "/" + name, bytes);
            }
            ++index;
        }
        return exportInto(jobs, folder);
    }

  private:
    Export exportInto(const std::string& jobs, const std::string& folder,
                      const std::vector<std::string>& options = {}) {
        std::vector<std::string> arguments = {"--export", "--jobs=" + jobs, root_.pathOf(folder)};
        arguments.insert(arguments.end(), images_.begin(), images_.end());
        arguments.insert(arguments.end(), options.begin(), options.end());
        Export done{runWavecopy(arguments), {}};
        for (const std::string& name : entriesOf(root_.pathOf(folder))) {
            done.files[name] = root_.readFile(folder + "/" + name);
        }
        return done;
    }

    void add(const ImageBuilder& builder, const std::string& name) {
        root_.writeFile("images/" + name,
                        std::string(builder.bytes().begin(), builder.bytes().end()));
        images_.push_back(root_.pathOf("images/" + name));
    }
    void addDemo(const std::string& name, const std::string& options) {
        images_.push_back(root_.pathOf("images/" + name));
        const std::string command = std::string(WAVECOPY_BUILD_DIR) + "/make_demo_image '" +
                                    images_.back() + "' " + options;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    ScratchDirectory root_;
    std::vector<std::string> images_;
};

TEST_F(JobsRun, ManyJobsGiveTheNamesBytesLinesAndStatusOfOne) {
    const Export one = exportWith("1", "one");
    ASSERT_EQ(one.result.exitStatus, 1) << one.result.errors;
    ASSERT_GT(one.files.size(), 60u);
    EXPECT_NE(one.result.errors.find("MISSING.GKH: No such file or directory"), std::string::npos);
    for (const char* jobs : {"8", "3", "64"}) {
        const Export many = exportWith(jobs, std::string("jobs") + jobs);
        EXPECT_EQ(many.result.output, one.result.output) << jobs;
        EXPECT_EQ(many.result.errors, one.result.errors) << jobs;
        EXPECT_EQ(many.result.exitStatus, one.result.exitStatus) << jobs;
        EXPECT_EQ(many.files, one.files) << jobs;
    }
}

// The tables of later images are read ahead on many jobs: sound files, which read their samples
// through them, are still those of one job.
TEST_F(JobsRun, SoundFilesAreTheSameOnManyJobs) {
    const Export one = exportWith("1", "wav1", {"--format", "wav"});
    ASSERT_GT(one.files.size(), 60u);
    for (const char* jobs : {"8", "64"}) {
        const Export many = exportWith(jobs, std::string("wav") + jobs, {"--format", "wav"});
        EXPECT_EQ(many.result.output, one.result.output) << jobs;
        EXPECT_EQ(many.result.errors, one.result.errors) << jobs;
        EXPECT_EQ(many.result.exitStatus, one.result.exitStatus) << jobs;
        EXPECT_EQ(many.files, one.files) << jobs;
    }
}

// Which file of the folder is taken as already there and which name is passed by is decided in the
// run's order, as on one job.
TEST_F(JobsRun, ARunIntoAnEarlierRunsFilesIsTheSameOnManyJobs) {
    const Export first = exportWith("1", "first");
    const Export one = exportAgain("1", "again1", first);
    EXPECT_NE(one.result.errors.find(" already there, "), std::string::npos);
    EXPECT_EQ(one.result.errors.find(" 0 already there, "), std::string::npos) << one.result.errors;
    for (const char* jobs : {"8", "64"}) {
        const Export many = exportAgain(jobs, std::string("again") + jobs, first);
        EXPECT_EQ(many.result.output, one.result.output) << jobs;
        EXPECT_EQ(many.result.errors, one.result.errors) << jobs;
        EXPECT_EQ(many.result.exitStatus, one.result.exitStatus) << jobs;
        EXPECT_EQ(many.files, one.files) << jobs;
    }
}

}  // namespace
}  // namespace wavecopy
