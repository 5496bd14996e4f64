/*
 * Tests the editor's layout, look and wiring against a processor. Most tests open their own editor
 * through OpenEditor and read its public members directly: sizes, section and knob order, caption
 * fonts, button texts, keyboard range and colours, and the order of child components. The helpers
 * controlsOf and otherValue turn every control into a number that can be read and written, so one
 * test can nudge each parameter and find the single control that follows it. The remaining tests
 * set values before the editor exists, type into a value box, and drive the shared keyboard state
 * to check drawing and sound.
 */
#include "EditorTestSupport.h"
#include "editor/Fonts.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{
using morvane_test::OpenEditor;
using morvane_test::parameter;
using morvane_test::setInUnits;
using morvane_test::valueInUnits;

// The editor is expected at 1120 by 896, not resizable and opaque, with its timer running every 50
// ms.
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
    // Addresses are compared, so both the editor and the preset box must use the editor's own
    // lookAndFeel member rather than any other instance.
    EXPECT_EQ (&open.editor->getLookAndFeel(), &open.editor->lookAndFeel);
    EXPECT_EQ (&open.editor->presetBox.getLookAndFeel(), &open.editor->lookAndFeel);
}

TEST (EditorFrame, PanelsAndKnobsInCreationOrder)
{
    OpenEditor open;
    const auto& editor = *open.editor;

    // Seventeen titles; later tests rely on index 3 being MACROS, 4 FILTER / AMP and 5 FX.
    const std::vector<juce::String> titles{
        "DRONE",        "METAL",      "AIR",          "MACROS",          "FILTER / AMP",
        "FX",           "GATE",       "STING",        "BROKEN PIANO",    "DEMON WHISPERS",
        "HELL'S BELLS", "DISTORTION", "RUSTY CHAINS", "TWISTED STRINGS", "DEMENTED PIPE ORGAN",
        "GHOST PIANO",  "HEARTBEAT"};
    ASSERT_EQ (editor.sections.size(), titles.size());
    ASSERT_EQ (editor.knobs.size(), 50u);

    // Sections point at the knobs in the order they were made, DRONE's first and HEARTBEAT's last.
    size_t next = 0;
    // next walks editor.knobs alongside the sections, so each section's knobs must be the next run
    // of that list; the check after the loop proves no knob is left outside every section.
    for (size_t i = 0; i < titles.size(); ++i)
    {
        EXPECT_EQ (editor.sections[i].title, titles[i]);
        for (auto* knob : editor.sections[i].knobs)
        {
            ASSERT_LT (next, editor.knobs.size());
            EXPECT_EQ (knob, editor.knobs[next++].get()) << titles[i];
        }
    }
    EXPECT_EQ (next, editor.knobs.size());

    // Only the MACROS pair is a macro knob.
    for (size_t i = 0; i < editor.sections.size(); ++i)
        for (auto* knob : editor.sections[i].knobs)
            EXPECT_EQ (knob->isMacro, i == 3) << titles[i];
}

TEST (EditorFrame, KnobCaptionsFontsAndValueBoxes)
{
    OpenEditor open;
    const auto& editor = *open.editor;

    // Spot checks of captions: the second FX knob and both macro knobs.
    const auto& fx = editor.sections[5];
    EXPECT_EQ (fx.knobs[1]->label.getText(), "RING HZ");
    const auto& macros = editor.sections[3];
    EXPECT_EQ (macros.knobs[0]->label.getText(), "MORVANE");
    EXPECT_EQ (macros.knobs[1]->label.getText(), "CRUSH");

    for (const auto& knob : editor.knobs)
    {
        const auto& label = knob->label;
        EXPECT_EQ (label.getText(), label.getText().toUpperCase());
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
        EXPECT_TRUE (label.getName().isEmpty());
        // The full size where the caption fits its label, smaller only where it would not.
        const auto font = label.getFont();
        // The caption keeps its full height (19 for a macro, 11 otherwise) exactly when its text,
        // measured in the full-size font, fits the label's width minus its border.
        const float fullHeight = knob->isMacro ? 19.0f : 11.0f;
        const float room =
            static_cast<float> (label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth());
        if (morvane::lineWidth (morvane::knobLabelFont (knob->isMacro), label.getText()) <= room)
            EXPECT_FLOAT_EQ (font.getHeight(), fullHeight) << label.getText();
        else
            EXPECT_LT (font.getHeight(), fullHeight) << label.getText();

        if (knob->isMacro)
        {
            // Only the typeface is compared here, since the height is already settled by the
            // fitting check above.
            const auto impact = morvane::impactFont (19.0f);
            EXPECT_EQ (font.getTypefaceName(), impact.getTypefaceName());
            EXPECT_EQ (font.getTypefaceStyle(), impact.getTypefaceStyle());
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.08f);
            EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xffd6c7a6));
        }
        else
        {
            EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
            EXPECT_TRUE (font.isBold());
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.06f);
            EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xffa8997c));
        }

        // Every knob's slider shares one value box layout: editable, 70 by 15 below the knob, with
        // transparent outline and background.
        const auto& slider = knob->slider;
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (slider.isTextBoxEditable());
        EXPECT_EQ (slider.getTextBoxWidth(), 70);
        EXPECT_EQ (slider.getTextBoxHeight(), 15);
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xffa8997c));
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxOutlineColourId), juce::Colour (0x00000000));
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxBackgroundColourId), juce::Colour (0x00000000));
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxHighlightColourId), juce::Colour (0x809a4518));
    }
}

TEST (EditorFrame, ButtonsKeyboardAndChildOrder)
{
    OpenEditor open;
    auto& editor = *open.editor;

    EXPECT_EQ (editor.raiseHellButton.getName(), "raiseHell");
    EXPECT_EQ (editor.raiseHellButton.getButtonText(), "RAISE HELL");
    EXPECT_EQ (editor.raiseHellButton.findColour (juce::TextButton::textColourOffId), juce::Colours::white);
    EXPECT_EQ (editor.saveButton.getName(), "SAVE");
    EXPECT_EQ (editor.saveButton.getButtonText(), "SAVE");
    EXPECT_EQ (editor.saveButton.getTooltip(), "Save the current settings as a new preset");
    EXPECT_EQ (editor.raiseHellButton.getTooltip(), "Randomly (but musically) re-roll every effect for a new texture");
    EXPECT_EQ (editor.stingZoneButton.getButtonText(), "Sting zone C6+");
    for (const auto& toggle : editor.gateStepButtons)
        EXPECT_TRUE (toggle.getButtonText().isEmpty());

    // The keyboard spans MIDI notes 24 to 108 and starts scrolled to its lowest key.
    EXPECT_EQ (editor.keyboard.getRangeStart(), 24);
    EXPECT_EQ (editor.keyboard.getRangeEnd(), 108);
    EXPECT_EQ (editor.keyboard.getLowestVisibleKey(), 24);
    EXPECT_EQ (editor.keyboard.getOrientation(), juce::MidiKeyboardComponent::horizontalKeyboard);
    EXPECT_EQ (editor.keyboard.findColour (juce::MidiKeyboardComponent::whiteNoteColourId), juce::Colour (0xffc9bc9f));
    EXPECT_EQ (editor.keyboard.findColour (juce::MidiKeyboardComponent::keyDownOverlayColourId),
               juce::Colour (0xccd2452a));
    EXPECT_EQ (editor.keyboard.findColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId),
               juce::Colour (0x599a4518));
    EXPECT_EQ (editor.keyboard.findColour (juce::KeyboardComponentBase::upDownButtonArrowColourId),
               juce::Colour (0xffd6c7a6));

    // Later children paint above earlier ones and take the mouse first.
    std::vector<juce::Component*> expected;
    // Each knob contributes its slider and then its label, so knobs come first and the keyboard,
    // added last, is on top.
    for (const auto& knob : editor.knobs)
    {
        expected.push_back (&knob->slider);
        expected.push_back (&knob->label);
    }
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &editor.presetBox, &editor.saveButton, &editor.raiseHellButton, &editor.gateRateBox, &editor.delayTimeBox,
             &editor.distTypeBox, &editor.stingTypeBox})
        expected.push_back (c);
    for (auto& toggle : editor.gateStepButtons)
        expected.push_back (&toggle);
    expected.push_back (&editor.stingZoneButton);
    expected.push_back (&editor.keyboard);
    // No tooltip window until the pointer moves over the editor.

    ASSERT_EQ (editor.getNumChildComponents(), (int) expected.size());
    // Every child must also be visible, not merely present.
    for (int i = 0; i < editor.getNumChildComponents(); ++i)
    {
        EXPECT_EQ (editor.getChildComponent (i), expected[(size_t) i]) << "child " << i;
        EXPECT_TRUE (editor.getChildComponent (i)->isVisible()) << "child " << i;
    }
}

TEST (EditorFrame, ChoiceBoxItemsFollowTheChoiceOrder)
{
    OpenEditor open;
    auto& editor = *open.editor;
    // Holds the box by reference so each case checks the editor's own combo box.
    struct Case
    {
        juce::ComboBox& box;
        const char* id;
    };
    for (const Case& c : {Case{editor.gateRateBox, "gateRate"}, Case{editor.delayTimeBox, "delayTime"},
                          Case{editor.distTypeBox, "distType"}, Case{editor.stingTypeBox, "stingType"}})
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter (*open.processor, c.id));
        ASSERT_NE (choice, nullptr) << c.id;
        ASSERT_EQ (c.box.getNumItems(), choice->choices.size()) << c.id;
        for (int i = 0; i < c.box.getNumItems(); ++i)
        {
            // Item ids start at 1, so item i has id i + 1 and the text of choice i.
            EXPECT_EQ (c.box.getItemId (i), i + 1) << c.id;
            EXPECT_EQ (c.box.getItemText (i), choice->choices[i]) << c.id;
        }
    }
    // These two fix the lists to known positions: index 5 of distType and index 3 of gateRate.
    EXPECT_EQ (editor.distTypeBox.getItemText (5), "Blown Speaker");
    EXPECT_EQ (editor.gateRateBox.getItemText (3), "1/16T");
}

// Every control the editor owns, read as a number and written as the user would.
struct Control
{
    // Used only in failure messages.
    juce::String name;
    // Reads what the control shows as a number.
    std::function<double()> read;
    // Sets the control synchronously, so the change reaches the parameter before write returns.
    std::function<void (double)> write;
    // Gives the number the control should show for a parameter's current value.
    std::function<double (const juce::RangedAudioParameter&)> expected;
};

// Knobs read in parameter units, choice boxes as their selected id (index + 1), and toggles as 0
// or 1.
std::vector<Control> controlsOf (MorvaneEditor& editor)
{
    std::vector<Control> controls;
    for (size_t i = 0; i < editor.knobs.size(); ++i)
    {
        auto* slider = &editor.knobs[i]->slider;
        controls.push_back ({"knob " + editor.knobs[i]->label.getText(), [slider] { return slider->getValue(); },
                             [slider] (double v) { slider->setValue (v, juce::sendNotificationSync); },
                             [] (const juce::RangedAudioParameter& p) { return (double) valueInUnits (p); }});
    }
    for (auto* box : {&editor.gateRateBox, &editor.delayTimeBox, &editor.distTypeBox, &editor.stingTypeBox})
        controls.push_back ({"choice box", [box] { return (double) box->getSelectedId(); },
                             [box] (double v) { box->setSelectedId ((int) v, juce::sendNotificationSync); },
                             [] (const juce::RangedAudioParameter& p) { return valueInUnits (p) + 1.0; }});
    // The loop runs one past the gate steps so that its last pass adds stingZoneButton.
    for (size_t i = 0; i <= editor.gateStepButtons.size(); ++i)
    {
        auto* toggle = i < editor.gateStepButtons.size() ? &editor.gateStepButtons[i] : &editor.stingZoneButton;
        controls.push_back ({"toggle", [toggle] { return toggle->getToggleState() ? 1.0 : 0.0; },
                             [toggle] (double v) { toggle->setToggleState (v > 0.5, juce::sendNotificationSync); },
                             [] (const juce::RangedAudioParameter& p) { return p.getValue() > 0.5f ? 1.0 : 0.0; }});
    }
    return controls;
}

// A normalised value clearly away from the current one, valid for the parameter's kind.
float otherValue (const juce::RangedAudioParameter& p)
{
    // A choice steps to the next index, wrapping: with 6 choices and index 5, (5 + 1) % 6 gives 0.
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&p))
        return p.convertTo0to1 ((float) ((choice->getIndex() + 1) % choice->choices.size()));
    if (p.isBoolean())
        return p.getValue() > 0.5f ? 0.0f : 1.0f;
    // A continuous value jumps to 0.8 or 0.2, at least 0.3 away from where it was, so every
    // control visibly moves.
    return p.getValue() < 0.5f ? 0.8f : 0.2f;
}

// Each parameter moves exactly one control, a different one for each, and that control moves it back.
TEST (EditorFrame, EveryParameterHasExactlyOneBoundControl)
{
    OpenEditor open;
    auto controls = controlsOf (*open.editor);
    auto parameters = morvane_test::rangedParameters (*open.processor);
    // With as many controls as parameters, and each parameter claiming a different control, the
    // pairing is one to one.
    ASSERT_EQ (parameters.size(), 71u);
    ASSERT_EQ (controls.size(), 71u);

    auto readAll = [&]
    {
        std::vector<double> values;
        for (auto& c : controls)
            values.push_back (c.read());
        return values;
    };

    // Indices of controls already claimed; a failed insert means two parameters drive one control.
    std::set<size_t> used;
    for (auto* p : parameters)
    {
        const auto id = p->getParameterID();
        const auto before = readAll();
        const float original = p->getValue();

        p->setValueNotifyingHost (otherValue (*p));
        const auto after = readAll();

        // Readings are compared exactly, so any change at all counts as a move.
        std::vector<size_t> moved;
        for (size_t i = 0; i < controls.size(); ++i)
            if (before[i] != after[i])
                moved.push_back (i);
        // Stops at once when a parameter moves no control or several, since index would then mean
        // nothing.
        ASSERT_EQ (moved.size(), 1u) << id;
        const size_t index = moved.front();
        EXPECT_TRUE (used.insert (index).second) << id << " shares " << controls[index].name;

        auto& control = controls[index];
        // The tolerance scales with the reading: a knob showing 3000 may differ by 0.3, and one
        // showing below 1 by 1e-4.
        EXPECT_NEAR (control.read(), control.expected (*p), 1e-4 * std::max (1.0, std::abs (control.read()))) << id;

        // The control, set back to what it showed, restores the parameter.
        control.write (before[index]);
        // Writing the old reading through the control must bring the normalised value back within
        // 1e-4.
        EXPECT_NEAR (p->getValue(), original, 1e-4f) << id << " via " << control.name;
    }
    EXPECT_EQ (used.size(), 71u);
}

TEST (EditorFrame, ControlsShowTheValuesTheyOpenWith)
{
    // The parameters are set before createEditor, so the controls must take their values when
    // built, not only from later changes.
    MorvaneProcessor processor;

    // gateRate index 1 should show id 2, "1/16"; distType index 5 should show id 6, "Blown
    // Speaker".
    setInUnits (processor, "gateRate", 1.0f);
    setInUnits (processor, "distType", 5.0f);
    setInUnits (processor, "cutoff", 3000.0f);
    // gate3 off and gate4 on, checked against gateStepButtons[3] and [4].
    parameter (processor, "gate3").setValueNotifyingHost (0.0f);
    parameter (processor, "gate4").setValueNotifyingHost (1.0f);
    parameter (processor, "stingZone").setValueNotifyingHost (1.0f);

    // createEditor returns the base editor type; the cast fails the test on any other editor, and
    // unique_ptr owns it.
    std::unique_ptr<MorvaneEditor> editor (dynamic_cast<MorvaneEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->gateRateBox.getSelectedId(), 2);
    EXPECT_EQ (editor->gateRateBox.getText(), "1/16");
    EXPECT_EQ (editor->distTypeBox.getSelectedId(), 6);
    EXPECT_EQ (editor->distTypeBox.getText(), "Blown Speaker");
    EXPECT_FALSE (editor->gateStepButtons[3].getToggleState());
    EXPECT_TRUE (editor->gateStepButtons[4].getToggleState());
    EXPECT_TRUE (editor->stingZoneButton.getToggleState());

    // The first knob of FILTER / AMP is the cutoff; 3000 is formatted as "3.00 kHz".
    auto& cutoff = editor->sections[4].knobs[0]->slider;
    EXPECT_NEAR (cutoff.getValue(), 3000.0, 0.5);
    EXPECT_EQ (cutoff.getTextFromValue (cutoff.getValue()), "3.00 kHz");
}

// The value box is parsed by the parameter's own text function, units and all.
TEST (EditorFrame, TypedValueSetsTheParameter)
{
    OpenEditor open;
    auto& slider = open.editor->sections[4].knobs[0]->slider; // "Cutoff"

    // The slider's value box is its Label child; the last one found is used.
    juce::Label* box = nullptr;
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), parameter (*open.processor, "cutoff").getCurrentValueAsText());

    // "4.2 kHz" must land at 4200 Hz and "800 Hz" at 800 Hz, each within 1.
    box->setText ("4.2 kHz", juce::sendNotificationSync);
    EXPECT_NEAR (valueInUnits (*open.processor, "cutoff"), 4200.0f, 1.0f);

    box->setText ("800 Hz", juce::sendNotificationSync);
    EXPECT_NEAR (valueInUnits (*open.processor, "cutoff"), 800.0f, 1.0f);
}

// The on-screen keyboard is built on the processor's keyboard state: JUCE's keyboard writes the keys it is
// played with into that state and draws the keys the state holds. (Clicking needs a desktop window, which a
// test program without a JUCE application cannot open.) The audio callback merges the state into its MIDI.
TEST (EditorFrame, KeyboardShowsAndPlaysTheProcessorsNotes)
{
    OpenEditor open;
    auto& keyboard = open.editor->keyboard;
    auto& state = open.processor->keyboardState;

    // Notes 24 to 108 hold 50 white keys (seven octaves of seven plus the top C), so 50 keys of
    // this width fill the component; the next check confirms the last ends at its right edge.
    EXPECT_FLOAT_EQ (keyboard.getKeyWidth(), 1092.0f / 50.0f);
    EXPECT_FLOAT_EQ (keyboard.getKeyStartPosition (24), 0.0f);
    EXPECT_NEAR (keyboard.getKeyStartPosition (108) + keyboard.getKeyWidth(), (float) keyboard.getWidth(), 0.01f);

    // prepareToPlay resets the keyboard state, so it comes first.
    open.processor->prepareToPlay (48000.0, 512);

    // Low on a white key, below the black keys.
    auto pixelOf = [&keyboard] (int note)
    {
        // A fresh snapshot on each call, so it shows the key state at that moment.
        const auto image = keyboard.createComponentSnapshot (keyboard.getLocalBounds());
        const auto x = keyboard.getKeyStartPosition (note) + keyboard.getKeyWidth() * 0.5f;
        // Samples the middle of the key at 90% of its height.
        return image.getPixelAt ((int) x, (int) ((float) keyboard.getHeight() * 0.9f));
    };

    // D, whose key carries no octave label.
    const int note = 62;
    // Before any note the key shows the plain white note colour.
    const auto idle = pixelOf (note);
    EXPECT_EQ (idle, juce::Colour (0xffc9bc9f));
    state.noteOn (1, note, 1.0f);
    const auto held = pixelOf (note);
    // A held key is the white colour with the key-down overlay drawn over it.
    const auto expected = juce::Colour (0xffc9bc9f).overlaidWith (juce::Colour (0xccd2452a));
    // The renderer's blend rounds a little differently from Colour's.
    EXPECT_NEAR (held.getRed(), expected.getRed(), 2);
    EXPECT_NEAR (held.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR (held.getBlue(), expected.getBlue(), 2);
    // Note 64, the next white key, must stay idle, so only the held key changes.
    EXPECT_EQ (pixelOf (note + 2), idle);

    // 20 blocks of 512 samples at 48 kHz, about 213 ms, each with an empty MIDI buffer, so any
    // sound comes from the held key in the keyboard state.
    juce::AudioBuffer<float> buffer (2, 512);
    float peak = 0.0f;
    for (int block = 0; block < 20; ++block)
    {
        juce::MidiBuffer midi;
        buffer.clear();
        open.processor->processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, 0, 512));
    }
    // Only channel 0 is checked, and only for sound above 1e-4.
    EXPECT_GT (peak, 1.0e-4f);

    state.noteOff (1, note, 0.0f);
    // Releasing the note in the state redraws the key as idle.
    EXPECT_EQ (pixelOf (note), idle);
}
} // namespace
