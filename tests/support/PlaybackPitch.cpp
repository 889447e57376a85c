#include "support/PlaybackPitch.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <tuple>

namespace wavecopy::test {

namespace {

constexpr int ticksPerQuarter = 480;
constexpr double secondsPerTick = 0.5 / ticksPerQuarter;  // the default tempo, 120 a minute
constexpr int periodsCompared = 40;

void putVariableLength(std::vector<unsigned char>& out, std::uint32_t value) {
    std::vector<unsigned char> bytes{static_cast<unsigned char>(value & 0x7F)};
    while ((value >>= 7) != 0) {
        bytes.push_back(static_cast<unsigned char>(0x80 | (value & 0x7F)));
    }
    out.insert(out.end(), bytes.rbegin(), bytes.rend());
}

void putBigEndian(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

std::string commandOutput(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return output;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, got);
    }
    status = pclose(pipe);
    return output;
}

}  // namespace

std::vector<unsigned char> midiFile(const std::vector<HeldNote>& notes) {
    // (tick, order, bytes): at one tick, note-offs, then program changes, then note-ons.
    std::vector<std::tuple<std::uint32_t, int, std::vector<unsigned char>>> events;
    const auto tickOf = [](double seconds) {
        return static_cast<std::uint32_t>(std::lround(seconds / secondsPerTick));
    };
    for (const HeldNote& note : notes) {
        const auto key = static_cast<unsigned char>(note.key);
        events.emplace_back(
            tickOf(note.on), 1,
            std::vector<unsigned char>{0xC0, static_cast<unsigned char>(note.program)});
        events.emplace_back(
            tickOf(note.on), 2,
            std::vector<unsigned char>{0x90, key, static_cast<unsigned char>(note.velocity)});
        events.emplace_back(tickOf(note.off), 0, std::vector<unsigned char>{0x80, key, 0});
    }
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    std::vector<unsigned char> track;
    std::uint32_t now = 0;
    for (const auto& [tick, order, bytes] : events) {
        putVariableLength(track, tick - now);
        now = tick;
        track.insert(track.end(), bytes.begin(), bytes.end());
    }
    putVariableLength(track, tickOf(0.5));
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<unsigned char> file = {'M', 'T', 'h', 'd'};
    putBigEndian(file, 6, 4);
    putBigEndian(file, 0, 2);
    putBigEndian(file, 1, 2);
    putBigEndian(file, ticksPerQuarter, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    putBigEndian(file, static_cast<std::uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

Rendering renderWithFluidSynth(const std::string& font, const std::string& midi,
                               const std::string& wav) {
    Rendering rendering;
    int status = 0;
    const std::string words = commandOutput("fluidsynth -ni -q -R 0 -C 0 -g 0.5 -r 44100 -F '" +
                                                wav + "' '" + font + "' '" + midi + "' 2>&1",
                                            status);
    std::istringstream said(words);
    for (std::string line; std::getline(said, line);) {
        if (line.find("warning") != std::string::npos || line.find("error") != std::string::npos) {
            rendering.warnings.push_back(line);
        }
    }
    SF_INFO info{};
    SNDFILE* file = status == 0 ? sf_open(wav.c_str(), SFM_READ, &info) : nullptr;
    if (file == nullptr) {
        rendering.failure = "fluidsynth: " + words;
        return rendering;
    }
    std::vector<double> frames(static_cast<std::size_t>(info.frames * info.channels));
    frames.resize(static_cast<std::size_t>(
        sf_read_double(file, frames.data(), static_cast<sf_count_t>(frames.size()))));
    sf_close(file);
    rendering.rate = info.samplerate;
    for (std::size_t i = 0; i < frames.size(); i += static_cast<std::size_t>(info.channels)) {
        rendering.samples.push_back(frames[i]);
    }
    return rendering;
}

std::vector<std::string> fontWarnings(const Rendering& rendering) {
    std::vector<std::string> warnings;
    for (const std::string& line : rendering.warnings) {
        if (line.find("No preset found on channel 9") == std::string::npos) {
            warnings.push_back(line);
        }
    }
    return warnings;
}

double measuredPitch(const Rendering& rendering, double from, double to, double expectedHz) {
    const std::vector<double>& x = rendering.samples;
    const double expectedLag = periodsCompared * rendering.rate / expectedHz;
    const auto lowLag = static_cast<std::size_t>(std::floor(expectedLag * 0.99));
    const auto highLag = static_cast<std::size_t>(std::ceil(expectedLag * 1.01));
    const auto first = static_cast<std::size_t>(from * rendering.rate);
    const auto last = std::min(x.size(), static_cast<std::size_t>(to * rendering.rate));
    if (last < first + highLag + 1000) {
        return 0;
    }
    const std::size_t span = last - first - highLag - 1;
    std::vector<double> match;
    for (std::size_t lag = lowLag; lag <= highLag; ++lag) {
        double product = 0;
        double here = 0;
        double there = 0;
        for (std::size_t n = first; n < first + span; ++n) {
            product += x[n] * x[n + lag];
            here += x[n] * x[n];
            there += x[n + lag] * x[n + lag];
        }
        match.push_back(here > 0 && there > 0 ? product / std::sqrt(here * there) : 0);
    }
    const auto best =
        static_cast<std::size_t>(std::max_element(match.begin(), match.end()) - match.begin());
    if (best == 0 || best + 1 == match.size() || match[best] <= 0) {
        return 0;
    }
    const double before = match[best - 1];
    const double at = match[best];
    const double after = match[best + 1];
    const double offset = 0.5 * (before - after) / (before - 2 * at + after);
    return periodsCompared * rendering.rate / (static_cast<double>(lowLag + best) + offset);
}

double toneLevel(const Rendering& rendering, double from, double to, double hz) {
    const auto first = static_cast<std::size_t>(from * rendering.rate);
    const auto last =
        std::min(rendering.samples.size(), static_cast<std::size_t>(to * rendering.rate));
    if (last <= first + 1) {
        return 0;
    }
    double real = 0;
    double imaginary = 0;
    double weights = 0;
    const double length = static_cast<double>(last - first);
    for (std::size_t n = first; n < last; ++n) {
        const double t = static_cast<double>(n - first);
        const double weight = 0.5 - 0.5 * std::cos(2 * M_PI * t / length);
        const double phase = 2 * M_PI * hz * static_cast<double>(n) / rendering.rate;
        real += weight * rendering.samples[n] * std::cos(phase);
        imaginary += weight * rendering.samples[n] * std::sin(phase);
        weights += weight;
    }
    return 2 * std::hypot(real, imaginary) / weights;
}

double peakBetween(const Rendering& rendering, double from, double to) {
    double peak = 0;
    const auto first = static_cast<std::size_t>(from * rendering.rate);
    const auto last =
        std::min(rendering.samples.size(), static_cast<std::size_t>(to * rendering.rate));
    for (std::size_t n = first; n < last; ++n) {
        peak = std::max(peak, std::abs(rendering.samples[n]));
    }
    return peak;
}

double centsBetween(double hz, double reference) {
    return 1200 * std::log2(hz / reference);
}

}  // namespace wavecopy::test
