#include "editor/MorvaneEditor.h"

void MorvaneEditor::vblankArrived (double nowMs)
{
    if (lastVBlankMs > 0.0 && nowMs - lastVBlankMs < 100.0)
        vblankPeriodMs = nowMs - lastVBlankMs;
    lastVBlankMs = nowMs;

    // The refresh nearest the due time takes the tick. The timer, restarted at twice the period, fires only
    // when the refreshes stop.
    if (nowMs + 0.5 * vblankPeriodMs < nextTickDueMs)
        return;
    startTimer (2 * tickMs);
    const juce::ScopedValueSetter<bool> riding (tickingOnVBlank, true);
    ++ticksOnVBlank;
    timerCallback();
}

void MorvaneEditor::noteTickTaken (double nowMs)
{
    ++ticksTaken;
    // Due times advance by the period, so refreshes at 60 or 144 a second still give 20 ticks a second;
    // after a stall the count starts again from now.
    nextTickDueMs = nowMs - nextTickDueMs > tickMs ? nowMs + tickMs : nextTickDueMs + tickMs;
    // The timer fired by itself: the refreshes have stopped, so it ticks at the period again.
    if (!tickingOnVBlank && isTimerRunning() && getTimerInterval() != tickMs)
        startTimer (tickMs);
}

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
