#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace morvane
{
// The engine's SIMD lanes: four floats, four 32-bit integers, two doubles and two 64-bit integers,
// each in one SSE2 register. SSE2 is the x86-64 baseline and its intrinsics are what every x86-64
// compiler accepts, so the same instructions come out everywhere and there is no run-time
// dispatch. Arithmetic runs lane by lane in the order written, as the scalar code would; a scalar
// on one side counts in every lane. Comparisons give masks (every bit of a lane set or none) for
// selectQuad, selectPair and laneBits. Loads and stores take 16-byte aligned addresses only
// (alignas (16) arrays, at multiples of four floats or two doubles).
//
// A lane type constructed without a value holds none yet, as a float would not; empty braces
// (FloatQuad{}) give 0 in every lane.

struct MaskQuad
{
    __m128i v;

    MaskQuad() = default;
    MaskQuad (__m128i bits) noexcept : v (bits) {}
    MaskQuad (int32_t a, int32_t b, int32_t c, int32_t d) noexcept : v (_mm_setr_epi32 (a, b, c, d)) {}
    static MaskQuad splat (int32_t x) noexcept { return _mm_set1_epi32 (x); }

    // Lane 0 to 3; a constant lane is a single shuffle at most.
    int32_t operator[] (int lane) const noexcept
    {
        switch (lane)
        {
            case 0:
                return _mm_cvtsi128_si32 (v);
            case 1:
                return _mm_cvtsi128_si32 (_mm_shuffle_epi32 (v, 0x55));
            case 2:
                return _mm_cvtsi128_si32 (_mm_shuffle_epi32 (v, 0xAA));
            default:
                return _mm_cvtsi128_si32 (_mm_shuffle_epi32 (v, 0xFF));
        }
    }

    void setLane (int lane, int32_t x) noexcept
    {
        std::memcpy (reinterpret_cast<char*> (&v) + sizeof x * static_cast<size_t> (lane), &x, sizeof x);
    }
};

struct FloatQuad
{
    __m128 v;

    FloatQuad() = default;
    FloatQuad (__m128 values) noexcept : v (values) {}
    FloatQuad (float a, float b, float c, float d) noexcept : v (_mm_setr_ps (a, b, c, d)) {}
    static FloatQuad splat (float x) noexcept { return _mm_set1_ps (x); }

    float operator[] (int lane) const noexcept
    {
        switch (lane)
        {
            case 0:
                return _mm_cvtss_f32 (v);
            case 1:
                return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 0x55));
            case 2:
                return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 0xAA));
            default:
                return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 0xFF));
        }
    }

    // Lane 0 to 3 set to x, as a store of one float where the quad is in memory.
    void setLane (int lane, float x) noexcept
    {
        std::memcpy (reinterpret_cast<char*> (&v) + sizeof x * static_cast<size_t> (lane), &x, sizeof x);
    }
};

struct BitsPair
{
    __m128i v;

    BitsPair() = default;
    BitsPair (__m128i bits) noexcept : v (bits) {}
    BitsPair (uint64_t low, uint64_t high) noexcept :
        v (_mm_set_epi64x (static_cast<long long> (high), static_cast<long long> (low)))
    {
    }
    static BitsPair splat (uint64_t x) noexcept { return _mm_set1_epi64x (static_cast<long long> (x)); }

    uint64_t operator[] (int lane) const noexcept
    {
        return static_cast<uint64_t> (_mm_cvtsi128_si64 (lane == 0 ? v : _mm_unpackhi_epi64 (v, v)));
    }
};

struct DoublePair
{
    __m128d v;

    DoublePair() = default;
    DoublePair (__m128d values) noexcept : v (values) {}
    DoublePair (double low, double high) noexcept : v (_mm_setr_pd (low, high)) {}
    static DoublePair splat (double x) noexcept { return _mm_set1_pd (x); }

    double operator[] (int lane) const noexcept { return _mm_cvtsd_f64 (lane == 0 ? v : _mm_unpackhi_pd (v, v)); }
};

// Loads and stores, from and to 16-byte aligned addresses only, unless they say otherwise.
inline FloatQuad loadQuad (const float* from) noexcept { return _mm_load_ps (from); }
inline void storeQuad (float* to, FloatQuad q) noexcept { _mm_store_ps (to, q.v); }
inline FloatQuad loadQuadUnaligned (const float* from) noexcept { return _mm_loadu_ps (from); }
inline MaskQuad loadQuad (const int32_t* from) noexcept
{
    return _mm_load_si128 (reinterpret_cast<const __m128i*> (from));
}
inline void storeQuad (int32_t* to, MaskQuad m) noexcept { _mm_store_si128 (reinterpret_cast<__m128i*> (to), m.v); }
inline DoublePair loadPair (const double* from) noexcept { return _mm_load_pd (from); }
inline void storePair (double* to, DoublePair p) noexcept { _mm_store_pd (to, p.v); }
inline BitsPair loadPair (const uint64_t* from) noexcept
{
    return _mm_load_si128 (reinterpret_cast<const __m128i*> (from));
}

inline FloatQuad splatQuad (float x) noexcept { return FloatQuad::splat (x); }

// Four floats.
inline FloatQuad operator+ (FloatQuad a, FloatQuad b) noexcept { return _mm_add_ps (a.v, b.v); }
inline FloatQuad operator- (FloatQuad a, FloatQuad b) noexcept { return _mm_sub_ps (a.v, b.v); }
inline FloatQuad operator* (FloatQuad a, FloatQuad b) noexcept { return _mm_mul_ps (a.v, b.v); }
inline FloatQuad operator/ (FloatQuad a, FloatQuad b) noexcept { return _mm_div_ps (a.v, b.v); }
inline FloatQuad operator+ (FloatQuad a, float b) noexcept { return a + splatQuad (b); }
inline FloatQuad operator- (FloatQuad a, float b) noexcept { return a - splatQuad (b); }
inline FloatQuad operator* (FloatQuad a, float b) noexcept { return a * splatQuad (b); }
inline FloatQuad operator/ (FloatQuad a, float b) noexcept { return a / splatQuad (b); }
inline FloatQuad operator+ (float a, FloatQuad b) noexcept { return splatQuad (a) + b; }
inline FloatQuad operator- (float a, FloatQuad b) noexcept { return splatQuad (a) - b; }
inline FloatQuad operator* (float a, FloatQuad b) noexcept { return splatQuad (a) * b; }
inline FloatQuad operator/ (float a, FloatQuad b) noexcept { return splatQuad (a) / b; }
inline FloatQuad& operator+= (FloatQuad& a, FloatQuad b) noexcept { return a = a + b; }
inline FloatQuad& operator-= (FloatQuad& a, FloatQuad b) noexcept { return a = a - b; }
inline FloatQuad& operator*= (FloatQuad& a, FloatQuad b) noexcept { return a = a * b; }
inline FloatQuad& operator+= (FloatQuad& a, float b) noexcept { return a = a + b; }
inline FloatQuad& operator*= (FloatQuad& a, float b) noexcept { return a = a * b; }

// Ordered comparisons: a lane with a NaN compares false (and != true), as in scalar code.
inline MaskQuad operator<(FloatQuad a, FloatQuad b) noexcept { return _mm_castps_si128 (_mm_cmplt_ps (a.v, b.v)); }
inline MaskQuad operator<= (FloatQuad a, FloatQuad b) noexcept { return _mm_castps_si128 (_mm_cmple_ps (a.v, b.v)); }
inline MaskQuad operator> (FloatQuad a, FloatQuad b) noexcept { return _mm_castps_si128 (_mm_cmpgt_ps (a.v, b.v)); }
inline MaskQuad operator>= (FloatQuad a, FloatQuad b) noexcept { return _mm_castps_si128 (_mm_cmpge_ps (a.v, b.v)); }
inline MaskQuad operator== (FloatQuad a, FloatQuad b) noexcept { return _mm_castps_si128 (_mm_cmpeq_ps (a.v, b.v)); }
inline MaskQuad operator!= (FloatQuad a, FloatQuad b) noexcept { return _mm_castps_si128 (_mm_cmpneq_ps (a.v, b.v)); }
inline MaskQuad operator<(FloatQuad a, float b) noexcept { return a < splatQuad (b); }
inline MaskQuad operator<= (FloatQuad a, float b) noexcept { return a <= splatQuad (b); }
inline MaskQuad operator> (FloatQuad a, float b) noexcept { return a > splatQuad (b); }
inline MaskQuad operator>= (FloatQuad a, float b) noexcept { return a >= splatQuad (b); }
inline MaskQuad operator<(float a, FloatQuad b) noexcept { return splatQuad (a) < b; }
inline MaskQuad operator<= (float a, FloatQuad b) noexcept { return splatQuad (a) <= b; }
inline MaskQuad operator> (float a, FloatQuad b) noexcept { return splatQuad (a) > b; }
inline MaskQuad operator>= (float a, FloatQuad b) noexcept { return splatQuad (a) >= b; }

// Four 32-bit integers or masks (wrapping arithmetic; right shifts are logical).
inline MaskQuad operator+ (MaskQuad a, MaskQuad b) noexcept { return _mm_add_epi32 (a.v, b.v); }
inline MaskQuad operator- (MaskQuad a, MaskQuad b) noexcept { return _mm_sub_epi32 (a.v, b.v); }
inline MaskQuad operator& (MaskQuad a, MaskQuad b) noexcept { return _mm_and_si128 (a.v, b.v); }
inline MaskQuad operator| (MaskQuad a, MaskQuad b) noexcept { return _mm_or_si128 (a.v, b.v); }
inline MaskQuad operator^ (MaskQuad a, MaskQuad b) noexcept { return _mm_xor_si128 (a.v, b.v); }
inline MaskQuad operator~(MaskQuad a) noexcept { return _mm_xor_si128 (a.v, _mm_set1_epi32 (-1)); }
inline MaskQuad operator+ (MaskQuad a, int32_t b) noexcept { return a + MaskQuad::splat (b); }
inline MaskQuad operator- (MaskQuad a, int32_t b) noexcept { return a - MaskQuad::splat (b); }
inline MaskQuad operator& (MaskQuad a, int32_t b) noexcept { return a & MaskQuad::splat (b); }
inline MaskQuad operator+ (int32_t a, MaskQuad b) noexcept { return MaskQuad::splat (a) + b; }
inline MaskQuad operator<< (MaskQuad a, int bits) noexcept { return _mm_slli_epi32 (a.v, bits); }
// Logical, as on uint32_t.
inline MaskQuad operator>> (MaskQuad a, int bits) noexcept { return _mm_srli_epi32 (a.v, bits); }
inline MaskQuad& operator&= (MaskQuad& a, MaskQuad b) noexcept { return a = a & b; }
inline MaskQuad& operator^= (MaskQuad& a, MaskQuad b) noexcept { return a = a ^ b; }
inline MaskQuad operator== (MaskQuad a, MaskQuad b) noexcept { return _mm_cmpeq_epi32 (a.v, b.v); }
inline MaskQuad operator!= (MaskQuad a, MaskQuad b) noexcept { return ~(a == b); }
inline MaskQuad operator!= (MaskQuad a, int32_t b) noexcept { return a != MaskQuad::splat (b); }

// Two doubles.
inline DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return _mm_add_pd (a.v, b.v); }
inline DoublePair operator- (DoublePair a, DoublePair b) noexcept { return _mm_sub_pd (a.v, b.v); }
inline DoublePair operator* (DoublePair a, DoublePair b) noexcept { return _mm_mul_pd (a.v, b.v); }
inline DoublePair operator/ (DoublePair a, DoublePair b) noexcept { return _mm_div_pd (a.v, b.v); }
inline DoublePair operator+ (DoublePair a, double b) noexcept { return a + DoublePair::splat (b); }
inline DoublePair operator- (DoublePair a, double b) noexcept { return a - DoublePair::splat (b); }
inline DoublePair operator* (DoublePair a, double b) noexcept { return a * DoublePair::splat (b); }
inline DoublePair operator* (double a, DoublePair b) noexcept { return DoublePair::splat (a) * b; }
inline DoublePair& operator+= (DoublePair& a, DoublePair b) noexcept { return a = a + b; }
inline DoublePair& operator*= (DoublePair& a, DoublePair b) noexcept { return a = a * b; }
inline BitsPair operator> (DoublePair a, DoublePair b) noexcept { return _mm_castpd_si128 (_mm_cmpgt_pd (a.v, b.v)); }

// Two 64-bit integers or masks (wrapping arithmetic; shifts are logical).
inline BitsPair operator+ (BitsPair a, BitsPair b) noexcept { return _mm_add_epi64 (a.v, b.v); }
inline BitsPair operator- (BitsPair a, BitsPair b) noexcept { return _mm_sub_epi64 (a.v, b.v); }
inline BitsPair operator& (BitsPair a, BitsPair b) noexcept { return _mm_and_si128 (a.v, b.v); }
inline BitsPair operator| (BitsPair a, BitsPair b) noexcept { return _mm_or_si128 (a.v, b.v); }
inline BitsPair operator^ (BitsPair a, BitsPair b) noexcept { return _mm_xor_si128 (a.v, b.v); }
inline BitsPair operator~(BitsPair a) noexcept { return _mm_xor_si128 (a.v, _mm_set1_epi32 (-1)); }
inline BitsPair operator+ (BitsPair a, uint64_t b) noexcept { return a + BitsPair::splat (b); }
inline BitsPair operator& (BitsPair a, uint64_t b) noexcept { return a & BitsPair::splat (b); }
inline BitsPair operator| (BitsPair a, uint64_t b) noexcept { return a | BitsPair::splat (b); }
inline BitsPair operator<< (BitsPair a, int bits) noexcept { return _mm_slli_epi64 (a.v, bits); }
inline BitsPair operator>> (BitsPair a, int bits) noexcept { return _mm_srli_epi64 (a.v, bits); }

// Lane by lane: mask ? a : b, for masks from comparisons.
inline FloatQuad selectQuad (MaskQuad mask, FloatQuad a, FloatQuad b) noexcept
{
    const __m128 m = _mm_castsi128_ps (mask.v);
    return _mm_or_ps (_mm_and_ps (m, a.v), _mm_andnot_ps (m, b.v));
}

inline DoublePair selectPair (BitsPair mask, DoublePair a, DoublePair b) noexcept
{
    const __m128d m = _mm_castsi128_pd (mask.v);
    return _mm_or_pd (_mm_and_pd (m, a.v), _mm_andnot_pd (m, b.v));
}

// Lane by lane a < b ? a : b and a > b ? a : b, as the instructions have them: b where either
// is NaN.
inline FloatQuad minLanes (FloatQuad a, FloatQuad b) noexcept { return _mm_min_ps (a.v, b.v); }
inline FloatQuad maxLanes (FloatQuad a, FloatQuad b) noexcept { return _mm_max_ps (a.v, b.v); }
inline DoublePair minLanes (DoublePair a, DoublePair b) noexcept { return _mm_min_pd (a.v, b.v); }

// One bit per lane, set where the lane's mask is.
inline int laneBits (MaskQuad m) noexcept { return _mm_movemask_ps (_mm_castsi128_ps (m.v)); }

// The same bits read as the other type.
inline MaskQuad bitsOf (FloatQuad q) noexcept { return _mm_castps_si128 (q.v); }
inline FloatQuad floatsOf (MaskQuad m) noexcept { return _mm_castsi128_ps (m.v); }
inline BitsPair bitsOf (DoublePair p) noexcept { return _mm_castpd_si128 (p.v); }
inline DoublePair doublesOf (BitsPair b) noexcept { return _mm_castsi128_pd (b.v); }

// Conversions of values. Float to integer truncates toward zero, as a cast does.
inline FloatQuad toFloats (MaskQuad m) noexcept { return _mm_cvtepi32_ps (m.v); }
inline MaskQuad truncatedToInts (FloatQuad q) noexcept { return _mm_cvttps_epi32 (q.v); }
// Lanes 0 and 1, or 2 and 3, as doubles (exact).
inline DoublePair lowLanes (FloatQuad q) noexcept { return _mm_cvtps_pd (q.v); }
inline DoublePair highLanes (FloatQuad q) noexcept { return _mm_cvtps_pd (_mm_movehl_ps (q.v, q.v)); }
// Each lane rounded once to float: low in lanes 0 and 1, high in 2 and 3; with one pair only,
// lanes 2 and 3 are 0.
inline FloatQuad joinLanes (DoublePair low, DoublePair high) noexcept
{
    return _mm_movelh_ps (_mm_cvtpd_ps (low.v), _mm_cvtpd_ps (high.v));
}
inline FloatQuad joinLanes (DoublePair low) noexcept { return _mm_cvtpd_ps (low.v); }

// Shuffles of four floats. shuffled takes the lanes of one quad in the order given:
// shuffled<2, 3, 0, 1> (q) is {q2, q3, q0, q1}.
template <int I0, int I1, int I2, int I3>
inline FloatQuad shuffled (FloatQuad q) noexcept
{
    static_assert (I0 >= 0 && I0 < 4 && I1 >= 0 && I1 < 4 && I2 >= 0 && I2 < 4 && I3 >= 0 && I3 < 4);
    return _mm_shuffle_ps (q.v, q.v, I0 | (I1 << 2) | (I2 << 4) | (I3 << 6));
}

// {a0, b0, a1, b1} and {a2, b2, a3, b3}.
inline FloatQuad interleavedLow (FloatQuad a, FloatQuad b) noexcept { return _mm_unpacklo_ps (a.v, b.v); }
inline FloatQuad interleavedHigh (FloatQuad a, FloatQuad b) noexcept { return _mm_unpackhi_ps (a.v, b.v); }
// {a0, a1, b0, b1} and {a2, a3, b2, b3}.
inline FloatQuad lowHalves (FloatQuad a, FloatQuad b) noexcept { return _mm_movelh_ps (a.v, b.v); }
inline FloatQuad highHalves (FloatQuad a, FloatQuad b) noexcept { return _mm_movehl_ps (b.v, a.v); }
} // namespace morvane
