#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{

// What a look needs to draw the information panel: the panel (above the toolkit) names this
// interface as its own LookAndFeelMethods.
struct InformationsPanelLookAndFeelMethods
{
    virtual void drawInformationsPanel (juce::Graphics& g, juce::Component& content, bool showVersion) = 0;
};

// The information panel's content component offers its two text blocks through this.
struct InformationsContent
{
    virtual ~InformationsContent() = default;
    virtual const juce::TextLayout& getTopTextLayout() const = 0;
    virtual const juce::TextLayout& getBottomTextLayout() const = 0;
};

} // namespace vantor
