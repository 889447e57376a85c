#pragma once

namespace wavecopy {

// A pitch away from the root key as a format's whole semitones and cents: the cents within
// -99..+99, whole hundreds of them carried into the semitones, and those held to
// +-`widestSemitones`
// (`held` then says the pitch is not what the EPS plays).
struct Tuning {
    int semitones = 0;
    int cents = 0;
    bool held = false;
};

Tuning tuningOf(int semitones, int cents, int widestSemitones);

}  // namespace wavecopy
