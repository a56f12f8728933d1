#pragma once

#include "editor/ColorTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

// A colour theme as a menu item: its colours side by side (or stacked), the first over the longest
// stretch, shaded towards one end. While the mouse is over it the bar shrinks to half and grows back
// once per second.
class ColorThemePreviewComponent : public juce::PopupMenu::CustomComponent, private juce::Timer
{
public:
    // Orientation 1 stacks the colours from the bottom up; anything else lays them out from the left.
    ColorThemePreviewComponent (const ColorTheme& theme, juce::Rectangle<int> idealBounds, int orientation);
    ~ColorThemePreviewComponent() override;

    // Where colour i of n starts and ends along the bar, as proportions of its length.
    static std::pair<float, float> getStretch (int i, int n);
    // The visible share of the bar at a wall-clock time while hovered: 0.5 to 1 once per second.
    static float getHoverFraction (juce::int64 timeMs);

    const juce::String& getThemeName() const { return themeName; }
    const juce::Image& getPreview() const { return preview; }

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

private:
    void timerCallback() override;
    float getDisplayScale() const;

    juce::String themeName;
    std::vector<juce::Colour> colours;
    int orientation;
    juce::Image preview;
    juce::Rectangle<int> idealBounds;
};
