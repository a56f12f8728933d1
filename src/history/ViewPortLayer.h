#pragma once

#include "history/LayeredTimeLineView.h"

// Marks the part of the time line that another history view shows, as a filled and outlined box
// at least a few pixels wide.
class ViewPortLayer : public LayeredTimeLineView::LayerBaseView
{
public:
    struct ViewableIDs
    {
        static const juce::Identifier subRegionTimeRange;
        static const juce::Identifier minViewportExtendInPixel;
    };

    enum ColourIds
    {
        frameColourId = 0xff1a0001,
        fillColourId = 0xff1a0002
    };

    explicit ViewPortLayer (const juce::Identifier& name);

    // The box for the current sub-range, or an empty one when it is not drawn.
    juce::Rectangle<float> getBox() const;

    void valueChanged (ViewableId id) override;
    void draw (juce::Graphics& g) override;
    void viewResized() override;
    juce::Rectangle<int> getLayerBounds() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    Audio::TimeRange getSubRange() const;
    float toX (const Audio::Time& t, const Audio::TimeRange& r) const;

    Audio::TimeRange lastDrawn;
};
