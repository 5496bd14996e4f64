#pragma once

#include "editor/MorvaneEditor.h"
#include "processor/MorvaneProcessor.h"

#include <memory>

namespace morvane_test
{
// A processor with its editor open, as a host window holds them; the editor goes first.
struct OpenEditor
{
    OpenEditor() : processor (std::make_unique<MorvaneProcessor>())
    {
        editor.reset (dynamic_cast<MorvaneEditor*> (processor->createEditor()));
    }

    ~OpenEditor()
    {
        editor.reset();
        processor.reset();
    }

    OpenEditor (const OpenEditor&) = delete;
    OpenEditor& operator= (const OpenEditor&) = delete;

    std::unique_ptr<MorvaneProcessor> processor;
    std::unique_ptr<MorvaneEditor> editor;
};

// A plain pointer movement over the middle of a component, as JUCE hands it to mouse listeners.
inline juce::MouseEvent pointerEventAt (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            centre,
            {},
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            now,
            centre,
            now,
            0,
            false};
}
} // namespace morvane_test
