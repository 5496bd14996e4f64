#pragma once

#include <cstring>

namespace morvane
{
// Two doubles in one SSE2 register (the x86-64 baseline, so no run-time dispatch). Banks of
// resonators step two at a time with it, and sum lane by lane in a fixed order, so the result
// is the same on every machine.
using DoublePair = double __attribute__ ((vector_size (16)));

// From and to 16-byte aligned addresses only (alignas (16) arrays at even indices), so the
// loads fold into the arithmetic.
inline DoublePair loadPair (const double* from) noexcept
{
    DoublePair v;
    std::memcpy (&v, __builtin_assume_aligned (from, 16), sizeof v);
    return v;
}

inline void storePair (double* to, DoublePair v) noexcept
{
    std::memcpy (__builtin_assume_aligned (to, 16), &v, sizeof v);
}
} // namespace morvane
