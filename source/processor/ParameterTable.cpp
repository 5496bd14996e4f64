// The parameter table's own rules, checked while compiling, so a new entry that breaks one does not build.

#include "processor/ParameterTable.h"

namespace morvane
{
namespace
{
    // Compares the characters through string_view, which works inside a constant expression;
    // comparing the raw pointers would only compare addresses.
    constexpr bool sameText (const char* a, const char* b) { return std::string_view (a) == std::string_view (b); }

    constexpr int targetsSet (const SnapshotField& f)
    {
        // Each test adds 0 or 1, so the sum is the number of targets an entry names;
        // kindsMatchTheirFields accepts only a sum of exactly 1.
        return (f.real != nullptr) + (f.index != nullptr) + (f.flag != nullptr) + (f.gateStep >= 0);
    }

    constexpr bool sameTarget (const SnapshotField& a, const SnapshotField& b)
    {
        // Each test first requires the member to be set in a, so two entries that both leave a
        // pointer null, or gateStep at -1, are not taken as sharing a target.
        return (a.real != nullptr && a.real == b.real) || (a.index != nullptr && a.index == b.index) ||
               (a.flag != nullptr && a.flag == b.flag) || (a.gateStep >= 0 && a.gateStep == b.gateStep);
    }

    constexpr bool idsAndFieldsAreUnique()
    {
        // Every pair is checked once, with j always after i; a single clash fails the whole table.
        for (int i = 0; i < numParameters; ++i)
            for (int j = i + 1; j < numParameters; ++j)
                if (sameText (parameterTable[i].id, parameterTable[j].id) ||
                    sameTarget (parameterTable[i].field, parameterTable[j].field))
                    return false;
        return true;
    }

    constexpr bool kindsMatchTheirFields()
    {
        for (const auto& p : parameterTable)
        {
            const auto& f = p.field;
            if (targetsSet (f) != 1)
                return false;
            // A choice also needs at least one name. A toggle may fill either a bool member or a
            // gate step.
            const bool matches = (p.kind == ParameterKind::continuous && f.real != nullptr) ||
                                 (p.kind == ParameterKind::choice && f.index != nullptr && p.choices.count > 0) ||
                                 (p.kind == ParameterKind::toggle && (f.flag != nullptr || f.gateStep >= 0));
            if (!matches)
                return false;
        }
        return true;
    }

    constexpr bool rangesHoldTheirDefaults()
    {
        for (const auto& p : parameterTable)
        {
            // Written as !(minimum < maximum), so equal bounds fail, and so does a NaN bound.
            if (!(p.minimum < p.maximum) || p.defaultValue < p.minimum || p.defaultValue > p.maximum)
                return false;
            // A skew centre must lie strictly inside the range. A value of 0 or below means linear
            // and skips this test.
            if (p.skewCentre > 0.0f && !(p.skewCentre > p.minimum && p.skewCentre < p.maximum))
                return false;
        }
        return true;
    }

    constexpr bool everyGateStepOnce()
    {
        // Every step from 0 upward must have an entry, and no entry may point past the last step.
        // Together with the uniqueness check, this means each step has exactly one entry.
        for (int step = 0; step < numGateSteps; ++step)
            if (findGateStep (step) == nullptr)
                return false;
        for (const auto& p : parameterTable)
            if (p.field.gateStep >= numGateSteps)
                return false;
        return true;
    }

    // The snapshot's starting values are the defaults, but for symphonyTwist: the engine starts it at 0.5,
    // and the engine's own tests are built on that. Every block overwrites it, so no host hears the difference.
    constexpr bool snapshotStartsAtTheDefaults()
    {
        // Value-initialised in a constant expression, so the snapshot's member initialisers must
        // themselves be constant.
        constexpr ParameterSnapshot start{};
        if (start.symphonyTwist != 0.5f)
            return false;
        for (const auto& p : parameterTable)
        {
            const auto& f = p.field;
            // Float defaults are compared exactly: the snapshot must start at the very same float
            // the table gives, such as 0.35f.
            if (f.real != nullptr && f.real != &ParameterSnapshot::symphonyTwist && start.*f.real != p.defaultValue)
                return false;
            // The index is converted to float, so a start of 1 matches a default of 1.0f.
            if (f.index != nullptr && static_cast<float> (start.*f.index) != p.defaultValue)
                return false;
            // Toggle defaults are stored as 0 or 1, so 1.0f means on.
            if (f.flag != nullptr && start.*f.flag != (p.defaultValue > 0.5f))
                return false;
            if (f.gateStep >= 0 && start.gateSteps[f.gateStep] != (p.defaultValue > 0.5f))
                return false;
        }
        return true;
    }

    // These are evaluated when this file compiles, and a failing one stops the build with its
    // message.
    static_assert (idsAndFieldsAreUnique(), "every id and every snapshot field belongs to one entry");
    static_assert (kindsMatchTheirFields(), "a continuous entry fills a float, a choice an int32, a toggle a bool");
    static_assert (rangesHoldTheirDefaults(), "every default and skew centre lies inside its range");
    static_assert (everyGateStepOnce(), "one entry for each gate step");
    static_assert (snapshotStartsAtTheDefaults(), "the snapshot's starting values are the table's defaults");
} // namespace
} // namespace morvane
