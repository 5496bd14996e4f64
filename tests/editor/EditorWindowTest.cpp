#include "EditorTestSupport.h"
#include "MessageLoop.h"
#include "X11Errors.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The window a host opens for a plug-in: a top-level window on the desktop, into whose native window the
// editor is put, as JUCE's VST3 client does with the host's.
struct HostWindow : juce::Component
{
    HostWindow()
    {
        setSize (1120, 896);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
    }
    ~HostWindow() override { removeFromDesktop(); }
};

// A host opens and closes the editor again and again, now and then with a dialog of it open or just
// closed, and closes its own window between some of them: every window comes and goes with its native
// window, and nothing stays on the desktop.
TEST (EditorWindows, OpenedAndClosedAgainAndAgainInAHostWindow)
{
    if (!morvane_test::canOpenWindows())
        GTEST_SKIP() << "no display to open windows on";

    morvane_test::TemporaryHome home;
    MorvaneProcessor processor;
    auto& desktop = juce::Desktop::getInstance();
    const int windowsBefore = desktop.getNumComponents();

    auto host = std::make_unique<HostWindow>();
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE (round);
        if (host == nullptr)
            host = std::make_unique<HostWindow>();
        ASSERT_NE (host->getPeer(), nullptr);

        std::unique_ptr<MorvaneEditor> editor (dynamic_cast<MorvaneEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0, host->getWindowHandle());
        editor->setVisible (true);
        ASSERT_NE (editor->getPeer(), nullptr);
        morvane_test::dispatchPendingMessages();

        if (round % 3 != 0)
        {
            editor->showSavePresetDialog();
            morvane_test::dispatchPendingMessages();
            ASSERT_NE (editor->dialog, nullptr);
            if (round % 3 == 1)
            {
                editor->savePresetDialogFinished (0);
                morvane_test::dispatchPendingMessages();
                EXPECT_EQ (editor->dialog, nullptr);
            }
        }

        editor.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
        morvane_test::dispatchPendingMessages();
        if (round % 4 == 3)
            host.reset();
        EXPECT_EQ (desktop.getNumComponents(), windowsBefore + (host != nullptr ? 1 : 0));
    }
    host.reset();
    morvane_test::dispatchPendingMessages();
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore);
}
} // namespace
