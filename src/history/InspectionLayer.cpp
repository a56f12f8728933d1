/*
 * Shows, while the pointer is over the layer, a cursor and a time box at the data point nearest
 * the inspected time among registered sources, and fills a legend child with every source's value
 * there. The pointer's time, or the inspectionTime value when the pointer is not inspecting, goes
 * through inspect(), which applies each source's tolerance, stores the result in fields and
 * repaints the touched area; draw() reads those fields. Modifier keys pick plain, curve or ruler
 * mode. Every viewable value change and scale change re-runs the inspection.
 */
#include "history/InspectionLayer.h"

#include "history/GridLayer.h"

#include <cmath>

using Audio::Time;
using Audio::TimeRange;

const juce::Identifier InspectionLayer::ViewableIDs::inspectionTime ("inspectionTime");
const juce::Identifier InspectionLayer::ViewableIDs::ignoreMousePositionForInspectionTime (
    "ignoreMousePositionForInspectionTime");
const juce::Identifier InspectionLayer::ViewableIDs::referenceTime ("referenceTime");
const juce::Identifier
    InspectionLayer::ViewableIDs::implicitSearchToleranceInSec ("implicitSearchToleranceInSec");
const juce::Identifier
    InspectionLayer::ViewableIDs::showCursorOnInspectionTime ("showCursorOnInspectionTime");
const juce::Identifier InspectionLayer::ViewableIDs::showLegend ("showLegend");

namespace
{
const juce::String legendId ("Legend");
const juce::String enDash (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
constexpr int lineHeight = 20;

Time timeOf (const juce::var& v)
{
    return juce::VariantConverter<Time>::fromVar (v);
}
} // namespace

InspectionLayer::InspectionLayer (const juce::String& name)
    : LayerBaseView (name), font ("lato", "medium", 14.0f),
      timeTextWidth (font.getStringWidthFloat ("00:00:00:000"))
{
    mousePosition.onMove = [this] (const juce::MouseEvent&)
    {
        // With the ignore flag set the pointer does not drive inspection; the inspectionTime value
        // does, through refreshInspection.
        if (!(bool)getValueOr (&ViewableIDs::ignoreMousePositionForInspectionTime, false))
            inspect (getTimeAtX (mousePosition.getPosition().x));
    };
    mousePosition.onExit = [this] (const juce::MouseEvent&)
    {
        mode = plain;
        selectedSource = nullptr;
        repaintArea ({});
    };
    addViewableIds ({&ViewableIDs::inspectionTime, &ViewableIDs::ignoreMousePositionForInspectionTime,
                     &ViewableIDs::referenceTime, &ViewableIDs::implicitSearchToleranceInSec,
                     &ViewableIDs::showCursorOnInspectionTime, &ViewableIDs::showLegend});
    setColour (cursorColourId, juce::Colour (0xff0000ff));
    setColour (textColourId, juce::Colour (0xffffffff));

    // The legend is owned through the child list and deleted by deleteAllChildren in the
    // destructor; getLegend finds it again by component ID.
    auto legend = std::make_unique<LegendComponent>();
    legend->setComponentID (legendId);
    legend->setVisible (true);
    addAndMakeVisible (legend.release());
}

InspectionLayer::~InspectionLayer()
{
    deleteAllChildren();
}

void InspectionLayer::addDataSource (AbstractInspectionDataSource* source, const std::string& label,
                                     double toleranceSec)
{
    // Null sources are ignored; a tolerance of zero or less leaves the source on the layer-wide
    // tolerance.
    if (source == nullptr)
        return;
    sources.add (source);
    labels[source] = label;
    if (toleranceSec > 0.0)
        setSearchTolerance (source, toleranceSec);
}

void InspectionLayer::setSearchTolerance (AbstractInspectionDataSource* source, double toleranceSec)
{
    if (labels.find (source) != labels.end())
        searchTolerances[source] = toleranceSec;
}

LegendComponent* InspectionLayer::getLegend() const
{
    for (auto* child : getChildren())
        if (child->getComponentID() == legendId)
            return dynamic_cast<LegendComponent*> (child);
    return nullptr;
}

TimeRange InspectionLayer::getValidRange() const
{
    const auto r = getTimeRange();
    return r.isValid() ? r : TimeRange();
}

Time InspectionLayer::getTimeAtX (int x) const
{
    const auto r = getValidRange();
    if (!r.isValid() || getWidth() <= 0)
        return {};
    const double startRate = r.getStart().sampleRate;
    // Seconds under x are the range's start plus x's share of its length; e.g. 48000..96000 at 48
    // kHz, width 100, x 50: 1.5 s, so 72000 samples.
    const double seconds =
        (double)x / getWidth() * (double)(r.getEnd().samples - r.getStart().samples) / r.getEnd().sampleRate +
        (double)r.getStart().samples / startRate;
    return {Audio::roundToSamples (startRate * seconds), startRate};
}

bool InspectionLayer::isMouseInspecting() const
{
    if (!mousePosition.isMouseOver() ||
        (bool)getValueOr (&ViewableIDs::ignoreMousePositionForInspectionTime, false))
        return false;
    // Over the legend the cursor stays out of the way.
    return const_cast<InspectionLayer*> (this)->getComponentAt (mousePosition.getPosition()) == this;
}

int InspectionLayer::modeFor (const juce::ModifierKeys& mods)
{
    // Ctrl with Alt gives ruler, Alt alone curve, anything else plain.
    return mods.isCtrlDown() && mods.isAltDown() ? ruler : mods.isAltDown() ? curve : plain;
}

void InspectionLayer::setMode (int newMode)
{
    mode = newMode;
    // A mode change forgets the chosen curve, so curve mode picks one afresh at the next
    // inspection.
    selectedSource = nullptr;
    refreshInspection();
    repaintArea ({});
}

void InspectionLayer::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    setMode (modeFor (mods));
}

void InspectionLayer::refreshInspection()
{
    // The pointer wins over the inspectionTime value; with neither, the last results stay.
    if (isMouseInspecting())
        inspect (getTimeAtX (mousePosition.getPosition().x));
    else if (hasValue (&ViewableIDs::inspectionTime))
        inspect (timeOf (getValue (&ViewableIDs::inspectionTime)));
}

juce::String InspectionLayer::formatLegendValue (const juce::var& value, bool counts)
{
    // Values outside the tolerance show as a dash; both are right-aligned in six characters.
    const auto text = counts ? juce::String ((double)value, 1) : enDash;
    return text.paddedLeft (' ', 6);
}

bool InspectionLayer::inspect (Time t)
{
    const auto r = getValidRange();
    const int width = getWidth(), height = getHeight();
    // Times outside the layer's time range or at another sample rate are rejected without touching
    // the stored results.
    if (width <= 0 || height <= 0 || !r.isValid() || !t.isValid() ||
        t.sampleRate != r.getStart().sampleRate || t < r.getStart() || t > r.getEnd())
        return false;

    const double rate = t.sampleRate;
    const double at = t.inSeconds();
    const double secondsPerPixel =
        (double)(r.getEnd().samples - r.getStart().samples) / r.getEnd().sampleRate / width;
    const double implicitTolerance = (double)getValueOr (&ViewableIDs::implicitSearchToleranceInSec, 1.0);
    const auto mouse = mousePosition.getPosition();
    // Value at the pointer's height on the layer's scale, used to choose the curve closest to the
    // pointer.
    const double mouseValue =
        getScaleDescription().getValueForPosition (1.0f - (float)mouse.y / (float)height);
    // In curve mode the first inspection after a mode change chooses a source; later ones keep it
    // until the mode is set again or the pointer leaves.
    const bool choosing = mode == curve && selectedSource == nullptr;
    const bool keeping = mode == curve && selectedSource != nullptr;
    const auto& scaleLabel = getScaleDescription().getLabel();
    auto* legend = getLegend();

    std::optional<InspectionValue> nearest, selection;
    for (auto& reference : sources)
    {
        auto* source = reference.get();
        if (source == nullptr || !source->isInspectable())
            continue;
        InspectionValue answer;
        source->getInspectionValue (answer, t, AbstractInspectionDataSource::nearest);

        const auto own = searchTolerances.find (source);
        // A match must lie within the tolerance on either side of the inspected time: the source's
        // own, else implicitSearchToleranceInSec (1 s when unset), but never under one pixel; e.g.
        // 10 s over 500 pixels gives 0.02 s.
        const double halfWidth =
            juce::jmax (secondsPerPixel,
                        own != searchTolerances.end() && own->second > 0.0 ? own->second : implicitTolerance);
        const double answerSeconds = answer.time.isValid() ? answer.time.inSeconds() : 0.0;
        const bool counts = answer.found && answer.time.isValid() && answerSeconds >= at - halfWidth &&
                            answerSeconds < at + halfWidth;

        // The legend gets a row for every inspectable source, matched or not, keyed by the
        // answer's name or else the source's label; sources with neither get no row.
        if (legend != nullptr)
        {
            const auto& name = answer.name.empty() ? labels[source] : answer.name;
            if (!name.empty())
                legend->setRow (juce::Identifier (name), labels[source],
                                formatLegendValue (answer.value, counts), juce::String (answer.unit), -1);
        }
        if (!counts)
            continue;

        // The counted answer closest in time wins; ties keep the earlier source.
        if (!nearest || std::abs (answerSeconds - at) < std::abs (nearest->time.inSeconds() - at))
            nearest = answer;
        bool select = false;
        // While choosing, the first counted answer is taken, then replaced by any whose unit
        // matches the scale label and whose value lies closer to the pointer's value.
        if (choosing)
            select = !selection ||
                     (answer.unit == scaleLabel && std::abs ((double)answer.value - mouseValue) <
                                                       std::abs ((double)selection->value - mouseValue));
        else if (keeping)
            select = source == selectedSource;
        if (select)
        {
            selection = answer;
            selectedSource = source;
        }
    }

    found = nearest.has_value();
    // When keeping a curve the shown time is that curve's answer, or none if it had no match;
    // otherwise the nearest answer's.
    shownTime = keeping ? (selection ? selection->time : Time()) : (nearest ? nearest->time : Time());
    selectionMade = selection.has_value();
    selectedValue = selection ? (double)selection->value : 0.0;
    juce::ignoreUnused (rate);

    // Only the pointer's inspection repaints; the previous area is included so the old cursor and
    // boxes are cleared.
    if (isMouseInspecting() && shownTime.isValid())
    {
        const int x = juce::roundToInt (
            width * ((double)(shownTime.samples - r.getStart().samples) / shownTime.sampleRate) /
            ((double)(r.getEnd().samples - r.getStart().samples) / r.getEnd().sampleRate));
        // Both the found time and the mouse carry a cursor, a box and (with a modifier) a line.
        auto area = juce::Rectangle<int> (x - 1, 0, 3, height)
                        .getUnion ({mouse.x - 1, 0, 3, height})
                        .getUnion (getTimeBox ({x, mouse.y}))
                        .getUnion (getTimeBox (mouse));
        if (mode != plain)
            area = area.getUnion ({0, mouse.y - 1, width, 3}).getUnion ({0, getRulerY() - 1, width, 3});
        repaintArea (area.getUnion (lastRepaintArea));
        lastRepaintArea = area;
    }
    return true;
}

juce::Rectangle<int> InspectionLayer::getTimeBox (juce::Point<int> anchor) const
{
    // Width fits the time text plus two pixels each side; height is one line, or two outside plain
    // mode for the value text.
    const int w = juce::jmax ((int)std::ceil (timeTextWidth + 4.0f), 0);
    const int h = juce::jmax ((mode != plain ? 2 * lineHeight : lineHeight) + 4, 0);
    // Near the top the box starts at the anchor, else one line above it, and is then kept inside
    // the layer.
    int top = anchor.y < lineHeight ? anchor.y : anchor.y - lineHeight;
    top = juce::jmax (0, juce::jmin (top, getHeight() - h));
    // Left of the cursor where there is room, else right of it.
    const int left = anchor.x - w >= 0 ? anchor.x - w : anchor.x;
    return {left, top, w, h};
}

bool InspectionLayer::cursorFollowsFoundTime() const
{
    // True only when showCursorOnInspectionTime is set and false; then the cursor and box time
    // track the found time instead of the pointer.
    return hasValue (&ViewableIDs::showCursorOnInspectionTime) &&
           !(bool)getValue (&ViewableIDs::showCursorOnInspectionTime);
}

int InspectionLayer::getCursorX() const
{
    if (!cursorFollowsFoundTime())
        return mousePosition.getPosition().x;
    const auto r = getValidRange();
    const double length = (double)(r.getEnd().samples - r.getStart().samples) / r.getEnd().sampleRate;
    return juce::roundToInt (getWidth() * (shownTime.inSeconds() - r.getStart().inSeconds()) / length);
}

int InspectionLayer::getRulerY() const
{
    if (mode != curve)
        return mousePosition.getPosition().y;
    // In curve mode the line sits at the selected value's height on the scale; otherwise at the
    // pointer.
    const float position = getScaleDescription().getPositionForValue ((float)selectedValue, true);
    return juce::roundToInt ((float)getHeight() * (1.0f - position));
}

Time InspectionLayer::getBoxTime() const
{
    return cursorFollowsFoundTime() ? shownTime : getTimeAtX (mousePosition.getPosition().x);
}

juce::String InspectionLayer::getTimeBoxText() const
{
    const auto reference = timeOf (getValueOr (&ViewableIDs::referenceTime, juce::var()));
    const double zero = reference.isValid() ? reference.inSeconds() : 0.0;
    // The time shows as distance from the reference time, so times before it also read positive.
    return formatTimeText (std::abs (getBoxTime().inSeconds() - zero), {1, 1, -1.0f});
}

juce::String InspectionLayer::getValueBoxText() const
{
    const auto& scale = getScaleDescription();
    // Ruler shows the value at the pointer's height, curve the selected value once one is chosen;
    // plain returns nothing, so draw leaves the second line empty.
    if (mode == ruler)
    {
        const auto y = mousePosition.getPosition().y;
        const float value =
            getHeight() > 0 ? scale.getValueForPosition (1.0f - (float)y / (float)getHeight()) : 0.0f;
        return juce::String (value, 1) + " " + juce::String (scale.getLabel());
    }
    if (mode == curve && selectionMade)
        return juce::String (selectedValue, 1) + " " + juce::String (scale.getLabel());
    return {};
}

void InspectionLayer::valueChanged (ViewableId id)
{
    if (id == &ViewableIDs::showLegend)
        if (auto* legend = getLegend())
            legend->setVisible ((bool)getValueOr (id, false));
    LayerBaseView::valueChanged (id);
    // Any value change, such as a new time range or inspection time, re-runs the inspection.
    refreshInspection();
}

void InspectionLayer::draw (juce::Graphics& g)
{
    const auto r = getValidRange();
    // Nothing is drawn unless the last inspection found a match and the pointer is inspecting off
    // the legend.
    if (!found || !isMouseInspecting() || !r.isValid() || !shownTime.isValid())
        return;
    const int width = getWidth(), height = getHeight();
    const auto mouse = mousePosition.getPosition();
    const int x = getCursorX();
    const int y = getRulerY();

    g.setColour (findColour (cursorColourId));
    if (x >= 0 && x <= width)
        g.fillRect (x, 0, 1, height);
    if (mode != plain && y >= 0 && y <= height)
        g.fillRect (0, y, width, 1);
    const auto box = getTimeBox (mouse);
    // The box is filled in the cursor colour and its text drawn over it in the text colour.
    g.fillRect (box);

    g.setColour (findColour (textColourId));
    g.setFont (font);
    const auto inner = box.reduced (2);
    g.drawText (getTimeBoxText(), inner.withHeight (juce::jmin (inner.getHeight(), lineHeight)),
                juce::Justification::centred, true);
    const auto valueText = getValueBoxText();
    if (valueText.isNotEmpty())
        g.drawText (valueText, box.withTop (box.getBottom() - lineHeight), juce::Justification::centred,
                    true);
}

void InspectionLayer::scaleDescriptionChanged()
{
    // Scale changes move the ruler and the pointer's value, so the inspection runs again.
    refreshInspection();
}

void InspectionLayer::viewResized() {}
