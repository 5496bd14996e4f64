// Arbitrary bytes as a user preset file, loaded through the program list.

#include "FuzzSupport.h"

#include "processor/state/XmlChecks.h"

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int fuzzProgram = 23;
constexpr int copyProgram = fuzzProgram + 1;

// What was loaded, saved as a preset of its own, loads back to the same values.
void expectSavedCopyLoads (morvane_fuzz::ReusedProcessor& reused)
{
    using namespace morvane_fuzz;
    auto& processor = reused.get();
    const auto loaded = normalisedValues (processor);
    if (!processor.saveUserPreset ("Fuzz Copy"))
        fail ("cannot save a preset");
    processor.setCurrentProgram (0);
    processor.setCurrentProgram (copyProgram);
    reused.expectSameAsNew ([] (MorvaneProcessor& p) { p.setCurrentProgram (copyProgram); },
                            "a reused processor loads a saved preset otherwise than a new one");
    if (processor.getProgramName (processor.getCurrentProgram()) != "Fuzz Copy")
        fail ("the saved preset is not where it should be");
    expectValues (processor, loaded, "a saved preset loads other values");
}

// Both preset files exist before the processor is built, so that its list of programs never changes: the
// input goes to the first, the saved copy of what it loaded to the second. A new processor's copy is checked
// here, once, for every input that leaves the processor as it was.
struct Rig
{
    Rig()
    {
        if (!MorvaneProcessor::userPresetFolder().createDirectory() || !file.replaceWithText ("<MORVANE/>") ||
            !MorvaneProcessor::userPresetFile ("Fuzz Copy").replaceWithText ("<MORVANE/>"))
            morvane_fuzz::fail ("cannot write the preset files");
        processor = std::make_unique<morvane_fuzz::ReusedProcessor>();
        auto& p = processor->get();
        if (p.getProgramName (fuzzProgram) != "Fuzz" || p.getProgramName (copyProgram) != "Fuzz Copy")
            morvane_fuzz::fail ("the preset files are not listed");
        expectSavedCopyLoads (*processor);
        processor->reset();
    }

    morvane_fuzz::Environment& environment = morvane_fuzz::environment(); // first: it sets HOME
    const juce::File file = MorvaneProcessor::userPresetFile ("Fuzz");
    const std::string path = file.getFullPathName().toStdString();
    std::unique_ptr<morvane_fuzz::ReusedProcessor> processor;
};

// Never destroyed, like the environment it stands on.
Rig& rig()
{
    static auto* instance = new Rig();
    return *instance;
}

// Written in place: an empty input still leaves a file to load.
void writeFile (const std::string& path, const uint8_t* data, size_t size)
{
    const int fd = ::open (path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = fd >= 0;
    for (size_t done = 0; ok && done < size;)
    {
        const auto written = ::write (fd, data + done, size - done);
        ok = written > 0;
        done += ok ? static_cast<size_t> (written) : 0;
    }
    if (fd < 0 || ::close (fd) != 0 || !ok)
        morvane_fuzz::fail ("cannot write the preset file");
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
    morvane_fuzz::startInput (data, size);
    auto& r = rig();
    writeFile (r.path, data, size);

    auto& processor = r.processor->get();
    processor.setCurrentProgram (fuzzProgram);
    r.processor->expectSameAsNew ([] (MorvaneProcessor& p) { p.setCurrentProgram (fuzzProgram); },
                                  "a reused processor loads a preset otherwise than a new one");
    expectLegalParameters (processor);

    // The file's text as a file reads back: the fuzzer's buffer has no terminator, and JUCE reads one byte past
    // a buffer that holds only a byte-order mark.
    juce::MemoryBlock text (data, size);
    text.append ("", 1);
    const auto parses = morvane::parseOutsideXml (
                            juce::String::createStringFromData (text.getData(), static_cast<int> (size))) != nullptr;
    if (parses != (processor.getCurrentProgram() == fuzzProgram))
        fail ("a preset file loaded that does not parse, or one that parses did not load");

    if (!r.processor->isUnchanged())
    {
        expectSavedCopyLoads (*r.processor);
        r.processor->reset();
    }
    return 0;
}
