/*
 * Tests PlugParameter, which reads its value from a source function until it holds one of its own,
 * and PlugParameterHostAdapter, which shows it to a host in normalised form. makeParameter builds
 * a parameter over a 0 to 10 scale with default 1 that reads the caller's float by reference, so
 * that float must outlive it. HostListener records the normalised values and the gesture starts
 * and ends that the adapter reports.
 */
#include "toolkit/PlugParameter.h"
#include "common/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// Records what the host would see of the adapter.
struct HostListener : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float value) override { values.push_back (value); }
    void parameterGestureChanged (int, bool starting) override { gestures.push_back (starting); }
    std::vector<float> values;
    std::vector<bool> gestures;
};

PlugParameter::Ptr makeParameter (float& sourceValue)
{
    return new PlugParameter (
        "Interval", [&sourceValue] { return sourceValue; }, 1.0f, vantor::ScaleDescription (0.0f, 10.0f));
}
} // namespace

TEST (PlugParameter, ChangesBelowAThousandthOfTheHeldValueAreDropped)
{
    struct Case
    {
        std::vector<float> set;
        std::vector<bool> stored;
        float finalValue;
    };
    // In every case a value is dropped when it truncates to the same thousandth as the held one,
    // and the held one is kept as it was set. 0.1234 and 0.1239 both give 0.123, so 0.1234 stays;
    // -0.0005 and 0.0005 both give 0.
    const Case cases[] = {
        {{0.1234f, 0.1239f}, {true, false}, 0.1234f},
        {{0.0f}, {true}, 0.0f}, // the first value is stored even when it truncates like the default 0
        {{0.5f, 0.5f, 0.501f}, {true, false, true}, 0.501f},
        {{-0.0005f, 0.0005f}, {true, false}, -0.0005f},
    };
    for (const auto& c : cases)
    {
        float source = 7.0f;
        auto p = makeParameter (source);
        EXPECT_FLOAT_EQ (p->getValue(), 7.0f); // no local value: the source's
        for (size_t i = 0; i < c.set.size(); ++i)
            EXPECT_EQ (p->setValue (c.set[i]), c.stored[i]) << c.set[i];
        EXPECT_FLOAT_EQ (p->getValue(), c.finalValue);
    }
}

TEST (PlugParameter, NotifiesAsynchronouslyUnlessQuiet)
{
    float source = 0.0f;
    auto p = makeParameter (source);
    int changes = 0;
    p->onChange = [&changes] { ++changes; };
    p->setValue (2.0f);
    p->setValue (3.0f);
    EXPECT_EQ (changes, 0);
    EXPECT_TRUE (testgui::pumpUntil ([&] { return changes == 1; }, 1000)); // coalesced
    p->setQuiet();
    p->setValue (4.0f);
    // Gives a notification that should not come time to arrive.
    testgui::pumpFor (30);
    EXPECT_EQ (changes, 1);
    p->clearQuiet();
    p->setValue (5.0f);
    EXPECT_TRUE (testgui::pumpUntil ([&] { return changes == 2; }, 1000));
}

TEST (PlugParameter, TheHostAdapterForwardsAndTheUserWinsDuringAGesture)
{
    float source = 2.5f;
    auto p = makeParameter (source);
    PlugParameterHostAdapter adapter (p);
    HostListener host;
    adapter.addListener (&host);

    // Values are normalised on 0 to 10, so 2.5 gives 0.25 and the default 1 gives 0.1. Text is
    // read in scale units, so 3.5 stays 3.5.
    EXPECT_FLOAT_EQ (adapter.getValue(), 0.25f);
    EXPECT_FLOAT_EQ (adapter.getDefaultValue(), 0.1f);
    EXPECT_EQ (adapter.getName (4), "Inte");
    EXPECT_FALSE (adapter.isAutomatable());
    EXPECT_FLOAT_EQ (adapter.getValueForText ("3.5"), 3.5f);

    adapter.setValue (0.5f); // from the host
    EXPECT_FLOAT_EQ (p->getValue(), 5.0f);

    p->bindToHost (&adapter);
    EXPECT_TRUE (adapter.isAutomatable());
    p->setValue (6.0f); // no gesture: the host is not told
    EXPECT_TRUE (host.values.empty());

    p->beginGesture();
    p->setValue (8.0f);
    adapter.setValue (0.1f); // a host value during the gesture changes nothing
    EXPECT_FLOAT_EQ (p->getValue(), 8.0f);
    p->endGesture();
    EXPECT_EQ (host.gestures, (std::vector<bool>{true, false}));
    // Only the value at the end of the gesture is reported: 8 on 0 to 10 is 0.8, and the host's
    // 0.1 during the gesture was ignored.
    ASSERT_EQ (host.values.size(), 1u);
    EXPECT_FLOAT_EQ (host.values[0], 0.8f);

    adapter.setValue (0.1f);
    EXPECT_FLOAT_EQ (p->getValue(), 1.0f);
    adapter.removeListener (&host);
    // Unbound here because the adapter, declared after p, is destroyed before it.
    p->bindToHost (nullptr);
}
