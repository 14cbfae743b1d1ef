// The saved state's text reader: what JUCE's writer makes of a tree reads back as that tree
// exactly when the tree is within the bounds, and every name the reader takes is one JUCE
// writes as it is.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "processor/StateText.h"

namespace
{
// The text JUCE's writer makes of a tree, as a saved block holds it (one line, declaration
// first), and the reader's tree of it.
juce::String writtenText (const juce::ValueTree& tree)
{
    return tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
}

juce::ValueTree readBack (const juce::String& text)
{
    return StateText::read (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::ValueTree readBytes (const std::string& text)
{
    return StateText::read (text.data(), text.size());
}

std::string utf8Of (juce::juce_wchar c)
{
    return juce::String::charToString (c).toStdString();
}

// Random trees, each near one of the bounds (half of them past it) or well within all:
// names of one to three bytes a character, values with every kind of character a value may
// hold.
class RandomTrees
{
public:
    explicit RandomTrees (juce::int64 seed) : random (seed) {}

    juce::ValueTree next()
    {
        const auto around = [this] (int bound, int spread) { return bound - spread + random.nextInt (2 * spread + 1); };

        Shape shape;

        switch (random.nextInt (6))
        {
            case 1: shape.elements = around (StateText::mostElements, 2); shape.attributes = 0; break;
            case 2: shape.elements = 40; shape.deepest = around (StateText::deepestNesting, 1); break;
            case 3: shape.widest = around (StateText::mostAttributesOfAnElement, 1); break;
            case 4: shape.longestValue = around (StateText::mostContent - 1500, 1500); break;
            case 5: shape.longestName = around (StateText::longestName, 2); break;
            default: break;
        }

        juce::ValueTree root (name (shape));
        addAttributes (root, shape);
        std::vector<std::pair<juce::ValueTree, int>> open { { root, 1 } }; // elements that may take a child

        for (int count = 1; count < shape.elements && ! open.empty(); ++count)
        {
            const auto at = (size_t) random.nextInt ((int) open.size());
            auto [parent, depth] = open[at];

            juce::ValueTree child (name (shape));
            addAttributes (child, shape);
            parent.appendChild (child, nullptr);

            if (depth + 1 < shape.deepest)
                open.emplace_back (child, depth + 1);

            // The deepest trees are one chain.
            if (shape.deepest > StateText::deepestNesting - 2)
                open.erase (open.begin() + (std::ptrdiff_t) at);
        }

        return root;
    }

private:
    struct Shape
    {
        int elements = 12;
        int deepest = 4;
        int attributes = 3;    // at most, on most elements
        int widest = 0;        // attributes on the first element, when not 0
        int longestValue = 0;  // bytes of the first value, when not 0
        int longestName = 0;   // bytes of the first name, when not 0
    };

    juce::Identifier name (Shape& shape)
    {
        // Name characters both XML 1.0 editions allow, of one, two and three bytes.
        static const juce::String first (juce::CharPointer_UTF8 ("abcXYZ_:\xC3\xA9\xC3\x9F\xCE\xA9\xE4\xB8\x80"));
        static const juce::String rest (first + juce::String (juce::CharPointer_UTF8 ("019-.\xC2\xB7")));
        const auto bytes = (size_t) (shape.longestName > 0 ? std::exchange (shape.longestName, 0) : 1 + random.nextInt (8));

        juce::String text = juce::String::charToString (first[random.nextInt (first.length())]);

        while (text.getNumBytesAsUTF8() < bytes)
            text += juce::String::charToString (rest[random.nextInt (rest.length())]);

        while (text.getNumBytesAsUTF8() > bytes)
            text = text.dropLastCharacters (1);

        return text.paddedRight ('a', text.length() + (int) (bytes - text.getNumBytesAsUTF8()));
    }

    juce::String value (int length, bool singleBytes)
    {
        // Plain, escaped and referenced characters: quotes, markup, white space, C1, line
        // separator, replacement character, beyond 16 bits.
        static const juce::juce_wchar characters[] { 'a', '"', '\'', '<', '>', '&', ' ', '\t', '\n', '\r', '0', 0x7f,
                                                     0x85, 0xe9, 0x2028, 0xfffd, 0x1f600, 0x10fffd };
        const int choices = singleBytes ? 12 : (int) std::size (characters);
        juce::String text;

        for (int i = 0; i < length; ++i)
            text += juce::String::charToString (characters[random.nextInt (choices)]);

        return text;
    }

    void addAttributes (juce::ValueTree& element, Shape& shape)
    {
        int count = shape.widest > 0 ? std::exchange (shape.widest, 0) : random.nextInt (shape.attributes + 1);

        if (shape.longestValue > 0)
            count = juce::jmax (count, 1);

        for (int i = 0; i < count; ++i)
        {
            auto attributeName = name (shape);

            while (element.hasProperty (attributeName))
                attributeName = name (shape);

            element.setProperty (attributeName,
                                 shape.longestValue > 0 ? value (std::exchange (shape.longestValue, 0), true)
                                                        : value (random.nextInt (40), false),
                                 nullptr);
        }
    }

    juce::Random random;
};
} // namespace

TEST (StateText, WhatJuceWritesOfATreeReadsBackAsThatTreeExactlyWhenItIsWithinTheBounds)
{
    RandomTrees trees (20261217);
    int within = 0, beyond = 0;

    for (int round = 0; round < 400; ++round)
    {
        SCOPED_TRACE (round);
        const auto tree = trees.next();
        const auto text = writtenText (tree);
        const auto read = readBack (text);

        ASSERT_EQ (read.isValid(), StateText::fitsBounds (tree)) << text.substring (0, 2000);

        if (read.isValid())
        {
            ++within;
            EXPECT_LE (text.getNumBytesAsUTF8(), StateText::longestText);
            EXPECT_TRUE (read.isEquivalentTo (tree)) << text.substring (0, 2000);
        }
        else
        {
            ++beyond;
        }
    }

    // Both sides of the bounds were met.
    EXPECT_GT (within, 50);
    EXPECT_GT (beyond, 50);
}

TEST (StateText, EveryNameReadIsOneJuceWritesAsItIsAndReadsBackTheSame)
{
    // Every character of the first 16 bits, and a sample beyond, at the start and inside an
    // element's and an attribute's name. Whatever the reader takes (JUCE asserts on a name it
    // finds invalid) is written and read back to the same tree.
    int taken = 0;

    for (juce::juce_wchar c = 0x80; c <= 0x10ffff; c += (c < 0x10000 ? 1 : 0x3ff))
    {
        if (c >= 0xd800 && c <= 0xdfff)
            continue;

        const auto character = utf8Of (c);

        for (const auto& text : { "<" + character + "x a" + character + "=\"1\"/>",
                                  "<a" + character + " " + character + "b=\"1\"/>" })
        {
            const auto tree = readBytes (text);

            if (! tree.isValid())
                continue;

            ++taken;
            ASSERT_TRUE (juce::XmlElement::isValidXmlName (tree.getType().toString())) << (int) c;
            ASSERT_TRUE (juce::XmlElement::isValidXmlName (tree.getPropertyName (0).toString())) << (int) c;
            ASSERT_TRUE (readBack (writtenText (tree)).isEquivalentTo (tree)) << (int) c;
        }

        // The names join JUCE's pool of names; let it drop them as it goes.
        if (c % 4096 == 0)
            juce::StringPool::getGlobalPool().garbageCollect();
    }

    EXPECT_GT (taken, 10000);
}
