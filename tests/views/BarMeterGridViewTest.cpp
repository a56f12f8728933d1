#include "views/BarMeterGridView.h"
#include "common/ComponentRender.h"

#include <gtest/gtest.h>

namespace
{
struct MarginLook : juce::LookAndFeel_V4, BarMeterGridView::LookAndFeelMethods
{
    juce::Font getGridFont() override { return juce::Font ("lato", "medium", 10.0f); }
    juce::BorderSize<float> getGridMargins() override { return juce::BorderSize<float> (16.0f); }
};

// The width the grid reserves for a label: its glyphs with digits and signs in one cell width.
float labelWidth (const juce::String& text)
{
    const juce::Array<juce::juce_wchar> characters{'0', '1', '2', '3', '4', '5', '6',
                                                   '7', '8', '9', '-', '.', '+'};
    const juce::Array<juce::juce_wchar> fixed{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '+', '-'};
    return DigitGlyphCache (juce::Font ("lato", "medium", 10.0f), characters).getTextWidth (text, fixed);
}
} // namespace

TEST (BarMeterGridView, InsetsAndLinePositions)
{
    BarMeterGridView grid;
    grid.setSize (120, 300);
    // Without marks the labels still get the room of "-999"; without the look's methods the outer
    // margins are 10.
    const auto reserved = ComponentView::roundToPixel (10.0f + labelWidth ("-999"));
    EXPECT_EQ (grid.getGridInsets().getLeft(), reserved);
    EXPECT_EQ (grid.getGridInsets().getRight(), reserved);

    // With the look's margins of 16 and a 10 high font: 21 above and below, g = 258.
    MarginLook look;
    grid.setLookAndFeel (&look);
    grid.setMarks ({GridMark (1.0f, "0", 2), GridMark (0.0f, "-60", 2), GridMark (0.5f, "-30", 2)});
    const auto insets = grid.getGridInsets();
    EXPECT_EQ (insets.getTop(), 21);
    EXPECT_EQ (insets.getBottom(), 21);
    EXPECT_EQ (insets.getLeft(), ComponentView::roundToPixel (16.0f + labelWidth ("-60")));
    ASSERT_EQ (grid.getLinePositions().size(), 3);
    EXPECT_EQ (grid.getLinePositions()[0], 21.0f);
    EXPECT_EQ (grid.getLinePositions()[1], 278.0f); // min (279, 279 - 1)
    EXPECT_EQ (grid.getLinePositions()[2], 150.0f);

    // Label boxes as wide as the left margin, at both edges, centred on their lines.
    const auto first = grid.getFirstLabelBoxes()[2], second = grid.getSecondLabelBoxes()[2];
    EXPECT_EQ (first.getX(), 0.0f);
    EXPECT_EQ (second.getRight(), 120.0f);
    EXPECT_EQ (first.getWidth(), second.getWidth());
    EXPECT_EQ (first.getCentreY(), 150.0f);
    grid.setLookAndFeel (nullptr);
}

TEST (BarMeterGridView, LinesInTheColourOfTheirKindAndLabelsInTheirs)
{
    BarMeterGridView grid;
    grid.setSize (120, 300);
    struct Row
    {
        float position;
        int kind;
        int colourId;
        juce::Colour colour;
    };
    const Row rows[] = {
        {0.1f, 0, 0xffff104, juce::Colour (0xffff0000)}, {0.3f, 1, 0xffff103, juce::Colour (0xff00ff00)},
        {0.5f, 2, 0xffff101, juce::Colour (0xff0000ff)}, {0.7f, 3, 0xffff102, juce::Colour (0xffffff00)},
        {0.9f, 7, 0xffff101, juce::Colour (0xff0000ff)}, // a kind without a colour of its own
    };
    std::vector<GridMark> marks;
    for (const auto& r : rows)
    {
        marks.emplace_back (r.position, "", r.kind);
        grid.setColour (r.colourId, r.colour);
    }
    const juce::Colour labelColour (0xffff00ff);
    grid.setColour (BarMeterGridView::labelColourId, labelColour);
    grid.setMarks (marks);
    auto image = testgui::paintComponent (grid);
    for (std::size_t i = 0; i < marks.size(); ++i)
        EXPECT_EQ (image.getPixelAt (60, (int)grid.getLinePositions()[(int)i]).getARGB(),
                   rows[i].colour.getARGB())
            << "kind " << rows[i].kind;

    // The labels are drawn in their own colour.
    grid.setMarks ({GridMark (0.5f, "-30", 2)});
    image = testgui::paintComponent (grid);
    const auto box = grid.getFirstLabelBoxes()[0].toNearestInt();
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colours::transparentBlack, box), 10);
    int inLabelColour = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            inLabelColour += image.getPixelAt (x, y).withAlpha (1.0f) == labelColour ? 1 : 0;
    EXPECT_GT (inLabelColour, 5);
}
