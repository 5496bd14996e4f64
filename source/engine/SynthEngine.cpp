#include "engine/SynthEngine.h"

namespace morvane
{
SynthEngine::SynthEngine() = default;
} // namespace morvane
