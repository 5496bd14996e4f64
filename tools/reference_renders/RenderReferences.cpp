// Writes the reference renders that the engine and processor tests compare against. Run it
// only when the sound is meant to change, and say why in the commit that stores the result.
//
//   morvane_render_references [engine-directory [preset-directory]]
//
// Without arguments it writes into tests/engine/reference and tests/processor/reference of the
// source tree it was built from.

#include "engine/ReferenceCases.h"
#include "processor/PresetRenders.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <string>

namespace
{
bool store (const std::string& path, const morvane::reference::Render& render, size_t& bytes)
{
    if (!morvane::reference::writeRender (path, render))
    {
        std::fprintf (stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    bytes += 12 + render.frames.size() * sizeof (float);
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    using namespace morvane::reference;
    juce::ScopedJuceInitialiser_GUI juce; // the processor's parameters expect it

    const std::string engineDirectory = argc > 1 ? argv[1] : MORVANE_ENGINE_REFERENCE_DIR;
    const std::string presetDirectory = argc > 2 ? argv[2] : MORVANE_PRESET_REFERENCE_DIR;

    size_t files = 0, bytes = 0;
    for (const auto& c : engineCases())
    {
        if (!store (engineReferencePath (engineDirectory, c), renderEngineCase (c), bytes))
            return 1;
        ++files;
    }
    for (const auto& c : presetCases())
    {
        if (!store (presetReferencePath (presetDirectory, c), renderFactoryPreset (c.index), bytes))
            return 1;
        ++files;
    }
    std::printf ("%zu reference renders, %zu bytes, in %s and %s\n", files, bytes, engineDirectory.c_str(),
                 presetDirectory.c_str());
    return 0;
}
