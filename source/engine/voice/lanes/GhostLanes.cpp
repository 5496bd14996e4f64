/*
 * Produces the ghost-piano layer of up to four voices, one voice per lane. load points each lane
 * at a voice's GhostPiano and takes its noise depth. render pulls each voice's next precomputed
 * sample, scales it by a per-voice noise and adds the thump of a note's start. All running state
 * stays inside the voices, so nothing has to be written back afterwards.
 */
#include "engine/voice/lanes/GhostLanes.h"

#include <cmath>

namespace morvane::lanes
{
void GhostLanes::load (Voice* const* voices, int count) noexcept
{
    numVoices = count;
    for (int l = 0; l < numLanes; ++l)
    {
        // Lanes past count point at voice 0's ghost, but render steps only the first numVoices
        // lanes, so no ghost is advanced twice.
        GhostPiano& ghost = voices[l < count ? l : 0]->ghost;
        ghosts[l] = &ghost;
        noiseDepth.setLane (l, ghost.noiseDepth);
    }
}

void GhostLanes::render (const ParameterSnapshot&, Xorshift32* voiceRng, FloatQuad& left, FloatQuad& right) noexcept
{
    alignas (16) float bankL[numLanes] = {};
    alignas (16) float bankR[numLanes] = {};
    alignas (16) float grit[numLanes] = {};
    for (int l = 0; l < numVoices; ++l)
    {
        GhostPiano& ghost = *ghosts[l];
        if (ghost.aheadLeftToUse == 0)
            ghost.computeAhead();
        // n counts the ahead samples already used: with aheadLeftToUse equal to aheadLength it
        // reads index 0, with 1 left it reads the last index.
        const int32_t n = GhostPiano::aheadLength - ghost.aheadLeftToUse;
        --ghost.aheadLeftToUse;
        bankL[l] = ghost.aheadLeft[n];
        bankR[l] = ghost.aheadRight[n];
        grit[l] = voiceRng[l].nextBipolar();
    }
    FloatQuad gL = loadQuad (bankL);
    FloatQuad gR = loadQuad (bankR);
    const FloatQuad g = loadQuad (grit);
    // Each lane becomes sample × (1 + grit × depth); lanes without a voice hold 0 in bank and grit
    // and so stay 0.
    gL += g * noiseDepth * gL;
    gR += g * noiseDepth * gR;

    alignas (16) float thumpL[numLanes], thumpR[numLanes];
    bool thumped = false;
    for (int l = 0; l < numVoices; ++l)
    {
        GhostPiano& ghost = *ghosts[l];
        if (ghost.thumpTime < 0.05f * ghost.sampleRate)
        {
            // The quads are copied out only once some voice is in its thump, so the usual case
            // never leaves quad form.
            if (!thumped)
            {
                storeQuad (thumpL, gL);
                storeQuad (thumpR, gR);
                thumped = true;
            }
            const float noise = ghost.thumpFilter.tick (voiceRng[l].nextBipolar()).band;
            // The thump runs for a note's first 50 ms with a 6 ms time constant: at 48 kHz this is
            // exp(-t/288), down to about e^-8.3 at the 2400-sample cutoff.
            const float env = std::exp (-ghost.thumpTime / (0.006f * ghost.sampleRate));
            ghost.thumpTime += 1.0f;
            const float thump = env * noise * ghost.thumpGain;
            thumpL[l] += thump;
            thumpR[l] += thump;
        }
    }
    if (thumped)
    {
        gL = loadQuad (thumpL);
        gR = loadQuad (thumpR);
    }
    left = 0.75f * gL;
    right = 0.75f * gR;
}
} // namespace morvane::lanes
