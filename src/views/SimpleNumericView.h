#pragma once

#include "views/BaseNumericView.h"

// Only the number, as large as the view's width allows, on a transparent background. The
// number's outline is kept between paints and rebuilt only when the value, size or colour changes.
class SimpleNumericView : public BaseNumericView
{
public:
    SimpleNumericView();

    void valueChanged (ViewableId id) override;
    void repaintValue (ViewableId id) override;
    void draw (juce::Graphics& g) override;
    void viewResized() override;

    void colourChanged() override;
    void mouseUp (const juce::MouseEvent& e) override;

    const juce::Path& getNumberPath() const noexcept { return numberPath; }
    // The band the number is fitted into: across the whole width, centred vertically.
    juce::Rectangle<float> getNumberBand() const;

private:
    void rebuildNumberPath();
    void repaintAround (juce::Rectangle<float> bounds);

    juce::Path numberPath;
};
