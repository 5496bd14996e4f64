#pragma once

// Reference renders kept as test data: every stride-th stereo frame of a render, stored as
// little-endian 32-bit floats behind a 12-byte header ("MRF1", stride, frame count).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace morvane::reference
{
// Float rounding in a reordered but equivalent computation stays far below this; a changed
// weight, gain or routing does not.
constexpr float tolerance = 1.0e-5f;

struct MidiEvent
{
    int at; // sample position from the start of the render
    uint8_t status, data1, data2;
};

struct Render
{
    int stride = 1;
    std::vector<float> frames; // left, right of samples 0, stride, 2 x stride, ...

    size_t numFrames() const { return frames.size() / 2; }
};

inline Render decimate (const std::vector<float>& left, const std::vector<float>& right, int stride)
{
    Render render;
    render.stride = stride;
    for (size_t i = 0; i < left.size() && i < right.size(); i += static_cast<size_t> (stride))
    {
        render.frames.push_back (left[i]);
        render.frames.push_back (right[i]);
    }
    return render;
}

inline bool writeRender (const std::string& path, const Render& render)
{
    std::FILE* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const uint32_t header[3] = {0x3146524Du, static_cast<uint32_t> (render.stride),
                                static_cast<uint32_t> (render.numFrames())};
    bool ok = std::fwrite (header, sizeof (header), 1, file) == 1;
    ok = ok && std::fwrite (render.frames.data(), sizeof (float), render.frames.size(), file) == render.frames.size();
    return std::fclose (file) == 0 && ok;
}

// False (with the reason in error) when the file is missing, foreign or cut short.
inline bool readRender (const std::string& path, Render& render, std::string& error)
{
    std::FILE* file = std::fopen (path.c_str(), "rb");
    if (file == nullptr)
    {
        error = "no reference file " + path;
        return false;
    }
    uint32_t header[3] = {};
    bool ok = std::fread (header, sizeof (header), 1, file) == 1 && header[0] == 0x3146524Du && header[1] > 0 &&
              header[2] < (1u << 24);
    if (ok)
    {
        render.stride = static_cast<int> (header[1]);
        render.frames.assign (static_cast<size_t> (header[2]) * 2, 0.0f);
        ok = std::fread (render.frames.data(), sizeof (float), render.frames.size(), file) == render.frames.size();
    }
    std::fclose (file);
    if (!ok)
        error = "unreadable reference file " + path;
    return ok;
}

// Empty when actual matches expected within allowed; otherwise names the case, the first
// sample that differs, how many differ and the largest difference.
inline std::string
compare (const std::string& caseName, const Render& expected, const Render& actual, float allowed = tolerance)
{
    std::ostringstream out;
    if (expected.stride != actual.stride || expected.numFrames() != actual.numFrames())
    {
        out << caseName << ": the render has " << actual.numFrames() << " frames at stride " << actual.stride
            << ", the reference " << expected.numFrames() << " at stride " << expected.stride;
        return out.str();
    }

    size_t differing = 0, first = 0, worst = 0;
    float worstDifference = 0.0f;
    for (size_t k = 0; k < expected.frames.size(); ++k)
    {
        const float difference = std::fabs (actual.frames[k] - expected.frames[k]);
        // Written so that a NaN counts as a difference.
        if (!(difference <= allowed))
        {
            if (differing++ == 0)
                first = k;
            if (!(difference <= worstDifference))
            {
                worstDifference = difference;
                worst = k;
            }
        }
    }
    if (differing == 0)
        return {};

    const auto describe = [&] (size_t k)
    {
        std::ostringstream s;
        s.precision (9);
        s << (k % 2 == 0 ? "left" : "right") << " sample " << (k / 2) * static_cast<size_t> (expected.stride) << " is "
          << actual.frames[k] << ", reference " << expected.frames[k];
        return s.str();
    };
    out << caseName << ": " << describe (first) << "; " << differing << " of " << expected.frames.size()
        << " values differ by more than " << allowed << ", the most at " << describe (worst);
    return out.str();
}
} // namespace morvane::reference
