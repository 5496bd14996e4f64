/*
 * Mixes the layered sound sources of a voice group, or of a single voice, into a stereo sum.
 * LayeredSourceLanes decides at load which sources are audible, then runs load, updateBlock,
 * render and store only on those, one quad of four voices per source. The two free functions are
 * the one-voice path, which tests each level again on every call. Each source's output is scaled
 * by its level and added into the running mix in a fixed order.
 */
#include "engine/voice/lanes/SourceLanes.h"

namespace morvane::lanes
{
void LayeredSourceLanes::load (Voice* const* voices, int numVoices, const ParameterSnapshot& p) noexcept
{
    // A source is on only above audibleLevel. The flags stay fixed until store, so the same
    // sources are loaded, stepped and written back even if a level in a later snapshot changes.
    pianoOn = p.pianoLevel > audibleLevel;
    ghostOn = p.ghostLevel > audibleLevel;
    whisperOn = p.whisperLevel > audibleLevel;
    bellsOn = p.bellLevel > audibleLevel;
    chainsOn = p.chainLevel > audibleLevel;
    stringsOn = p.symphonyLevel > audibleLevel;
    organOn = p.organLevel > audibleLevel;
    heartOn = p.heartLevel > audibleLevel;
    if (pianoOn)
        piano.load (voices, numVoices);
    if (ghostOn)
        ghost.load (voices, numVoices);
    if (whisperOn)
        whisper.load (voices, numVoices);
    if (bellsOn)
        bells.load (voices, numVoices);
    if (chainsOn)
        chains.load (voices, numVoices);
    if (stringsOn)
        strings.load (voices, numVoices);
    if (organOn)
        organ.load (voices, numVoices);
    if (heartOn)
        heart.load (voices, numVoices);
}

// In the order of updateLayeredSources; each source's update touches only its own voice's state.
void LayeredSourceLanes::updateBlock (const ParameterSnapshot& p, int blockLength) noexcept
{
    // The piano and ghost updates do nothing. The heart's update fills its block of beats, which
    // render then reads out.
    if (organOn)
        organ.updateBlock (p, blockLength);
    if (whisperOn)
        whisper.updateBlock (p, blockLength);
    if (bellsOn)
        bells.updateBlock (p, blockLength);
    if (chainsOn)
        chains.updateBlock (p, blockLength);
    if (stringsOn)
        strings.updateBlock (p, blockLength);
    if (pianoOn)
        piano.updateBlock (p, blockLength);
    if (ghostOn)
        ghost.updateBlock (p, blockLength);
    if (heartOn)
        heart.updateBlock (p, blockLength);
}

void LayeredSourceLanes::render (const ParameterSnapshot& p,
                                 Xorshift32* voiceRng,
                                 FloatQuad& mixL,
                                 FloatQuad& mixR) noexcept
{
    // Each source's render writes sL and sR before add reads them.
    FloatQuad sL, sR;
    // add puts the current source times its level on top of the running mix; mixL and mixR keep
    // whatever the caller put in them.
    const auto add = [&] (float level)
    {
        mixL += level * sL;
        mixR += level * sR;
    };
    // Sources are added in the same order as in renderLayeredSources, so each lane's mix is summed
    // in the one-voice order.
    if (pianoOn)
    {
        piano.render (p, voiceRng, sL, sR);
        add (p.pianoLevel);
    }
    if (ghostOn)
    {
        ghost.render (p, voiceRng, sL, sR);
        add (p.ghostLevel);
    }
    if (whisperOn)
    {
        whisper.render (p, voiceRng, sL, sR);
        add (p.whisperLevel);
    }
    if (bellsOn)
    {
        bells.render (p, voiceRng, sL, sR);
        add (p.bellLevel);
    }
    if (chainsOn)
    {
        chains.render (p, voiceRng, sL, sR);
        add (p.chainLevel);
    }
    if (stringsOn)
    {
        strings.render (p, voiceRng, sL, sR);
        add (p.symphonyLevel);
    }
    if (organOn)
    {
        organ.render (p, voiceRng, sL, sR);
        add (p.organLevel);
    }
    if (heartOn)
    {
        heart.render (p, voiceRng, sL, sR);
        add (p.heartLevel);
    }
}

// Only the sources loaded are written back, using the flags set at load.
void LayeredSourceLanes::store() noexcept
{
    if (pianoOn)
        piano.store();
    if (ghostOn)
        ghost.store();
    if (whisperOn)
        whisper.store();
    if (bellsOn)
        bells.store();
    if (chainsOn)
        chains.store();
    if (stringsOn)
        strings.store();
    if (organOn)
        organ.store();
    if (heartOn)
        heart.store();
}

// This is the one-voice update, tested against the current levels on each call; the piano, ghost
// and heart have no block step here.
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
// Handles one voice per sample: a single generator feeds both the piano and the ghost, each level
// is tested again on every sample, and each source adds level × output to the caller's mix.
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
        // Rate and panic go straight to the beat here, whereas the lanes path runs the beat ahead
        // in updateBlock.
        voice.heart.render (p.heartRate, p.heartPanic, sL, sR);
        add (p.heartLevel);
    }
}
} // namespace morvane::lanes
