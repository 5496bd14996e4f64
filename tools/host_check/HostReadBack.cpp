#include "HostReadBack.h"

#include "HostAccess.h"
#include "processor/ParameterTable.h"
#include "processor/state/FactoryPresets.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr int numOwnParameters = morvane::numParameters;

// A host's other thread: JUCE's host keeps what is set there until its next hand-over on its own thread
// (a save, a restore or its timer), as a validator's test thread does.
template <typename Function>
void onAnotherThread (Function&& function)
{
    std::thread thread (std::forward<Function> (function));
    thread.join();
}

// What a factory program leaves in each parameter, in its units: its own values over the defaults. The gate
// steps keep what they had, here their defaults.
float programValue (const morvane::FactoryPreset& preset, const morvane::ParameterSpec& spec)
{
    auto value = spec.defaultValue;
    for (const auto& entry : preset.values)
        if (std::string_view (entry.id) == spec.id)
            value = entry.value;
    return value;
}

// A host thread other than its message thread that calls the controller, as for a host whose UI thread is not
// the one that created the plug-in: JUCE's host calls the controller on its message thread only, so that
// thread moves there while it runs. Afterwards the host's messages run for a moment, as its own loop would.
template <typename Function>
void onAnotherHostThread (Function&& function)
{
    onAnotherThread (
        [&]
        {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            function();
        });
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}

juce::String textOf (const juce::AudioProcessorParameter& parameter, float value)
{
    return parameter.getText (value, 32) + " (" + juce::String (value, 6) + ")";
}
// Chooses a factory program through the host's program parameter, handed over on the host's thread or on another
// one, and reads every parameter back at once: each must be what the instrument holds, and that the program's.
void chooseProgramAndReadBack (juce::AudioPluginInstance& instance,
                               int index,
                               const juce::String& thread,
                               bool onAnotherThread,
                               juce::AudioPluginFormatManager& formats,
                               const juce::PluginDescription& description,
                               Check& check)
{
    const auto& params = instance.getParameters();
    auto* program = programParameter (instance);
    const auto lastProgram = morvane::getNumFactoryPresets() - 1;
    if (!check.expect (program != nullptr && params.size() >= numOwnParameters, "program parameter present"))
        return;

    const auto& preset = morvane::factoryPresets()[static_cast<size_t> (index)];
    const auto where = juce::String (preset.name) + " chosen through the program parameter on " + thread;
    const auto programNormalised = static_cast<float> (index) / static_cast<float> (lastProgram);
    if (onAnotherThread)
        onAnotherHostThread ([&] { program->setValueNotifyingHost (programNormalised); });
    else
        program->setValueNotifyingHost (programNormalised);

    std::vector<float> read;
    for (int i = 0; i < numOwnParameters; ++i)
        read.push_back (params[i]->getValue());
    check.expect (std::abs (program->getValue() - programNormalised) < 1.0e-6f,
                  where + ": the host reads program " +
                      juce::String (program->getValue() * static_cast<float> (lastProgram)));

    // What the instrument holds is the program's, in its own state...
    const auto blob = stateOf (instance);
    const auto state = instrumentState (instance);
    if (!check.expect (state != nullptr, where + ": instrument state readable"))
        return;
    check.equal (state->getStringAttribute ("program"), juce::String (index), where + ": the instrument's program");
    for (const auto& spec : morvane::parameterTable)
    {
        const auto expected = programValue (preset, spec);
        const auto held = stateValue (*state, spec.id).getFloatValue();
        check.expect (std::abs (held - expected) <= 1.0e-4f * std::max (1.0f, std::abs (expected)),
                      where + ": the instrument holds " + spec.id + " " + juce::String (held) + ", expected " +
                          juce::String (expected));
    }

    // ...and the host read exactly that: a new instance given the state shows it through the client's restore.
    auto restored = create (formats, description, check);
    if (restored == nullptr)
        return;
    restored->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    const auto& holds = restored->getParameters();
    for (int i = 0; i < numOwnParameters; ++i)
        check.expect (std::abs (read[(size_t) i] - holds[i]->getValue()) < 1.0e-6f,
                      where + ": the host reads " + params[i]->getName (64) + " " +
                          textOf (*params[i], read[(size_t) i]) + ", the instrument holds " +
                          textOf (*holds[i], holds[i]->getValue()));
}

struct Sent
{
    int index;
    float value;
    float held;
};

// Every switch and choice a value between its steps, each with the step it must hold, and a continuous parameter
// on a skewed range, which keeps exactly what was sent.
std::vector<Sent> valuesBetweenSteps (Check& check)
{
    std::vector<Sent> sent;
    const float switchValues[] = {0.3f, 0.7f, 0.49f, 0.51f, 0.2f, 0.8f, 0.01f, 0.99f};
    int switches = 0;
    int choices = 0;
    for (int i = 0; i < numOwnParameters; ++i)
    {
        const auto& spec = morvane::parameterTable[static_cast<size_t> (i)];
        if (spec.kind == morvane::ParameterKind::toggle)
        {
            const auto value = switchValues[static_cast<size_t> (switches++) % std::size (switchValues)];
            sent.push_back ({i, value, value >= 0.5f ? 1.0f : 0.0f});
        }
        else if (spec.kind == morvane::ParameterKind::choice)
        {
            // Three tenths of a step below a step other than the first, a different one for each choice.
            const auto lastStep = static_cast<float> (spec.choices.count - 1);
            const auto step = static_cast<float> (1 + choices++ % (spec.choices.count - 1));
            sent.push_back ({i, (step - 0.3f) / lastStep, step / lastStep});
        }
    }
    constexpr int cutoff = morvane::parameterIndex (morvane::parameterOf<&morvane::ParameterSnapshot::cutoff>);
    sent.push_back ({cutoff, 0.123457f, 0.123457f});
    check.equal (switches, 17, "switches");
    check.equal (choices, 4, "choices");
    return sent;
}

void expectHostReads (juce::AudioPluginInstance& instance,
                      const std::vector<Sent>& sent,
                      const juce::String& when,
                      Check& check)
{
    const auto& params = instance.getParameters();
    for (const auto& s : sent)
        check.equal (params[s.index]->getValue(), s.held,
                     juce::String (morvane::parameterTable[static_cast<size_t> (s.index)].id) + " sent " +
                         juce::String (s.value, 6) + when + ": the host reads");
}

// A transport that runs, as a host's while it plays.
struct RunningTransport final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setIsPlaying (true);
        position.setBpm (120.0);
        return position;
    }
};

// Blocks rendered on an audio thread of its own, the transport running, for as long as it lives.
class Playing
{
public:
    explicit Playing (juce::AudioPluginInstance& pluginToPlay) : plugin (pluginToPlay)
    {
        plugin.setPlayHead (&transport);
        plugin.prepareToPlay (48000.0, 512);
        audio = std::thread (
            [this]
            {
                juce::AudioBuffer<float> buffer (2, 512);
                juce::MidiBuffer midi;
                while (!stopping)
                {
                    buffer.clear();
                    plugin.processBlock (buffer, midi);
                    ++blocks;
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                }
            });
        while (blocks < 2)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    ~Playing()
    {
        stopping = true;
        audio.join();
        plugin.releaseResources();
        plugin.setPlayHead (nullptr);
    }

private:
    juce::AudioPluginInstance& plugin;
    RunningTransport transport;
    std::atomic<bool> stopping{false};
    std::atomic<int> blocks{0};
    std::thread audio;
};
} // namespace

void checkProgramChangesReachTheHost (juce::AudioPluginFormatManager& formats,
                                      const juce::PluginDescription& description,
                                      Check& check)
{
    check.section ("program changes the host reads back before processing");
    auto instance = create (formats, description, check);
    if (instance == nullptr)
        return;

    // Init (Clean) is the program a new instance starts on: it reads right even when the host is not told.
    for (const int index : {3, 6, 12, 0})
        chooseProgramAndReadBack (*instance, index, "the host's thread", false, formats, description, check);
    for (const int index : {22, 9, 0, 14})
        chooseProgramAndReadBack (*instance, index, "another host thread", true, formats, description, check);
}

void checkHostReadsTheHeldSteps (juce::AudioPluginFormatManager& formats,
                                 const juce::PluginDescription& description,
                                 Check& check)
{
    check.section ("switches and choices sent values between their steps, read back before processing");
    auto instance = create (formats, description, check);
    if (instance == nullptr || !check.expect (instance->getParameters().size() >= numOwnParameters, "parameters"))
        return;
    const auto& params = instance->getParameters();
    const auto sent = valuesBetweenSteps (check);

    onAnotherThread (
        [&]
        {
            for (const auto& s : sent)
                params[s.index]->setValue (s.value);
        });
    const auto saved = instrumentState (*instance); // the save hands the values over
    expectHostReads (*instance, sent, "", check);
    for (const auto& s : sent)
    {
        const auto& spec = morvane::parameterTable[static_cast<size_t> (s.index)];
        if (saved != nullptr && spec.kind != morvane::ParameterKind::continuous)
            check.equal (stateValue (*saved, spec.id).getFloatValue(), s.held * (spec.maximum - spec.minimum),
                         juce::String (spec.id) + " sent " + juce::String (s.value, 6) + ": the instrument holds");
    }
}

void checkHostReadsWhilePlaying (juce::AudioPluginFormatManager& formats,
                                 const juce::PluginDescription& description,
                                 Check& check)
{
    check.section ("programs and values between steps while an audio thread plays");
    auto instance = create (formats, description, check);
    if (instance == nullptr || !check.expect (instance->getParameters().size() >= numOwnParameters, "parameters"))
        return;
    const Playing playing (*instance);

    for (const int index : {4, 17})
        chooseProgramAndReadBack (*instance, index, "the host's thread while playing", false, formats, description,
                                  check);

    // Handed over at once, on the host's thread; the values reach the instrument through the next blocks.
    const auto sent = valuesBetweenSteps (check);
    const auto& params = instance->getParameters();
    for (const auto& s : sent)
        params[s.index]->setValue (s.value);
    expectHostReads (*instance, sent, " while playing", check);
}

void checkRestoresAfterRandomPrograms (juce::AudioPluginFormatManager& formats,
                                       const juce::PluginDescription& description,
                                       Check& check)
{
    check.section ("state restoration after random values and programs");
    auto instance = create (formats, description, check);
    if (instance == nullptr)
        return;
    const auto& params = instance->getParameters();
    std::vector<juce::AudioProcessorParameter*> all (params.begin(), params.begin() + numOwnParameters);
    all.push_back (programParameter (*instance));
    if (!check.expect (all.back() != nullptr, "program parameter present"))
        return;

    juce::Random random (2612);
    std::vector<size_t> order (all.size());
    for (int round = 0; round < 12; ++round)
    {
        onAnotherThread (
            [&]
            {
                for (auto* p : all)
                    p->setValue (random.nextFloat());
            });
        const auto saved = stateOf (*instance);
        std::vector<float> atSave;
        for (auto* p : all)
            atSave.push_back (p->getValue());

        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        for (size_t i = order.size() - 1; i > 0; --i)
            std::swap (order[i], order[(size_t) random.nextInt ((int) i + 1)]);

        bool same = true;
        for (const auto moved : order)
        {
            onAnotherThread ([&] { all[moved]->setValue (random.nextFloat()); });
            instance->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
            for (size_t j = 0; j < all.size() && same; ++j)
                same = check.expect (std::abs (all[j]->getValue() - atSave[j]) < 1.0e-5f,
                                     "round " + juce::String (round) + ", " + all[moved]->getName (64) +
                                         " set and the save restored: the host reads " + all[j]->getName (64) + " " +
                                         textOf (*all[j], all[j]->getValue()) + ", at the save it read " +
                                         textOf (*all[j], atSave[j]));
            if (!same)
                break;
        }
        check.expect (stateOf (*instance).matches (saved.getData(), saved.getSize()),
                      "round " + juce::String (round) + ": a save after the restores is the one restored");
    }
}
