#pragma once

#include "engine/RealtimeParameterIdentifier.h"
#include "views/ComponentView.h"

#include <vector>

// Names the quantity a numeric view shows in the width it has: the longest form of the main
// value's name that fits, followed by " + " and the shortest names of the other values, all in
// upper case; or a fixed text when one is given.
class ParameterNameTransform : public ComponentView::ValueTransform
{
public:
    ParameterNameTransform (const ComponentView& view, std::vector<RealtimeParameterIdentifier> identifiers,
                            juce::String fixedText);

    bool appliesTo (AbstractView::ViewableId id) const override;
    juce::var transform (AbstractView::ViewableId id, const juce::var& value) const override;

    // The font the names are measured in: "lato" medium, 16 high.
    static juce::Font getNameFont();

    // Of the identifier's names (without "@ hold", "@ ppm" and the extra patterns), upper case
    // and longest first: the longest that fits the width, else the shortest; empty without names.
    static juce::String chooseNameThatFits (const RealtimeParameterIdentifier& identifier, float width,
                                            const juce::Font& font,
                                            const juce::StringArray& extraPatternsToDrop = {});

private:
    const ComponentView* view;
    const std::vector<RealtimeParameterIdentifier> identifiers;
    const juce::String fixedText;
};
