/*
 * Builds the two lists that the host check compares the loaded plug-in against. The first holds
 * parameter names and units, copied in order from the processor's parameter table. The second
 * holds fixed display texts expected at chosen normalised values. Each list is built on the first
 * call and kept in a function-local static, so the returned references stay valid for the rest of
 * the run.
 */
#include "ExpectedParameters.h"

#include "processor/ParameterTable.h"

namespace
{
using S = morvane::ParameterSnapshot;

// Turns a ParameterSnapshot member pointer into a host index through parameterOf and
// parameterIndex at compile time. The text list below names its parameters by field, not by bare
// numbers.
template <auto field>
constexpr int indexOf = morvane::parameterIndex (morvane::parameterOf<field>);
} // namespace

const std::vector<ExpectedParameter>& expectedParameters()
{
    static const std::vector<ExpectedParameter> list = []
    {
        std::vector<ExpectedParameter> all;
        for (const auto& spec : morvane::parameterTable)
            all.push_back ({spec.name, spec.unit});
        return all;
    }();
    return list;
}

const std::vector<ExpectedText>& expectedTexts()
{
    static const std::vector<ExpectedText> list{
        {indexOf<&S::droneLevel>, 0.0f, "0%"},          {indexOf<&S::droneLevel>, 0.5f, "50%"},
        {indexOf<&S::droneLevel>, 1.0f, "100%"},        {indexOf<&S::heartRate>, 0.0f, "30 BPM"},
        {indexOf<&S::heartRate>, 1.0f, "200 BPM"},      {indexOf<&S::cutoff>, 0.0f, "40 Hz"},
        {indexOf<&S::cutoff>, 1.0f, "16.00 kHz"},       {indexOf<&S::attack>, 0.0f, "1 ms"},
        {indexOf<&S::attack>, 1.0f, "10.00 s"},         {indexOf<&S::release>, 1.0f, "15.00 s"},
        {indexOf<&S::ringFreq>, 0.0f, "5 Hz"},          {indexOf<&S::ringFreq>, 1.0f, "2.00 kHz"},
        {indexOf<&S::gateRate>, 0.0f, "1/8"},           {indexOf<&S::gateRate>, 1.0f, "1/16T"},
        {indexOf<&S::distType>, 1.0f, "Blown Speaker"}, {indexOf<&S::delayFeedback>, 1.0f, "95%"},
        {indexOf<&S::delayTime>, 0.0f, "1/4"},          {indexOf<&S::stingType>, 1.0f, "Metal Crash"},
        {indexOf<&S::outputDb>, 0.0f, "-36.0 dB"},      {indexOf<&S::outputDb>, 1.0f, "6.0 dB"},
    };
    return list;
}
