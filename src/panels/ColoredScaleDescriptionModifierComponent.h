#pragma once

#include "engine/ValueTreePropertyListener.h"
#include "toolkit/Slider.h"
#include "views/ColoredScaleDescription.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Edits the zone boundaries of a colour description kept in a state-tree property: one thumb per
// inner point of its scale, over the scale's value range, the zones painted in their colours.
// Moving a thumb writes the description back with the inner points placed linearly between the
// ends; a change of the property made elsewhere moves the thumbs. Message thread only.
class ColoredScaleDescriptionModifierComponent : public juce::Component
{
public:
    explicit ColoredScaleDescriptionModifierComponent (const ValueTreeProperty& place);
    ~ColoredScaleDescriptionModifierComponent() override;

    void resized() override;

    // Range, thumbs and look from the property as it is now.
    void updateFromProperty();
    // The thumbs, in whole numbers, into the property.
    void applySliderValues();

    vantor::BanneretSlider& getSlider() noexcept { return slider; }

private:
    ValueTreeProperty place;
    juce::CachedValue<ColoredScaleDescription> value;
    ValueTreePropertyListener propertyListener;
    vantor::BanneretSlider slider;

    JUCE_DECLARE_NON_COPYABLE (ColoredScaleDescriptionModifierComponent)
};
