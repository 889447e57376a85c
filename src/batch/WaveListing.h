#pragma once

#include "batch/WaveJob.h"

namespace wavecopy {

// --list: a tab-separated line per wave, under a line naming the fields; an instrument without
// waves gets a line of its own with the wave's fields empty. The file is the name the run's plan
// gives the wave, the one --export gives it in a folder that holds nothing.
class WaveListing final : public WaveJob {
  public:
    WaveListing(const BatchCommand& command, bool (*interrupted)(), RunTelling& telling)
        : WaveJob(command, interrupted, telling, false) {}

    void runBegun() override;
    void imageBegun(std::size_t, const std::string&) override {}

  private:
    void wave(const WalkedInstrument& walked, const CatalogueWave& wave,
              const OutputNames::Claim& planned) override;
    void instrumentWithoutWaves(const WalkedInstrument& walked) override;
};

}  // namespace wavecopy
