#include "image/InstrumentModel.h"

#include <algorithm>

namespace wavecopy {

namespace {

template <typename Item>
const Item* numbered(const std::vector<Item>& items, int number) {
    const auto found = std::find_if(items.begin(), items.end(),
                                    [number](const Item& item) { return item.number == number; });
    return found == items.end() ? nullptr : &*found;
}

std::uint8_t bitOf(int layerNumber) {
    return static_cast<std::uint8_t>(1u << (layerNumber - 1));
}

}  // namespace

bool loops(LoopMode mode) {
    return mode == LoopMode::loopForward || mode == LoopMode::loopBidirectional ||
           mode == LoopMode::loopAndRelease;
}

int ModelLayer::wavesampleOf(int key) const {
    if (key < lowestMappedKey || key > highestMappedKey) {
        return 0;
    }
    return keyMap[static_cast<std::size_t>(key - lowestMappedKey)];
}

bool ModelLayer::soundsAtSomeVelocity() const {
    // Velocity 0 is no key going down.
    return velocityHigh >= std::max(velocityLow, 1);
}

std::string_view patchSelectSuffix(PatchSelectButtons buttons) {
    switch (buttons) {
        case PatchSelectButtons::oo:
            return "";
        case PatchSelectButtons::ox:
            return "_OX";
        case PatchSelectButtons::xo:
            return "_XO";
        case PatchSelectButtons::xx:
            return "_XX";
    }
    return "";
}

const ModelLayer* InstrumentModel::layer(int number) const {
    return numbered(layers, number);
}

const ModelWavesample* InstrumentModel::wavesample(int number) const {
    return numbered(wavesamples, number);
}

std::uint8_t InstrumentModel::soundingLayers() const {
    std::uint8_t inSomeMask = 0;
    for (const std::uint8_t mask : patchSelectMasks) {
        inSomeMask |= mask;
    }
    std::uint8_t sounding = 0;
    for (const ModelLayer& present : layers) {
        if ((present.keyDown || present.keyUp) && present.soundsAtSomeVelocity() &&
            !keyRuns(present).empty()) {
            sounding |= bitOf(present.number);
        }
    }
    return sounding & inSomeMask;
}

std::vector<PatchSelect> InstrumentModel::validPatchSelects() const {
    std::vector<PatchSelect> valid;
    const std::uint8_t sounding = soundingLayers();
    for (std::size_t index = 0; index < patchSelectMasks.size(); ++index) {
        const std::uint8_t mask = patchSelectMasks[index] & sounding;
        const bool taken = std::any_of(valid.begin(), valid.end(),
                                       [mask](const PatchSelect& p) { return p.mask == mask; });
        if (mask == 0 || taken) {
            continue;
        }
        PatchSelect select{static_cast<PatchSelectButtons>(index), mask, {}};
        for (int number = 1; number <= layerSlots; ++number) {
            if ((mask & bitOf(number)) != 0) {
                select.layers.push_back(number);
            }
        }
        valid.push_back(std::move(select));
    }
    return valid;
}

std::vector<KeyRun> InstrumentModel::keyRuns(const ModelLayer& layer) const {
    std::vector<KeyRun> runs;
    const int low = std::max(lowKey, lowestMappedKey);
    const int high = std::min(highKey, highestMappedKey);
    for (int key = low; key <= high; ++key) {
        const int played = layer.wavesampleOf(key);
        if (played == 0) {
            continue;
        }
        if (!runs.empty() && runs.back().wavesample == played && runs.back().highKey == key - 1) {
            runs.back().highKey = key;
        } else {
            runs.push_back({key, key, played});
        }
    }
    return runs;
}

bool InstrumentModel::usesPitchTable() const {
    const std::uint8_t sounding = soundingLayers();
    return std::any_of(layers.begin(), layers.end(), [sounding](const ModelLayer& present) {
        return present.pitchTable == PitchTable::custom && (sounding & bitOf(present.number)) != 0;
    });
}

bool InstrumentModel::usesClosedFilter() const {
    const std::uint8_t sounding = soundingLayers();
    for (const ModelLayer& present : layers) {
        if ((sounding & bitOf(present.number)) == 0) {
            continue;
        }
        for (const KeyRun& run : keyRuns(present)) {
            const ModelWavesample* played = wavesample(run.wavesample);
            if (played != nullptr && !played->filterOpen()) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace wavecopy
