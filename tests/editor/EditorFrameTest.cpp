#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using morvane_test::OpenEditor;

TEST (EditorFrame, OpensAtItsFixedSize)
{
    OpenEditor open;
    ASSERT_NE (open.editor, nullptr);
    EXPECT_EQ (open.editor->getWidth(), 1120);
    EXPECT_EQ (open.editor->getHeight(), 896);
    EXPECT_FALSE (open.editor->isResizable());
    EXPECT_TRUE (open.editor->isOpaque());
    EXPECT_TRUE (open.editor->isTimerRunning());
    EXPECT_EQ (open.editor->getTimerInterval(), 50);
}
} // namespace
