#pragma once

#include "editor/controls/WrellLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class MorvaneProcessor;

// The plug-in's window: a fixed 1120 x 896 editor with one control for every parameter.
// Members are public so that the editor's own files and its tests can reach them; nothing
// else holds an editor.
class MorvaneEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    static constexpr int editorWidth = 1120;
    static constexpr int editorHeight = 896;

    // One rotary control. Created on the heap and never moved, so sections can point at it.
    struct Knob
    {
        explicit Knob (bool macro) : isMacro (macro) {}

        juce::Slider slider{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow};
        juce::Label label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment; // dies before the slider
        bool isMacro = false;
    };

    // One titled panel; bounds are set by the layout and read by the background art.
    struct Section
    {
        juce::String title;
        std::vector<Knob*> knobs;
        juce::Rectangle<int> bounds;
    };

    explicit MorvaneEditor (MorvaneProcessor& processorToEdit);
    ~MorvaneEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    // The pointer over the editor or any of its controls (the editor listens to its children too).
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    Knob* addKnob (const juce::String& parameterId, const juce::String& caption, bool isMacro);

    void raiseHellClicked();

    // How opaque the title is drawn for a "wrell" value and a flicker level.
    static float titleOpacityFor (float wrell, float flicker);
    // The same as the 8-bit alpha the title is drawn with, and the flash box's strength as one.
    static int titleAlphaFor (float wrell, float flicker);
    static int flashAlphaFor (float level);
    // Repaints one region for the timer and counts it.
    void repaintRegion (juce::Rectangle<int> area);
    // The background and the title's shadow, then the title at the flicker's opacity.
    void paintBackdrop (juce::Graphics& g);
    void paintTitle (juce::Graphics& g, float opacity);
    // Paints a clip within the title's region from titleCache, and says whether it could.
    bool paintTitleRegionFromCache (juce::Graphics& g);

    // Preset menu and dialogs.
    void rebuildPresetMenu();
    // The timer's part: keeps the box on the processor's current program, rebuilding only after a rescan.
    void showCurrentProgram();
    void presetBoxChanged();
    void showSavePresetDialog();
    void savePresetDialogFinished (int result);
    void askReplacePreset (const juce::String& name);
    void replacePresetConfirmed (const juce::String& name);
    void savePresetAndReport (const juce::String& name);
    void deletePresetConfirmed (int programNumber);
    void showDialog (const juce::String& title,
                     const juce::String& message,
                     const juce::String& confirmText,
                     std::function<void()> onOk);
    void closeDialog();

    // Sets backgroundImage and titleImage for the current layout; the last step of resized. The art an
    // earlier editor rendered for the same layout is reused, so it is rendered once per process.
    void renderBackground();
    // Renders both images anew for the current layout.
    void drawBackgroundArt();

    // Declaration order is construction order: every attachment after its control, the
    // look-and-feel before every control.
    MorvaneProcessor& processor;
    WrellLookAndFeel lookAndFeel;
    std::vector<std::unique_ptr<Knob>> knobs;
    std::vector<Section> sections;
    juce::TextButton saveButton{"SAVE"};
    juce::TextButton raiseHellButton{"RAISE HELL"};
    juce::String flashText;
    float flashLevel = 0.0f;
    std::unique_ptr<juce::AlertWindow> dialog;
    int lastPresetId = 1;
    int presetMenuListVersion = -1; // the processor's list version the menu was built from
    juce::ComboBox presetBox;
    juce::ComboBox gateRateBox;
    juce::ComboBox delayTimeBox;
    juce::ComboBox distTypeBox;
    juce::ComboBox stingTypeBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> gateRateAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> delayTimeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> distTypeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> stingTypeAttachment;
    std::array<juce::ToggleButton, 16> gateStepButtons;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 16> gateStepAttachments;
    juce::ToggleButton stingZoneButton{"Sting zone C6+"};
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> stingZoneAttachment;
    juce::Rectangle<int> gateStepArea;
    juce::Rectangle<int> titleArea;
    juce::Rectangle<int> flashArea;
    juce::Rectangle<int> logoArea;
    juce::Rectangle<int> emblemArea;
    juce::Rectangle<int> presetPanelArea;
    juce::Rectangle<int> dividerArea;
    juce::MidiKeyboardComponent keyboard;
    juce::Image backgroundImage;
    juce::Image titleImage;
    float flickerLevel = 0.0f;
    // The title's alpha at the timer's last repaint of it, and how many regions the timer has repainted.
    int shownTitleAlpha = 255;
    int regionRepaints = 0;
    // The title's region as paintBackdrop leaves it, and the title, both at one pixel per editor pixel:
    // the timer's flicker repaints copy these rather than scale the 2x images down twice more each
    // time. Made on the first such paint, again when either image is replaced; only for a scale of 1.
    struct TitleCache
    {
        juce::Image backdrop, title;
        const juce::ImagePixelData* background = nullptr;
        const juce::ImagePixelData* source = nullptr;
        juce::Rectangle<int> region, titleBounds;
    };
    TitleCache titleCache;
    bool titleCacheEnabled = true; // off, paint always draws from the 2x images
    // Shows the controls' tooltips inside the editor, drawn by lookAndFeel. It polls the pointer several
    // times a second while it exists, so it exists only while the pointer moves over the editor and for a
    // while after, or while it shows a tip.
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    static constexpr int tooltipRestTicks = 40;
    int ticksSincePointerMoved = 0;
    void pointerActive();
    void retireIdleTooltipWindow();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvaneEditor)
};
