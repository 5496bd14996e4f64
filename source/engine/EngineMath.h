/*
 * Float constants for pi and two pi, for angle arithmetic.
 */
#pragma once

namespace morvane
{
constexpr float pi = 3.14159265358979323846f;
constexpr float twoPi = 2.0f * pi;
} // namespace morvane
