#pragma once

#include "views/BaseNumericView.h"

// A signed number (always with its sign) over a thin strip whose one-pixel marker shows where the
// value lies on the scale, coloured from red at the start through yellow to green at the end.
class CorrelationGradeView : public BaseNumericView
{
public:
    CorrelationGradeView();

    juce::Rectangle<float> getRepaintArea (ViewableId id, const juce::var& oldValue,
                                           const juce::var& newValue) override;
    void draw (juce::Graphics& g) override;
    void viewResized() override;

    void colourChanged() override;
    // Unlike the other numeric views, the whole view is the control: the tooltip shows anywhere.
    juce::String getTooltip() override;

    const juce::ColourGradient& getGradeGradient() const noexcept { return gradeGradient; }
    // The marker strip's height for a number area of this height.
    int getStripHeight (juce::Rectangle<int> numberArea);

private:
    juce::ColourGradient gradeGradient;
};
