#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace morvane
{
// The most elements a state or preset text may hold. Ours hold one per parameter and the root; JUCE parses,
// copies and frees element trees recursively, so a text nesting some thirty thousand elements would overflow
// the stack of the thread restoring it.
constexpr int maxXmlElements = 1024;

// juce::parseXML for text that comes from outside (a host's state, a preset file): null unless the text is
// a well-formed XML document of at most maxXmlElements elements, whose document type, if any, defines
// nothing of its own. JUCE's parser alone accepts malformed text, and loops for ever on some of it.
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text);
} // namespace morvane
