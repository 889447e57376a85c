#pragma once

#include <string>

#include "batch/BatchCommand.h"
#include "batch/CollectionJob.h"
#include "batch/NamePlan.h"
#include "batch/RunTelling.h"

namespace wavecopy {

// A job done wave by wave: the waves of each instrument that --wave selects, and the failure of a
// selection that matches none.
class WaveJob : public CollectionJob {
  public:
    bool instrument(const WalkedInstrument& walked) final;
    void instrumentPassedBy(const PassedInstrument& passed) final;

  protected:
    // A wave its instrument's file does not hold in full (its header outside the file or inside
    // the instrument's own header, its samples past the end) is told; with `failsWavesMissing` it
    // fails instead of being handed on, as an export must not write what the image does not hold.
    WaveJob(const BatchCommand& command, bool (*interrupted)(), RunTelling& telling,
            bool failsWavesMissing)
        : command_(command),
          interrupted_(interrupted),
          telling_(telling),
          plan_(command.nameStyle(), command.tree),
          failsWavesMissing_(failsWavesMissing) {}

    // A wave selected, with the name the run's plan gave it.
    virtual void wave(const WalkedInstrument& walked, const CatalogueWave& wave,
                      const OutputNames::Claim& planned) = 0;
    // An instrument without a wave, when --wave chose none.
    virtual void instrumentWithoutWaves(const WalkedInstrument& walked) = 0;

    const BatchCommand& command_;
    bool (*const interrupted_)();
    RunTelling& telling_;
    NamePlan plan_;

  private:
    OutputNames::Claim planned(const std::vector<Text>& diskFolder, const Text& instrumentName,
                               const CatalogueWave& wave);

    static std::string beyondTheImage(const WalkedInstrument& walked, const CatalogueWave& wave);
    void failMissing(const BatchSubject& subject, double header, const std::string& cutShort,
                     const std::string& missing);
    void tellCopyLeftOut(const WalkedInstrument& walked,
                         const CatalogueInstrument::CopyLeftOut& copy);
    void noteMissing(const BatchSubject& subject, const std::string& cutShort,
                     const std::string& missing);

    const bool failsWavesMissing_;
};

}  // namespace wavecopy
