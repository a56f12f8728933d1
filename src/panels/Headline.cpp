#include "panels/Headline.h"

void Headline::paint (juce::Graphics& g)
{
    if (lines.empty())
        return;

    // Every line gets the same share of the height; the last one takes what is left.
    const int slot = juce::roundToInt ((float)getHeight() / (float)lines.size());
    int y = 0;
    int remaining = getHeight();
    for (const auto& line : lines)
    {
        const int h = std::min (remaining, slot);
        g.setColour (line.colour);
        g.setFont (line.font);
        // A long title is narrowed a little before it loses its end to an ellipsis.
        g.drawFittedText (line.text, 0, y, getWidth(), h, juce::Justification (line.justification), 1, 0.8f);
        y += h;
        remaining -= h;
    }
}
