/*
 * Answers the host's editor request with JUCE's generic editor, built from the processor's own
 * parameters.
 */
#include "editor/EditorFactory.h"

namespace morvane
{
juce::AudioProcessorEditor* createEditorFor (juce::AudioProcessor& processor)
{
    return new juce::GenericAudioProcessorEditor (processor);
}
} // namespace morvane
