// The 54 parameters as a host sees them: order, IDs, names, kinds, ranges, skews, defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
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
};

// The published parameter set, row by row in host order (1-based), written out rather than
// taken from the code. Bounds and defaults are the floats nearest the decimals. For floats,
// centre is the value asked for at mid-travel (1 = linear, the midpoint of the range) and
// skew the factor that follows from it. Bools and choices leave centre and skew at 0; a
// bool's default is 0 or 1, a choice's default is its index.
enum class Kind { floating, boolean, choice };

struct PublishedParameter
{
    int number;
    const char* id;
    const char* name;
    Kind kind;
    float min, max, defaultValue, centre, skew;
    std::vector<const char*> choices {};   // choices only, in index order
};

const PublishedParameter published[] {
    {  1, "x",                "Pan X",                    Kind::floating, -1.0f,    1.0f,     0.0f,     1.0f,     1.0f },
    {  2, "y",                "Depth Y",                  Kind::floating,  0.0f,    1.0f,     0.35f,    1.0f,     1.0f },
    {  3, "z",                "Elevation Air Z",          Kind::floating, -1.0f,    1.0f,     0.0f,     1.0f,     1.0f },
    {  4, "directLevel",      "Direct Level Offset",      Kind::floating, -24.0f,   12.0f,    0.0f,     1.0f,     1.0f },
    {  5, "transients",       "Transient Offset",         Kind::floating, -1.0f,    1.0f,     0.0f,     1.0f,     1.0f },
    {  6, "directHpf",        "Direct HPF",               Kind::floating,  20.0f,   1200.0f,  30.0f,    120.0f,   0.2808425f },
    {  7, "directLpf",        "Direct LPF Offset",        Kind::floating, -0.75f,   0.75f,    0.0f,     1.0f,     1.0f },
    {  8, "saturation",       "Saturation",               Kind::floating,  0.0f,    1.0f,     0.0f,     1.0f,     1.0f },
    {  9, "earlyLevel",       "Early Level Offset",       Kind::floating, -18.0f,   12.0f,    0.0f,     1.0f,     1.0f },
    { 10, "earlyPredelay",    "Early Pre-delay Offset",   Kind::floating, -20.0f,   80.0f,    0.0f,     1.0f,     1.0f },
    { 11, "earlySize",        "Early Size",               Kind::floating,  0.2f,    2.0f,     1.0f,     1.0f,     1.0000001f },
    { 12, "earlyWidth",       "Early Width",              Kind::floating,  0.0f,    2.0f,     1.0f,     1.0f,     1.0f },
    { 13, "earlySkew",        "Early Skew Offset",        Kind::floating, -1.0f,    1.0f,     0.0f,     1.0f,     1.0f },
    { 14, "erPattern",        "Early Reflection Pattern", Kind::choice,    0.0f,    3.0f,     1.0f,     0.0f,     0.0f,
          { "STUDIO", "ROOM", "HALL", "CHAMBER" } },
    { 15, "tailLevel",        "Tail Level Offset",        Kind::floating, -24.0f,   12.0f,    0.0f,     1.0f,     1.0f },
    { 16, "decay",            "Decay",                    Kind::floating,  0.15f,   8.0f,     2.0f,     2.0f,     0.4795778f },
    { 17, "tailWidth",        "Tail Width",               Kind::floating,  0.0f,    2.0f,     1.0f,     1.0f,     1.0f },
    { 18, "diffusion",        "Diffusion",                Kind::floating,  0.0f,    1.0f,     0.75f,    1.0f,     1.0f },
    { 19, "density",          "Density",                  Kind::floating,  0.0f,    1.0f,     0.75f,    1.0f,     1.0f },
    { 20, "preDelayLink",     "Tail Pre-delay Link",      Kind::boolean,   0.0f,    1.0f,     1.0f,     0.0f,     0.0f },
    { 21, "air",              "Air Offset",               Kind::floating, -12.0f,   12.0f,    0.0f,     1.0f,     1.0f },
    { 22, "tilt",             "Tilt",                     Kind::floating, -6.0f,    6.0f,     0.0f,     1.0f,     1.0f },
    { 23, "spectralHpf",      "Spectral HPF",             Kind::floating,  20.0f,   1000.0f,  30.0f,    100.0f,   0.2766474f },
    { 24, "spectralLpf",      "Spectral LPF",             Kind::floating,  2000.0f, 22000.0f, 20000.0f, 10000.0f, 0.7564708f },
    { 25, "modRate",          "Mod Time",                 Kind::floating,  0.02f,   5.0f,     0.25f,    0.5f,     0.2962928f },
    { 26, "modAmount",        "Mod Amount",               Kind::floating,  0.0f,    1.0f,     0.08f,    1.0f,     1.0f },
    { 27, "random",           "Analog Random",            Kind::floating,  0.0f,    1.0f,     0.5f,     1.0f,     1.0f },
    { 28, "modTarget",        "Modulation Target",        Kind::choice,    0.0f,    4.0f,     0.0f,     0.0f,     0.0f,
          { "NONE", "PAN", "LEVEL", "ER", "TAIL" } },
    { 29, "timeOffset",       "LR Time Offset",           Kind::floating, -1.0f,    1.0f,     0.0f,     1.0f,     1.0f },
    { 30, "phaseOffset",      "Phase Rotation",           Kind::floating, -90.0f,   90.0f,    0.0f,     1.0f,     1.0f },
    { 31, "mono",             "Mono Check",               Kind::boolean,   0.0f,    1.0f,     0.0f,     0.0f,     0.0f },
    { 32, "depthToReverb",    "Depth to Reverb",          Kind::floating,  0.0f,    1.0f,     0.7f,     1.0f,     1.0f },
    { 33, "depthToLpf",       "Depth to LPF",             Kind::floating,  0.0f,    1.0f,     0.8f,     1.0f,     1.0f },
    { 34, "depthToLevel",     "Depth to Level",           Kind::floating,  0.0f,    1.0f,     0.8f,     1.0f,     1.0f },
    { 35, "sensitivity",      "Dynamics Sensitivity",     Kind::floating,  0.0f,    1.0f,     0.5f,     1.0f,     1.0f },
    { 36, "release",          "Dynamics Release",         Kind::floating,  20.0f,   2000.0f,  300.0f,   300.0f,   0.3543584f },
    { 37, "roomSize",         "Global Size",              Kind::floating,  0.0f,    1.0f,     0.65f,    1.0f,     1.0f },
    { 38, "character",        "Character",                Kind::floating,  0.0f,    1.0f,     0.5f,     1.0f,     1.0f },
    { 39, "spaceType",        "Space Type",               Kind::choice,    0.0f,    4.0f,     3.0f,     0.0f,     0.0f,
          { "STUDIO", "ROOM", "CHAMBER", "HALL", "PLATE" } },
    { 40, "globalPredelay",   "Global Pre-delay",         Kind::floating,  0.0f,    150.0f,   20.0f,    1.0f,     1.0f },
    { 41, "globalDecay",      "Global Decay",             Kind::floating,  0.15f,   8.0f,     2.2f,     2.0f,     0.4795778f },
    { 42, "guardSensitivity", "Guard Detect",             Kind::floating,  0.0f,    1.0f,     0.6f,     1.0f,     1.0f },
    { 43, "guardLow",         "Guard Range Low",          Kind::floating,  20.0f,   1000.0f,  80.0f,    120.0f,   0.3036946f },
    { 44, "guardHigh",        "Guard Range High",         Kind::floating,  2000.0f, 22000.0f, 16000.0f, 10000.0f, 0.7564708f },
    { 45, "guardCorrection",  "Guard Correction",         Kind::floating,  0.0f,    1.0f,     0.7f,     1.0f,     1.0f },
    { 46, "maxRotation",      "Maximum Rotation",         Kind::floating,  0.0f,    90.0f,    60.0f,    1.0f,     1.0f },
    { 47, "guardSpeed",       "Guard Speed",              Kind::floating,  0.0f,    1.0f,     0.4f,     1.0f,     1.0f },
    { 48, "monoPriority",     "Mono Priority",            Kind::floating,  0.0f,    1.0f,     0.6f,     1.0f,     1.0f },
    { 49, "protectLows",      "Protect Lows",             Kind::boolean,   0.0f,    1.0f,     1.0f,     0.0f,     0.0f },
    { 50, "guardAuto",        "Guard Auto",               Kind::boolean,   0.0f,    1.0f,     1.0f,     0.0f,     0.0f },
    { 51, "guardFreeze",      "Guard Freeze",             Kind::boolean,   0.0f,    1.0f,     0.0f,     0.0f,     0.0f },
    { 52, "bypass",           "Bypass",                   Kind::boolean,   0.0f,    1.0f,     0.0f,     0.0f,     0.0f },
    { 53, "mix",              "Mix",                      Kind::floating,  0.0f,    1.0f,     1.0f,     1.0f,     1.0f },
    { 54, "output",           "Output",                   Kind::floating, -24.0f,   12.0f,    0.0f,     1.0f,     1.0f },
};

// The skews are published to seven decimals, and the factors built lie within 1e-7 of them;
// that is still less than the one ulp that sets earlySize's 1.0000001 apart from 1.
constexpr double skewTolerance = 1.0e-7;
} // namespace

TEST_F (ParameterFixture, EveryParameterIsAsPublished)
{
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), (int) std::size (published));

    for (const auto& row : published)
    {
        SCOPED_TRACE (row.id);
        ASSERT_GE (row.number, 1);
        auto* p = dynamic_cast<FiniteParameter*> (params[row.number - 1]);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getVersionHint(), 1);

        // Default attributes: no unit label, generic category, automatable, plain orientation.
        EXPECT_TRUE (p->getLabel().isEmpty());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isOrientationInverted());

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, row.min);
        EXPECT_EQ (range.end, row.max);

        // The value the signal chain reads from a fresh processor.
        EXPECT_FLOAT_EQ (processor.readParameter (row.id), row.defaultValue);

        switch (row.kind)
        {
            case Kind::floating:
            {
                auto* f = dynamic_cast<const juce::AudioParameterFloat*> (&p->getWrapped());
                ASSERT_NE (f, nullptr);
                // The plain value the range's mapping reaches nearest the published default
                // (a skewed mapping in float reaches some decimals only to within a step).
                EXPECT_FLOAT_EQ (f->get(), row.defaultValue);
                EXPECT_EQ (range.interval, 0.0f);
                EXPECT_FALSE (range.symmetricSkew);
                EXPECT_NEAR (range.skew, row.skew, skewTolerance);

                // Normalised 0.5 is the centre value; a centre of 1 asks for the midpoint.
                const float centre = row.centre == 1.0f ? (row.min + row.max) * 0.5f : row.centre;
                EXPECT_NEAR (range.convertFrom0to1 (0.5f), centre, std::abs (centre) * 1.0e-5f + 1.0e-6f);

                // The normalised default leads back to the default.
                EXPECT_NEAR (range.convertFrom0to1 (p->getDefaultValue()), row.defaultValue,
                             std::abs (row.defaultValue) * 1.0e-5f + 1.0e-6f);
                break;
            }

            case Kind::boolean:
            {
                auto* b = dynamic_cast<const juce::AudioParameterBool*> (&p->getWrapped());
                ASSERT_NE (b, nullptr);
                EXPECT_EQ (b->get(), row.defaultValue == 1.0f);
                EXPECT_EQ (p->getDefaultValue(), row.defaultValue);
                break;
            }

            case Kind::choice:
            {
                auto* c = dynamic_cast<const juce::AudioParameterChoice*> (&p->getWrapped());
                ASSERT_NE (c, nullptr);
                EXPECT_EQ (c->choices, juce::StringArray (row.choices.data(), (int) row.choices.size()));
                EXPECT_EQ (c->getIndex(), (int) row.defaultValue);
                EXPECT_EQ (p->getCurrentValueAsText(), row.choices[(size_t) row.defaultValue]);
                break;
            }
        }
    }
}

TEST_F (ParameterFixture, ChoiceValuesReadBackAsIndices)
{
    // A stored 3.0 reads back as index 3 of each list, and the two lists differ there.
    for (auto* id : { "spaceType", "erPattern" })
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (3.0f));

    EXPECT_EQ (juce::roundToInt (processor.readParameter ("spaceType")), 3);
    EXPECT_EQ (juce::roundToInt (processor.readParameter ("erPattern")), 3);
    EXPECT_EQ (parameter ("spaceType").getCurrentValueAsText(), "HALL");
    EXPECT_EQ (parameter ("erPattern").getCurrentValueAsText(), "CHAMBER");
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
