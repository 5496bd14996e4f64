#pragma once

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace morvane::support
{
// Denormals off while it lives, as the audio callback has them; decaying loops would otherwise crawl in the
// tests and the benchmarks.
struct NoDenormals
{
#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
    unsigned int saved = _mm_getcsr();
    NoDenormals() { _mm_setcsr (saved | 0x8040u); }
    ~NoDenormals() { _mm_setcsr (saved); }
#endif
};
} // namespace morvane::support
