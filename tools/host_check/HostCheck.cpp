// Loads the built Morvane.vst3 the way a host does, through JUCE's own VST3
// hosting, and checks what a host sees and hears.

#include "Check.h"
#include "ExpectedParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>

namespace
{
constexpr int numOwnParameters = 71;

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
    check.equal (d.name, juce::String ("Morvane"), "plug-in name");
    check.equal (d.manufacturerName, juce::String ("Kestrane"), "vendor");
    check.equal (d.version, juce::String ("1.12.0"), "version");
    check.equal (d.pluginFormatName, juce::String ("VST3"), "format");
    check.expect (d.isInstrument, "is an instrument");
    check.equal (d.numInputChannels, 0, "input channels");
    check.equal (d.numOutputChannels, 2, "output channels");
    check.expect (d.category.contains ("Instrument") && d.category.contains ("Synth"), "category " + d.category);
}

void checkParameters (juce::AudioPluginInstance& instance, Check& check)
{
    check.section ("parameters");
    const auto& params = instance.getParameters();
    const auto& expected = expectedParameters();
    if (!check.expect (params.size() >= numOwnParameters,
                       "at least 71 parameters, got " + juce::String (params.size())))
        return;

    for (int i = 0; i < numOwnParameters; ++i)
    {
        auto* p = params[i];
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
    for (const auto& name : extraNames)
        check.expect (name == "Bypass" || name == "Program" || name.startsWith ("MIDI CC"),
                      "unexpected extra parameter " + name);

    for (const auto& t : expectedTexts())
        check.equal (params[t.index]->getText (t.normalised, 64), juce::String (t.text),
                     "text of " + juce::String (expected[(size_t) t.index].name) + " at " +
                         juce::String (t.normalised));
}

void checkBuses (juce::AudioPluginInstance& instance, Check& check)
{
    check.section ("buses");
    auto layoutWith = [] (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        return layout;
    };
    check.expect (instance.setBusesLayout (layoutWith (juce::AudioChannelSet::stereo())), "stereo output accepted");
    check.expect (instance.setBusesLayout (layoutWith (juce::AudioChannelSet::mono())), "mono output accepted");
    check.expect (!instance.setBusesLayout (layoutWith (juce::AudioChannelSet::create5point1())), "5.1 output refused");
    check.expect (instance.setBusesLayout (layoutWith (juce::AudioChannelSet::stereo())), "back to stereo");
}

void checkSilentOutput (juce::AudioPluginInstance& instance, double sampleRate, Check& check)
{
    const int blockSize = 512;
    instance.setPlayConfigDetails (0, 2, sampleRate, blockSize);
    instance.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    bool finite = true;
    float peak = 0.0f;
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto s = buffer.getSample (ch, i);
                finite = finite && std::isfinite (s);
                peak = std::max (peak, std::abs (s));
            }
    }
    instance.releaseResources();

    const auto where = " at " + juce::String (sampleRate) + " Hz";
    check.expect (finite, "finite output" + where);
    check.expect (peak == 0.0f, "silent output" + where + ", peak " + juce::String (peak));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cout << "usage: morvane_host_check path/to/Morvane.vst3" << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    Check check;

    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (!check.expect (bundle.exists(), "bundle exists at " + bundle.getFullPathName()))
        return 1;

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());

    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, bundle.getFullPathName());
    if (!check.expect (found.size() == 1, "one plug-in class in the bundle, found " + juce::String (found.size())))
        return 1;
    const auto description = *found[0];
    checkDescription (description, check);

    if (auto instance = createInstance (formats, description, 44100.0, 512, check))
    {
        checkParameters (*instance, check);
        checkBuses (*instance, check);

        check.section ("audio");
        for (double rate : {44100.0, 48000.0, 96000.0})
            checkSilentOutput (*instance, rate, check);
    }

    if (check.failures == 0)
        std::cout << "host check passed" << std::endl;
    else
        std::cout << check.failures << " host check failure(s)" << std::endl;
    return check.failures == 0 ? 0 : 1;
}
