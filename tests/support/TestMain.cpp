// Shared main of the test programs: JUCE's message manager for the whole run, and a
// logger that turns every JUCE assertion into a test failure.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

#include "TestSupport.h"

namespace testsupport
{
namespace
{
std::atomic<int> allowDepth { 0 };

class AssertionLogger final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith (assertionLineStart) && ! assertionsAllowed())
            ADD_FAILURE() << message;
    }
};
} // namespace

ScopedAllowAssertions::ScopedAllowAssertions() { ++allowDepth; }
ScopedAllowAssertions::~ScopedAllowAssertions() { --allowDepth; }
bool assertionsAllowed() { return allowDepth.load() > 0; }
} // namespace testsupport

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    testsupport::AssertionLogger logger;
    juce::Logger::setCurrentLogger (&logger);

    const int result = RUN_ALL_TESTS();

    // Under a clock running many times faster (tests/clock/clock-speed-test.sh), JUCE's
    // shutdown gives each of its threads a timeout in that clock, a few real milliseconds,
    // which a busy machine does not always meet; JUCE then kills the thread and the process
    // aborts after every test has run. The results are in by then: such a run ends here.
    if (std::getenv ("FAKETIME") != nullptr)
    {
        std::fflush (nullptr);
        std::_Exit (result);
    }

    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
