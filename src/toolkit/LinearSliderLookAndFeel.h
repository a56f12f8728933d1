#pragma once

#include "toolkit/vntLookAndFeel.h"

#include <string>

namespace vantor
{

struct LinearSliderSettings
{
    juce::String valueText;
    bool bipolar = false;
    float origin = 0.0f;
    bool showBar = true;
    int thumbWidth = 2;
    juce::Image leftImage, rightImage;
};

// A linear slider drawn as a box with a value bar from its origin, a thin thumb, the value text (in
// the contrasting colour where the bar covers it) and two end images.
class LinearSliderLookAndFeel : public vntLookAndFeel
{
public:
    struct ValueFormatter
    {
        virtual ~ValueFormatter() = default;
        virtual void format (double value, std::string& out) = 0;
    };

    void setValueText (const juce::String& text) { valueText = text; }
    void setBipolar (bool b) { bipolar = b; }
    void setOrigin (float o) { origin = o; }
    void setShowBar (bool b) { showBar = b; }
    void setThumbWidth (int w) { thumbWidth = w; }
    void setImages (const juce::Image& left, const juce::Image& right)
    {
        leftImage = left;
        rightImage = right;
    }
    void setValueFormatter (ValueFormatter* f) { valueFormatter = f; } // not owned

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
    LinearSliderSettings getSettings() const;

private:
    void drawEndImage (juce::Graphics& g, const juce::Image& image, bool atLeft, float W, float H);

    juce::String valueText;
    bool bipolar = false;
    float origin = 0.0f;
    bool showBar = true;
    int thumbWidth = 2;
    juce::Image leftImage, rightImage;
    ValueFormatter* valueFormatter = nullptr;
};

} // namespace vantor
