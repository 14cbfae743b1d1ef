#pragma once

// Sets a parameter of the processor to a plain value (in the units of its range), as a host
// would: through the parameter object, normalised, notifying its listeners.
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

namespace testsupport
{
inline void setPlainValue (KestrovaleAudioProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace testsupport
