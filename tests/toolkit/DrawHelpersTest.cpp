/*
 * Checks DrawHelpers, the style stack and drawing routines shared by the control looks. Each test
 * paints into a transparent image and probes alpha or colour at chosen pixels. A DrawHelpers
 * object keeps a stack of configurations whose current entry holds the enabled appearance, which
 * createBoxPath, drawBox and getAppearance read. The static routines for images, text paths,
 * rounded boxes, edge gradients, arrows and unit conversion take everything as arguments.
 * paintedBounds reduces a render to the box around its painted pixels, so placement compares as
 * one rectangle.
 */
#include "toolkit/DrawHelpers.h"

#include <gtest/gtest.h>

using vantor::DrawHelpers;

namespace
{
juce::Image blank (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true);
}

// The smallest rectangle holding every pixel that is not fully transparent.
juce::Rectangle<int> paintedBounds (const juce::Image& image)
{
    // Stays empty until the first painted pixel sets any, so an unpainted image returns an empty
    // rectangle.
    juce::Rectangle<int> r;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
            {
                r = any ? r.getUnion ({x, y, 1, 1}) : juce::Rectangle<int> (x, y, 1, 1);
                any = true;
            }
    return r;
}

juce::Image solid (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), juce::Colours::white);
    return image;
}

// A style whose fill, shading and outline are told apart by their channels.
void useProbeStyle (DrawHelpers& helpers)
{
    // Green fill, red shading and blue outline, so each channel of a pixel shows which layer
    // painted it.
    auto& a = helpers.current().enabled;
    a.fillColour = juce::Colour (0xff00ff00);
    a.topShadeColour = juce::Colour (0xffff0000);
    a.sideShadeColour = juce::Colour (0xffff0000);
    a.outlineColour = a.highlightedOutlineColour = a.downOutlineColour = juce::Colour (0xff0000ff);
    a.cornerRadius = 8;
    a.shadeSize = 5.0f;
    a.outlineThickness = 1.0f;
}
} // namespace

TEST (DrawHelpers, CornersAreRoundedOnlyWhereNeitherEdgeIsConnected)
{
    // Edges 1 left, 2 right, 4 top, 8 bottom; expected square corners TL, TR, BL, BR.
    struct Case
    {
        int edges;
        bool tl, tr, bl, br;
    };
    // A corner is square when either adjacent edge is connected. For 1 | 8, left squares TL and BL
    // and bottom squares BL and BR, leaving only TR round.
    const Case cases[] = {
        {0, false, false, false, false},  {1, true, false, true, false}, {2, false, true, false, true},
        {3, true, true, true, true},      {4, true, true, false, false}, {8, false, false, true, true},
        {1 | 8, true, false, true, true},
    };
    DrawHelpers helpers;
    helpers.current().enabled.cornerRadius = 8;
    for (const auto& c : cases)
    {
        auto image = blank (40, 20);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.fillPath (helpers.createBoxPath ({0.0f, 0.0f, 40.0f, 20.0f}, c.edges, true));
        }
        // A radius of 8 leaves each rounded corner's extreme pixel transparent, so alpha above 200
        // means a square corner.
        const bool corners[] = {
            image.getPixelAt (0, 0).getAlpha() > 200, image.getPixelAt (39, 0).getAlpha() > 200,
            image.getPixelAt (0, 19).getAlpha() > 200, image.getPixelAt (39, 19).getAlpha() > 200};
        EXPECT_EQ (corners[0], c.tl) << "edges " << c.edges;
        EXPECT_EQ (corners[1], c.tr) << "edges " << c.edges;
        EXPECT_EQ (corners[2], c.bl) << "edges " << c.edges;
        EXPECT_EQ (corners[3], c.br) << "edges " << c.edges;
    }
}

TEST (DrawHelpers, BoxShadesTopAndUnconnectedSidesButNeverTheBottom)
{
    struct Case
    {
        int edges;
        bool top, left, right;
    };
    // With no connected edges the top, left and right are shaded. Connecting left and right
    // removes the side shades, and connecting the top removes the top shade.
    const Case cases[] = {{0, true, true, true}, {1 | 2, true, false, false}, {4, false, true, true}};
    for (const auto& c : cases)
    {
        DrawHelpers helpers;
        useProbeStyle (helpers);
        auto image = blank (60, 30);
        {
            juce::Graphics g (image);
            helpers.drawBox (g, {0.0f, 0.0f, 60.0f, 30.0f}, false, false, true, c.edges);
        }
        // In the probe style red comes only from the shade colours, so red above 40 marks shading.
        auto shaded = [&] (int x, int y) { return image.getPixelAt (x, y).getRed() > 40; };
        EXPECT_EQ (shaded (30, 2), c.top) << "edges " << c.edges;
        EXPECT_EQ (shaded (2, 20), c.left) << "edges " << c.edges;
        EXPECT_EQ (shaded (57, 20), c.right) << "edges " << c.edges;
        EXPECT_FALSE (shaded (30, 27)) << "edges " << c.edges;
        EXPECT_EQ (image.getPixelAt (30, 15), juce::Colour (0xff00ff00)) << "fill in the middle";
        EXPECT_GT (image.getPixelAt (30, 29).getBlue(), 100) << "outline on the bottom edge";
    }
}

TEST (DrawHelpers, TheStackNeverEmpties)
{
    DrawHelpers helpers;
    const auto first = helpers.current().enabled.fillColour;
    // Popping the last entry is ignored, so one configuration always remains.
    helpers.pop();
    EXPECT_EQ (helpers.size(), 1u);
    EXPECT_EQ (helpers.current().enabled.fillColour, first);
    {
        // A ScopedConfiguration pushes a copy of the current configuration and pops when its scope
        // ends.
        DrawHelpers::ScopedConfiguration scoped (helpers);
        helpers.current().enabled.fillColour = juce::Colours::red;
        EXPECT_EQ (helpers.size(), 2u);
        helpers.pop(); // the caller pops its own copy: the scoped one then finds only one left
    }
    // After the extra pop, leaving the scope still keeps one entry with the base fill.
    EXPECT_EQ (helpers.size(), 1u);
    EXPECT_EQ (helpers.current().enabled.fillColour, first);

    {
        DrawHelpers::ScopedConfiguration scoped (helpers);
        helpers.current().enabled.cornerRadius = 11;
        EXPECT_EQ (helpers.getAppearance (true).cornerRadius, 11);
    }
    // The scoped radius of 11 is gone with the scope, leaving the default 4.
    EXPECT_EQ (helpers.getAppearance (true).cornerRadius, 4);
}

TEST (DrawHelpers, DefaultStyleIsTheToolkitLookAndHalfAsBrightWhenDisabled)
{
    DrawHelpers helpers;
    const auto e = helpers.getAppearance (true);
    const auto d = helpers.getAppearance (false);
    EXPECT_EQ (e.fillColour, juce::Colour (0xff333333));
    EXPECT_EQ (helpers.getOutlineColour (true, true, true), juce::Colour (0xfff1f1f1));
    EXPECT_EQ (helpers.getOutlineColour (false, true, true), juce::Colour (0xffa5a5a5));
    EXPECT_EQ (helpers.getOutlineColour (false, false, true), juce::Colour (0xff666666));
    EXPECT_EQ (e.topShadeColour, juce::Colour (0xff171817));
    EXPECT_EQ (e.cornerRadius, 4);
    EXPECT_FLOAT_EQ (e.shadeSize, 5.0f);
    EXPECT_FLOAT_EQ (e.outlineThickness, 1.0f);
    // The default fill 0x33 has brightness 0.2, so the disabled fill is expected near 0.1.
    EXPECT_NEAR (d.fillColour.getBrightness(), e.fillColour.getBrightness() / 2.0f, 0.01f);
    EXPECT_NEAR (d.downOutlineColour.getBrightness(), e.downOutlineColour.getBrightness() / 2.0f, 0.01f);
}

TEST (DrawHelpers, ImagesAreHalvedUntilTheyFit)
{
    struct Case
    {
        int imageW, imageH;
        juce::Rectangle<int> box, expected;
    };
    const Case cases[] = {
        {64, 64, {0, 0, 16, 16}, {0, 0, 16, 16}},   // four times too large: a quarter
        {16, 16, {0, 0, 40, 40}, {12, 12, 16, 16}}, // fits: full size, centred
        {40, 20, {0, 0, 30, 40}, {5, 15, 20, 10}},  // too wide only: half
        {64, 64, {0, 0, 0, 10}, {}},                // no room at all: nothing
    };
    // Image sides are halved until both fit. 40x20 in a 30x40 box becomes 20x10, centred at ((30 -
    // 20) / 2, (40 - 10) / 2) = (5, 15).
    for (const auto& c : cases)
    {
        auto image = blank (40, 40);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::black);
            DrawHelpers::drawImageCentredFitting (g, solid (c.imageW, c.imageH), c.box);
        }
        EXPECT_EQ (paintedBounds (image), c.expected) << c.imageW << "x" << c.imageH;
    }
    auto image = blank (10, 10);
    juce::Graphics g (image);
    // A null image draws nothing.
    DrawHelpers::drawImageCentredFitting (g, juce::Image(), {0, 0, 10, 10});
    EXPECT_TRUE (paintedBounds (image).isEmpty());
}

TEST (DrawHelpers, TextPathsAreScaledDownIntoTheirBoxAndPlacedByTheFlags)
{
    const juce::Font font (20.0f);
    // A 1000-pixel box is large enough that the text keeps its natural size, giving the width to
    // compare against.
    auto natural =
        DrawHelpers::createTextPath ("Kestra", font, {0.0f, 0.0f, 1000.0f, 1000.0f}, 1 | 8).getBounds();
    ASSERT_GT (natural.getWidth(), 10.0f);

    struct Case
    {
        int justification;
    };
    // A box half as wide as the natural text forces a scale-down to exactly the box's width.
    const juce::Rectangle<float> box (10.0f, 20.0f, natural.getWidth() / 2.0f, 100.0f);
    // In JUCE's Justification flags, 1 | 8 is top-left, 2 | 16 is bottom-right and 36 is centred.
    const Case cases[] = {{1 | 8}, {2 | 16}, {36}};
    for (const auto& c : cases)
    {
        auto b = DrawHelpers::createTextPath ("Kestra", font, box, c.justification).getBounds();
        EXPECT_NEAR (b.getWidth(), box.getWidth(), 0.01f) << c.justification;
        if (c.justification == (1 | 8))
        {
            EXPECT_NEAR (b.getX(), box.getX(), 0.01f);
            EXPECT_NEAR (b.getY(), box.getY(), 0.01f);
        }
        else if (c.justification == (2 | 16))
        {
            EXPECT_NEAR (b.getRight(), box.getRight(), 0.01f);
            EXPECT_NEAR (b.getBottom(), box.getBottom(), 0.01f);
        }
        else
        {
            EXPECT_NEAR (b.getCentreY(), box.getCentreY(), 0.01f);
        }
    }
    // A text that fits keeps its size.
    auto small = DrawHelpers::createTextPath ("Kestra", font, {0.0f, 0.0f, 500.0f, 100.0f}, 36).getBounds();
    EXPECT_NEAR (small.getWidth(), natural.getWidth(), 0.01f);
    // A zero-width box gives an empty path.
    EXPECT_TRUE (DrawHelpers::createTextPath ("Kestra", font, {0.0f, 0.0f, 0.0f, 10.0f}, 36).isEmpty());
}

TEST (DrawHelpers, RoundedBoxWithoutAreaDrawsNothing)
{
    const juce::Rectangle<float> areas[] = {
        {5.0f, 5.0f, 0.0f, 20.0f}, {5.0f, 5.0f, 20.0f, 0.0f}, {5.0f, 5.0f, -3.0f, 20.0f}};
    for (auto area : areas)
    {
        auto image = blank (30, 30);
        {
            juce::Graphics g (image);
            DrawHelpers::drawRoundedBox (g, area, 3.0f, 2.0f, juce::Colours::white, juce::Colours::red, 5.0f,
                                         juce::Colours::black);
        }
        EXPECT_TRUE (paintedBounds (image).isEmpty());
    }
    auto image = blank (30, 30);
    {
        juce::Graphics g (image);
        DrawHelpers::drawRoundedBox (g, {0.0f, 0.0f, 30.0f, 30.0f}, 3.0f, 1.0f, juce::Colour (0xff00ff00),
                                     juce::Colour (0xff0000ff), 5.0f, juce::Colour (0xffff0000));
    }
    EXPECT_EQ (image.getPixelAt (15, 15), juce::Colour (0xff00ff00));
    EXPECT_GT (image.getPixelAt (15, 1).getRed(), 100) << "top shading";
    EXPECT_GT (image.getPixelAt (15, 29).getBlue(), 100) << "outline";
}

TEST (DrawHelpers, EdgeGradientsShadeOnlyTheirEdge)
{
    struct Case
    {
        int edge;
        juce::Point<int> shaded, clear;
    };
    // Edge flags 1, 2, 8 and 16 shade the left, right, top and bottom. Each shade reaches 6 pixels
    // in, so a point near the opposite side stays transparent.
    const Case cases[] = {
        {1, {1, 20}, {38, 20}}, {2, {38, 20}, {1, 20}}, {8, {20, 1}, {20, 38}}, {16, {20, 38}, {20, 1}}};
    for (const auto& c : cases)
    {
        auto image = blank (40, 40);
        juce::Path p;
        p.addRectangle (0.0f, 0.0f, 40.0f, 40.0f);
        {
            juce::Graphics g (image);
            DrawHelpers::fillEdgeGradient (g, p, c.edge, 6.0f, juce::Colours::red);
        }
        EXPECT_GT (image.getPixelAt (c.shaded.x, c.shaded.y).getAlpha(), 150) << "edge " << c.edge;
        EXPECT_EQ (image.getPixelAt (c.clear.x, c.clear.y).getAlpha(), 0) << "edge " << c.edge;
    }
    // Flag 0 names no edge, 4 is none of the four above, and 3 combines left and right; each is
    // expected to draw nothing.
    for (int edge : {0, 4, 3})
    {
        auto image = blank (10, 10);
        juce::Path p;
        p.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
        {
            juce::Graphics g (image);
            DrawHelpers::fillEdgeGradient (g, p, edge, 6.0f, juce::Colours::red);
        }
        EXPECT_TRUE (paintedBounds (image).isEmpty()) << "edge " << edge;
    }
}

TEST (DrawHelpers, ArrowsPointWhereTheyAreTold)
{
    for (bool down : {false, true})
    {
        auto image = blank (20, 20);
        {
            juce::Graphics g (image);
            DrawHelpers::drawArrow (g, {0.0f, 0.0f, 20.0f, 20.0f}, juce::Colours::white, 1.0f, 0.707f, down);
        }
        auto b = paintedBounds (image);
        ASSERT_FALSE (b.isEmpty());
        // The wide base of the triangle is the row with the most painted pixels.
        auto rowWidth = [&] (int y)
        {
            int n = 0;
            for (int x = 0; x < 20; ++x)
                n += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
            return n;
        };
        // Rows one inside the top and two inside the bottom skip the anti-aliased edge rows. A
        // wider top row means the base is on top and the arrow points down.
        EXPECT_EQ (rowWidth (b.getY() + 1) > rowWidth (b.getBottom() - 2), down) << "down " << down;
    }
}

TEST (DrawHelpers, PixelsAndMillimetresConvertBothWays)
{
    const juce::Point<int> at (10, 10);
    // A round trip through both conversions at the same screen point returns the input within
    // 1e-9, including zero and a fractional value.
    for (double px : {0.0, 1.0, 300.0, 1234.5})
        EXPECT_NEAR (DrawHelpers::millimetresToPixels (DrawHelpers::pixelsToMillimetres (px, at), at), px,
                     1e-9);
    // With no displays, 300 pixels convert to 25.4 millimetres, one inch.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        EXPECT_NEAR (DrawHelpers::pixelsToMillimetres (300.0, at), 25.4, 1e-9);
    }
}
