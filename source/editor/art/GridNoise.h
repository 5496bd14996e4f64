#pragma once

#include <memory>
#include <vector>

// The art's fractal noise on a grid of whole pixels, a row at a time. Along a row a column's lattice
// cell and weight never change, and the row's pixels share its lattice values; worked out once each,
// they leave only the blend per pixel. The values are those of fractalNoise and valueNoise bit for bit.
namespace morvane
{
// Copies share the column tables, which never change, and have rows of their own: each thread
// rendering rows takes a copy.
class GridNoise
{
public:
    // fractalNoise (x / xDivisor, y / yDivisor, seed, octaves) for 0 <= x < width and y >= 0; both
    // divisors positive, octaves at least 1.
    GridNoise (int width, float xDivisor, float yDivisor, int seed, int octaves);

    // The row the next reads come from; rows may be visited in any order.
    void setRow (int y);

    // fractalNoise at (x, row).
    float at (int x) const noexcept;
    // valueNoise (x / xDivisor, row / yDivisor, seed): the first octave alone.
    float valueAt (int x) const noexcept;

private:
    struct Columns
    {
        std::vector<int> cell;     // per column: the lattice column left of it
        std::vector<float> weight; // per column: its smoothed weight within that cell
    };

    struct Octave
    {
        float frequency = 1.0f;
        float amplitude = 0.5f;
        int seed = 0;
        std::shared_ptr<const Columns> columns;
        const int* cell = nullptr; // the columns' own arrays
        const float* weight = nullptr;
        int rowCell = -1; // the lattice row above the current row, -1 before the first
        float rowWeight = 0.0f;
        std::vector<float> lower; // lattice values on rowCell, one per lattice column
        std::vector<float> upper; // and on rowCell + 1
    };

    float blendAt (const Octave& octave, int x) const noexcept;

    float yDivisor;
    float totalWeight = 0.0f;
    std::vector<Octave> octaves;
};
} // namespace morvane
