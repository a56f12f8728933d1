#pragma once

#include "engine/ValueTreePropertyListener.h"
#include "toolkit/Slider.h"
#include "views/ColoredScaleDescription.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Styles
{
namespace Panel::Components::Slider
{
// Draws the panels' multi-value sliders as the window draws its sliders, each segment in the
// slider's colour 0xff00bb00 or, with a colour description, in the description's colour of that
// segment; edits a value in a box that looks like the value box it covers.
class LookAndFeel : public vantor::Slider::LookAndFeelMethods, public juce::LookAndFeel_V3
{
public:
    // The slider colour that fills every segment when there is no colour description.
    static constexpr int segmentColourId = 0xff00bb00;

    // Without a colour description.
    LookAndFeel() = default;
    // With the colour description kept in this place of a state tree.
    explicit LookAndFeel (const ValueTreeProperty& colourDescriptionPlace);

    void drawSlider (juce::Graphics& g, vantor::Slider& slider) override;
    std::unique_ptr<juce::TextEditor> createValueEditor (vantor::Slider& slider, int thumbIndex) override;
    void fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                   juce::TextEditor& editor) override;

    // Where the last value editor's box lies: above the track, left of its thumb.
    bool valueBoxAbove = false;
    bool valueBoxLeft = false;

private:
    juce::CachedValue<ColoredScaleDescription> colourDescription;
};
} // namespace Panel::Components::Slider

// The panels' slider look, owned by the slider, segments in 0xff1b2028.
void stylePanelSlider (vantor::Slider& slider);
// The same with the segments coloured by the description in the given place, value boxes above the
// track and black value text.
void stylePanelSliderWithColourDescription (vantor::Slider& slider,
                                            const ValueTreeProperty& colourDescriptionPlace);
} // namespace Styles
