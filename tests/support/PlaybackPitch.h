#pragma once

// Instruments played as a musician's player plays them: a MIDI file of held notes written here,
// a SoundFont rendered offline by FluidSynth into a WAV read back by libsndfile, and the pitch of
// a steady stretch of it measured to a hundredth of a cent.

#include <string>
#include <vector>

namespace wavecopy::test {

struct HeldNote {
    double on = 0;   // seconds
    double off = 0;  // seconds
    int key = 60;
    int velocity = 100;
    int program = 0;  // the preset, chosen just before the note
};

// A standard MIDI file (format 0, channel 1) playing the notes, half a second after the last one
// ends before the end of its track, so that the last release is heard.
std::vector<unsigned char> midiFile(const std::vector<HeldNote>& notes);

// The left channel of `font` playing `midi` through FluidSynth at 44.1 kHz, reverb and chorus
// off; empty when FluidSynth failed (its words in `failure`).
struct Rendering {
    std::vector<double> samples;  // -1 to 1
    double rate = 44100;
    std::string failure;
    std::vector<std::string> warnings;  // the lines of FluidSynth's that warn or tell an error
};
Rendering renderWithFluidSynth(const std::string& font, const std::string& midi,
                               const std::string& wav);

// What FluidSynth warned of the font: its warnings but the one of the drum channel, which finds
// no preset in a font of bank 0 and which no MIDI file here plays.
std::vector<std::string> fontWarnings(const Rendering& rendering);

// The fundamental of samples [from, to) seconds, near `expectedHz` (within 1 %): the lag of 40
// periods at which the stretch best matches itself, to a fraction of a sample. 0 when the stretch
// is too short or silent.
double measuredPitch(const Rendering& rendering, double from, double to, double expectedHz);

// The amplitude of the partial at `hz` in [from, to) seconds (a Hann-windowed Fourier sum), to tell
// which of two tones sounds.
double toneLevel(const Rendering& rendering, double from, double to, double hz);

// The largest magnitude in [from, to) seconds.
double peakBetween(const Rendering& rendering, double from, double to);

// How many cents `hz` is above `reference`.
double centsBetween(double hz, double reference);

}  // namespace wavecopy::test
