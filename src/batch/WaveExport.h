#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "batch/ExportFolder.h"
#include "batch/ImageFolders.h"
#include "batch/WaveJob.h"
#include "image/WaveFacts.h"

namespace wavecopy {

// --export: a file per wave into DIR (with --tree into the folders of its image and disk), each
// claimed here in the order of the run's lines and written whole by a worker; a dry run only tells.
class WaveExport final : public WaveJob {
  public:
    WaveExport(const BatchCommand& command, bool (*interrupted)(), RunTelling& telling,
               std::unique_ptr<ExportFolder> root)
        : WaveJob(command, interrupted, telling, true),
          root_(std::move(root)),
          folders_(*root_, command.tree, command.dryRun) {}

    void runBegun() override {}
    void imageBegun(std::size_t index, const std::string& path) override;

  private:
    void wave(const WalkedInstrument& walked, const CatalogueWave& wave,
              const OutputNames::Claim& planned) override;
    void instrumentWithoutWaves(const WalkedInstrument&) override {}

    std::size_t soundFileRoom(const WaveFacts& facts) const;
    std::vector<unsigned char> soundFile(const BatchSubject& subject,
                                         const WalkedInstrument& walked, const CatalogueWave& wave,
                                         const WaveFacts& facts, bool noting);
    void noteFacts(const WalkedInstrument& walked, const BatchSubject& subject,
                   const WaveFacts& facts);

    std::unique_ptr<ExportFolder> root_;
    ImageFolders folders_;
    bool rateNoted_ = false;         // in this image
    bool loopLeftOutNoted_ = false;  // in this run
};

}  // namespace wavecopy
