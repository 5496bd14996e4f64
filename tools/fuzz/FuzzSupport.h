#pragma once

#include "processor/MorvaneProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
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

// With MORVANE_FUZZ_CHECK_RESET=FILE, what a reused processor does with an input is checked against what a new
// one does with it, and each input is written to FILE before the next one runs, so that a failure that needs
// the input before it can be repeated by running the two (FILE first). Slow: for showing that the reuse hides
// nothing, not for fuzzing.
inline const char* reuseCheckFile() { return std::getenv ("MORVANE_FUZZ_CHECK_RESET"); }

inline bool checkingReuse()
{
    static const bool checking = reuseCheckFile() != nullptr;
    return checking;
}

// Called first for every input.
inline void startInput (const uint8_t* data, size_t size)
{
    if (!checkingReuse())
        return;
    static std::vector<uint8_t> previous;
    if (!juce::File (reuseCheckFile()).replaceWithData (previous.data(), previous.size()))
        fail ("cannot write the input before");
    previous.assign (data, data + size);
}

// Moves every parameter away from its value and back. JUCE's parameter state remembers whether a parameter has
// been set at all and which values it has yet to write into the tree, and both decide what it saves after an
// accepted state gives a value in other words (or none); a new processor has set some parameters and not
// others. After this, every parameter has been set and has its value to write, however it got there.
inline void touchEveryParameter (MorvaneProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        parameter->setValueNotifyingHost (value < 0.5f ? 1.0f : 0.0f);
        parameter->setValueNotifyingHost (value);
    }
}

// A processor built once and put back, after an input that changed it, into one known state: its tree as
// built (an accepted state replaces the tree with one of the input's own, which may carry anything), the new
// processor's values (a program change leaves the gate steps alone) and program, and every parameter touched. Set
// directly, without a round trip through XML. Put back within the input's own run, so that libFuzzer does not take the
// input's tree, still held, for a leak. With MORVANE_FUZZ_CHECK_RESET set, every reset is also checked against the
// saved state, list of programs and effect character the processor had when built.
class ReusedProcessor
{
public:
    ReusedProcessor() : tree (processor.parameters.state), values (normalisedValues (processor))
    {
        if (checkingReuse())
        {
            fresh = stateOf (processor);
            for (int i = 0; i < processor.getNumPrograms(); ++i)
                programNames.add (processor.getProgramName (i));
        }
        reset();
    }

    MorvaneProcessor& get() noexcept { return processor; }

    void reset()
    {
        if (processor.parameters.state != tree)
            processor.parameters.replaceState (tree);
        if (processor.getCurrentProgram() != 0)
            processor.setCurrentProgram (0);
        const auto& parameters = processor.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            if (parameters[i]->getValue() != values[static_cast<size_t> (i)])
                parameters[i]->setValueNotifyingHost (values[static_cast<size_t> (i)]);
        if (checkingReuse())
            expectReset();
        touchEveryParameter (processor);
    }

    // The same step on a new processor, its parameters touched as here, leaves it with the same saved state and
    // program as this one. Saving writes every value into the tree, so where the input changed nothing, and no
    // reset follows, the parameters are touched again.
    template <typename Step>
    void expectSameAsNew (Step&& step, const char* what)
    {
        if (!checkingReuse())
            return;
        MorvaneProcessor fresh;
        touchEveryParameter (fresh);
        step (fresh);
        const auto expected = stateOf (fresh);
        const auto actual = stateOf (processor);
        if (expected != actual || fresh.getCurrentProgram() != processor.getCurrentProgram())
        {
            std::fprintf (stderr, "new processor: program %d\n%s\nreused processor: program %d\n%s\n",
                          fresh.getCurrentProgram(), expected.toString().toRawUTF8() + 8, processor.getCurrentProgram(),
                          actual.toString().toRawUTF8() + 8);
            fail (what);
        }
        if (isUnchanged())
            touchEveryParameter (processor);
    }

    // Still in the known state, as far as an input can change it: the same tree, every value and the program.
    // An input that left all of it alone needs no round trip of its own (the known state's is checked once,
    // when the target starts) and no reset.
    bool isUnchanged()
    {
        if (processor.parameters.state != tree || processor.getCurrentProgram() != 0)
            return false;
        const auto& parameters = processor.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            if (parameters[i]->getValue() != values[static_cast<size_t> (i)])
                return false;
        return true;
    }

private:
    void expectReset()
    {
        if (stateOf (processor) != fresh)
            fail ("a reset processor saves another state than a new one");
        bool samePrograms = processor.getNumPrograms() == programNames.size();
        for (int i = 0; samePrograms && i < programNames.size(); ++i)
            samePrograms = processor.getProgramName (i) == programNames[i];
        if (!samePrograms)
            fail ("a reset processor lists other programs");
        if (processor.inspect().lastFxCharacter != -1)
            fail ("a reset processor keeps an effect character");
    }

    MorvaneProcessor processor;
    const juce::ValueTree tree;
    const std::vector<float> values;
    juce::MemoryBlock fresh;
    juce::StringArray programNames;
};
} // namespace morvane_fuzz
