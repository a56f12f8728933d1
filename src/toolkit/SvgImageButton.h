#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{

// A drawable button whose images are built from SVG texts, recoloured from colour ids, given
// blurred shadows, grown by a factor and placed by a justification.
class SvgImageButton : public juce::DrawableButton
{
public:
    SvgImageButton (const juce::String& name, juce::DrawableButton::ButtonStyle style = ImageFitted);

    juce::String normalSvg, secondSvg;
    int normalColourId = -1, secondColourId = -1;
    juce::DropShadow shadows{juce::Colours::transparentBlack, 0, {}};
    bool secondIsOverImage = true;
    float imageScale = 1.0f;
    int imageJustification = juce::Justification::centred;

    void updateImages();
    void updateImagesWithDimming(); // also dims the button at 0.7 under the mouse and while disabled

    juce::Rectangle<float> getImageBounds() const override;
    void resized() override;

private:
    std::unique_ptr<juce::Drawable> createImage (const juce::String& svg, int colourId);
};

} // namespace vantor
