/*
 * Tests for the Styles drawing helpers that sliders use: where value boxes sit next to their
 * thumbs, which corner of a thumb path is rounded, and which colours drawLinearSlider paints. They
 * also check that vantor::Slider::computeTickRectangles gives the same boxes as Styles by default.
 */
#include "toolkit/SliderDrawing.h"
#include "toolkit/Slider.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

TEST (SliderDrawing, ValueBoxesHangBesideTheirThumbs)
{
    struct Row
    {
        const char* name;
        Rect bounds, track;
        juce::Array<float> positions;
        std::vector<Rect> boxes;
    };
    // Thumb x is track x plus position times track width. At 0.25 the thumb is at 90 and its box
    // ends just right of it (51 to 91). At 0.75 it is at 190 and the box starts there. With three
    // thumbs the boxes alternate below, above and below. A full-width track leaves zero-width
    // boxes.
    const Row rows[] = {
        {"one thumb", {0, 0, 280, 40}, {40, 15, 200, 10}, {0.25f}, {{51, 0, 40, 15}}},
        {"one thumb right of the middle", {0, 0, 280, 40}, {40, 15, 200, 10}, {0.75f}, {{190, 0, 40, 15}}},
        {"three thumbs",
         {0, 0, 280, 40},
         {40, 15, 200, 10},
         {0.0f, 0.5f, 1.0f},
         {{1, 25, 40, 15}, {101, 0, 40, 15}, {240, 25, 40, 15}}},
        {"none", {0, 0, 280, 40}, {40, 15, 200, 10}, {}, {}},
        {"full-width track",
         {0, 0, 200, 40},
         {0, 15, 200, 10},
         {0.5f, 0.6f},
         {{101, 0, 0, 15}, {120, 0, 0, 15}}},
    };
    for (const auto& row : rows)
    {
        const auto boxes = Styles::computeSliderTickRectangles (row.bounds, row.track, row.positions);
        EXPECT_EQ (std::vector<Rect> (boxes.begin(), boxes.end()), row.boxes) << row.name;
        // The toolkit's sliders use the same boxes unless another geometry is installed.
        EXPECT_EQ (vantor::Slider::computeTickRectangles (row.bounds, row.track, row.positions), boxes)
            << row.name;
    }
}

TEST (SliderDrawing, ThumbPathRoundsTheCornerAwayFromTrackAndThumb)
{
    struct Row
    {
        // right and below choose which corner of the box is rounded. The other corner on the same
        // edge must stay square.
        bool right, below;
        juce::Point<float> square, rounded; // a corner kept square and the rounded one
    };
    const Row rows[] = {
        {true, false, {10, 0}, {50, 0}},
        {true, true, {10, 20}, {50, 20}},
        {false, false, {50, 0}, {10, 0}},
        {false, true, {50, 20}, {10, 20}},
    };
    const juce::Rectangle<float> box (10, 0, 40, 20);
    for (const auto& row : rows)
    {
        const auto path = Styles::createSliderThumbPath (box, 5.0f, row.right, row.below);
        EXPECT_EQ (path.getBounds(), box);
        // Points are moved 2% toward the centre so the test looks just inside each corner, where a
        // rounded corner leaves space outside the path.
        const auto inward = [&box] (juce::Point<float> p) { return p + (box.getCentre() - p) * 0.02f; };
        EXPECT_TRUE (path.contains (inward (row.square)));
        EXPECT_FALSE (path.contains (inward (row.rounded))) << row.right << row.below;
    }
}

TEST (SliderDrawing, SegmentsTakeTheirFillsAndMissingOnesAreBlack)
{
    juce::Image image (juce::Image::ARGB, 280, 40, true);
    {
        juce::Graphics g (image);
        // One thumb at 0.25 with a single fill: the segment left of the thumb gets the red fill,
        // and the segment right of it has none.
        Styles::drawLinearSlider (g, {0, 0, 280, 40}, {40, 15, 200, 10}, {0.25f}, {"-23"}, "-60", "0",
                                  {juce::FillType (juce::Colours::red)}, true);
    }
    EXPECT_EQ (image.getPixelAt (60, 20).getARGB(), 0xffff0000u);  // the first segment
    EXPECT_EQ (image.getPixelAt (200, 20).getARGB(), 0xff000000u); // the second has no fill
    EXPECT_EQ (image.getPixelAt (150, 15).getARGB(), 0xff9da3b3u); // the track frame
    EXPECT_EQ (image.getPixelAt (90, 20).getARGB(), 0xffcbe4f9u);  // the thumb line
    EXPECT_EQ (image.getPixelAt (53, 13).getARGB(), 0xffcbe4f9u);  // its value box, left of it
    // Above the track and away from the value box, nothing is painted.
    EXPECT_EQ (image.getPixelAt (120, 5).getAlpha(), 0);

    juce::Image none (juce::Image::ARGB, 280, 40, true);
    {
        juce::Graphics g (none);
        // With no thumbs there is one segment, so the single green fill covers the whole track.
        // With the final flag false, the frame is painted in another colour.
        Styles::drawLinearSlider (g, {0, 0, 280, 40}, {40, 15, 200, 10}, {}, {}, "-60", "0",
                                  {juce::FillType (juce::Colours::green)}, false);
    }
    EXPECT_EQ (none.getPixelAt (200, 20).getARGB(), juce::Colours::green.getARGB());
    EXPECT_EQ (none.getPixelAt (150, 15).getARGB(), 0xff70747fu);
}
} // namespace
