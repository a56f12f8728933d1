#pragma once

#include "toolkit/VantorLogo.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The content of the "About" panel: the maker's logo, the product's logo below it and the product
// name, version and build with the credits, centred under them.
class AboutComponent : public juce::Component
{
public:
    AboutComponent();
    ~AboutComponent() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    // Where the product's logo goes: around and below the maker's logo.
    juce::Rectangle<int> getProductLogoArea() const;
    // The text below the logos, one piece per line group.
    static juce::AttributedString createText();
    const vantor::VantorLogo& getLogo() const { return logo; }

private:
    vantor::VantorLogo logo;
};
