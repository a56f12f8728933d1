/*
 * Draws a box over the part of the time line named by the subRegionTimeRange value, mapped through
 * the layer's own time range. getBox computes the rectangle and widens a narrow one to
 * minViewportExtendInPixel; draw fills and outlines it and records the sub-range in lastDrawn.
 * getLayerBounds joins that recorded range with the current one, so a repaint covers both the
 * box's old and new places.
 */
#include "history/ViewPortLayer.h"

#include <cmath>

const juce::Identifier ViewPortLayer::ViewableIDs::subRegionTimeRange ("subRegionTimeRange");
const juce::Identifier ViewPortLayer::ViewableIDs::minViewportExtendInPixel ("minViewportExtendInPixel");

ViewPortLayer::ViewPortLayer (const juce::Identifier& name) : LayerBaseView (name)
{
    addViewableIds ({&ViewableIDs::subRegionTimeRange, &ViewableIDs::minViewportExtendInPixel});
    setValue (&ViewableIDs::minViewportExtendInPixel, 30);
    const auto frame = juce::Colour (0xffffffff);
    setColour (frameColourId, frame);
    // getAlpha is 255 for this opaque white, so the fill gets 51 of 255, a fifth of the frame's
    // opacity.
    setColour (fillColourId,
               frame.withAlpha ((juce::uint8)juce::jmin (255, juce::roundToInt (frame.getAlpha() * 0.2f))));
}

Audio::TimeRange ViewPortLayer::getSubRange() const
{
    return Audio::TimeRange::fromVar (getValueOr (&ViewableIDs::subRegionTimeRange, juce::var()));
}

float ViewPortLayer::toX (const Audio::Time& t, const Audio::TimeRange& r) const
{
    // Linear map from samples to pixels: with a width of 200 and r spanning 0 to 48000 samples, t
    // at 12000 gives x 50.
    return (float)getWidth() * (float)(t.samples - r.getStart().samples) /
           (float)(r.getEnd().samples - r.getStart().samples);
}

juce::Rectangle<float> ViewPortLayer::getBox() const
{
    const auto r = getTimeRange();
    const auto s = getSubRange();
    // No box without a sub-range, on an empty view range, for ranges that are not compatible, or
    // when the sub-range lies outside the view.
    if (!hasValue (&ViewableIDs::subRegionTimeRange) || r.isEmpty() || !r.isCompatibleWith (s) ||
        !s.intersects (r))
        return {};
    auto box = juce::Rectangle<float>::leftTopRightBottom (toX (s.getStart(), r), 0.0f, toX (s.getEnd(), r),
                                                           (float)getHeight());
    const int m = (int)getValueOr (&ViewableIDs::minViewportExtendInPixel, 0);
    // Example with m 30 and a 10-pixel box: d is 10, so the box grows by 10 on each side to 30 and
    // is then shifted back inside 0..width if that pushed it past an edge.
    if (box.getWidth() < (float)m)
    {
        const int d = (m - juce::roundToInt (box.getWidth())) / 2;
        box = box.expanded ((float)d, 0.0f);
        if (box.getRight() > (float)getWidth())
            box.setX ((float)getWidth() - box.getWidth());
        if (box.getX() < 0.0f)
            box.setX (0.0f);
    }
    return box;
}

void ViewPortLayer::valueChanged (ViewableId)
{
    const auto s = getSubRange();
    // An invalid sub-range causes no repaint.
    if (s.isValid())
        repaintArea ({});
}

void ViewPortLayer::viewResized()
{
    repaintArea ({});
}

void ViewPortLayer::mouseEnter (const juce::MouseEvent&)
{
    repaintArea ({});
}

void ViewPortLayer::mouseExit (const juce::MouseEvent&)
{
    repaintArea ({});
}

juce::Rectangle<int> ViewPortLayer::getLayerBounds()
{
    const auto r = getTimeRange();
    const auto s = getSubRange();
    if (!hasValue (&ViewableIDs::subRegionTimeRange) || r.isEmpty() || !r.isCompatibleWith (s) ||
        !r.isCompatibleWith (lastDrawn) || !r.intersects (lastDrawn))
        return {};
    // Spans both the current sub-range and the one last drawn, so one repaint clears the old box
    // and paints the new one.
    const float x1 = toX (juce::jmin (s.getStart(), lastDrawn.getStart()), r);
    const float x2 = toX (juce::jmax (lastDrawn.getEnd(), s.getEnd()), r);
    // Room for a box that was widened to its minimum.
    const int m = (int)getValueOr (&ViewableIDs::minViewportExtendInPixel, 0);
    const float extra = (float)juce::jmax (0, m / 2);
    // Grown by half a pixel and rounded out to whole pixels.
    return juce::Rectangle<float>::leftTopRightBottom (x1 - extra, 0.0f, x2 + extra, (float)getHeight())
        .expanded (0.5f)
        .getSmallestIntegerContainer();
}

void ViewPortLayer::draw (juce::Graphics& g)
{
    const auto box = getBox();
    if (box.getHeight() <= 0.0f)
        return;
    // Recorded only when a box is actually drawn; getLayerBounds later joins this range with the
    // new one.
    lastDrawn = getSubRange();
    g.setColour (findColour (fillColourId));
    g.fillRect (box);
    g.setColour (findColour (frameColourId));
    juce::Path outline;
    outline.addRectangle (box);
    g.strokePath (outline,
                  juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
