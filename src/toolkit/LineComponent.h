#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A line between two points given as expressions of the component's "width" and "height".
class LineComponent : public juce::Component
{
public:
    static std::unique_ptr<LineComponent> create (const juce::String& x1, const juce::String& y1,
                                                  const juce::String& x2, const juce::String& y2,
                                                  int thickness, juce::Colour line, juce::Colour background);
    // From ("0", "height / 2") to ("width", "height / 2"), 1 pixel thick.
    static std::unique_ptr<LineComponent> createHorizontal (juce::Colour line, juce::Colour background);

    void paint (juce::Graphics& g) override;

private:
    float resolve (const juce::String& expression) const;

    juce::String startX, startY, endX, endY;
    juce::Colour backgroundColour, lineColour;
    int thickness = 1;
};
