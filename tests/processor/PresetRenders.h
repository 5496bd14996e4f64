#pragma once

// The factory presets' reference renders: each preset played through the processor, as a host
// would, with the voice sequence of the engine cases and a sting.

#include "support/ReferenceData.h"

#include <ostream>
#include <string>
#include <vector>

namespace morvane::reference
{
struct PresetCase
{
    int index;        // factory program number
    std::string name; // "preset_NN_" and the preset's name in letters and digits
};

// Test failures name the case instead of dumping its bytes.
inline void PrintTo (const PresetCase& c, std::ostream* os) { *os << c.name; }

std::vector<PresetCase> presetCases();

// A fresh processor on the preset, prepared at 48 kHz, rendered in 512-sample blocks.
Render renderFactoryPreset (int index);

std::string presetReferencePath (const std::string& directory, const PresetCase& c);
} // namespace morvane::reference
