// The loaded plug-in carries its own JUCE, whose assertions never reach this program's
// logger (support/TestMain.cpp). Built with assertion logging and given no logger of its
// own, that JUCE writes each assertion to std::cerr as one line, "JUCE Assertion failure in
// <file>:<line>". Both copies share the one C++ runtime and so the one std::cerr: this watches
// the text going through it, hands every character on to the real stream at once, and fails
// the running test on each assertion line written while no ScopedAllowAssertions is alive.
//
// A line is judged on the thread that wrote it, the moment it ends, so an assertion from the
// audio or the message thread during an allowed call is allowed, as in-process. Lines from
// several threads are put together apart. Sanitizer reports are written to stderr directly,
// not through std::cerr, and are shown as ever.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <utility>

#include "PluginAssertions.h"
#include "support/TestSupport.h"

namespace hosted
{
namespace
{
class AssertionWatch final : public std::streambuf
{
public:
    explicit AssertionWatch (std::streambuf& realStream) : target (realStream) {}

protected:
    int_type overflow (int_type c) override
    {
        if (traits_type::eq_int_type (c, traits_type::eof()))
            return traits_type::not_eof (c);

        const auto character = traits_type::to_char_type (c);
        return xsputn (&character, 1) == 1 ? c : traits_type::eof();
    }

    std::streamsize xsputn (const char* text, std::streamsize count) override
    {
        const auto written = target.sputn (text, count);

        for (std::streamsize i = 0; i < count; ++i)
            watch (text[i]);

        return written;
    }

    int sync() override { return target.pubsync(); }

private:
    static void watch (char character)
    {
        // Enough of a line to name the file and line that asserted.
        constexpr std::string::size_type kept = 512;
        thread_local std::string line;

        if (character != '\n')
        {
            if (line.size() < kept)
                line += character;

            return;
        }

        // Taken out before it is judged: what reporting a failure writes is a line of its own.
        const auto ended = std::exchange (line, {});

        if (ended.rfind (testsupport::assertionLineStart, 0) == 0 && ! testsupport::assertionsAllowed())
            ADD_FAILURE() << pluginAssertionFailure << ended;
    }

    std::streambuf& target;
};

class PluginAssertionWatch final : public testing::Environment
{
public:
    void SetUp() override
    {
        realStream = std::cerr.rdbuf();
        watch = std::make_unique<AssertionWatch> (*realStream);
        std::cerr.rdbuf (watch.get());
    }

    void TearDown() override { std::cerr.rdbuf (realStream); }

private:
    std::streambuf* realStream = nullptr;
    std::unique_ptr<AssertionWatch> watch;
};

[[maybe_unused]] const auto* const registered = testing::AddGlobalTestEnvironment (new PluginAssertionWatch);
} // namespace
} // namespace hosted
