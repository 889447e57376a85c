#pragma once

#include "batch/OutputNames.h"
#include "batch/WaveJob.h"

namespace wavecopy {

// --list: a tab-separated line per wave, under a line naming the fields; an instrument without
// waves gets a line of its own with the wave's fields empty.
class WaveListing final : public WaveJob {
  public:
    WaveListing(const BatchCommand& command, bool (*interrupted)(), RunTelling& telling)
        : WaveJob(command, interrupted, telling, false), names_({}) {}

    void runBegun() override;
    void imageBegun(std::size_t, const std::string&) override {}

  private:
    void wave(const WalkedInstrument& walked, const CatalogueWave& wave) override;
    void instrumentWithoutWaves(const WalkedInstrument& walked) override;

    // The names the files would get in one folder, claimed in the order of the lines.
    OutputNames names_;
};

}  // namespace wavecopy
