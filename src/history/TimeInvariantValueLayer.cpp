/*
 * Draws a horizontal line at one value on the layer's scale, broken by text. getLineY runs the
 * value through the transforms and maps it, clamped, to a row. Value, scale and transform changes
 * rebuild the cached value-label path, and label changes rebuild the caption path. draw places
 * copies of these paths at a quarter, half and three quarters of the width, fills padded boxes
 * behind them, and draws the line only in the gaps between the boxes.
 */
#include "history/TimeInvariantValueLayer.h"

#include "toolkit/StyleFunctions.h"

#include <cmath>

const juce::Identifier TimeInvariantValueLayer::ViewableIDs::horizontalLine ("horizontalLine");
const juce::Identifier TimeInvariantValueLayer::ViewableIDs::label ("label");

namespace
{
juce::Path layOutText (const juce::String& text)
{
    // A fixed 14-point font for both the value text and the caption.
    juce::Font font ("lato", "medium", 14.0f);
    juce::GlyphArrangement glyphs;
    // The path sits at a baseline at the origin; draw recentres each copy, so the origin does not
    // matter.
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}
} // namespace

TimeInvariantValueLayer::TimeInvariantValueLayer (const juce::Identifier& name) : LayerBaseView (name)
{
    addViewableIds ({&ViewableIDs::horizontalLine, &ViewableIDs::label});
    setColour (lineColourId, juce::Colour (0xffffffff));
    setColour (labelTextColourId, juce::Colour (0xffffffff));
    setColour (labelBackgroundColourId, juce::Colour (0x66000000));
}

float TimeInvariantValueLayer::getTransformedValue() const
{
    const auto& scale = getScaleDescription();
    const auto value = getValueOr (&ViewableIDs::horizontalLine, juce::var());
    // With no value set, the first scale point's value is used, or 0 when the scale has no points.
    const float v =
        value.isVoid() ? (scale.getNumPoints() > 0 ? scale.getPoint (0).value : 0.0f) : (float)value;
    return (float)applyValueTransforms (&ViewableIDs::horizontalLine, v);
}

int TimeInvariantValueLayer::getLineY() const
{
    // Passing true clamps the position to the scale; y flips it so that 0 lands at the bottom.
    const float p = getScaleDescription().getPositionForValue (getTransformedValue(), true);
    return roundToPixel ((float)getHeight() * (1.0f - p));
}

void TimeInvariantValueLayer::rebuildValueLabel()
{
    valueLabelPath.clear();
    // With no value, the path stays empty, which makes draw fall back to a plain full-width line.
    if (!hasValue (&ViewableIDs::horizontalLine))
        return;
    // One decimal place and the scale's label; for example 3.14159 with label "Hz" gives "3.1 Hz".
    valueText = juce::String (getTransformedValue(), 1) + " " + getScaleDescription().getLabel();
    valueLabelPath = layOutText (valueText);
}

void TimeInvariantValueLayer::valueChanged (ViewableId id)
{
    if (id == &ViewableIDs::horizontalLine)
        rebuildValueLabel();
    else if (id == &ViewableIDs::label)
    {
        captionPath.clear();
        if (hasValue (&ViewableIDs::label))
            captionPath = layOutText (getStringValue (&ViewableIDs::label));
    }
    repaintArea ({});
}

void TimeInvariantValueLayer::scaleDescriptionChanged()
{
    rebuildValueLabel();
    repaintArea ({});
}

void TimeInvariantValueLayer::valueTransformsChanged()
{
    rebuildValueLabel();
    repaintArea ({});
}

void TimeInvariantValueLayer::viewResized()
{
    repaintArea ({});
}

juce::Rectangle<int> TimeInvariantValueLayer::getLayerBounds()
{
    // The label height plus 5, centred on the line. For example, a height of 10.2 gives 16, with
    // the top at y - 8.
    const int h = (int)std::ceil (valueLabelPath.getBounds().getHeight() + 5.0f);
    return {0, getLineY() - h / 2, getWidth(), h};
}

void TimeInvariantValueLayer::draw (juce::Graphics& g)
{
    const int y = getLineY();
    const int w = getWidth();
    // Returns when the line's row is at or below the bottom edge of the clip.
    if (y >= g.getClipBounds().getBottom())
        return;
    const int state = getHighlightState();
    const auto line = Styles::deriveColour (findColour (lineColourId), state);
    // A highlighted line gets a 20-pixel band, darkened twice and at half alpha, behind it.
    if (state == highlighted)
    {
        g.setColour (Styles::darkenColour (Styles::darkenColour (line)).withAlpha ((juce::uint8)0x80));
        g.fillRect (0, y - 10, w, 20);
    }
    g.setColour (line);
    // With no value label there are no boxes, so the line runs the full width.
    if (valueLabelPath.isEmpty())
    {
        if (w > 0)
            g.fillRect (0, y, w, 1);
        return;
    }

    const juce::Path* paths[] = {&valueLabelPath, &captionPath, &valueLabelPath};
    const float fractions[] = {0.25f, 0.5f, 0.75f};
    juce::Path placed[3];
    juce::Rectangle<float> boxes[3];
    for (int i = 0; i < 3; ++i)
    {
        placed[i] = *paths[i];
        const auto centre = placed[i].getBounds().getCentre();
        // Each copy's centre moves to its rounded fraction of the width on the line's row; for
        // example, a width of 400 gives centres at 100, 200 and 300.
        placed[i].applyTransform (juce::AffineTransform::translation (
            (float)roundToPixel ((float)w * fractions[i]) - centre.x, (float)y - centre.y));
        // 3 pixels of padding around each text.
        boxes[i] = placed[i].getBounds().expanded (3.0f);
    }
    g.setColour (findColour (labelBackgroundColourId));
    for (const auto& box : boxes)
        g.fillRect (box);

    g.setColour (line);
    const auto segment = [&] (float x1, float x2)
    {
        if (x2 > x1)
            g.fillRect (juce::Rectangle<float> (x1, (float)y, x2 - x1, 1.0f));
    };
    // Segments fill only the gaps: from the left edge to the first box, between neighbouring
    // boxes, and from the last box to the right edge. Overlapping boxes leave no segment.
    if (boxes[0].getX() > 0.0f)
        segment (0.0f, boxes[0].getX());
    for (int i = 0; i < 2; ++i)
        if (boxes[i + 1].getX() > boxes[i].getRight())
            segment (boxes[i].getRight(), boxes[i + 1].getX());
    if (boxes[2].getRight() < (float)w)
        segment (boxes[2].getRight(), (float)w);

    // A dimmed layer keeps its boxes and line but hides the text.
    if (state != dimmed)
    {
        g.setColour (findColour (labelTextColourId));
        for (const auto& path : placed)
            g.fillPath (path);
    }
}
