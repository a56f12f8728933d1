/*
 * Two stateless painting helpers. One fills the border ring of a rectangle, clipped to the area
 * being painted. The other draws a downward chevron inside a box, optionally over a filled
 * backing.
 */
#include "toolkit/StyleDrawing.h"

namespace Styles
{
void fillBorder (juce::Graphics& g, juce::Rectangle<int> paintArea, juce::Rectangle<int> bounds,
                 juce::BorderSize<int> thicknesses, juce::Colour colour)
{
    auto rest = bounds;
    // Strips are cut off in the order top, bottom, left, right, so the side strips span only the
    // height left between the top and bottom ones. Negative thicknesses count as zero.
    const auto top = rest.removeFromTop (juce::jmax (0, thicknesses.getTop()));
    const auto bottom = rest.removeFromBottom (juce::jmax (0, thicknesses.getBottom()));
    const auto left = rest.removeFromLeft (juce::jmax (0, thicknesses.getLeft()));
    const auto right = rest.removeFromRight (juce::jmax (0, thicknesses.getRight()));

    juce::RectangleList<int> parts;
    for (const auto& strip : {top, bottom, left, right})
    {
        const auto part = strip.getIntersection (paintArea);
        if (!part.isEmpty())
            parts.add (part);
    }
    // Nothing is set or filled when no strip touches the paint area.
    if (parts.isEmpty())
        return;
    g.setColour (colour);
    g.fillRectList (parts);
}

void drawChevron (juce::Graphics& g, juce::Rectangle<float> box, float insetProportion,
                  juce::Colour boxColour, juce::Colour arrowColour)
{
    // The proportion is clamped to 0..1, so the inset runs from none to half the smaller side;
    // e.g. a 20 × 10 box at 0.7 is inset by 3.5.
    const auto inset =
        juce::jmin (box.getWidth(), box.getHeight()) * 0.5f * juce::jlimit (0.0f, 1.0f, insetProportion);
    const auto inner = box.reduced (inset);

    juce::Path v;
    const juce::Point<float> tip (inner.getCentreX(), inner.getBottom());
    juce::Path left, right;
    left.addLineSegment ({inner.getTopLeft(), tip}, 1.0f);
    right.addLineSegment ({inner.getTopRight(), tip}, 1.0f);
    v.addPath (left);
    v.addPath (right);

    if (!boxColour.isTransparent())
    {
        g.setColour (boxColour);
        // The backing is the chevron's bounds grown back by the inset, so it covers about the
        // original box rather than only the V.
        g.fillRect (v.getBounds().expanded (inset));
    }
    g.setColour (arrowColour);
    g.fillPath (v);
}
} // namespace Styles
