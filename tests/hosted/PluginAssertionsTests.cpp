// An assertion inside the loaded plug-in fails the test during which it fires, unless the
// test allows it (PluginAssertions.cpp). The plug-in's own JUCE asserts when a host's NaN
// reaches the open editor's attachments; the failures that gives are caught here, rather
// than failing this test.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "PluginAssertions.h"
#include "ValidationSupport.h"
#include "support/TestSupport.h"

TEST (HostedPlugin, AssertionsInsideThePluginFailTheTestUnlessAllowed)
{
   #if ! (JUCE_LOG_ASSERTIONS || JUCE_DEBUG)
    GTEST_SKIP() << "built without assertion logging: the plug-in's assertions go nowhere";
   #endif

    auto plugin = validation::createPrepared (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    validation::EditorWindow window (*plugin);
    ASSERT_NE (window.get(), nullptr);
    auto* parameter = plugin->getParameters()[0];

    const auto failuresFromNaN = [parameter]
    {
        testing::TestPartResultArray failures;

        {
            testing::ScopedFakeTestPartResultReporter reporter (
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
            parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        }

        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        std::vector<std::string> messages;

        for (int i = 0; i < failures.size(); ++i)
            messages.emplace_back (failures.GetTestPartResult (i).message());

        return messages;
    };

    {
        testsupport::ScopedAllowAssertions attachmentsSeeTheNaN;
        const auto allowed = failuresFromNaN();
        EXPECT_TRUE (allowed.empty()) << allowed.front();
    }

    // The NaN reaches the attachments once or twice, depending on whether their update
    // arrives within the call: each assertion it gives is one failure, and nothing else is.
    const auto failures = failuresFromNaN();
    ASSERT_FALSE (failures.empty());
    const auto expectedStart = std::string (hosted::pluginAssertionFailure) + testsupport::assertionLineStart;

    for (const auto& failure : failures)
        EXPECT_NE (failure.find (expectedStart), std::string::npos) << failure;
}
