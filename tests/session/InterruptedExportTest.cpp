// An export of a long wave (a length field near 2^24), held mid-file with SIGSTOP and interrupted
// from outside while the program writes it: by an ending signal, by kill -9, and by another process
// taking the output name. No file of that name is left behind, or the other process's file stays
// as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "support/HostScratch.h"
#include "support/ImageBuilder.h"
#include "support/ProgramRun.h"

namespace wavecopy {
namespace {

using scratch::ScratchDirectory;

using testing::usage;

class InterruptedExport : public ::testing::Test {
  protected:
    void SetUp() override { test::longExportImage().writeTo(source_, "DISK1.GKH"); }

    // Starts the export of the long wave and stops the program while its file is being written;
    // resume() lets it go on. An export that ends before it is caught is started again.
    void startStoppedExport() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            program_ = std::make_unique<testing::RunningProgram>(
                WAVECOPY_BINARY, std::vector<std::string>{"A:", "B:"},
                std::vector<std::pair<std::string, std::string>>{
                    {"WAVECOPY_DRIVE_A", source_.path()},
                    {"WAVECOPY_DRIVE_B", destination_.path()}});
            program_->send("DISK1\n1\n1\n");
            if (testing::stopWhileWritingUnnamedFile(program_->pid(), destination_.path())) {
                return;
            }
            program_->send("0\n\n");
            program_->finish();
            for (const auto& entry : std::filesystem::directory_iterator(destination_.path())) {
                std::filesystem::remove(entry.path());
            }
        }
        FAIL() << "the export was never caught while its file was written";
    }
    void resume() { program_->sendSignal(SIGCONT); }

    ScratchDirectory source_;
    ScratchDirectory destination_;
    std::unique_ptr<testing::RunningProgram> program_;
};

TEST_F(InterruptedExport, AnEndingSignalLeavesNoFile) {
    for (const int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        startStoppedExport();
        program_->sendSignal(signal);
        resume();
        const testing::ProgramResult result = program_->finish();
        EXPECT_EQ(result.exitStatus, 128 + signal);
        EXPECT_EQ(result.output.find("Done:"), std::string::npos);
        EXPECT_TRUE(std::filesystem::is_empty(destination_.path()));
    }
}

// The probe found no LONG.W99; one made while the wave is written is kept, and the export fails
// as a refused creation does.
TEST_F(InterruptedExport, AFileMadeWhileTheWaveIsWrittenIsNotReplaced) {
    startStoppedExport();
    destination_.writeFile("LONG.W99", "made meanwhile");
    resume();
    program_->send("0\n\n");
    const testing::ProgramResult result = program_->finish();
    const std::string ending = "line: 10020 Error 75 \n" + usage;
    ASSERT_GE(result.output.size(), ending.size());
    EXPECT_EQ(result.output.substr(result.output.size() - ending.size()), ending);
    EXPECT_NE(result.output.find("\nCreating: B:LONG.w99\n"), std::string::npos);
    EXPECT_NE(result.output.find("\nDone:"), std::string::npos);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(destination_.readFile("LONG.W99"), "made meanwhile");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(destination_.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace wavecopy
