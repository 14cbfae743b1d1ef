// The saved state block: exact bytes, round trips, and every way a load is refused.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "processor/StateText.h"
#include "support/MessagePump.h"
#include "support/ParameterSetting.h"
#include "support/TestSupport.h"

namespace
{
juce::MemoryBlock saveState (KestrovaleAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void loadState (KestrovaleAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// A block in the saved format around any text, given as bytes (UTF-8 or not) or as a string.
juce::MemoryBlock blockOfBytes (const std::string& text, juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock blockAround (const juce::String& xmlText, juce::uint32 magic = 0x21324356)
{
    return blockOfBytes (xmlText.toStdString(), magic);
}


using testsupport::runStateTimer;
using testsupport::allPlainValues;
using testsupport::setPlainValue;

// A change made as an undoable transaction on the state tree, as the editor's preset load
// does, so the undo history is not empty.
void makeUndoableChange (KestrovaleAudioProcessor& p)
{
    p.apvts.copyState(); // writes the parameter elements into the tree
    p.undoManager.beginNewTransaction ("edit");
    p.apvts.state.getChildWithProperty ("id", "mix").setProperty ("value", 0.25f, &p.undoManager);
    p.undoManager.beginNewTransaction();
    ASSERT_TRUE (p.undoManager.canUndo());
    ASSERT_EQ (p.readParameter ("mix"), 0.25f);
}

struct SavedStateFixture : ::testing::Test
{
    KestrovaleAudioProcessor processor;
};
} // namespace

TEST_F (SavedStateFixture, FreshBlockHasTheExactLayout)
{
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);

    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8), block.getSize() - 9);
    EXPECT_FALSE (text.containsAnyOf ("\r\n\t"));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <KESTROVALE_STATE>"));
    EXPECT_TRUE (text.endsWith ("</KESTROVALE_STATE>"));
    EXPECT_EQ (text.indexOf ("?>"), 36); // the declaration is 38 bytes
    EXPECT_EQ (text.substring (38, 39), " ");

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), 54);

    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        EXPECT_EQ (child->getNumChildElements(), 0);
        EXPECT_TRUE (Parameters::find (child->getStringAttribute ("id").toRawUTF8()) != nullptr);
    }

    auto* depth = xml->getChildByAttribute ("id", "y");
    ASSERT_NE (depth, nullptr);
    EXPECT_EQ ((float) depth->getDoubleAttribute ("value"), 0.35f);
}

TEST_F (SavedStateFixture, SavingTwiceGivesIdenticalBlocks)
{
    EXPECT_EQ (saveState (processor), saveState (processor));
}

TEST_F (SavedStateFixture, RoundTripRestoresEveryValueAndTheBytes)
{
    juce::Random random (1234);

    for (auto* param : processor.getParameters())
        param->setValueNotifyingHost (random.nextFloat());

    const auto saved = saveState (processor);
    const auto values = allPlainValues (processor);

    KestrovaleAudioProcessor other;
    loadState (other, saved);
    EXPECT_EQ (allPlainValues (other), values);
    EXPECT_EQ (saveState (other), saved);
}

TEST_F (SavedStateFixture, UnacceptableBlocksChangeNothing)
{
    const auto good = saveState (processor);
    setPlainValue (processor, "decay", 5.0f);
    makeUndoableChange (processor);
    const auto before = saveState (processor);

    auto withBytes = [&] (int offset, std::initializer_list<juce::uint8> replacement)
    {
        auto block = good;

        for (auto b : replacement)
            static_cast<juce::uint8*> (block.getData())[offset++] = b;

        return block;
    };

    struct Case { const char* name; juce::MemoryBlock block; };
    const Case cases[] {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", withBytes (0, { 0x57 }) },
        { "zero length", withBytes (4, { 0, 0, 0, 0 }) },
        { "top bit set", withBytes (4, { 0x10, 0, 0, 0x80 }) },
        { "not XML", blockAround ("this is not xml <<<") },
        { "other root", blockAround ("<OTHER_STATE><PARAM id=\"decay\" value=\"1\"/></OTHER_STATE>") },
        { "prefix root", blockAround ("<KESTROVALE_STATE_X><PARAM id=\"decay\" value=\"1\"/></KESTROVALE_STATE_X>") },
        { "XML in a wrong-magic block", blockAround ("<KESTROVALE_STATE><PARAM id=\"decay\" value=\"1\"/></KESTROVALE_STATE>", 0x21324357) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (saveState (processor), before);
        EXPECT_EQ (processor.readParameter ("decay"), 5.0f);
        EXPECT_TRUE (processor.undoManager.canUndo());
    }

    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (saveState (processor), before);
}

TEST_F (SavedStateFixture, AcceptedLoadsClearTheUndoHistory)
{
    const auto good = saveState (processor);
    makeUndoableChange (processor);
    loadState (processor, good);
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_EQ (processor.readParameter ("mix"), 1.0f);
}

namespace
{
// The saved block's text, one "PARAM" per element, for failure messages.
juce::String savedText (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}
} // namespace

TEST_F (SavedStateFixture, LoadsLeaveNothingToUndoOnceTheValuesAreWrittenBack)
{
    // Random states saved by a processor, each loaded over an undo history, then written
    // back into the tree by the timer (even rounds) or by a save (odd rounds): the history
    // is empty afterwards and the block saved again is the one loaded. About one state in
    // six has a value that JUCE's normalised round trip moves by a float step.
    KestrovaleAudioProcessor source;
    juce::Random random (20261214);

    for (int round = 0; round < 300; ++round)
    {
        for (auto* param : source.getParameters())
            param->setValueNotifyingHost (random.nextFloat());

        const auto saved = saveState (source);

        makeUndoableChange (processor);
        loadState (processor, saved);

        if (round % 2 == 0)
        {
            runStateTimer (processor);
            ASSERT_FALSE (processor.undoManager.canUndo()) << "round " << round << ", after the timer";
        }

        ASSERT_EQ (saveState (processor), saved) << "round " << round;
        ASSERT_FALSE (processor.undoManager.canUndo()) << "round " << round << ", after a save";
        runStateTimer (processor);
        ASSERT_FALSE (processor.undoManager.canUndo()) << "round " << round;
        ASSERT_EQ (allPlainValues (processor), allPlainValues (source)) << "round " << round;
    }
}

TEST_F (SavedStateFixture, EverySavedBlockHoldsOneValueForEachParameter)
{
    // Blocks that name a parameter without a usable value, twice, or next to an element of
    // another type with its ID. The processor is fresh, so its parameters are at their
    // defaults: a default taken from a block must still be written into the next one.
    struct Case
    {
        const char* name;
        const char* params;
        const char* id;
        std::optional<float> expected; // none: the default, as a fresh processor holds it
    };

    const Case cases[] {
        { "no value, at the default already", "<PARAM id=\"mix\"/>", "mix", {} },
        { "no value, skewed range", "<PARAM id=\"earlySize\"/>", "earlySize", {} },
        { "a value that is no number", "<PARAM id=\"globalPredelay\" value=\"nan\"/>", "globalPredelay", {} },
        { "a switch without a value", "<PARAM id=\"preDelayLink\"/>", "preDelayLink", {} },
        { "named twice: the last counts", "<PARAM id=\"decay\" value=\"4.5\"/><PARAM id=\"decay\" value=\"6.5\"/>", "decay", 6.5f },
        { "named twice, the last without a value", "<PARAM id=\"mix\" value=\"0.5\"/><PARAM id=\"mix\"/>", "mix", {} },
        { "named twice, the first without a value", "<PARAM id=\"mix\"/><PARAM id=\"mix\" value=\"0.5\"/>", "mix", 0.5f },
        { "followed by another element with its ID", "<PARAM id=\"decay\" value=\"4.5\"/><OTHER id=\"decay\" value=\"7\"/>", "decay", 4.5f },
        { "not named at all", "<PARAM id=\"nonsense\"/>", "mix", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KestrovaleAudioProcessor fresh;
        makeUndoableChange (fresh);
        setPlainValue (fresh, "mix", 1.0f);
        fresh.apvts.copyState();

        loadState (fresh, blockAround (juce::String ("<KESTROVALE_STATE>") + c.params + "</KESTROVALE_STATE>"));
        EXPECT_EQ (fresh.readParameter (c.id), c.expected.value_or (KestrovaleAudioProcessor().readParameter (c.id)));
        runStateTimer (fresh);
        EXPECT_FALSE (fresh.undoManager.canUndo());

        const auto saved = saveState (fresh);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);

        for (const auto& spec : Parameters::table)
        {
            int elements = 0;

            for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            {
                if (param->getStringAttribute ("id") == spec.id)
                {
                    ++elements;
                    EXPECT_TRUE (param->hasAttribute ("value")) << savedText (saved);
                    EXPECT_EQ ((float) param->getDoubleAttribute ("value", std::nan ("")), fresh.readParameter (spec.id))
                        << spec.id;
                }
            }

            EXPECT_EQ (elements, 1) << spec.id << " in " << savedText (saved);
        }

        // And that block loads to the same values in another processor, and saves the same.
        KestrovaleAudioProcessor other;
        loadState (other, saved);
        EXPECT_EQ (allPlainValues (other), allPlainValues (fresh));
        EXPECT_EQ (saveState (other), saved);
    }
}

TEST_F (SavedStateFixture, PartialAndLowerCaseBlocks)
{
    setPlainValue (processor, "output", -6.0f);
    setPlainValue (processor, "mix", 0.5f);

    // Only the named parameters change; a PARAM without a value gives the default. The
    // lower-case root tag is accepted.
    loadState (processor, blockAround ("<kestrovale_state><PARAM id=\"decay\" value=\"4.5\"/>"
                                       "<PARAM id=\"mix\"/><PARAM id=\"nonsense\" value=\"3\"/></kestrovale_state>"));

    EXPECT_EQ (processor.readParameter ("decay"), 4.5f);
    EXPECT_EQ (processor.readParameter ("mix"), 1.0f);
    EXPECT_EQ (processor.readParameter ("output"), -6.0f);
    EXPECT_EQ (processor.readParameter ("x"), 0.0f);

    // A block written after such a load keeps the unknown element and every parameter.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saveState (processor).getData(),
                                                            (int) saveState (processor).getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 55);
    EXPECT_NE (xml->getChildByAttribute ("id", "nonsense"), nullptr);
}

TEST_F (SavedStateFixture, LengthFieldLimitsOrIsLimitedByTheData)
{
    const juce::String text ("<KESTROVALE_STATE><PARAM id=\"decay\" value=\"3\"/></KESTROVALE_STATE>");

    // Length larger than the data: read as far as the data goes.
    auto longer = blockAround (text);
    static_cast<juce::uint32*> (longer.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 100000);
    loadState (processor, longer);
    EXPECT_EQ (processor.readParameter ("decay"), 3.0f);

    // Length shorter than the text: the cut text no longer parses to the root, so nothing changes.
    auto shorter = blockAround (text.replace ("value=\"3\"", "value=\"6\""));
    static_cast<juce::uint32*> (shorter.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 20);
    loadState (processor, shorter);
    EXPECT_EQ (processor.readParameter ("decay"), 3.0f);
}

TEST_F (SavedStateFixture, ValueTextsThatAreNotFiniteNumbersGiveTheDefault)
{
    struct Case { const char* text; bool usable; };
    const Case cases[] {
        { "nan", false }, { "-nan", false }, { "nan(0x1)", false }, { "NaN", false }, { "inf", false },
        { "-inf", false }, { "Infinity", false }, { "1e999", false }, { "-1e39", false }, { "abc", false },
        { "", false }, { " ", false }, { "0.7x", false }, { "0.7 0.7", false },
        { "0.7", true }, { " 0.7 ", true }, { "7e-1", true }, { "+0.7", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);

        // Away from the defaults first, so that a default cannot pass for "unchanged".
        setPlainValue (processor, "mix", 0.25f);
        setPlainValue (processor, "decay", 5.0f);
        setPlainValue (processor, "bypass", 1.0f);
        setPlainValue (processor, "spaceType", 0.0f);

        const juce::String text = juce::String (c.text).replace ("\"", "&quot;");
        loadState (processor, blockAround ("<KESTROVALE_STATE><PARAM id=\"mix\" value=\"" + text + "\"/>"
                                           "<PARAM id=\"bypass\" value=\"" + text + "\"/>"
                                           "<PARAM id=\"spaceType\" value=\"" + text + "\"/>"
                                           "<PARAM id=\"decay\" value=\"4.5\"/></KESTROVALE_STATE>"));

        EXPECT_EQ (processor.readParameter ("decay"), 4.5f) << "the block was not accepted";
        EXPECT_EQ (processor.readParameter ("mix"), c.usable ? 0.7f : 1.0f);
        EXPECT_EQ (processor.readParameter ("bypass"), c.usable ? 1.0f : 0.0f);
        EXPECT_EQ (processor.readParameter ("spaceType"), c.usable ? 1.0f : 3.0f);

        // Nothing but numbers in what is saved next.
        const auto saved = saveState (processor);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);

        for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            if (param->hasAttribute ("value"))
            {
                EXPECT_TRUE (std::isfinite (param->getDoubleAttribute ("value"))) << param->toString();
            }
        }
    }
}

namespace
{
// A state that changes decay to 3, with `depth` elements nested inside one another
// after its PARAM (the root counts as one level).
juce::String nestedState (int depth)
{
    juce::MemoryOutputStream text;
    text << "<KESTROVALE_STATE><PARAM id=\"decay\" value=\"3\"/>";

    for (int level = 1; level < depth; ++level)
        text << "<N>";

    for (int level = 1; level < depth; ++level)
        text << "</N>";

    text << "</KESTROVALE_STATE>";
    return text.toString();
}
} // namespace

TEST_F (SavedStateFixture, TextNestedDeeperThanAStateCanBeIsRefusedBeforeParsing)
{
    setPlainValue (processor, "decay", 5.0f);
    makeUndoableChange (processor);
    const auto before = saveState (processor);

    // Far deeper than any state, though JUCE's parser would still read it (1000), and deep
    // enough to exhaust its stack (a million levels, 7 MB).
    for (const int depth : { 1000, 1000000 })
    {
        SCOPED_TRACE (depth);
        loadState (processor, blockAround (nestedState (depth)));
        EXPECT_EQ (saveState (processor), before);
        EXPECT_TRUE (processor.undoManager.canUndo());
    }

    // Markup that only looks like elements counts for nothing: quoted values, comments,
    // CDATA, processing instructions (100 times, within the bounds on elements and content).
    juce::MemoryOutputStream lookalikes;

    for (int i = 0; i < 100; ++i)
        lookalikes << "<X a=\"/>\" b='>'><!-- <N> --><![CDATA[<N>]]><?p <N>?></X>";

    loadState (processor, blockAround ("<KESTROVALE_STATE><PARAM id=\"decay\" value=\"6\"/>" + lookalikes.toString() + "</KESTROVALE_STATE>"));

    EXPECT_FLOAT_EQ (processor.readParameter ("decay"), 6.0f);

    // A few levels more than a state has are fine.
    loadState (processor, blockAround (nestedState (4)));
    EXPECT_FLOAT_EQ (processor.readParameter ("decay"), 3.0f);

    // Quotes hide no levels: a value holding "/>" does not close its element (20 levels,
    // within every bound but the nesting).
    juce::MemoryOutputStream quoted;

    for (int i = 0; i < 20; ++i)
        quoted << "<Q v=\"/>\">";

    for (int i = 0; i < 20; ++i)
        quoted << "</Q>";

    loadState (processor, blockAround ("<KESTROVALE_STATE><PARAM id=\"decay\" value=\"7\"/>" + quoted.toString() + "</KESTROVALE_STATE>"));
    EXPECT_FLOAT_EQ (processor.readParameter ("decay"), 3.0f);

    // The limit: sixteen levels, the root included, load; a seventeenth is refused, an empty
    // element too (the parser descends into it all the same).
    setPlainValue (processor, "decay", 5.0f);
    loadState (processor, blockAround (nestedState (16)));
    EXPECT_EQ (processor.readParameter ("decay"), 3.0f);

    for (const auto& text : { nestedState (17), nestedState (16).replace ("<N></N>", "<N><E/></N>") })
    {
        setPlainValue (processor, "decay", 5.0f);
        loadState (processor, blockAround (text));
        EXPECT_EQ (processor.readParameter ("decay"), 5.0f) << text;
    }
}

TEST_F (SavedStateFixture, HostileBlocksNeverCrashAndChangeNothingUnlessAcceptable)
{
    // Random, truncated and mutated blocks, blocks whose value texts are no numbers, and
    // blocks nested a million levels deep; fixed seed. After every accepted block the
    // processor still plays: one block of noise comes out finite. JUCE's parser, which tells
    // the test which blocks are acceptable, asserts on text that is not UTF-8 before rejecting
    // it; that is expected for hostile input.
    testsupport::ScopedAllowAssertions hostileInput;
    processor.prepareToPlay (48000.0, 256);
    const auto good = saveState (processor);
    const auto goodText = juce::AudioProcessor::getXmlFromBinary (good.getData(), (int) good.getSize())->toString (
        juce::XmlElement::TextFormat().singleLine().withoutHeader());
    juce::Random random (20261213);

    const char* const hostileTexts[] { "nan", "-nan", "nan(0x1)", "inf", "-inf", "1e999", "-1e39", "abc", "", "0x10",
                                       "1e-45", "-0", "3.4e38", "\xc3\xa9", "0.5;", "1,5" };

    // A block with the value texts of a few parameters replaced.
    const auto withHostileValues = [&]
    {
        auto text = goodText;

        for (int m = 0, n = 1 + random.nextInt (4); m < n; ++m)
        {
            const auto& spec = Parameters::table[random.nextInt (Parameters::count)];
            const auto at = text.indexOf ("id=\"" + juce::String (spec.id) + "\"");
            const auto valueStart = text.indexOf (at, "value=\"") + 7;
            const auto valueEnd = text.indexOf (valueStart, "\"");
            text = text.replaceSection (valueStart, valueEnd - valueStart,
                                        hostileTexts[random.nextInt ((int) std::size (hostileTexts))]);
        }

        return blockAround (text);
    };

    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;

    // Every value finite, and one block of noise through the processor comes out finite.
    const auto stillPlays = [&]
    {
        for (const auto& spec : Parameters::table)
            if (! std::isfinite (processor.readParameter (spec.id)))
                return false;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, 2.0f * random.nextFloat() - 1.0f);

        processor.processBlock (audio, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (! std::isfinite (audio.getSample (ch, i)))
                    return false;

        return true;
    };

    for (int i = 0; i < 10000; ++i)
    {
        juce::MemoryBlock block;

        switch (i % 4)
        {
            case 0:
                block.setSize ((size_t) random.nextInt (300));
                for (size_t b = 0; b < block.getSize(); ++b)
                    static_cast<juce::uint8*> (block.getData())[b] = (juce::uint8) random.nextInt (256);
                if (i % 2 == 0 && block.getSize() >= 4)
                    std::memcpy (block.getData(), good.getData(), 4); // right magic, random rest
                break;

            case 1:
                block = juce::MemoryBlock (good.getData(), (size_t) random.nextInt ((int) good.getSize()));
                break;

            case 2:
                block = good;
                for (int m = 0, n = 1 + random.nextInt (8); m < n; ++m)
                    static_cast<juce::uint8*> (block.getData())[random.nextInt ((int) block.getSize())]
                        = (juce::uint8) random.nextInt (256);
                break;

            default:
                block = withHostileValues();
                break;
        }

        const auto before = saveState (processor);
        processor.setStateInformation (block.getData(), (int) block.getSize());

        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        const bool acceptable = xml != nullptr && xml->hasTagName ("KESTROVALE_STATE");

        if (acceptable)
        {
            ASSERT_TRUE (stillPlays()) << "block " << i;
        }
        else
        {
            ASSERT_EQ (saveState (processor), before) << "block " << i;
        }

        // Keep the next round comparable: return to the good state.
        loadState (processor, good);
    }

    // A million levels deep, plain and around the state's own elements: refused, and
    // nothing changes.
    const auto deep = [] (const juce::String& inner, const char* open, const char* close)
    {
        constexpr int levels = 1000000;
        juce::MemoryOutputStream text;

        for (int level = 0; level < levels; ++level)
            text << open;

        text << inner;

        for (int level = 0; level < levels; ++level)
            text << close;

        return blockAround (text.toString());
    };

    setPlainValue (processor, "decay", 5.0f);
    const auto before = saveState (processor);

    for (const auto& block : { deep ({}, "<a>", "</a>"),
                               deep ("<PARAM id=\"decay\" value=\"1\"/>", "<KESTROVALE_STATE>", "</KESTROVALE_STATE>"),
                               deep ({}, "<KESTROVALE_STATE x=\"/>\">", "</KESTROVALE_STATE>") })
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (saveState (processor), before);
        EXPECT_TRUE (stillPlays());
    }
}

namespace
{
// `count` copies of a piece of markup.
juce::String repeated (const char* markup, int count)
{
    juce::MemoryOutputStream text;

    for (int i = 0; i < count; ++i)
        text << markup;

    return text.toString();
}

// Start tags left open, enough of them to exhaust the stack of JUCE's recursive parser
// (the crafted texts that crashed it held 50,000 and 100,000).
juce::String deepOpenTags (int count = 50000)
{
    return repeated ("<a>", count);
}

// Everything a refused load must leave as it was.
struct Snapshot
{
    std::vector<float> values;
    juce::String tree;
    juce::StringArray undo;
};

Snapshot snapshotOf (KestrovaleAudioProcessor& p)
{
    return { allPlainValues (p), p.apvts.state.toXmlString(), p.undoManager.getUndoDescriptions() };
}

// Loads each text into the fixture's processor, which holds values away from the defaults
// and an undo history: each must be refused with nothing changed.
void expectRefusedWithNothingChanged (KestrovaleAudioProcessor& p, const juce::String& name, const juce::MemoryBlock& block)
{
    SCOPED_TRACE (name);
    const auto before = snapshotOf (p);
    ASSERT_FALSE (before.undo.isEmpty());

    loadState (p, block);

    const auto after = snapshotOf (p);
    EXPECT_EQ (after.values, before.values);
    EXPECT_EQ (after.tree, before.tree);
    EXPECT_EQ (after.undo, before.undo);
}

void expectRefusedWithNothingChanged (KestrovaleAudioProcessor& p, const juce::String& name, const juce::String& text)
{
    expectRefusedWithNothingChanged (p, name, blockAround (text));
}

// The fixture's processor away from its defaults, its tree written, with one edit to undo.
void moveAwayFromTheDefaults (KestrovaleAudioProcessor& p)
{
    setPlainValue (p, "mix", 0.75f);
    setPlainValue (p, "decay", 5.0f);
    makeUndoableChange (p);
}

constexpr const char* declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
} // namespace

TEST_F (SavedStateFixture, CraftedTextsThatCrashedJuceParserAreRefused)
{
    moveAwayFromTheDefaults (processor);

    // A comment between '<' and the tag name, hiding a quote, then 50,000 open levels.
    expectRefusedWithNothingChanged (processor, "comment after '<'",
                                     "<KESTROVALE_STATE><PARAM id=\"mix\" value=\"0.5\"/><<!-- \" -->a>" + deepOpenTags());

    // An entity that names itself (JUCE expands it without end).
    expectRefusedWithNothingChanged (processor, "self-referencing entity",
                                     juce::String (declaration)
                                         + "<!DOCTYPE KESTROVALE_STATE [x <!ENTITY a \"xx&a;\">]>"
                                           "<KESTROVALE_STATE><PARAM id=\"mix\" value=\"&a;\"/></KESTROVALE_STATE>");

    // An entity declared inside a processing instruction of the document type, carrying
    // 100,000 nested elements into the root.
    expectRefusedWithNothingChanged (processor, "entity behind '<?'",
                                     juce::String (declaration)
                                         + "<!DOCTYPE KESTROVALE_STATE [<?p <!ENTITY e \"" + deepOpenTags (100000) + "\"> ?>]>"
                                         + "<KESTROVALE_STATE><PARAM id=\"mix\" value=\"0.5\"/>&e;</KESTROVALE_STATE>");

    // The processor still loads what it saves.
    KestrovaleAudioProcessor source;
    setPlainValue (source, "mix", 0.5f);
    loadState (processor, saveState (source));
    EXPECT_EQ (processor.readParameter ("mix"), 0.5f);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (SavedStateFixture, NestingAndEntitiesAreRefusedWhereverTheParserWouldReadThem)
{
    moveAwayFromTheDefaults (processor);

    const juce::String root ("<KESTROVALE_STATE><PARAM id=\"mix\" value=\"0.5\"/>");
    const juce::String end ("</KESTROVALE_STATE>");
    const auto deep = deepOpenTags();
    const auto deepClosed = deep + repeated ("</a>", 50000);

    // JUCE's parser steps over whitespace, comments and processing instructions after '<',
    // between a tag's name, attributes, '=' and values, and before its end. Each variant is
    // followed by 50,000 open levels, so one that reached the parser would crash it.
    struct Case { const char* name; const char* markup; };
    const Case insideTags[] {
        { "whitespace after '<'", "< \t\r\na>" },
        { "comment hiding a quote after '<'", "<<!-- \" -->a>" },
        { "comment hiding an apostrophe after '<'", "<<!-- ' -->a>" },
        { "comment hiding '>' after '<'", "<<!-- > -->a>" },
        { "processing instruction hiding a quote after '<'", "<<?p \" ?>a>" },
        { "whitespace, comment and processing instruction after '<'", "< <!-- \" --> <?p ' ?> a>" },
        { "comment before an attribute", "<a <!-- \" --> b=\"1\">" },
        { "comment before '='", "<a b<!-- \" -->=\"1\">" },
        { "processing instruction before a value", "<a b=<?p \" ?>\"1\">" },
        { "comment before '>'", "<a b=\"1\"<!-- ' -->>" },
        { "comment before '/>'", "<a <!-- \" -->/>" },
    };

    for (const auto& c : insideTags)
        expectRefusedWithNothingChanged (processor, c.name, root + c.markup + deep);

    // Document types and entities: before the root (with and without a declaration, after
    // comments and processing instructions), declared plainly, inside a comment or a
    // processing instruction of the document type, through a parameter entity, external;
    // used in a value and in content; after and inside the root; and entities no
    // document type declares.
    const juce::String subsetEntity ("<!ENTITY e \"" + deepClosed + "\">");
    const juce::String usesEntity (root + "&e;" + end);
    const juce::String laughs ("<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                               "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                               "<!ENTITY f \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
                               "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">");

    const std::pair<const char*, juce::String> documentTypes[] {
        { "entity in content, after the declaration", declaration + ("<!DOCTYPE KESTROVALE_STATE [" + subsetEntity + "]>") + usesEntity },
        { "entity in content, no declaration", "<!DOCTYPE KESTROVALE_STATE [" + subsetEntity + "]>" + usesEntity },
        { "after a comment and a processing instruction", "<!-- c --><?p x?><!DOCTYPE KESTROVALE_STATE [" + subsetEntity + "]>" + usesEntity },
        { "self-referencing entity in content", "<!DOCTYPE KESTROVALE_STATE [<!ENTITY e \"xx&e;\">]>" + usesEntity },
        { "entities referring to each other", "<!DOCTYPE KESTROVALE_STATE [<!ENTITY e \"&f;\"><!ENTITY f \"&e;\">]>" + usesEntity },
        { "entities expanding a billion-fold", "<!DOCTYPE KESTROVALE_STATE [" + laughs + "]><KESTROVALE_STATE><PARAM id=\"mix\" value=\"&i;\"/>" + end },
        { "entity inside a comment of the document type", "<!DOCTYPE KESTROVALE_STATE [<!-- " + subsetEntity + " -->]>" + usesEntity },
        { "entity inside a processing instruction of the document type", "<!DOCTYPE KESTROVALE_STATE [<?p " + subsetEntity + " ?>]>" + usesEntity },
        { "entity declared through a parameter entity", "<!DOCTYPE KESTROVALE_STATE [<!ENTITY % p '<!ENTITY e \"xx&#38;e;\">'> %p;]>" + usesEntity },
        { "external document type", "<!DOCTYPE KESTROVALE_STATE SYSTEM \"state.dtd\">" + usesEntity },
        { "document type and nothing declared", "<!DOCTYPE KESTROVALE_STATE>" + root + end },
        { "document type after the root", root + end + "<!DOCTYPE KESTROVALE_STATE [" + subsetEntity + "]>" },
        { "document type inside the root", root + "<!DOCTYPE KESTROVALE_STATE [" + subsetEntity + "]>&e;" + end },
        { "entity no document type declares, in content", usesEntity },
        { "entity no document type declares, in a value", "<KESTROVALE_STATE><PARAM id=\"mix\" value=\"&e;\"/>" + end },
    };

    for (const auto& [name, text] : documentTypes)
        expectRefusedWithNothingChanged (processor, name, text);
}

TEST_F (SavedStateFixture, TheTextCheckedIsTheTextParsed)
{
    // The text ends at the length field or at a zero byte, for the check as for the parser:
    // a document type past either end is never read, and the state before it loads.
    const juce::String text ("<KESTROVALE_STATE><PARAM id=\"decay\" value=\"3\"/></KESTROVALE_STATE>");
    const juce::String tail ("<!DOCTYPE KESTROVALE_STATE [<!ENTITY e \"xx&e;\">]>");

    auto cutByLength = blockAround (text + tail);
    static_cast<juce::uint32*> (cutByLength.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.getNumBytesAsUTF8());

    auto cutByZero = blockAround (text + tail);
    static_cast<char*> (cutByZero.getData())[8 + text.getNumBytesAsUTF8()] = 0;

    for (const auto* block : { &cutByLength, &cutByZero })
    {
        setPlainValue (processor, "decay", 5.0f);
        loadState (processor, *block);
        EXPECT_EQ (processor.readParameter ("decay"), 3.0f);
    }

    // Inside the text, a zero byte ends it before its root is closed: refused.
    auto cutInside = blockAround (text);
    static_cast<char*> (cutInside.getData())[8 + 20] = 0;
    setPlainValue (processor, "decay", 5.0f);
    loadState (processor, cutInside);
    EXPECT_EQ (processor.readParameter ("decay"), 5.0f);

    // What the processor never writes but well-formed XML allows still loads: comments,
    // processing instructions and line breaks between elements, another declared encoding
    // (the text is read as UTF-8 all the same), the predefined entities and character
    // references in values.
    loadState (processor, blockAround ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- saved by hand -->\n"
                                       "<KESTROVALE_STATE>\n  <?note x?><PARAM id=\"decay\" value=\"&#52;.5\"/>\n"
                                       "  <PARAM id=\"mix\" value=\"0.25\" note=\"&lt;&amp;&gt;&quot;&apos;\"/>\n</KESTROVALE_STATE>\n"));
    EXPECT_EQ (processor.readParameter ("decay"), 4.5f);
    EXPECT_EQ (processor.readParameter ("mix"), 0.25f);
}

TEST_F (SavedStateFixture, LoadsOnAHostThreadWhileParametersMoveAndTheTimerRuns)
{
    // As a host may do it: a load every 2 ms on a thread of its own, while another thread
    // moves parameters every 50 µs and the message thread runs apvts's timer, which writes
    // the moved values into the tree through the undo manager. Run under ThreadSanitizer
    // (scripts/sanitize.sh), any access of a load to the undo history that the timer's can
    // meet is reported as a race.
    KestrovaleAudioProcessor source;
    juce::Random random (20261215);
    std::vector<juce::MemoryBlock> states;

    for (int i = 0; i < 8; ++i)
    {
        for (auto* param : source.getParameters())
            param->setValueNotifyingHost (random.nextFloat());

        states.push_back (saveState (source));
    }

    constexpr int loads = 1000;
    std::atomic<bool> loading { true };

    std::thread host ([&]
    {
        for (int i = 0; i < loads; ++i)
        {
            loadState (processor, states[(size_t) i % states.size()]);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        loading = false;
    });

    std::thread automation ([&]
    {
        juce::Random moves (7);
        const auto& parameters = processor.getParameters();

        while (loading)
        {
            parameters[moves.nextInt (parameters.size())]->setValueNotifyingHost (moves.nextFloat());
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    });

    while (loading)
    {
        testsupport::dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    host.join();
    automation.join();
    testsupport::dispatchPendingMessages();

    // Quiet again: a load leaves nothing to undo, after the timer too, and its values hold.
    loadState (processor, states.front());
    testsupport::dispatchPendingMessages();
    runStateTimer (processor);
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_EQ (saveState (processor), states.front());
}

namespace
{
// The block the processor saves loads into a fresh processor to the same values and the same
// state tree, and saves the same bytes there and here.
void expectSavedBlockLoadsAgain (KestrovaleAudioProcessor& p)
{
    const auto saved = saveState (p);
    KestrovaleAudioProcessor other;
    loadState (other, saved);

    EXPECT_EQ (allPlainValues (other), allPlainValues (p));
    EXPECT_EQ (saveState (other), saved) << savedText (saved);
    EXPECT_EQ (saveState (p), saved);
}

// The bytes of a state that sets decay to 3 and mix to 0.5, with more attributes on mix's
// element, after `before`.
std::string stateWithMixAttributes (const std::string& attributes, const std::string& before = {})
{
    return before + "<KESTROVALE_STATE><PARAM id=\"decay\" value=\"3\"/><PARAM id=\"mix\" value=\"0.5\" " + attributes
         + "/></KESTROVALE_STATE>";
}
} // namespace

TEST_F (SavedStateFixture, TextsTwoParsersCouldReadDifferentlyLoadSaveAndLoadAgainAlike)
{
    // Each text either loads (decay 3, and one attribute of mix's element as XML 1.0 reads
    // it) and its saved block loads again to the same values and bytes; or it is not
    // well-formed XML (or declares what a state may not), and is refused with nothing changed.
    struct Case
    {
        const char* name;
        std::string text;
        bool loads;
        const char* attribute = nullptr; // of mix's element, with its value as read (UTF-8)
        const char* value = nullptr;
    };

    const std::string fortyDigits ("&#x00000000000000000000000000000000000041;");

    const Case cases[] {
        // Numeric character references: any number of digits, to a character XML allows.
        { "hexadecimal reference, 9 digits", stateWithMixAttributes ("note=\"&#x000000041;\""), true, "note", "A" },
        { "decimal reference, 13 digits", stateWithMixAttributes ("note=\"&#0000000000065;\""), true, "note", "A" },
        { "hexadecimal reference, 38 digits", stateWithMixAttributes ("note=\"" + fortyDigits + "\""), true, "note", "A" },
        { "a value spelled with long references",
          "<KESTROVALE_STATE><PARAM id=\"decay\" value=\"&#x0000000033;\"/><PARAM id=\"mix\" value=\"&#00000000048;.5\"/></KESTROVALE_STATE>",
          true },
        { "references beyond 16 bits, to C1 and to separators",
          stateWithMixAttributes ("note=\"&#x1F600;&#133;&#x2028;&#x7F;\""), true, "note", "\xF0\x9F\x98\x80\xC2\x85\xE2\x80\xA8\x7F" },
        { "references to tab, line feed and carriage return", stateWithMixAttributes ("note=\"&#9;&#10;&#13;\""), true, "note", "\t\n\r" },
        { "raw tab, line feed and CR LF (a space each)", stateWithMixAttributes ("note=\"a\tb\nc\r\nd\""), true, "note", "a b c d" },
        { "predefined entities", stateWithMixAttributes ("note=\"&lt;&gt;&amp;&quot;&apos;\""), true, "note", "<>&\"'" },
        { "quotes between apostrophes, raw '>'", stateWithMixAttributes ("note='say \"hi\" >'"), true, "note", "say \"hi\" >" },
        { "reference to U+0004", stateWithMixAttributes ("note=\"&#4;\""), false },
        { "reference to U+0000", stateWithMixAttributes ("note=\"&#0;\""), false },
        { "reference to U+FFFE", stateWithMixAttributes ("note=\"&#xFFFE;\""), false },
        { "reference to a surrogate", stateWithMixAttributes ("note=\"&#xD800;\""), false },
        { "reference past U+10FFFF", stateWithMixAttributes ("note=\"&#x110000;\""), false },
        { "reference with a capital X", stateWithMixAttributes ("note=\"&#X41;\""), false },
        { "reference without digits", stateWithMixAttributes ("note=\"&#x;\""), false },
        { "entity no document type declares", stateWithMixAttributes ("note=\"&nbsp;\""), false },
        { "raw U+0001", stateWithMixAttributes ("note=\"\x01\""), false },
        { "raw '<' in a value", stateWithMixAttributes ("note=\"a<b\""), false },
        { "raw '&' in a value", stateWithMixAttributes ("note=\"a&b\""), false },

        // Encodings and declarations: the text is UTF-8, whatever it declares.
        { "ISO-8859-1 declared, UTF-8 written", stateWithMixAttributes ("note=\"\xC3\xA9\"", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"), true, "note", "\xC3\xA9" },
        { "UTF-16 declared, UTF-8 written", stateWithMixAttributes ("note=\"\xC3\xA9\"", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"), true, "note", "\xC3\xA9" },
        { "unknown encoding declared", stateWithMixAttributes ("note=\"x\"", "<?xml version=\"1.0\" encoding=\"nonsense\"?>"), true, "note", "x" },
        { "byte-order mark before the declaration", stateWithMixAttributes ("note=\"x\"", "\xEF\xBB\xBF<?xml version=\"1.0\"?>"), true, "note", "x" },
        { "standalone declared, version 1.1", stateWithMixAttributes ("note=\"x\"", "<?xml version=\"1.1\" standalone=\"yes\"?>"), true, "note", "x" },
        { "line breaks after the declaration", stateWithMixAttributes ("note=\"x\"", "<?xml version=\"1.0\"?>\r\n\n"), true, "note", "x" },
        { "whitespace before the declaration", stateWithMixAttributes ("note=\"x\"", " <?xml version=\"1.0\"?>"), false },
        { "comment before the declaration", stateWithMixAttributes ("note=\"x\"", "<!-- c --><?xml version=\"1.0\"?>"), false },
        { "declaration without a version", stateWithMixAttributes ("note=\"x\"", "<?xml encoding=\"UTF-8\"?>"), false },
        { "declaration inside the root", "<KESTROVALE_STATE><?xml version=\"1.0\"?><PARAM id=\"decay\" value=\"3\"/></KESTROVALE_STATE>", false },

        // Names.
        { "non-ASCII attribute name", stateWithMixAttributes ("\xC3\xA9t\xC3\xA9=\"1\""), true, "\xC3\xA9t\xC3\xA9", "1" },
        { "prefixed names and a namespace declaration", stateWithMixAttributes ("a:b=\"1\" xmlns:a=\"urn:x\""), true, "a:b", "1" },
        { "a name JUCE's trees would read as binary", stateWithMixAttributes ("base64:note=\"99999999.\""), true, "base64:note", "99999999." },
        { "name beyond 16 bits", stateWithMixAttributes ("\xF0\x90\x80\x80=\"1\""), false },
        { "name starting with a digit", stateWithMixAttributes ("1a=\"1\""), false },
        { "attribute given twice", stateWithMixAttributes ("note=\"1\" note=\"2\""), false },
        { "attributes with no space between", stateWithMixAttributes ("note=\"1\"other=\"2\""), false },

        // Bytes that are not UTF-8.
        { "Latin-1 byte", stateWithMixAttributes ("note=\"\xE9\""), false },
        { "overlong UTF-8", stateWithMixAttributes ("note=\"\xC0\xAF\""), false },
        { "UTF-8 of a surrogate", stateWithMixAttributes ("note=\"\xED\xA0\x80\""), false },
        { "raw U+FFFE", stateWithMixAttributes ("note=\"\xEF\xBF\xBE\""), false },

        // What a value tree holds no place for, and what follows the root.
        { "character data and CDATA in the root",
          "<KESTROVALE_STATE>text<![CDATA[<PARAM id=\"decay\" value=\"7\"/>]]><PARAM id=\"decay\" value=\"3\"/>&#65;</KESTROVALE_STATE>", true },
        { "comments, instructions and whitespace after the root", stateWithMixAttributes ("note=\"x\"") + " <!-- c --> <?p x?>\n", true, "note", "x" },
        { "']]>' in character data", "<KESTROVALE_STATE>]]><PARAM id=\"decay\" value=\"3\"/></KESTROVALE_STATE>", false },
        { "'--' inside a comment", "<KESTROVALE_STATE><!-- a -- b --><PARAM id=\"decay\" value=\"3\"/></KESTROVALE_STATE>", false },
        { "text after the root", stateWithMixAttributes ("note=\"x\"") + "x", false },
    };

    for (const auto& c : cases)
    {
        KestrovaleAudioProcessor p;
        moveAwayFromTheDefaults (p);

        if (! c.loads)
        {
            expectRefusedWithNothingChanged (p, c.name, blockOfBytes (c.text));
            continue;
        }

        SCOPED_TRACE (c.name);
        loadState (p, blockOfBytes (c.text));

        if (p.readParameter ("decay") != 3.0f)
        {
            ADD_FAILURE() << "refused";
            continue;
        }

        if (c.attribute != nullptr)
        {
            const auto mix = p.apvts.state.getChildWithProperty ("id", "mix");
            EXPECT_EQ (mix.getProperty (juce::String::fromUTF8 (c.attribute)).toString(), juce::String::fromUTF8 (c.value));
        }

        expectSavedBlockLoadsAgain (p);
    }
}

namespace
{
// The 54 PARAM elements a processor saves, decay at 3 (the witness of a load) and every
// other parameter at its default.
juce::String ownParameters()
{
    KestrovaleAudioProcessor source;
    setPlainValue (source, "decay", 3.0f);
    return savedText (saveState (source))
        .fromFirstOccurrenceOf ("<KESTROVALE_STATE>", false, false)
        .upToLastOccurrenceOf ("</KESTROVALE_STATE>", false, false);
}

juce::String stateOf (const juce::String& elements)
{
    return "<KESTROVALE_STATE>" + elements + "</KESTROVALE_STATE>";
}

// What the bound on content counts of a text: the bytes of every name and attribute value, a
// value counting as at least StateText::valueAllowance bytes.
size_t contentOf (const juce::XmlElement& element)
{
    size_t bytes = element.getTagName().getNumBytesAsUTF8();

    for (int i = 0; i < element.getNumAttributes(); ++i)
        bytes += element.getAttributeName (i).getNumBytesAsUTF8()
               + juce::jmax ((size_t) StateText::valueAllowance, element.getAttributeValue (i).getNumBytesAsUTF8());

    for (const auto* child : element.getChildIterator())
        bytes += contentOf (*child);

    return bytes;
}

size_t contentOf (const juce::String& text)
{
    const auto xml = juce::parseXML (text);
    return xml != nullptr ? contentOf (*xml) : 0;
}

// `count` empty attributes of distinct names.
juce::String distinctAttributes (int count)
{
    juce::String attributes;

    for (int i = 0; i < count; ++i)
        attributes << " a" << i << "=\"\"";

    return attributes;
}
} // namespace

TEST_F (SavedStateFixture, TextsAtEachBoundLoadAndOnePastItAreRefused)
{
    // Each pair: a text exactly at a bound, which loads (decay 3) and whose saved block loads
    // again alike; and the same text one step past the bound, refused with nothing changed.
    // The bounds hold for the tree a load leaves too, after it gained an element for each
    // parameter the text does not name, or a value for one it names without.
    const auto own = ownParameters();
    const juce::String decayOnly ("<PARAM id=\"decay\" value=\"3\"/>");
    const auto ownContent = (int) contentOf (stateOf (own));
    const auto e = juce::String::fromUTF8 ("\xC3\xA9");                          // two bytes
    const auto longestName = juce::String::repeatedString (e, StateText::longestName / 2);
    const int ownElements = Parameters::count + 1;

    // An element <N v="x..."/> that brings a text whose content is `content` to the bound on
    // content (it must take more than the allowance), and `extra` bytes past it.
    const auto filling = [] (int content, int extra)
    {
        return "<N v=\"" + juce::String::repeatedString ("x", StateText::mostContent - content - 2 + extra) + "\"/>";
    };

    // Elements <N a=""/> (each 1 + 1 + the allowance), as many as leave room for a filling.
    const int emptyValues = (StateText::mostContent - ownContent - 2 - StateText::valueAllowance) / (2 + StateText::valueAllowance);
    const auto manyEmptyValues = juce::String::repeatedString ("<N a=\"\"/>", emptyValues);

    const auto padded = [] (const juce::String& text, int extra)
    {
        return text + juce::String::repeatedString (" ", (int) StateText::longestText - (int) text.getNumBytesAsUTF8() + extra);
    };

    struct Bound { const char* name; std::function<juce::String (int)> text; }; // text (0) at the bound, text (1) past it
    const Bound bounds[] {
        { "bytes of text", [&] (int past) { return padded (stateOf (own), past); } },
        { "elements", [&] (int past) { return stateOf (own + juce::String::repeatedString ("<a/>", StateText::mostElements - ownElements + past)); } },
        { "elements, one added for each parameter not named",
          [&] (int past) { return stateOf (decayOnly + juce::String::repeatedString ("<a/>", StateText::mostElements - ownElements + past)); } },
        { "attributes of an element", [&] (int past) { return stateOf (own + "<N" + distinctAttributes (StateText::mostAttributesOfAnElement + past) + "/>"); } },
        { "attributes of an element, a value added to a parameter's",
          [&] (int past) { return stateOf (decayOnly + "<PARAM id=\"mix\"" + distinctAttributes (StateText::mostAttributesOfAnElement - 2 + past) + "/>"); } },
        { "bytes of an element's name", [&] (int past) { return stateOf (own + "<" + longestName + juce::String::repeatedString ("a", past) + "/>"); } },
        { "bytes of an attribute's name", [&] (int past) { return stateOf (own + "<N " + longestName + juce::String::repeatedString ("a", past) + "=\"1\"/>"); } },
        { "content", [&] (int past) { return stateOf (own + filling (ownContent, past)); } },
        { "content, with the elements added for parameters not named",
          [&] (int past) { return stateOf (decayOnly + filling (ownContent, past)); } },
        { "content, values shorter than the allowance",
          [&] (int past) { return stateOf (own + manyEmptyValues + filling (ownContent + emptyValues * (2 + StateText::valueAllowance), past)); } },
    };

    for (const auto& bound : bounds)
    {
        SCOPED_TRACE (bound.name);
        KestrovaleAudioProcessor p;
        moveAwayFromTheDefaults (p);

        const auto past = bound.text (1);
        expectRefusedWithNothingChanged (p, "past the bound", past);

        loadState (p, blockAround (bound.text (0)));
        ASSERT_EQ (p.readParameter ("decay"), 3.0f) << "refused at the bound";
        expectSavedBlockLoadsAgain (p);
    }
}

TEST_F (SavedStateFixture, BlocksSavedAfterATextAtTheBoundsLoadAgainWhateverValuesFollow)
{
    // A text at the bound on content: every parameter named with a one-byte value, and one
    // value of quotes written as references (5 bytes each), which a save writes as "&quot;"
    // (6 bytes each). Loaded, then every parameter moved to random values (longer texts):
    // each block saved loads again to the same values and bytes, the longest text a save
    // can make included.
    juce::String parameters;

    for (const auto& spec : Parameters::table)
        parameters << "<PARAM id=\"" << spec.id << "\" value=\"1\"/>";

    const auto content = (int) contentOf (stateOf (parameters));
    const auto quotes = juce::String::repeatedString ("&#34;", StateText::mostContent - content - 2);
    const auto text = stateOf (parameters + "<N v=\"" + quotes + "\"/>");
    ASSERT_EQ ((int) contentOf (text), StateText::mostContent);

    KestrovaleAudioProcessor p;
    moveAwayFromTheDefaults (p);
    loadState (p, blockAround (text));
    ASSERT_EQ (p.readParameter ("decay"), 1.0f) << "refused";
    ASSERT_FALSE (p.undoManager.canUndo());

    const auto saved = saveState (p);
    EXPECT_GT (saved.getSize() - 9, text.getNumBytesAsUTF8()) << "the save writes no more than it read";
    EXPECT_LE (saved.getSize() - 9, StateText::longestText);
    expectSavedBlockLoadsAgain (p);

    juce::Random random (20261216);

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);

        for (auto* parameter : p.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());

        expectSavedBlockLoadsAgain (p);
    }
}
