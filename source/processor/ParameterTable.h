/*
 * Describes every host parameter in one constant array of specs. Each spec gives an id, a display
 * name, a kind, a range, a default, a unit, any choice names, and the snapshot member it fills,
 * named by a member pointer. The builders in table fill a spec for each kind, while a gate step
 * names an index into gateSteps instead of a member. The lookups search the array linearly, by
 * field, by id or by gate step, at compile or run time; parameterOf turns a field that no entry
 * fills into a compile error. An entry's position in the array is its place in the host's order.
 */
#pragma once

// Every parameter the host sees, in the host's order, with the snapshot field it fills: the one place a
// parameter is described. The layout, the snapshot reader, the editor's bindings and the host check all
// derive from it. Plain C++ on purpose: the host check builds its own JUCE and cannot link the processor,
// and the engine stays free of ids, names and texts, which are the host's business.

#include "engine/ParameterSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <type_traits>

namespace morvane
{
// The kind decides which JUCE parameter the layout builds, and which member of SnapshotField is
// expected to be set.
enum class ParameterKind
{
    continuous,
    choice,
    toggle
};

// names points into a static array of count entries, in index order; an entry that is not a choice
// keeps null and 0.
struct ChoiceList
{
    const char* const* names = nullptr;
    int count = 0;
};

// Exactly one of the three members is set, or gateStep is 0 or more for an entry of gateSteps.
struct SnapshotField
{
    // Member pointers let one reader loop write any snapshot field straight from its spec, without
    // a case for each parameter.
    float ParameterSnapshot::*real = nullptr;
    int32_t ParameterSnapshot::*index = nullptr;
    bool ParameterSnapshot::*flag = nullptr;
    // -1 marks an entry that is not a gate step; 5 would make the reader write gateSteps[5].
    int gateStep = -1;
};

struct ParameterSpec
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float minimum;
    float maximum;
    float skewCentre;   // the value at normalised 0.5; 0 or below for a linear range
    float defaultValue; // in parameter units: a choice's index, a toggle's 0 or 1
    // An empty string means no unit; the same text serves as the label and is passed to the
    // value-to-text and text-to-value functions.
    const char* unit;
    ChoiceList choices;
    SnapshotField field;
};

namespace table
{
    // Any value of 0 or below gives a linear range; -1 simply makes that plain.
    constexpr float linear = -1.0f;
    // Defaults for the toggle and gateStep builders.
    constexpr bool on = true;
    constexpr bool off = false;

    // This takes defaultValue before skewCentre, while ParameterSpec stores skewCentre first; the
    // return statement below swaps them back.
    constexpr ParameterSpec ranged (const char* id,
                                    const char* name,
                                    float minimum,
                                    float maximum,
                                    float defaultValue,
                                    float skewCentre,
                                    const char* unit,
                                    float ParameterSnapshot::*field)
    {
        // {field} sets only real; the other pointers stay null and gateStep stays -1.
        return {id, name, ParameterKind::continuous, minimum, maximum, skewCentre, defaultValue, unit, {}, {field}};
    }

    // From 0 to 1, linear, without a unit.
    constexpr ParameterSpec
    level (const char* id, const char* name, float defaultValue, float ParameterSnapshot::*field)
    {
        return ranged (id, name, 0.0f, 1.0f, defaultValue, linear, "", field);
    }

    // count comes from the array's own size, so the range always ends at the last name: gateRates
    // has 4 names, giving 0 to 3.
    template <size_t count>
    constexpr ParameterSpec choice (const char* id,
                                    const char* name,
                                    const char* const (&names)[count],
                                    int defaultIndex,
                                    int32_t ParameterSnapshot::*field)
    {
        // The default index is stored as a float in parameter units, and {nullptr, field} sets
        // only the index member.
        return {id,
                name,
                ParameterKind::choice,
                0.0f,
                static_cast<float> (count - 1),
                linear,
                static_cast<float> (defaultIndex),
                "",
                {names, static_cast<int> (count)},
                {nullptr, field}};
    }

    constexpr ParameterSpec toggle (const char* id, const char* name, bool defaultOn, bool ParameterSnapshot::*field)
    {
        // A toggle runs from 0 to 1, with its default as 1.0f or 0.0f.
        return {id, name, ParameterKind::toggle,    0.0f, 1.0f, linear, defaultOn ? 1.0f : 0.0f,
                "", {},   {nullptr, nullptr, field}};
    }

    constexpr ParameterSpec gateStep (const char* id, const char* name, bool defaultOn, int step)
    {
        // All three pointers stay null, so the step number alone names the target.
        return {id,
                name,
                ParameterKind::toggle,
                0.0f,
                1.0f,
                linear,
                defaultOn ? 1.0f : 0.0f,
                "",
                {},
                {nullptr, nullptr, nullptr, step}};
    }

    // The names are listed in index order, so gateRate's default of 1 is "1/16".
    inline constexpr const char* gateRates[] = {"1/8", "1/16", "1/32", "1/16T"};
    inline constexpr const char* distortionTypes[] = {"Tube", "Tape", "Fuzz", "Wavefold", "Bitcrush", "Blown Speaker"};
    inline constexpr const char* delayTimes[] = {"1/4", "1/8.", "1/8", "1/16"};
    inline constexpr const char* stingTypes[] = {"Slam", "Shriek Stabs", "Sub Boom", "Metal Crash"};

    using S = ParameterSnapshot;

    // clang-format off
    inline constexpr ParameterSpec parameters[] = {
        level ("droneLevel", "Drone Level", 0.8f, &S::droneLevel),
        level ("droneDetune", "Drone Detune", 0.35f, &S::droneDetune),
        level ("droneFold", "Drone Fold", 0.2f, &S::droneFold),
        level ("droneSub", "Drone Sub", 0.3f, &S::droneSub),
        level ("metalLevel", "Metal Level", 0.4f, &S::metalLevel),
        level ("metalResonance", "Metal Resonance", 0.7f, &S::metalResonance),
        level ("metalTone", "Metal Tone", 0.5f, &S::metalTone),
        level ("airLevel", "Air Level", 0.25f, &S::airLevel),
        level ("airMotion", "Air Motion", 0.4f, &S::airMotion),
        level ("pianoLevel", "Piano Level", 0.0f, &S::pianoLevel),
        level ("pianoBreak", "Piano Break", 0.5f, &S::pianoBreak),
        level ("whisperLevel", "Whisper Level", 0.0f, &S::whisperLevel),
        level ("whisperDemon", "Whisper Demon", 0.4f, &S::whisperDemon),
        level ("bellLevel", "Hell's Bells Level", 0.0f, &S::bellLevel),
        level ("bellSinister", "Hell's Bells Sinister", 0.3f, &S::bellSinister),
        level ("symphonyLevel", "Twisted Strings Level", 0.0f, &S::symphonyLevel),
        level ("symphonyTwist", "Twisted Strings Sinister", 0.3f, &S::symphonyTwist),
        level ("ghostLevel", "Ghost Piano Level", 0.0f, &S::ghostLevel),
        level ("ghostBreak", "Ghost Piano Break", 0.5f, &S::ghostBreak),
        level ("organLevel", "Organ Level", 0.0f, &S::organLevel),
        level ("organDement", "Organ Dement", 0.5f, &S::organDement),
        level ("organStops", "Organ Stops", 0.5f, &S::organStops),
        level ("heartLevel", "Heartbeat Level", 0.0f, &S::heartLevel),
        ranged ("heartRate", "Heartbeat Rate", 30.0f, 200.0f, 70.0f, 80.0f, "BPM", &S::heartRate),
        level ("heartPanic", "Heartbeat Panic", 0.2f, &S::heartPanic),
        level ("chainLevel", "Chains Level", 0.0f, &S::chainLevel),
        level ("chainRattle", "Chains Rattle", 0.4f, &S::chainRattle),
        level ("chainRust", "Chains Rust", 0.5f, &S::chainRust),
        ranged ("cutoff", "Cutoff", 40.0f, 16000.0f, 2500.0f, 1200.0f, "Hz", &S::cutoff),
        level ("resonance", "Resonance", 0.25f, &S::resonance),
        level ("envAmount", "Filter Env", 0.3f, &S::envAmount),
        ranged ("attack", "Attack", 0.001f, 10.0f, 1.2f, 0.8f, "s", &S::attack),
        ranged ("decay", "Decay", 0.01f, 10.0f, 1.0f, 1.0f, "s", &S::decay),
        level ("sustain", "Sustain", 0.8f, &S::sustain),
        ranged ("release", "Release", 0.01f, 15.0f, 3.0f, 2.0f, "s", &S::release),
        level ("wrell", "MORVANE", 0.3f, &S::wrell),
        level ("morvane", "CRUSH", 0.15f, &S::morvane),
        level ("ringMix", "Ring Mix", 0.0f, &S::ringMix),
        ranged ("ringFreq", "Ring Freq", 5.0f, 2000.0f, 120.0f, 150.0f, "Hz", &S::ringFreq),
        level ("wobble", "Wobble", 0.15f, &S::wobble),
        level ("gateDepth", "Gate Depth", 0.0f, &S::gateDepth),
        choice ("gateRate", "Gate Rate", gateRates, 1, &S::gateRate),
        gateStep ("gate0", "Gate Step 1", on, 0),
        gateStep ("gate1", "Gate Step 2", off, 1),
        gateStep ("gate2", "Gate Step 3", on, 2),
        gateStep ("gate3", "Gate Step 4", on, 3),
        gateStep ("gate4", "Gate Step 5", off, 4),
        gateStep ("gate5", "Gate Step 6", on, 5),
        gateStep ("gate6", "Gate Step 7", off, 6),
        gateStep ("gate7", "Gate Step 8", on, 7),
        gateStep ("gate8", "Gate Step 9", on, 8),
        gateStep ("gate9", "Gate Step 10", off, 9),
        gateStep ("gate10", "Gate Step 11", off, 10),
        gateStep ("gate11", "Gate Step 12", on, 11),
        gateStep ("gate12", "Gate Step 13", off, 12),
        gateStep ("gate13", "Gate Step 14", on, 13),
        gateStep ("gate14", "Gate Step 15", on, 14),
        gateStep ("gate15", "Gate Step 16", off, 15),
        level ("distDrive", "Distortion Drive", 0.0f, &S::distDrive),
        level ("distTone", "Distortion Tone", 0.7f, &S::distTone),
        level ("distMix", "Distortion Mix", 1.0f, &S::distMix),
        choice ("distType", "Distortion Type", distortionTypes, 0, &S::distType),
        level ("delayMix", "Delay Mix", 0.15f, &S::delayMix),
        ranged ("delayFeedback", "Delay Feedback", 0.0f, 0.95f, 0.45f, linear, "", &S::delayFeedback),
        choice ("delayTime", "Delay Time", delayTimes, 1, &S::delayTime),
        level ("reverbMix", "Reverb Mix", 0.35f, &S::reverbMix),
        level ("reverbSize", "Reverb Size", 0.7f, &S::reverbSize),
        level ("stingLevel", "Sting Level", 0.8f, &S::stingLevel),
        choice ("stingType", "Sting Type", stingTypes, 0, &S::stingType),
        toggle ("stingZone", "Sting Zone (C6+)", on, &S::stingZone),
        ranged ("outputDb", "Output", -36.0f, 6.0f, -6.0f, linear, "dB", &S::outputDb),
    };
    // clang-format on
} // namespace table

// A reference to the array, not a copy, so specs reached through it are elements of one array and
// parameterIndex can subtract pointers.
inline constexpr auto& parameterTable = table::parameters;
inline constexpr int numParameters = static_cast<int> (std::size (parameterTable));
// Taken from the snapshot's array size, so resizing gateSteps changes this count, and the
// compile-time check then requires a matching set of gate entries.
inline constexpr int numGateSteps = static_cast<int> (std::extent_v<decltype (ParameterSnapshot::gateSteps)>);

// spec must be an element of parameterTable; &parameterTable[3] gives 3.
constexpr int parameterIndex (const ParameterSpec& spec) noexcept { return static_cast<int> (&spec - parameterTable); }

// The entry that fills a field, or null when none does.
constexpr const ParameterSpec* findParameter (float ParameterSnapshot::*field) noexcept
{
    // Returns the first match. The uniqueness check allows at most one match for any field that is
    // set.
    for (const auto& spec : parameterTable)
        if (spec.field.real == field)
            return &spec;
    return nullptr;
}

constexpr const ParameterSpec* findParameter (int32_t ParameterSnapshot::*field) noexcept
{
    for (const auto& spec : parameterTable)
        if (spec.field.index == field)
            return &spec;
    return nullptr;
}

constexpr const ParameterSpec* findParameter (bool ParameterSnapshot::*field) noexcept
{
    for (const auto& spec : parameterTable)
        if (spec.field.flag == field)
            return &spec;
    return nullptr;
}

// Compares the characters, not the pointers: any spelling of "cutoff" finds its entry, and an
// unknown id gives null.
constexpr const ParameterSpec* findParameter (std::string_view id) noexcept
{
    for (const auto& spec : parameterTable)
        if (id == spec.id)
            return &spec;
    return nullptr;
}

constexpr const ParameterSpec* findGateStep (int step) noexcept
{
    // The >= 0 test matters because every entry that is not a gate step holds -1: without it,
    // findGateStep (-1) would return the first level entry.
    for (const auto& spec : parameterTable)
        if (spec.field.gateStep >= 0 && spec.field.gateStep == step)
            return &spec;
    return nullptr;
}

// The entry of a snapshot field, found while compiling: naming a field no entry fills does not compile.
template <auto field>
inline constexpr const ParameterSpec& parameterOf = *findParameter (field);

// Step 0 to numGateSteps - 1; the table has every one (ParameterTable.cpp checks it).
constexpr const ParameterSpec& gateStepParameter (int step) noexcept { return *findGateStep (step); }

// False both for an unknown id and for any entry that fills a snapshot member.
constexpr bool isGateStep (std::string_view id) noexcept
{
    const auto* spec = findParameter (id);
    return spec != nullptr && spec->field.gateStep >= 0;
}
} // namespace morvane
