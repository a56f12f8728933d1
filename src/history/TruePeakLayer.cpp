#include "history/TruePeakLayer.h"

TruePeakLayer::TruePeakLayer (const juce::Identifier& name, std::unique_ptr<DataProvider> provider)
    : TimeBasedValueLayer (name, std::move (provider))
{
    setColour (backgroundColourId, juce::Colour (0x80000000));
}

void TruePeakLayer::setSnapToPixels (bool shouldSnap)
{
    if (shouldSnap == snapToPixels)
        return;
    snapToPixels = shouldSnap;
    repaintArea ({});
}

void TruePeakLayer::draw (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour (findColour (backgroundColourId));
    g.fillRect (0, 0, w, h);

    const juce::ScopedLock sl (parts.lock);
    const auto range = getTimeRange();
    if (w < 1 || h < 1 || !canDraw (range))
        return;

    // States 0 to 2 are made by the constructor; another one is a caller's fault.
    g.setFillType (lineFills.at (getHighlightState()));
    const auto start = range.getStart().samples;
    const float length = (float)(range.getEnd().samples - start);
    for (const auto& item : parts.front)
    {
        const float x = (float)(item.time.samples - start) / length * (float)w;
        if (snapToPixels)
        {
            if (h - 2 > 2)
                g.fillRect ((float)juce::roundToInt (x), 2.0f, 1.0f, (float)(h - 4));
        }
        else
        {
            // The one-pixel line from (x, 2) to (x, h - 2), filled as a rectangle: a path per mark
            // would cost a frame its budget when the overs are dense.
            g.fillRect (juce::Rectangle<float> (x - 0.5f, 2.0f, 1.0f, (float)(h - 4)));
        }
    }
}
