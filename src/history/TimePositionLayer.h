#pragma once

#include "history/LayeredTimeLineView.h"

// A one-pixel vertical line at a time, such as the play head.
class TimePositionLayer : public LayeredTimeLineView::LayerBaseView
{
public:
    struct ViewableIDs
    {
        static const juce::Identifier verticalTimePosition;
    };

    enum ColourIds
    {
        lineColourId = 0xfffe001
    };

    explicit TimePositionLayer (const juce::Identifier& name);

    // -1 when the time is unset, at another rate than the range, or the range is empty.
    int getPositionX() const noexcept { return positionX; }

    void valueChanged (ViewableId id) override;
    void draw (juce::Graphics& g) override;
    void viewResized() override;
    juce::Rectangle<int> getLayerBounds() override;

private:
    juce::Rectangle<int> stripAround (int x) const;
    void updatePosition();

    int positionX = -1;
};
