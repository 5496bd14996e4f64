#pragma once

#include <vector>

namespace morvane
{
struct FactoryPresetValue
{
    const char* id;
    float value; // in parameter units; a choice parameter's index
};

struct FactoryPreset
{
    const char* name;
    std::vector<FactoryPresetValue> values; // applied in this order, on top of the defaults
};

// The one shared table, built on first use and never changed afterwards.
const std::vector<FactoryPreset>& factoryPresets();

// Every factory count comes from here, so the table alone decides the program numbering.
int getNumFactoryPresets();
} // namespace morvane
