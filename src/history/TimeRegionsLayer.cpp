/*
 * Shades time regions as full-height rectangles. The updater thread fills the front buffer with
 * the provider's ranges; the width goes unused because regions need no bucketing. draw places each
 * region with pixel-rounded edges under parts.lock and keeps the result. getLayerBounds compares a
 * fresh placement with the kept one, so that a repaint covers only the area that changed.
 */
#include "history/TimeRegionsLayer.h"

namespace
{
juce::Rectangle<int> nearestEdges (juce::Rectangle<float> box)
{
    return ComponentView::roundEdges (box);
}
} // namespace

void TimeRegionsLayer::fillDrawData (DataProvider& provider, const Audio::TimeRange& range, unsigned,
                                     std::vector<Audio::TimeRange>& out, const std::atomic<bool>& cancel)
{
    // Regions are fetched whole, so the width is ignored.
    provider.fill (range, out, cancel);
}

TimeRegionsLayer::TimeRegionsLayer (const juce::Identifier& name, std::unique_ptr<DataProvider> provider)
    : LayerBaseView (name)
{
    // Every fill set gets defaults before the updater starts.
    for (auto& fills : parts.fills)
        parts.setDefaultFills (fills);
    parts.start (*this, std::move (provider));
}

TimeRegionsLayer::~TimeRegionsLayer()
{
    parts.stop();
}

void TimeRegionsLayer::setDataProvider (std::unique_ptr<DataProvider> provider)
{
    parts.replaceProvider (std::move (provider));
}

std::vector<Audio::TimeRange> TimeRegionsLayer::getDrawData() const
{
    return parts.copyFront();
}

void TimeRegionsLayer::requestUpdate()
{
    parts.requestUpdate (*this);
}

juce::RectangleList<float> TimeRegionsLayer::placeRegions (const Audio::TimeRange& range, int width,
                                                           int height) const
{
    juce::RectangleList<float> list;
    // The lock keeps the front buffer from being swapped while it is read.
    const juce::ScopedLock sl (parts.lock);
    // An empty range has no scale: nothing is placed rather than divided by zero.
    if (range.isEmpty())
        return list;
    const float length = (float)(range.getEnd().samples - range.getStart().samples);
    const auto place = [&] (const Audio::Time& t)
    { return (float)roundToPixel ((float)width * ((float)(t.samples - range.getStart().samples) / length)); };
    for (const auto& region : parts.front)
    {
        const float x1 = place (region.getStart());
        const float x2 = place (region.getEnd());
        // A region whose end places before its start gets width 0, not a negative one.
        list.add ({x1, 0.0f, juce::jmax (x2, x1) - x1, (float)height});
    }
    return list;
}

void TimeRegionsLayer::valueChanged (ViewableId)
{
    requestUpdate();
}

void TimeRegionsLayer::draw (juce::Graphics& g)
{
    // Kept so getLayerBounds can compare the next placement against what is on screen.
    drawnRectangles = placeRegions (getTimeRange(), getWidth(), getHeight());
    if (drawnRectangles.isEmpty())
        return;
    g.setFillType (regionFills[getHighlightState()]);
    for (const auto& r : drawnRectangles)
        g.fillRect (r);
}

void TimeRegionsLayer::viewResized()
{
    // A resize needs the same new fills and data as a look-and-feel change.
    viewLookAndFeelChanged();
}

void TimeRegionsLayer::viewLookAndFeelChanged()
{
    refreshFills();
    requestUpdate();
}

juce::Rectangle<int> TimeRegionsLayer::getLayerBounds()
{
    const auto next = placeRegions (getTimeRange(), getWidth(), getHeight());
    const auto& drawn = drawnRectangles;
    // When either side is empty, the other side's whole bounds are what changes.
    if (next.isEmpty())
        return nearestEdges (drawn.getBounds());
    if (drawn.isEmpty())
        return nearestEdges (next.getBounds());

    // What the new regions no longer cover, and what they cover anew.
    auto lost = drawn;
    // Each new rectangle is cut out of the drawn area, leaving only what is no longer covered.
    for (const auto& r : next)
        lost.subtract (r);
    auto gained = next;
    for (const auto& r : drawn)
        gained.subtract (r);

    if (gained.isEmpty() && !lost.isEmpty())
        return nearestEdges (lost.getBounds()); // shrank: only the strip that lost its shading
    if (lost.isEmpty())
        return nearestEdges (next.getBounds()); // unchanged or grown: the regions whole
    // Moved or apart: where they were and where they are.
    return nearestEdges (drawn.getBounds().getUnion (next.getBounds()));
}

void TimeRegionsLayer::highlightStateChanged()
{
    // The regions are unchanged, and only the fill for the new state differs.
    repaintArea ({});
}

void TimeRegionsLayer::signalStop()
{
    parts.signalStop();
}

void TimeRegionsLayer::refreshFills()
{
    parts.refreshFills (*this, &LookAndFeelMethods::getRegionFill, &LookAndFeelMethods::getOutlineFill);
}
