#pragma once

#include "toolkit/ArrangerBase.h"

#include <memory>
#include <vector>

namespace vantor::Layout
{
// Stacks the children vertically or horizontally: each gets at least its minimum, the room left is
// shared one pixel at a time up to the maxima, and the children are aligned across the stacking axis
// by their justification. Spacer sections may go between, before and after them.
class BasicArranger : public ArrangerBase
{
public:
    enum Orientation : int
    {
        horizontal = 0,
        vertical = 1
    };
    enum RelativeSizeMode : int
    {
        wholeArea = 0,     // relative limits are fractions of the whole area
        remainingArea = 1, // ... of the area left after the children without relative limits
    };
    enum SpacerPlacement : int
    {
        between = 1,
        before = 2,
        after = 4,
    };

    struct Settings
    {
        int orientation = vertical;
        int relativeSizeMode = wholeArea;
        SectionLimits::IntRange childSpacerSize{0, SectionLimits::maxSize};
        int childSpacerPlacement = 0;
    };

    BasicArranger() = default;
    BasicArranger (int orientation, SectionLimits::IntRange spacerSize, int placement);
    explicit BasicArranger (const Settings& settings);

    SectionLimits getLimits (juce::Array<Section*> children) override;
    void arrange (juce::Array<Section*> children, juce::Rectangle<int> area) override;
    juce::Rectangle<int> getRequiredSize (juce::Array<Section*> children) override;

    void setOrientation (int newOrientation) { orientation = newOrientation; }
    int getOrientation() const { return orientation; }
    void setRelativeSizeMode (int mode) { relativeSizeMode = mode; }
    int getRelativeSizeMode() const { return relativeSizeMode; }
    void setChildSpacerSize (int min, int max) { childSpacerSize = {min, std::max (min, max)}; }
    SectionLimits::IntRange getChildSpacerSize() const { return childSpacerSize; }
    void setChildSpacerPlacement (int bits) { childSpacerPlacement = bits; }
    int getChildSpacerPlacement() const { return childSpacerPlacement; }

protected:
    int orientation = vertical;
    int relativeSizeMode = wholeArea;
    SectionLimits::IntRange childSpacerSize{0, SectionLimits::maxSize};
    int childSpacerPlacement = 0;

private:
    // The children with the spacers put in; the spacers live as long as the returned record.
    struct Arrangement
    {
        juce::Array<Section*> sections;
        std::vector<std::unique_ptr<Section>> spacers;
        bool isSpacer (const Section* s) const;
    };
    Arrangement withSpacers (const juce::Array<Section*>& children) const;
    std::unique_ptr<Section> makeSpacer() const;
    bool isVertical() const { return orientation == vertical; }
};
} // namespace vantor::Layout
