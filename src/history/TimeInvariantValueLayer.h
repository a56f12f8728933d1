#pragma once

#include "history/LayeredTimeLineView.h"

// One horizontal line at a value on the layer's scale, broken by the value with its unit at a
// quarter and three quarters of the width and a caption in the middle.
class TimeInvariantValueLayer : public LayeredTimeLineView::LayerBaseView
{
public:
    struct ViewableIDs
    {
        static const juce::Identifier horizontalLine;
        static const juce::Identifier label;
    };

    enum ColourIds
    {
        lineColourId = 0xfffd001,
        labelTextColourId = 0xfffd002,
        labelBackgroundColourId = 0xfffd003
    };

    explicit TimeInvariantValueLayer (const juce::Identifier& name);

    // The row of the line: the value through the transforms, clamped to the scale.
    int getLineY() const;
    const juce::String& getValueText() const noexcept { return valueText; }

    void valueChanged (ViewableId id) override;
    void draw (juce::Graphics& g) override;
    void scaleDescriptionChanged() override;
    void viewResized() override;
    void valueTransformsChanged() override;
    juce::Rectangle<int> getLayerBounds() override;

private:
    float getTransformedValue() const;
    void rebuildValueLabel();

    juce::String valueText;
    juce::Path valueLabelPath;
    juce::Path captionPath;
};
