#include "processor/state/XmlChecks.h"

#include <cstring>
#include <vector>

namespace morvane
{
namespace
{
    // Strict UTF-8: no overlong forms, no surrogates, nothing past 0x10ffff, no sequence cut short. JUCE keeps
    // invalid bytes in a string as they came and reads them differently once they have been written out again.
    // The bytes are counted as they stand: JUCE's own count stops at a malformed sequence, and what follows it
    // would go unchecked.
    bool isStrictUtf8 (const juce::String& text)
    {
        const auto* bytes = reinterpret_cast<const juce::uint8*> (text.toRawUTF8());
        const auto size = std::strlen (text.toRawUTF8());
        for (size_t i = 0; i < size;)
        {
            const auto lead = bytes[i];
            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            // The lead byte gives the number of continuation bytes, its own bits and the least code that
            // needs that many.
            size_t extra = 0;
            juce::uint32 code = 0;
            juce::uint32 minimum = 0;
            if ((lead & 0xe0) == 0xc0)
            {
                extra = 1;
                code = lead & 0x1fu;
                minimum = 0x80;
            }
            else if ((lead & 0xf0) == 0xe0)
            {
                extra = 2;
                code = lead & 0x0fu;
                minimum = 0x800;
            }
            else if ((lead & 0xf8) == 0xf0)
            {
                extra = 3;
                code = lead & 0x07u;
                minimum = 0x10000;
            }
            else
            {
                return false;
            }

            if (size - i <= extra)
                return false;
            for (size_t k = 1; k <= extra; ++k)
            {
                if ((bytes[i + k] & 0xc0) != 0x80)
                    return false;
                code = (code << 6) | (bytes[i + k] & 0x3fu);
            }
            if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;
            i += extra + 1;
        }
        return true;
    }

    // The text's characters, one at a time, read from its bytes without ever stepping past the terminating
    // zero, whatever the bytes hold (JUCE's own pointer steps over a lead byte's continuations unchecked).
    class Cursor
    {
    public:
        explicit Cursor (const char* text) : at (reinterpret_cast<const juce::uint8*> (text)) {}

        juce::juce_wchar operator*() const
        {
            const auto length = sequenceLength();
            if (length == 1)
                return at[0];
            auto code = static_cast<juce::juce_wchar> (at[0] & (0x7f >> length));
            for (size_t k = 1; k < length; ++k)
                code = (code << 6) | (at[k] & 0x3f);
            return code;
        }

        juce::juce_wchar operator[] (int ahead) const
        {
            auto c = *this;
            for (int i = 0; i < ahead; ++i)
                ++c;
            return *c;
        }

        Cursor& operator++()
        {
            at += isEmpty() ? 0 : sequenceLength();
            return *this;
        }

        bool isEmpty() const { return *at == 0; }

        // The text from start up to end.
        static juce::String between (Cursor start, Cursor end)
        {
            return juce::String::fromUTF8 (reinterpret_cast<const char*> (start.at),
                                           static_cast<int> (end.at - start.at));
        }

    private:
        const juce::uint8* at;

        // The lead byte and the continuation bytes that follow it, as many as it calls for.
        size_t sequenceLength() const
        {
            const auto lead = at[0];
            const size_t wanted = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
            size_t length = 1;
            while (length < wanted && (at[length] & 0xc0) == 0x80)
                ++length;
            return length;
        }
    };

    // Checks that a text is a well-formed XML document before JUCE's parser sees it, because that parser
    // takes malformed text as it comes (an element may give an attribute twice, end tags need not match) and
    // loops for ever on some of it: an attribute name, an instruction and "=" in a malformed tag, and also a
    // processing instruction followed by text inside an element, which is well-formed. So processing
    // instructions may stand before and after the root only. A document type may name an external
    // definition (never read: the text is parsed on its own) but may not carry definitions of its own, whose
    // entities JUCE expands without bound. The check itself uses no recursion and takes time in proportion to
    // the text.
    class WellFormedXml
    {
    public:
        explicit WellFormedXml (const juce::String& text) : p (text.toRawUTF8()) {}

        bool check()
        {
            skipMisc();
            if (startsWith ("<!DOCTYPE"))
            {
                if (!documentType())
                    return false;
                skipMisc();
            }
            if (!failed && *p == '<' && isNameStart (p[1]) && element())
            {
                skipMisc();
                return !failed && p.isEmpty();
            }
            return false;
        }

    private:
        Cursor p;
        bool failed = false;
        int elements = 0;

        static bool isSpace (juce::juce_wchar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

        static bool isNameStart (juce::juce_wchar c)
        {
            if (c < 128)
                return juce::CharacterFunctions::isLetter (c) || c == '_' || c == ':';
            return juce::CharacterFunctions::isLetter (c);
        }

        // The characters JUCE's parser takes as part of a name.
        static bool isNameChar (juce::juce_wchar c)
        {
            return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
        }

        bool startsWith (const char* ascii) const
        {
            auto q = p;
            for (; *ascii != 0; ++ascii, ++q)
                if (*q != static_cast<juce::juce_wchar> (*ascii))
                    return false;
            return true;
        }

        void advance (int count)
        {
            for (int i = 0; i < count && !p.isEmpty(); ++i)
                ++p;
        }

        void skipSpace()
        {
            while (isSpace (*p))
                ++p;
        }

        // Moves past the first occurrence of the terminator; false when there is none.
        bool skipPast (const char* terminator)
        {
            while (!p.isEmpty())
            {
                if (startsWith (terminator))
                {
                    advance (static_cast<int> (std::strlen (terminator)));
                    return true;
                }
                ++p;
            }
            return false;
        }

        bool name (juce::String* result = nullptr)
        {
            if (!isNameStart (*p))
                return false;
            const auto start = p;
            while (isNameChar (*p))
                ++p;
            if (result != nullptr)
                *result = Cursor::between (start, p);
            return true;
        }

        // Spaces, comments and processing instructions (the declaration among them), where markup may stand.
        void skipMisc()
        {
            for (;;)
            {
                skipSpace();
                if (startsWith ("<!--"))
                {
                    advance (4);
                    failed = failed || !skipPast ("-->");
                }
                else if (startsWith ("<?"))
                {
                    advance (2);
                    failed = failed || !name() || !skipPast ("?>");
                }
                else
                {
                    return;
                }
                if (failed)
                    return;
            }
        }

        // "<!DOCTYPE", a name, then only spaces, names and quoted strings without markup, up to ">".
        bool documentType()
        {
            advance (9);
            if (!isSpace (*p))
                return false;
            skipSpace();
            if (!name())
                return false;
            for (;;)
            {
                skipSpace();
                const auto c = *p;
                if (c == '>')
                {
                    ++p;
                    return true;
                }
                if (c == '"' || c == '\'')
                {
                    for (++p; *p != c; ++p)
                        if (p.isEmpty() || *p == '<' || *p == '>' || *p == '[' || *p == '&' || *p == '%')
                            return false;
                    ++p;
                }
                else if (!name())
                {
                    return false;
                }
            }
        }

        // "&name;", "&#123;" or "&#x7b;", a character from 1 to 0x10ffff.
        bool reference()
        {
            ++p;
            if (*p != '#')
            {
                if (!name() || *p != ';')
                    return false;
                ++p;
                return true;
            }

            ++p;
            const auto hex = *p == 'x';
            if (hex)
                ++p;
            juce::int64 code = 0;
            int digits = 0;
            for (; *p != ';'; ++p)
            {
                const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue (*p)
                                       : (*p >= '0' && *p <= '9' ? static_cast<int> (*p - '0') : -1);
                if (digit < 0 || ++digits > 8)
                    return false;
                code = code * (hex ? 16 : 10) + digit;
            }
            ++p;
            return digits > 0 && code > 0 && code <= 0x10ffff;
        }

        bool attributeValue()
        {
            const auto quote = *p;
            if (quote != '"' && quote != '\'')
                return false;
            ++p;
            while (*p != quote)
            {
                if (p.isEmpty() || *p == '<')
                    return false;
                if (*p == '&')
                {
                    if (!reference())
                        return false;
                }
                else
                {
                    ++p;
                }
            }
            ++p;
            return true;
        }

        // At "<" and a name: the tag's attributes, each name once; true with open set when it is a start tag.
        bool startTag (juce::String& tagName, bool& open)
        {
            if (++elements > maxXmlElements)
                return false;
            ++p;
            name (&tagName);

            juce::StringArray attributeNames;
            for (;;)
            {
                const auto spaced = isSpace (*p);
                skipSpace();
                if (*p == '>' || startsWith ("/>"))
                {
                    open = *p == '>';
                    advance (open ? 1 : 2);
                    return true;
                }

                juce::String attribute;
                if (!spaced || !name (&attribute) || attributeNames.contains (attribute))
                    return false;
                attributeNames.add (attribute);
                skipSpace();
                if (*p != '=')
                    return false;
                ++p;
                skipSpace();
                if (!attributeValue())
                    return false;
            }
        }

        // The root with everything inside it, its open elements kept in a list instead of on the stack.
        bool element()
        {
            std::vector<juce::String> open;
            juce::String tagName;
            bool isOpen = false;
            if (!startTag (tagName, isOpen))
                return false;
            if (!isOpen)
                return true;
            open.push_back (tagName);

            while (!open.empty())
            {
                const auto c = *p;
                if (p.isEmpty())
                    return false;
                if (c == '&')
                {
                    if (!reference())
                        return false;
                }
                else if (c != '<')
                {
                    ++p;
                }
                else if (p[1] == '/')
                {
                    advance (2);
                    juce::String endName;
                    if (!name (&endName) || endName != open.back())
                        return false;
                    skipSpace();
                    if (*p != '>')
                        return false;
                    ++p;
                    open.pop_back();
                }
                else if (startsWith ("<!--"))
                {
                    advance (4);
                    if (!skipPast ("-->"))
                        return false;
                }
                else if (startsWith ("<![CDATA["))
                {
                    advance (9);
                    if (!skipPast ("]]>"))
                        return false;
                }
                else if (isNameStart (p[1]))
                {
                    if (!startTag (tagName, isOpen))
                        return false;
                    if (isOpen)
                        open.push_back (tagName);
                }
                else
                {
                    return false;
                }
            }
            return true;
        }
    };
} // namespace

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text)
{
    if (!isStrictUtf8 (text) || !WellFormedXml (text).check())
        return nullptr;
    return juce::parseXML (text);
}
} // namespace morvane
