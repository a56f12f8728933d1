/*
 * Tests for vantor::Slider and vantor::BanneretSlider. They cover the default spacing of values,
 * how an entered value is limited in clamped and free mode, which value is nearest the mouse, and
 * clicks and drags on the track and on the banners. They also cover how typed text is rewritten,
 * committing or cancelling the value editor, and change notification through bound juce::Value
 * objects. StubLook keeps rendering and editor placement simple and takes the banner boxes from
 * computeTickRectangles, as the tests do. valuesOf and setValues read and write every value
 * through the public API.
 */
#include "toolkit/Slider.h"
#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"

#include <gtest/gtest.h>

namespace
{
// A plain look: track, a line per value and its banner with the value; editors over the banners.
struct StubLook : juce::LookAndFeel_V4, vantor::Slider::LookAndFeelMethods
{
    // Fills the background and the track. For each value it draws a line from its banner down to
    // the bottom of the track, then the banner itself with the value to two decimals and the
    // suffix.
    void drawSlider (juce::Graphics& g, vantor::Slider& s) override
    {
        g.fillAll (juce::Colour (0xff1f242b));
        const auto track = s.getTrackArea();
        g.setColour (juce::Colour (0xff6e7381));
        g.fillRect (track);
        const auto positions = s.getRelativePositions();
        const auto boxes = vantor::Slider::computeTickRectangles (s.getLocalBounds(), track, positions);
        g.setFont (11.0f);
        for (int i = 0; i < positions.size(); ++i)
        {
            // The line's x is the value's relative position scaled over the track width, truncated
            // to whole pixels.
            const auto x = track.getX() + (int)((float)track.getWidth() * positions[i]);
            g.setColour (juce::Colours::white);
            g.fillRect (x, boxes[i].getY(), 1, track.getBottom() - boxes[i].getY());
            g.setColour (juce::Colour (0xff9aa1b5));
            g.fillRect (boxes[i].reduced (1));
            g.setColour (juce::Colours::black);
            g.drawText (juce::String (s.getValueAt (i), 2) + s.getSuffix(), boxes[i],
                        juce::Justification::centred);
        }
    }

    // Places the editor over the banner of the value being edited, so it covers the box that was
    // double-clicked.
    std::unique_ptr<juce::TextEditor> createValueEditor (vantor::Slider& s, int index) override
    {
        auto editor = std::make_unique<juce::TextEditor>();
        const auto boxes = vantor::Slider::computeTickRectangles (s.getLocalBounds(), s.getTrackArea(),
                                                                  s.getRelativePositions());
        editor->setBounds (boxes[index]);
        return editor;
    }
};

std::vector<float> valuesOf (vantor::Slider& s)
{
    std::vector<float> v;
    for (int i = 0; i < s.getNumberOfValues(); ++i)
        v.push_back (s.getValueAt (i));
    return v;
}

void setValues (vantor::Slider& s, const std::vector<float>& v)
{
    // The count is set first so that every index written below exists.
    s.setNumberOfValues ((int)v.size());
    for (size_t i = 0; i < v.size(); ++i)
        s.getValueObject ((int)i) = (double)v[i];
}
} // namespace

TEST (Slider, ValuesAcrossTheRange)
{
    vantor::Slider s;
    s.setNumberOfValues (4);
    // Four values are spread evenly up to the top of the range: 1/4, 2/4, 3/4 and 4/4.
    EXPECT_EQ (valuesOf (s), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    s.setNumberOfValues (1);
    EXPECT_EQ (valuesOf (s), std::vector<float>{1.0f});

    s.setRange ({0.2f, 3.0f});
    s.setNumberOfValues (0);
    // A value added to an empty slider over 0.2 to 3.0 sits at the midpoint, 1.6. Reads outside
    // the values return the range ends: index -1 gives the minimum and index 1 the maximum.
    s.addValue();
    EXPECT_FLOAT_EQ (s.getValueAt (0), 1.6f);
    EXPECT_FLOAT_EQ (s.getValueAt (-1), 0.2f);
    EXPECT_FLOAT_EQ (s.getValueAt (1), 3.0f);
}

TEST (Slider, EnteredValuesAreLimited)
{
    struct Case
    {
        bool clamp;
        std::vector<float> before;
        float entered;
        int index;
        std::vector<float> after;
    };
    // In clamped mode an entered value stays between its neighbours and inside the range. For
    // example, 0.9 at index 1 between 0.2 and 0.8 becomes 0.8.
    const Case cases[] = {
        {true, {0.2f, 0.5f, 0.8f}, 0.9f, 1, {0.2f, 0.8f, 0.8f}},
        {true, {0.2f, 0.5f, 0.8f}, 0.1f, 1, {0.2f, 0.2f, 0.8f}},
        {true, {0.2f, 0.5f, 0.8f}, -0.5f, 0, {0.0f, 0.5f, 0.8f}},
        {true, {0.2f, 0.5f, 0.8f}, 1.5f, 2, {0.2f, 0.5f, 1.0f}},
        // Free mode: moving up pulls the lower values down to it, moving down pushes the inner
        // upper values (never the last) up to it; the moved value itself is not limited.
        {false, {0.2f, 0.5f, 0.8f}, 0.1f, 2, {0.2f, 0.5f, 0.1f}},
        {false, {0.6f, 0.7f, 0.8f}, 0.9f, 2, {0.6f, 0.7f, 0.9f}},
        {false, {0.2f, 0.5f, 0.6f, 0.8f}, 0.1f, 0, {0.1f, 0.5f, 0.6f, 0.8f}},
        {false, {0.2f, 0.5f, 0.6f, 0.8f}, 0.55f, 1, {0.2f, 0.55f, 0.6f, 0.8f}},
        {false, {0.2f, 0.3f, 0.4f, 0.8f}, 0.7f, 0, {0.7f, 0.3f, 0.4f, 0.8f}},
        {false, {0.2f, 0.3f, 0.4f, 0.45f}, 0.35f, 1, {0.2f, 0.35f, 0.4f, 0.45f}},
        {false, {0.1f, 0.3f, 0.9f}, 0.95f, 1, {0.1f, 0.95f, 0.9f}},
        {false, {0.1f, 0.2f, 0.25f, 0.9f}, 0.22f, 0, {0.22f, 0.2f, 0.25f, 0.9f}},
        {false, {0.1f, 0.5f, 0.3f, 0.4f, 0.9f}, 0.45f, 1, {0.1f, 0.45f, 0.45f, 0.45f, 0.9f}},
        {false, {0.9f, 0.2f, 0.3f}, 1.5f, 2, {0.9f, 0.2f, 1.5f}},
    };
    for (const auto& c : cases)
    {
        vantor::Slider s;
        s.clampToNeighbours = c.clamp;
        setValues (s, c.before);
        s.setValueAt (c.entered, c.index);
        const auto after = valuesOf (s);
        ASSERT_EQ (after.size(), c.after.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_NEAR (after[i], c.after[i], 1e-6)
                << "clamp " << c.clamp << " entered " << c.entered << " at " << i;
    }

    vantor::Slider s;
    // The constrainer is applied to the entered value: 0.33 becomes round(3.3) / 10 = 0.3.
    s.valueConstrainer = [] (float v) { return std::round (v * 10.0f) / 10.0f; };
    setValues (s, {0.5f});
    s.setValueAt (0.33f, 0);
    EXPECT_FLOAT_EQ (s.getValueAt (0), 0.3f);
}

TEST (Slider, TheNearestValueAndTheLeftOneOnATie)
{
    struct Case
    {
        std::vector<float> values;
        float x;
        int expected;
    };
    const Case cases[] = {
        {{0.4f, 0.6f}, 50.0f, 0}, {{0.6f, 0.4f}, 50.0f, 1}, // equal distances: the one left of the mouse
        {{0.3f, 0.3f}, 50.0f, 1},                           // equal values left of it: the later
        {{0.7f, 0.7f}, 50.0f, 0},                           // equal values right of it: the earlier
        {{0.1f, 0.9f}, 80.0f, 1}, {{0.5f}, 0.0f, 0},
    };
    for (const auto& c : cases)
    {
        vantor::Slider s;
        // With a width of 100, position 0.4 lies at x 40 and 0.6 at x 60, both 10 from x 50.
        s.setSize (100, 20);
        setValues (s, c.values);
        EXPECT_EQ (s.getNearestValueIndex (c.x), std::optional<int> (c.expected)) << c.x;
    }
    // With no values there is no nearest index.
    vantor::Slider empty;
    empty.setSize (100, 20);
    EXPECT_FALSE (empty.getNearestValueIndex (10.0f).has_value());
}

TEST (Slider, BanneretTrackClicksAndBanners)
{
    StubLook look;
    vantor::BanneretSlider s;
    s.setLookAndFeel (&look);
    s.setSize (200, 50);
    // The track area of a 200 by 50 slider.
    EXPECT_EQ (s.getTrackArea(), juce::Rectangle<int> (30, 19, 140, 12));
    setValues (s, {0.2f, 0.8f});

    // x 100 is position (100 - 30) / 140 = 0.5. The values at 0.2 and 0.8 are equally far from it,
    // so the left one, index 0, moves.
    testgui::click (s, {100.0f, 25.0f}); // inside the track: the nearest value moves to the click
    EXPECT_EQ (valuesOf (s), (std::vector<float>{0.5f, 0.8f}));

    testgui::click (s, {100.0f, 5.0f}); // on a banner without horizontal movement: nothing
    EXPECT_EQ (valuesOf (s), (std::vector<float>{0.5f, 0.8f}));
    // Dragging 56 pixels left moves the value by 56 / 140 = 0.4, from 0.5 to 0.1.
    testgui::drag (s, {100.0f, 5.0f}, {44.0f, 5.0f}, 2); // dragging the banner moves its value
    EXPECT_NEAR (s.getValueAt (0), 0.1f, 1e-6);

    s.setEnabled (false);
    // A disabled slider takes no hits in its track.
    EXPECT_FALSE (s.hitTest (100, 25));

    s.setEnabled (true);
    s.setSuffix (" s");
    testgui::renderComponent (s, "toolkit", "banneret-slider", 2.0f);
    // The look is detached before StubLook goes out of scope, so the slider does not keep a
    // pointer to it.
    s.setLookAndFeel (nullptr);
}

TEST (Slider, TypedTextIsRewrittenToAShortNumber)
{
    // Each row gives the exact text that rewriteValueText should return for the typed input.
    const std::pair<const char*, const char*> cases[] = {
        {"-1234.567", "-123.5"}, {"-123.456", "-123.4"}, {"12a34", "123"}, {"0.8", "0.8"}, {".5", ".5"},
        {"-.5", "-.5"},          {"1-2.3", "123."},      {"", ""},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ (vantor::Slider::rewriteValueText (typed), expected) << typed;
}

TEST (Slider, DoubleClickOnABannerEditsItsValue)
{
    StubLook look;
    vantor::BanneretSlider s;
    s.setLookAndFeel (&look);
    s.setSize (200, 50);
    setValues (s, {0.25f, 0.75f});

    testgui::send (s, testgui::Mouse::doubleClick, {100.0f, 25.0f}); // inside the track: nothing
    EXPECT_EQ (s.getValueEditor(), nullptr);

    // The banner is computed again before each double-click, because the value and so its box may
    // have moved since.
    const auto bannerOfFirst = [&s]
    {
        return vantor::Slider::computeTickRectangles (s.getLocalBounds(), s.getTrackArea(),
                                                      s.getRelativePositions())[0]
            .getCentre()
            .toFloat();
    };
    testgui::send (s, testgui::Mouse::doubleClick, bannerOfFirst());
    auto* editor = s.getValueEditor();
    ASSERT_NE (editor, nullptr);
    // The editor opens showing the current value to two decimals, as a child of the slider.
    EXPECT_EQ (editor->getText(), "0.25");
    EXPECT_EQ (editor->getParentComponent(), &s);

    editor->setText ("-1234.567", true);
    // Typed text is rewritten later, so the message loop is pumped until the short form appears.
    EXPECT_TRUE (testgui::pumpUntil ([&] { return editor->getText() == "-123.5"; }, 1000));
    editor->setText ("0.4", true);
    // Return commits the text as the value and removes the editor.
    testgui::pressKey (*editor, juce::KeyPress::returnKey);
    EXPECT_TRUE (testgui::pumpUntil ([&] { return s.getValueEditor() == nullptr; }, 1000));
    EXPECT_FLOAT_EQ (s.getValueAt (0), 0.4f);

    testgui::send (s, testgui::Mouse::doubleClick, bannerOfFirst());
    ASSERT_NE (s.getValueEditor(), nullptr);
    s.getValueEditor()->setText ("0.1", true);
    // Escape drops the typed 0.1 and removes the editor, so the value stays 0.4.
    testgui::pressKey (*s.getValueEditor(), juce::KeyPress::escapeKey);
    EXPECT_TRUE (testgui::pumpUntil ([&] { return s.getValueEditor() == nullptr; }, 1000));
    EXPECT_FLOAT_EQ (s.getValueAt (0), 0.4f);
    s.setLookAndFeel (nullptr);
}

TEST (Slider, ValueChangesRepaintAndNotify)
{
    vantor::Slider s;
    int changes = 0;
    s.onValueChange = [&changes] { ++changes; };
    setValues (s, {0.5f});
    // The counter is reset after setup, so only the setValueAt below is counted, and it must
    // notify exactly once.
    changes = 0;
    s.setValueAt (0.7f, 0);
    EXPECT_TRUE (testgui::pumpUntil ([&] { return changes == 1; }, 1000));

    // A bound source shows and edits the owner's value.
    juce::Value owned (0.3);
    // After referTo, the slider's value reads from the owner's Value, and setValueAt writes back
    // into it as the double of the float entered.
    s.getValueObject (0).referTo (owned);
    EXPECT_FLOAT_EQ (s.getValueAt (0), 0.3f);
    s.setValueAt (0.6f, 0);
    EXPECT_DOUBLE_EQ ((double)owned.getValue(), (double)0.6f);
}
