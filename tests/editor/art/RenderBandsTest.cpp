#include "editor/art/RenderBands.h"
#include "editor/art/WallTexture.h"

#include "editor/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <system_error>
#include <vector>

using namespace morvane;

namespace
{
// Stands in for a system that has only so many threads left: std::thread's own failure past that.
std::atomic<int> threadsLeft{0};
std::atomic<int> threadsAsked{0};

std::thread startWhileThreadsLeft (std::function<void()> job)
{
    ++threadsAsked;
    if (threadsLeft.fetch_sub (1) <= 0)
        throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
    return std::thread (std::move (job));
}

struct BandLog
{
    std::mutex lock;
    std::vector<int> runs;      // how often each band ran
    std::vector<bool> onCaller; // whether it ran on the calling thread
    std::thread::id caller = std::this_thread::get_id();

    explicit BandLog (int bands) : runs ((size_t) bands, 0), onCaller ((size_t) bands, false) {}

    void record (int band)
    {
        const std::lock_guard<std::mutex> guard (lock);
        ++runs[(size_t) band];
        onCaller[(size_t) band] = std::this_thread::get_id() == caller;
    }
};
} // namespace

// Every band runs exactly once whether all, some or none of the helpers could be started; those
// that could not run on the calling thread.
TEST (RenderBands, BandsWhoseThreadCannotStartRunOnTheCaller)
{
    constexpr int bands = 6;
    for (int available : {bands, 3, 0})
    {
        threadsLeft = available;
        threadsAsked = 0;
        BandLog log (bands);

        EXPECT_NO_THROW (runInBands (
            bands, [&log] (int band) { log.record (band); }, startWhileThreadsLeft));

        // The first refusal ends the asking.
        EXPECT_EQ (threadsAsked.load(), std::min (available + 1, bands - 1)) << available << " threads";
        for (int band = 0; band < bands; ++band)
        {
            EXPECT_EQ (log.runs[(size_t) band], 1) << "band " << band << ", " << available << " threads";
            const bool hadAThread = band >= 1 && band <= available;
            EXPECT_EQ (log.onCaller[(size_t) band], !hadAThread) << "band " << band << ", " << available << " threads";
        }
    }

    int ran = 0;
    runInBands (
        0, [&ran] (int) { ++ran; }, startWhileThreadsLeft);
    EXPECT_EQ (ran, 0);
}

// The art renders the same pixels, and never throws, when the system has fewer threads than it asks for.
TEST (RenderBands, WallTextureIsTheSameWithoutThreads)
{
    WallLayout layout;
    layout.width = 160;
    layout.height = 90;
    layout.panels = {{10.0f, 10.0f, 60.0f, 40.0f}, {80.0f, 10.0f, 70.0f, 60.0f}};
    layout.nameplate = {20.0f, 60.0f, 40.0f, 20.0f};
    layout.keyboardFrame = {0.0f, 70.0f, 160.0f, 20.0f};

    const auto threaded = renderWallTexture (layout);
    for (int available : {1, 0})
    {
        threadsLeft = available;
        threadsAsked = 0;
        juce::Image texture;
        ASSERT_NO_THROW (texture = renderWallTexture (layout, startWhileThreadsLeft));
        EXPECT_TRUE (morvane_test::identicalPixels (texture, threaded)) << available << " threads";
        if (renderBandCount() > 1)
        {
            EXPECT_GT (threadsAsked.load(), 0);
        }
    }
}
