#pragma once

#include <vector>

// What a host must see of the instrument's own parameters, in order: the parameter table's names and units.
struct ExpectedParameter
{
    const char* name;
    const char* unit;
};

const std::vector<ExpectedParameter>& expectedParameters();

// A parameter's text at a normalised value, as the host asks for it; the index counts from 0 in host order.
struct ExpectedText
{
    int index;
    float normalised;
    const char* text;
};

const std::vector<ExpectedText>& expectedTexts();
