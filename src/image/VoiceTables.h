#pragma once

namespace wavecopy::voiceTables {

// The EPS-16 PLUS's voice parameters in physical terms, as its operating system sets the voice
// chip for them: figures measured on the real sampler, and between two measured points the
// interpolation the measurements bear out. Every function takes its parameter as a real number,
// so that a value moved by velocity or a key (a fraction of a step) lands between the points.

// The amplitude range of an envelope level: level 0 lies this far below level 127.
inline constexpr double levelRangeDb = 71.7;

// An envelope time (0 to 99) as seconds: the duration of its segment, whatever the levels at its
// ends. Interpolated in the logarithm of the time.
double envelopeSeconds(double time);

// An envelope level or a volume (0 to 127) as dB relative to 127, linearly between the points.
double levelDb(double level);

// The -3 dB corner of one low-pass stage of the filter at a cutoff (0 to 150), in Hz; at 110 and
// above the stage is open (infinity).
double lowPassStageHz(double cutoff);

// The corner of one high-pass stage at a cutoff (0 to 150), in Hz; 0 for an open stage (cutoff 0).
double highPassStageHz(double cutoff);

// The LFO's rate at a speed (0 to 99), in Hz.
double lfoHz(double speed);

}  // namespace wavecopy::voiceTables
