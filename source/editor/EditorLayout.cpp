/*
 * Places every control of the editor from the current window size. resized sets the header areas
 * at fixed coordinates measured from the left and right edges. It then takes the keyboard and gate
 * row from the bottom of the body and splits what remains into four rows of equal height. Each row
 * is divided among its panels by weight through splitRow, and layoutSection gives each knob of a
 * panel an equal column whose top strip holds its label. The sting and gate panels are placed by
 * hand, the choice boxes after every panel has its bounds, and the background is re-rendered last.
 */
#include "editor/MorvaneEditor.h"

#include "editor/Fonts.h"

#include <algorithm>

namespace
{
constexpr int rowGap = 9;

// Positions in the editor's section list, which follows the order the panels are created in.
enum SectionIndex : size_t
{
    // drone is 0; the lookup in resized indexes the section list with these values unchecked, so
    // the list must hold every panel up to heartbeat.
    drone,
    metal,
    air,
    macros,
    filterAmp,
    fx,
    gate,
    sting,
    brokenPiano,
    demonWhispers,
    hellsBells,
    distortion,
    rustyChains,
    twistedStrings,
    pipeOrgan,
    ghostPiano,
    heartbeat
};

// Splits a row among weighted panels; the last one takes the truncation slack.
std::vector<juce::Rectangle<int>> splitRow (juce::Rectangle<int>& row, std::vector<float> weights)
{
    std::vector<juce::Rectangle<int>> pieces;
    if (weights.empty())
        return pieces;

    float sum = 0.0f;
    for (float weight : weights)
        sum += weight;

    const int count = (int) weights.size();
    // A row narrower than its gaps gives empty pieces rather than negative ones.
    const int available = std::max (0, row.getWidth() - (count - 1) * rowGap);

    // With a row 500 wide and weights {7, 2.6}, available is 491, the first piece is (int) (491 ×
    // 7 / 9.6) = 358, a 9-pixel gap follows, and the last piece is the remaining 133; the row
    // passed in is left empty.
    for (int i = 0; i < count; ++i)
    {
        if (i == count - 1)
            pieces.push_back (row);
        else
            pieces.push_back (row.removeFromLeft ((int) (((float) available * weights[(size_t) i]) / sum)));
        row.removeFromLeft (rowGap);
    }
    return pieces;
}

// The top band of a panel holds its caption (and any choice box), never a knob.
juce::Rectangle<int> panelInner (juce::Rectangle<int> rect) { return rect.reduced (10).withTrimmedTop (18); }

void placeKnob (MorvaneEditor::Knob& knob, juce::Rectangle<int> column, int labelHeight)
{
    auto& label = knob.label;
    label.setBounds (column.removeFromTop (labelHeight));
    knob.slider.setBounds (column);

    // Shrunk to the label's text area, so no caption is ever squeezed or cut.
    const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    label.setFont (
        morvane::fittedKnobLabelFont (knob.isMacro, label.getText(), static_cast<float> (textArea.getWidth())));
}

void layoutSection (MorvaneEditor::Section& section, juce::Rectangle<int> rect)
{
    section.bounds = rect;
    if (section.knobs.empty())
        return;

    auto inner = panelInner (rect);
    // Integer division, so with 3 knobs in 200 pixels each column is 66 and the last 2 pixels stay
    // empty.
    const int columnWidth = inner.getWidth() / (int) section.knobs.size();
    for (auto* knob : section.knobs)
    {
        const auto column = inner.removeFromLeft (columnWidth);
        // Macro knobs get a 22-pixel label band and the others 15, never more than the inner
        // height.
        placeKnob (*knob, column, std::min (inner.getHeight(), knob->isMacro ? 22 : 15));
    }
}
} // namespace

void MorvaneEditor::resized()
{
    const int width = getWidth();
    const int height = getHeight();

    auto section = [this] (SectionIndex index) -> Section& { return sections[(size_t) index]; };

    // Header.
    logoArea = {18, 12, 86, 86};
    titleArea = {116, 10, 330, 66};
    // The panel ends 18 pixels from the right edge; the two buttons below share its 262 pixels
    // with a 6-pixel gap, the save button taking the last 106.
    presetPanelArea = {width - 280, 14, 262, 86};
    const auto preset = presetPanelArea;
    presetBox.setBounds (preset.getX(), 36, preset.getWidth(), 26);
    raiseHellButton.setBounds (preset.getX(), 70, 150, 26);
    saveButton.setBounds (preset.getX() + 156, 70, preset.getWidth() - 156, 26);

    const int spanStart = titleArea.getRight() + 16;
    const int span = preset.getX() - 18 - spanStart;
    // At a width of 1120 the span runs from 462 to 822, 360 pixels, so the flash is 300 wide and
    // starts 30 in, at 492.
    const int flashWidth = std::min (span, 300);
    // Clamped only so that a window far below the fixed size never hands out negative sizes.
    flashArea = {spanStart + (span - flashWidth) / 2, 14, std::max (flashWidth, 0), 86};
    emblemArea = {flashArea.getX() + 8, 19, 76, 76};
    dividerArea = {0, 110, width, 10};

    // Body.
    juce::Rectangle<int> area (14, 14, std::max (0, width - 28), std::max (0, height - 28));
    // At 1120 × 896 the body starts at y 14 and is 868 high; removing the header band leaves 754.
    area.removeFromTop (114);
    keyboard.setBounds (area.removeFromBottom (60));
    // Fifty white keys span the keyboard: 1092 / 50 = 21.84 pixels at a width of 1120.
    keyboard.setKeyWidth ((float) keyboard.getWidth() / 50.0f);
    area.removeFromBottom (10);
    auto gateRow = area.removeFromBottom (120);
    area.removeFromBottom (rowGap);

    // Continuing the 1120 × 896 example, 555 pixels remain, giving (555 − 27) / 4 = 132 per row;
    // row4 takes whatever the first three rows and gaps leave, here also 132.
    const int rowHeight = std::max (0, (area.getHeight() - 3 * rowGap) / 4);
    auto row1 = area.removeFromTop (rowHeight);
    area.removeFromTop (rowGap);
    auto row2 = area.removeFromTop (rowHeight);
    area.removeFromTop (rowGap);
    auto row3 = area.removeFromTop (rowHeight);
    area.removeFromTop (rowGap);
    auto row4 = area;

    auto layoutRow = [&] (juce::Rectangle<int>& row, std::vector<std::pair<SectionIndex, float>> panels)
    {
        std::vector<float> weights;
        for (const auto& panel : panels)
            weights.push_back (panel.second);
        const auto pieces = splitRow (row, weights);
        for (size_t i = 0; i < pieces.size(); ++i)
            layoutSection (section (panels[i].first), pieces[i]);
    };

    layoutRow (row1,
               {{drone, 4.0f}, {brokenPiano, 2.2f}, {ghostPiano, 2.2f}, {twistedStrings, 2.5f}, {pipeOrgan, 3.3f}});
    layoutRow (row2, {{metal, 2.9f},
                      {air, 2.0f},
                      {demonWhispers, 2.6f},
                      {hellsBells, 2.0f},
                      {rustyChains, 2.9f},
                      {heartbeat, 2.9f}});
    layoutRow (row3, {{filterAmp, 7.0f}, {distortion, 3.4f}, {macros, 2.8f}});

    // Row 4: FX as usual, STING by hand around its zone toggle.
    const auto row4Pieces = splitRow (row4, {7.0f, 2.6f});
    auto& fxSection = section (fx);
    layoutSection (fxSection, row4Pieces[0]);

    auto& stingSection = section (sting);
    const auto stingRect = row4Pieces[1];
    stingSection.bounds = stingRect;
    {
        auto inner = panelInner (stingRect);
        // The zone toggle takes the bottom 20 pixels first, so the two knob columns only get the
        // height above it.
        stingZoneButton.setBounds (inner.removeFromBottom (20));
        const int columnWidth = inner.getWidth() / 2;
        for (auto* knob : stingSection.knobs)
            placeKnob (*knob, inner.removeFromLeft (columnWidth), std::min (inner.getHeight(), 15));
    }

    // Gate row: depth knob, rate box, then the sixteen steps.
    auto& gateSection = section (gate);
    gateSection.bounds = gateRow;
    {
        auto inner = panelInner (gateRow);
        auto depthColumn = inner.removeFromLeft (80);
        if (!gateSection.knobs.empty())
            placeKnob (*gateSection.knobs.front(), depthColumn, std::min (depthColumn.getHeight(), 14));
        gateRateBox.setBounds (inner.removeFromLeft (96).withSizeKeepingCentre (80, 24));
        inner.removeFromLeft (8);

        const int stepHeight = std::min (inner.getHeight(), 52);
        // Steps are at most 52 high and centred vertically: an inner height of 78 gives an offset
        // of 13.
        gateStepArea = inner.withHeight (stepHeight).withY (inner.getY() + (inner.getHeight() - stepHeight) / 2);

        const int column = gateStepArea.getWidth() / 16;
        for (int i = 0; i < 16; ++i)
        {
            // Each group of four starts 4 pixels further right, so the groups read apart.
            const int x = gateStepArea.getX() + i * column + (i % 4 == 0 ? 4 : 0);
            gateStepButtons[(size_t) i].setBounds (x, gateStepArea.getY(), std::max (column - 3, 0),
                                                   gateStepArea.getHeight());
        }
    }

    // Each box sits in its panel's caption band at the top right, so this must follow the layout
    // that sets those panel bounds.
    delayTimeBox.setBounds (fxSection.bounds.getRight() - 86, fxSection.bounds.getY() + 6, 74, 20);
    const auto& distortionBounds = section (distortion).bounds;
    distTypeBox.setBounds (distortionBounds.getRight() - 120, distortionBounds.getY() + 6, 108, 20);
    stingTypeBox.setBounds (stingRect.getRight() - 122, stingRect.getY() + 6, 110, 20);

    // Last, because it draws at the new size and reads the titleArea set above.
    renderBackground();
}
