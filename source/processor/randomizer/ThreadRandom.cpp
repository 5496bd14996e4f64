#include "processor/randomizer/ThreadRandom.h"

namespace morvane
{
juce::Random& threadRandom()
{
    // The default constructor seeds from the clock; thread_local defers that to first use.
    thread_local juce::Random random;
    return random;
}
} // namespace morvane
