#pragma once

#include "toolkit/CallbackEntry.h"
#include "toolkit/MouseMovementListener.h"
#include "views/ComponentView.h"
#include "views/DigitGlyphCache.h"
#include "views/NumericViewableIDs.h"

#include <vector>

// What every numeric view kind shares: the named values of NumericViewableIDs, the colour ids, the
// digit outlines, the number text, the below-scale rule, the click callbacks and the indicator of
// recent mouse movement (the name row shows its chevron only then).
class BaseNumericView : public ComponentView, public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        unitColourId = 0xffff001,
        parameterNameColourId = 0xffff002,
        numberColourId = 0xffff003,
        backgroundColourId = 0xffff004,
        frameColourId = 0xffff005,
        sideNumberColourId = 0xffff006,
    };

    // The repaint action of a repaint of the whole view.
    static const juce::Identifier allActionId;

    BaseNumericView();
    ~BaseNumericView() override;

    void setNumberUnderlined (bool shouldBeUnderlined);
    bool isNumberUnderlined() const noexcept { return numberUnderlined; }
    void setBelowScaleText (const juce::String& text) { belowScaleText = text; }
    juce::String getBelowScaleText() const { return belowScaleText; }
    int getNumberOfDecimals() const noexcept { return numberOfDecimals; }

    // The unit value, or the scale's label while the view holds none.
    juce::String getUnitText() const;
    // A void value counts as none: stored values are never removed, so this is how a number is cleared.
    bool hasNumber (ViewableId id) const;
    virtual bool isBelowScale (ViewableId id) const;
    // The value passed through the transforms, formatted with the view's decimals.
    juce::String getNumberText (ViewableId id) const;
    void drawNumberText (const juce::String& text, juce::Rectangle<float> area, int justificationFlags,
                         bool underlineAllowed, juce::Path& path) const;

    // The outlines the numbers are built from.
    const DigitGlyphCache& getGlyphCache() const noexcept { return glyphCache; }

    bool isMouseRecentlyMoved() const { return mouseMovement.isTimerRunning(); }
    MouseMovementListener& getMouseMovementListener() noexcept { return mouseMovement; }

    // The name as shown: the name value through the transforms, read again whenever the value,
    // the size or the transforms change.
    const juce::String& getParameterNameText() const noexcept { return parameterNameText; }

    // ComponentView
    void valueChanged (ViewableId id) override;
    void viewResized() override;
    void valueTransformsChanged() override;
    void orientationChanged (int newOrientation) override;
    void scaleDescriptionChanged() override;

    // juce::Component
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    // Runs the click list of the area under the mouse: number, unit, then name (the areas a view
    // kind declares).
    void mouseUp (const juce::MouseEvent& e) override;
    void colourChanged() override;

    // SettableTooltipClient: a view with a name row shows its tooltip only over that row.
    juce::String getTooltip() override;

    std::vector<CallbackEntry<>> numberClickCallbacks;
    std::vector<CallbackEntry<>> parameterNameClickCallbacks;
    std::vector<CallbackEntry<>> unitClickCallbacks;

    static const juce::Array<juce::juce_wchar>& getFixedAdvanceDigits();

protected:
    void repaintWhole (const juce::Identifier& actionId);
    // The parameter name passed through the transforms, empty while the view holds none.
    juce::String readParameterName() const;
    // The background, the border ring in backgroundColourId and the frame in frameColourId; answers
    // the paint area.
    juce::Rectangle<int> drawFrame (juce::Graphics& g, juce::Colour borderColour, bool withFrame);
    // The name row: the name, centred, and the chevron while the mouse moved recently.
    void drawNameRow (juce::Graphics& g, juce::Rectangle<int> row, const juce::String& name,
                      const juce::Font& font, bool withChevron);
    void drawSeparator (juce::Graphics& g, juce::Rectangle<int> paintArea, int y);
    // The name row with its chevron where it meets the paint area, the separator above it and, while
    // the mouse is over the view, the row's outline; answers the row.
    juce::Rectangle<int> drawNameRowWithSeparator (juce::Graphics& g, juce::Rectangle<int> paintArea,
                                                   const juce::Font& font);
    // Left <= x < right and top <= y < bottom.
    static bool areaContains (juce::Rectangle<float> area, juce::Point<int> p);
    juce::Point<int> getMousePositionInView() const;

    DigitGlyphCache glyphCache;

private:
    MouseMovementListener mouseMovement;
    int numberOfDecimals = 1;
    bool numberUnderlined = false;
    juce::String belowScaleText;
    juce::String parameterNameText;

    JUCE_DECLARE_NON_COPYABLE (BaseNumericView)
};
