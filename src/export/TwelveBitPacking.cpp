#include "export/TwelveBitPacking.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WAVECOPY_PACK_WITH_SHUFFLES 1
#endif

namespace wavecopy {

namespace {

inline void packOnePair(const unsigned char* in, unsigned char* out) {
    out[0] = in[0];
    out[1] = static_cast<unsigned char>((in[1] & 0xF0) | in[3] >> 4);
    out[2] = in[2];
}

// Two pairs at a time, as one 64-bit word in and six bytes out: the shifts and masks run in
// registers. Any processor; a little-endian one for the word's byte order.
std::size_t packByWords(const unsigned char* words, std::size_t pairs, unsigned char* packed) {
    std::size_t done = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; done + 2 <= pairs; done += 2) {
            std::uint64_t in = 0;
            std::memcpy(&in, words + 4 * done, sizeof in);
            const auto byte = [in](int index) { return (in >> (8 * index)) & 0xFF; };
            const std::uint64_t out = byte(0) | ((byte(1) & 0xF0) | byte(3) >> 4) << 8 |
                                      byte(2) << 16 | byte(4) << 24 |
                                      ((byte(5) & 0xF0) | byte(7) >> 4) << 32 | byte(6) << 40;
            std::memcpy(packed + 3 * done, &out, 6);
        }
    }
    return done;
}

#ifdef WAVECOPY_PACK_WITH_SHUFFLES
// Four pairs at a time with byte shuffles: sixteen bytes in, twelve out. Each 16-byte store
// reaches four bytes past its twelve, which the next store writes over, so the loop stops while
// a whole store still fits in what the pairs fill.
__attribute__((target("ssse3"))) std::size_t packByShuffles(const unsigned char* words,
                                                            std::size_t pairs,
                                                            unsigned char* packed) {
    constexpr char none = -128;
    // Pair k: its bytes 0, 1 and 2 to output bytes 3k, 3k + 1 and 3k + 2; its byte 3 to 3k + 1.
    const __m128i highBytes =
        _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, none, none, none, none);
    const __m128i lowNibbles = _mm_setr_epi8(none, 3, none, none, 7, none, none, 11, none, none, 15,
                                             none, none, none, none, none);
    const __m128i keep =
        _mm_setr_epi8(-1, -16, -1, -1, -16, -1, -1, -16, -1, -1, -16, -1, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    std::size_t done = 0;
    for (; done + 6 <= pairs; done += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4 * done));
        const __m128i high = _mm_and_si128(_mm_shuffle_epi8(in, highBytes), keep);
        const __m128i low =
            _mm_and_si128(_mm_srli_epi16(_mm_shuffle_epi8(in, lowNibbles), 4), nibble);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(packed + 3 * done), _mm_or_si128(high, low));
    }
    return done;
}
#endif

}  // namespace

void packTwelveBitPairs(const unsigned char* words, std::size_t pairs, unsigned char* packed) {
    std::size_t done = 0;
#ifdef WAVECOPY_PACK_WITH_SHUFFLES
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) {
        done = packByShuffles(words, pairs, packed);
    }
#endif
    done += packByWords(words + 4 * done, pairs - done, packed + 3 * done);
    for (; done < pairs; ++done) {
        packOnePair(words + 4 * done, packed + 3 * done);
    }
}

}  // namespace wavecopy
