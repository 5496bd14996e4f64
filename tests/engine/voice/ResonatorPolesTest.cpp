// The ringing sources' resonators at every rate a host may run: the poles stay strictly inside the
// unit circle, and pitch and decay stay what the note asks for even where the poles crowd towards 1.

#include "engine/SourceHarness.h"

#include "engine/voice/GhostPiano.h"
#include "engine/voice/HellsBells.h"
#include "engine/voice/RustyChains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace morvane;
using namespace morvane::sourcetest;

namespace
{
using Real = long double;
// M_PIl is the GNU C library's alone.
constexpr Real longPi = 3.141592653589793238462643383279502884L;

constexpr float rates[] = {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 384000.0f, 768000.0f, 1536000.0f};

// y = a y1 - b y2: both poles inside the unit circle exactly when b < 1 and |a| < 1 + b.
bool twoPoleInside (Real a, Real b) { return b < 1.0L && std::fabs (a) < 1.0L + b; }

Real twoPoleHz (Real a, Real b, Real rate) { return std::acos (a / (2.0L * std::sqrt (b))) * rate / (2.0L * longPi); }

// Seconds to fall by 6.9 nepers; worked out in long double, compared as gtest compares, in double.
double twoPoleDecaySeconds (Real b, Real rate)
{
    return static_cast<double> (-6.9L / (std::log (std::sqrt (b)) * rate));
}

double centsBetween (Real hz, Real referenceHz) { return static_cast<double> (1200.0L * std::log2 (hz / referenceHz)); }

std::string where (int note, float rate) { return "note " + std::to_string (note) + " at " + std::to_string (rate); }
} // namespace

TEST (ResonatorPoles, GhostModesRingInsideTheCircleInTuneAndForTheirTimeAtEveryRate)
{
    for (const float rate : rates)
        for (int note = 0; note < 128; ++note)
        {
            SCOPED_TRACE (where (note, rate));
            GhostPiano ghost;
            ghost.sampleRate = rate;
            ghost.startNote (note, noteHz (note), 1.0f, 0.0f);
            for (int k = 0; k < ghost.modeCount; ++k)
                ASSERT_TRUE (twoPoleInside (ghost.mode (k).a, ghost.mode (k).b)) << "mode " << k;
            if (ghost.modeCount == 0)
                continue;

            // With no break the first pair sits 0.3 cents either side of the slightly stretched
            // fundamental, and rings for 4 s x (261.6 Hz / f)^0.45.
            const Real f = noteHz (note) * std::sqrt (1.0L + 0.0003L);
            const auto low = ghost.mode (0);
            const auto high = ghost.mode (1);
            EXPECT_NEAR (centsBetween (twoPoleHz (low.a, low.b, rate), f), -0.3, 0.05);
            EXPECT_NEAR (centsBetween (twoPoleHz (high.a, high.b, rate), f), 0.3, 0.05);
            const auto decay = static_cast<double> (4.0L * std::pow (261.6L / noteHz (note), 0.45L));
            EXPECT_NEAR (twoPoleDecaySeconds (low.b, rate), decay, 0.002 * decay);
        }
}

TEST (ResonatorPoles, ChainLinksRingInsideTheCircleAndInTuneAtEveryRate)
{
    for (const float rate : rates)
        for (int note = 0; note < 128; note += 3)
            for (const float rust : {0.0f, 1.0f})
            {
                SCOPED_TRACE (where (note, rate) + " rust " + std::to_string (rust));
                RustyChains chains;
                chains.sampleRate = rate;
                chains.startNote (note, noteHz (note), 1.0f);
                chains.updateBlock (0.5f, rust);
                for (const auto& link : chains.links)
                {
                    ASSERT_TRUE (twoPoleInside (link.b1, link.b2)) << link.freq << " Hz";
                    EXPECT_NEAR (centsBetween (twoPoleHz (link.b1, link.b2, rate), link.freq), 0.0, 0.05)
                        << link.freq << " Hz";
                }
            }
}

TEST (ResonatorPoles, BellPartialsTurnInsideTheCircleAndInTuneAtEveryRate)
{
    for (const float rate : rates)
        for (int note = 0; note < 128; note += 3)
            for (const float sinister : {0.0f, 1.0f})
            {
                SCOPED_TRACE (where (note, rate) + " sinister " + std::to_string (sinister));
                HellsBells bells;
                bells.sampleRate = rate;
                bells.startNote (note, noteHz (note), 1.0f, sinister);
                for (int i = 0; i < 24; ++i)
                {
                    const auto& p = bells.partials;
                    // The step carries the decay: its length is the radius.
                    const Real radius = std::hypot (static_cast<Real> (p.c[i]), static_cast<Real> (p.s[i]));
                    ASSERT_LT (radius, 1.0L) << "partial " << i;
                    // At the note start the partial sits at its ratio of the note, plus its beat.
                    const Real hz = std::min (static_cast<Real> (0.45f * rate),
                                              static_cast<Real> (bells.ratios[i / 2]) * noteHz (note) + p.offsetHz[i]);
                    const Real turn = std::atan2 (static_cast<Real> (p.s[i]), static_cast<Real> (p.c[i]));
                    EXPECT_NEAR (centsBetween (turn * rate / (2.0L * longPi), hz), 0.0, 0.05) << "partial " << i;
                }
            }
}
