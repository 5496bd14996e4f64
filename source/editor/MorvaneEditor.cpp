#include "editor/MorvaneEditor.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "processor/MorvaneProcessor.h"

namespace palette = morvane::palette;

namespace
{
struct KnobSpec
{
    const char* caption;
    const char* parameterId;
};

struct SectionSpec
{
    const char* title;
    std::vector<KnobSpec> knobs;
};

// Panels in the order the layout and the background art index them.
const std::vector<SectionSpec>& sectionSpecs()
{
    static const std::vector<SectionSpec> specs{
        {"DRONE", {{"Level", "droneLevel"}, {"Detune", "droneDetune"}, {"Fold", "droneFold"}, {"Sub", "droneSub"}}},
        {"METAL", {{"Level", "metalLevel"}, {"Bow", "metalResonance"}, {"Tone", "metalTone"}}},
        {"AIR", {{"Level", "airLevel"}, {"Motion", "airMotion"}}},
        {"MACROS", {{"MORVANE", "wrell"}, {"CRUSH", "morvane"}}},
        {"FILTER / AMP",
         {{"Cutoff", "cutoff"},
          {"Reso", "resonance"},
          {"Env", "envAmount"},
          {"Attack", "attack"},
          {"Decay", "decay"},
          {"Sustain", "sustain"},
          {"Release", "release"}}},
        {"FX",
         {{"Ring", "ringMix"},
          {"Ring Hz", "ringFreq"},
          {"Wobble", "wobble"},
          {"Delay", "delayMix"},
          {"Feedback", "delayFeedback"},
          {"Reverb", "reverbMix"},
          {"Size", "reverbSize"}}},
        {"GATE", {{"Depth", "gateDepth"}}},
        {"STING", {{"Level", "stingLevel"}, {"Output", "outputDb"}}},
        {"BROKEN PIANO", {{"Level", "pianoLevel"}, {"Break", "pianoBreak"}}},
        {"DEMON WHISPERS", {{"Level", "whisperLevel"}, {"Demon", "whisperDemon"}}},
        {"HELL'S BELLS", {{"Level", "bellLevel"}, {"Sinister", "bellSinister"}}},
        {"DISTORTION", {{"Drive", "distDrive"}, {"Tone", "distTone"}, {"Mix", "distMix"}}},
        {"RUSTY CHAINS", {{"Level", "chainLevel"}, {"Rattle", "chainRattle"}, {"Rust", "chainRust"}}},
        {"TWISTED STRINGS", {{"Level", "symphonyLevel"}, {"Sinister", "symphonyTwist"}}},
        {"DEMENTED PIPE ORGAN", {{"Level", "organLevel"}, {"Dement", "organDement"}, {"Stops", "organStops"}}},
        {"GHOST PIANO", {{"Level", "ghostLevel"}, {"Break", "ghostBreak"}}},
        {"HEARTBEAT", {{"Level", "heartLevel"}, {"Rate", "heartRate"}, {"Panic", "heartPanic"}}},
    };
    return specs;
}

// Item order equals each parameter's choice order: the attachment maps position to index.
void addItems (juce::ComboBox& box, const juce::StringArray& items) { box.addItemList (items, 1); }
} // namespace

MorvaneEditor::MorvaneEditor (MorvaneProcessor& processorToEdit) :
    juce::AudioProcessorEditor (processorToEdit), processor (processorToEdit),
    keyboard (processorToEdit.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);

    auto addSection = [this] (const juce::String& title, std::vector<Knob*> sectionKnobs) {
        sections.push_back (Section{title, std::move (sectionKnobs), {}});
    };

    for (const auto& spec : sectionSpecs())
    {
        const bool macros = juce::String (spec.title) == "MACROS";
        std::vector<Knob*> sectionKnobs;
        for (const auto& knob : spec.knobs)
            sectionKnobs.push_back (addKnob (knob.parameterId, knob.caption, macros));
        addSection (spec.title, std::move (sectionKnobs));
    }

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

    addItems (gateRateBox, {"1/8", "1/16", "1/32", "1/16T"});
    addItems (delayTimeBox, {"1/4", "1/8.", "1/8", "1/16"});
    addItems (distTypeBox, {"Tube", "Tape", "Fuzz", "Wavefold", "Bitcrush", "Blown Speaker"});
    addItems (stingTypeBox, {"Slam", "Shriek Stabs", "Sub Boom", "Metal Crash"});
    addAndMakeVisible (gateRateBox);
    addAndMakeVisible (delayTimeBox);
    addAndMakeVisible (distTypeBox);
    addAndMakeVisible (stingTypeBox);

    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    auto& tree = processor.parameters;
    stingTypeAttachment = std::make_unique<ComboBoxAttachment> (tree, "stingType", stingTypeBox);
    gateRateAttachment = std::make_unique<ComboBoxAttachment> (tree, "gateRate", gateRateBox);
    delayTimeAttachment = std::make_unique<ComboBoxAttachment> (tree, "delayTime", delayTimeBox);
    distTypeAttachment = std::make_unique<ComboBoxAttachment> (tree, "distType", distTypeBox);

    for (size_t i = 0; i < gateStepButtons.size(); ++i)
    {
        addAndMakeVisible (gateStepButtons[i]);
        gateStepAttachments[i] =
            std::make_unique<ButtonAttachment> (tree, "gate" + juce::String ((int) i), gateStepButtons[i]);
    }

    addAndMakeVisible (stingZoneButton);
    stingZoneAttachment = std::make_unique<ButtonAttachment> (tree, "stingZone", stingZoneButton);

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

    // Hidden until a tip is due; it stays in front of every other child while it shows.
    addChildComponent (tooltipWindow);

    setSize (editorWidth, editorHeight);
    startTimer (50);
}

MorvaneEditor::~MorvaneEditor()
{
    dialog.reset();
    // Nothing may refer to the look-and-feel member once members start to go.
    setLookAndFeel (nullptr);
}

MorvaneEditor::Knob* MorvaneEditor::addKnob (const juce::String& parameterId, const juce::String& caption, bool isMacro)
{
    auto knob = std::make_unique<Knob> (isMacro);
    auto& slider = knob->slider;
    auto& label = knob->label;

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

    knob->attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters,
                                                                                               parameterId, slider);

    knobs.push_back (std::move (knob));
    return knobs.back().get();
}
