#pragma once

// A layered source of a group of voices in lanes against each voice's own source alone, driven
// as the group drives it: a render call loads the lanes, updates every 16 samples, renders each
// sample and stores; each voice alone updates and renders on the same samples.

#include "engine/ParameterSnapshot.h"
#include "engine/voice/Voice.h"
#include "engine/voice/lanes/LaneCount.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace morvane::lanetest
{
struct Voices
{
    std::unique_ptr<Voice[]> voices;
    Voice* pointers[lanes::numLanes] = {};

    Voices (float rate) : voices (new Voice[lanes::numLanes])
    {
        for (int i = 0; i < lanes::numLanes; ++i)
        {
            voices[static_cast<size_t> (i)].prepare (rate, i);
            pointers[i] = &voices[static_cast<size_t> (i)];
        }
    }

    Voice& operator[] (int i) { return voices[static_cast<size_t> (i)]; }
};

struct CallResult
{
    std::string mismatch; // the first sample that differs, as text; empty where none does
    float peak = 0.0f;    // of every voice's samples alone
};

// One render call of length samples for the first numVoices voices.
template <typename Lanes, typename Update, typename Render>
CallResult renderCall (Lanes& group,
                       Voices& inLanes,
                       Voices& alone,
                       int numVoices,
                       const ParameterSnapshot& p,
                       int length,
                       Update&& update,
                       Render&& render)
{
    CallResult result;
    Xorshift32 voiceRng[lanes::numLanes];
    group.load (inLanes.pointers, numVoices);
    for (int start = 0; start < length; start += 16)
    {
        const int blockLength = std::min (16, length - start);
        group.updateBlock (p, blockLength);
        for (int v = 0; v < numVoices; ++v)
            update (alone[v], p, blockLength);
        for (int i = start; i < start + blockLength; ++i)
        {
            FloatQuad left, right;
            group.render (p, voiceRng, left, right);
            for (int v = 0; v < numVoices; ++v)
            {
                float l = 0.0f, r = 0.0f;
                render (alone[v], p, l, r);
                result.peak = std::max ({result.peak, std::abs (l), std::abs (r)});
                if (left[v] != l || right[v] != r)
                {
                    char text[160];
                    std::snprintf (text, sizeof text, "voice %d, sample %d: %.9g, %.9g in lanes, %.9g, %.9g alone", v,
                                   i, static_cast<double> (left[v]), static_cast<double> (right[v]),
                                   static_cast<double> (l), static_cast<double> (r));
                    result.mismatch = text;
                    return result;
                }
            }
        }
    }
    group.store();
    return result;
}
} // namespace morvane::lanetest
