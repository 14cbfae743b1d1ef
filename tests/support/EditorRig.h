/*
 * Records, in order, each gesture begin, value change and gesture end that the processor reports
 * to its listeners, keyed by parameter ID, so a test can compare the sequence a host would see.
 * EditorRig is a fixture that builds a processor, then an editor on it. It offers plain-value
 * parameter access, a click that delivers the button's queued notification before returning, and a
 * synthetic pointer event for calling mouse handlers directly.
 */
#pragma once

#include <gtest/gtest.h>

#include "support/EditorProbe.h"
#include "support/ParameterSetting.h"
#include "support/MessagePump.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

namespace testsupport
{
// What a host sees of parameter changes: every gesture start, value change and gesture
// end, in order, by parameter ID.
struct ParameterEventRecorder : juce::AudioProcessorListener
{
    // The order must match the kinds array in operator<<, which indexes by this enum's value:
    // begin 0, change 1, end 2.
    enum class Kind { begin, change, end };

    struct Event
    {
        Kind kind;
        juce::String paramId;

        // Only the kind and the ID are compared, so two change events for one parameter are equal
        // whatever the values.
        bool operator== (const Event& other) const { return kind == other.kind && paramId == other.paramId; }
    };

    // The recorder registers itself on construction and unregisters on destruction, so it must not
    // outlive the processor.
    explicit ParameterEventRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ParameterEventRecorder() override { processor.removeListener (this); }

    int count (Kind kind) const
    {
        // For example, events begin, change, change, end give count (Kind::change) == 2.
        return (int) std::count_if (events.begin(), events.end(), [kind] (const Event& e) { return e.kind == kind; });
    }

    // The new value is dropped; only the fact and order of the change are kept.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add (Kind::change, index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add (Kind::begin, index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add (Kind::end, index); }

    std::vector<Event> events;

private:
    void add (Kind kind, int index)
    {
        // A parameter that is not a RangedAudioParameter has no ID to report and is recorded with
        // an empty string.
        const auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        events.push_back ({ kind, parameter != nullptr ? parameter->getParameterID() : juce::String() });
    }

    juce::AudioProcessor& processor;
};

inline std::ostream& operator<< (std::ostream& os, const ParameterEventRecorder::Event& e)
{
    const char* kinds[] { "begin", "change", "end" };
    return os << kinds[(int) e.kind] << " " << e.paramId;
}

// A real editor on a real processor, with plain-value access to the parameters.
struct EditorRig : ::testing::Test
{
    using Probe = KestrovaleEditorProbe;

    // Members are declared processor first, so the processor is constructed before the editor and
    // destroyed after it.
    KestrovaleAudioProcessor processor;
    // Held in a unique_ptr so a test can reset it and destroy the editor while the processor lives
    // on.
    std::unique_ptr<KestrovaleAudioProcessorEditor> editor = std::make_unique<KestrovaleAudioProcessorEditor> (processor);

    // Reads the raw apvts value, which is the plain (denormalised) value.
    float value (const char* id) const { return processor.apvts.getRawParameterValue (id)->load(); }

    void setPlain (const char* id, float plain) { testsupport::setPlainValue (processor, id, plain); }

    // A user's click: the button reports it through the message queue.
    static void click (juce::Button& button)
    {
        // Delivery goes through the message queue, so without this dispatch the button's listeners
        // would not yet have run when click returns.
        button.triggerClick();
        dispatchPendingMessages();
    }

    // A pointer event on the editor at `position` (editor pixels) of a press made at
    // `downPosition`.
    static juce::MouseEvent mouseEventAt (KestrovaleAudioProcessorEditor& editor, juce::Point<float> position,
                                          juce::Point<float> downPosition)
    {
        // Both the event time and the press time are this moment, and the click count is 1. The
        // drag flag is set only when position differs from downPosition, so equal points give a
        // press with no drag.
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &editor, &editor, now,
                 downPosition, now, 1, position != downPosition };
    }
};
} // namespace testsupport
