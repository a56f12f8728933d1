#include "history/TimeBasedValueLayer.h"

#include <cmath>
#include <limits>

namespace
{
const juce::Colour opaqueWhite (0xffffffff);
const juce::Colour dimmedGrey (0xff808080);
} // namespace

bool TimeBasedValueLayer::ThreadedUpdater::updateDrawData (DataProvider* provider)
{
    const auto width = (unsigned)juce::jmax (0, layer.getLayerWidth());
    const auto range = layer.getTimeRange();
    back.clear();
    back.reserve (width);

    int pixelsPerUpdate = 0;
    if (provider != nullptr && range.isValid() && width != 0)
    {
        const auto length = range.getEnd().samples - range.getStart().samples;
        const auto n = valueSamplesPerPixel (length, width);
        provider->fill (range, Audio::Time ((juce::int64)n, range.getStart().sampleRate), back,
                        cancelRequested);

        const double seconds = (double)length / range.getEnd().sampleRate;
        if (seconds > 0.0)
            pixelsPerUpdate =
                juce::roundToInt ((double)width / (seconds / (double)provider->getUpdateInterval()));
    }

    return layer.data.swapIn (back, [this, pixelsPerUpdate] { layer.pixelsPerUpdate = pixelsPerUpdate; });
}

TimeBasedValueLayer::TimeBasedValueLayer (const juce::Identifier& name,
                                          std::unique_ptr<DataProvider> provider)
    : LayerBaseView (name)
{
    updater = std::make_unique<ThreadedUpdater> (*this);
    lineFills[normal] = juce::FillType (opaqueWhite);
    lineFills[highlighted] = juce::FillType (opaqueWhite);
    lineFills[dimmed] = juce::FillType (dimmedGrey);
    refreshFills();
    data.setProvider (std::move (provider));
    updater->startThread();
}

TimeBasedValueLayer::~TimeBasedValueLayer()
{
    updater->stop();
    updater.reset();
}

void TimeBasedValueLayer::setDataProvider (std::unique_ptr<DataProvider> provider)
{
    data.setProvider (std::move (provider));
    if (!updater->isThreadRunning())
        updater->startThread();
}

void TimeBasedValueLayer::setPointMarkerMode (int mode)
{
    if (mode == pointMarkerMode)
        return;
    pointMarkerMode = mode;
    repaintArea ({});
}

int TimeBasedValueLayer::getPixelsPerUpdate() const
{
    const juce::ScopedLock sl (data.lock);
    return pixelsPerUpdate;
}

std::vector<TimeBasedValueLayer::ValueItem> TimeBasedValueLayer::getDrawData() const
{
    const juce::ScopedLock sl (data.lock);
    return data.front;
}

void TimeBasedValueLayer::requestUpdate()
{
    if (getLayerWidth() != 0 && getTimeRange().isValid())
        updater->requestUpdate();
}

juce::Point<float> TimeBasedValueLayer::placeItem (const ValueItem& item, const Audio::TimeRange& range,
                                                   int width, int height) const
{
    const double v = transformValue (item.value);
    const float p = getScaleDescription().getPositionForValue ((float)v, false);
    const float x = (float)(item.time.samples - range.getStart().samples) /
                    (float)(range.getEnd().samples - range.getStart().samples) * (float)width;
    return {x, (float)height * (1.0f - p)};
}

bool TimeBasedValueLayer::canDraw (const Audio::TimeRange& range) const
{
    // An empty range has no scale: nothing is placed rather than divided by zero.
    return !data.front.empty() && range.isValid() && !range.isEmpty() && data.front.front().time.isValid() &&
           data.front.front().time.sampleRate == range.getStart().sampleRate;
}

void TimeBasedValueLayer::valueChanged (ViewableId)
{
    requestUpdate();
}

void TimeBasedValueLayer::draw (juce::Graphics& g)
{
    const juce::ScopedLock sl (data.lock);
    const auto range = getTimeRange();
    if (!canDraw (range))
        return;
    const int w = getWidth();
    const int h = getHeight();

    juce::Path path;
    bool startPiece = true;
    for (const auto& item : data.front)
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

    const bool dots = pointMarkerMode == alwaysDots ||
                      (pointMarkerMode == dotsWhenSparse && pixelsPerUpdate > sparsePixelsPerUpdate) ||
                      data.front.size() == 1;
    if (!dots)
        return;
    g.setFillType (markerFills[getHighlightState()]);
    for (const auto& item : data.front)
    {
        const auto p = placeItem (item, range, w, h);
        g.fillEllipse (p.x - dotDiameter * 0.5f, p.y - dotDiameter * 0.5f, dotDiameter, dotDiameter);
    }
}

void TimeBasedValueLayer::viewResized()
{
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
    LayerBaseView::visibilityChanged();
    refreshFills();
    requestUpdate();
}

juce::Rectangle<int> TimeBasedValueLayer::getLayerBounds()
{
    const juce::ScopedLock sl (data.lock);
    const auto range = getTimeRange();
    const int w = getWidth();
    const int h = getHeight();
    if (!canDraw (range))
        return {0, 0, w, h};

    float minX = (float)w, maxX = 0.0f, minY = (float)h, maxY = 0.0f;
    for (const auto& item : data.front)
    {
        const auto p = placeItem (item, range, w, h);
        minX = juce::jmin (minX, p.x);
        maxX = juce::jmax (maxX, p.x);
        minY = juce::jmin (minY, p.y);
        maxY = juce::jmax (maxY, p.y);
    }
    const int x0 = roundToPixel (minX), x1 = roundToPixel (maxX);
    const int y0 = roundToPixel (minY), y1 = roundToPixel (maxY);
    return {juce::jmin (x0, x1) - 2, juce::jmin (y0, y1) - 2, std::abs (x1 - x0) + 4, std::abs (y1 - y0) + 4};
}

void TimeBasedValueLayer::highlightStateChanged()
{
    repaintArea ({});
}

void TimeBasedValueLayer::signalStop()
{
    updater->signalStop();
}

void TimeBasedValueLayer::refreshFills()
{
    auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
    if (methods == nullptr || getWidth() < 1 || getHeight() < 1)
        return;
    for (int state : {normal, highlighted, dimmed})
    {
        lineFills[state] = methods->getLineFill (*this, state);
        markerFills[state] = methods->getMarkerFill (*this, state);
    }
}

void TimeBasedValueLayer::getInspectionValue (InspectionValue& out, Audio::Time time, int searchMode)
{
    out.time = {};
    out.value = juce::var();
    out.found = false;
    out.name = getName().toString().toStdString();
    out.unit = getScaleDescription().getLabel();

    const auto range = getTimeRange();
    const auto start = range.getStart().samples;
    const auto end = range.getEnd().samples;
    if (start == end)
        return;

    const juce::ScopedLock sl (data.lock);
    const auto& items = data.front;
    if (items.empty())
        return;

    // The split: items before q lie before the time. An item exactly at the time counts as before
    // it in the first half of the range and as after it in the second.
    const auto g = time.samples;
    std::size_t q = 0;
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
    out.value = juce::var ((double)(float)transformValue (chosen->value));
    out.found = true;
}
