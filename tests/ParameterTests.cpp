// The 54 parameters as a host sees them: order, IDs, names, kinds, ranges, skews, defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "editor/Presets.h"
#include "processor/FiniteParameter.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

namespace
{
struct ParameterFixture : ::testing::Test
{
    KestrovaleAudioProcessor processor;

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // The JUCE parameter of the given kind inside the parameter of that ID, or nullptr.
    template <typename Kind>
    const Kind* wrapped (const char* id)
    {
        auto* door = dynamic_cast<FiniteParameter*> (&parameter (id));
        EXPECT_NE (door, nullptr) << id;
        return door != nullptr ? dynamic_cast<const Kind*> (&door->getWrapped()) : nullptr;
    }
};
} // namespace

TEST_F (ParameterFixture, HostOrderMatchesTheTableAndKeyIndices)
{
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 54);
    ASSERT_EQ (Parameters::count, 54);

    for (int i = 0; i < params.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), Parameters::table[i].id) << i;
        EXPECT_EQ (ranged->getName (100), Parameters::table[i].name) << i;
        EXPECT_EQ (ranged->getVersionHint(), 1) << i;
        EXPECT_TRUE (ranged->isAutomatable()) << i;
        EXPECT_FALSE (ranged->isMetaParameter()) << i;
        EXPECT_TRUE (ranged->getLabel().isEmpty()) << i;
    }

    const std::pair<int, const char*> spots[] {
        { 0, "x" }, { 13, "erPattern" }, { 19, "preDelayLink" }, { 51, "bypass" }, { 53, "output" },
    };

    for (auto [index, id] : spots)
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (params[index])->getParameterID(), id);

    EXPECT_EQ (params[0]->getName (100), "Pan X");
    EXPECT_EQ (params[24]->getName (100), "Mod Time");
    EXPECT_EQ (params[41]->getName (100), "Guard Detect");
}

TEST_F (ParameterFixture, KindsRangesAndDefaultsFollowTheTable)
{
    for (const auto& spec : Parameters::table)
    {
        auto& p = parameter (spec.id);
        const auto range = p.getNormalisableRange();
        SCOPED_TRACE (spec.id);

        switch (spec.kind)
        {
            case Parameters::Kind::floating:
                EXPECT_NE (wrapped<juce::AudioParameterFloat> (spec.id), nullptr);
                EXPECT_EQ (range.interval, 0.0f);
                EXPECT_FALSE (range.symmetricSkew);
                break;
            case Parameters::Kind::boolean:
                EXPECT_NE (wrapped<juce::AudioParameterBool> (spec.id), nullptr);
                break;
            case Parameters::Kind::choice:
                EXPECT_NE (wrapped<juce::AudioParameterChoice> (spec.id), nullptr);
                break;
        }

        EXPECT_EQ (range.start, spec.min);
        EXPECT_EQ (range.end, spec.max);
        // A skewed range returns its default through the normalised form, to rounding level.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (p.getDefaultValue()), spec.defaultValue);
        EXPECT_FLOAT_EQ (processor.readParameter (spec.id), spec.defaultValue);
    }

    // Typed spot checks against the published values, independent of the table.
    EXPECT_EQ (processor.readParameter ("y"), 0.35f);
    EXPECT_EQ (processor.readParameter ("spectralLpf"), 20000.0f);
    EXPECT_EQ (processor.readParameter ("globalDecay"), 2.2f);
    EXPECT_FLOAT_EQ (processor.readParameter ("release"), 300.0f);
    EXPECT_EQ (parameter ("decay").getNormalisableRange().start, 0.15f);
    EXPECT_EQ (parameter ("guardHigh").getNormalisableRange().end, 22000.0f);
}

TEST_F (ParameterFixture, BoolAndChoiceDefaultsAndTexts)
{
    const std::pair<const char*, float> bools[] {
        { "preDelayLink", 1.0f }, { "mono", 0.0f }, { "protectLows", 1.0f },
        { "guardAuto", 1.0f }, { "guardFreeze", 0.0f }, { "bypass", 0.0f },
    };

    for (auto [id, value] : bools)
        EXPECT_EQ (processor.readParameter (id), value) << id;

    struct ChoiceCase { const char* id; juce::StringArray texts; int defaultIndex; };
    const ChoiceCase choices[] {
        { "erPattern", { "STUDIO", "ROOM", "HALL", "CHAMBER" }, 1 },
        { "modTarget", { "NONE", "PAN", "LEVEL", "ER", "TAIL" }, 0 },
        { "spaceType", { "STUDIO", "ROOM", "CHAMBER", "HALL", "PLATE" }, 3 },
    };

    for (const auto& c : choices)
    {
        auto* choice = wrapped<juce::AudioParameterChoice> (c.id);
        ASSERT_NE (choice, nullptr);
        EXPECT_EQ (choice->choices, c.texts) << c.id;
        EXPECT_EQ (choice->getIndex(), c.defaultIndex) << c.id;
    }

    // A stored 3.0 reads back as index 3 of each list.
    for (auto* id : { "spaceType", "erPattern" })
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (3.0f));

    EXPECT_EQ (juce::roundToInt (processor.readParameter ("spaceType")), 3);
    EXPECT_EQ (parameter ("spaceType").getCurrentValueAsText(), "HALL");
    EXPECT_EQ (parameter ("erPattern").getCurrentValueAsText(), "CHAMBER");
}

TEST_F (ParameterFixture, SkewsPutTheCentreValueMidTravel)
{
    struct SkewCase { const char* id; float skew; float atHalf; };
    const SkewCase cases[] {
        { "directHpf", 0.2808425f, 120.0f },
        { "guardLow", 0.3036946f, 120.0f },
        { "spectralHpf", 0.2766474f, 100.0f },
        { "spectralLpf", 0.7564708f, 10000.0f },
        { "guardHigh", 0.7564708f, 10000.0f },
        { "modRate", 0.2962928f, 0.5f },
        { "decay", 0.4795778f, 2.0f },
        { "globalDecay", 0.4795778f, 2.0f },
        { "release", 0.3543584f, 300.0f },
        { "earlySize", 1.0000001f, 1.1f },
        { "x", 1.0f, 0.0f },
        { "output", 1.0f, -6.0f },
    };

    for (const auto& c : cases)
    {
        const auto range = parameter (c.id).getNormalisableRange();
        EXPECT_FLOAT_EQ (range.skew, c.skew) << c.id;
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.atHalf, std::abs (c.atHalf) * 1e-5f + 1e-6f) << c.id;
    }

    // Only earlySize's midpoint lands one ulp above 0.5; every other linear range is exactly 1.
    EXPECT_NE (parameter ("earlySize").getNormalisableRange().skew, 1.0f);
    EXPECT_EQ (parameter ("mix").getNormalisableRange().skew, 1.0f);
    EXPECT_EQ (parameter ("phaseOffset").getNormalisableRange().skew, 1.0f);
}

TEST_F (ParameterFixture, DefaultsInNormalisedForm)
{
    const std::pair<const char*, float> cases[] {
        { "decay", 0.5f }, { "release", 0.5f }, { "globalDecay", 0.5252f }, { "directHpf", 0.2619f },
        { "spectralHpf", 0.2813f }, { "spectralLpf", 0.9234f }, { "modRate", 0.4021f },
        { "guardLow", 0.4281f }, { "guardHigh", 0.7635f }, { "earlySize", 0.4444f },
    };

    for (auto [id, normalised] : cases)
        EXPECT_NEAR (parameter (id).getDefaultValue(), normalised, 1e-4f) << id;
}

TEST_F (ParameterFixture, APlainValueThatWentThroughItsParameterOnceComesBackUnchanged)
{
    // Everything that passes a value through a parameter (the state tree and its undo
    // history, the sliders, a state load) sees a change nobody made if the value moves on
    // its way plain -> normalised -> plain. The values a parameter meets: its bounds, its
    // default, the presets' values, the plain values of a host's normalised ones, and any.
    juce::Random random (0x5ab1e);

    for (const auto& spec : Parameters::table)
    {
        if (spec.kind != Parameters::Kind::floating)
            continue;

        SCOPED_TRACE (spec.id);
        auto& p = parameter (spec.id);
        const auto roundTrip = [&p] (float plain) { return p.convertFrom0to1 (p.convertTo0to1 (plain)); };

        std::vector<float> plainValues { spec.min, spec.max, spec.defaultValue, processor.readParameter (spec.id),
                                         std::nextafter (spec.min, spec.max), std::nextafter (spec.max, spec.min) };

        for (const auto& preset : Presets::presets)
            for (int i = 0; i < preset.numValues; ++i)
                if (juce::String (preset.values[(size_t) i].paramId) == spec.id)
                    plainValues.push_back (preset.values[(size_t) i].value);

        for (int i = 0; i < 2000; ++i)
            plainValues.push_back (juce::jmap (random.nextFloat(), spec.min, spec.max));

        for (const float plain : plainValues)
        {
            const float once = roundTrip (plain);
            ASSERT_EQ (roundTrip (once), once) << juce::String (plain, 9) << " came back as " << juce::String (once, 9)
                                               << ", then as " << juce::String (roundTrip (once), 9);
            ASSERT_NEAR (once, plain, (spec.max - spec.min) * 1.0e-6f);
        }

        // A host's normalised value: the parameter's plain value is the one it maps to, and
        // apvts reads that same value back through the normalised form.
        for (int i = 0; i < 2000; ++i)
        {
            const float normalised = random.nextFloat();
            const float plain = p.convertFrom0to1 (normalised);
            ASSERT_EQ (roundTrip (plain), plain) << "normalised " << juce::String (normalised, 9);

            p.setValueNotifyingHost (normalised);
            ASSERT_EQ (processor.readParameter (spec.id), plain) << "normalised " << juce::String (normalised, 9);
        }
    }
}

TEST_F (ParameterFixture, ValuesThatAreNotFiniteNumbersLeaveEveryParameterAsItWas)
{
    const float notFinite[] { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };

    for (const auto& spec : Parameters::table)
    {
        SCOPED_TRACE (spec.id);
        auto& p = parameter (spec.id);

        // Away from the default first, so that keeping the value cannot pass for a reset.
        p.setValueNotifyingHost (p.getDefaultValue() < 0.5f ? 0.8f : 0.2f);
        ASSERT_NE (processor.readParameter (spec.id), spec.defaultValue);
        const float plainBefore = processor.readParameter (spec.id);
        const float normalisedBefore = p.getValue();

        for (const float value : notFinite)
        {
            p.setValueNotifyingHost (value);
            p.setValue (value);
            EXPECT_EQ (p.getValue(), normalisedBefore) << value;
            EXPECT_EQ (processor.readParameter (spec.id), plainBefore) << value;
            EXPECT_EQ (p.getText (value, 100), p.getCurrentValueAsText()) << value;
        }

        // The saved state holds the value as it was, and a finite value still arrives.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ ((float) xml->getChildByAttribute ("id", spec.id)->getDoubleAttribute ("value"), plainBefore);

        p.setValueNotifyingHost (p.getDefaultValue());
        EXPECT_FLOAT_EQ (processor.readParameter (spec.id), spec.defaultValue);
    }
}
