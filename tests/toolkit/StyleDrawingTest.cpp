/*
 * Pixel-count tests for two drawing helpers. fillBorder paints a border ring of a given thickness
 * around bounds, clipped to a paint area. drawChevron draws a downward chevron inset within its
 * box.
 */
#include "toolkit/StyleDrawing.h"
#include "common/ComponentRender.h"

#include <gtest/gtest.h>

TEST (StyleDrawing, FillBorderFillsTheRingWithinThePaintArea)
{
    struct Row
    {
        juce::Rectangle<int> paintArea;
        juce::BorderSize<int> thickness;
        int filled;
    };
    // First row worked through: a 2-pixel ring on 20 x 10 fills 200 minus the 16 x 6 inside, which
    // is 104 pixels. The last row's 2 x 2 area lies inside the ring's hole.
    const Row rows[] = {
        {{0, 0, 20, 10}, juce::BorderSize<int> (2), 20 * 10 - 16 * 6},
        {{0, 0, 20, 5}, juce::BorderSize<int> (2), 20 * 2 + 2 * 3 * 2}, // clipped to the upper half
        {{0, 0, 20, 10}, juce::BorderSize<int> (8), 20 * 10},           // thicker than the bounds
        {{0, 0, 20, 10}, juce::BorderSize<int> (0, 3, 0, 0), 3 * 10},   // one side only
        {{5, 4, 2, 2}, juce::BorderSize<int> (2), 0},                   // nothing of the ring painted
    };
    for (const auto& r : rows)
    {
        juce::Image image (juce::Image::ARGB, 20, 10, true);
        juce::Graphics g (image);
        Styles::fillBorder (g, r.paintArea, {0, 0, 20, 10}, r.thickness, juce::Colours::red);
        EXPECT_EQ (testgui::countPixelsNotOf (image, juce::Colours::transparentBlack), r.filled)
            << r.paintArea.toString();
    }
}

TEST (StyleDrawing, ChevronPointsDownInsideItsBox)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (image);
        Styles::drawChevron (g, {0.0f, 0.0f, 20.0f, 20.0f}, 0.5f, juce::Colours::transparentBlack,
                             juce::Colours::white);
    }
    // Inset by 5: the arms run from (5, 5) and (15, 5) to (10, 15).
    EXPECT_GT (image.getPixelAt (10, 14).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (5, 5).getAlpha(), 0);
    // (10, 5) lies between the upper ends of the two arms, so it stays clear.
    EXPECT_EQ (image.getPixelAt (10, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
}
