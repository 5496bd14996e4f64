#pragma once

// The one place where the engine and its tools say something that standard C++ cannot: each
// piece keyed on the compiler, with a form for GCC and Clang (also MinGW's) and one for MSVC.
// tools/check-portable-source.sh keeps every other file of source/ free of such spellings.

#if defined(__GNUC__) || defined(__clang__)
#define MORVANE_NOINLINE __attribute__ ((noinline))
#elif defined(_MSC_VER)
#define MORVANE_NOINLINE __declspec(noinline)
#else
#define MORVANE_NOINLINE
#endif

namespace morvane
{
// The same object, reached through a pointer whose value the optimiser cannot know. For tables of
// constants that the arithmetic should read as memory operands: seen through, GCC rebuilds each
// constant in a register at every use instead. Only the code changes, never a value.
template <typename T>
inline const T& unfolded (const T& table) noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    const T* p = &table;
    asm("" : "+r"(p));
    return *p;
#elif defined(_MSC_VER)
    // MSVC has no inline assembly on x64, and _ReadWriteBarrier only orders memory accesses: the
    // pointer's value would still be known. A volatile read is one the optimiser must make and
    // cannot predict, so it hides the value the same way.
    const T* volatile p = &table;
    return *p;
#else
    return table;
#endif
}
} // namespace morvane
