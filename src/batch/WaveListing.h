#pragma once

#include "batch/ImageTables.h"
#include "batch/WaveJob.h"

namespace wavecopy {

// --list: a tab-separated line per wave, under a line naming the fields; an instrument without
// waves gets a line of its own with the wave's fields empty. The file is the name the run's plan
// gives the wave, the one --export gives it in a folder that holds nothing.
//
// For a person (`forTerminal`, when standard output is a terminal) the same facts as a table per
// image under its path, in aligned columns, the root key also as a note name; each table comes
// out once its image is read.
class WaveListing final : public WaveJob {
  public:
    WaveListing(const BatchCommand& command, bool (*interrupted)(), RunTelling& telling,
                bool forTerminal = false);

    void runBegun() override;
    void imageBegun(std::size_t index, const std::string& path) override;
    void runEnded() override { tables_.tell(telling_.report()); }

  private:
    void wave(const WalkedInstrument& walked, const CatalogueWave& wave,
              const OutputNames::Claim& planned) override;
    void instrumentWithoutWaves(const WalkedInstrument& walked) override;

    // The fields of a line, escaped; the rate, key and loop empty where `facts` is null.
    void row(const WalkedInstrument& walked, std::vector<Text> waveFields, const WaveFacts* facts);

    const bool forTerminal_;
    ImageTables tables_;
};

}  // namespace wavecopy
