#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "batch/OutputNames.h"
#include "console/Text.h"

namespace wavecopy {

// The names every wave and instrument of a run's images would take in folders that held nothing,
// claimed in the order of the images, their instruments and waves, whether selected or not: the
// number a name gets here is where its claim in the real folder starts. So a selection, and a
// re-run of one, names a wave as the whole run does. One plan for DIR, or with --tree one for each
// folder of an image (its own, and one for each subdirectory of its disk).
class NamePlan {
  public:
    NamePlan(OutputNames::Style style, bool tree) : style_(style), tree_(tree) {}

    // The folders of the image before are another image's.
    void imageBegun() {
        if (tree_) {
            plans_.clear();
        }
    }

    OutputNames::Claim wave(const std::vector<Text>& diskFolder, const Text& waveName,
                            const Text& instrumentName, std::string_view extension) {
        return planned(planOf(diskFolder).claim(waveName, instrumentName, extension));
    }

    // A base of the run's own making (an instrument's file or samples folder).
    OutputNames::Claim base(const std::vector<Text>& diskFolder, const Text& tableName,
                            std::string_view extension) {
        OutputNames& plan = planOf(diskFolder);
        return planned(plan.claimBase(plan.baseOf(tableName), extension));
    }

  private:
    OutputNames& planOf(const std::vector<Text>& diskFolder) {
        const std::vector<Text> key = tree_ ? diskFolder : std::vector<Text>{};
        auto plan = plans_.find(key);
        if (plan == plans_.end()) {
            plan = plans_.emplace(key, OutputNames({}, style_)).first;
        }
        return plan->second;
    }

    // Past the last number a name is no longer planned: its claim starts at the end of the names.
    static OutputNames::Claim planned(const std::optional<OutputNames::Claim>& claim) {
        return claim.value_or(OutputNames::Claim{{}, false, OutputNames::highestNumber + 1});
    }

    const OutputNames::Style style_;
    const bool tree_;
    std::map<std::vector<Text>, OutputNames> plans_;
};

}  // namespace wavecopy
