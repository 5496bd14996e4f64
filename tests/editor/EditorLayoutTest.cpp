/*
 * Checks the editor's layout against rectangles worked out by hand for the fixed 1120 x 896
 * window: the header, each panel in its row, the knobs and choice boxes inside panels, and the
 * gate row with its sixteen step toggles. Each test opens an editor through OpenEditor and reads
 * its public areas, sections and child bounds, finding panels by title with sectionTitled. Two
 * tests rerun the layout, once at the same size and once at several smaller sizes, so the layout
 * must depend on the window size alone.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace juce
{
// Declared in namespace juce so that gtest finds it by argument-dependent lookup and prints a
// failing rectangle as text rather than as raw bytes.
inline void PrintTo (const Rectangle<int>& r, std::ostream* os) { *os << r.toString(); }
} // namespace juce

namespace
{
using morvane_test::OpenEditor;
using Rect = juce::Rectangle<int>;

// Returns the first section whose title matches exactly; the title strings in the tests must match
// the editor's own titles, including case and punctuation.
const MorvaneEditor::Section& sectionTitled (const MorvaneEditor& editor, const juce::String& title)
{
    for (const auto& section : editor.sections)
        if (section.title == title)
            return section;
    // The function must return a reference and has none to give, so a missing title stops the
    // whole test binary instead of failing one expectation.
    std::abort();
}

// Rectangles worked out by hand from the layout's rules for the fixed 1120 x 896 window.
TEST (EditorLayout, HeaderAndPresetControls)
{
    OpenEditor open;
    const auto& editor = *open.editor;

    EXPECT_EQ (editor.logoArea, Rect (18, 12, 86, 86));
    EXPECT_EQ (editor.titleArea, Rect (116, 10, 330, 66));
    EXPECT_EQ (editor.presetPanelArea, Rect (840, 14, 262, 86));
    EXPECT_EQ (editor.presetBox.getBounds(), Rect (840, 36, 262, 26));
    EXPECT_EQ (editor.raiseHellButton.getBounds(), Rect (840, 70, 150, 26));
    EXPECT_EQ (editor.saveButton.getBounds(), Rect (996, 70, 106, 26));
    EXPECT_EQ (editor.flashArea, Rect (492, 14, 300, 86));
    EXPECT_EQ (editor.emblemArea, Rect (500, 19, 76, 76));
    EXPECT_EQ (editor.dividerArea, Rect (0, 110, 1120, 10));
    EXPECT_EQ (editor.keyboard.getBounds(), Rect (14, 822, 1092, 60));
    // This equals the keyboard's 1092-pixel width divided by 50.
    EXPECT_FLOAT_EQ (editor.keyboard.getKeyWidth(), 21.84f);
}

TEST (EditorLayout, PanelsInTheirRows)
{
    OpenEditor open;
    const auto& editor = *open.editor;

    // Rows are 132 high and 9 apart, as are panels within a row: 128 + 132 + 9 = 269 for the
    // second row, and 14 + 297 + 9 = 320 for BROKEN PIANO's left edge.
    const std::pair<const char*, Rect> panels[] = {
        {"DRONE", {14, 128, 297, 132}},
        {"BROKEN PIANO", {320, 128, 163, 132}},
        {"GHOST PIANO", {492, 128, 163, 132}},
        {"TWISTED STRINGS", {664, 128, 185, 132}},
        // The last panel of a row takes the truncation slack: 248 where its weight gives 245.
        {"DEMENTED PIPE ORGAN", {858, 128, 248, 132}},
        {"METAL", {14, 269, 198, 132}},
        {"AIR", {221, 269, 136, 132}},
        {"DEMON WHISPERS", {366, 269, 177, 132}},
        {"HELL'S BELLS", {552, 269, 136, 132}},
        {"RUSTY CHAINS", {697, 269, 198, 132}},
        {"HEARTBEAT", {904, 269, 202, 132}},
        {"FILTER / AMP", {14, 410, 569, 132}},
        {"DISTORTION", {592, 410, 276, 132}},
        {"MACROS", {877, 410, 229, 132}},
        {"FX", {14, 551, 789, 132}},
        {"STING", {812, 551, 294, 132}},
        {"GATE", {14, 692, 1092, 120}},
    };
    // Streaming the title names the panel when its rectangle differs.
    for (const auto& [title, bounds] : panels)
        EXPECT_EQ (sectionTitled (editor, title).bounds, bounds) << title;
}

TEST (EditorLayout, KnobsLabelsAndChoiceBoxesInTheirPanels)
{
    OpenEditor open;
    const auto& editor = *open.editor;

    const auto& drone = sectionTitled (editor, "DRONE");
    // The label starts 10 in from the panel (14 + 10 = 24) and just below the 28-pixel title band
    // (128 + 28 = 156); the slider then runs from 171 down to 250, 10 above the panel's bottom at
    // 260.
    EXPECT_EQ (drone.knobs[0]->label.getBounds(), Rect (24, 156, 69, 15));
    EXPECT_EQ (drone.knobs[0]->slider.getBounds(), Rect (24, 171, 69, 79));
    // The fourth knob sits three knob widths further right: 24 + 3 * 69 = 231.
    EXPECT_EQ (drone.knobs[3]->label.getBounds(), Rect (231, 156, 69, 15));

    // Macro knobs get the taller label row.
    const auto& macros = sectionTitled (editor, "MACROS");
    // Two 104-wide knobs fill the MACROS panel: 877 + 10 = 887, then 887 + 104 = 991.
    EXPECT_EQ (macros.knobs[0]->label.getBounds(), Rect (887, 438, 104, 22));
    EXPECT_EQ (macros.knobs[0]->slider.getBounds(), Rect (887, 460, 104, 72));
    EXPECT_EQ (macros.knobs[1]->label.getBounds(), Rect (991, 438, 104, 22));

    const auto& sting = sectionTitled (editor, "STING");
    // The zone button starts at the sliders' bottom, 594 + 59 = 653, and spans both 137-wide STING
    // knobs.
    EXPECT_EQ (editor.stingZoneButton.getBounds(), Rect (822, 653, 274, 20));
    EXPECT_EQ (sting.knobs[0]->label.getBounds(), Rect (822, 579, 137, 15));
    EXPECT_EQ (sting.knobs[1]->label.getBounds(), Rect (959, 579, 137, 15));
    EXPECT_EQ (sting.knobs[0]->slider.getBounds(), Rect (822, 594, 137, 59));
    EXPECT_EQ (sting.knobs[1]->slider.getHeight(), 59);

    EXPECT_EQ (editor.stingTypeBox.getBounds(), Rect (984, 557, 110, 20));
    EXPECT_EQ (editor.delayTimeBox.getBounds(), Rect (717, 557, 74, 20));
    EXPECT_EQ (editor.distTypeBox.getBounds(), Rect (748, 416, 108, 20));

    // Every knob of an ordinary panel sits below the 28-pixel title band, inside its panel.
    for (const auto& section : editor.sections)
        for (const auto* knob : section.knobs)
        {
            // The loop covers every section, GATE included.
            EXPECT_TRUE (section.bounds.contains (knob->label.getBounds())) << section.title;
            EXPECT_TRUE (section.bounds.contains (knob->slider.getBounds())) << section.title;
            EXPECT_GE (knob->label.getY(), section.bounds.getY() + 28) << section.title;
            // Label and slider must touch exactly, with no gap or overlap.
            EXPECT_EQ (knob->label.getBottom(), knob->slider.getY()) << section.title;
        }
}

TEST (EditorLayout, GateRow)
{
    OpenEditor open;
    const auto& editor = *open.editor;

    const auto& gate = sectionTitled (editor, "GATE");
    EXPECT_EQ (gate.knobs[0]->label.getBounds(), Rect (24, 720, 80, 14));
    EXPECT_EQ (gate.knobs[0]->slider.getBounds(), Rect (24, 734, 80, 68));
    EXPECT_EQ (editor.gateRateBox.getBounds(), Rect (112, 749, 80, 24));
    // The step area runs from 208 to 1096, 888 pixels wide.
    EXPECT_EQ (editor.gateStepArea, Rect (208, 735, 888, 52));

    // Groups of four start 4 pixels further right; each group's first toggle overlaps the next by one.
    const int xs[16] = {212, 263, 318, 373, 432, 483, 538, 593, 652, 703, 758, 813, 872, 923, 978, 1033};
    // Within a group the offsets are +51, +55, +55, and a new group adds 59 (373 to 432); a toggle
    // is 52 wide, so 212 + 52 = 264 overlaps the next at 263 by one.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (editor.gateStepButtons[i].getBounds(), Rect (xs[i], 735, 52, 52)) << "step " << i;
}

// The layout keeps no state: running it again gives the same rectangles and fresh images.
TEST (EditorLayout, RunningTwiceGivesTheSameLayout)
{
    OpenEditor open;
    auto& editor = *open.editor;

    // Child bounds are collected in child order, so an added, removed or reordered child also
    // shows as a difference.
    auto snapshot = [&editor]
    {
        std::vector<Rect> rects{editor.gateStepArea, editor.titleArea,           editor.flashArea,
                                editor.logoArea,     editor.emblemArea,          editor.presetPanelArea,
                                editor.dividerArea,  editor.keyboard.getBounds()};
        for (const auto& section : editor.sections)
            rects.push_back (section.bounds);
        for (int i = 0; i < editor.getNumChildComponents(); ++i)
            rects.push_back (editor.getChildComponent (i)->getBounds());
        return rects;
    };

    const auto first = snapshot();
    // Calling resized directly reruns the layout without changing the size.
    editor.resized();
    EXPECT_EQ (snapshot(), first);
    // The images are drawn at twice the window's size: 2 * 1120 and 2 * 896, and the title 2 * 330
    // by 2 * 66.
    EXPECT_EQ (editor.backgroundImage.getWidth(), 2240);
    EXPECT_EQ (editor.backgroundImage.getHeight(), 1792);
    EXPECT_EQ (editor.titleImage.getWidth(), 660);
    EXPECT_EQ (editor.titleImage.getHeight(), 132);
}

// Far below its fixed size the window still lays out without negative sizes or a crash.
TEST (EditorLayout, TinyWindowGivesNoNegativeSizes)
{
    OpenEditor open;
    auto& editor = *open.editor;

    // An empty window, a small one, and one at full width but short.
    for (const auto& size : {Rect (0, 0, 0, 0), Rect (0, 0, 300, 200), Rect (0, 0, 1120, 300)})
    {
        editor.setSize (size.getWidth(), size.getHeight());
        for (const auto& section : editor.sections)
        {
            EXPECT_GE (section.bounds.getWidth(), 0) << section.title;
            EXPECT_GE (section.bounds.getHeight(), 0) << section.title;
            for (const auto* knob : section.knobs)
            {
                EXPECT_GE (knob->slider.getWidth(), 0);
                EXPECT_GE (knob->slider.getHeight(), 0);
                EXPECT_GE (knob->label.getHeight(), 0);
            }
        }
        for (const auto& toggle : editor.gateStepButtons)
            EXPECT_GE (toggle.getWidth(), 0);
        EXPECT_GE (editor.flashArea.getWidth(), 0);
    }

    // Back at full size DRONE must match its rectangle in PanelsInTheirRows, so the small sizes
    // leave nothing behind.
    editor.setSize (1120, 896);
    EXPECT_EQ (sectionTitled (editor, "DRONE").bounds, Rect (14, 128, 297, 132));
}
} // namespace
