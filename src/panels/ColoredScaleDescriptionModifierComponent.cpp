/*
 * Edits the inner points of a coloured scale description, stored in a value tree property, with a
 * multi-value slider. updateFromProperty sets the slider's range to the scale's end values and
 * gives it one value per inner point. applySliderValues builds a new point list from the ends and
 * the slider values, then writes it back with the old label and colours. The property listener and
 * the slider callback carry changes each way, and slider values are rounded to whole numbers.
 */
#include "panels/ColoredScaleDescriptionModifierComponent.h"

#include "panels/PanelSliderLookAndFeel.h"

#include <cmath>

namespace
{
using Point = vantor::ScaleDescription::Point;

// Where u goes among the sorted points: at an end, or linearly between the two that enclose it.
float positionAmong (const juce::Array<Point>& points, float u)
{
    // Returns 0 or 1 at or beyond the ends; e.g. with points (0, 0) and (10, 1), u = 2.5 gives
    // 0.25.
    if (u <= points.getFirst().value)
        return 0.0f;
    if (u >= points.getLast().value)
        return 1.0f;
    for (int i = 0; i + 1 < points.size(); ++i)
    {
        const auto a = points[i];
        const auto c = points[i + 1];
        if (a.value <= u && u <= c.value)
            return (u - a.value) / (c.value - a.value) * (c.relativePosition - a.relativePosition) +
                   a.relativePosition;
    }
    // Reached when no pair encloses u, as when u is NaN; the caller treats NaN as out of range.
    return std::nanf ("");
}

void insertSorted (juce::Array<Point>& points, Point p)
{
    int i = 0;
    // Steps past equal values, so a duplicate value lands after the existing ones.
    while (i < points.size() && points.getReference (i).value <= p.value)
        ++i;
    points.insert (i, p);
}
} // namespace

ColoredScaleDescriptionModifierComponent::ColoredScaleDescriptionModifierComponent (
    const ValueTreeProperty& placeToEdit)
    : place (placeToEdit)
{
    value.referTo (place.tree, place.property, nullptr);
    propertyListener.addProperty (place, std::function<void()> ([this] { updateFromProperty(); }), false);
    addAndMakeVisible (slider);
    slider.onValueChange = [this] { applySliderValues(); };
    slider.valueConstrainer = [] (float x) { return (float)juce::roundToInt (x); };
    updateFromProperty();
}

ColoredScaleDescriptionModifierComponent::~ColoredScaleDescriptionModifierComponent()
{
    // The slider's pending notifications must not reach a half-destroyed editor.
    slider.onValueChange = nullptr;
    removeChildComponent (&slider);
    propertyListener.removeAllProperties();
}

void ColoredScaleDescriptionModifierComponent::resized()
{
    slider.setBounds (getLocalBounds());
}

void ColoredScaleDescriptionModifierComponent::updateFromProperty()
{
    // Forced so the value read is the property's current one, not a cached copy.
    value.forceUpdateOfCachedValue();
    const auto description = value.get();
    const auto& scale = description.getScale();
    const int n = scale.getNumPoints();
    if (n < 2)
        return; // nothing to edit on a scale without two ends

    const float first = scale.getPoint (0).value;
    const float last = scale.getPoint (n - 1).value;
    if (first != slider.getRange().getStart() || last != slider.getRange().getEnd())
    {
        // jmax keeps the range from running backwards when the last point is below the first.
        slider.setRange ({first, juce::jmax (last, first)});
        slider.repaint();
    }
    if (slider.getNumberOfValues() != n - 2)
        slider.setNumberOfValues (n - 2);
    // Slider value j is inner point j + 1; the ends are fixed by the range.
    for (int j = 0; j < n - 2; ++j)
        slider.getValueObject (j) = (double)scale.getPoint (j + 1).value;

    Styles::stylePanelSliderWithColourDescription (slider, place);
}

void ColoredScaleDescriptionModifierComponent::applySliderValues()
{
    const auto description = value.get();
    const auto& scale = description.getScale();
    if (scale.getNumPoints() < 2)
        return;

    const float first = scale.getPoint (0).value;
    const float last = scale.getPoint (scale.getNumPoints() - 1).value;
    // Positions are rebuilt from the ends at 0 and 1, and each value is placed by interpolating
    // among the points so far: with ends 0 and 10, values 5 then 7.5 give positions 0.5 then 0.75.
    juce::Array<Point> points{Point (first, 0.0f), Point (last, 1.0f)};
    for (int j = 0; j < slider.getNumberOfValues(); ++j)
    {
        const float u = (float)(double)slider.getValueObject (j).getValue();
        const float p = positionAmong (points, u);
        if (!(p >= 0.0f && p <= 1.0f))
            continue;
        // Once an inner point exists, values outside the current ends are dropped; before that, a
        // value at or beyond an end is placed at position 0 or 1.
        if (points.size() > 2 && (u < points.getFirst().value || u > points.getLast().value))
            continue;
        insertSorted (points, {u, p});
    }

    // Only the points change; the label and colours come from the description read at the start.
    value = ColoredScaleDescription (vantor::ScaleDescription (points).withLabel (scale.getLabel()),
                                     description.getColours());
}
