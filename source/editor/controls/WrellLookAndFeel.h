#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's one look-and-feel: the palette as JUCE colour ids, and the
// rusted-metal drawing of knobs, buttons, toggles, choice boxes and dialogs.
// Nothing changes after construction.
class WrellLookAndFeel : public juce::LookAndFeel_V4
{
public:
    WrellLookAndFeel();
    ~WrellLookAndFeel() override;

    void drawButtonBackground (juce::Graphics& g,
                               juce::Button& button,
                               const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawToggleButton (juce::Graphics& g,
                           juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawAlertBox (juce::Graphics& g,
                       juce::AlertWindow& alert,
                       const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;

    void drawComboBox (juce::Graphics& g,
                       int width,
                       int height,
                       bool isButtonDown,
                       int buttonX,
                       int buttonY,
                       int buttonW,
                       int buttonH,
                       juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    juce::Font getLabelFont (juce::Label& label) override;

    void drawRotarySlider (juce::Graphics& g,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPosProportional,
                           float rotaryStartAngle,
                           float rotaryEndAngle,
                           juce::Slider& slider) override;

    // The dialog face of drawAlertBox for a dialog of the given size; apart so that it can be
    // drawn without a dialog window, which needs a desktop.
    void drawAlertBoxOfSize (
        juce::Graphics& g, int width, int height, const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout);

    // The rust blotches laid over every knob body; built once, shared by all knobs.
    const juce::Image& getKnobTexture() const noexcept { return knobTexture; }

private:
    juce::Image knobTexture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrellLookAndFeel)
};
