/*
 * Builds a numeric view's name-row text from its parameter identifiers and the view's width. The
 * transform applies only to the parameter name id. It puts the first identifier's best-fitting
 * name before the upper-case shortest names of the others. Widths are measured in one fixed font
 * and rounded up to whole pixels.
 */
#include "views/ParameterNameTransform.h"

#include "toolkit/EmbeddedFonts.h"
#include "views/NumericViewableIDs.h"

#include <cmath>

namespace
{
float widthInWholePixels (const juce::Font& font, const juce::String& text)
{
    return std::ceil (font.getStringWidthFloat (text));
}
} // namespace

ParameterNameTransform::ParameterNameTransform (const ComponentView& viewToUse,
                                                std::vector<RealtimeParameterIdentifier> ids,
                                                juce::String fixed)
    : view (&viewToUse), identifiers (std::move (ids)), fixedText (std::move (fixed))
{
}

bool ParameterNameTransform::appliesTo (AbstractView::ViewableId id) const
{
    return id == &NumericViewableIDs::parameterName;
}

juce::var ParameterNameTransform::transform (AbstractView::ViewableId, const juce::var& value) const
{
    // Without identifiers the value passes through unchanged, and a fixed text takes precedence
    // over computed names.
    if (identifiers.empty())
        return value;
    if (fixedText.isNotEmpty())
        return juce::var (fixedText);

    juce::String suffix;
    // Walks from the last identifier back to the second, prepending each one, so ids A, B, C give
    // " + B + C" in their original order.
    for (auto it = identifiers.rbegin(); it + 1 != identifiers.rend(); ++it)
        suffix = " + " + it->getShortestName() + suffix;
    suffix = suffix.toUpperCase();

    const auto font = getNameFont();
    // The main name gets whatever width the suffix leaves.
    const float available = static_cast<float> (view->getViewWidth()) - widthInWholePixels (font, suffix);
    return juce::var (chooseNameThatFits (identifiers.front(), available, font) + suffix);
}

juce::Font ParameterNameTransform::getNameFont()
{
    // Built on the embedded face itself, so the choice does not depend on which look-and-feel
    // happens to be the default one.
    return juce::Font (vantor::EmbeddedFonts::getLatoTypeface ("medium")).withHeight (16.0f);
}

juce::String ParameterNameTransform::chooseNameThatFits (const RealtimeParameterIdentifier& identifier,
                                                         float width, const juce::Font& font,
                                                         const juce::StringArray& extraPatternsToDrop)
{
    auto selectable = RealtimeParameterIdentifier::getSelectableNames (identifier);
    for (const auto& pattern : extraPatternsToDrop)
        selectable = selectable.withoutName (pattern);

    juce::String chosen;
    float chosenSlack = 0.0f;
    bool first = true;
    for (const auto& name : selectable.getDecoratedNames())
    {
        const auto candidate = name.toUpperCase();
        const float slack = width - widthInWholePixels (font, candidate);
        // With names ordered longest first, slack only grows. A candidate replaces the choice
        // while the choice overflows, or when it fits at least as closely. For width 100 and names
        // 120, 90 and 60 wide, 120 (slack -20) is replaced by 90 (slack 10), which 60 (slack 40)
        // does not beat. If every name overflows, the last and shortest wins.
        if (first || chosenSlack < 0.0f || std::abs (slack) <= std::abs (chosenSlack))
        {
            chosen = candidate;
            chosenSlack = slack;
            first = false;
        }
    }
    return chosen;
}
