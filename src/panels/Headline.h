#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The title of a setup row and its optional subtitle, drawn top to bottom, each line in its own
// font, colour and justification, shortened with an ellipsis when it does not fit.
class Headline : public juce::Component
{
public:
    struct Line
    {
        juce::String text;
        juce::Font font;
        juce::Colour colour;
        int justification = juce::Justification::centredLeft;
    };

    Headline() = default;
    explicit Headline (std::vector<Line> linesToShow) : lines (std::move (linesToShow)) {}

    const std::vector<Line>& getLines() const { return lines; }

    void paint (juce::Graphics& g) override;

private:
    std::vector<Line> lines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Headline)
};
