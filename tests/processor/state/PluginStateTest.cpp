#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

using namespace morvane_test;

namespace
{
class PluginState : public ::testing::Test
{
protected:
    TemporaryHome home;
};

uint32_t readLittleEndian32 (const juce::MemoryBlock& block, size_t offset)
{
    const auto* bytes = static_cast<const uint8_t*> (block.getData()) + offset;
    return static_cast<uint32_t> (bytes[0]) | (static_cast<uint32_t> (bytes[1]) << 8) |
           (static_cast<uint32_t> (bytes[2]) << 16) | (static_cast<uint32_t> (bytes[3]) << 24);
}

void writeLittleEndian32 (juce::MemoryBlock& block, size_t offset, uint32_t value)
{
    auto* bytes = static_cast<uint8_t*> (block.getData()) + offset;
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t> (value >> (8 * i));
}

juce::MemoryBlock bytes (std::initializer_list<uint8_t> list)
{
    juce::MemoryBlock block;
    for (const auto b : list)
        block.append (&b, 1);
    return block;
}

// The text with `depth` empty elements nested inside its root, before the root's closing tag.
juce::String nested (const juce::String& text, int depth)
{
    juce::MemoryOutputStream out;
    out << text.upToLastOccurrenceOf ("</", false, false);
    for (int i = 0; i < depth; ++i)
        out << "<x>";
    for (int i = 0; i < depth; ++i)
        out << "</x>";
    out << text.fromLastOccurrenceOf ("</", true, false);
    return out.toString();
}

std::unique_ptr<juce::XmlElement> rootOf (const juce::MemoryBlock& blob)
{
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
}

// The root element of a processor's blob, with its attributes changed as given.
juce::MemoryBlock
blobWithRoot (MorvaneProcessor& processor, const juce::String& program, const juce::String& programName)
{
    auto xml = rootOf (stateOf (processor));
    xml->setAttribute ("program", program);
    xml->setAttribute ("programName", programName);
    return blobFromXml (*xml);
}

void setState (MorvaneProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
}
} // namespace

TEST_F (PluginState, NewProcessorWritesTheExactBlob)
{
    MorvaneProcessor processor;
    const auto blob = stateOf (processor);
    ASSERT_GT (blob.getSize(), 9u);

    const auto* data = static_cast<const uint8_t*> (blob.getData());
    EXPECT_EQ (data[0], 0x56);
    EXPECT_EQ (data[1], 0x43);
    EXPECT_EQ (data[2], 0x32);
    EXPECT_EQ (data[3], 0x21);
    EXPECT_EQ (readLittleEndian32 (blob, 4), blob.getSize() - 9);
    EXPECT_EQ (data[blob.getSize() - 1], 0);

    // The text rebuilt from the live tree: declaration, one space, the root with "program" and
    // "programName", then every PARAM on the same line.
    juce::String expected ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                           "<MORVANE program=\"0\" programName=\"Init (Clean)\">");
    juce::StringArray ids;
    for (const auto& child : processor.parameters.state)
    {
        const auto id = child.getProperty ("id").toString();
        ids.add (id);
        const auto value = juce::var (static_cast<double> (processor.parameters.getRawParameterValue (id)->load()));
        expected << "<PARAM id=\"" << id << "\" value=\"" << value.toString() << "\"/>";
    }
    expected << "</MORVANE>";

    EXPECT_EQ (stateText (blob), expected);
    EXPECT_EQ (ids.size(), 71);
    for (auto* p : rangedParameters (processor))
        EXPECT_EQ (ids.indexOf (p->getParameterID()) >= 0, true) << p->getParameterID();
    auto unique = ids;
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), 71);
}

TEST_F (PluginState, BlobOverwritesWhatTheBlockHeld)
{
    MorvaneProcessor processor;
    juce::MemoryBlock block (100000, true);
    block.fillWith (0x5a);
    processor.getStateInformation (block);
    EXPECT_EQ (block, stateOf (processor));
}

TEST_F (PluginState, RoundTripIntoAFreshProcessor)
{
    MorvaneProcessor source;
    source.setCurrentProgram (9);
    scrambleParameters (source, 42);
    const auto blob = stateOf (source);

    MorvaneProcessor restored;
    setState (restored, blob);

    EXPECT_EQ (restored.getCurrentProgram(), 9);
    EXPECT_EQ (normalisedValues (restored), normalisedValues (source));
    // The restored tree keeps "program" and "programName" where they stood, so it writes the same bytes.
    EXPECT_EQ (stateOf (restored), blob);

    const auto root = rootOf (stateOf (restored));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getNumAttributes(), 2);
    EXPECT_EQ (root->getStringAttribute ("program"), "9");
    EXPECT_EQ (root->getStringAttribute ("programName"), "Broken Piano");
}

TEST_F (PluginState, UserPresetIsFoundAgainByNameAfterRenumbering)
{
    juce::MemoryBlock blob;
    {
        MorvaneProcessor source;
        for (const auto* name : {"Mist", "Pad", "Wraith"})
            ASSERT_TRUE (source.saveUserPreset (name));
        source.setCurrentProgram (25);
        ASSERT_EQ (source.getProgramName (25), "Wraith");
        blob = stateOf (source);
    }
    {
        MorvaneProcessor other;
        ASSERT_TRUE (other.saveUserPreset ("Ash"));
        ASSERT_TRUE (other.saveUserPreset ("Bone"));
    }

    MorvaneProcessor restored;
    setState (restored, blob);
    EXPECT_EQ (restored.getCurrentProgram(), 27);
    EXPECT_EQ (restored.getProgramName (27), "Wraith");
}

// A number past the list would make JUCE's VST3 client load its last program over the restored state, so it
// becomes -1; negative numbers name no program either and stay as they are.
TEST_F (PluginState, NumberThatNamesNoProgram)
{
    {
        MorvaneProcessor saving;
        ASSERT_TRUE (saving.saveUserPreset ("Only"));
    }
    MorvaneProcessor processor; // its host's program list holds "Only"
    ASSERT_EQ (processor.getNumPrograms(), 24);

    const struct
    {
        const char* program;
        int expected;
        const char* expectedName;
    } cases[] = {
        {"40", -1, ""},
        {"24", -1, ""},
        {"2147483647", -1, ""},
        {"23", 23, "Only"},
        {"-7", -7, ""},
        {"-2147483648", INT_MIN, ""},
        {"forty", 0, "Init (Clean)"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.program);
        scrambleParameters (processor, 9);
        const auto blob = blobWithRoot (processor, c.program, "Vanished");
        const auto values = normalisedValues (processor);
        processor.setCurrentProgram (5);

        setState (processor, blob);
        EXPECT_EQ (processor.getCurrentProgram(), c.expected);
        EXPECT_EQ (processor.getProgramName (c.expected), c.expectedName);
        EXPECT_EQ (normalisedValues (processor), values);

        const auto root = rootOf (stateOf (processor));
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getIntAttribute ("program"), c.expected);
        EXPECT_TRUE (root->hasAttribute ("programName"));
        EXPECT_EQ (root->getStringAttribute ("programName"), c.expectedName);
    }
}

// The list shrank since the host's program list was sized: the number one past the last listed program, which
// the host's list still holds, names nothing now.
TEST_F (PluginState, NumberAtTheCountAfterTheListShrank)
{
    {
        MorvaneProcessor saving;
        ASSERT_TRUE (saving.saveUserPreset ("First"));
        ASSERT_TRUE (saving.saveUserPreset ("Second"));
    }
    MorvaneProcessor processor; // its host's program list holds both
    ASSERT_EQ (processor.getNumPrograms(), 25);
    ASSERT_TRUE (processor.deleteUserPreset (24));
    ASSERT_EQ (processor.getNumPrograms(), 24);

    const struct
    {
        const char* program;
        int expected;
    } cases[] = {{"24", -1}, {"25", -1}, {"23", 23}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.program);
        scrambleParameters (processor, 6);
        const auto blob = blobWithRoot (processor, c.program, "");
        const auto values = normalisedValues (processor);
        setState (processor, blob);
        EXPECT_EQ (processor.getCurrentProgram(), c.expected);
        EXPECT_EQ (normalisedValues (processor), values);
    }
}

TEST_F (PluginState, FactoryNameRestoresTheUserPresetOfThatName)
{
    {
        MorvaneProcessor saving;
        ASSERT_TRUE (saving.saveUserPreset ("Unease"));
    }
    MorvaneProcessor processor;
    setState (processor, blobWithRoot (processor, "1", "Unease"));
    EXPECT_EQ (processor.getCurrentProgram(), 23);
}

// The host's program list (JUCE's VST3 client) is sized when the instance is created; a user program saved
// or found since lies past it, and a restored number there would make the client load its last program over
// the restored values. Whatever the list did since, the values survive and the number names no program.
TEST_F (PluginState, RestoreAfterTheListGrewNamesNoProgramPastTheHostsList)
{
    MorvaneProcessor processor; // created with the 23 factory programs only
    scrambleParameters (processor, 12);
    ASSERT_TRUE (processor.saveUserPreset ("Mine"));
    ASSERT_EQ (processor.getCurrentProgram(), 23);
    const auto blob = stateOf (processor);
    const auto values = normalisedValues (processor);

    scrambleParameters (processor, 13);
    setState (processor, blob);
    EXPECT_EQ (processor.getCurrentProgram(), -1);
    EXPECT_EQ (normalisedValues (processor), values);
    for (const auto* program : {"23", "24", "40"})
    {
        SCOPED_TRACE (program);
        setState (processor, blobWithRoot (processor, program, ""));
        EXPECT_EQ (processor.getCurrentProgram(), -1);
    }

    // An instance whose list held "Mine" from the start keeps it.
    MorvaneProcessor later;
    setState (later, blob);
    EXPECT_EQ (later.getCurrentProgram(), 23);
    EXPECT_EQ (normalisedValues (later), values);
}

TEST_F (PluginState, RestoringLoadsNoProgram)
{
    MorvaneProcessor source;
    scrambleParameters (source, 6);
    const auto values = normalisedValues (source);
    const auto blob = blobWithRoot (source, "18", "Satanic Strings");

    MorvaneProcessor restored;
    setState (restored, blob);
    EXPECT_EQ (restored.getCurrentProgram(), 18);
    EXPECT_EQ (normalisedValues (restored), values);
}

// A value of "nan" would otherwise reach a parameter as NaN, which no clamping can bring into range.
TEST_F (PluginState, NaNValueReadsAsZero)
{
    MorvaneProcessor processor;
    auto xml = rootOf (stateOf (processor));
    for (auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        if (id == "droneLevel" || id == "gateRate" || id == "heartRate" || id == "gate4")
            child->setAttribute ("value", "nan");
    }
    setState (processor, blobFromXml (*xml));

    EXPECT_EQ (valueInUnits (processor, "droneLevel"), 0.0f);
    EXPECT_EQ (valueInUnits (processor, "gateRate"), 0.0f);
    EXPECT_EQ (valueInUnits (processor, "heartRate"), 30.0f);
    EXPECT_EQ (valueInUnits (processor, "gate4"), 0.0f);
    for (auto* p : rangedParameters (processor))
        EXPECT_TRUE (std::isfinite (p->getValue())) << p->getParameterID();
}

// A state that leaves a parameter out (or its value) gives it its default, whatever the processor held
// before, and saves it, so that the next restore gives the same again.
TEST_F (PluginState, ParameterMissingFromTheStateTakesItsDefault)
{
    MorvaneProcessor source;
    auto xml = rootOf (stateOf (source));
    xml->removeChildElement (xml->getChildByAttribute ("id", "cutoff"), true);
    xml->removeChildElement (xml->getChildByAttribute ("id", "gate1"), true);
    xml->getChildByAttribute ("id", "attack")->removeAttribute ("value");
    const auto blob = blobFromXml (*xml);

    MorvaneProcessor processor;
    scrambleParameters (processor, 21);
    setState (processor, blob);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "cutoff"), 2500.0f);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "attack"), 1.2f);
    EXPECT_EQ (valueInUnits (processor, "gate1") > 0.5f, morvane::defaultGatePattern[1]);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "droneLevel"), 0.8f);

    const auto saved = stateOf (processor);
    MorvaneProcessor restored;
    setState (restored, saved);
    EXPECT_EQ (normalisedValues (restored), normalisedValues (processor));
    EXPECT_EQ (stateOf (restored), saved);
}

TEST_F (PluginState, BlobsThatAreNotOursChangeNothing)
{
    MorvaneProcessor source;
    source.setCurrentProgram (16);
    const auto good = stateOf (source);
    const auto goodText = stateText (good);

    const auto withLength = [&good] (uint32_t length)
    {
        auto block = good;
        writeLittleEndian32 (block, 4, length);
        return block;
    };
    const auto withText = [] (const juce::String& text) { return blobFromText (text); };
    // The text as it stands, without JUCE's parser and writer between.
    const auto rawBlob = [] (const juce::String& text)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
        out << text;
        out.writeByte (0);
        out.flush();
        return block;
    };
    const auto truncated = [&good] (size_t size)
    {
        juce::MemoryBlock block (good.getData(), size);
        return block;
    };
    auto wrongMagic = good;
    static_cast<uint8_t*> (wrongMagic.getData())[3] = 0x22;

    const struct
    {
        const char* description;
        juce::MemoryBlock blob;
        bool accepted;
    } cases[] = {
        {"empty", {}, false},
        {"one byte", bytes ({0x56}), false},
        {"eight bytes: header only", truncated (8), false},
        {"header and one byte", bytes ({0x56, 0x43, 0x32, 0x21, 0x01, 0, 0, 0, '<'}), false},
        {"wrong magic", wrongMagic, false},
        {"text length 0", withLength (0), false},
        {"text length with bit 31 set", withLength (0x80000000u | static_cast<uint32_t> (good.getSize() - 9)), false},
        {"text length all ones", withLength (0xffffffffu), false},
        {"text cut in the middle", truncated (good.getSize() / 2), false},
        {"text length shorter than the text", withLength (40), false},
        {"not XML", bytes ({0x56, 0x43, 0x32, 0x21, 3, 0, 0, 0, 'a', 'b', 'c', 0}), false},
        {"another root tag", withText (goodText.replace ("MORVANE", "STATE")), false},
        {"a longer root tag", withText (goodText.replace ("MORVANE", "MORVANEX")), false},
        {"elements nested far deeper than any state", rawBlob (nested (goodText, 100000)), false},
        {"more elements than any state", rawBlob (nested (goodText, 1024)), false},
        {"a tag JUCE's parser never finishes", rawBlob ("<?xml version=\"1.0\"?> <MORVANE><P=\"\" v<?\?>="), false},
        {"an attribute given twice",
         rawBlob (goodText.replace ("<PARAM id=\"cutoff\"", "<PARAM value=\"40\" id=\"cutoff\"")), false},
        {"nested elements within the limit", rawBlob (nested (goodText, 900)), true},
        {"root tag in lower case", withText (goodText.replace ("MORVANE", "morvane")), true},
        {"text length larger than the data", withLength (static_cast<uint32_t> (good.getSize() + 1000)), true},
        {"no terminator, length past the end", truncated (good.getSize() - 1), true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        MorvaneProcessor processor;
        processor.setCurrentProgram (7);
        scrambleParameters (processor, 77);
        const auto before = normalisedValues (processor);
        const auto stateBefore = stateOf (processor);

        setState (processor, c.blob);

        if (c.accepted)
        {
            EXPECT_EQ (processor.getCurrentProgram(), 16);
            EXPECT_EQ (normalisedValues (processor), normalisedValues (source));
        }
        else
        {
            EXPECT_EQ (processor.getCurrentProgram(), 7);
            EXPECT_EQ (normalisedValues (processor), before);
            EXPECT_EQ (stateOf (processor), stateBefore);
        }
    }

    MorvaneProcessor processor;
    const auto stateBefore = stateOf (processor);
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (good.getData(), -1);
    EXPECT_EQ (stateOf (processor), stateBefore);
}

// A text that ends in a lead byte, at the very end of the data or before its terminator, is refused like any
// malformed state. The first case is a state whose cut sequence once made the reader run past the data; only
// the sanitizer build sees that read.
TEST_F (PluginState, TextEndingInACutSequenceChangesNothing)
{
    std::vector<juce::MemoryBlock> blobs{
        bytes ({0x56, 0x43, 0x32, 0x21, 0x07, 0, 0, 0, '<', 'a', '>', 'x', 'y', 'z', 0xe0})};
    const uint8_t leads[] = {0xc3, 0xe2, 0xf0};
    for (const uint8_t lead : leads)
    {
        for (const bool terminated : {false, true})
        {
            auto blob = bytes ({0x56, 0x43, 0x32, 0x21, 0x0a, 0, 0, 0, '<', 'M', 'O', 'R', 'V', 'A', 'N', 'E', '>'});
            blob.append (&lead, 1);
            if (terminated)
                blob.append ("", 1);
            blobs.push_back (blob);
        }
    }

    for (const auto& blob : blobs)
    {
        SCOPED_TRACE (juce::String::toHexString (blob.getData(), static_cast<int> (blob.getSize())));
        MorvaneProcessor processor;
        processor.setCurrentProgram (7);
        const auto before = stateOf (processor);
        setState (processor, blob);
        EXPECT_EQ (processor.getCurrentProgram(), 7);
        EXPECT_EQ (stateOf (processor), before);
    }
}
