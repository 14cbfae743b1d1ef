#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// The range of a float parameter, made so that a plain value which has been through the
// parameter once comes back unchanged from every later round trip (plain -> normalised ->
// plain).
//
// JUCE computes both directions of a range in float, and its way back to the normalised
// value does not always land on one that maps to the same plain value: earlySize's 1.0
// comes back as 1.00000012, that as 1.00000024, and so on. Every component that passes a
// value through its parameter (the state tree and its undo history, the slider
// attachments, a state load) would then see a step nobody made.
//
// This range keeps JUCE's mapping from normalised to plain, bit for bit (a host's
// normalised values give exactly the plain values of that mapping). Only the way back
// changes: it starts from JUCE's normalised value and walks float steps towards the plain
// value until it finds one that maps exactly onto it, or, where the mapping jumps past it,
// stops at the neighbour whose plain value lies nearest. So every plain value the mapping
// can make is reached exactly, and any other comes back as the nearest one it can make.
namespace StableRange
{
// Walking further than this means the mapping is not monotonic there; the search then
// settles for the nearest value seen. No range of the parameter table walks more than a few.
constexpr int maxSteps = 64;

// The range of `mapping` (a continuous JUCE range with its start, end and skew) with the
// stable way back.
inline juce::NormalisableRange<float> make (const juce::NormalisableRange<float>& mapping)
{
    const auto toPlain = [mapping] (float normalised)
    {
        return mapping.snapToLegalValue (mapping.convertFrom0to1 (normalised));
    };

    const auto from0to1 = [toPlain] (float, float, float normalised) { return toPlain (normalised); };

    const auto to0to1 = [mapping, toPlain] (float, float, float plainValue)
    {
        if (std::isnan (plainValue))
            return plainValue; // no number has a normalised form; the parameter ignores it

        const float plain = mapping.snapToLegalValue (plainValue);
        float normalised = mapping.convertTo0to1 (plain);
        float reached = toPlain (normalised);

        if (reached == plain)
            return normalised;

        const bool upwards = reached < plain;

        for (int step = 0; step < maxSteps; ++step)
        {
            const float next = std::nextafter (normalised, upwards ? 2.0f : -1.0f);

            if (next < 0.0f || next > 1.0f)
                break;

            const float nextReached = toPlain (next);

            if (nextReached == plain)
                return next;

            if (upwards ? nextReached > plain : nextReached < plain)
                return std::abs (nextReached - plain) < std::abs (reached - plain) ? next : normalised;

            normalised = next;
            reached = nextReached;
        }

        return normalised;
    };

    juce::NormalisableRange<float> range (mapping.start, mapping.end, from0to1, to0to1);
    range.skew = mapping.skew; // what the range reports; the conversions above apply it
    return range;
}
} // namespace StableRange
