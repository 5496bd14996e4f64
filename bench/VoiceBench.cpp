// Cost of the voice core (drone, sub, metal, air and ghost piano) at 48 kHz, rendered in
// 512-sample blocks like a host would. The counter "rt_fraction" is CPU time divided by the
// audio time rendered: the share of one core the voices take in real time.

#include "VoiceRendering.h"

namespace
{
morvane::ParameterSnapshot coreOnly()
{
    morvane::ParameterSnapshot p; // drone, metal and air at their defaults
    p.ghostLevel = 0.5f;
    p.attack = 0.01f;
    return p;
}

void renderCore (benchmark::State& state)
{
    benchsupport::renderVoices (state, coreOnly(), static_cast<int> (state.range (0)));
}
} // namespace

BENCHMARK (renderCore)->Arg (1)->Arg (8)->Unit (benchmark::kMillisecond)->MinTime (2.0);
