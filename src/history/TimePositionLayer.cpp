/*
 * Draws a one-pixel vertical line at the time held in verticalTimePosition. updatePosition maps
 * that time onto the shown range as a column, or -1, and repaints only the 3-pixel strips around
 * the old and new columns. draw and getLayerBounds then use the stored column.
 */
#include "history/TimePositionLayer.h"

const juce::Identifier TimePositionLayer::ViewableIDs::verticalTimePosition ("verticalTimePosition");

TimePositionLayer::TimePositionLayer (const juce::Identifier& name) : LayerBaseView (name)
{
    addViewableIds ({&ViewableIDs::verticalTimePosition});
    setColour (lineColourId, juce::Colour (0xffffffff));
}

juce::Rectangle<int> TimePositionLayer::stripAround (int x) const
{
    // Columns x-1 to x+1, clipped to the view; for example, x 0 gives left 0 and width 2.
    const int left = juce::jmax (x - 1, 0);
    const int right = juce::jmin (x + 2, getWidth());
    if (right - left < 0 || getHeight() < 0)
        return {};
    return {left, 0, right - left, getHeight()};
}

void TimePositionLayer::updatePosition()
{
    const auto value = getValueOr (&ViewableIDs::verticalTimePosition, juce::var());
    const auto t = value.isVoid() ? Audio::Time() : juce::VariantConverter<Audio::Time>::fromVar (value);
    const auto r = getTimeRange();
    int x = -1;
    if (!r.isEmpty() && r.isCompatibleWith (t))
    {
        const float length = (float)(r.getEnd().samples - r.getStart().samples);
        // For example, a 48000-sample range on 960 pixels with the time 12000 samples in gives
        // column 240.
        x = roundToPixel ((float)(t.samples - r.getStart().samples) / length * (float)getWidth());
    }
    // An unchanged column needs no repaint.
    if (x == positionX)
        return;
    const int previous = positionX;
    positionX = x;
    // The old strip too, so that no ghost play head stays behind.
    if (previous >= 0 && previous < getWidth())
        repaintArea (stripAround (previous));
    // Off-view columns, including -1, are not repainted.
    if (x >= 0 && x < getWidth())
        repaintArea (stripAround (x));
}

void TimePositionLayer::valueChanged (ViewableId)
{
    updatePosition();
}

void TimePositionLayer::viewResized()
{
    updatePosition();
}

juce::Rectangle<int> TimePositionLayer::getLayerBounds()
{
    return stripAround (positionX);
}

void TimePositionLayer::draw (juce::Graphics& g)
{
    if (positionX >= 0 && positionX < getWidth() && getHeight() > 0)
    {
        g.setColour (findColour (lineColourId));
        g.fillRect (positionX, 0, 1, getHeight());
    }
}
