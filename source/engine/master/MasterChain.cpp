#include "engine/master/MasterChain.h"

#include "engine/SynthEngine.h"
#include "engine/blocks/EngineMath.h"
#include "engine/blocks/FastMath.h"
#include "engine/blocks/TempoDelay.h"
#include "engine/master/LineRun.h"
#include "engine/voice/VoiceGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvane
{
namespace
{
    // Far below the last bit of 24-bit audio: a tail this quiet is cut to zero.
    constexpr float inaudible = 1.0e-9f;

    bool inaudibleState (const OnePole& filter) noexcept { return std::fabs (filter.state) < inaudible; }
} // namespace

// Zeroes the chain's lines and running states once nothing audible is left in them; false
// (and nothing changed) while something is.
bool SynthEngine::settleChain() noexcept
{
    if (quietRun < longestMasterLine)
        return false;
    const bool crushOn = params.morvane > 0.001f;
    const bool distortionOn = params.distDrive > 0.001f;
    if (distortionOn && !Distortion::passesSilence (params.distType))
        return false;
    if (crushOn && !(inaudibleState (crushLowLeft) && inaudibleState (crushLowRight)))
        return false;
    if (distortionOn &&
        !(std::fabs (distortionLeft.toneState) < inaudible && std::fabs (distortionRight.toneState) < inaudible))
        return false;
    for (const OnePole* filter : {&delayToneLeft, &delayToneRight, &dcBlockLeft, &dcBlockRight})
        if (!inaudibleState (*filter))
            return false;
    if (!delayReverb.settleBelow (inaudible))
        return false;

    // States of stages that are off stay as they are: they do not run until the stage is on.
    if (crushOn)
        crushLowLeft.state = crushLowRight.state = 0.0f;
    if (distortionOn)
        distortionLeft.toneState = distortionRight.toneState = 0.0f;
    for (OnePole* filter : {&delayToneLeft, &delayToneRight, &dcBlockLeft, &dcBlockRight})
        filter->state = 0.0f;
    for (DelayLine* line : {&delayLeft, &delayRight, &wobbleLineLeft, &wobbleLineRight})
        line->clear();
    chainSettled = true;
    return true;
}

// A settled chain stays silent on silence unless a stage that was off comes on with a state
// of its own, or the distortion changes to a character that makes sound from silence.
bool SynthEngine::settledChainPassesSilence() const noexcept
{
    if (params.morvane > 0.001f && !(crushLowLeft.state == 0.0f && crushLowRight.state == 0.0f))
        return false;
    if (params.distDrive > 0.001f && !(Distortion::passesSilence (params.distType) &&
                                       distortionLeft.toneState == 0.0f && distortionRight.toneState == 0.0f))
        return false;
    return true;
}

// Silence through a settled chain: the output stays zero, and only what moves on its own runs,
// exactly as the full chain would run it: the ring phase, the gate's position and smoother, the
// wobble walks and their draws, the dropout timing and the lines' write positions.
void SynthEngine::renderSettledChain (
    int numSamples, double position, double beatsPerSample, double stepBeats, bool wobbleOn) noexcept
{
    // One pass for all that moves, so the loop's own cost is paid once.
    const float ringIncrement = params.ringFreq / params.sampleRate;
    const float closedGate = 1.0f - params.gateDepth;
    // With the gate open throughout, the smoother rests once a step no longer moves it (it can
    // rest a hair below 1).
    OnePole probe = gateSmoother;
    const bool gateResting = closedGate == 1.0f && probe.step (1.0f) == gateSmoother.state;
    // Local copies, so the loop keeps them in registers.
    float ring = ringPhase;
    OnePole gate = gateSmoother;
    RandomWalk walkLeft = wobbleWalkLeft;
    RandomWalk walkRight = wobbleWalkRight;
    Xorshift32 random = masterRandom;
    for (int i = 0; i < numSamples; ++i)
    {
        ring += ringIncrement;
        if (ring >= 1.0f)
            ring -= 1.0f;
        if (!gateResting)
            gate.step (params.gateSteps[gateStepAt (position, stepBeats)] ? 1.0f : closedGate);
        position += beatsPerSample;
        if (wobbleOn)
        {
            walkLeft.step (random);
            walkRight.step (random);
        }
    }
    ringPhase = ring;
    gateSmoother = gate;
    wobbleWalkLeft = walkLeft;
    wobbleWalkRight = walkRight;
    masterRandom = random;
    beatPosition = position;

    if (params.distDrive > 0.001f)
    {
        distortionLeft.skipSilence (numSamples, params.distType);
        distortionRight.skipSilence (numSamples, params.distType);
    }

    for (DelayLine* line : {&delayLeft, &delayRight, &wobbleLineLeft, &wobbleLineRight})
        line->skip (numSamples);
    delayReverb.skipSilence (numSamples);
}

void SynthEngine::renderEngine (float* left, float* right, int numSamples, double bpm, double ppqAtStart) noexcept
{
    const int n = numSamples;
    const auto count = static_cast<size_t> (std::max (n, 0));
    const float w = params.wrell;
    const float sampleRate = params.sampleRate;

    std::fill (left, left + count, 0.0f);
    std::fill (right, right + count, 0.0f);
    if (!isPrepared())
        return;

    const float driftDepthCents = w * 45.0f + 3.0f;
    const float driftRateHz = w * 1.6f + 0.12f;
    const float cutoffScale = 1.0f - w * 0.45f;
    const float subBoost = w * 0.25f;
    const float airBoost = w * 0.3f;
    const float ringBase = clampUnit (params.ringMix);
    const float wobbleAmount = 1.0f - (1.0f - clampUnit (params.wobble)) * (1.0f - w * 0.35f);
    const float reverbAmount = 1.0f - (1.0f - clampUnit (params.reverbSize)) * (1.0f - w * 0.2f);

    delayReverb.setSize (reverbAmount);

    bool sounding = false;
    for (const auto& voice : voices)
        sounding = sounding || !voice.isIdle();
    renderSoundingVoices (voices, numVoices, left, right, n, params,
                          VoiceMacros{driftDepthCents, driftRateHz, cutoffScale, subBoost, airBoost});
    for (const auto& sting : stings)
        sounding = sounding || sting.active;

    // Only a range longer than the prepared block gets here; the one allocation the
    // audio thread is allowed besides the mono fold-down.
    if (scratchLeft.size() < count)
    {
        scratchLeft.resize (count);
        scratchRight.resize (count);
    }
    std::fill (scratchLeft.begin(), scratchLeft.begin() + static_cast<std::ptrdiff_t> (count), 0.0f);
    std::fill (scratchRight.begin(), scratchRight.begin() + static_cast<std::ptrdiff_t> (count), 0.0f);

    for (auto& sting : stings)
        if (sting.active)
            sting.render (scratchLeft.data(), scratchRight.data(), n, params.stingLevel);

    const double tempo = checkedTempo (bpm);
    const int rateIndex = std::clamp (params.gateRate, int32_t{0}, int32_t{3});
    const float delayRead = tempoDelayRead (tempo, params.delayTime, sampleRate);
    double position = ppqAtStart >= 0.0 ? ppqAtStart : beatPosition;

    const float crush = params.morvane;
    const float crushDrive = 1.0f + crush * 22.0f;
    const float crushTrim = 1.0f / std::pow (crushDrive, 0.62f);
    const float outputGain = std::pow (10.0f, params.outputDb / 20.0f);

    distortionLeft.setTone (params.distTone);
    distortionRight.setTone (params.distTone);

    wobbleWalkLeft.increment = (wobbleAmount * 2.0f + 0.6f) / sampleRate;
    wobbleWalkRight.increment = (wobbleAmount * 2.3f + 0.7f) / sampleRate;

    if (n < 1)
    {
        beatPosition = position;
        return;
    }

    const double stepBeats = gateStepBeats[rateIndex];
    const double beatsPerSample = tempo / 60.0 / static_cast<double> (sampleRate);
    const bool wobbleOn = wobbleAmount > 0.001f;
    if (!sounding && ((chainSettled && settledChainPassesSilence()) || settleChain()))
    {
        renderSettledChain (n, position, beatsPerSample, stepBeats, wobbleOn);
        return;
    }
    chainSettled = false;

    const float ringIncrement = params.ringFreq / sampleRate;
    const float ring = 1.0f - (1.0f - ringBase) * (1.0f - w * 0.3f);
    const float dry = 1.0f - ring;
    const float wobbleMix = std::min (wobbleAmount * 2.5f, 1.0f);
    const bool crushOn = crush > 0.001f;
    const bool distortionOn = params.distDrive > 0.001f;
    const float closedGate = 1.0f - params.gateDepth;
    const float reverbWet = params.reverbMix * 1.2f;
    const float reverbDry = 1.0f - params.reverbMix * 0.5f;

    // In runs: the stages before the reverb sample by sample, then the reverb over the run, then
    // the output stages. Each stage hears only what comes before it, so the order is the same.
    constexpr int run = DelayReverb::maxRun;
    // A run no longer than the echo's delay (less two) reads nothing it writes: its taps are read
    // for the whole run first.
    const int tapRunLimit = static_cast<int> (std::min (delayRead, static_cast<float> (delayLeft.mask - 2))) - 2;
    // The gate's step changes only where position / step length reaches the next whole number.
    double nextGateBoundary = -std::numeric_limits<double>::infinity();
    int gateStep = 0;
    for (int runStart = 0; runStart < n; runStart += run)
    {
        const int runLength = std::min (run, n - runStart);
        float* const runLeft = left + runStart;
        float* const runRight = right + runStart;
        const float* const stingLeft = scratchLeft.data() + runStart;
        const float* const stingRight = scratchRight.data() + runStart;
        float loudest[run];
        float reverbLeft[run];
        float reverbRight[run];
        alignas (16) float tapLeft[run];
        alignas (16) float tapRight[run];
        alignas (16) double ringSine[run];

        const bool tapsAhead = runLength <= tapRunLimit;
        if (tapsAhead)
        {
            const int quads = (runLength + 3) / 4 * 4;
            readRun (delayLeft, delayRead, delayLeft.writeIndex, quads, tapLeft);
            readRun (delayRight, delayRead, delayRight.writeIndex, quads, tapRight);
        }

        // The ring oscillator's phases one by one, their sines (fastSin's values) two at a time.
        for (int i = 0; i < runLength; ++i)
        {
            ringPhase += ringIncrement;
            if (ringPhase >= 1.0f)
                ringPhase -= 1.0f;
            ringSine[i] = twoPi * ringPhase;
        }
        if (runLength % 2 != 0)
            ringSine[runLength] = 0.0;
        for (int i = 0; i < runLength; i += 2)
            storePair (ringSine + i, fastmath::sinOfPair (loadPair (ringSine + i)));

        for (int i = 0; i < runLength; ++i)
        {
            float l = runLeft[i];
            float r = runRight[i];

            const auto s = static_cast<float> (ringSine[i]);
            l = s * l * ring * 1.4f + dry * l;
            r = s * r * ring * 1.4f + dry * r;

            if (crushOn)
            {
                const float lowL = crushLowLeft.step (l);
                const float lowR = crushLowRight.step (r);
                const DoublePair bent = fastmath::tanhOfPair (
                    DoublePair{(crush * lowL * 1.5f + l) * crushDrive, (crush * lowR * 1.5f + r) * crushDrive});
                l = static_cast<float> (bent[0]) * crushTrim;
                r = static_cast<float> (bent[1]) * crushTrim;
            }

            if (distortionOn)
            {
                l = distortionLeft.process (l, params.distDrive, params.distType, params.distMix);
                r = distortionRight.process (r, params.distDrive, params.distType, params.distMix);
            }

            const double stepPosition = position / stepBeats;
            if (!(stepPosition < nextGateBoundary))
            {
                gateStep = gateStepAt (position, stepBeats);
                const double whole = std::floor (stepPosition);
                nextGateBoundary =
                    whole >= 0.0 && whole < 4.0e15 ? whole + 1.0 : -std::numeric_limits<double>::infinity();
            }
            const float target = params.gateSteps[gateStep] ? 1.0f : closedGate;
            position += beatsPerSample;
            const float g = gateSmoother.step (target);
            l *= g;
            r *= g;

            wobbleLineLeft.write (l);
            wobbleLineRight.write (r);
            float loud = std::max (std::fabs (l), std::fabs (r));
            if (wobbleOn)
            {
                // The left walk draws first.
                const float vL = wobbleWalkLeft.advance (masterRandom);
                const float vR = wobbleWalkRight.advance (masterRandom);
                const float dL = (vL * 0.0045f * wobbleAmount + 0.009f) * sampleRate;
                const float dR = (vR * 0.0045f * wobbleAmount + 0.009f) * sampleRate;
                l = wobbleLineLeft.read (dL) * wobbleMix + (1.0f - wobbleMix) * l;
                r = wobbleLineRight.read (dR) * wobbleMix + (1.0f - wobbleMix) * r;
            }

            // Stings join after the wobble: they skip ring, crush, distortion and gate.
            l += stingLeft[i];
            r += stingRight[i];

            const float tapL = tapsAhead ? tapLeft[i] : delayLeft.read (delayRead);
            const float tapR = tapsAhead ? tapRight[i] : delayRight.read (delayRead);
            loud = std::max (loud, stepTempoDelay (delayLeft, delayRight, delayToneLeft, delayToneRight, tapL, tapR,
                                                   params.delayFeedback, params.delayMix, l, r));
            loudest[i] = loud;
            runLeft[i] = l;
            runRight[i] = r;
        }

        delayReverb.processBlock (runLeft, runRight, reverbLeft, reverbRight, loudest, runLength);

        for (int i = 0; i < runLength; ++i)
        {
            quietRun = loudest[i] < inaudible ? std::min (quietRun + 1, longestMasterLine) : 0;
            float l = reverbLeft[i] * reverbWet + reverbDry * runLeft[i];
            float r = reverbRight[i] * reverbWet + reverbDry * runRight[i];

            l = (l - dcBlockLeft.step (l)) * outputGain;
            r = (r - dcBlockRight.step (r)) * outputGain;

            runLeft[i] = softClip (l);
            runRight[i] = softClip (r);
        }
    }

    beatPosition = position;
}
} // namespace morvane
