#include "editor/art/Upscale.h"

#include <cstdint>

namespace morvane
{
namespace
{
    // Where JUCE's span interpolator samples for output pixel i at a scale of 2, in 1/256 of a source
    // pixel: (i + 0.5) / 2 - 0.5 source pixels. The source pixel left of (or above) that point and
    // the weight of the one after it; an even i falls 3/4 of the way from pixel i / 2 - 1 to i / 2,
    // an odd one 1/4 of the way from (i - 1) / 2 to the next.
    struct Tap
    {
        int first;
        int weight; // of first + 1, out of 256
    };

    Tap tapFor (int i)
    {
        const int position = 128 * i - 64;
        return {position >> 8, position & 255};
    }

    using Bytes = const std::uint8_t*;

    // The renderer's rounding: 4-pixel blends add half of 65536 before the shift, 2-pixel ones half of
    // 256. The weights are template arguments so that every blend in the inner loop is unrolled with
    // constants.
    template <int wx, int wy>
    inline void blendFour (std::uint8_t* out, Bytes p00, Bytes p10, Bytes p01, Bytes p11)
    {
        constexpr std::uint32_t w00 = (256 - wx) * (256 - wy);
        constexpr std::uint32_t w10 = wx * (256 - wy);
        constexpr std::uint32_t w11 = wx * wy;
        constexpr std::uint32_t w01 = (256 - wx) * wy;

        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<std::uint8_t> (
                (256u * 128u + w00 * p00[c] + w10 * p10[c] + w11 * p11[c] + w01 * p01[c]) >> 16);
    }

    inline void blendTwo (std::uint8_t* out, Bytes p0, Bytes p1, int w)
    {
        const auto w0 = static_cast<std::uint32_t> (256 - w);
        const auto w1 = static_cast<std::uint32_t> (w);

        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<std::uint8_t> ((128u + w0 * p0[c] + w1 * p1[c]) >> 8);
    }

    void copyPixel (std::uint8_t* out, Bytes p)
    {
        for (int c = 0; c < 3; ++c)
            out[c] = p[c];
    }

    // Output pixels 2 k + 1 and 2 k + 2 for k from 0 to count - 1: between source columns k and k + 1,
    // on two rows blended at wy, or along one (lower unused) off the top or bottom.
    template <bool twoRows, int wy>
    void blendPairs (std::uint8_t* out, int outStep, Bytes upper, Bytes lower, int step, int count)
    {
        for (int k = 0; k < count; ++k, upper += step, lower += step, out += 2 * outStep)
        {
            if constexpr (twoRows)
            {
                blendFour<64, wy> (out, upper, upper + step, lower, lower + step);
                blendFour<192, wy> (out + outStep, upper, upper + step, lower, lower + step);
            }
            else
            {
                blendTwo (out, upper, upper + step, 64);
                blendTwo (out + outStep, upper, upper + step, 192);
            }
        }
    }

    // One output row. Inside the source the four pixels round the sample are blended; where the
    // sample lies off an edge the renderer blends along that edge only, and past a corner it takes
    // the corner pixel. Output pixels 2 k + 1 and 2 k + 2 both sample between source columns k and
    // k + 1, at 1/4 and 3/4; pixel 0 lies left of the first column's centre, the last one right of
    // the last column's.
    void upscaleRow (const juce::Image::BitmapData& src, const juce::Image::BitmapData& dest, int y)
    {
        const int maxX = src.width - 1;
        const int maxY = src.height - 1;
        const int step = src.pixelStride;
        const auto ty = tapFor (y);
        const bool insideY = ty.first >= 0 && ty.first < maxY;

        const int upperRow = insideY ? ty.first : (ty.first < 0 ? 0 : maxY);
        Bytes upper = src.getLinePointer (upperRow);
        Bytes lower = insideY ? src.getLinePointer (ty.first + 1) : upper;
        auto* out = dest.getLinePointer (y);
        const int outStep = dest.pixelStride;

        const auto edgeColumn = [&] (Bytes top, Bytes bottom)
        {
            if (insideY)
                blendTwo (out, top, bottom, ty.weight);
            else
                copyPixel (out, top);
            out += outStep;
        };

        edgeColumn (upper, lower);

        // Between the first and last columns, with the row's weights fixed so that the blends unroll.
        if (!insideY)
            blendPairs<false, 0> (out, outStep, upper, lower, step, maxX);
        else if (ty.weight == 64)
            blendPairs<true, 64> (out, outStep, upper, lower, step, maxX);
        else
            blendPairs<true, 192> (out, outStep, upper, lower, step, maxX);
        out += 2 * maxX * outStep;
        upper += maxX * step;
        lower += maxX * step;

        // The renderer's edge table gives the last column a coverage of 254 out of 255, blended over a
        // cleared image: a shade darker than the pixel it sampled.
        edgeColumn (upper, lower);
        out -= outStep;
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<std::uint8_t> ((254u * out[c]) >> 8);
    }
} // namespace

juce::Image upscaleTwice (const juce::Image& source, ThreadStarter start)
{
    if (!source.isValid() || source.getFormat() != juce::Image::RGB)
        return {};

    auto result = unclearedImage (juce::Image::RGB, 2 * source.getWidth(), 2 * source.getHeight());
    const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dest (result, juce::Image::BitmapData::writeOnly);

    // Every output row is written by one band only, and the source is only read.
    const int bands = renderBandCount();
    runInBands (
        bands,
        [&] (int band)
        {
            for (int y = band; y < dest.height; y += bands)
                upscaleRow (src, dest, y);
        },
        start);
    return result;
}
} // namespace morvane
