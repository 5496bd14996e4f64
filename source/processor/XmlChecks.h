#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace morvane
{
// The most elements a state or preset text may open. Ours hold one per parameter and the root; JUCE parses,
// copies and frees element trees recursively, so a text nesting some ten thousand elements would overflow a
// host thread's stack.
constexpr int maxXmlElements = 1024;

// JUCE's parseXML for text from outside: null for text JUCE cannot parse, for text opening more elements
// than the limit, and for an element giving an attribute twice, which XML does not allow (JUCE keeps both;
// a value tree made from it reads the first and writes the last, so it would restore one value and save
// another).
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text);
} // namespace morvane
