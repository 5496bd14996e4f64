#include "editor/art/GridNoise.h"
#include "editor/art/ArtNoise.h"

#include <gtest/gtest.h>

#include <vector>

using namespace morvane;

namespace
{
struct Case
{
    int width;
    float xDivisor, yDivisor;
    int seed, octaves;
};

// The texture's own layers and some that are not: cells of under a pixel, a negative seed, a row
// divisor other than the column one, and widths that end just inside or outside a lattice cell.
const Case cases[] = {
    {1120, 30.0f, 30.0f, 211, 3},    {1120, 9.0f, 240.0f, 909, 3},  {1120, 5.0f, 120.0f, 31337, 2},
    {1120, 260.0f, 260.0f, 77, 2},   {1120, 170.0f, 170.0f, 42, 4}, {61, 0.7f, 1.3f, -12345, 4},
    {37, 7.0f, 7.0f, 2147483647, 1}, {1, 3.0f, 3.0f, 8, 2},         {300, 2.5f, 0.9f, 0, 1},
};
} // namespace

// Bit for bit, whatever order the rows come in: straight down, skipping (as the bands do), backwards.
TEST (GridNoise, EqualsFractalAndValueNoiseAtEveryPixel)
{
    for (const auto& c : cases)
    {
        GridNoise grid (c.width, c.xDivisor, c.yDivisor, c.seed, c.octaves);
        std::vector<int> rows;
        for (int y = 0; y < 70; ++y)
            rows.push_back (y);
        for (int y = 3; y < 400; y += 8)
            rows.push_back (y);
        for (int y = 900; y > 880; --y)
            rows.push_back (y);

        for (int y : rows)
        {
            grid.setRow (y);
            const float fy = static_cast<float> (y) / c.yDivisor;

            for (int x = 0; x < c.width; ++x)
            {
                const float fx = static_cast<float> (x) / c.xDivisor;
                ASSERT_EQ (grid.at (x), fractalNoise (fx, fy, c.seed, c.octaves))
                    << "divisors " << c.xDivisor << ", " << c.yDivisor << " at " << x << ", " << y;
                ASSERT_EQ (grid.valueAt (x), valueNoise (fx, fy, c.seed))
                    << "divisors " << c.xDivisor << ", " << c.yDivisor << " at " << x << ", " << y;
            }
        }
    }
}

// Each thread rendering rows takes a copy: copies read the same columns, and a row set on one leaves
// the others where they were.
TEST (GridNoise, CopiesKeepRowsOfTheirOwn)
{
    const GridNoise prototype (400, 9.0f, 240.0f, 909, 3);
    GridNoise first = prototype;
    GridNoise second = prototype;
    first.setRow (5);
    second.setRow (700);
    first.setRow (6);

    for (int x = 0; x < 400; ++x)
    {
        const float fx = static_cast<float> (x) / 9.0f;
        ASSERT_EQ (first.at (x), fractalNoise (fx, 6.0f / 240.0f, 909, 3)) << x;
        ASSERT_EQ (second.at (x), fractalNoise (fx, 700.0f / 240.0f, 909, 3)) << x;
    }
}
