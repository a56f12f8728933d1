/*
 * Tests RealtimeParameterChangeListener, which polls realtime parameters on a timer and calls back
 * when a value differs from the last one seen. It also tests the converters that store identifier
 * lists and integer ranges in juce vars. The cases cover the per-type difference test, how the
 * poll period follows a rate, and the first notification. They also cover several parameters in
 * one listener, pushing values into a view, and a listener tied to a component's life. Timing
 * cases run the message loop with pumpUntil or pumpFor and wait for counts rather than exact
 * times.
 */
#include "views/RealtimeParameterChangeListener.h"
#include "common/MessagePump.h"
#include "engine/StateKeys.h"
#include "views/ComponentView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using FloatListener = RealtimeParameterChangeListener<float>;
using FloatParameter = RealtimeParameter<float>;
const float notANumber = std::numeric_limits<float>::quiet_NaN();

FloatParameter makeFloat (float v = 0.0f)
{
    return FloatParameter (RealtimeParameterIdentifier ("value"), v);
}

const juce::Identifier pushed ("pushed");

// Declares the pushed id as viewable so pushInto has somewhere to write; draw does nothing because
// only the stored values are read.
struct SinkView : ComponentView
{
    SinkView() { addViewableIds ({&pushed}); }
    void draw (juce::Graphics&) override {}
};
} // namespace

TEST (RealtimeParameterChangeListener, DifferenceTestPerType)
{
    using Time = Audio::Time;
    using Range = Audio::TimeRange;
    using State = Audio::RealtimeParameters::MeasurementState;

    EXPECT_FALSE (FloatListener::differs (1.0f, 1.0f));
    EXPECT_TRUE (FloatListener::differs (1.0f, 2.0f));
    // NaN differs even from itself, which makes a NaN value count as changed on each tick. 0 and
    // -0 compare equal and do not differ.
    EXPECT_TRUE (FloatListener::differs (notANumber, notANumber));
    EXPECT_TRUE (FloatListener::differs (1.0f, notANumber));
    EXPECT_FALSE (FloatListener::differs (0.0f, -0.0f));

    EXPECT_TRUE (RealtimeParameterChangeListener<bool>::differs (false, true));
    EXPECT_FALSE (RealtimeParameterChangeListener<State>::differs (State::measuring, State::measuring));
    EXPECT_TRUE (
        RealtimeParameterChangeListener<State>::differs (State::measuring, State::measurementStopped));

    struct TimeCase
    {
        Time a, b;
        bool differs;
    };
    // A Time differs when its position or its sample rate differs. A NaN rate makes a time differ
    // from itself, while two all-zero times are equal.
    const TimeCase times[] = {
        {{10, 48000.0}, {10, 48000.0}, false},
        {{10, 48000.0}, {11, 48000.0}, true},
        {{10, 48000.0}, {10, 44100.0}, true}, // same position, another rate
        {{10, (double)notANumber}, {10, (double)notANumber}, true},
        {{0, 0.0}, {0, 0.0}, false},
    };
    using TimeListener = RealtimeParameterChangeListener<Time>;
    using RangeListener = RealtimeParameterChangeListener<Range>;
    for (const auto& c : times)
    {
        EXPECT_EQ (TimeListener::differs (c.a, c.b), c.differs) << c.a.samples << " " << c.b.sampleRate;
        // Each case is also checked as a range's start and as its end, paired with a fixed other
        // bound.
        const Time fixed (5, 48000.0);
        // A range differs when its start or its end does.
        EXPECT_EQ (RangeListener::differs (Range (c.a, fixed), Range (c.b, fixed)), c.differs);
        EXPECT_EQ (RangeListener::differs (Range (fixed, c.a), Range (fixed, c.b)), c.differs);
    }
}

TEST (RealtimeParameterChangeListener, PeriodFromTheRateWithinBounds)
{
    struct Case
    {
        unsigned rate;
        int period;
    };
    // 0 polls once a second; nothing polls faster than 100 Hz.
    const Case cases[] = {{30, 33}, {50, 20}, {5, 200}, {94, 10}, {100, 10}, {750, 10}, {0, 1000}, {3, 333}};
    for (const auto& c : cases)
    {
        auto p = makeFloat();
        FloatListener listener (p, {}, false, c.rate);
        EXPECT_EQ (listener.getPeriodMs(), c.period) << c.rate;
        // Without notify at once, the timer starts right at the period.
        EXPECT_EQ (listener.getTimerIntervalMs(), c.period) << c.rate;
    }
}

TEST (RealtimeParameterChangeListener, NotifyAtOnceThenOnChangeOnly)
{
    auto p = makeFloat (1.0f);
    int calls = 0;
    FloatListener listener (
        p, [&] (const FloatParameter&) { ++calls; }, true, 100);
    // With notify at once, the first tick comes after 1 ms, and the timer then settles at the 10
    // ms period.
    EXPECT_EQ (listener.getTimerIntervalMs(), 1);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return calls == 1; }));
    EXPECT_EQ (listener.getTimerIntervalMs(), 10);
    testgui::pumpFor (50);
    // Fifty milliseconds with an unchanged value bring no second call.
    EXPECT_EQ (calls, 1);

    p.set (2.0f);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return calls == 2; }));

    // Without notify at once nothing comes until a change.
    auto q = makeFloat (1.0f);
    int quietCalls = 0;
    FloatListener quiet (
        q, [&] (const FloatParameter&) { ++quietCalls; }, false, 100);
    testgui::pumpFor (50);
    EXPECT_EQ (quietCalls, 0);
    q.set (3.0f);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return quietCalls == 1; }));

    // NaN is reported on every tick.
    q.set (notANumber);
    // quietCalls climbs from 1 to at least 4 with no further set, because each tick counts NaN as
    // changed.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return quietCalls >= 4; }));
}

TEST (RealtimeParameterChangeListener, AddressOrderKeptCallbacksAndAChangeDuringTheCallback)
{
    FloatParameter values[] = {makeFloat (0.0f), makeFloat (0.0f)};
    std::vector<int> order;
    // A default-built listener starts empty and gets its parameters through addParameter, each
    // with its own callback.
    FloatListener listener;
    listener.addParameter (
        values[1], [&] (const FloatParameter&) { order.push_back (1); }, false, 100);
    listener.addParameter (
        values[0], [&] (const FloatParameter&) { order.push_back (0); }, false, 100);
    // Watching again keeps the first callback.
    listener.addParameter (
        values[0], [&] (const FloatParameter&) { order.push_back (99); }, false, 100);

    values[1].set (1.0f);
    values[0].set (1.0f);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return order.size() == 2; }));
    // values[1] was added and set first, yet the callbacks run 0 then 1: the listener keeps its
    // parameters in address order, and values[0] has the lower address.
    EXPECT_EQ (order, (std::vector<int>{0, 1}));

    // A third value added with notify at once ticks the others too, which call back only on change.
    auto third = makeFloat();
    int thirdCalls = 0;
    listener.addParameter (
        third, [&] (const FloatParameter&) { ++thirdCalls; }, true, 100);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return thirdCalls == 1; }));
    EXPECT_EQ (order.size(), 2u);

    // A change made while the callback runs is reported by the next tick.
    auto p = makeFloat (0.0f);
    std::vector<float> seen;
    // The first callback sees 0 and sets 5. The listener must not count 5 as already seen, so the
    // next tick reports it.
    FloatListener changing (
        p,
        [&] (const FloatParameter& parameter)
        {
            seen.push_back (parameter.get());
            if (seen.size() == 1)
                p.set (5.0f);
        },
        true, 100);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return seen.size() == 2; }));
    EXPECT_EQ (seen, (std::vector<float>{0.0f, 5.0f}));
}

TEST (RealtimeParameterChangeListener, PushesIntoViewsAndGoesWithItsComponent)
{
    SinkView view;
    auto f = makeFloat (-23.5f);
    // pushInto gives a callback that writes each value into the view under the pushed id; the
    // float arrives as a double var.
    FloatListener floats (f, FloatListener::pushInto (view, &pushed), true, 100);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return view.hasValue (&pushed); }));
    EXPECT_TRUE (view.getValue (&pushed).isDouble());
    EXPECT_EQ ((double)view.getValue (&pushed), -23.5);

    RealtimeParameter<bool> b (RealtimeParameterIdentifier ("b"), true);
    RealtimeParameterChangeListener<bool> bools (
        b, RealtimeParameterChangeListener<bool>::pushInto (view, &pushed), true, 100);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return view.getValue (&pushed).isBool(); }));

    // A fresh view: juce::var counts a bool and an array as equal.
    SinkView timeView;
    RealtimeParameter<Audio::Time> t (RealtimeParameterIdentifier ("t"), Audio::Time (480, 48000.0));
    RealtimeParameterChangeListener<Audio::Time> times (
        t, RealtimeParameterChangeListener<Audio::Time>::pushInto (timeView, &pushed), true, 100);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return timeView.hasValue (&pushed); }));
    // The Time is stored in its var form and reads back with the same converter.
    EXPECT_EQ (juce::VariantConverter<Audio::Time>::fromVar (timeView.getValue (&pushed)),
               Audio::Time (480, 48000.0));

    // Tied to a component: stops as soon as the component goes.
    auto component = std::make_unique<juce::Component>();
    auto tied = makeFloat (1.0f);
    int calls = 0;
    // createTiedTo is given no rate and polls every 33 ms. It notifies once at start and stops
    // when its component is destroyed, so a later change plus 100 ms of pumping brings no call.
    auto* listener = FloatListener::createTiedTo (*component, tied, [&] (const FloatParameter&) { ++calls; });
    EXPECT_EQ (listener->getPeriodMs(), 33);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return calls == 1; }));
    component.reset();
    tied.set (2.0f);
    testgui::pumpFor (100);
    EXPECT_EQ (calls, 1);
}

TEST (CachedSettingConverters, IdentifierListsAndIntegerRanges)
{
    using List = std::vector<RealtimeParameterIdentifier>;
    const List list{RealtimeParameterIdentifiers::maxTruePeak(),
                    RealtimeParameterIdentifiers::momentaryLoudnessHoldPpm()};
    const auto stored = juce::VariantConverter<List>::toVar (list);
    ASSERT_EQ (stored.size(), 2);
    // The stored list holds one entry per identifier; the first entry's nested parts hold the
    // strings "TP" and "max. @" at the indices shown.
    EXPECT_EQ (stored[0][0][1].toString(), "TP");
    EXPECT_EQ (stored[0][1][0].toString(), "max. @");
    EXPECT_EQ (juce::VariantConverter<List>::fromVar (stored), list);
    // A var that is not a list reads as an empty list.
    EXPECT_TRUE (juce::VariantConverter<List>::fromVar ("text").empty());

    struct Case
    {
        juce::var stored;
        juce::Range<int> read;
    };
    // A stored pair reads as a range whose end is not below its start, so {10, 4} gives 10 to 10.
    // Text and a void var give 0 to 0.
    const Case cases[] = {
        {juce::Array<juce::var> ({10, 4}), {10, 10}},
        {juce::Array<juce::var> ({4, 10}), {4, 10}},
        {"4 10", {0, 0}},
        {juce::var(), {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (juce::VariantConverter<juce::Range<int>>::fromVar (c.stored), c.read)
            << c.stored.toString();
    EXPECT_EQ (juce::VariantConverter<juce::Range<int>>::fromVar (
                   juce::VariantConverter<juce::Range<int>>::toVar ({3, 7})),
               juce::Range<int> (3, 7));

    // A cached value reads the stored form of its tree.
    juce::ValueTree tree ("UI");
    tree.setProperty ("range", juce::Array<juce::var> ({10, 4}), nullptr);
    // CachedValue reads through the same converter, so the tree's {10, 4} comes back as 10 to 10.
    juce::CachedValue<juce::Range<int>> cached (tree, "range", nullptr);
    EXPECT_EQ (cached.get(), juce::Range<int> (10, 10));
}
