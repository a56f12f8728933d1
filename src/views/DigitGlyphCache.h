#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

// The outlines of a font's glyphs for a small character set, taken once, from which numbers are
// built without laying text out per frame. Characters may be given a fixed advance (the widest
// glyph's width) so that columns of digits do not jitter, and a text may be fitted into an area
// with the same scale for every text of the set.
class DigitGlyphCache
{
public:
    DigitGlyphCache (const juce::Font& font, const juce::Array<juce::juce_wchar>& characters);

    // Replaces the font and the set and measures again.
    void build (const juce::Font& font, const juce::Array<juce::juce_wchar>& characters);

    // The character's outline (left edge at x = 0, baseline at y = 0), or an empty one.
    const juce::Path& getGlyph (juce::juce_wchar c) const;

    // Unscaled: the characters' advances and one unit between each two.
    float getTextWidth (const juce::String& text, const juce::Array<juce::juce_wchar>& fixedAdvance) const;
    // The tallest-glyph height at which the text would be this wide (0 for a text of no width).
    float getHeightForWidth (const juce::String& text, float width,
                             const juce::Array<juce::juce_wchar>& fixedAdvance) const;
    float getWidthForHeight (const juce::String& text, float height,
                             const juce::Array<juce::juce_wchar>& fixedAdvance) const;

    // Appends the text's outlines to the path, placed in the area by the justification (and
    // scaled to fit it when asked), and answers the text's bounds before placement. A text with
    // nothing to draw appends nothing and answers the empty rectangle.
    juce::Rectangle<float> getTextArea (const juce::String& text, juce::Rectangle<int> area,
                                        juce::Justification justification, bool fitToArea,
                                        const juce::Array<juce::juce_wchar>& fixedAdvance,
                                        juce::Path& path) const;

    const juce::Font& getFont() const noexcept { return font; }
    float getNarrowestGlyphWidth() const noexcept { return narrowestWidth; }
    float getWidestGlyphWidth() const noexcept { return widestWidth; }
    float getLowestGlyphHeight() const noexcept { return lowestHeight; }
    float getTallestGlyphHeight() const noexcept { return tallestHeight; }

private:
    struct Glyph
    {
        juce::Path outline;
        float width = 0.0f;
        float height = 0.0f;
    };

    const Glyph* findGlyph (juce::juce_wchar c) const;
    float getAdvance (juce::juce_wchar c, const juce::Array<juce::juce_wchar>& fixedAdvance) const;

    juce::Font font;
    juce::Array<juce::juce_wchar> characters;
    juce::Path emptyGlyph;
    float narrowestWidth = 0.0f;
    float widestWidth = 0.0f;
    float lowestHeight = 0.0f;
    float tallestHeight = 0.0f;
    std::map<juce::juce_wchar, Glyph> glyphs;
};
