#include "image/WavesampleJudgement.h"

#include <array>
#include <set>

#include "image/ImageReader.h"
#include "image/InstrumentModel.h"
#include "image/WaveBounds.h"
#include "image/WavesampleHeader.h"

namespace wavecopy {

namespace {

constexpr std::size_t wavesampleTableByte = 136;  // slot 1; slot 0 at 132 is never used

const char* const dataPastEnd =
    "damaged instrument: a wavesample's data lie past the end of its file";
const char* const copiesInCircle =
    "damaged instrument: the copies it follows lead round in a circle, so it has no samples to "
    "play";

std::string wavesampleText(int number) {
    return "wavesample " + std::to_string(number);
}

bool fits(std::uint64_t offset, std::uint64_t size, std::uint64_t fileBytes) {
    return offset <= fileBytes && size <= fileBytes - offset;
}

// The wavesample's own header and data, its copy not yet followed.
JudgedWavesample judgedAlone(ImageReader& reader, int number, std::uint64_t offset,
                             std::uint64_t fileBytes) {
    JudgedWavesample judged;
    judged.number = number;
    judged.source = number;
    // Judged as the wave export judges a wave's place.
    if (std::string missing = missingFromInstrumentFile(static_cast<double>(offset), 0, fileBytes);
        !missing.empty()) {
        judged.kind = JudgedWavesample::Kind::damaged;
        judged.pastEnd = offset >= instrumentHeaderBytes;
        judged.reason = std::move(missing);
        return judged;
    }
    std::array<unsigned char, wavesampleHeader::bytes>& bytes = judged.header;
    reader.readRecords(static_cast<std::int32_t>(offset / 2 + 1), bytes.size() / 2, bytes.data());
    if (bytes[wavesampleHeader::copyOf] != 0) {
        judged.kind = JudgedWavesample::Kind::copy;
        judged.isCopy = true;
        judged.copyOf = bytes[wavesampleHeader::copyOf];
        return judged;
    }
    const std::uint64_t size = packedSize(bytes.data());
    const std::uint64_t stored =
        size > wavesampleHeader::bytes ? size - wavesampleHeader::bytes : 0;
    judged.dataOffset = offset + wavesampleHeader::bytes;
    if (std::string missing = missingFromInstrumentFile(static_cast<double>(offset),
                                                        static_cast<double>(stored), fileBytes);
        !missing.empty() || !fits(judged.dataOffset, stored, fileBytes)) {
        judged.kind = JudgedWavesample::Kind::damaged;
        judged.pastEnd = true;
        judged.reason = missing.empty() ? dataPastEnd : std::move(missing);
        return judged;
    }
    judged.storedWords = stored / 2;
    if (judged.storedWords == 0) {
        judged.kind = JudgedWavesample::Kind::noSamples;
        judged.reason = wavesampleText(number) + ": its header claims no samples: it is left out";
    }
    return judged;
}

const JudgedWavesample* numbered(const std::vector<JudgedWavesample>& judged, int number) {
    for (const JudgedWavesample& each : judged) {
        if (each.number == number) {
            return &each;
        }
    }
    return nullptr;
}

// A copy followed through the copies it names to the wavesample that holds its samples.
void followCopy(JudgedWavesample& copy, const std::vector<JudgedWavesample>& alone) {
    std::set<int> passed{copy.number};
    const JudgedWavesample* source = &copy;
    while (source != nullptr && source->isCopy && source->kind == JudgedWavesample::Kind::copy) {
        const int next = source->copyOf;
        if (!passed.insert(next).second) {
            copy.kind = JudgedWavesample::Kind::damaged;
            copy.reason = copiesInCircle;
            return;
        }
        source = numbered(alone, next);
        copy.source = next;
    }
    if (source != nullptr && source->kind == JudgedWavesample::Kind::damaged) {
        copy.kind = JudgedWavesample::Kind::damaged;
        copy.pastEnd = source->pastEnd;
        copy.reason = "it copies " + wavesampleText(source->number) + ", which is damaged";
        return;
    }
    if (source == nullptr || source->kind != JudgedWavesample::Kind::ownSamples) {
        copy.kind = JudgedWavesample::Kind::copyWithoutSource;
        copy.reason = wavesampleText(copy.number) + " is a copy of " + wavesampleText(copy.copyOf) +
                      ", which holds no samples the instrument has: it is left out";
        return;
    }
    copy.dataOffset = source->dataOffset;
    copy.storedWords = source->storedWords;
}

}  // namespace

std::vector<JudgedWavesample> judgeWavesamples(ImageReader& reader, const unsigned char* header,
                                               std::uint64_t fileBytes) {
    std::vector<JudgedWavesample> alone;
    for (int number = 1; number <= wavesampleSlots; ++number) {
        const std::uint64_t offset =
            packedOffset(header + wavesampleTableByte + 4 * static_cast<std::size_t>(number - 1));
        if (offset != 0) {
            alone.push_back(judgedAlone(reader, number, offset, fileBytes));
        }
    }
    std::vector<JudgedWavesample> judged = alone;
    for (JudgedWavesample& each : judged) {
        if (each.kind == JudgedWavesample::Kind::copy) {
            followCopy(each, alone);
        }
    }
    return judged;
}

}  // namespace wavecopy
