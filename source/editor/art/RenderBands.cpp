#include "editor/art/RenderBands.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <vector>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace morvane
{
std::thread startThread (std::function<void()> job) { return std::thread (std::move (job)); }

juce::Image unclearedImage (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image image (format, width, height, false, juce::NativeImageType());
#if defined(MADV_HUGEPAGE)
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    constexpr auto largePage = static_cast<std::uintptr_t> (2 * 1024 * 1024);
    const auto start = reinterpret_cast<std::uintptr_t> (pixels.data);
    const auto bytes = static_cast<std::uintptr_t> (pixels.lineStride) * static_cast<std::uintptr_t> (pixels.height);
    const auto begin = (start + largePage - 1) & ~(largePage - 1);
    const auto end = (start + bytes) & ~(largePage - 1);
    // Only advice: where the kernel has no large pages the image is mapped as before.
    if (end > begin)
        madvise (reinterpret_cast<void*> (begin), end - begin, MADV_HUGEPAGE);
#endif
    // Elsewhere (Windows, macOS) there is no such advice for memory already allocated; large pages there
    // are only had when allocating, with a privilege a plug-in cannot count on.
    return image;
}

int renderBandCount() { return std::clamp (static_cast<int> (std::thread::hardware_concurrency()), 1, 8); }

void runInBands (int bands, const std::function<void (int band)>& job, ThreadStarter start)
{
    if (bands <= 0)
        return;

    std::vector<std::thread> helpers;
    // Reserved first, so that adding a started thread can never throw and leave it unjoined.
    helpers.reserve (static_cast<size_t> (std::max (bands - 1, 0)));

    int firstUnstarted = 1;
    try
    {
        for (; firstUnstarted < bands; ++firstUnstarted)
            helpers.push_back (start ([&job, band = firstUnstarted] { job (band); }));
    }
    catch (const std::exception&)
    {
        // No more threads to be had (std::system_error) or no memory to hand the job over: the bands
        // from here on are rendered below.
    }

    job (0);
    for (int band = firstUnstarted; band < bands; ++band)
        job (band);

    for (auto& helper : helpers)
        helper.join();
}
} // namespace morvane
