/*
 * Tests morvane::parseOutsideXml, which gives null for text it refuses and non-null for a document
 * it takes. A table pairs each text with whether it should be taken. Two further tests check that
 * a document type with its own entity definitions is refused within a second, and that a UTF-8
 * sequence cut short anywhere in a document is refused.
 */
#include "processor/state/XmlChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Builds the long inputs. For example, repeated ("<x/>", 1023) inside <r> gives the root plus 1023
// children: 1024 elements, the most the table accepts.
juce::String repeated (const char* text, int times) { return juce::String::repeatedString (text, times); }
} // namespace

TEST (OutsideXml, TakesWellFormedDocumentsOnly)
{
    const struct
    {
        const char* description;
        // A juce::String rather than a char pointer, so that cases can be built by concatenation
        // or decoded with fromUTF8.
        juce::String text;
        bool accepted;
    } cases[] = {
        {"what JUCE writes",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MORVANE presetName=\"a &amp; b\"\r\n"
         "         program=\"3\">\r\n  <PARAM id=\"x\" value=\"0.5\"/>\r\n</MORVANE>\r\n",
         true},
        {"no declaration", "<MORVANE/>", true},
        {"comments, instructions and text",
         "<!-- a --><?pi x?><M>t&lt;&#65;&#x42;<![CDATA[<not markup>]]><!--b-->u</M> <!-- after --><?end?>", true},
        {"an instruction inside the root, which made JUCE loop for ever", "<M>a<?x?>b</M>", false},
        {"single quotes and > in a value", "<M a='1>2' b = \"x\"/>", true},
        {"an external document type", "<!DOCTYPE M SYSTEM \"defs.dtd\"><M/>", true},
        {"names as JUCE reads them", "<m:a-b.c_1 x.y=\"1\"><m:a-b.c_1/></m:a-b.c_1>", true},
        {"empty", "", false},
        {"text only", "just words", false},
        {"a tag that made JUCE loop for ever", "<MORVANE><P=\"\" v<?\?>=", false},
        {"the same, closed", "<MORVANE><P=\"\" v<?\?>=\"1\"/></MORVANE>", false},
        {"end tag of another name", "<a><b></a></b>", false},
        {"unclosed root", "<a><b/>", false},
        {"an attribute twice", "<a v=\"1\" v=\"2\"/>", false},
        {"no space between attributes", "<a x=\"1\"y=\"2\"/>", false},
        {"an unquoted value", "<a x=1/>", false},
        {"< in a value", "<a x=\"<\"/>", false},
        {"a bare ampersand", "<a>fish & chips</a>", false},
        {"character 0", "<a>&#0;</a>", false},
        {"a character past Unicode", "<a x=\"&#x110000;\"/>", false},
        {"a number too long for a character", "<a>&#99999999999999;</a>", false},
        {"two roots", "<a/><b/>", false},
        {"text after the root", "<a/>tail", false},
        {"an unterminated comment", "<a/><!--", false},
        {"definitions of its own", "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>", false},
        {"an unfinished document type", "<!DOCTYPE a", false},
        {"1024 elements", "<r>" + repeated ("<x/>", 1023) + "</r>", true},
        {"1025 elements", "<r>" + repeated ("<x/>", 1024) + "</r>", false},
        {"UTF-8 text", juce::String::fromUTF8 ("<a x=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x92\x80\">\xd0\x96</a>"), true},
        {"an overlong UTF-8 form", juce::String::fromUTF8 ("<P\xc1\xad/>"), false},
        {"a UTF-8 surrogate", juce::String::fromUTF8 ("<a>\xed\xa0\x80</a>"), false},
        {"a cut UTF-8 sequence", juce::String::fromUTF8 ("<a>\xe2\x82</a>"), false},
        {"a stray continuation byte", juce::String::fromUTF8 ("<a>\x80</a>"), false},
        {"deep nesting", repeated ("<x>", 100000) + repeated ("</x>", 100000), false},
    };

    // Every case runs even after one fails, so a single run reports each wrong verdict.
    for (const auto& c : cases)
    {
        // Names the case in any failure report, since the table is one test.
        SCOPED_TRACE (c.description);
        // Only null against non-null is compared; the parsed tree itself is not inspected.
        EXPECT_EQ (morvane::parseOutsideXml (c.text) != nullptr, c.accepted);
    }
}

// A document type with definitions of its own makes JUCE expand its entities without bound: a few kilobytes
// of text become megabytes and seconds.
TEST (OutsideXml, EntityExpansionIsRefusedAtOnce)
{
    // One 10000-character entity, referenced 10000 times, would expand to 100 million characters.
    // Only a refusal before any expansion stays fast.
    const auto text =
        "<!DOCTYPE a [<!ENTITY x \"" + repeated ("A", 10000) + "\">]><a b=\"" + repeated ("&x;", 10000) + "\"/>";
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (morvane::parseOutsideXml (text), nullptr);
    // The one-second bound is what shows the entity was never expanded.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
}

// A sequence cut short, by the end of the text or by the markup after it, is refused. Counted by JUCE's
// decoder, such a sequence ended the text early: the check never saw what followed, and the scanner stepped
// over the terminator (the sanitizer build sees that read).
TEST (OutsideXml, CutSequencesAreRefused)
{
    // Incomplete leads: c3 needs one continuation byte, e2 two, f0 three. Each prefix stops one or
    // more bytes short.
    for (const auto* lead : {"\xc3", "\xe2", "\xe2\x82", "\xf0", "\xf0\x9f", "\xf0\x9f\x92"})
    {
        // Each % marks where the cut sequence goes: at the end of the text, before an end tag,
        // inside an attribute value followed by more markup, or inside a comment.
        for (const auto* shape : {"<a/>%", "<a>%", "<a>xyz%", "<a>%</a></a>", "<a x=\"%\"/>\"/>", "<a/><!--%-->"})
        {
            std::string bytes (shape);
            bytes.replace (bytes.find ('%'), 1, lead);
            SCOPED_TRACE (bytes);
            // The explicit length makes the bytes decode exactly as built, with nothing read past
            // them.
            const auto text = juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
            EXPECT_EQ (morvane::parseOutsideXml (text), nullptr);
        }
    }
}
