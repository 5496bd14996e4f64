// Arbitrary bytes as a user preset file, loaded through the program list.

#include "FuzzSupport.h"

#include "processor/state/XmlChecks.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
struct Rig
{
    Rig()
    {
        if (!MorvaneProcessor::userPresetFolder().createDirectory() || !file.replaceWithText ("<MORVANE/>"))
            morvane_fuzz::fail ("cannot write the preset file");
        processor = std::make_unique<MorvaneProcessor>();
        if (processor->getProgramName (fuzzProgram) != "Fuzz")
            morvane_fuzz::fail ("the preset file is not listed");
    }

    static constexpr int fuzzProgram = 23;
    morvane_fuzz::Environment& environment = morvane_fuzz::environment(); // first: it sets HOME
    const juce::File file = MorvaneProcessor::userPresetFile ("Fuzz");
    std::unique_ptr<MorvaneProcessor> processor;
};

// Never destroyed, like the environment it stands on.
Rig& rig()
{
    static auto* instance = new Rig();
    return *instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    rig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace morvane_fuzz;
    auto& r = rig();
    auto& processor = *r.processor;

    // Written in place: replaceWithData would delete the file for an empty input.
    {
        juce::FileOutputStream out (r.file);
        if (!out.openedOk() || !out.setPosition (0) || out.truncate().failed() || !out.write (data, size))
            fail ("cannot write the preset file");
    }

    processor.setCurrentProgram (0);
    processor.setCurrentProgram (Rig::fuzzProgram);
    expectLegalParameters (processor);

    // The file's text read back as the program list reads it: the fuzzer's buffer has no terminator, and JUCE
    // reads one byte past a buffer that holds only a byte-order mark.
    const auto parses = morvane::parseOutsideXml (r.file.loadFileAsString()) != nullptr;
    if (parses != (processor.getCurrentProgram() == Rig::fuzzProgram))
        fail ("a preset file loaded that does not parse, or one that parses did not load");

    // What was loaded, saved as a preset of its own, loads back to the same values.
    const auto loaded = normalisedValues (processor);
    if (!processor.saveUserPreset ("Fuzz Copy"))
        fail ("cannot save a preset");
    processor.setCurrentProgram (0);
    processor.setCurrentProgram (Rig::fuzzProgram + 1);
    if (processor.getProgramName (processor.getCurrentProgram()) != "Fuzz Copy")
        fail ("the saved preset is not where it should be");
    expectValues (processor, loaded, "a saved preset loads other values");
    return 0;
}
