#include "image/WaveBounds.h"

#include "image/WaveTable.h"

namespace wavecopy {

namespace {

std::string byteText(double offset) {
    return std::to_string(static_cast<long long>(offset));
}

}  // namespace

std::string missingFromInstrumentFile(double headerOffset, double waveBytes,
                                      std::uint64_t fileBytes) {
    if (headerOffset < instrumentHeaderBytes) {
        return "its header lies at byte " + byteText(headerOffset) +
               ", inside the instrument's own header (" + byteText(instrumentHeaderBytes) +
               " bytes)";
    }
    const double dataOffset = headerOffset + WaveTable::sampleDataOffset;
    if (dataOffset > static_cast<double>(fileBytes)) {
        return "its header at byte " + byteText(headerOffset) + " runs past the end of its file (" +
               std::to_string(fileBytes) + " bytes)";
    }
    const double end = dataOffset + waveBytes;
    if (waveBytes <= 0 || end <= static_cast<double>(fileBytes)) {
        return {};
    }
    return "its samples run to byte " + byteText(end) + ", past the end of its file (" +
           std::to_string(fileBytes) + " bytes)";
}

}  // namespace wavecopy
