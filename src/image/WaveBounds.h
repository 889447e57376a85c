#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wavecopy {

// An instrument file begins with its own header: the layer and wave tables, then the layers and
// the waves. A wave whose header lies inside it is a table pointing at the wrong bytes.
inline constexpr std::size_t instrumentHeaderBytes = 656;

// What an instrument file of `fileBytes` bytes lacks of the wave whose header lies at byte
// `headerOffset` and whose data hold `waveBytes` bytes (none when not positive): empty when the
// file holds the header, outside the instrument's own, and every byte of the data.
std::string missingFromInstrumentFile(double headerOffset, double waveBytes,
                                      std::uint64_t fileBytes);

}  // namespace wavecopy
