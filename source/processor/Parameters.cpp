/*
 * Holds the parameter table and turns it into the host's parameters. The helpers flt, bln and chc
 * fill one Spec per row, storing booleans as 0 or 1 and choices as an index from 0 to n-1 in the
 * same float fields. find looks a row up by its ID. createParameterLayout walks the table in
 * order, builds a JUCE parameter of the row's kind with a version-1 ID, and wraps each one in
 * FiniteParameter, so the table's row order is the host's parameter order.
 */
#include "Parameters.h"
#include "FiniteParameter.h"
#include "PluginProcessor.h"
#include "StableRange.h"

#include <cstring>

namespace Parameters
{
// The position of each text is its choice index, which is what the table's defaults and the stored
// choice values refer to.
const char* const erPatternChoices[4] { "STUDIO", "ROOM", "HALL", "CHAMBER" };
const char* const modTargetChoices[5] { "NONE", "PAN", "LEVEL", "ER", "TAIL" };
const char* const spaceTypeChoices[5] { "STUDIO", "ROOM", "CHAMBER", "HALL", "PLATE" };

namespace
{
// A centre of 1 marks the row as linear; makeFloatParameter replaces it with the midpoint of the
// range.
constexpr Spec flt (const char* id, const char* name, float min, float max, float def, float centre)
{
    return { id, name, Kind::floating, min, max, def, centre, nullptr, 0 };
}

// The range is fixed at 0..1 and the default is stored as 1 or 0; centre is never read for this
// kind.
constexpr Spec bln (const char* id, const char* name, bool def)
{
    return { id, name, Kind::boolean, 0.0f, 1.0f, def ? 1.0f : 0.0f, 1.0f, nullptr, 0 };
}

// n comes from the array itself, so max is the last index and numChoices always matches the texts;
// for example spaceType's default of 3 picks HALL.
template <size_t n>
constexpr Spec chc (const char* id, const char* name, const char* const (&texts)[n], int def)
{
    return { id, name, Kind::choice, 0.0f, (float) (n - 1), (float) def, 1.0f, texts, (int) n };
}
} // namespace

// Rows in host order; the editor and the tests read IDs, ranges and defaults from here too.
const Spec table[count] {
    flt ("x",                "Pan X",                    -1.0f,    1.0f,     0.0f,     1.0f),
    flt ("y",                "Depth Y",                   0.0f,    1.0f,     0.35f,    1.0f),
    flt ("z",                "Elevation Air Z",          -1.0f,    1.0f,     0.0f,     1.0f),
    flt ("directLevel",      "Direct Level Offset",     -24.0f,   12.0f,     0.0f,     1.0f),
    flt ("transients",       "Transient Offset",         -1.0f,    1.0f,     0.0f,     1.0f),
    flt ("directHpf",        "Direct HPF",               20.0f, 1200.0f,    30.0f,   120.0f),
    flt ("directLpf",        "Direct LPF Offset",        -0.75f,   0.75f,    0.0f,     1.0f),
    flt ("saturation",       "Saturation",                0.0f,    1.0f,     0.0f,     1.0f),
    flt ("earlyLevel",       "Early Level Offset",      -18.0f,   12.0f,     0.0f,     1.0f),
    flt ("earlyPredelay",    "Early Pre-delay Offset",  -20.0f,   80.0f,     0.0f,     1.0f),
    flt ("earlySize",        "Early Size",                0.2f,    2.0f,     1.0f,     1.0f),
    flt ("earlyWidth",       "Early Width",               0.0f,    2.0f,     1.0f,     1.0f),
    flt ("earlySkew",        "Early Skew Offset",        -1.0f,    1.0f,     0.0f,     1.0f),
    chc ("erPattern",        "Early Reflection Pattern", erPatternChoices, 1),
    flt ("tailLevel",        "Tail Level Offset",       -24.0f,   12.0f,     0.0f,     1.0f),
    flt ("decay",            "Decay",                     0.15f,   8.0f,     2.0f,     2.0f),
    flt ("tailWidth",        "Tail Width",                0.0f,    2.0f,     1.0f,     1.0f),
    flt ("diffusion",        "Diffusion",                 0.0f,    1.0f,     0.75f,    1.0f),
    flt ("density",          "Density",                   0.0f,    1.0f,     0.75f,    1.0f),
    bln ("preDelayLink",     "Tail Pre-delay Link",       true),
    flt ("air",              "Air Offset",              -12.0f,   12.0f,     0.0f,     1.0f),
    flt ("tilt",             "Tilt",                     -6.0f,    6.0f,     0.0f,     1.0f),
    flt ("spectralHpf",      "Spectral HPF",             20.0f, 1000.0f,    30.0f,   100.0f),
    flt ("spectralLpf",      "Spectral LPF",           2000.0f, 22000.0f, 20000.0f, 10000.0f),
    flt ("modRate",          "Mod Time",                  0.02f,   5.0f,     0.25f,    0.5f),
    flt ("modAmount",        "Mod Amount",                0.0f,    1.0f,     0.08f,    1.0f),
    flt ("random",           "Analog Random",             0.0f,    1.0f,     0.5f,     1.0f),
    chc ("modTarget",        "Modulation Target",        modTargetChoices, 0),
    flt ("timeOffset",       "LR Time Offset",           -1.0f,    1.0f,     0.0f,     1.0f),
    flt ("phaseOffset",      "Phase Rotation",          -90.0f,   90.0f,     0.0f,     1.0f),
    bln ("mono",             "Mono Check",                false),
    flt ("depthToReverb",    "Depth to Reverb",           0.0f,    1.0f,     0.7f,     1.0f),
    flt ("depthToLpf",       "Depth to LPF",              0.0f,    1.0f,     0.8f,     1.0f),
    flt ("depthToLevel",     "Depth to Level",            0.0f,    1.0f,     0.8f,     1.0f),
    flt ("sensitivity",      "Dynamics Sensitivity",      0.0f,    1.0f,     0.5f,     1.0f),
    flt ("release",          "Dynamics Release",         20.0f, 2000.0f,   300.0f,   300.0f),
    flt ("roomSize",         "Global Size",               0.0f,    1.0f,     0.65f,    1.0f),
    flt ("character",        "Character",                 0.0f,    1.0f,     0.5f,     1.0f),
    chc ("spaceType",        "Space Type",               spaceTypeChoices, 3),
    flt ("globalPredelay",   "Global Pre-delay",          0.0f,  150.0f,    20.0f,     1.0f),
    flt ("globalDecay",      "Global Decay",              0.15f,   8.0f,     2.2f,     2.0f),
    flt ("guardSensitivity", "Guard Detect",              0.0f,    1.0f,     0.6f,     1.0f),
    flt ("guardLow",         "Guard Range Low",          20.0f, 1000.0f,    80.0f,   120.0f),
    flt ("guardHigh",        "Guard Range High",       2000.0f, 22000.0f, 16000.0f, 10000.0f),
    flt ("guardCorrection",  "Guard Correction",          0.0f,    1.0f,     0.7f,     1.0f),
    flt ("maxRotation",      "Maximum Rotation",          0.0f,   90.0f,    60.0f,     1.0f),
    flt ("guardSpeed",       "Guard Speed",               0.0f,    1.0f,     0.4f,     1.0f),
    flt ("monoPriority",     "Mono Priority",             0.0f,    1.0f,     0.6f,     1.0f),
    bln ("protectLows",      "Protect Lows",              true),
    bln ("guardAuto",        "Guard Auto",                true),
    bln ("guardFreeze",      "Guard Freeze",              false),
    bln ("bypass",           "Bypass",                    false),
    flt ("mix",              "Mix",                       0.0f,    1.0f,     1.0f,     1.0f),
    flt ("output",           "Output",                  -24.0f,   12.0f,     0.0f,     1.0f),
};

// A linear scan with strcmp: the first row with that ID wins, and an unknown ID gives nullptr. id
// must point to a valid string.
const Spec* find (const char* id)
{
    for (const auto& spec : table)
        if (std::strcmp (spec.id, id) == 0)
            return &spec;

    return nullptr;
}

namespace
{
// Skew that puts `centre` at the middle of the travel; a centre of exactly 1 means linear.
// The range returns every plain value it makes unchanged from a round trip (StableRange.h).
std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const char* id, const char* name,
                                                               float min, float max, float defaultValue,
                                                               float centre)
{
    // The centre must lie strictly between min and max; at either end the logarithm below is zero
    // or undefined.
    float c = centre;

    // At the midpoint the proportion is 0.5, so the skew works out to exactly 1: a linear mapping.
    if (c == 1.0f)
        c = (min + max) * 0.5f;

    // NormalisableRange normalises a value as its proportion of the range raised to the skew, so
    // this skew sends the centre to 0.5. For directHpf, with range 20..1200 and centre 120, the
    // proportion is 100/1180 ≈ 0.0847 and the skew ≈ 0.281. For decay, with range 0.15..8 and
    // centre 2, the proportion is ≈ 0.236 and the skew ≈ 0.48.
    const float skew = std::log (0.5f) / std::log ((c - min) / (max - min));
    // An interval of 0 leaves the value continuous, with no snapping to steps.
    const juce::NormalisableRange<float> mapping (min, max, 0.0f, skew);

    // The default as the mapping has always given it back through its normalised form, the
    // value a fresh parameter starts at (earlySize's 1.0 is 1.00000012). The stable range
    // returns it unchanged, so a reset to the default lands there again.
    const float startValue = mapping.convertFrom0to1 (mapping.convertTo0to1 (defaultValue));

    // The version-1 ID and the range from StableRange::make fix what hosts store for this
    // parameter.
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                        StableRange::make (mapping), startValue);
}

std::unique_ptr<juce::AudioParameterBool> makeBoolParameter (const char* id, const char* name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue);
}

// The texts are copied in table order, so choice index i shows texts[i].
std::unique_ptr<juce::AudioParameterChoice> makeChoiceParameter (const char* id, const char* name,
                                                                 const char* const* texts, int numTexts,
                                                                 int defaultIndex)
{
    juce::StringArray choices;

    for (int i = 0; i < numTexts; ++i)
        choices.add (texts[i]);

    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex);
}
} // namespace
} // namespace Parameters

// Static, so the constructor can call it while it initialises apvts.
juce::AudioProcessorValueTreeState::ParameterLayout KestrovaleAudioProcessor::createParameterLayout()
{
    using namespace Parameters;
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    const auto make = [] (const Spec& spec) -> std::unique_ptr<juce::RangedAudioParameter>
    {
        switch (spec.kind)
        {
            case Kind::floating:
                return makeFloatParameter (spec.id, spec.name, spec.min, spec.max, spec.defaultValue, spec.centre);

            case Kind::boolean:
                // The stored 1 or 0 is turned back into the boolean default.
                return makeBoolParameter (spec.id, spec.name, spec.defaultValue > 0.5f);

            case Kind::choice:
                // The default index was stored as a float; the cast recovers it exactly for small
                // whole numbers.
                return makeChoiceParameter (spec.id, spec.name, spec.choices, spec.numChoices, (int) spec.defaultValue);
        }

        // Reached only if kind holds none of the three enumerators.
        return {};
    };

    // Every parameter behind the door that keeps out values that are not finite numbers.
    for (const auto& spec : table)
        parameters.push_back (std::make_unique<FiniteParameter> (make (spec)));

    // The layout takes the pointers over in table order, which becomes the order the host sees.
    return { parameters.begin(), parameters.end() };
}
