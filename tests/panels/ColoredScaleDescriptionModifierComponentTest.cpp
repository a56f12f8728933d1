/*
 * Checks the editor that shows a coloured scale description, kept as a property of a `ValueTree`,
 * as a slider with one thumb for each inner point of the scale. The slider's range runs from the
 * scale's first value to its last. A dragged thumb is written back as a whole number, with each
 * point's relative position recomputed. A change made to the tree elsewhere moves, adds or removes
 * thumbs. Both directions work through posted messages, so every test delivers or pumps them
 * before it checks. The tests also cover an empty property, deletion with updates still pending,
 * and a render of the zones.
 */
#include "panels/ColoredScaleDescriptionModifierComponent.h"
#include "common/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using Point = vantor::ScaleDescription::Point;

const std::vector<juce::Colour> threeColours{juce::Colour (0xff008000), juce::Colour (0xffffff00),
                                             juce::Colour (0xffff0000)};

// Places every value linearly between the first and the last. For {-60, -23, -18, 0}, -23 sits at
// 37/60. Callers must pass at least two values whose ends differ.
ColoredScaleDescription describe (const std::vector<float>& values,
                                  std::vector<juce::Colour> colours = threeColours)
{
    const float first = values.front();
    const float last = values.back();
    juce::Array<Point> points;
    for (auto v : values)
        points.add ({v, (v - first) / (last - first)});
    return {vantor::ScaleDescription (points).withLabel ("LUFS"), std::move (colours)};
}

struct ZoneEditorTest : ::testing::Test
{
    juce::ValueTree tree{"UI"};
    const juce::Identifier key{"barMeterLoudnessColorDescription"};

    // The description is stored through its `VariantConverter`, the same form the editor reads
    // back.
    void store (const ColoredScaleDescription& d)
    {
        tree.setProperty (key, juce::VariantConverter<ColoredScaleDescription>::toVar (d), nullptr);
    }
    ColoredScaleDescription stored() const
    {
        return juce::VariantConverter<ColoredScaleDescription>::fromVar (tree[key]);
    }
    // Thumb values in index order, so they can be compared with the inner points.
    static std::vector<float> thumbs (ColoredScaleDescriptionModifierComponent& editor)
    {
        std::vector<float> values;
        for (int i = 0; i < editor.getSlider().getNumberOfValues(); ++i)
            values.push_back (editor.getSlider().getValueAt (i));
        return values;
    }
};
} // namespace

TEST_F (ZoneEditorTest, OneThumbPerInnerPoint)
{
    // Each pair gives values and the expected thumb count, which is always two less than the
    // number of values because the ends bound the range and carry no thumb.
    const std::pair<std::vector<float>, int> table[] = {{{-60.0f, 0.0f}, 0},
                                                        {{-60.0f, -10.0f, 0.0f}, 1},
                                                        {{-60.0f, -23.0f, -18.0f, 0.0f}, 2},
                                                        {{-59.0f, -20.0f, -10.0f, -6.0f, 6.0f}, 3}};
    for (const auto& [values, count] : table)
    {
        store (describe (values));
        ColoredScaleDescriptionModifierComponent editor ({tree, key});
        EXPECT_EQ (editor.getSlider().getNumberOfValues(), count);
        EXPECT_EQ (editor.getSlider().getRange(), juce::Range<float> (values.front(), values.back()));
    }
}

TEST_F (ZoneEditorTest, ShowsTheInnerBoundariesOverTheWholeScale)
{
    store (describe ({-60.0f, -23.0f, -18.0f, 0.0f}));
    ColoredScaleDescriptionModifierComponent editor ({tree, key});
    editor.setSize (300, 40);
    EXPECT_EQ (editor.getSlider().getBounds(), editor.getLocalBounds());
    EXPECT_EQ (editor.getSlider().getRange(), juce::Range<float> (-60.0f, 0.0f));
    EXPECT_EQ (thumbs (editor), (std::vector<float>{-23.0f, -18.0f}));
}

TEST_F (ZoneEditorTest, ADraggedThumbStoresAWholeNumberAtItsLinearPosition)
{
    store (describe ({-60.0f, -23.0f, -18.0f, 0.0f}));
    ColoredScaleDescriptionModifierComponent editor ({tree, key});
    // The editor reads the stored description only once its posted messages have been delivered.
    ASSERT_TRUE (testgui::deliverPosted());

    // -20.4 is stored as -20, and its position becomes (-20 + 60) / 60 = 40/60. The other points,
    // the colours and the label stay as they were.
    editor.getSlider().setValueAt (-20.4f, 0);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return stored().getScale().getPoint (1).value == -20.0f; }));

    const auto d = stored();
    ASSERT_EQ (d.getScale().getNumPoints(), 4);
    EXPECT_EQ (d.getScale().getPoint (0), Point (-60.0f, 0.0f));
    EXPECT_FLOAT_EQ (d.getScale().getPoint (1).relativePosition, 40.0f / 60.0f);
    EXPECT_EQ (d.getScale().getPoint (2).value, -18.0f);
    EXPECT_FLOAT_EQ (d.getScale().getPoint (2).relativePosition, 42.0f / 60.0f);
    EXPECT_EQ (d.getScale().getPoint (3), Point (0.0f, 1.0f));
    EXPECT_EQ (d.getColours(), threeColours);
    EXPECT_EQ (d.getScale().getLabel(), "LUFS");
    EXPECT_EQ (thumbs (editor), (std::vector<float>{-20.0f, -18.0f}));
}

TEST_F (ZoneEditorTest, AChangeMadeElsewhereMovesTheThumbs)
{
    store (describe ({-60.0f, -23.0f, -18.0f, 0.0f}));
    ColoredScaleDescriptionModifierComponent editor ({tree, key});
    ASSERT_TRUE (testgui::deliverPosted());

    // Written straight into the tree, as another view would write it; the editor picks it up
    // asynchronously.
    store (describe ({-60.0f, -30.0f, -10.0f, 0.0f}));
    ASSERT_TRUE (testgui::pumpUntil ([&] { return thumbs (editor) == std::vector<float>{-30.0f, -10.0f}; }));

    // A new last value moves the slider's end; a third boundary adds a thumb.
    store (describe ({-60.0f, -30.0f, -10.0f, -5.0f, 6.0f},
                     {threeColours[0], threeColours[1], threeColours[2], threeColours[2]}));
    // The fourth zone needs a fourth colour, which is why the last one is repeated.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return editor.getSlider().getNumberOfValues() == 3; }));
    EXPECT_EQ (editor.getSlider().getRange(), juce::Range<float> (-60.0f, 6.0f));
    EXPECT_EQ (thumbs (editor), (std::vector<float>{-30.0f, -10.0f, -5.0f}));
}

TEST_F (ZoneEditorTest, AnEmptyDescriptionLeavesTheSliderWithoutThumbs)
{
    ColoredScaleDescriptionModifierComponent editor ({tree, key});
    // Two rounds of posted messages, and still no thumbs. The editor also writes no description of
    // its own into the tree.
    ASSERT_TRUE (testgui::deliverPosted (2));
    EXPECT_EQ (editor.getSlider().getNumberOfValues(), 0);
    EXPECT_FALSE (tree.hasProperty (key));
}

TEST_F (ZoneEditorTest, DeletedWithNotificationsPendingTouchesNothing)
{
    store (describe ({-60.0f, -23.0f, -18.0f, 0.0f}));
    {
        ColoredScaleDescriptionModifierComponent editor ({tree, key});
        editor.getSlider().setValueAt (-30.0f, 0);
        store (describe ({-60.0f, -40.0f, -18.0f, 0.0f}));
    }
    ASSERT_TRUE (testgui::deliverPosted (2));
    // The later outside value stays: the drag to -30 is never written back once the editor is
    // gone.
    EXPECT_EQ (stored().getScale().getPoint (1).value, -40.0f);
}

#include "common/ComponentRender.h"
#include "editor/PluginLookAndFeel.h"

TEST_F (ZoneEditorTest, RendersTheZonesInTheirColours)
{
    PluginLookAndFeel look;
    // Components take the plugin look unless they set their own. It is reset below while `look` is
    // still alive.
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        // The true-peak meter's zones as the window sets them up by default.
        juce::Array<Point> points{Point (-59.0f, 0.0f), Point (-6.0f, 0.7f), Point (-1.0f, 0.8f),
                                  Point (6.0f, 1.0f)};
        // The dBTP points divide the scale into three zones, one for each of the three colours.
        store ({vantor::ScaleDescription (points).withLabel ("dBTP"), threeColours});
        struct Frame : juce::Component
        {
            // A dark backdrop, so the zone colours stand apart from what lies behind the editor.
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1b2028)); }
        } frame;
        ColoredScaleDescriptionModifierComponent editor ({tree, key});
        frame.setSize (420, 60);
        frame.addAndMakeVisible (editor);
        editor.setBounds (10, 10, 400, 40);
        ASSERT_TRUE (testgui::deliverPosted()); // the thumbs read the stored zones
        const auto image = testgui::renderComponent (frame, "panels", "zone-editor", 2.0f);

        // The three zones show their colours somewhere along the track.
        auto count = [&] (juce::Colour c)
        {
            // Counts exact colour matches only, so anti-aliased edges do not count; more than 20
            // such pixels shows a zone was filled.
            int n = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    n += image.getPixelAt (x, y) == c ? 1 : 0;
            return n;
        };
        for (const auto& c : threeColours)
            EXPECT_GT (count (c), 20) << c.toDisplayString (true);
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    // Lets messages posted during teardown run before the next test.
    testgui::pumpFor (20);
}
