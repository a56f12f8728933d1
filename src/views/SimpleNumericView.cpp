/*
 * Shows one number from the numberDisplay viewable as a filled glyph path centred in the view.
 * Value, layout and colour changes all rebuild the path. Each rebuild repaints the area of the old
 * path and of the new one. A click notifies the registered number callbacks.
 */
#include "views/SimpleNumericView.h"

SimpleNumericView::SimpleNumericView()
{
    // Glyph outlines may overlap, and non-zero winding fills those overlaps instead of leaving
    // holes.
    numberPath.setUsingNonZeroWinding (true);
    setOpaque (false);
    setColour (numberColourId, juce::Colour (0xfffbfafb));
    addViewableIds ({&NumericViewableIDs::numberDisplay});
}

void SimpleNumericView::valueChanged (ViewableId)
{
    rebuildNumberPath();
}

void SimpleNumericView::repaintValue (ViewableId)
{
    rebuildNumberPath();
    // The whole view is repainted as well, because a forced repaint may also change things outside
    // the number's bounds.
    repaintArea (NumericViewableIDs::numberDisplay, {0, 0, getWidth(), getHeight()});
}

void SimpleNumericView::viewResized()
{
    rebuildNumberPath();
}

void SimpleNumericView::colourChanged()
{
    rebuildNumberPath();
}

juce::Rectangle<float> SimpleNumericView::getNumberBand() const
{
    const int W = getViewWidth();
    const int H = getViewHeight();
    // The height is fitted to the widest expected text, "-99.9", so the band stays the same size
    // while the value changes.
    const auto textH = glyphCache.getHeightForWidth ("-99.9", (float)W, getFixedAdvanceDigits());
    return {(float)(W / 2) - (float)W * 0.5f, (float)(H / 2) - textH * 0.5f, (float)W, textH};
}

void SimpleNumericView::repaintAround (juce::Rectangle<float> b)
{
    // Growing by 2 px on each side covers anti-aliased edges, and the size is kept non-negative
    // for an empty path.
    const auto grown =
        roundEdges ({b.getX() - 2.0f, b.getY() - 2.0f, b.getWidth() + 4.0f, b.getHeight() + 4.0f});
    repaintArea (NumericViewableIDs::numberDisplay,
                 grown.withSize (juce::jmax (0, grown.getWidth()), juce::jmax (0, grown.getHeight())));
}

void SimpleNumericView::rebuildNumberPath()
{
    if (!hasNumber (&NumericViewableIDs::numberDisplay))
    {
        // When there is no number, a path that is still drawn is erased once, and an already empty
        // path causes no repaint.
        if (!numberPath.isEmpty())
        {
            repaintAround (numberPath.getBounds());
            numberPath.clear();
        }
        return;
    }
    const auto oldBounds = numberPath.getBounds();
    const auto band = getNumberBand();
    if (!isBelowScale (&NumericViewableIDs::numberDisplay))
        drawNumberText (getNumberText (&NumericViewableIDs::numberDisplay), band, 34, true, numberPath);
    else
        drawNumberText (getBelowScaleText(), band, 36, false, numberPath);
    // Both the old and the new bounds are repainted, so glyphs left from a longer earlier text are
    // erased.
    repaintAround (oldBounds);
    repaintAround (numberPath.getBounds());
}

void SimpleNumericView::draw (juce::Graphics& g)
{
    const auto b = numberPath.getBounds();
    // An empty path is not filled.
    if (b.getWidth() > 0.0f && b.getHeight() > 0.0f)
    {
        g.setColour (findColour (numberColourId));
        g.fillPath (numberPath);
    }
    // A faint white tint over the whole view shows that it reacts to the mouse while hovered.
    if (isMouseOver (false))
        g.fillAll (juce::Colour (0x12ffffff));
}

void SimpleNumericView::mouseUp (const juce::MouseEvent&)
{
    // Any mouse release on the view counts as a click on the number.
    CallbackEntry<>::notifyAll (numberClickCallbacks);
}
