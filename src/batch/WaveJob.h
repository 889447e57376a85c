#pragma once

#include "batch/BatchCommand.h"
#include "batch/CollectionJob.h"
#include "batch/RunTelling.h"

namespace wavecopy {

// A job done wave by wave: the waves of each instrument that --wave selects, and the failure of a
// selection that matches none.
class WaveJob : public CollectionJob {
  public:
    bool instrument(const WalkedInstrument& walked) final;

  protected:
    // `failsWavesPastEnd`: a wave whose samples lie past the end of a short file fails instead of
    // being handed on (an export must not write what the image does not hold).
    WaveJob(const BatchCommand& command, bool (*interrupted)(), RunTelling& telling,
            bool failsWavesPastEnd)
        : command_(command),
          interrupted_(interrupted),
          telling_(telling),
          failsWavesPastEnd_(failsWavesPastEnd) {}

    virtual void wave(const WalkedInstrument& walked, const CatalogueWave& wave) = 0;
    // An instrument without a wave, when --wave chose none.
    virtual void instrumentWithoutWaves(const WalkedInstrument& walked) = 0;

    const BatchCommand& command_;
    bool (*const interrupted_)();
    RunTelling& telling_;

  private:
    void failPastEnd(const WalkedInstrument& walked, int wave);

    const bool failsWavesPastEnd_;
};

}  // namespace wavecopy
