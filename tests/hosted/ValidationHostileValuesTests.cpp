// Values from outside that are no numbers, or too big, through the host as a DAW sends
// them: NaN and infinities at every parameter while audio runs and the editor is open,
// state blocks whose value texts are no numbers or whose text nests a million levels
// deep, and one block of input at 1e30. Nothing may crash, the output stays finite, and
// the saved state holds numbers only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "ValidationSupport.h"
#include "support/TestSupport.h"

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

// Every parameter in the plug-in's saved state holds a finite number.
bool savedValuesFinite (juce::AudioPluginInstance& plugin)
{
    const auto xml = validation::pluginStateXml (plugin);

    if (xml == nullptr)
        return false;

    for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (! std::isfinite (param->getDoubleAttribute ("value", notANumber)))
            return false;

    return true;
}

// Two instances that get the same noise, block for block.
struct Pair
{
    std::unique_ptr<juce::AudioPluginInstance> a = validation::createPrepared (rate, blockSize);
    std::unique_ptr<juce::AudioPluginInstance> b = validation::createPrepared (rate, blockSize);
    juce::Random random { 31 };
    juce::MidiBuffer midi;

    // True when both gave the same, finite output in every block.
    bool process (int numBlocks)
    {
        bool same = true;

        for (int n = 0; n < numBlocks; ++n)
        {
            juce::AudioBuffer<float> bufferA (2, blockSize);
            validation::fillNoise (bufferA, random);
            juce::AudioBuffer<float> bufferB (bufferA);
            a->processBlock (bufferA, midi);
            b->processBlock (bufferB, midi);

            validation::SampleCensus census;
            census.add (bufferA);
            same = same && census.clean() && sameSamples (bufferA, bufferB);
        }

        return same;
    }
};

// The host's state of the plug-in with the plug-in's own block replaced by `block`.
juce::MemoryBlock hostStateHolding (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& block)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto head = juce::AudioPluginInstance::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
        return {};

    auto* component = head->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (block.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioPluginInstance::copyXmlToBinary (*head, result);
    return result;
}

// A plug-in state block around any text: the magic number of JUCE's XML blocks, the
// text's length, the text and a zero byte.
juce::MemoryBlock pluginBlock (const juce::String& text)
{
    juce::MemoryBlock anyBlock;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("X"), anyBlock);
    juce::MemoryOutputStream out;
    out.write (anyBlock.getData(), 4);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

TEST (ValidationHostileValues, NonFiniteParameterValuesLeaveTheEffectAsIfTheyNeverCame)
{
    Pair pair;
    ASSERT_NE (pair.a, nullptr);
    ASSERT_NE (pair.b, nullptr);
    const auto& parametersA = pair.a->getParameters();
    const auto& parametersB = pair.b->getParameters();
    ASSERT_EQ (parametersA.size(), 54);

    // The editor is open on the instance that gets the bad values: they reach its controls.
    validation::EditorWindow window (*pair.a);
    ASSERT_NE (window.get(), nullptr);

    // Modulation without its random part, so that the two instances sound alike.
    const int randomIndex = hosted::expectedParameterNames().indexOf ("Analog Random");
    parametersA[randomIndex]->setValueNotifyingHost (0.0f);
    parametersB[randomIndex]->setValueNotifyingHost (0.0f);

    for (int index = 0; index < parametersA.size(); ++index)
    {
        auto* a = parametersA[index];
        auto* b = parametersB[index];
        SCOPED_TRACE (a->getName (100));

        const float start = a->getValue();

        // A finite value away from the default on both: the value the bad ones must keep.
        const float finite = a->getDefaultValue() < 0.5f ? 0.8f : 0.2f;
        a->setValueNotifyingHost (finite);
        b->setValueNotifyingHost (finite);
        ASSERT_TRUE (pair.process (2));

        // NaN on one of them only: it sounds exactly like the other. The plug-in's JUCE
        // hands the value to the open editor's attachments, which assert on NaN before the
        // control can refuse it: as the host's controller sets it, and again as the next
        // block carries it to the processor.
        {
            testsupport::ScopedAllowAssertions attachmentsSeeTheNaN;
            a->setValueNotifyingHost (notANumber);
            EXPECT_TRUE (pair.process (1)) << "NaN changed the sound or made it non-finite";
        }

        EXPECT_TRUE (pair.process (3)) << "NaN changed the sound or made it non-finite";
        EXPECT_TRUE (savedValuesFinite (*pair.a));
        EXPECT_TRUE (validation::pluginStateXml (*pair.a)->isEquivalentTo (validation::pluginStateXml (*pair.b).get(), false))
            << "the saved states differ";

        // Infinities on both (the plug-in's VST3 layer clamps what reaches it through the
        // host's controller): finite output, finite state, and the two stay alike.
        for (const float value : { infinity, -infinity })
        {
            a->setValueNotifyingHost (value);
            b->setValueNotifyingHost (value);
            EXPECT_TRUE (pair.process (2)) << value;
            EXPECT_TRUE (savedValuesFinite (*pair.a)) << value;
        }

        a->setValueNotifyingHost (start);
        b->setValueNotifyingHost (start);
    }

    // The editor took every value on the message thread as it came; now it paints them.
    validation::runMessageThreadFor (200);
    EXPECT_TRUE (pair.process (2));
}

TEST (ValidationHostileValues, StateBlocksWithNoNumbersOrNestedAMillionDeep)
{
    auto plugin = validation::createPrepared (rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    juce::Random random (7);

    // Value texts that read as NaN, infinity or nothing: such a parameter gets its default.
    const juce::String texts[] { "nan", "-nan", "nan(0x1)", "inf", "1e999", "abc" };

    const auto& parameters = plugin->getParameters();
    const auto names = hosted::expectedParameterNames();

    for (const auto& text : texts)
    {
        SCOPED_TRACE (text);

        // Away from the defaults first, so that a default cannot pass for "unchanged".
        for (const auto* name : { "Pan X", "Decay", "Mix" })
            parameters[names.indexOf (name)]->setValueNotifyingHost (0.9f);

        const auto state = hostStateHolding (*plugin, pluginBlock ("<KESTROVALE_STATE><PARAM id=\"x\" value=\"" + text + "\"/>"
                                                                   "<PARAM id=\"decay\" value=\"" + text + "\"/>"
                                                                   "<PARAM id=\"mix\" value=\"0.5\"/></KESTROVALE_STATE>"));
        ASSERT_FALSE (state.isEmpty());
        plugin->setStateInformation (state.getData(), (int) state.getSize());

        const auto xml = validation::pluginStateXml (*plugin);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (validation::savedValue (*xml, "mix"), 0.5) << "the block was not loaded";
        EXPECT_EQ (validation::savedValue (*xml, "x"), 0.0);
        EXPECT_FLOAT_EQ ((float) validation::savedValue (*xml, "decay"), 2.0f);
        EXPECT_TRUE (savedValuesFinite (*plugin));

        const auto run = validation::processNoise (*plugin, 8, blockSize, random);
        EXPECT_TRUE (run.census.clean()) << run.census;
    }

    // A million levels deep: refused, nothing changes, and the effect plays on.
    const auto before = validation::pluginStateXml (*plugin);
    ASSERT_NE (before, nullptr);
    juce::MemoryOutputStream deep;

    deep << "<KESTROVALE_STATE>";

    for (int level = 0; level < 1000000; ++level)
        deep << "<a>";

    deep << "<PARAM id=\"mix\" value=\"0.25\"/>";

    for (int level = 0; level < 1000000; ++level)
        deep << "</a>";

    deep << "</KESTROVALE_STATE>";

    const auto state = hostStateHolding (*plugin, pluginBlock (deep.toString()));
    plugin->setStateInformation (state.getData(), (int) state.getSize());

    const auto after = validation::pluginStateXml (*plugin);
    ASSERT_NE (after, nullptr);
    EXPECT_TRUE (after->isEquivalentTo (before.get(), false));

    const auto run = validation::processNoise (*plugin, 8, blockSize, random);
    EXPECT_TRUE (run.census.clean()) << run.census;
}

TEST (ValidationHostileValues, OneBlockAt1e30WithSaturationLeavesTheEffectPlaying)
{
    auto plugin = validation::createPrepared (rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    const int saturationIndex = hosted::expectedParameterNames().indexOf ("Saturation");
    plugin->getParameters()[saturationIndex]->setValueNotifyingHost (1.0f);
    juce::Random random (11);
    juce::MidiBuffer midi;

    auto lead = validation::processNoise (*plugin, 8, blockSize, random);
    ASSERT_TRUE (lead.census.clean());

    juce::AudioBuffer<float> loud (2, blockSize);
    validation::fillNoise (loud, random);
    juce::FloatVectorOperations::fill (loud.getWritePointer (0), 1.0e30f, blockSize);
    plugin->processBlock (loud, midi);

    validation::SampleCensus census;
    census.add (loud);
    EXPECT_TRUE (census.clean()) << census;

    // Two seconds of noise after it: finite throughout, and still carrying the loud tail
    // (the effect is linear in level; nothing was cut off).
    const auto after = validation::processNoise (*plugin, (int) (2.0 * rate) / blockSize, blockSize, random);
    EXPECT_TRUE (after.census.clean()) << after.census;
    EXPECT_GT (after.census.peak, 1.0e20f);
}
