/*
 * Turns a set of characters in one font into outline paths, each shifted so its left edge sits at
 * x = 0, and records the narrowest, widest, lowest and tallest outline. Text is then laid out from
 * these paths alone. Each character advances by its own width, or by the widest width when it is
 * listed in fixedAdvance, with a one-unit gap between characters. getTextArea builds that path,
 * optionally scales it to fit an area, aligns it by the justification and appends it to the
 * caller's path. The measuring functions use the same advance rule, so their widths match the
 * unscaled layout.
 */
#include "views/DigitGlyphCache.h"

#include <cmath>

namespace
{
// Along one axis: half the free space when centred, all of it at the far side, else none.
float placementOffset (float freeSpace, juce::Justification justification, int centredFlag, int farSideFlag)
{
    // Centring wins when both flags are set. Example: 20 units of free space centred gives an
    // offset of 10.
    if (justification.testFlags (centredFlag))
        return freeSpace / 2.0f;
    if (justification.testFlags (farSideFlag))
        return freeSpace;
    // Left or top justification, or no flag at all, keeps the text at the area's start.
    return 0.0f;
}
} // namespace

DigitGlyphCache::DigitGlyphCache (const juce::Font& fontToUse, const juce::Array<juce::juce_wchar>& set)
{
    // Characters without a glyph get this empty path.
    emptyGlyph.setUsingNonZeroWinding (true);
    build (fontToUse, set);
}

void DigitGlyphCache::build (const juce::Font& fontToUse, const juce::Array<juce::juce_wchar>& set)
{
    // build may run again, so all earlier state is discarded first.
    glyphs.clear();
    font = fontToUse;
    characters = set;
    narrowestWidth = widestWidth = lowestHeight = tallestHeight = 0.0f;

    juce::String text;
    for (auto c : characters)
        text += juce::String::charToString (c);

    juce::GlyphArrangement arrangement;
    // The huge width keeps any character from being curtailed, and no ellipsis is added.
    arrangement.addCurtailedLineOfText (font, text, 0.0f, 0.0f, 1.0e10f, false);

    // Glyph i is stored under character i. The minimum stops the loop at whichever list is
    // shorter.
    const int count = juce::jmin (arrangement.getNumGlyphs(), characters.size());
    for (int i = 0; i < count; ++i)
    {
        Glyph glyph;
        arrangement.getGlyph (i).createPath (glyph.outline);
        const auto bounds = glyph.outline.getBounds();
        glyph.width = bounds.getWidth();
        glyph.height = bounds.getHeight();

        // The first glyph seeds the extremes. With no glyphs at all, they stay 0.
        if (i == 0)
        {
            narrowestWidth = widestWidth = glyph.width;
            lowestHeight = tallestHeight = glyph.height;
        }
        else
        {
            narrowestWidth = juce::jmin (narrowestWidth, glyph.width);
            widestWidth = juce::jmax (widestWidth, glyph.width);
            lowestHeight = juce::jmin (lowestHeight, glyph.height);
            tallestHeight = juce::jmax (tallestHeight, glyph.height);
        }

        // Only the horizontal offset is removed; the vertical position is kept, so every glyph
        // keeps the same baseline.
        glyph.outline.applyTransform (juce::AffineTransform::translation (-bounds.getX(), 0.0f));
        // A character repeated in the set overwrites its earlier entry, but both glyphs still
        // count toward the extremes.
        glyphs[characters[i]] = std::move (glyph);
    }
}

const DigitGlyphCache::Glyph* DigitGlyphCache::findGlyph (juce::juce_wchar c) const
{
    const auto found = glyphs.find (c);
    return found != glyphs.end() ? &found->second : nullptr;
}

const juce::Path& DigitGlyphCache::getGlyph (juce::juce_wchar c) const
{
    const auto* glyph = findGlyph (c);
    return glyph != nullptr ? glyph->outline : emptyGlyph;
}

float DigitGlyphCache::getAdvance (juce::juce_wchar c,
                                   const juce::Array<juce::juce_wchar>& fixedAdvance) const
{
    // The fixed advance applies even to a character that has no glyph.
    if (fixedAdvance.contains (c))
        return widestWidth;
    const auto* glyph = findGlyph (c);
    // Unknown characters add no width of their own.
    return glyph != nullptr ? glyph->width : 0.0f;
}

float DigitGlyphCache::getTextWidth (const juce::String& text,
                                     const juce::Array<juce::juce_wchar>& fixedAdvance) const
{
    float width = 0.0f;
    int count = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++count)
        width += getAdvance (p.getAndAdvance(), fixedAdvance);
    // One gap per pair of characters. Example: "12" with widths 5 and 7 gives 5 + 7 + 1 = 13.
    // Empty text gives 0.
    return width + static_cast<float> (juce::jmax (0, count - 1));
}

float DigitGlyphCache::getHeightForWidth (const juce::String& text, float width,
                                          const juce::Array<juce::juce_wchar>& fixedAdvance) const
{
    const float textWidth = getTextWidth (text, fixedAdvance);
    // Scales the tallest glyph by the ratio of width to text width. Zero text width answers 0
    // instead of dividing.
    return textWidth > 0.0f ? width / textWidth * tallestHeight : 0.0f;
}

float DigitGlyphCache::getWidthForHeight (const juce::String& text, float height,
                                          const juce::Array<juce::juce_wchar>& fixedAdvance) const
{
    // The inverse. Example: text width 13, tallest 10 and height 20 give 26.
    return tallestHeight > 0.0f ? getTextWidth (text, fixedAdvance) * (height / tallestHeight) : 0.0f;
}

juce::Rectangle<float> DigitGlyphCache::getTextArea (const juce::String& text, juce::Rectangle<int> area,
                                                     juce::Justification justification, bool fitToArea,
                                                     const juce::Array<juce::juce_wchar>& fixedAdvance,
                                                     juce::Path& path) const
{
    juce::Path textPath;
    textPath.setUsingNonZeroWinding (true);
    float x = 0.0f;
    float tallestMet = 0.0f;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto* glyph = findGlyph (c);
        const float advance = getAdvance (c, fixedAdvance);
        if (glyph != nullptr)
        {
            // A narrow glyph sits in the middle of its fixed-advance cell.
            textPath.addPath (glyph->outline,
                              juce::AffineTransform::translation (x + (advance - glyph->width) / 2.0f, 0.0f));
            tallestMet = juce::jmax (tallestMet, glyph->height);
        }
        // Unknown characters still add the one-unit gap.
        x += advance + 1.0f;
    }

    // Nothing drawable (no text, or unknown characters only): nothing to place or scale by.
    if (!(tallestMet > 0.0f))
        return {};

    const auto outline = textPath.getBounds();
    // The width is the advance span (x minus the trailing gap), not the ink, while the top and
    // height come from the outline.
    juce::Rectangle<float> bounds (0.0f, outline.getY(), juce::jmax (x - 1.0f, 0.0f), outline.getHeight());

    if (fitToArea)
    {
        // Scaled as if the text held the tallest glyph of the set, so that "111" and "888" (or
        // "-") come out at the same size.
        const float fittedHeight = std::ceil (outline.getHeight() * (tallestHeight / tallestMet));
        const float fittedWidth = std::ceil (bounds.getWidth());
        if (fittedHeight > 0.0f && fittedWidth > 0.0f)
        {
            // The smaller ratio keeps the aspect. Example: an area of 40×20 with fitted size 26×10
            // gives min(1.54, 2) = 1.54.
            const float s = juce::jmin (static_cast<float> (area.getHeight()) / fittedHeight,
                                        static_cast<float> (area.getWidth()) / fittedWidth);
            textPath.applyTransform (juce::AffineTransform::scale (s));
            // The bounds are scaled about the origin just like the path, so the two stay in step.
            bounds = bounds.transformedBy (juce::AffineTransform::scale (s));
        }
    }

    const float left =
        static_cast<float> (area.getX()) +
        placementOffset (static_cast<float> (area.getWidth()) - bounds.getWidth(), justification,
                         juce::Justification::horizontallyCentred, juce::Justification::right);
    const float top =
        static_cast<float> (area.getY()) +
        placementOffset (static_cast<float> (area.getHeight()) - bounds.getHeight(), justification,
                         juce::Justification::verticallyCentred, juce::Justification::bottom);

    // Moves the bounds' top-left corner onto (left, top). The returned rectangle keeps its
    // unplaced origin; only its size reflects the layout.
    path.addPath (textPath, juce::AffineTransform::translation (left - bounds.getX(), top - bounds.getY()));
    return bounds;
}
