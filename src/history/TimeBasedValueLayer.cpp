/*
 * Draws a measured value over time as a stroked curve, with optional dots at each value. An
 * updater thread calls fillDrawData with the shown range and width. That method gets one value per
 * pixel bucket from the provider and also computes how many pixels one provider update spans.
 * drawDataSwapped copies that figure into pixelsPerUpdate at each buffer swap. Rendering, bounds
 * and inspection all read the front buffer under parts.lock. Changes to value, scale, transforms
 * or highlight invalidate the cached drawing, while resize, look-and-feel and visibility changes
 * refresh the fills and request new data.
 */
#include "history/TimeBasedValueLayer.h"

#include <cmath>
#include <limits>

void TimeBasedValueLayer::fillDrawData (DataProvider& provider, const Audio::TimeRange& range, unsigned width,
                                        std::vector<ValueItem>& out, const std::atomic<bool>& cancel)
{
    // Range length in samples, shared by the bucket size and the pixels-per-update figure below.
    const auto length = range.getEnd().samples - range.getStart().samples;
    // The bucket size n is handed to the provider as a Time at the range start's sample rate.
    const auto n = ThreadedUpdater::valueSamplesPerPixel (length, width);
    provider.fill (range, Audio::Time ((juce::int64)n, range.getStart().sampleRate), out, cancel);

    // Uses the end's sample rate; a zero or negative length gives zero seconds and so a figure of
    // 0.
    const double seconds = (double)length / range.getEnd().sampleRate;
    // width / (seconds / interval): the number of updates in the range, spread over the width. For
    // example, 1000 pixels over 10 s with a 0.1 s interval gives 100 updates, so 10 pixels per
    // update. The value waits in nextPixelsPerUpdate until drawDataSwapped publishes it.
    nextPixelsPerUpdate =
        seconds > 0.0 ? juce::roundToInt ((double)width / (seconds / (double)provider.getUpdateInterval())) : 0;
}

TimeBasedValueLayer::TimeBasedValueLayer (const juce::Identifier& name,
                                          std::unique_ptr<DataProvider> provider)
    : LayerBaseView (name)
{
    // The default fills stand until refreshFills finds a view of at least one pixel each way.
    parts.setDefaultFills (lineFills);
    refreshFills();
    parts.start (*this, std::move (provider));
}

TimeBasedValueLayer::~TimeBasedValueLayer()
{
    // Stops the updater first, because it calls back into this layer through fillDrawData and
    // drawDataSwapped.
    parts.stop();
}

void TimeBasedValueLayer::setDataProvider (std::unique_ptr<DataProvider> provider)
{
    parts.replaceProvider (std::move (provider));
}

void TimeBasedValueLayer::setPointMarkerMode (int mode)
{
    // Setting the same mode again leaves the cached image and the screen alone.
    if (mode == pointMarkerMode)
        return;
    pointMarkerMode = mode;
    // The dots are part of the cached image, so it has to be rebuilt.
    parts.drawing.invalidate();
    repaintArea ({});
}

int TimeBasedValueLayer::getPixelsPerUpdate() const
{
    // pixelsPerUpdate is written at each swap under this same lock.
    const juce::ScopedLock sl (parts.lock);
    return pixelsPerUpdate;
}

std::vector<TimeBasedValueLayer::ValueItem> TimeBasedValueLayer::getDrawData() const
{
    return parts.copyFront();
}

void TimeBasedValueLayer::requestUpdate()
{
    parts.requestUpdate (*this);
}

juce::Point<float> TimeBasedValueLayer::placeItem (const ValueItem& item, const Audio::TimeRange& range,
                                                   int width, int height) const
{
    // x is linear in time across the range, and y flips the scale position so that 0 lands at the
    // bottom. For example, with a range of 0..1000 samples, width 500 and an item at 250, x is
    // 125; with p 0.25 and height 200, y is 150.
    const double v = transformValue (item.value);
    const float p = getScaleDescription().getPositionForValue ((float)v, false);
    const float x = (float)(item.time.samples - range.getStart().samples) /
                    (float)(range.getEnd().samples - range.getStart().samples) * (float)width;
    return {x, (float)height * (1.0f - p)};
}

bool TimeBasedValueLayer::canDraw (const Audio::TimeRange& range) const
{
    // An empty range has no scale: nothing is placed rather than divided by zero.
    return !parts.front.empty() && range.isValid() && !range.isEmpty() && parts.front.front().time.isValid() &&
           parts.front.front().time.sampleRate == range.getStart().sampleRate;
}

void TimeBasedValueLayer::valueChanged (ViewableId)
{
    parts.drawing.invalidate();
    requestUpdate();
}

void TimeBasedValueLayer::scaleDescriptionChanged()
{
    parts.drawing.invalidate();
}

void TimeBasedValueLayer::valueTransformsChanged()
{
    parts.drawing.invalidate();
}

void TimeBasedValueLayer::draw (juce::Graphics& g)
{
    // render is the painter for the layer's cached image.
    parts.drawing.draw (g, getWidth(), getHeight(), [this] (juce::Graphics& image) { render (image); });
}

void TimeBasedValueLayer::render (juce::Graphics& g)
{
    // The lock is held for the whole pass so the front buffer cannot be swapped mid-draw.
    const juce::ScopedLock sl (parts.lock);
    const auto range = getTimeRange();
    if (!canDraw (range))
        return;
    const int w = getWidth();
    const int h = getHeight();

    juce::Path path;
    // The first item opens a piece, and so does each item after one marked gapAfter. For example,
    // with A, then B with a gap, then C: A joins B, and C starts a new piece.
    bool startPiece = true;
    for (const auto& item : parts.front)
    {
        const auto p = placeItem (item, range, w, h);
        if (startPiece)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        startPiece = item.gapAfter;
    }
    g.setFillType (lineFills[getHighlightState()]);
    g.strokePath (path, juce::PathStrokeType (lineThickness, juce::PathStrokeType::mitered,
                                              juce::PathStrokeType::butt));

    // A lone item only opens a sub-path and strokes no segment, so it always gets a dot.
    const bool dots = pointMarkerMode == alwaysDots ||
                      (pointMarkerMode == dotsWhenSparse && pixelsPerUpdate > sparsePixelsPerUpdate) ||
                      parts.front.size() == 1;
    if (!dots)
        return;
    g.setFillType (markerFills[getHighlightState()]);
    for (const auto& item : parts.front)
    {
        const auto p = placeItem (item, range, w, h);
        // The ellipse is centred on the placed point.
        g.fillEllipse (p.x - dotDiameter * 0.5f, p.y - dotDiameter * 0.5f, dotDiameter, dotDiameter);
    }
}

void TimeBasedValueLayer::viewResized()
{
    // A zero-sized view has nothing to draw or fetch for.
    if (getWidth() > 0 && getHeight() > 0)
    {
        refreshFills();
        requestUpdate();
    }
}

void TimeBasedValueLayer::viewLookAndFeelChanged()
{
    refreshFills();
    requestUpdate();
}

void TimeBasedValueLayer::visibilityChanged()
{
    // The base class is told first, then fills and data follow.
    LayerBaseView::visibilityChanged();
    refreshFills();
    requestUpdate();
}

juce::Rectangle<int> TimeBasedValueLayer::getLayerBounds()
{
    const juce::ScopedLock sl (parts.lock);
    const auto range = getTimeRange();
    const int w = getWidth();
    const int h = getHeight();
    // With nothing placeable, the whole layer is reported.
    if (!canDraw (range))
        return {0, 0, w, h};

    // The seeds are the opposite edges, so the first point sets both ends of each axis.
    float minX = (float)w, maxX = 0.0f, minY = (float)h, maxY = 0.0f;
    for (const auto& item : parts.front)
    {
        const auto p = placeItem (item, range, w, h);
        minX = juce::jmin (minX, p.x);
        maxX = juce::jmax (maxX, p.x);
        minY = juce::jmin (minY, p.y);
        maxY = juce::jmax (maxY, p.y);
    }
    const int x0 = roundToPixel (minX), x1 = roundToPixel (maxX);
    const int y0 = roundToPixel (minY), y1 = roundToPixel (maxY);
    // The box is 2 pixels wider on each side. For example, x0 10 and x1 50 give x 8 and width 44.
    return {juce::jmin (x0, x1) - 2, juce::jmin (y0, y1) - 2, std::abs (x1 - x0) + 4, std::abs (y1 - y0) + 4};
}

void TimeBasedValueLayer::highlightStateChanged()
{
    parts.drawing.invalidate();
    repaintArea ({});
}

void TimeBasedValueLayer::signalStop()
{
    parts.signalStop();
}

void TimeBasedValueLayer::refreshFills()
{
    // Look-and-feel fills are computed only for a view of at least one pixel each way.
    if (getWidth() >= 1 && getHeight() >= 1)
        parts.refreshFills (*this, &LookAndFeelMethods::getLineFill, &LookAndFeelMethods::getMarkerFill);
}

void TimeBasedValueLayer::getInspectionValue (InspectionValue& out, Audio::Time time, int searchMode)
{
    // The output is reset first, so every early return reports not found while still giving the
    // name and unit.
    out.time = {};
    out.value = juce::var();
    out.found = false;
    out.name = getName().toString().toStdString();
    out.unit = getScaleDescription().getLabel();

    const auto range = getTimeRange();
    const auto start = range.getStart().samples;
    const auto end = range.getEnd().samples;
    // An empty range gives no half to choose the scan direction from.
    if (start == end)
        return;

    const juce::ScopedLock sl (parts.lock);
    const auto& items = parts.front;
    if (items.empty())
        return;

    // The split: items before q lie before the time. An item exactly at the time counts as before
    // it in the first half of the range and as after it in the second.
    const auto g = time.samples;
    std::size_t q = 0;
    // In the first half the scan runs forward, otherwise backward. The scans assume items in time
    // order, as the provider appends them. For example, in range 0..1000 a time of 300 with items
    // at 100, 300 and 500 gives q 2: before is 300 and after is 500. A time of 700 with items at
    // 500, 700 and 900 gives q 1: before is 500 and after is 700.
    if ((double)(g - start) / (double)(end - start) < 0.5)
    {
        while (q < items.size() && items[q].time.samples <= g)
            ++q;
    }
    else
    {
        q = items.size();
        while (q > 0 && items[q - 1].time.samples >= g)
            --q;
    }

    const ValueItem* before = q > 0 ? &items[q - 1] : nullptr;
    const ValueItem* after = q < items.size() ? &items[q] : nullptr;
    const ValueItem* chosen = nullptr;
    if (searchMode == atOrBefore)
        chosen = before;
    else if (searchMode == atOrAfter)
        chosen = after;
    else
    {
        // A missing side counts as infinitely far, so the other side wins; on a tie, the earlier
        // item wins.
        const auto distance = [g] (const ValueItem* item)
        {
            return item != nullptr ? (double)std::llabs (item->time.samples - g)
                                   : std::numeric_limits<double>::infinity();
        };
        if (before != nullptr || after != nullptr)
            chosen = distance (before) <= distance (after) ? before : after;
    }
    if (chosen == nullptr)
        return;

    out.time = chosen->time;
    // The value goes through float, the same precision the curve is placed with.
    out.value = juce::var ((double)(float)transformValue (chosen->value));
    out.found = true;
}
