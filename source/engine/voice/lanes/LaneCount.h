#pragma once

namespace morvane::lanes
{
// Voices side by side: lane l of every quad of a group's state is the l-th voice of the group.
constexpr int numLanes = 4;
} // namespace morvane::lanes
