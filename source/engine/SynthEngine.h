#pragma once

namespace morvane
{
// All sound-making state of one instance.
struct SynthEngine
{
    SynthEngine();
};
} // namespace morvane
