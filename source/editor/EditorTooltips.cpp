#include "editor/MorvaneEditor.h"

void MorvaneEditor::pointerActive()
{
    ticksSincePointerMoved = 0;
    // A child of the editor, in front of every other one, hidden until a tip is due.
    if (tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this);
}

void MorvaneEditor::retireIdleTooltipWindow()
{
    if (tooltipWindow == nullptr)
        return;
    if (tooltipWindow->isVisible())
    {
        ticksSincePointerMoved = 0;
        return;
    }
    // Long after a tip would have appeared, no tip is due until the pointer moves again.
    if (++ticksSincePointerMoved >= tooltipRestTicks)
        tooltipWindow.reset();
}

void MorvaneEditor::mouseEnter (const juce::MouseEvent&) { pointerActive(); }
void MorvaneEditor::mouseMove (const juce::MouseEvent&) { pointerActive(); }
void MorvaneEditor::mouseDown (const juce::MouseEvent&) { pointerActive(); }
void MorvaneEditor::mouseDrag (const juce::MouseEvent&) { pointerActive(); }
