/*
 * Draws a band over time from items a provider fills on an update thread. fillDrawData turns the
 * range and layer width into samples per pixel for the provider. render walks the front items
 * under the parts' lock and builds one closed outline per run of items between gaps. It draws into
 * a cached image that value, scale and highlight changes invalidate.
 */
#include "history/TimeBasedRangeLayer.h"

void TimeBasedRangeLayer::fillDrawData (DataProvider& provider, const Audio::TimeRange& range, unsigned width,
                                        std::vector<RangeItem>& out, const std::atomic<bool>& cancel)
{
    const auto n = ThreadedUpdater::rangeSamplesPerPixel (range.getEnd().samples - range.getStart().samples, width);
    provider.fill (range, Audio::Time (n, range.getEnd().sampleRate), out, cancel);
}

TimeBasedRangeLayer::TimeBasedRangeLayer (const juce::Identifier& name,
                                          std::unique_ptr<DataProvider> provider)
    : LayerBaseView (name)
{
    for (auto& fills : parts.fills)
        parts.setDefaultFills (fills);
    parts.start (*this, std::move (provider));
}

// Stops the update work before the layer's members go, since that work calls back into this layer.
TimeBasedRangeLayer::~TimeBasedRangeLayer()
{
    parts.stop();
}

void TimeBasedRangeLayer::setDataProvider (std::unique_ptr<DataProvider> provider)
{
    parts.replaceProvider (std::move (provider));
}

std::vector<TimeBasedRangeLayer::RangeItem> TimeBasedRangeLayer::getDrawData() const
{
    return parts.copyFront();
}

void TimeBasedRangeLayer::requestUpdate()
{
    parts.requestUpdate (*this);
}

juce::Point<float> TimeBasedRangeLayer::placeEdge (const RangeItem& item, bool high,
                                                   const Audio::TimeRange& range, int width, int height) const
{
    // Example: width 800 over samples 0..48000 puts an item at 12000 at x 200. With height 400, a
    // scale position of 0.25 gives y 300, because the scale rises upwards.
    const float x = (float)width * ((float)(item.time.samples - range.getStart().samples) /
                                    (float)(range.getEnd().samples - range.getStart().samples));
    const double v = transformValue (high ? item.high : item.low);
    const float p = getScaleDescription().getPositionForValue ((float)v, true);
    return {(float)roundToPixel (x), (float)roundToPixel ((float)height * (1.0f - p))};
}

// Besides an empty range, items at another rate than the range are not placed, because placeEdge
// subtracts sample counts without converting them.
bool TimeBasedRangeLayer::canPlace (const Audio::TimeRange& range) const
{
    // An empty range has no scale: nothing is placed rather than divided by zero.
    return !parts.front.empty() && range.isValid() && !range.isEmpty() && parts.front.front().time.isValid() &&
           parts.front.front().time.sampleRate == range.getStart().sampleRate;
}

void TimeBasedRangeLayer::valueChanged (ViewableId)
{
    parts.drawing.invalidate();
    requestUpdate();
}

void TimeBasedRangeLayer::scaleDescriptionChanged()
{
    // Only the placement changes, so the cached image is redrawn from the same items without
    // asking for new data.
    parts.drawing.invalidate();
}

void TimeBasedRangeLayer::valueTransformsChanged()
{
    parts.drawing.invalidate();
}

void TimeBasedRangeLayer::draw (juce::Graphics& g)
{
    parts.drawing.draw (g, getWidth(), getHeight(), [this] (juce::Graphics& image) { render (image); });
}

void TimeBasedRangeLayer::render (juce::Graphics& g)
{
    const juce::ScopedLock sl (parts.lock);
    const auto range = getTimeRange();
    if (parts.front.size() < 2 || !canPlace (range))
        return;
    const int w = getWidth();
    const int h = getHeight();

    juce::Path path;
    const auto& items = parts.front;
    // Each run ends at an item with a gap after it. With gapAfter on item 1 of five, the runs are
    // items 0..1 and 2..4. Each run goes forward along the high edges and back along the low
    // edges, then closes.
    for (std::size_t first = 0; first < items.size();)
    {
        std::size_t last = first;
        while (last + 1 < items.size() && !items[last].gapAfter)
            ++last;
        path.startNewSubPath (placeEdge (items[first], true, range, w, h));
        for (auto i = first; i <= last; ++i)
            path.lineTo (placeEdge (items[i], true, range, w, h));
        for (auto i = last + 1; i-- > first;)
            path.lineTo (placeEdge (items[i], false, range, w, h));
        path.closeSubPath();
        first = last + 1;
    }

    // The fill is skipped for an empty path or clip, but the outline is stroked in either case,
    // with mitered joins and butt ends.
    if (!path.isEmpty() && !g.getClipBounds().isEmpty())
    {
        g.setFillType (bandFills[getHighlightState()]);
        g.fillPath (path);
    }
    g.setFillType (outlineFills[getHighlightState()]);
    g.strokePath (path, juce::PathStrokeType (outlineThickness, juce::PathStrokeType::mitered,
                                              juce::PathStrokeType::butt));
}

// A new size can change the fills, and a new width changes the samples per pixel, so fresh data is
// asked for too.
void TimeBasedRangeLayer::viewResized()
{
    refreshFills();
    requestUpdate();
}

void TimeBasedRangeLayer::viewLookAndFeelChanged()
{
    refreshFills();
    requestUpdate();
}

juce::Rectangle<int> TimeBasedRangeLayer::getLayerBounds()
{
    const juce::ScopedLock sl (parts.lock);
    const auto range = getTimeRange();
    const int w = getWidth();
    const int h = getHeight();
    // Without placeable items, the whole layer is reported.
    if (!canPlace (range))
        return {0, 0, w, h};

    float minX = (float)w, maxX = 0.0f, minY = (float)h, maxY = 0.0f;
    for (const auto& item : parts.front)
        for (bool high : {true, false})
        {
            const auto p = placeEdge (item, high, range, w, h);
            minX = juce::jmin (minX, p.x);
            maxX = juce::jmax (maxX, p.x);
            minY = juce::jmin (minY, p.y);
            maxY = juce::jmax (maxY, p.y);
        }
    const int x0 = roundToPixel (minX), x1 = roundToPixel (maxX);
    const int y0 = roundToPixel (minY), y1 = roundToPixel (maxY);
    // The box around every placed edge, widened by 5 pixels on each side.
    return {juce::jmin (x0, x1) - 5, juce::jmin (y0, y1) - 5, std::abs (x1 - x0) + 10,
            std::abs (y1 - y0) + 10};
}

void TimeBasedRangeLayer::highlightStateChanged()
{
    parts.drawing.invalidate();
    repaintArea ({});
}

void TimeBasedRangeLayer::signalStop()
{
    parts.signalStop();
}

void TimeBasedRangeLayer::refreshFills()
{
    // The band fills go to the first fill set and the outline fills to the second, matching
    // bandFills and outlineFills.
    parts.refreshFills (*this, &LookAndFeelMethods::getBandFill, &LookAndFeelMethods::getOutlineFill);
}
