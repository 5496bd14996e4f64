#pragma once

#include "engine/blocks/EngineMath.h"
#include "engine/blocks/LaneMath.h"
#include "engine/blocks/RandomWalk.h"
#include "engine/blocks/Xorshift32.h"
#include "engine/voice/lanes/LaneCount.h"

namespace morvane::lanes
{
// A voice's walks in the order they sit here: the five drone walks, the pitch walk, the two air
// walks.
constexpr int numWalks = 8;
constexpr int pitchWalk = 5;
constexpr int airWalk = 6;

struct WalkLanes
{
    FloatQuad previous[numWalks];
    FloatQuad next[numWalks];
    FloatQuad phase[numWalks];
    FloatQuad increment[numWalks];

    void setLane (int lane, const RandomWalk& walk, int w) noexcept
    {
        previous[w].setLane (lane, walk.previous);
        next[w].setLane (lane, walk.next);
        phase[w].setLane (lane, walk.phase);
        increment[w].setLane (lane, walk.increment);
    }

    void storeLane (int lane, RandomWalk& walk, int w) const noexcept
    {
        walk.previous = previous[w][lane];
        walk.next = next[w][lane];
        walk.phase = phase[w][lane];
    }

    // RandomWalk::holdsFor on every walk from first to last, one bit a lane.
    int holdingLanes (int first, int last, int numSamples) const noexcept
    {
        const FloatQuad steps = splatQuad (static_cast<float> (numSamples));
        MaskQuad holds = MaskQuad::splat (-1);
        for (int w = first; w <= last; ++w)
            holds &= (next[w] == previous[w]) & (phase[w] + steps * increment[w] < 0.999f);
        return laneBits (holds);
    }

    // A segment can end in the next numSamples steps only for a walk that comes near its end.
    bool segmentsMayEnd (int numSamples) const noexcept
    {
        const FloatQuad steps = splatQuad (static_cast<float> (numSamples));
        int near = 0;
        for (int w = 0; w < numWalks; ++w)
            near |= laneBits (phase[w] + steps * increment[w] >= 0.999f);
        return near != 0;
    }
};

// RandomWalk::step's phase step on every walk. Returns the lanes in which a pitch or drone walk
// ends a segment (bits 0-3) and those in which an air walk does (bits 4-7); the segment ends
// themselves are endSegmentsIn's.
inline int stepWalks (WalkLanes& w, bool segmentsMayEnd) noexcept
{
    for (int k = 0; k < numWalks; ++k)
        w.phase[k] = w.phase[k] + w.increment[k];
    if (!segmentsMayEnd)
        return 0;
    MaskQuad tuningEnds = w.phase[0] >= 1.0f;
    for (int k = 1; k <= pitchWalk; ++k)
        tuningEnds = tuningEnds | (w.phase[k] >= 1.0f);
    const MaskQuad airEnds = (w.phase[airWalk] >= 1.0f) | (w.phase[airWalk + 1] >= 1.0f);
    return laneBits (tuningEnds) | (laneBits (airEnds) << 4);
}

// RandomWalk::step's segment end for one lane of the walks from first to last (their phases
// already stepped), each drawing its next target from the voice's generator in turn.
inline void endSegmentsIn (WalkLanes& w, int lane, const int* walks, int numWalksToEnd, Xorshift32& rng) noexcept
{
    for (int i = 0; i < numWalksToEnd; ++i)
    {
        const int k = walks[i];
        const float phase = w.phase[k][lane];
        if (phase >= 1.0f)
        {
            w.previous[k].setLane (lane, w.next[k][lane]);
            w.phase[k].setLane (lane, phase - 1.0f);
            w.next[k].setLane (lane, rng.nextBipolar());
        }
    }
}

// The pitch walk's segment end first, then the drone walks'.
constexpr int tuningWalkOrder[] = {pitchWalk, 0, 1, 2, 3, 4};
constexpr int airWalkOrder[] = {airWalk, airWalk + 1};

// RandomWalk::value of walks first to last.
inline void walkValues (const WalkLanes& w, int first, int last, FloatQuad* values) noexcept
{
    for (int k = first; k <= last; ++k)
    {
        const FloatQuad glide = 0.5f - 0.5f * cosFloatQuad (pi * w.phase[k]);
        values[k] = w.previous[k] + (w.next[k] - w.previous[k]) * glide;
    }
}
} // namespace morvane::lanes
