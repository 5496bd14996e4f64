/*
 * Drives plugin instances loaded through the host's format manager to check that saved state,
 * program changes and switch values survive the path between host and instrument. Each check
 * creates instances with create and moves them with setCurrentProgram and moveEveryParameter. It
 * saves with stateOf, restores with setStateInformation, then compares what the host reads through
 * sameParameters and what the instrument holds through instrumentState and stateValue. The
 * TemporaryHome preset folder is shared state: whether a user preset file exists when an instance
 * is created decides how many programs that instance lists, so the checks write and delete that
 * file around create calls in a set order.
 */
#include "StateAndPrograms.h"

#include "HostAccess.h"
#include "processor/ParameterTable.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
// Only this many parameters belong to the instrument; loops stop here even though the host's
// parameter list may be longer, as the size checks allow.
constexpr int numOwnParameters = morvane::numParameters;

// The factory programs in host order, 23 in all; checkPrograms needs exactly this list, so its
// instance must see no user preset in the folder.
const char* const factoryProgramNames[] = {
    "Init (Clean)",    "Unease",      "Basement Hum",    "Bowed Morgue",  "Whispers Behind You", "Heartbeat Gate",
    "Asylum Pulse",    "Total Wrell", "Shock Stabs",     "Broken Piano",  "Demonic Whispers",    "Haunted Parlor",
    "Rusty Chains",    "Dungeon",     "Twisted Strings", "Funeral Bells", "Hell's Bells",        "Church Bells (Clean)",
    "Satanic Strings", "Ghost Piano", "Demented Organ",  "Heartbeat",     "Panic Attack",
};

// Every own parameter away from where a program would put it, the same way each time; switches and choices
// on one of their steps, so that what the host set is what the instrument holds.
void moveEveryParameter (juce::AudioPluginInstance& instance)
{
    const auto& params = instance.getParameters();
    for (int i = 0; i < numOwnParameters && i < params.size(); ++i)
    {
        // Spreads values by a fixed step around the unit range: index 0 gets 0.137, 1 gets 0.526,
        // 2 gets 0.915, 3 wraps to 0.304, so two instances moved this way end up equal.
        auto value = std::fmod (0.137f + 0.389f * static_cast<float> (i), 1.0f);
        const auto steps = params[i]->getNumSteps();
        // Parameters with 2 to 99 steps snap to their nearest step: a two-step switch at 0.526
        // becomes 1, at 0.137 becomes 0; a five-step choice at 0.915 gives 3.66 steps, rounded to
        // 4, so 1. Other parameters keep the raw value.
        if (steps > 1 && steps < 100)
            value = std::round (value * static_cast<float> (steps - 1)) / static_cast<float> (steps - 1);
        params[i]->setValueNotifyingHost (value);
    }
}

// Every value the instrument itself holds, as its own state says.
void sameInstrumentValues (juce::AudioPluginInstance& actual,
                           juce::AudioPluginInstance& expected,
                           const juce::String& what,
                           Check& check)
{
    const auto a = instrumentState (actual);
    const auto e = instrumentState (expected);
    // Without both states nothing can be compared, so one failed expectation stands for all the
    // per-value checks.
    if (!check.expect (a != nullptr && e != nullptr, what + ": instrument state readable"))
        return;
    // The expected state drives the loop below, so a value missing on the actual side shows up by
    // id, while one missing on the expected side shows up only in this count.
    check.equal (e->getNumChildElements(), numOwnParameters, what + ": values in the state");
    for (auto* child : e->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        const auto expectedValue = child->getStringAttribute ("value");
        const auto value = stateValue (*a, id);
        // Compared as floats within 1e-6, so values that differ only in how their text is
        // formatted still pass.
        check.expect (std::abs (value.getFloatValue() - expectedValue.getFloatValue()) < 1.0e-6f,
                      what + ": " + id + " holds " + value + ", expected " + expectedValue);
    }
}
} // namespace

void checkStateRoundTrip (juce::AudioPluginFormatManager& formats,
                          const juce::PluginDescription& description,
                          const TemporaryHome& home,
                          Check& check)
{
    check.section ("state");
    {
        auto source = create (formats, description, check);
        auto restored = create (formats, description, check);
        if (source == nullptr || restored == nullptr)
            return;

        // The program is set before the parameters move, so the saved state names program 18 while
        // holding values that are not the program's; the restore has to keep both, not reload the
        // program over the values.
        source->setCurrentProgram (18);
        moveEveryParameter (*source);
        const auto blob = stateOf (*source);
        check.expect (blob.getSize() > 0, "state saved through the bundle");

        restored->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        sameParameters (*restored, *source, "restored", check);
        sameInstrumentValues (*restored, *source, "restored", check);
        check.equal (restored->getCurrentProgram(), 18, "restored program");
    }

    // A project saved on a user preset that is gone by the time it is reopened keeps its own sound, and names
    // no program (the client would otherwise load its last program over it).
    const auto presetFile = home.presetFolder().getChildFile ("Zeta.wrellpreset");
    // Writing the preset before source is created makes it list 24 programs, the user preset being
    // number 23 after the factory ones.
    check.expect (home.presetFolder().createDirectory().wasOk() &&
                      presetFile.replaceWithText ("<MORVANE><PARAM id=\"droneLevel\" value=\"0.5\"/></MORVANE>"),
                  "user preset written");
    juce::MemoryBlock staleBlob;
    // Declared outside the block so that source is still alive for the comparisons after its
    // preset is deleted.
    std::unique_ptr<juce::AudioPluginInstance> source;
    {
        source = create (formats, description, check);
        if (source == nullptr)
            return;
        check.equal (source->getNumPrograms(), 24, "programs with one user preset");
        source->setCurrentProgram (23);
        moveEveryParameter (*source);
        staleBlob = stateOf (*source);
    }
    // Deleting the file before reopened is created leaves it with only the factory programs, so
    // the restored state names a program it does not list.
    presetFile.deleteFile();

    auto reopened = create (formats, description, check);
    if (reopened == nullptr)
        return;
    reopened->setStateInformation (staleBlob.getData(), static_cast<int> (staleBlob.getSize()));
    const juce::String what ("restored after its user preset was deleted");
    sameParameters (*reopened, *source, what, check);
    sameInstrumentValues (*reopened, *source, what, check);
    // A program of -1 means none is named; if the state cannot be read, sameInstrumentValues has
    // already reported it.
    if (const auto state = instrumentState (*reopened))
        check.equal (state->getStringAttribute ("program"), juce::String ("-1"), what + ": program");
}

void checkRestoreAfterTheListGrew (juce::AudioPluginFormatManager& formats,
                                   const juce::PluginDescription& description,
                                   const TemporaryHome& home,
                                   Check& check)
{
    check.section ("restore after the program list grew");
    // An empty folder means instance lists only the 23 factory programs when it is created.
    home.presetFolder().deleteRecursively();
    auto instance = create (formats, description, check); // the client sizes its program list now: 23
    if (instance == nullptr)
        return;

    // A preset saved since (here by another instance): opening the editor rescans and lists it as program 23.
    const auto presetFile = home.presetFolder().getChildFile ("Mine.wrellpreset");
    check.expect (home.presetFolder().createDirectory().wasOk() &&
                      presetFile.replaceWithText ("<MORVANE><PARAM id=\"droneLevel\" value=\"0.5\"/></MORVANE>"),
                  "user preset written");
    {
        // The editor lives only for this block: opening it makes instance rescan and gain program
        // 23, and it is destroyed before the restore.
        const std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        check.expect (editor != nullptr, "editor opened");
    }

    // A state saved on that preset, as an undo or a snapshot recall hands it back.
    auto source = create (formats, description, check);
    if (source == nullptr)
        return;
    // source is created after the file exists, so it can select program 23, past what instance's
    // host program parameter was sized for.
    source->setCurrentProgram (23);
    moveEveryParameter (*source);
    const auto blob = stateOf (*source);

    instance->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    const juce::String what ("restored on a program past the host's list");
    sameParameters (*instance, *source, what, check);
    sameInstrumentValues (*instance, *source, what, check);
    // Removes the preset so the folder is as it was for later checks.
    presetFile.deleteFile();
}

void checkSwitchesHoldOffOrOn (juce::AudioPluginFormatManager& formats,
                               const juce::PluginDescription& description,
                               Check& check)
{
    check.section ("switches sent values in between");
    auto instance = create (formats, description, check);
    auto fresh = create (formats, description, check);
    if (instance == nullptr || fresh == nullptr)
        return;
    const auto& params = instance->getParameters();
    if (!check.expect (params.size() >= numOwnParameters, "parameters present"))
        return;

    // What the host sends each switch, then a second value on the same side of a half.
    const float sent[] = {0.3f, 0.7f, 0.49f, 0.51f, 0.5f, 0.01f, 0.99f, 0.25f, 0.75f};
    // A switch holds on from 0.5 upward: 0.5 and 0.51 read as on, 0.49 as off.
    const auto heldFor = [] (float value) { return value >= 0.5f ? 1.0f : 0.0f; };
    // Another value on the same side of 0.5: 0.7 becomes 0.69 and 0.3 becomes 0.12. These are set
    // after the save, so the restore has to bring back exactly 0 or 1 rather than keep an
    // in-between value.
    const auto sameSide = [] (float value) { return value >= 0.5f ? 0.6f + 0.3f * (1.0f - value) : 0.4f * value; };

    struct Switch
    {
        int index;
        const char* id;
        float sent;
    };
    std::vector<Switch> switches;
    for (int i = 0; i < numOwnParameters; ++i)
    {
        const auto& spec = morvane::parameterTable[static_cast<size_t> (i)];
        if (spec.kind == morvane::ParameterKind::toggle)
            switches.push_back ({i, spec.id, sent[switches.size() % std::size (sent)]});
    }
    check.equal (static_cast<int> (switches.size()), 17, "switches");

    // A block after every change, so that the values also travel the way they do while a host plays.
    const auto renderBlock = [] (juce::AudioPluginInstance& plugin)
    {
        // Each call runs a whole cycle, preparing, rendering one stereo block of 512 samples at 48
        // kHz and releasing.
        plugin.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
        plugin.releaseResources();
    };

    for (const auto& s : switches)
        params[s.index]->setValueNotifyingHost (s.sent);
    renderBlock (*instance);
    for (const auto& s : switches)
        check.equal (params[s.index]->getText (params[s.index]->getValue(), 16),
                     juce::String (heldFor (s.sent) > 0.5f ? "On" : "Off"),
                     juce::String (s.id) + " sent " + juce::String (s.sent) + ": text the host shows");

    const auto blob = stateOf (*instance);
    const auto saved = instrumentState (*instance);
    if (!check.expect (saved != nullptr, "instrument state readable"))
        return;
    // The saved state must hold exactly 0 or 1, with no tolerance.
    for (const auto& s : switches)
        check.equal (stateValue (*saved, s.id).getFloatValue(), heldFor (s.sent),
                     juce::String (s.id) + " sent " + juce::String (s.sent) + ": saved");

    for (const auto& s : switches)
        params[s.index]->setValueNotifyingHost (sameSide (s.sent));
    renderBlock (*instance);

    // Both the instance moved after the save and a fresh one get the same blob, so the restore is
    // checked with and without earlier values in place.
    instance->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    fresh->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    for (auto* restored : {instance.get(), fresh.get()})
    {
        const auto what = juce::String (restored == instance.get() ? "restored" : "restored into a new instance");
        for (const auto& s : switches)
            check.equal (restored->getParameters()[s.index]->getValue(), heldFor (s.sent),
                         juce::String (s.id) + " sent " + juce::String (s.sent) + ": " + what + ", the host reads");
        const auto state = instrumentState (*restored);
        if (!check.expect (state != nullptr, what + ": instrument state readable"))
            continue;
        for (auto* child : saved->getChildIterator())
        {
            const auto id = child->getStringAttribute ("id");
            // Compared as text, so each restored state must write back exactly what was saved.
            check.equal (stateValue (*state, id), child->getStringAttribute ("value"),
                         what + ": " + id + " saved again");
        }
    }
}

void checkPrograms (juce::AudioPluginInstance& instance, Check& check)
{
    check.section ("programs");
    // The count must match before names are read by index, since the loop indexes the fixed array
    // up to the instance's count.
    if (!check.equal (instance.getNumPrograms(), static_cast<int> (std::size (factoryProgramNames)), "programs"))
        return;
    for (int i = 0; i < instance.getNumPrograms(); ++i)
        check.equal (instance.getProgramName (i), juce::String (factoryProgramNames[i]),
                     "name of program " + juce::String (i));

    // "Bowed Morgue" sets Metal Resonance (a plain 0 to 1 level) to 0.92.
    instance.setCurrentProgram (3);
    // Program 3 must reach the host's current program and the instrument's own program and name.
    check.equal (instance.getCurrentProgram(), 3, "program after a change from the host");
    if (const auto state = instrumentState (instance))
    {
        check.equal (state->getStringAttribute ("program"), juce::String ("3"), "program the instrument holds");
        check.equal (state->getStringAttribute ("programName"), juce::String ("Bowed Morgue"), "its name");
        check.expect (std::abs (stateValue (*state, "metalResonance").getFloatValue() - 0.92f) < 1.0e-6f,
                      "program change reaches the instrument: metalResonance " + stateValue (*state, "metalResonance"));
    }
    else
    {
        check.expect (false, "instrument state readable");
    }
    // Leaves the instance back on the first program for whoever uses it next.
    instance.setCurrentProgram (0);
}
