#pragma once

#include "history/TimeBasedValueLayer.h"
#include "views/PixelSnappingView.h"

// A value layer that draws one vertical mark per true-peak over on a translucent strip.
class TruePeakLayer : public TimeBasedValueLayer, public PixelSnappingView
{
public:
    enum ColourIds
    {
        backgroundColourId = 0xffaa001
    };

    TruePeakLayer (const juce::Identifier& name, std::unique_ptr<DataProvider> provider);

    void setSnapToPixels (bool shouldSnap) override;
    bool isSnappingToPixels() const noexcept override { return snapToPixels; }

    void draw (juce::Graphics& g) override;

private:
    bool snapToPixels = false;
};
