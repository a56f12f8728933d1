#pragma once

#include "views/BaseNumericView.h"

// A compact numeric tile: the number on top, the unit under it, the parameter name at the bottom.
class SmallNumericView : public BaseNumericView
{
public:
    SmallNumericView();

    juce::Rectangle<float> getRepaintArea (ViewableId id, const juce::var& oldValue,
                                           const juce::var& newValue) override;
    void draw (juce::Graphics& g) override;

    void colourChanged() override;
};
