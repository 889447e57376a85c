#pragma once

// Sound files read back as a user's tools read them: through libsndfile (samples, rate, the
// instrument it parses from smpl or from INST and MARK, the INST chunk itself) and through SoX
// (its conversion of the file to a WAV on a pipe). Header-only: the test programs that use it
// link libsndfile through the export floor.

#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace wavecopy::readback {

struct LibsndfileView {
    bool opened = false;
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<std::int16_t> samples;
    std::optional<SF_INSTRUMENT> instrument;
    std::vector<unsigned char> instChunk;  // the data of an "INST" chunk, empty when none
};

inline LibsndfileView readWithLibsndfile(const std::string& path) {
    LibsndfileView view;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return view;
    }
    view.opened = true;
    view.rate = info.samplerate;
    view.channels = info.channels;
    view.format = info.format;
    view.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    view.samples.resize(static_cast<std::size_t>(
        sf_read_short(file, view.samples.data(), static_cast<sf_count_t>(view.samples.size()))));
    SF_INSTRUMENT instrument{};
    if (sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE) {
        view.instrument = instrument;
    }
    SF_CHUNK_INFO wanted{};
    std::memcpy(wanted.id, "INST", 4);
    wanted.id_size = 4;
    if (SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(file, &wanted)) {
        SF_CHUNK_INFO found{};
        if (sf_get_chunk_size(chunk, &found) == SF_ERR_NO_ERROR && found.datalen > 0) {
            view.instChunk.resize(found.datalen);
            found.data = view.instChunk.data();
            sf_get_chunk_data(chunk, &found);
        }
    }
    sf_close(file);
    return view;
}

// The standard output of a shell command, and whether it exited 0.
inline std::optional<std::string> commandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    std::string output;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, got);
    }
    return pclose(pipe) == 0 ? std::optional<std::string>(output) : std::nullopt;
}

struct SoxView {
    bool read = false;
    double rate = 0;
    std::vector<std::int16_t> samples;
};

inline std::uint32_t littleEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// SoX converts the file to a 16-bit WAV on a pipe, whose "fmt " chunk gives the rate SoX read and
// whose data, to the end of the output, the samples (SoX cannot fill in the data size on a pipe).
// `type` names SoX's format where the extension does not ("txw" for a .W99 file).
inline SoxView readWithSox(const std::string& path, const std::string& type = "") {
    SoxView view;
    const std::string input = (type.empty() ? "" : "-t " + type + " ") + "'" + path + "'";
    const std::optional<std::string> wav =
        commandOutput("sox -V1 " + input + " -t wav -e signed -b 16 -");
    if (!wav || wav->size() < 44) {
        return view;
    }
    std::size_t at = 12;
    while (at + 8 <= wav->size()) {
        const std::string id = wav->substr(at, 4);
        const std::uint32_t size = littleEndian32(*wav, at + 4);
        if (id == "fmt " && at + 16 <= wav->size()) {
            view.rate = littleEndian32(*wav, at + 12);
        } else if (id == "data") {
            view.read = view.rate > 0;
            const std::size_t first = at + 8;
            view.samples.resize((wav->size() - first) / 2);
            for (std::size_t i = 0; i < view.samples.size(); ++i) {
                const auto low = static_cast<unsigned char>((*wav)[first + 2 * i]);
                const auto high = static_cast<unsigned char>((*wav)[first + 2 * i + 1]);
                view.samples[i] = static_cast<std::int16_t>(high << 8 | low);
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return view;
}

}  // namespace wavecopy::readback
