// The heartbeats of up to four voices run a block ahead in lanes, saturated four at a time,
// against each voice's heartbeat rendered alone: the same samples to the bit, through beats,
// stumbles, cut-off dubs and restarts, as the rate and the panic move between render calls.

#include "engine/voice/lanes/HeartLanes.h"
#include "LaneSourceDrive.h"

using namespace morvane;
using namespace morvane::lanetest;

namespace
{
ParameterSnapshot calm()
{
    ParameterSnapshot p;
    p.heartLevel = 0.5f;
    p.heartRate = 70.0f;
    p.heartPanic = 0.0f;
    return p;
}

ParameterSnapshot panicking()
{
    ParameterSnapshot p;
    p.heartLevel = 0.5f;
    p.heartRate = 150.0f;
    p.heartPanic = 1.0f;
    return p;
}

// Rate and panic move every call: beats come early and are skipped.
void racing (ParameterSnapshot& p, int call)
{
    p.heartRate = 60.0f + static_cast<float> ((call * 37) % 120);
    p.heartPanic = static_cast<float> (call % 4) / 3.0f;
}

void holding (ParameterSnapshot&, int) {}
} // namespace

TEST (HeartLanes, EachLaneIsItsVoiceAlone)
{
    struct HeartCase
    {
        LaneCase c;
        void (*vary) (ParameterSnapshot&, int);
    };
    const HeartCase cases[] = {
        {{"calm", 1, 48000.0f, calm, 1.2f}, holding},        {{"calm", 4, 44100.0f, calm, 1.2f}, holding},
        {{"panic", 2, 192000.0f, panicking, 0.6f}, holding}, {{"panic", 3, 48000.0f, panicking, 1.5f}, holding},
        {{"racing", 4, 48000.0f, calm, 2.0f}, racing},       {{"racing", 3, 192000.0f, panicking, 0.6f}, racing},
        {{"racing", 2, 44100.0f, panicking, 1.5f}, racing},
    };
    for (const auto& hc : cases)
        expectEachVoiceAlone<lanes::HeartLanes> (
            hc.c, [] (Voice&, const ParameterSnapshot&, int) {},
            [] (Voice& v, const ParameterSnapshot& p, float& l, float& r)
            { v.heart.render (p.heartRate, p.heartPanic, l, r); },
            hc.vary);
}
