#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{

// The maker's logo, its emblem ("bubbles") and word mark ("vantor") each in a fill of their own,
// fitted into the component.
class VantorLogo : public juce::Component
{
public:
    VantorLogo (juce::FillType bubblesFill, juce::FillType vantorFill);
    ~VantorLogo() override;

    void resized() override;
    juce::Drawable* getDrawable() const { return drawable.get(); }

private:
    std::unique_ptr<juce::Drawable> drawable;
};

// Shows a drawable fitted into the component, centred, keeping its proportions.
class DrawableComponent : public juce::Component
{
public:
    explicit DrawableComponent (std::unique_ptr<juce::Drawable> drawable);
    ~DrawableComponent() override;

    void resized() override;
    juce::Drawable* getDrawable() const { return drawable.get(); }

private:
    std::unique_ptr<juce::Drawable> drawable;
};

// Fills itself with the colour of its colour id (its own, else its look-and-feel's).
class ColoredBox : public juce::Component
{
public:
    enum ColourIds
    {
        colourId = 0x9000100
    };

    explicit ColoredBox (juce::Colour colour);
    void paint (juce::Graphics& g) override;
};

// Fits a drawable into a component's bounds, centred and keeping its proportions.
void fitDrawableInto (juce::Drawable* drawable, juce::Component& component);

} // namespace vantor
