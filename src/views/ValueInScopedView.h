#pragma once

#include "views/ComponentView.h"

#include <functional>

// A status light: a box with a short text whose colours say whether a watched value lies within
// a scope given by the owner. It does not know what the value means.
template <typename T> class ValueInScopedView : public ComponentView
{
public:
    // Each instance has ids of its own, registered in this order.
    struct ViewableIDs
    {
        static const juce::Identifier valueInScopeText;
        static const juce::Identifier valueExceedsScopeText; // spelled "val{ueExceedsScopeText"
        static const juce::Identifier reflectedValue;
    };

    enum ColourIds
    {
        backgroundInScopeColourId = 0xffff001,
        backgroundExceedsScopeColourId = 0xffff002,
        textInScopeColourId = 0xffff003,
        textExceedsScopeColourId = 0xffff004
    };

    // An empty out-of-scope text shows the in-scope text in both states.
    ValueInScopedView (std::function<bool (const T&)> isInScope, const juce::String& inScopeText,
                       const juce::String& exceedsScopeText);
    ~ValueInScopedView() override;

    // The predicate receives the value as the view stores it: a bool, or a double for floats.
    void setValueFunction (std::function<bool (const juce::var&)> isInScope);

    // True before any value has arrived.
    bool isValueInScope() const;

    void valueChanged (AbstractView::ViewableId id) override;
    void draw (juce::Graphics& g) override;

private:
    std::function<bool (const juce::var&)> predicate;

    JUCE_DECLARE_NON_COPYABLE (ValueInScopedView)
};

extern template class ValueInScopedView<bool>;
extern template class ValueInScopedView<float>;
