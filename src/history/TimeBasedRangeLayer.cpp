#include "history/TimeBasedRangeLayer.h"

bool TimeBasedRangeLayer::ThreadedUpdater::updateDrawData (DataProvider* provider)
{
    const auto width = (unsigned)juce::jmax (0, layer.getLayerWidth());
    const auto range = layer.getTimeRange();
    back.clear();
    back.reserve (width);
    if (provider != nullptr && range.isValid() && width != 0)
    {
        const auto n = rangeSamplesPerPixel (range.getEnd().samples - range.getStart().samples, width);
        provider->fill (range, Audio::Time (n, range.getEnd().sampleRate), back, cancelRequested);
    }
    return layer.data.swapIn (back);
}

TimeBasedRangeLayer::TimeBasedRangeLayer (const juce::Identifier& name,
                                          std::unique_ptr<DataProvider> provider)
    : LayerBaseView (name)
{
    for (auto* fills : {&bandFills, &outlineFills})
    {
        (*fills)[normal] = juce::FillType (juce::Colour (0xffffffff));
        (*fills)[highlighted] = juce::FillType (juce::Colour (0xffffffff));
        (*fills)[dimmed] = juce::FillType (juce::Colour (0xff808080));
    }
    updater = std::make_unique<ThreadedUpdater> (*this);
    data.setProvider (std::move (provider));
    updater->startThread();
}

TimeBasedRangeLayer::~TimeBasedRangeLayer()
{
    updater->stop();
    updater.reset();
}

void TimeBasedRangeLayer::setDataProvider (std::unique_ptr<DataProvider> provider)
{
    data.setProvider (std::move (provider));
    if (!updater->isThreadRunning())
        updater->startThread();
}

std::vector<TimeBasedRangeLayer::RangeItem> TimeBasedRangeLayer::getDrawData() const
{
    const juce::ScopedLock sl (data.lock);
    return data.front;
}

void TimeBasedRangeLayer::requestUpdate()
{
    if (getLayerWidth() != 0 && getTimeRange().isValid())
        updater->requestUpdate();
}

juce::Point<float> TimeBasedRangeLayer::placeEdge (const RangeItem& item, bool high,
                                                   const Audio::TimeRange& range, int width, int height) const
{
    const float x = (float)width * ((float)(item.time.samples - range.getStart().samples) /
                                    (float)(range.getEnd().samples - range.getStart().samples));
    const double v = transformValue (high ? item.high : item.low);
    const float p = getScaleDescription().getPositionForValue ((float)v, true);
    return {(float)roundToPixel (x), (float)roundToPixel ((float)height * (1.0f - p))};
}

bool TimeBasedRangeLayer::canPlace (const Audio::TimeRange& range) const
{
    // An empty range has no scale: nothing is placed rather than divided by zero.
    return !data.front.empty() && range.isValid() && !range.isEmpty() && data.front.front().time.isValid() &&
           data.front.front().time.sampleRate == range.getStart().sampleRate;
}

void TimeBasedRangeLayer::valueChanged (ViewableId)
{
    requestUpdate();
}

void TimeBasedRangeLayer::draw (juce::Graphics& g)
{
    const juce::ScopedLock sl (data.lock);
    const auto range = getTimeRange();
    if (data.front.size() < 2 || !canPlace (range))
        return;
    const int w = getWidth();
    const int h = getHeight();

    juce::Path path;
    const auto& items = data.front;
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

    if (!path.isEmpty() && !g.getClipBounds().isEmpty())
    {
        g.setFillType (bandFills[getHighlightState()]);
        g.fillPath (path);
    }
    g.setFillType (outlineFills[getHighlightState()]);
    g.strokePath (path, juce::PathStrokeType (outlineThickness, juce::PathStrokeType::mitered,
                                              juce::PathStrokeType::butt));
}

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
    const juce::ScopedLock sl (data.lock);
    const auto range = getTimeRange();
    const int w = getWidth();
    const int h = getHeight();
    if (!canPlace (range))
        return {0, 0, w, h};

    float minX = (float)w, maxX = 0.0f, minY = (float)h, maxY = 0.0f;
    for (const auto& item : data.front)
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
    return {juce::jmin (x0, x1) - 5, juce::jmin (y0, y1) - 5, std::abs (x1 - x0) + 10,
            std::abs (y1 - y0) + 10};
}

void TimeBasedRangeLayer::highlightStateChanged()
{
    repaintArea ({});
}

void TimeBasedRangeLayer::signalStop()
{
    updater->signalStop();
}

void TimeBasedRangeLayer::refreshFills()
{
    auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
    if (methods == nullptr)
        return;
    for (int state : {normal, highlighted, dimmed})
    {
        bandFills[state] = methods->getBandFill (*this, state);
        outlineFills[state] = methods->getOutlineFill (*this, state);
    }
}
