/*
 * Tests DigitGlyphCache, which keeps glyph outlines for a fixed character set of one font and uses
 * them to measure and lay out text. Characters in the fixed list advance by the widest glyph's
 * width, others by their own width, with a gap of 1 between glyphs. Characters outside the cached
 * set add gaps but no width. getTextArea places the text's path in an area by justification and
 * can scale it to fit, using the tallest cached glyph as the height so that all strings fit alike.
 */
#include "views/DigitGlyphCache.h"
#include "toolkit/EmbeddedFonts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::Array<juce::juce_wchar> chars (const char* text)
{
    juce::Array<juce::juce_wchar> result;
    for (auto c : juce::String (text))
        result.add (c);
    return result;
}

const auto digits = chars ("0123456789");

DigitGlyphCache makeCache()
{
    // Lato regular at height 40, caching digits, signs, the point, L and U; 'x' is left out on
    // purpose so it can serve as an uncached character.
    return DigitGlyphCache (
        juce::Font (vantor::EmbeddedFonts::getLatoTypeface ("regular")).withHeight (40.0f),
        chars ("0123456789-+.LU"));
}
} // namespace

TEST (DigitGlyphCache, FixedAdvanceAndGaps)
{
    const auto cache = makeCache();
    ASSERT_GT (cache.getWidestGlyphWidth(), cache.getNarrowestGlyphWidth());
    ASSERT_GT (cache.getTallestGlyphHeight(), cache.getLowestGlyphHeight());

    const float widest = cache.getWidestGlyphWidth();
    const float one = cache.getGlyph ('1').getBounds().getWidth();
    // Glyph outlines are stored with their left edge at x = 0.
    EXPECT_FLOAT_EQ (cache.getGlyph ('1').getBounds().getX(), 0.0f);

    struct Case
    {
        const char* text;
        bool fixed;
        float width;
    };
    const Case cases[] = {
        {"111", true, 3.0f * widest + 2.0f},
        {"888", true, 3.0f * widest + 2.0f},
        {"111", false, 3.0f * one + 2.0f},
        {"1x1", true, 2.0f * widest + 2.0f}, // unknown: no width, but its gaps
        {"", true, 0.0f},
        {"1", false, one},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (cache.getTextWidth (c.text, c.fixed ? digits : juce::Array<juce::juce_wchar>()),
                         c.width)
            << c.text;

    EXPECT_TRUE (cache.getGlyph ('x').isEmpty());
    // Empty or uncached text has no height for any width.
    EXPECT_FLOAT_EQ (cache.getHeightForWidth ("", 100.0f, digits), 0.0f);
    EXPECT_FLOAT_EQ (cache.getHeightForWidth ("x", 100.0f, digits), 0.0f);
    const float w = cache.getTextWidth ("10", digits);
    // Height follows width in proportion: twice the text width gives twice the tallest glyph's
    // height, and half that height gives half the width.
    EXPECT_FLOAT_EQ (cache.getHeightForWidth ("10", w * 2.0f, digits), 2.0f * cache.getTallestGlyphHeight());
    EXPECT_FLOAT_EQ (cache.getWidthForHeight ("10", cache.getTallestGlyphHeight() / 2.0f, digits), w / 2.0f);
}

TEST (DigitGlyphCache, TextAreaPlacementAndFitting)
{
    const auto cache = makeCache();
    const juce::Rectangle<int> area (10, 20, 300, 60);

    // Unscaled: right-justified text ends at the area's right edge, centred text sits in the middle.
    struct Case
    {
        juce::Justification justification;
        float expectedLeft;
    };
    const float width = cache.getTextWidth ("-12.5", digits);
    const Case cases[] = {
        {juce::Justification::left, 10.0f},
        {juce::Justification::centred, 10.0f + (300.0f - width) / 2.0f},
        {juce::Justification::right, 10.0f + 300.0f - width},
    };
    for (const auto& c : cases)
    {
        juce::Path path;
        const auto r = cache.getTextArea ("-12.5", area, c.justification, false, digits, path);
        // Without fitting, the returned area is the text's own size with x = 0; only the path is
        // moved into the area by justification.
        EXPECT_FLOAT_EQ (r.getX(), 0.0f);
        EXPECT_FLOAT_EQ (r.getWidth(), width);
        EXPECT_NEAR (path.getBounds().getX(), c.expectedLeft, 1.0e-3f);
    }

    // A narrow digit sits in the middle of its fixed-advance cell.
    juce::Path one;
    // Under the fixed list, a '1' is centred in a cell as wide as the widest glyph, so its left
    // edge is 10 + (widest − width of '1') / 2.
    cache.getTextArea ("1", area, juce::Justification::left, false, digits, one);
    EXPECT_NEAR (one.getBounds().getX(),
                 10.0f + (cache.getWidestGlyphWidth() - cache.getGlyph ('1').getBounds().getWidth()) / 2.0f,
                 1.0e-3f);

    // Fitted into 100 x 20 by the smaller ratio, with the set's tallest glyph as the height.
    const juce::Rectangle<int> box (0, 0, 100, 20);
    juce::Path eights;
    // The expected fit scale is the smaller of 20 / h8 and 100 / (the width of "888" rounded up).
    // h8 is the height of "888" scaled up to the tallest glyph and rounded up.
    const auto r8 = cache.getTextArea ("888", box, juce::Justification::centred, true, digits, eights);
    juce::Path scratch;
    const float h8 = std::ceil (
        cache.getTextArea ("888", box, juce::Justification::topLeft, false, digits, scratch).getHeight() *
        (cache.getTallestGlyphHeight() / cache.getGlyph ('8').getBounds().getHeight()));
    const float s = juce::jmin (20.0f / h8, 100.0f / std::ceil (cache.getTextWidth ("888", digits)));
    EXPECT_NEAR (r8.getWidth(), cache.getTextWidth ("888", digits) * s, 1.0e-3f);
    EXPECT_LE (eights.getBounds().getBottom(), 20.001f);
    EXPECT_LE (eights.getBounds().getRight(), 100.001f);

    juce::Path ones;
    const auto r1 = cache.getTextArea ("111", box, juce::Justification::centred, true, digits, ones);
    // Fixed advances give "111" the same fitted width as "888".
    EXPECT_FLOAT_EQ (r1.getWidth(), r8.getWidth());

    // A short glyph is scaled as if it were the tallest: "-" gets the scale "8" would get alone.
    juce::Path dash, eight;
    const auto rd = cache.getTextArea ("-", box, juce::Justification::topLeft, true, digits, dash);
    const auto re = cache.getTextArea ("8", box, juce::Justification::topLeft, true, digits, eight);
    const float dashScale = rd.getWidth() / cache.getTextWidth ("-", digits);
    const float eightScale = re.getWidth() / cache.getTextWidth ("8", digits);
    EXPECT_FLOAT_EQ (dashScale, eightScale);

    // Nothing to draw: an empty area and an untouched path.
    for (const char* text : {"", "xyz"})
    {
        juce::Path untouched;
        // An empty or uncached string returns an empty rectangle and leaves the path empty.
        EXPECT_TRUE (
            cache.getTextArea (text, box, juce::Justification::centred, true, digits, untouched).isEmpty());
        EXPECT_TRUE (untouched.isEmpty());
    }
}
