/*
 * Checks that createSubSection builds each setup row with the expected name, a fixed-width label
 * section and a Headline whose lines, colours and fonts derive from SetupPanelFactory's
 * point-to-height factor. The fixture installs PluginLookAndFeel as the default look and feel for
 * the length of each test, so fonts and painting read it. The first test traces a table of titles
 * and subtitles through the row, the second paints the headline and counts pixels in its two
 * halves, and the third checks how page content stacks rows.
 */
#include "panels/Headline.h"
#include "panels/SetupPanelFactory.h"

#include "common/ComponentRender.h"
#include "editor/PluginLookAndFeel.h"
#include "toolkit/Section.h"

#include <gtest/gtest.h>

namespace
{
class SetupPanelRowsTest : public ::testing::Test
{
protected:
    // The default is cleared again in the destructor because the look-and-feel member dies with
    // the fixture, and later tests must not see a pointer to it.
    SetupPanelRowsTest() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~SetupPanelRowsTest() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    PluginLookAndFeel look;
};

// One table entry: expectedName is the title with every "*" turned into "_", and lines is 1 for an
// empty subtitle and 2 otherwise.
struct RowCase
{
    const char* title;
    const char* subtitle;
    const char* expectedName;
    int lines;
};
} // namespace

TEST_F (SetupPanelRowsTest, RowNamesAndLabelHeights)
{
    // Heights are given in points and divided by this factor, so a 14-point title has a font
    // height of 14 / f; a zero factor would make every height below infinite, hence the assertion.
    const float f = SetupPanelFactory::getHeightToPointsFactor();
    ASSERT_GT (f, 0.0f);
    const float titleHeight = 14.0f / f;
    EXPECT_NEAR (SetupPanelFactory::getTitleFont().getHeight(), titleHeight, 1e-4f);
    // The standard text height is 16 points converted the same way and rounded once to whole
    // pixels.
    EXPECT_EQ (SetupPanelFactory::getStandardTextHeight(), juce::roundToInt (16.0f / f));

    // "*A*B" shows that every "*" is replaced in the name, not only the first.
    const RowCase cases[] = {
        {"VERSION", "", "VERSION", 1},
        {"Integrated*", "[LUFS]", "Integrated_", 2},
        {"*A*B", "", "_A_B", 1},
        {"Input Gain", "dB", "Input Gain", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        // The justification passed here lands on the label section, while the row itself comes out
        // centred.
        auto row = createSubSection (c.title, c.subtitle, juce::Justification::centredTop);
        EXPECT_EQ (row->getName(), c.expectedName);
        EXPECT_EQ (row->getJustification(), juce::Justification (juce::Justification::centred));

        auto children = row->getChildren();
        ASSERT_EQ (children.size(), 2);
        EXPECT_EQ (children[0]->getName(), "LABEL");
        EXPECT_EQ (children[1]->getName(), "Content");
        // The "*" step in the path matches the first-level section whatever its name, so the
        // lookup reaches the content child.
        EXPECT_EQ (row->findSection ("*/Content", false), children[1]);

        auto* label = children[0];
        const auto limits = label->getLimits();
        EXPECT_EQ (limits.effectiveWidth.min, 100);
        EXPECT_EQ (limits.effectiveWidth.max, 100);
        // The line count is multiplied before rounding: two lines give round(2 * 14 / f), which
        // can differ by one from 2 * round(14 / f).
        EXPECT_EQ (limits.effectiveHeight.min, juce::roundToInt ((float)c.lines * titleHeight));
        EXPECT_EQ (limits.effectiveHeight.max, juce::roundToInt ((float)c.lines * titleHeight));
        EXPECT_EQ (label->getJustification(), juce::Justification (juce::Justification::centredTop));

        auto* headline = dynamic_cast<Headline*> (label->getComponent());
        ASSERT_NE (headline, nullptr);
        const auto& lines = headline->getLines();
        ASSERT_EQ ((int)lines.size(), c.lines);
        EXPECT_EQ (lines[0].text, c.title); // the visible title keeps its "*"
        // Title and subtitle colours differ, which the pixel-counting test relies on.
        EXPECT_EQ (lines[0].colour, juce::Colour (0xff8f95a3));
        EXPECT_TRUE (lines[0].font.isBold());
        if (c.lines == 2)
        {
            EXPECT_EQ (lines[1].text, c.subtitle);
            EXPECT_EQ (lines[1].colour, juce::Colour (0xffb9bcc5));
            // The subtitle font is 0.8 of the title height.
            EXPECT_NEAR (lines[1].font.getHeight(), 0.8f * titleHeight, 1e-4f);
        }
    }
}

TEST_F (SetupPanelRowsTest, HeadlineDrawsTheSubtitleInTheLowerHalf)
{
    auto row = createSubSection ("TITLE", "subtitle", juce::Justification::centredTop);
    auto* headline = row->findSection ("LABEL", false)->getComponent();
    ASSERT_NE (headline, nullptr);
    // A 40-pixel height splits into two 20-pixel halves for the counts below.
    headline->setSize (100, 40);
    const auto image = testgui::paintComponent (*headline);
    const juce::Rectangle<int> top (0, 0, 100, 20), bottom (0, 20, 100, 20);

    // Only pixels that exactly match the colour count, so anti-aliased edges, which blend with the
    // background, are left out.
    auto countOf = [&] (juce::Colour colour, juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y) == colour ? 1 : 0;
        return n;
    };
    EXPECT_GT (countOf (juce::Colour (0xff8f95a3), top), 0);
    // Title pixels absent from the bottom half show that the two lines do not overlap.
    EXPECT_EQ (countOf (juce::Colour (0xff8f95a3), bottom), 0);
    EXPECT_GT (countOf (juce::Colour (0xffb9bcc5), bottom), 0);
    EXPECT_EQ (countOf (juce::Colour (0xffb9bcc5), top), 0);
}

TEST_F (SetupPanelRowsTest, PageContentStacksRowsAStandardTextHeightApart)
{
    auto content = SetupPanelFactory::createPageContentSection ("GENERAL");
    content->addSection (createSubSection ("A", "", juce::Justification::centredTop));
    content->addSection (createSubSection ("B", "", juce::Justification::centredTop));
    const auto limits = content->getLimits();
    const int rowHeight = juce::roundToInt (SetupPanelFactory::getTitleFont().getHeight());
    EXPECT_EQ (content->getName(), "GENERAL");
    // Each single-line row is one rounded title height tall, and the two rows are separated by
    // exactly one standard text height.
    EXPECT_EQ (limits.effectiveHeight.min, 2 * rowHeight + SetupPanelFactory::getStandardTextHeight());
}
