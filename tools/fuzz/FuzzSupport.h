#pragma once

#include "processor/MorvaneProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace morvane_fuzz
{
// JUCE, and HOME at a private folder so that no input ever reaches the real preset folders. Never destroyed:
// JUCE's own statics go before it at exit. The folder (under TMPDIR, else /dev/shm, where the preset
// writes' fsync costs nothing) is removed when the process exits normally.
struct Environment
{
    Environment()
    {
        const char* tmp = std::getenv ("TMPDIR");
        std::string pattern = tmp != nullptr ? tmp : std::filesystem::is_directory ("/dev/shm") ? "/dev/shm" : "/tmp";
        pattern += "/morvane-fuzz-XXXXXX";
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        folder() = pattern;
        setenv ("HOME", pattern.c_str(), 1);
        std::atexit ([] { std::filesystem::remove_all (folder()); });
    }

    static std::string& folder()
    {
        static std::string path;
        return path;
    }

    juce::ScopedJuceInitialiser_GUI juce;
};

inline Environment& environment()
{
    static auto* instance = new Environment();
    return *instance;
}

[[noreturn]] inline void fail (const char* what)
{
    std::fprintf (stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline std::vector<float> normalisedValues (MorvaneProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());
    return values;
}

// Names the first parameter that differs, for the report. A value may move by a rounding step when it is
// written as text and read back through a skewed range, so only more than that counts.
inline void expectValues (MorvaneProcessor& actual, const std::vector<float>& expected, const char* what)
{
    const auto& a = actual.getParameters();
    if (static_cast<size_t> (a.size()) != expected.size())
        fail (what);
    for (int i = 0; i < a.size(); ++i)
    {
        const auto e = expected[static_cast<size_t> (i)];
        if (std::abs (a[i]->getValue() - e) > 1.0e-6f)
        {
            std::fprintf (stderr, "%s: %s is %.9g, expected %.9g\n", what, a[i]->getName (64).toRawUTF8(),
                          static_cast<double> (a[i]->getValue()), static_cast<double> (e));
            fail (what);
        }
    }
}

// Whatever came in, every parameter holds a legal value: finite, inside its range, on a step where it has steps.
inline void expectLegalParameters (MorvaneProcessor& processor)
{
    for (auto* base : processor.getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (base);
        if (p == nullptr)
            fail ("a parameter that is not ranged");
        const auto value = p->getValue();
        if (!std::isfinite (value) || value < 0.0f || value > 1.0f)
            fail ("normalised value outside 0 to 1");
        const auto plain = p->convertFrom0to1 (value);
        const auto& range = p->getNormalisableRange();
        if (!std::isfinite (plain) || plain < range.start || plain > range.end)
            fail ("value outside its range");
        if (range.interval > 0.0f && std::abs (plain - range.snapToLegalValue (plain)) > 1.0e-4f)
            fail ("a stepped value between its steps");
    }
}

inline juce::MemoryBlock stateOf (MorvaneProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace morvane_fuzz
