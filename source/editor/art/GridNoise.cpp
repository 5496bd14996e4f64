/*
 * Precomputes, per octave, every column's lattice cell and smoothed weight, and keeps the lattice
 * values of the two rows around the current row. setRow refreshes those values only when the row
 * enters another lattice cell, so at and valueAt only blend. setRow must come before any read.
 */
#include "editor/art/GridNoise.h"

#include "editor/art/ArtLattice.h"

#include <algorithm>
#include <utility>

namespace morvane
{
GridNoise::GridNoise (int width, float xDivisor, float yDivisorToUse, int seed, int octaveCount) :
    yDivisor (yDivisorToUse)
{
    const auto columns = static_cast<size_t> (std::max (width, 0));
    float amplitude = lattice::firstAmplitude;
    float frequency = 1.0f;

    for (int i = 0; i < octaveCount; ++i)
    {
        Octave octave;
        octave.frequency = frequency;
        octave.amplitude = amplitude;
        octave.seed = lattice::offsetSeed (seed, lattice::octaveSeedStep * i);
        auto table = std::make_shared<Columns>();
        table->cell.resize (columns);
        table->weight.resize (columns);

        for (size_t x = 0; x < columns; ++x)
        {
            const float position = frequency * (static_cast<float> (x) / xDivisor);
            const int cell = lattice::floorToInt (position);
            table->cell[x] = cell;
            table->weight[x] = lattice::smoothWeight (position - static_cast<float> (cell));
        }

        // Cells grow with x, so the last column's is the largest; its right neighbour is read too.
        const auto latticeColumns = static_cast<size_t> (columns > 0 ? table->cell.back() + 2 : 0);
        // The raw pointers are taken before the table moves into the shared_ptr. Moving the
        // pointer leaves the vectors in place, so the pointers stay valid, and copies carry the
        // same pointers to the same shared arrays.
        octave.cell = table->cell.data();
        octave.weight = table->weight.data();
        octave.columns = std::move (table);
        octave.lower.resize (latticeColumns);
        octave.upper.resize (latticeColumns);

        // at divides by this sum, so the octave mix stays normalised for any octave count.
        totalWeight += amplitude;
        octaves.push_back (std::move (octave));
        amplitude *= lattice::amplitudeFactor;
        frequency *= lattice::frequencyFactor;
    }
}

void GridNoise::setRow (int y)
{
    const float row = static_cast<float> (y) / yDivisor;

    for (auto& octave : octaves)
    {
        const float position = octave.frequency * row;
        const int cell = lattice::floorToInt (position);
        octave.rowWeight = lattice::smoothWeight (position - static_cast<float> (cell));

        // Still in the same lattice row: only rowWeight changed, and the stored values hold.
        if (cell == octave.rowCell)
            continue;

        const auto fill = [&octave] (std::vector<float>& values, int latticeRow)
        {
            // Hashes column 0 once, then reaches each next column's key by adding xPrime.
            std::uint32_t key = lattice::key (0, latticeRow, octave.seed);
            for (auto& value : values)
            {
                value = lattice::unit (key);
                key += lattice::xPrime;
            }
        };

        // A step down one lattice row reuses the old upper row as lower. rowCell >= 0 stops the
        // first call (rowCell -1, cell 0) from swapping in rows never filled. Any other jump
        // refills both rows.
        if (octave.rowCell >= 0 && cell == octave.rowCell + 1)
        {
            std::swap (octave.lower, octave.upper);
            fill (octave.upper, cell + 1);
        }
        else
        {
            fill (octave.lower, cell);
            fill (octave.upper, cell + 1);
        }
        octave.rowCell = cell;
    }
}

inline float GridNoise::blendAt (const Octave& octave, int x) const noexcept
{
    const auto column = static_cast<size_t> (x);
    const auto cell = static_cast<size_t> (octave.cell[column]);
    // cell + 1 is in range because the vectors hold the last column's cell plus two entries, and
    // cells never fall as x grows.
    return lattice::blend (octave.lower[cell], octave.lower[cell + 1], octave.upper[cell], octave.upper[cell + 1],
                           octave.weight[column], octave.rowWeight);
}

float GridNoise::at (int x) const noexcept
{
    float sum = 0.0f;
    for (const auto& octave : octaves)
        sum += octave.amplitude * blendAt (octave, x);
    return sum / totalWeight;
}

float GridNoise::valueAt (int x) const noexcept { return blendAt (octaves.front(), x); }
} // namespace morvane
