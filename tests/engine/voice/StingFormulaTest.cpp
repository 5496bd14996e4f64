/*
 * Rebuilds the first 400 samples of each of the four sting types from their formulas and checks
 * them against StingSlot::render, sample by sample, within 1e-6. Model copies the triggered slot
 * and its five filters. For each sample it picks the formula by v.type, shapes the result with
 * velocity, level and tanh, and then advances v.elapsed. Random draws, oscillator phases and
 * filter states all come from the copy, so each formula has to draw from v.rng and tick its
 * filters in the same order the slot does, or every later sample drifts.
 */
#include "engine/blocks/EngineMath.h"
#include "engine/blocks/PolyBlep.h"
#include "engine/blocks/Svf.h"
#include "engine/voice/StingSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The first samples of each sting type, worked out independently from the sting's formulas on
// a copy of the triggered slot's starting values. Only the shared pieces (generator, filter,
// band-limited saw) are the engine's own.
namespace morvane
{
namespace
{
    struct Model
    {
        // Holds the phases, the generator, the partial tables and the elapsed count that the
        // formulas advance.
        StingSlot v; // starting values only; none of its render functions is called
        Svf filter[5];

        explicit Model (const StingSlot& triggered) : v (triggered)
        {
            for (int i = 0; i < 5; ++i)
                filter[i] = triggered.filters[i];
        }

        float sr() const { return v.sampleRate; }
        // This is true when the whole part of elapsed is a multiple of 16, so filter coefficients
        // are refreshed on samples 0, 16, 32 and so on.
        bool control() const { return (static_cast<int> (v.elapsed) & 15) == 0; }

        float highOf (Svf& f, float x)
        {
            const auto out = f.tick (x);
            // Forms the state-variable filter's high-pass from its own outputs: the input minus k
            // times band minus low.
            return x - f.k * out.band - out.low;
        }

        float body (float hz)
        {
            // One phase is shared by every call to body, and each type calls body at most once per
            // sample.
            v.phase += hz / sr();
            if (v.phase >= 1.0f)
                v.phase -= 1.0f;
            return std::sin (twoPi * v.phase);
        }

        void partials (float t, float gain, float& l, float& r)
        {
            l = r = 0.0f;
            for (int i = 0; i < 10; ++i)
            {
                // Partials sit at half the note frequency times their ratio; any partial above
                // 0.45 of the rate is skipped and its phase is left unchanged.
                const float f = v.frequency * 0.5f * v.partialRatio[i];
                if (f > 0.45f * sr())
                    continue;
                // A decay time of 1 s leaves e^-1 ≈ 0.37 at t = 0.5 s.
                const float env = std::exp (-2.0f * t / v.partialDecay[i]);
                v.partialPhase[i] += f / sr();
                if (v.partialPhase[i] >= 1.0f)
                    v.partialPhase[i] -= 1.0f;
                const float x =
                    std::sin (twoPi * v.partialPhase[i]) * env / (1.0f + 0.35f * static_cast<float> (i)) * gain * 0.5f;
                l += (1.0f - v.partialPan[i]) * x;
                r += v.partialPan[i] * x;
            }
        }

        void slam (float t, float& l, float& r)
        {
            const float click = 1.4f * std::exp (-70.0f * t) * highOf (filter[0], v.rng.nextBipolar());
            const float thump =
                std::tanh (2.5f * body (120.0f * std::exp (-7.0f * t) + 32.0f)) * std::exp (-2.4f * t) * 1.1f;
            // The saws fall by up to 0.8 semitone over the first second and then hold; from t = 1
            // on the factor is 2^(-0.8/12) ≈ 0.955.
            const float drop = std::pow (2.0f, -0.8f * std::min (t, 1.0f) / 12.0f);
            const float ratios[5] = {1.0f, 1.0595f, 1.4142f, 1.4983f, 2.1189f};
            float s[5];
            for (int j = 0; j < 5; ++j)
                s[j] = polyBlepSaw (v.oscPhase[j], v.frequency * ratios[j] * drop / sr());
            // Saws 0, 2 and 4 lead on the left and saws 1 and 3 on the right, and each side takes
            // 0.4 of the other group.
            const float a = s[0] + s[2] + s[4];
            const float b = s[1] + s[3];
            if (control())
            {
                // The cutoff sweeps from 7600 Hz at t = 0 down towards 600 Hz.
                SvfCoefficients (filter[3], 7000.0f * std::exp (-3.5f * t) + 600.0f, 1.2f, sr());
                SvfCoefficients (filter[4], 7000.0f * std::exp (-3.5f * t) + 600.0f, 1.2f, sr());
            }
            // The envelope rises at 300 per second and dies at 1.8 per second: it is 0 at the
            // first sample and about 0.95 x 0.98 x 0.55 ≈ 0.51 at 10 ms.
            const float env = (1.0f - std::exp (-300.0f * t)) * std::exp (-1.8f * t) * 0.55f;
            const float lowA = filter[3].tick (a).low;
            const float lowB = filter[4].tick (b).low;
            float pl, pr;
            partials (t, 0.35f, pl, pr);
            l = thump + click + env * lowA + 0.4f * env * lowB + pl;
            r = thump + click + env * lowB + 0.4f * env * lowA + pr;
        }

        void shriek (float t, float& l, float& r)
        {
            // Stabs start every 0.14 s. a is the stab index, only stabs 0 to 6 sound, each one
            // 0.07 quieter than the first per step, and u is the time since the current stab
            // began.
            const int a = static_cast<int> (t / 0.14f);
            float stab = 0.0f;
            if (a <= 6)
            {
                const float u = t - 0.14f * static_cast<float> (a);
                stab =
                    (1.0f - std::exp (-600.0f * u)) * std::exp (-10.0f * u) * (1.0f - 0.07f * static_cast<float> (a));
            }
            // The tail starts at 0.98 s, which is seven stab spacings in.
            const float tail = t > 0.98f ? 0.25f * std::exp (-3.0f * (t - 0.98f)) : 0.0f;
            const float env = stab + tail;
            // This draw comes before the hiss draw below, and the slot must take its draws in the
            // same order for the samples to match.
            const float d = v.rng.nextFloat();
            const float pitch = 1.0f + 0.012f * std::sin (43.9823f * t) + 0.004f * (2.0f * d - 1.0f);
            const float ratios[4] = {2.0f, 2.119f, 2.828f, 2.997f};
            float s[4];
            for (int j = 0; j < 4; ++j)
                s[j] = polyBlepSaw (v.oscPhase[j], v.frequency * ratios[j] * pitch / sr());
            const float groupA = s[0] + s[2];
            const float groupB = s[1] + s[3];
            if (control())
            {
                SvfCoefficients (filter[3], 3200.0f, 1.8f, sr());
                SvfCoefficients (filter[4], 2600.0f, 1.8f, sr());
            }
            const float hiss = 0.25f * highOf (filter[0], v.rng.nextBipolar());
            // The hiss goes through the band-passes with the saws.
            const float bandA = filter[3].tick (groupA + hiss).band;
            const float bandB = filter[4].tick (groupB + hiss).band;
            // Each side mixes 1.4 of its band-passed group with 0.25 of the raw saws.
            l = (1.4f * bandA + 0.25f * groupA) * env;
            r = (1.4f * bandB + 0.25f * groupB) * env;
        }

        void subBoom (float t, float& l, float& r)
        {
            const float thump =
                std::tanh (3.0f * body (140.0f * std::exp (-4.0f * t) + 28.0f)) * std::exp (-1.3f * t) * 1.3f;
            // Each sample takes three draws in this order: click, rumble, then sub.
            const float click = 1.2f * std::exp (-90.0f * t) * highOf (filter[0], v.rng.nextBipolar());
            if (control())
                SvfCoefficients (filter[1], 7000.0f * std::exp (-5.0f * t) + 150.0f, 0.9f, sr());
            const float rumble = 0.7f * std::exp (-1.6f * t) * filter[1].tick (v.rng.nextBipolar()).low;
            // filter[2] is never retuned here, so the sub keeps the coefficients that the slot set
            // when it started.
            const float sub = 1.8f * std::exp (-0.8f * t) * filter[2].tick (v.rng.nextBipolar()).low;
            l = click + thump + rumble + sub;
            r = click + thump + 0.9f * rumble + sub;
        }

        void metalCrash (float t, float& l, float& r)
        {
            const float hiss =
                (0.25f * std::exp (-2.0f * t) + 1.2f * std::exp (-25.0f * t)) * highOf (filter[0], v.rng.nextBipolar());
            float pl, pr;
            partials (t, 1.0f, pl, pr);
            const float ring = body (60.0f * std::exp (-12.0f * t) + 55.0f) * std::exp (-6.0f * t) * 0.7f;
            l = 1.5f * pl + hiss + ring;
            r = 0.95f * hiss + 1.5f * pr + ring;
        }

        void sample (float level, float& outL, float& outR)
        {
            // t is read before elapsed is stepped, so the first sample falls at t = 0.
            const float t = v.elapsed / sr();
            float l = 0.0f, r = 0.0f;
            switch (v.type)
            {
                case 0:
                    slam (t, l, r);
                    break;
                case 1:
                    shriek (t, l, r);
                    break;
                case 2:
                    subBoom (t, l, r);
                    break;
                default:
                    metalCrash (t, l, r);
                    break;
            }
            // Velocity 1 and level 0.8 give (0.55 + 0.45) x 0.8 = 0.8.
            const float gain = (v.velocity * 0.55f + 0.45f) * level;
            // tanh (2.2 x) keeps each side below 1 in size, so the output stays under 1.05 times
            // the gain.
            outL = std::tanh (2.2f * l) * gain * 1.05f;
            outR = std::tanh (2.2f * r) * gain * 1.05f;
            v.elapsed += 1.0f;
        }
    };

    TEST (StingFormulas, FirstSamplesOfEachTypeFollowTheirFormulas)
    {
        // Past the first coefficient updates and into the first stab's body.
        constexpr int length = 400;
        const char* const names[] = {"Slam", "Shriek Stabs", "Sub Boom", "Metal Crash"};
        for (const float rate : {48000.0f, 44100.0f})
            for (int type = 0; type < 4; ++type)
            {
                StingSlot slot;
                slot.sampleRate = rate;
                slot.start (96, 1.0f, type);
                // The model is built after start and before render, so it begins from the same
                // starting values that render began from.
                Model model (slot);

                std::vector<float> left (length, 0.0f), right (length, 0.0f);
                slot.render (left.data(), right.data(), length, 0.8f);

                int mismatches = 0;
                // Reporting stops after three mismatches for each type and rate.
                for (int i = 0; i < length && mismatches < 3; ++i)
                {
                    float l, r;
                    model.sample (0.8f, l, r);
                    const bool same = std::abs (left[static_cast<size_t> (i)] - l) <= 1e-6f &&
                                      std::abs (right[static_cast<size_t> (i)] - r) <= 1e-6f;
                    if (!same)
                        ++mismatches;
                    EXPECT_TRUE (same) << names[type] << " at " << rate << " Hz, sample " << i << ": left "
                                       << left[static_cast<size_t> (i)] << " vs " << l << ", right "
                                       << right[static_cast<size_t> (i)] << " vs " << r;
                }
            }
    }
} // namespace
} // namespace morvane
