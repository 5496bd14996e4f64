#include "engine/SynthEngine.h"

#include "engine/blocks/TempoDelay.h"

#include <algorithm>
#include <memory>

namespace morvane
{
namespace
{
    constexpr uint32_t stingSeeds[SynthEngine::numStings] = {777u, 105506u, 210235u, 314964u};
} // namespace

void SynthEngine::prepare (double sampleRate, int samplesPerBlock)
{
    // Every state a new engine starts with (filter and smoother states, lines, generators,
    // phases, counters), so a prepare while notes sound leaves no thump or tail. The fresh engine
    // is built on the heap: it is too large for some hosts' thread stacks.
    const auto snapshot = params;
    *this = std::move (*std::make_unique<SynthEngine>());
    params = snapshot;
    if (!isUsableSampleRate (sampleRate))
        return;

    const auto sr = static_cast<float> (sampleRate);

    params.sampleRate = sr;

    for (int i = 0; i < numVoices; ++i)
        voices[i].prepare (sr, i);

    for (int k = 0; k < numStings; ++k)
    {
        stings[k].sampleRate = sr;
        stings[k].rng.seed (stingSeeds[k]);
    }

    const auto blockSize = static_cast<size_t> (std::max (samplesPerBlock, 0));
    scratchLeft.assign (blockSize, 0.0f);
    scratchRight.assign (blockSize, 0.0f);

    delayReverb.prepare (sr);

    const auto echoLength = tempoDelayLineTarget (sr);
    delayLeft.allocate (echoLength);
    delayRight.allocate (echoLength);
    const auto wobbleLength = static_cast<int32_t> (0.05f * sr);
    wobbleLineLeft.allocate (wobbleLength);
    wobbleLineRight.allocate (wobbleLength);

    delayToneLeft.coefficient = OnePole::coefficientFor (3500.0f, sr);
    delayToneRight.coefficient = OnePole::coefficientFor (3500.0f, sr);
    crushLowLeft.coefficient = OnePole::coefficientFor (120.0f, sr);
    crushLowRight.coefficient = OnePole::coefficientFor (120.0f, sr);
    distortionLeft.prepare (sr, 91u);
    distortionRight.prepare (sr, 913u);
    gateSmoother.coefficient = OnePole::coefficientFor (60.0f, sr);
    dcBlockLeft.coefficient = OnePole::coefficientFor (12.0f, sr);
    dcBlockRight.coefficient = OnePole::coefficientFor (12.0f, sr);

    // The lines are zero now; the states are checked when the chain settles.
    longestMasterLine = 0;
    for (const DelayLine* line :
         {&delayLeft, &delayRight, &wobbleLineLeft, &wobbleLineRight, &delayReverb.inputLeft, &delayReverb.inputRight})
        longestMasterLine = std::max (longestMasterLine, int64_t{line->mask} + 1);
    for (const auto& line : delayReverb.lines)
        longestMasterLine = std::max (longestMasterLine, int64_t{line.mask} + 1);
    quietRun = longestMasterLine;
}
} // namespace morvane
