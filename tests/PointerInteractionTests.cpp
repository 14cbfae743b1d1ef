// Pressing and dragging in the position views and the density strip, parameter changes
// from code as host gestures, and the About box on the title plate.
#include <gtest/gtest.h>

#include "support/EditorRig.h"

namespace
{
using testsupport::ParameterEventRecorder;
using Kind = ParameterEventRecorder::Kind;

constexpr float tolerance = 1.0e-4f;

// The About box is a real top-level window. On a bare virtual display (no window manager)
// X rejects some of the window-manager properties JUCE sets; an application built with
// JUCE ignores such errors, and so does a plug-in host, but this test program would be
// ended by Xlib's default handler. Install the same ignoring handler once, on the library
// JUCE itself has loaded.
void ignoreXErrorsLikeAnApplication()
{
    static juce::DynamicLibrary x11;

    if (x11.getNativeHandle() != nullptr || ! x11.open ("libX11.so.6"))
        return;

    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto setErrorHandler = reinterpret_cast<SetErrorHandler> (x11.getFunction ("XSetErrorHandler")))
        setErrorHandler ([] (void*, void*) { return 0; });
}

struct PointerTest : testsupport::EditorRig
{
    juce::MouseEvent eventAt (juce::Point<float> position, juce::Point<float> downPosition) const
    {
        return mouseEventAt (*editor, position, downPosition);
    }

    void press (juce::Point<float> p)                     { editor->mouseDown (eventAt (p, p)); }
    void drag (juce::Point<float> from, juce::Point<float> to) { editor->mouseDrag (eventAt (to, from)); }
    void release (juce::Point<float> from, juce::Point<float> to) { editor->mouseUp (eventAt (to, from)); }

    // Sentinel values that no press in these tests produces, so any change shows.
    void setSentinels()
    {
        setPlain ("x", 0.123f);
        setPlain ("y", 0.456f);
        setPlain ("z", -0.789f);
        setPlain ("density", 0.321f);
    }

    void expectSentinels()
    {
        EXPECT_NEAR (value ("x"), 0.123f, tolerance);
        EXPECT_NEAR (value ("y"), 0.456f, tolerance);
        EXPECT_NEAR (value ("z"), -0.789f, tolerance);
        EXPECT_NEAR (value ("density"), 0.321f, tolerance);
    }

    static std::vector<juce::AlertWindow*> openAlertWindows()
    {
        std::vector<juce::AlertWindow*> found;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                if (alert->isVisible())
                    found.push_back (alert);

        return found;
    }

    void TearDown() override
    {
        for (auto* alert : openAlertWindows())
            alert->exitModalState (0);

        testsupport::dispatchPendingMessages();
    }
};

// One press: the parameters it must set and their values (NAN: must stay as it was).
struct DragCase
{
    const char* what;
    int width, height;
    float px, py;
    float x, y, z, density;
};

void runDragCases (PointerTest& t, std::initializer_list<DragCase> cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (c.width) + " x " + juce::String (c.height)
                      + ", pointer " + juce::String (c.px) + ", " + juce::String (c.py));
        t.editor->setSize (c.width, c.height);
        t.setSentinels();
        t.press ({ c.px, c.py });

        const std::pair<const char*, float> expected[] { { "x", c.x }, { "y", c.y }, { "z", c.z }, { "density", c.density } };
        const float sentinels[] { 0.123f, 0.456f, -0.789f, 0.321f };

        for (size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE (expected[i].first);
            const float want = std::isnan (expected[i].second) ? sentinels[i] : expected[i].second;
            EXPECT_NEAR (t.value (expected[i].first), want, tolerance);
        }
    }
}

constexpr float unchanged = std::numeric_limits<float>::quiet_NaN();
} // namespace

//==============================================================================
TEST_F (PointerTest, XYPadMapsColumnsToPanAndRowsToDepth)
{
    // Pad at the design size: 438, 132, 418 x 224; centre column 647, floor row 348.
    runDragCases (*this, {
        { "centre, floor",              1536, 1024, 647.0f,  348.0f,    0.0f,  0.0f, unchanged, unchanged },
        { "left end, top end",          1536, 1024, 471.44f, 155.36f,  -1.0f,  1.0f, unchanged, unchanged },
        { "right end",                  1536, 1024, 822.56f, 300.0f,    1.0f,  48.0f / 192.64f, unchanged, unchanged },
        { "left edge column",           1536, 1024, 438.0f,  200.0f,   -1.0f,  148.0f / 192.64f, unchanged, unchanged },
        { "right edge column",          1536, 1024, 855.9f,  250.0f,    1.0f,  98.0f / 192.64f, unchanged, unchanged },
        { "top row",                    1536, 1024, 700.0f,  132.0f,   53.0f / 175.56f, 1.0f, unchanged, unchanged },
        { "just below the depth top",   1536, 1024, 700.0f,  155.0f,   53.0f / 175.56f, 1.0f, unchanged, unchanged },
        { "just below the floor",       1536, 1024, 600.0f,  349.0f,  -47.0f / 175.56f, 0.0f, unchanged, unchanged },
        { "bottom row",                 1536, 1024, 600.0f,  355.5f,  -47.0f / 175.56f, 0.0f, unchanged, unchanged },
        { "between pixels",             1536, 1024, 647.5f,  250.25f,  0.5f / 175.56f, 97.75f / 192.64f, unchanged, unchanged },
        // Smallest size: pad 328, 99, 313 x 168; centre 484; the floor stays 8 pixels up.
        { "centre, floor",              1152, 768,  484.0f,  259.0f,    0.0f,  0.0f, unchanged, unchanged },
        { "right end, top end",         1152, 768,  484.0f + 313.0f * 0.42f, 259.0f - 168.0f * 0.86f, 1.0f, 1.0f, unchanged, unchanged },
    });
}

TEST_F (PointerTest, SideViewMapsColumnsToDepthAndRowsToElevation)
{
    // View at the design size: 974, 132, 305 x 121; depth from column 1005 to 1255, middle row 192.
    runDragCases (*this, {
        { "near, middle",   1536, 1024, 1005.0f, 192.0f,   unchanged, 0.0f, 0.0f, unchanged },
        { "far, top",       1536, 1024, 1255.0f, 149.65f,  unchanged, 1.0f, 1.0f, unchanged },
        { "halfway, bottom",1536, 1024, 1130.0f, 234.35f,  unchanged, 0.5f, -1.0f, unchanged },
        { "left edge",      1536, 1024, 974.0f,  170.0f,   unchanged, 0.0f, 22.0f / 42.35f, unchanged },
        { "right edge",     1536, 1024, 1278.5f, 132.0f,   unchanged, 1.0f, 1.0f, unchanged },
        { "bottom row",     1536, 1024, 1100.0f, 252.0f,   unchanged, 95.0f / 250.0f, -1.0f, unchanged },
        // Smallest size: view 730, 99, 228 x 90; the side margins scale with the width.
        { "near, middle",   1152, 768,  730.0f + 31.0f * 0.75f, 144.0f, unchanged, 0.0f, 0.0f, unchanged },
        { "far",            1152, 768,  940.0f,  144.0f - 90.0f * 0.35f, unchanged, 1.0f, 1.0f, unchanged },
    });
}

TEST_F (PointerTest, FrontViewMapsColumnsToPanAndRowsToElevation)
{
    // View at the design size: 974, 300, 305 x 100; centre column 1126, middle row 350.
    runDragCases (*this, {
        { "centre",         1536, 1024, 1126.0f, 350.0f,  0.0f,  unchanged, 0.0f,  unchanged },
        { "left, top",      1536, 1024, 1004.0f, 315.0f, -1.0f,  unchanged, 1.0f,  unchanged },
        { "right, bottom",  1536, 1024, 1248.0f, 385.0f,  1.0f,  unchanged, -1.0f, unchanged },
        { "left edge",      1536, 1024, 974.0f,  300.0f, -1.0f,  unchanged, 1.0f,  unchanged },
        { "right edge",     1536, 1024, 1278.0f, 399.0f,  1.0f,  unchanged, -1.0f, unchanged },
        { "inside",         1536, 1024, 1187.0f, 340.0f,  0.5f,  unchanged, 10.0f / 35.0f, unchanged },
        // Largest size: view 1217, 375, 381 x 125; centre 1407, middle row 437.
        { "centre",         1920, 1280, 1407.0f, 437.0f,  0.0f,  unchanged, 0.0f,  unchanged },
        { "right, top",     1920, 1280, 1407.0f + 381.0f * 0.4f, 437.0f - 125.0f * 0.35f, 1.0f, unchanged, 1.0f, unchanged },
    });
}

TEST_F (PointerTest, DensityStripRunsFromItsLeftEdgeToItsLastColumn)
{
    // Strip at the design size: 803, 574, 69 x 62.
    runDragCases (*this, {
        { "left edge",        1536, 1024, 803.0f,  600.0f, unchanged, unchanged, unchanged, 0.0f },
        { "last column",      1536, 1024, 871.0f,  600.0f, unchanged, unchanged, unchanged, 68.0f / 69.0f },
        { "end of last column", 1536, 1024, 871.99f, 635.9f, unchanged, unchanged, unchanged, 68.99f / 69.0f },
        { "middle",           1536, 1024, 837.5f,  574.0f, unchanged, unchanged, unchanged, 0.5f },
    });
}

TEST_F (PointerTest, PressesOutsideEveryAreaChangeNothing)
{
    // Just outside each area (hit tests truncate: 437.9 is column 437), and far away.
    const juce::Point<float> outside[] {
        { 437.9f, 200.0f }, { 856.0f, 200.0f }, { 600.0f, 131.9f }, { 600.0f, 356.0f },   // XY pad
        { 973.5f, 190.0f }, { 1279.0f, 190.0f }, { 1100.0f, 253.0f },                     // side view
        { 1100.0f, 299.9f }, { 1100.0f, 400.0f },                                          // front view
        { 802.9f, 600.0f }, { 872.0f, 600.0f }, { 830.0f, 636.0f },                       // density strip
        { 5.0f, 5.0f }, { 1400.0f, 990.0f },                                               // elsewhere, title box
        { -0.5f, -0.5f },
    };

    for (const auto& p : outside)
    {
        SCOPED_TRACE (p.toString());
        setSentinels();
        ParameterEventRecorder recorder (processor);

        press (p);
        drag ({ 647.0f, 348.0f }, p);

        expectSentinels();
        EXPECT_TRUE (recorder.events.empty());
    }
}

TEST_F (PointerTest, EachPressAndDragStepInTheXYPadIsTwoGestures)
{
    ParameterEventRecorder recorder (processor);
    const std::vector<ParameterEventRecorder::Event> twoGestures {
        { Kind::begin, "x" }, { Kind::change, "x" }, { Kind::end, "x" },
        { Kind::begin, "y" }, { Kind::change, "y" }, { Kind::end, "y" },
    };

    press ({ 500.0f, 200.0f });
    EXPECT_EQ (recorder.events, twoGestures);

    recorder.events.clear();
    drag ({ 500.0f, 200.0f }, { 520.0f, 210.0f });
    EXPECT_EQ (recorder.events, twoGestures);

    // A drag that wanders into the side view switches to its parameters.
    recorder.events.clear();
    drag ({ 500.0f, 200.0f }, { 1100.0f, 200.0f });
    const std::vector<ParameterEventRecorder::Event> sideView {
        { Kind::begin, "y" }, { Kind::change, "y" }, { Kind::end, "y" },
        { Kind::begin, "z" }, { Kind::change, "z" }, { Kind::end, "z" },
    };
    EXPECT_EQ (recorder.events, sideView);
}

TEST_F (PointerTest, SetParameterValueSnapsHoldsAndSkipsUnknownIds)
{
    struct Case { const char* id; float requested, expected; };
    const Case cases[] {
        { "erPattern", 2.4f, 2.0f },       // snapped to a choice
        { "spaceType", 9.0f, 4.0f },       // held inside the range
        { "directHpf", 5.0f, 20.0f },
        { "mix", 0.25f, 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        ParameterEventRecorder recorder (processor);
        Probe::setParameterValue (*editor, c.id, c.requested);

        EXPECT_NEAR (value (c.id), c.expected, tolerance);
        const std::vector<ParameterEventRecorder::Event> oneGesture {
            { Kind::begin, c.id }, { Kind::change, c.id }, { Kind::end, c.id } };
        EXPECT_EQ (recorder.events, oneGesture);
    }

    ParameterEventRecorder recorder (processor);
    const auto before = processor.apvts.copyState();
    Probe::setParameterValue (*editor, "noSuchParameter", 1.0f);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_TRUE (processor.apvts.copyState().isEquivalentTo (before));
}

//==============================================================================
TEST_F (PointerTest, AboutBoxOpensOnAReleaseOnTheTitlePlateOnly)
{
    ignoreXErrorsLikeAnApplication();
    const juce::Point<float> title { 1400.0f, 990.0f };   // inside 1303, 969, 186 x 44
    const juce::Point<float> pad { 600.0f, 200.0f };

    // A press on the title plate, and a release elsewhere, open nothing.
    press (title);
    release (title, pad);
    release (title, { 1302.9f, 990.0f });
    testsupport::dispatchPendingMessages();
    EXPECT_TRUE (openAlertWindows().empty());

    // A release on it opens the box, even when the press began in the XY pad.
    press (pad);
    release (pad, title);
    testsupport::dispatchPendingMessages();

    const auto alerts = openAlertWindows();
    ASSERT_EQ (alerts.size(), 1u);
    auto& alert = *alerts.front();

    EXPECT_EQ (alert.getName(), "About 71QX Trevandine");
    EXPECT_EQ (alert.getAlertType(), juce::MessageBoxIconType::InfoIcon);
    EXPECT_TRUE (alert.isCurrentlyModal());

    // The accessible description is "<title>. <message>".
    const auto message = alert.getDescription().fromFirstOccurrenceOf ("About 71QX Trevandine. ", false, false);
    juce::StringArray paragraphs;
    paragraphs.addTokens (message, "\n", {});
    ASSERT_EQ (paragraphs.size(), 5) << message;
    EXPECT_EQ (paragraphs[0], "71QX Trevandine v0.5.5");
    EXPECT_TRUE (paragraphs[1].isEmpty());
    // The credit names the creator by the alias alone; the creation line gives the year
    // and nothing else.
    EXPECT_EQ (paragraphs[2], "Created by Tovlen.");
    EXPECT_TRUE (paragraphs[3].isEmpty());
    EXPECT_EQ (paragraphs[4], "71ZOV - Created in 2026.");

    ASSERT_EQ (alert.getNumButtons(), 1);
    juce::StringArray buttonTexts;

    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttonTexts.add (button->getButtonText());

    EXPECT_EQ (buttonTexts, juce::StringArray ("Close"));

    // Closing it changes nothing in the effect.
    const auto before = processor.apvts.copyState();
    alert.exitModalState (0);
    testsupport::dispatchPendingMessages();
    EXPECT_TRUE (openAlertWindows().empty());
    EXPECT_TRUE (processor.apvts.copyState().isEquivalentTo (before));
}

TEST_F (PointerTest, AboutBoxStillOpenWhenTheEditorClosesNeedsNothingOfIt)
{
    // The host may close the editor while the box is up: the box keeps no handler and no
    // look-and-feel of the editor's, so it stays usable and closing it later reaches
    // nothing that is gone.
    ignoreXErrorsLikeAnApplication();
    const juce::Point<float> title { 1400.0f, 990.0f };
    release (title, title);
    testsupport::dispatchPendingMessages();
    ASSERT_EQ (openAlertWindows().size(), 1u);
    auto* alert = openAlertWindows().front();
    EXPECT_NE (&alert->getLookAndFeel(), &Probe::lookAndFeel (*editor));

    editor.reset();
    testsupport::dispatchPendingMessages();
    ASSERT_EQ (openAlertWindows().size(), 1u);

    const auto before = processor.apvts.copyState();
    alert->repaint();
    alert->exitModalState (0);
    testsupport::dispatchPendingMessages();
    EXPECT_TRUE (openAlertWindows().empty());
    EXPECT_TRUE (processor.apvts.copyState().isEquivalentTo (before));
}
