// Loads the built Morvane.vst3 the way a host does, through JUCE's own VST3
// hosting, and checks what a host sees and hears.

#include "Check.h"
#include "ExpectedParameters.h"
#include "HostHoldingLock.h"
#include "HostMisuse.h"
#include "HostReadBack.h"
#include "StateAndPrograms.h"
#include "processor/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The instrument's own parameters lead the host's list; every parameter from this index on was
// added by the VST3 client.
constexpr int numOwnParameters = morvane::numParameters;

// Like create, but the caller chooses the sample rate and block size. A failure is reported and
// null is returned, so the caller must test the result.
std::unique_ptr<juce::AudioPluginInstance> createInstance (juce::AudioPluginFormatManager& formats,
                                                           const juce::PluginDescription& description,
                                                           double sampleRate,
                                                           int blockSize,
                                                           Check& check)
{
    juce::String error;
    auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
    check.expect (instance != nullptr, "instance created (" + error + ")");
    return instance;
}

void checkDescription (const juce::PluginDescription& d, Check& check)
{
    check.section ("description");
    // MORVANE_VERSION comes from the build, and the description's version string must match it
    // exactly.
    check.equal (d.name, juce::String ("Morvane"), "plug-in name");
    check.equal (d.manufacturerName, juce::String ("Kestrane"), "vendor");
    check.equal (d.version, juce::String (MORVANE_VERSION), "version");
    check.equal (d.pluginFormatName, juce::String ("VST3"), "format");
    check.expect (d.isInstrument, "is an instrument");
    check.equal (d.numInputChannels, 0, "input channels");
    check.equal (d.numOutputChannels, 2, "output channels");
    // Both words must appear somewhere in the category string; their order and separators are not
    // checked.
    check.expect (d.category.contains ("Instrument") && d.category.contains ("Synth"), "category " + d.category);
}

void checkParameters (juce::AudioPluginInstance& instance, Check& check)
{
    check.section ("parameters");
    const auto& params = instance.getParameters();
    const auto& expected = expectedParameters();
    // Stops early because the loop below reads params up to numOwnParameters.
    if (!check.expect (params.size() >= numOwnParameters, "at least " + juce::String (numOwnParameters) +
                                                              " parameters, got " + juce::String (params.size())))
        return;

    for (int i = 0; i < numOwnParameters; ++i)
    {
        auto* p = params[i];
        // The i-th host parameter is paired with the i-th table entry, so the table's order is the
        // order the host must see.
        const auto& e = expected[(size_t) i];
        check.equal (p->getName (128), juce::String (e.name), "name of parameter " + juce::String (i));
        check.equal (p->getLabel(), juce::String (e.unit), "unit of " + juce::String (e.name));
        check.expect (p->isAutomatable(), juce::String (e.name) + " is automatable");
    }

    // What the VST3 client adds: Bypass, Program and hidden controller parameters.
    juce::StringArray extraNames;
    for (int i = numOwnParameters; i < params.size(); ++i)
        extraNames.add (params[i]->getName (128));
    check.expect (extraNames.contains ("Bypass"), "Bypass added by the client");
    // The client publishes a program parameter only for more than one program.
    check.equal (extraNames.contains ("Program"), instance.getNumPrograms() > 1, "Program parameter present");
    // Names starting with MIDI CC are the hidden controller parameters. Any extra name other than
    // those, Bypass or Program fails.
    for (const auto& name : extraNames)
        check.expect (name == "Bypass" || name == "Program" || name.startsWith ("MIDI CC"),
                      "unexpected extra parameter " + name);

    // Each entry asks one host parameter for its text at one normalised value. For example,
    // heartRate at 1.0 must read exactly "200 BPM".
    for (const auto& t : expectedTexts())
        check.equal (params[t.index]->getText (t.normalised, 64), juce::String (t.text),
                     "text of " + juce::String (expected[(size_t) t.index].name) + " at " +
                         juce::String (t.normalised));
}

void checkBuses (juce::AudioPluginInstance& instance, Check& check)
{
    check.section ("buses");
    // Each layout has a single output bus and no input bus, which fits an instrument with no input
    // channels.
    auto layoutWith = [] (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        return layout;
    };
    check.expect (instance.setBusesLayout (layoutWith (juce::AudioChannelSet::stereo())), "stereo output accepted");
    check.expect (instance.setBusesLayout (layoutWith (juce::AudioChannelSet::mono())), "mono output accepted");
    check.expect (!instance.setBusesLayout (layoutWith (juce::AudioChannelSet::create5point1())), "5.1 output refused");
    // Returning to stereo leaves this instance in the layout that the audio checks expect
    // afterwards.
    check.expect (instance.setBusesLayout (layoutWith (juce::AudioChannelSet::stereo())), "back to stereo");
}

// Any count other than 1 gives stereo.
juce::AudioProcessor::BusesLayout outputLayout (int numChannels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    return layout;
}

// What one run of blocks sounded like, over every channel.
struct Heard
{
    // RMS is built only from samples marked countForLevel. Peak, finiteness and the subnormal flag
    // cover every sample.
    double sumOfSquares = 0.0;
    long long counted = 0;
    float peak = 0.0f;
    bool finite = true;
    bool subnormal = false;

    void add (float s, bool countForLevel)
    {
        finite = finite && std::isfinite (s);
        subnormal = subnormal || std::fpclassify (s) == FP_SUBNORMAL;
        peak = std::max (peak, std::abs (s));
        if (countForLevel)
        {
            // The squares are summed in double so the sum stays precise over long runs. At 192
            // kHz, a 1.5 s run adds 288000 samples per channel.
            sumOfSquares += static_cast<double> (s) * s;
            ++counted;
        }
    }

    // Gives zero when no sample fell inside the level window, instead of dividing by zero.
    double rms() const { return counted > 0 ? std::sqrt (sumOfSquares / static_cast<double> (counted)) : 0.0; }
};

struct TimedEvent
{
    double seconds;
    juce::MidiMessage message;
};

// Renders the given seconds in blocks of blockSize, each event at its own sample. Level is
// measured per channel between levelFrom and levelTo seconds.
std::vector<Heard> play (juce::AudioPluginInstance& instance,
                         double sampleRate,
                         int blockSize,
                         int numChannels,
                         const std::vector<TimedEvent>& events,
                         double seconds,
                         double levelFrom,
                         double levelTo)
{
    // Released before the layout and rate change, then prepared afresh, so each run starts from a
    // newly prepared instance whatever the previous run used. It is released again at the end for
    // the same reason.
    instance.releaseResources();
    instance.setBusesLayout (outputLayout (numChannels));
    instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance.prepareToPlay (sampleRate, blockSize);

    // Sample counts are truncated. Blocks are rendered whole even past total: 1.5 s at 44100 Hz is
    // 66150 samples, but with 2048-sample blocks the run ends at 67584, and those extra samples
    // still count toward peak.
    const auto total = static_cast<juce::int64> (seconds * sampleRate);
    const auto levelStart = static_cast<juce::int64> (levelFrom * sampleRate);
    const auto levelEnd = static_cast<juce::int64> (levelTo * sampleRate);
    std::vector<Heard> heard (static_cast<size_t> (numChannels));
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 start = 0; start < total; start += blockSize)
    {
        midi.clear();
        for (const auto& e : events)
        {
            // Each event goes into the block that holds its sample, at its offset within that
            // block. With 512-sample blocks at 48 kHz, the sting at 1.0 s is sample 48000, in the
            // block starting at 47616, at offset 384.
            const auto at = static_cast<juce::int64> (e.seconds * sampleRate);
            if (at >= start && at < start + blockSize)
                midi.addEvent (e.message, static_cast<int> (at - start));
        }
        // Cleared so that each block starts from silence, whatever the previous block left in the
        // buffer.
        buffer.clear();
        instance.processBlock (buffer, midi);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* samples = buffer.getReadPointer (ch);
            for (int i = 0; i < blockSize; ++i)
                heard[(size_t) ch].add (samples[i], start + i >= levelStart && start + i < levelEnd);
        }
    }
    instance.releaseResources();
    return heard;
}

// A chord held for 1.2 s, with a sting fired over its end.
std::vector<TimedEvent> chordWithSting()
{
    std::vector<TimedEvent> events;
    for (int note : {48, 55, 60, 63})
    {
        events.push_back ({0.0, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)});
        events.push_back ({1.2, juce::MidiMessage::noteOff (1, note)});
    }
    // Note 96 is switched on and off at the same instant, so both land in one block. The note-on
    // is pushed first, so it is added to that block first.
    events.push_back ({1.0, juce::MidiMessage::noteOn (1, 96, (juce::uint8) 90)});
    events.push_back ({1.0, juce::MidiMessage::noteOff (1, 96)});
    return events;
}

void checkSilentWithoutNotes (juce::AudioPluginInstance& instance, Check& check)
{
    // Stereo at 48 kHz for 0.5 s with no events. The peak must be exactly zero, not merely small.
    const auto heard = play (instance, 48000.0, 512, 2, {}, 0.5, 0.0, 0.5);
    for (const auto& h : heard)
        check.expect (h.finite && h.peak == 0.0f, "silent without notes, peak " + juce::String (h.peak));
}

void checkPlayedChord (
    juce::AudioPluginInstance& instance, double sampleRate, int blockSize, int numChannels, Check& check)
{
    // The level is the chord's alone, before the sting. The default attack is 1.2 s; from a
    // quarter second on the chord is well under way.
    constexpr double audibleRms = 0.01;
    // Peak, finiteness and subnormals are taken over the whole 1.5 s, sting and release included.
    // RMS covers only 0.25 s to 1.0 s.
    const auto heard = play (instance, sampleRate, blockSize, numChannels, chordWithSting(), 1.5, 0.25, 1.0);
    const auto where = " at " + juce::String (sampleRate) + " Hz, block " + juce::String (blockSize) +
                       (numChannels == 1 ? ", mono" : ", stereo");
    // substring (4) drops the leading " at ", so the printed line starts with the rate.
    std::cout << "  " << where.substring (4) << ": RMS";
    for (const auto& h : heard)
        std::cout << " " << juce::String (h.rms(), 4);
    std::cout << ", peak";
    for (const auto& h : heard)
        std::cout << " " << juce::String (h.peak, 4);
    std::cout << std::endl;
    for (size_t ch = 0; ch < heard.size(); ++ch)
    {
        const auto& h = heard[ch];
        const auto channel = ", channel " + juce::String ((int) ch);
        check.expect (h.finite, "finite output" + where + channel);
        check.expect (!h.subnormal, "no subnormal samples" + where + channel);
        // Each channel is checked on its own, so one hot channel fails even if the other stays
        // low.
        check.expect (h.peak <= 0.98f, "peak at most 0.98" + where + channel + ", got " + juce::String (h.peak));
        check.expect (h.rms() > audibleRms, "audible" + where + channel + ", RMS " + juce::String (h.rms()));
    }
}
} // namespace

int main (int argc, char** argv)
{
    // Exits with 2 for wrong usage, 1 for a missing bundle, a wrong class count or any failed
    // check, and 0 on success.
    if (argc != 2)
    {
        std::cout << "usage: morvane_host_check path/to/Morvane.vst3" << std::endl;
        return 2;
    }

    // The GUI initialiser provides the message manager used by JUCE's hosting and by the dispatch
    // loops that the lock check runs.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    Check check;
    // Lives for the whole of main and is passed to the state checks that take it.
    const TemporaryHome home ("morvane-host-check");

    // A relative argument is resolved from the current directory; an absolute one is used as
    // given.
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (!check.expect (bundle.exists(), "bundle exists at " + bundle.getFullPathName()))
        return 1;

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());

    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, bundle.getFullPathName());
    // Exactly one class is required, because the rest of the run uses found[0] only.
    if (!check.expect (found.size() == 1, "one plug-in class in the bundle, found " + juce::String (found.size())))
        return 1;
    const auto description = *found[0];
    checkDescription (description, check);

    // Checks on this instance run only if it was created. The checks after this block take the
    // format manager and description instead, so they run even when creation failed.
    if (auto instance = createInstance (formats, description, 44100.0, 512, check))
    {
        checkParameters (*instance, check);
        checkBuses (*instance, check);
        checkPrograms (*instance, check);

        check.section ("audio");
        // Silence is checked before any note has been played on this instance.
        checkSilentWithoutNotes (*instance, check);
        // Four rates, each with five stereo block sizes (including a single sample and an odd 17)
        // and two mono block sizes, make 28 rendered runs.
        for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
        {
            for (int blockSize : {1, 17, 64, 512, 2048})
                checkPlayedChord (*instance, rate, blockSize, 2, check);
            for (int blockSize : {17, 512})
                checkPlayedChord (*instance, rate, blockSize, 1, check);
        }
    }
    checkStateRoundTrip (formats, description, home, check);
    checkCorruptedHostState (formats, description, check);
    checkBlocksPastThePreparedMaximum (formats, description, check);
    checkRestoreAfterTheListGrew (formats, description, home, check);
    checkSwitchesHoldOffOrOn (formats, description, check);
    checkProgramChangesReachTheHost (formats, description, check);
    checkHostReadsTheHeldSteps (formats, description, check);
    checkHostReadsWhilePlaying (formats, description, check);
    checkRestoresAfterRandomPrograms (formats, description, check);
    checkNoRestartInsideHostCalls (bundle, check);

    if (check.failures == 0)
        std::cout << "host check passed" << std::endl;
    else
        std::cout << check.failures << " host check failure(s)" << std::endl;
    return check.failures == 0 ? 0 : 1;
}
