#include "processor/XmlChecks.h"

#include <vector>

namespace morvane
{
namespace
{
    // Every element starts with '<' followed by something other than '/', so this count can only be too high,
    // never too low, whatever the text hides in comments or attribute values.
    bool opensTooManyElements (const juce::String& text)
    {
        int starts = 0;
        for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
            if (*p == '<' && p[1] != '/' && ++starts > maxXmlElements)
                return true;
        return false;
    }

    bool hasRepeatedAttribute (const juce::XmlElement& root)
    {
        std::vector<const juce::XmlElement*> pending{&root};
        while (!pending.empty())
        {
            const auto* element = pending.back();
            pending.pop_back();

            const auto count = element->getNumAttributes();
            for (int i = 1; i < count; ++i)
                for (int j = 0; j < i; ++j)
                    if (element->getAttributeName (i) == element->getAttributeName (j))
                        return true;

            for (const auto* child : element->getChildIterator())
                pending.push_back (child);
        }
        return false;
    }
} // namespace

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text)
{
    if (opensTooManyElements (text))
        return nullptr;
    auto xml = juce::parseXML (text);
    if (xml != nullptr && hasRepeatedAttribute (*xml))
        return nullptr;
    return xml;
}
} // namespace morvane
