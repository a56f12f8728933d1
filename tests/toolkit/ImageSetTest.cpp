/*
 * Checks an image set and its animation component. The set hands out its first image, or the next
 * one in turn starting from the second and wrapping. It also draws the first image stretched into
 * a target rectangle, and an empty set hands out invalid images. The animation ticks at an
 * interval derived from its frame rate and shows the next image of the set each time it is
 * painted.
 */
#include "toolkit/ImageSet.h"

#include <gtest/gtest.h>

namespace
{
// A w by h ARGB image with every pixel cleared to c, so reading a single pixel identifies which
// image was drawn.
juce::Image filled (juce::Colour c, int w = 4, int h = 4)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}
} // namespace

TEST (ImageSet, NextImageWrapsAroundFromTheSecond)
{
    const juce::Colour colours[] = {juce::Colours::red, juce::Colours::green, juce::Colours::blue};
    // The expected logical bounds are half of each of the four numbers given: 2, 4, 10, 20 become
    // 1, 2, 5, 10.
    vantor::ImageSet set ({filled (colours[0]), filled (colours[1]), filled (colours[2])}, {2, 4, 10, 20});
    // Indices of the images getNextImage should return, starting from the second and wrapping
    // after the third; getFirstImage is unaffected by these calls.
    const int expected[] = {1, 2, 0, 1};
    for (int i : expected)
        EXPECT_EQ (set.getNextImage().getPixelAt (0, 0), colours[i]);
    EXPECT_EQ (set.getFirstImage().getPixelAt (0, 0), colours[0]);
    EXPECT_EQ (set.getLogicalBounds(), juce::Rectangle<float> (1.0f, 2.0f, 5.0f, 10.0f));
}

TEST (ImageSet, AnEmptySetGivesInvalidImagesAndDrawsNothing)
{
    vantor::ImageSet set;
    EXPECT_FALSE (set.getFirstImage().isValid());
    EXPECT_FALSE (set.getNextImage().isValid());
    juce::Image canvas (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (canvas);
    set.drawFirstImage (g, 0, {0.0f, 0.0f, 8.0f, 8.0f});
    // Zero alpha in the middle of the cleared canvas means nothing was drawn.
    EXPECT_EQ (canvas.getPixelAt (4, 4).getAlpha(), 0);
}

TEST (ImageSet, FirstImageIsStretchedToTheTarget)
{
    vantor::ImageSet set ({filled (juce::Colours::red, 4, 2)}, {0, 0, 4, 2});
    juce::Image canvas (juce::Image::ARGB, 20, 20, true);
    {
        // Scoped in its own block so the Graphics is gone, and its drawing done, before the pixels
        // are read.
        juce::Graphics g (canvas);
        set.drawFirstImage (g, 0, {2.0f, 2.0f, 10.0f, 16.0f});
    }
    // The 4x2 image stretched to (2, 2, 10, 16) covers x 2 to 12 and y 2 to 18, so (3, 16) is
    // inside it and (14, 10) is to its right.
    EXPECT_EQ (canvas.getPixelAt (3, 16), juce::Colours::red);
    EXPECT_EQ (canvas.getPixelAt (14, 10).getAlpha(), 0);
}

TEST (ImageSetAnimation, TicksAtItsFrameRateAndAdvancesWithEveryPaint)
{
    struct Case
    {
        float fps;
        int interval;
    };
    // The interval is 1000 ms divided by the frame rate, in whole ms: 12 fps gives 83.3, so 83; 25
    // gives 40; 30 gives 33.3, so 33.
    for (auto c : {Case{12.0f, 83}, Case{25.0f, 40}, Case{30.0f, 33}})
    {
        vantor::ImageSet set ({filled (juce::Colours::red), filled (juce::Colours::green)}, {0, 0, 4, 4});
        vantor::ImageSetAnimation animation (&set, c.fps);
        animation.start();
        EXPECT_EQ (animation.getInterval(), c.interval);
        animation.stop();
        EXPECT_FALSE (animation.isRunning());
    }
    vantor::ImageSet set ({filled (juce::Colours::red), filled (juce::Colours::green)}, {0, 0, 4, 4});
    vantor::ImageSetAnimation animation (&set, 12.0f);
    animation.setSize (4, 4);
    // Each paint draws the next image, so with two images the paints show green, red, green.
    const juce::Colour expected[] = {juce::Colours::green, juce::Colours::red, juce::Colours::green};
    for (auto colour : expected)
    {
        juce::Image canvas (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (canvas);
        animation.paintEntireComponent (g, false);
        EXPECT_EQ (canvas.getPixelAt (2, 2), colour);
    }
}
