/*
 * Builds the editor: one rotary knob per parameter grouped into titled sections, the preset box
 * and buttons, four choice boxes, sixteen gate-step toggles, the sting-zone toggle and the
 * on-screen keyboard. Each parameter control is bound to the processor's value tree through an
 * attachment. The constructor walks the single table in sectionSpecs to make knobs through addKnob
 * and sections that point at them; the layout later sets each section's bounds. The destructor
 * releases the windows that draw with the look-and-feel before detaching it.
 */
#include "editor/MorvaneEditor.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "processor/MorvaneProcessor.h"

namespace palette = morvane::palette;

namespace
{
using S = morvane::ParameterSnapshot;

// Caption and parameter for one knob; the pointer refers to morvane::parameterOf's entry for a
// snapshot field.
struct KnobSpec
{
    const char* caption;
    const morvane::ParameterSpec* parameter;
};

// The template argument is a pointer to a ParameterSnapshot member, so a misspelt field fails to
// compile rather than surfacing as an unknown id at run time.
template <auto field>
KnobSpec knob (const char* caption)
{
    return {caption, &morvane::parameterOf<field>};
}

struct SectionSpec
{
    const char* title;
    std::vector<KnobSpec> knobs;
};

// Panels in the order the layout and the background art index them.
const std::vector<SectionSpec>& sectionSpecs()
{
    // Built on the first call and kept for the process; the order of panels, and of knobs within
    // each, is the order in which knobs are created and added as children.
    static const std::vector<SectionSpec> specs{
        {"DRONE",
         {knob<&S::droneLevel> ("Level"), knob<&S::droneDetune> ("Detune"), knob<&S::droneFold> ("Fold"),
          knob<&S::droneSub> ("Sub")}},
        {"METAL", {knob<&S::metalLevel> ("Level"), knob<&S::metalResonance> ("Bow"), knob<&S::metalTone> ("Tone")}},
        {"AIR", {knob<&S::airLevel> ("Level"), knob<&S::airMotion> ("Motion")}},
        {"MACROS", {knob<&S::wrell> ("MORVANE"), knob<&S::morvane> ("CRUSH")}},
        {"FILTER / AMP",
         {knob<&S::cutoff> ("Cutoff"), knob<&S::resonance> ("Reso"), knob<&S::envAmount> ("Env"),
          knob<&S::attack> ("Attack"), knob<&S::decay> ("Decay"), knob<&S::sustain> ("Sustain"),
          knob<&S::release> ("Release")}},
        {"FX",
         {knob<&S::ringMix> ("Ring"), knob<&S::ringFreq> ("Ring Hz"), knob<&S::wobble> ("Wobble"),
          knob<&S::delayMix> ("Delay"), knob<&S::delayFeedback> ("Feedback"), knob<&S::reverbMix> ("Reverb"),
          knob<&S::reverbSize> ("Size")}},
        {"GATE", {knob<&S::gateDepth> ("Depth")}},
        {"STING", {knob<&S::stingLevel> ("Level"), knob<&S::outputDb> ("Output")}},
        {"BROKEN PIANO", {knob<&S::pianoLevel> ("Level"), knob<&S::pianoBreak> ("Break")}},
        {"DEMON WHISPERS", {knob<&S::whisperLevel> ("Level"), knob<&S::whisperDemon> ("Demon")}},
        {"HELL'S BELLS", {knob<&S::bellLevel> ("Level"), knob<&S::bellSinister> ("Sinister")}},
        {"DISTORTION", {knob<&S::distDrive> ("Drive"), knob<&S::distTone> ("Tone"), knob<&S::distMix> ("Mix")}},
        {"RUSTY CHAINS",
         {knob<&S::chainLevel> ("Level"), knob<&S::chainRattle> ("Rattle"), knob<&S::chainRust> ("Rust")}},
        {"TWISTED STRINGS", {knob<&S::symphonyLevel> ("Level"), knob<&S::symphonyTwist> ("Sinister")}},
        {"DEMENTED PIPE ORGAN",
         {knob<&S::organLevel> ("Level"), knob<&S::organDement> ("Dement"), knob<&S::organStops> ("Stops")}},
        {"GHOST PIANO", {knob<&S::ghostLevel> ("Level"), knob<&S::ghostBreak> ("Break")}},
        {"HEARTBEAT", {knob<&S::heartLevel> ("Level"), knob<&S::heartRate> ("Rate"), knob<&S::heartPanic> ("Panic")}},
    };
    return specs;
}

// Item order equals each parameter's choice order: the attachment maps position to index.
void addItems (juce::ComboBox& box, const morvane::ParameterSpec& choice)
{
    // Item ids start at 1 because a ComboBox reserves id 0 for no selection, so choice index n
    // gets id n + 1.
    box.addItemList (morvane::choiceNames (choice), 1);
}
} // namespace

MorvaneEditor::MorvaneEditor (MorvaneProcessor& processorToEdit) :
    juce::AudioProcessorEditor (processorToEdit), processor (processorToEdit),
    keyboard (processorToEdit.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);

    // Each section starts with empty bounds, which the layout fills in.
    auto addSection = [this] (const juce::String& title, std::vector<Knob*> sectionKnobs) {
        sections.push_back (Section{title, std::move (sectionKnobs), {}});
    };

    for (const auto& spec : sectionSpecs())
    {
        // Macro styling is chosen by the panel's title, so renaming MACROS in the table would drop
        // it for those two knobs.
        const bool macros = juce::String (spec.title) == "MACROS";
        std::vector<Knob*> sectionKnobs;
        for (const auto& knob : spec.knobs)
            sectionKnobs.push_back (addKnob (knob.parameter->id, knob.caption, macros));
        addSection (spec.title, std::move (sectionKnobs));
    }

    // User presets are scanned before the menu is built, so the menu lists them from the start.
    processor.scanUserPresets();
    rebuildPresetMenu();

    presetBox.onChange = [this] { presetBoxChanged(); };
    addAndMakeVisible (presetBox);

    saveButton.setTooltip ("Save the current settings as a new preset");
    saveButton.onClick = [this] { showSavePresetDialog(); };
    addAndMakeVisible (saveButton);

    // The look-and-feel recognises the button by this name; the caption stays "RAISE HELL".
    raiseHellButton.setName ("raiseHell");
    raiseHellButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    raiseHellButton.setTooltip ("Randomly (but musically) re-roll every effect for a new texture");
    raiseHellButton.onClick = [this] { raiseHellClicked(); };
    addAndMakeVisible (raiseHellButton);

    const auto& gateRate = morvane::parameterOf<&S::gateRate>;
    const auto& delayTime = morvane::parameterOf<&S::delayTime>;
    const auto& distType = morvane::parameterOf<&S::distType>;
    const auto& stingType = morvane::parameterOf<&S::stingType>;
    // Items are added before the attachments below are made, because each attachment selects the
    // item for its parameter's current value when it is created.
    addItems (gateRateBox, gateRate);
    addItems (delayTimeBox, delayTime);
    addItems (distTypeBox, distType);
    addItems (stingTypeBox, stingType);
    addAndMakeVisible (gateRateBox);
    addAndMakeVisible (delayTimeBox);
    addAndMakeVisible (distTypeBox);
    addAndMakeVisible (stingTypeBox);

    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    auto& tree = processor.parameters;
    stingTypeAttachment = std::make_unique<ComboBoxAttachment> (tree, stingType.id, stingTypeBox);
    gateRateAttachment = std::make_unique<ComboBoxAttachment> (tree, gateRate.id, gateRateBox);
    delayTimeAttachment = std::make_unique<ComboBoxAttachment> (tree, delayTime.id, delayTimeBox);
    distTypeAttachment = std::make_unique<ComboBoxAttachment> (tree, distType.id, distTypeBox);

    // Button i is bound to gate-step parameter i, for indices 0 to 15.
    for (size_t i = 0; i < gateStepButtons.size(); ++i)
    {
        addAndMakeVisible (gateStepButtons[i]);
        gateStepAttachments[i] = std::make_unique<ButtonAttachment> (
            tree, morvane::gateStepParameter (static_cast<int> (i)).id, gateStepButtons[i]);
    }

    addAndMakeVisible (stingZoneButton);
    stingZoneAttachment =
        std::make_unique<ButtonAttachment> (tree, morvane::parameterOf<&S::stingZone>.id, stingZoneButton);

    // Notes 24 to 108 inclusive give 85 playable keys, with note 24 scrolled to the left edge.
    keyboard.setAvailableRange (24, 108);
    keyboard.setLowestVisibleKey (24);
    keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xffc9bc9f));
    keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour (0xff171210));
    keyboard.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, juce::Colour (0xff4a3a2c));
    keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, palette::accent.withAlpha (0.8f));
    keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, palette::rust.withAlpha (0.35f));
    keyboard.setColour (juce::MidiKeyboardComponent::shadowColourId, juce::Colour (0x99000000));
    keyboard.setColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId, juce::Colour (0xff221b17));
    keyboard.setColour (juce::KeyboardComponentBase::upDownButtonArrowColourId, palette::bone);
    addAndMakeVisible (keyboard);

    // The pointer over any control brings the tooltip window.
    addMouseListener (this, true);

    // setSize calls resized, which ends by rendering the background art, so the images exist
    // before the first paint.
    setSize (editorWidth, editorHeight);
    // A 50 ms interval gives the 20 ticks a second in which the flash fade, flicker and tooltip
    // retirement are counted.
    startTimer (50);
}

MorvaneEditor::~MorvaneEditor()
{
    // The tooltip window and dialog go first, while lookAndFeel is still set on the editor they
    // are drawn with.
    removeMouseListener (this);
    tooltipWindow.reset();
    dialog.reset();
    // Nothing may refer to the look-and-feel member once members start to go.
    setLookAndFeel (nullptr);
}

MorvaneEditor::Knob* MorvaneEditor::addKnob (const juce::String& parameterId, const juce::String& caption, bool isMacro)
{
    // Knobs live on the heap behind unique_ptr, so the returned raw pointer stays valid as knobs
    // grows, and sections keep it.
    auto knob = std::make_unique<Knob> (isMacro);
    auto& slider = knob->slider;
    auto& label = knob->label;

    // A 70 by 15 editable value box sits below the knob; its transparent outline and background
    // let the backdrop show through.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 15);
    slider.setColour (juce::Slider::textBoxTextColourId, palette::labelText);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxHighlightColourId, palette::rust.withAlpha ((juce::uint8) 0x80));

    label.setText (caption.toUpperCase(), juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    // The layout shrinks it where the label is too narrow.
    label.setFont (morvane::knobLabelFont (isMacro));
    label.setColour (juce::Label::textColourId, isMacro ? palette::bone : palette::labelText);

    addAndMakeVisible (slider);
    addAndMakeVisible (label);

    // The attachment, made last, takes the slider's range and value from the parameter and keeps
    // slider and parameter in step from then on.
    knob->attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters,
                                                                                               parameterId, slider);

    knobs.push_back (std::move (knob));
    return knobs.back().get();
}
