#include "engine/voice/lanes/SourceLanes.h"

namespace morvane::lanes
{
void updateLayeredSources (Voice& voice, const ParameterSnapshot& p, int blockLength) noexcept
{
    if (p.organLevel > audibleLevel)
        voice.organ.updateBlock (p.organDement, p.organStops, blockLength);
    if (p.whisperLevel > audibleLevel)
        voice.whisper.updateBlock (p.whisperDemon, p.airMotion);
    if (p.bellLevel > audibleLevel)
        voice.bells.updateBlock (blockLength);
    if (p.chainLevel > audibleLevel)
        voice.chains.updateBlock (p.chainRattle, p.chainRust);
    if (p.symphonyLevel > audibleLevel)
        voice.strings.updateBlock (p.symphonyTwist, blockLength);
}

void renderLayeredSources (Voice& voice, Xorshift32& rng, const ParameterSnapshot& p, float& mixL, float& mixR) noexcept
{
    float sL = 0.0f;
    float sR = 0.0f;
    const auto add = [&] (float level)
    {
        mixL += level * sL;
        mixR += level * sR;
    };
    if (p.pianoLevel > audibleLevel)
    {
        voice.piano.render (rng, sL, sR);
        add (p.pianoLevel);
    }
    if (p.ghostLevel > audibleLevel)
    {
        voice.ghost.render (rng, sL, sR);
        add (p.ghostLevel);
    }
    if (p.whisperLevel > audibleLevel)
    {
        voice.whisper.render (p.airMotion, p.whisperDemon, sL, sR);
        add (p.whisperLevel);
    }
    if (p.bellLevel > audibleLevel)
    {
        voice.bells.render (sL, sR);
        add (p.bellLevel);
    }
    if (p.chainLevel > audibleLevel)
    {
        voice.chains.render (p.chainRattle, p.chainRust, sL, sR);
        add (p.chainLevel);
    }
    if (p.symphonyLevel > audibleLevel)
    {
        voice.strings.render (sL, sR);
        add (p.symphonyLevel);
    }
    if (p.organLevel > audibleLevel)
    {
        voice.organ.render (sL, sR);
        add (p.organLevel);
    }
    if (p.heartLevel > audibleLevel)
    {
        voice.heart.render (p.heartRate, p.heartPanic, sL, sR);
        add (p.heartLevel);
    }
}
} // namespace morvane::lanes
