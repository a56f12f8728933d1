/*
 * Tests how MeasureControlController drives the start/stop button: its icon, its colours, and its
 * blinking while a measurement is stopped. The fixture sets the button's background colours, turns
 * host sync off, selects the processed-sample-counter time base, gives the button to the
 * controller, and drains the messages these changes post. evaluate sets the processor's
 * measurement state and calls the controller's handler at once, so most tests do not wait for the
 * controller's poll. The last test leaves out that call and relies on the poll alone.
 */
#include "editor/MeasureControlController.h"

#include "common/MessagePump.h"
#include "engine/StateKeys.h"
#include "processor/PluginProcessor.h"
#include "profiles/ProfileManager.h"

#include <gtest/gtest.h>

namespace
{
using State = Audio::RealtimeParameters::MeasurementState;

const juce::Colour background (0xff303540), backgroundOn (0xff70a0ff);

// The four colours a blink exchanges: the foreground is the fill of the normal image with the
// toggle off, foregroundOn is the same fill with it on, and back and backOn are the button's off
// and on backgrounds.
struct Colours
{
    juce::Colour foreground, foregroundOn, back, backOn;
    bool operator== (const Colours& o) const
    {
        return foreground == o.foreground && foregroundOn == o.foregroundOn && back == o.back &&
               backOn == o.backOn;
    }
};

// getNormalImage gives the image for the current toggle state, so the toggle is set for the read
// and then put back without notifications. The result is null when that image is not a
// DrawablePath.
juce::DrawablePath* image (juce::DrawableButton& b, bool on)
{
    const bool was = b.getToggleState();
    b.setToggleState (on, juce::dontSendNotification);
    auto* d = dynamic_cast<juce::DrawablePath*> (b.getNormalImage());
    b.setToggleState (was, juce::dontSendNotification);
    return d;
}

Colours coloursOf (juce::DrawableButton& b)
{
    // Both images must be DrawablePaths; neither pointer is checked.
    return {image (b, false)->getFill().colour, image (b, true)->getFill().colour,
            b.findColour (juce::TextButton::buttonColourId),
            b.findColour (juce::TextButton::buttonOnColourId)};
}

struct Fixture : ::testing::Test
{
    void SetUp() override
    {
        button.setColour (juce::TextButton::buttonColourId, background);
        button.setColour (juce::TextButton::buttonOnColourId, backgroundOn);
        engine().setProperty (StateKeys::Engine::syncToHostMode(), false, nullptr);
        // Counts how many times the profile manager reports a profile switch, so SetUp can wait
        // for the first.
        processor.getProfileManager().profileSwitchedCallbacks.emplace_back ([this] { ++profileLooks; });
        setTimeLine (StateKeys::TimeBases::processedSampleCounter());
        // The button is handed over only after sync and time base are set, so the controller
        // starts from these values.
        controller.setStartStopButton (&button);
        // The engine answers a time-base change with a reset of its values, later, and the first look
        // of its profile manager at the active profile may ask for another; let both pass, or they
        // would take back the states the tests set.
        ASSERT_TRUE (testgui::deliverPosted());
        ASSERT_TRUE (testgui::pumpUntil ([this] { return profileLooks > 0; }, 10000));
        // The controller's own deliveries of the changes above come before anything a test does.
        ASSERT_TRUE (testgui::deliverPosted());
    }
    juce::ValueTree engine() { return processor.getEngineState(); }
    void setTimeLine (const juce::Identifier& id)
    {
        engine().setProperty (StateKeys::Engine::timelineGenerationType(), id.toString(), nullptr);
    }
    // Runs the controller's reaction to the new state at once instead of waiting for its poll.
    void evaluate (State s)
    {
        processor.getRealtimeParameters().measurementState.set (s);
        controller.onMeasurementStateChanged();
    }

    Audio::PluginProcessor processor;
    int profileLooks = 0;
    juce::DrawableButton button{"MeasurementActivity", juce::DrawableButton::ImageOnButtonBackground};
    // Declared after processor, which it takes in its constructor.
    MeasureControlController controller{processor};
};
} // namespace

TEST_F (Fixture, IconFollowsStateAndTimeBase)
{
    enum Icon
    {
        play,
        pause,
        stop
    };
    struct Row
    {
        State state;
        const juce::Identifier& timeLine;
        Icon icon;
    };
    // On the system clock a running measurement shows stop; on host time or the sample counter it
    // shows pause; not measuring or stopped shows play.
    const Row rows[] = {
        {Audio::RealtimeParameters::measuring, StateKeys::TimeBases::systemTime(), stop},
        {Audio::RealtimeParameters::measuring, StateKeys::TimeBases::hostTime(), pause},
        {Audio::RealtimeParameters::measuring, StateKeys::TimeBases::processedSampleCounter(), pause},
        {Audio::RealtimeParameters::noMeasurement, StateKeys::TimeBases::systemTime(), play},
        {Audio::RealtimeParameters::measurementStopped, StateKeys::TimeBases::systemTime(), play},
        {Audio::RealtimeParameters::measurementStopped, StateKeys::TimeBases::hostTime(), play},
    };
    for (const auto& r : rows)
    {
        // Failures are labelled with the state's number and the time base.
        SCOPED_TRACE (juce::String ((int)r.state) + " " + r.timeLine.toString());
        // The time base is set before the evaluation, so the evaluation sees it.
        setTimeLine (r.timeLine);
        evaluate (r.state);
        auto* normal = image (button, false);
        ASSERT_NE (normal, nullptr);
        const auto& path = normal->getPath();
        EXPECT_EQ (path.getBounds(), juce::Rectangle<float> (0, 0, 20, 20));
        EXPECT_EQ (path.contains (10, 10), r.icon != pause); // the gap of the pause sign
        EXPECT_EQ (path.contains (16, 3), r.icon != play);   // above the triangle's slope
        EXPECT_TRUE (path.contains (4, 10));
        // The two fills are the same in every row, whatever the icon.
        EXPECT_EQ (normal->getFill().colour, juce::Colour (0xff9aa1b4));
        EXPECT_EQ (image (button, true)->getFill().colour, juce::Colour (0xff1b2028));
    }

    // The disabled images are the two colours darkened; the button shows its image as a child.
    auto shownColour = [&]
    {
        for (auto* child : button.getChildren())
            if (auto* p = dynamic_cast<juce::DrawablePath*> (child))
                return p->getFill().colour;
        return juce::Colour();
    };
    button.setEnabled (false);
    EXPECT_EQ (shownColour(), juce::Colour (0xff555964));
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (shownColour(), juce::Colour (0xff0f1116));
}

TEST_F (Fixture, BlinksWhileStoppedOnAResumableTimeBaseAndRestoresColoursExactly)
{
    evaluate (Audio::RealtimeParameters::measuring);
    const auto own = coloursOf (button);
    // One blink exchanges each colour with its on counterpart.
    const Colours swapped{own.foregroundOn, own.foreground, own.backOn, own.back};

    evaluate (Audio::RealtimeParameters::measurementStopped);
    ASSERT_TRUE (controller.isBlinking());
    EXPECT_EQ (controller.getBlinkTarget(), &button);

    // The timer swaps the colours once a second.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return coloursOf (button) == swapped; }, 2500));

    // A second evaluation while blinking saves nothing: the un-swapped colours come back.
    evaluate (Audio::RealtimeParameters::measurementStopped);
    EXPECT_TRUE (controller.isBlinking());
    evaluate (Audio::RealtimeParameters::measuring);
    EXPECT_FALSE (controller.isBlinking());
    EXPECT_EQ (controller.getBlinkTarget(), nullptr);
    EXPECT_TRUE (coloursOf (button) == own);
}

TEST_F (Fixture, StoppingOnTheSystemClockDoesNotBlink)
{
    setTimeLine (StateKeys::TimeBases::systemTime());
    evaluate (Audio::RealtimeParameters::measurementStopped);
    EXPECT_FALSE (controller.isBlinking());
}

TEST_F (Fixture, AStartOrStopByHandEndsTheBlinkingWithTheOwnColours)
{
    // In each row the property changes, from the opposite value, to newValue. With sync off,
    // starting or stopping by hand, or switching sync off, ends the blinking. Starting while
    // synced, or switching sync on, leaves it running.
    const auto sync = StateKeys::Engine::syncToHostMode();
    const auto measure = StateKeys::Engine::shouldMeasure();
    struct Row
    {
        const char* name;
        bool syncBefore;
        const juce::Identifier& property;
        bool newValue;
        bool stops;
    };
    const Row rows[] = {
        {"start by hand", false, measure, true, true},  {"stop by hand", false, measure, false, true},
        {"sync switched off", true, sync, false, true}, {"start while synced", true, measure, true, false},
        {"sync switched on", false, sync, true, false},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        engine().setProperty (sync, r.syncBefore, nullptr);
        // Starting from the opposite value makes the later set a real change that the controller
        // is told about.
        engine().setProperty (measure, !r.newValue, nullptr);
        ASSERT_TRUE (testgui::deliverPosted()); // the controller has seen both
        // First a state that does not blink, so the colours saved next are the button's own.
        evaluate (Audio::RealtimeParameters::noMeasurement);
        const auto own = coloursOf (button);
        evaluate (Audio::RealtimeParameters::measurementStopped);
        // The state poll has seen the stop, so only the property acts below.
        ASSERT_TRUE (testgui::waitForTimersOfPeriod (1000 / (int)MeasureControlController::pollRateHz));
        ASSERT_TRUE (controller.isBlinking());
        // Swapping by hand puts the button in the swapped half of a blink, so ending the blink
        // must restore the saved colours and not just swap back.
        MeasureControlController::swapButtonColours (&button);
        ASSERT_FALSE (coloursOf (button) == own);

        engine().setProperty (r.property, r.newValue, nullptr);
        ASSERT_TRUE (testgui::deliverPosted());
        EXPECT_EQ (controller.isBlinking(), !r.stops);
        if (r.stops)
        {
            EXPECT_EQ (controller.getBlinkTarget(), nullptr);
            EXPECT_TRUE (coloursOf (button) == own);
        }
        // Sync off and no measurement leave a button that does not blink, so the next row starts
        // clean.
        engine().setProperty (sync, false, nullptr);
        evaluate (Audio::RealtimeParameters::noMeasurement);
        ASSERT_FALSE (controller.isBlinking());
    }
}

TEST_F (Fixture, FollowsTheEngineByPolling)
{
    setTimeLine (StateKeys::TimeBases::systemTime());
    processor.getRealtimeParameters().measurementState.set (Audio::RealtimeParameters::measuring);
    // Without evaluate, the icon can only follow the new state through the controller's own poll,
    // given up to 1000 ms.
    EXPECT_TRUE (
        testgui::pumpUntil ([&] { return image (button, false)->getPath().contains (10, 10); }, 1000));
}
