#pragma once

#include "toolkit/Section.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A development overlay for the layout tree: laid over a target component it outlines every visible
// section in a colour of its own while its toggle button is on, and describes the section under the
// mouse (name, bounds, size limits) in a box beside the pointer. Message thread only.
class SectionLayoutInspector : public juce::Component, private juce::Timer
{
public:
    // Becomes a child of the target on top of its other children; the tree is not owned.
    SectionLayoutInspector (juce::Component& target, vantor::Layout::Section* root);
    ~SectionLayoutInspector() override;

    juce::ToggleButton& getToggleButton() { return enabled; }
    // The colour a section is outlined in, once the overlay has painted it.
    juce::Colour getSectionColour (vantor::Layout::Section* section) const;

    // The lines of the box that describes a section.
    static juce::StringArray describe (vantor::Layout::Section& section);
    // x, y, width, height; a width or height without limit is written "~".
    static juce::String rectangleText (juce::Rectangle<int> r);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    juce::WeakReference<juce::Component> target;
    vantor::Layout::Section* root;
    juce::ToggleButton enabled{"Layout"};
    juce::HashMap<vantor::Layout::Section*, juce::Colour> sectionColours;
};
