/*
 * Implements a light that shows one of two texts and colour sets, depending on whether the
 * reflected value is in scope. The constructor stores both texts as view values and wraps a typed
 * predicate into one taking juce::var. isValueInScope applies that predicate to the current
 * reflectedValue, and draw paints background, frame, hover tint and text from the result. The
 * template is instantiated for bool and float.
 */
#include "views/ValueInScopedView.h"

namespace
{
// fromVar converts a var to the predicate's argument type; only bool and float are specialised.
template <typename T> T fromVar (const juce::var& v);
template <> bool fromVar<bool> (const juce::var& v)
{
    return static_cast<bool> (v);
}
template <> float fromVar<float> (const juce::var& v)
{
    // Converted through double, the type in which var holds floating-point numbers.
    return static_cast<float> (static_cast<double> (v));
}
} // namespace

template <typename T>
const juce::Identifier ValueInScopedView<T>::ViewableIDs::valueInScopeText ("valueInScopeText");
template <typename T>
const juce::Identifier ValueInScopedView<T>::ViewableIDs::valueExceedsScopeText ("val{ueExceedsScopeText");
template <typename T>
const juce::Identifier ValueInScopedView<T>::ViewableIDs::reflectedValue ("reflectedValue");

template <typename T>
ValueInScopedView<T>::ValueInScopedView (std::function<bool (const T&)> isInScope,
                                         const juce::String& inScopeText,
                                         const juce::String& exceedsScopeText)
{
    setColour (backgroundInScopeColourId, juce::Colour (0xff171b21));
    setColour (backgroundExceedsScopeColourId, juce::Colour (0xff171b21));
    setColour (textInScopeColourId, juce::Colour (0xff303136));
    setColour (textExceedsScopeColourId, juce::Colour (0xff1b2028));

    addViewableIds (
        {&ViewableIDs::valueInScopeText, &ViewableIDs::valueExceedsScopeText, &ViewableIDs::reflectedValue});
    setOpaque (false);

    setValue (&ViewableIDs::valueInScopeText, inScopeText);
    // An empty exceeds-scope text falls back to the in-scope text, so only the colours differ.
    setValue (&ViewableIDs::valueExceedsScopeText,
              exceedsScopeText.isNotEmpty() ? exceedsScopeText : inScopeText);
    repaintAll();

    // An empty predicate is not wrapped; predicate stays unset, and isValueInScope then reports in
    // scope.
    if (isInScope)
        setValueFunction ([isInScope = std::move (isInScope)] (const juce::var& v)
                          { return isInScope (fromVar<T> (v)); });
}

template <typename T> ValueInScopedView<T>::~ValueInScopedView() = default;

template <typename T>
void ValueInScopedView<T>::setValueFunction (std::function<bool (const juce::var&)> isInScope)
{
    predicate = std::move (isInScope);
    repaintAll();
}

template <typename T> bool ValueInScopedView<T>::isValueInScope() const
{
    // With no reflected value yet, or no predicate, the value counts as in scope.
    if (!hasValue (&ViewableIDs::reflectedValue) || !predicate)
        return true;
    return predicate (getValue (&ViewableIDs::reflectedValue));
}

template <typename T> void ValueInScopedView<T>::valueChanged (AbstractView::ViewableId id)
{
    // The colours of the whole light change, whether or not it is showing now.
    repaintArea (*id, getLocalBounds());
}

template <typename T> void ValueInScopedView<T>::draw (juce::Graphics& g)
{
    const bool inScope = isValueInScope();
    const int w = getWidth();
    const int h = getHeight();

    g.setColour (findColour (inScope ? backgroundInScopeColourId : backgroundExceedsScopeColourId));
    // The background is inset by the 1-pixel frame; jmax keeps its size non-negative on a tiny
    // view.
    g.fillRect (1, 1, juce::jmax (0, w - 2), juce::jmax (0, h - 2));

    g.setColour (juce::Colour (0x4c000000));
    // The frame is drawn around the inset background.
    g.drawRect (0, 0, w, h, 1);

    if (isMouseOver())
    {
        // A faint white wash covers the whole light while the mouse is over it.
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x12)));
        g.fillRect (0, 0, w, h);
    }

    g.setColour (findColour (inScope ? textInScopeColourId : textExceedsScopeColourId));
    const auto text =
        getStringValue (inScope ? &ViewableIDs::valueInScopeText : &ViewableIDs::valueExceedsScopeText);
    g.drawText (text, 0, 0, w, h, juce::Justification::centred, true);
}

// The template is defined only in this file, so these two explicit instantiations are the only
// types it can be used with.
template class ValueInScopedView<bool>;
template class ValueInScopedView<float>;
