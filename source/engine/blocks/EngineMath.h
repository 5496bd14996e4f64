/*
 * Pi and two pi as float and double compile-time constants.
 */
#pragma once

namespace morvane
{
constexpr float pi = 3.14159265358979323846f;
constexpr float twoPi = 2.0f * pi;
constexpr double twoPiDouble = 6.28318530717958647692;
} // namespace morvane
