#pragma once

#include "views/BaseNumericView.h"

// The biggest numeric view: a main number across the whole width, a smaller side number above it,
// the unit below it and the parameter name in a row at the bottom.
class LargeNumericView : public BaseNumericView
{
public:
    LargeNumericView();

    juce::Rectangle<float> getRepaintArea (ViewableId id, const juce::var& oldValue,
                                           const juce::var& newValue) override;
    void draw (juce::Graphics& g) override;

private:
    void drawItem (juce::Graphics& g, juce::Rectangle<int> paintArea, ViewableId id, juce::Colour colour);
};
