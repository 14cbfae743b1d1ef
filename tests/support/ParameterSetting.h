#pragma once

// Sets a parameter of the processor to a plain value (in the units of its range), as a host
// would: through the parameter object, normalised, notifying its listeners; reads all of
// them back; and takes the values over into the state tree as apvts's timer does.
#include <gtest/gtest.h>

#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <vector>

namespace testsupport
{
inline void setPlainValue (KestrovaleAudioProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Every parameter's plain value, in host order.
inline std::vector<float> allPlainValues (const KestrovaleAudioProcessor& p)
{
    std::vector<float> values;

    for (const auto& spec : Parameters::table)
        values.push_back (p.readParameter (spec.id));

    return values;
}

// Equal to the last bit; otherwise the first parameter that differs.
inline testing::AssertionResult sameValues (const std::vector<float>& actual, const std::vector<float>& expected)
{
    for (size_t i = 0; i < std::min (actual.size(), expected.size()); ++i)
        if (actual[i] != expected[i])
            return testing::AssertionFailure() << Parameters::table[i].id << " is " << juce::String (actual[i], 9)
                                               << ", not " << juce::String (expected[i], 9);

    if (actual.size() != expected.size())
        return testing::AssertionFailure() << actual.size() << " values, not " << expected.size();

    return testing::AssertionSuccess();
}

// The work of apvts's timer, done now: it writes every value changed since its last run
// into the state tree, through the undo manager, as it does on the message thread several
// times a second. (apvts is a timer privately; a C-style cast reaches the base.)
inline void runStateTimer (KestrovaleAudioProcessor& p)
{
    auto& timer = (juce::Timer&) p.apvts;
    timer.timerCallback();
}
} // namespace testsupport
