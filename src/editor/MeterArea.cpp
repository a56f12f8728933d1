#include "editor/MeterArea.h"

#include "engine/StateKeys.h"
#include "profiles/Profile.h"
#include "views/BaseNumericView.h"

namespace MeterArea
{
namespace
{
constexpr double defaultReferencePosition = 0.7;

const Processing::Value* findValue (const Processing::Profile& profile, const RealtimeParameterIdentifier& id)
{
    return profile.hasValue (id) ? &profile.getValue (id) : nullptr;
}

// Whether the profile judges the overall maximum true peak, and against which limit.
const Processing::Value* findCheckedTruePeakLimit (const Processing::Profile& profile)
{
    const auto& id = RealtimeParameterIdentifiers::maxTruePeak();
    const auto* value = findValue (profile, id);
    return value != nullptr && profile.isValueEnabled (id) ? value : nullptr;
}
} // namespace

void onLoudnessMeterClick (juce::ValueTree uiTree, bool secondaryClick)
{
    if (secondaryClick)
    {
        uiTree.setProperty (StateKeys::Window::relativePositionOfReferenceValueInBargraph(),
                            defaultReferencePosition, nullptr);
        return;
    }
    const auto& wide = StateKeys::Window::loudnessScaleWideMode();
    uiTree.setProperty (wide, !(bool)uiTree.getProperty (wide, false), nullptr);
}

std::function<void (const juce::MouseEvent&)> createReferenceDrag (juce::ValueTree uiTree,
                                                                   juce::Component& component)
{
    struct Drag
    {
        juce::Value reference;
        double start = defaultReferencePosition;
        juce::Time pressTime;
    };
    auto drag = std::make_shared<Drag>();
    drag->reference.referTo (
        uiTree.getPropertyAsValue (StateKeys::Window::relativePositionOfReferenceValueInBargraph(), nullptr));
    juce::Component::SafePointer<juce::Component> safe (&component);

    return [drag, safe] (const juce::MouseEvent& e)
    {
        if (safe == nullptr)
            return;
        // A press that moved fast enough to count as a drag at its first event still starts from
        // the current reference, not from where the previous press left off.
        if (!e.mouseWasDraggedSinceMouseDown() || e.mouseDownTime != drag->pressTime)
        {
            drag->pressTime = e.mouseDownTime;
            drag->start = (double)drag->reference.getValue();
            if (!e.mouseWasDraggedSinceMouseDown())
                return;
        }
        const int height = juce::jmax (1, safe->getHeight());
        const auto moved = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
        drag->reference = juce::jlimit (0.0, 1.0, drag->start - (double)moved / (double)height);
    };
}

bool isTruePeakInScope (const Processing::Profile& profile, float maxTruePeak)
{
    const auto* limit = findCheckedTruePeakLimit (profile);
    return limit == nullptr || maxTruePeak <= limit->value;
}

std::pair<juce::String, juce::String> getUnitSwitchLabels (const Processing::Profile& profile)
{
    const auto* value = findValue (profile, RealtimeParameterIdentifiers::integratedLoudness());
    if (value == nullptr)
        return {};
    return {juce::String (value->scale.getLabel()), juce::String (value->scaleRelative.unitLabel)};
}

std::unique_ptr<ValueInScopedView<float>> createTruePeakOverLight (std::function<bool (float)> isInScope)
{
    auto light = std::make_unique<ValueInScopedView<float>> (
        [f = std::move (isInScope)] (const float& v) { return f ? f (v) : true; }, "TP-OVER", "");
    light->setName ("");
    return light;
}

void setTruePeakOverColours (ValueInScopedView<float>& light, juce::Colour topZone)
{
    light.setColour (ValueInScopedView<float>::backgroundExceedsScopeColourId, topZone);
    light.setColour (ValueInScopedView<float>::backgroundInScopeColourId, topZone.withAlpha (dimAlpha));
    light.setColour (ValueInScopedView<float>::textInScopeColourId, juce::Colour (lightBackground));
}

std::unique_ptr<ValueInScopedView<bool>> createGateLight()
{
    auto light =
        std::make_unique<ValueInScopedView<bool>> ([] (const bool& gated) { return !gated; }, "GATE 10", "");
    const juce::Colour colour (gateColour);
    light->setColour (ValueInScopedView<bool>::backgroundInScopeColourId, colour.withAlpha (dimAlpha));
    light->setColour (ValueInScopedView<bool>::textInScopeColourId, juce::Colour (lightBackground));
    light->setColour (ValueInScopedView<bool>::backgroundExceedsScopeColourId, colour);
    return light;
}

juce::Colour getTopZoneColour (const ColoredScaleDescription& description)
{
    const auto& colours = description.getColours();
    return colours.empty() ? juce::Colour() : colours.back();
}

TruePeakNumberLook getTruePeakNumberLook (const Processing::Profile& profile, juce::Colour topZone,
                                          float channelMaximum, float overallMaximum)
{
    const auto* limit = findCheckedTruePeakLimit (profile);
    const bool kept = limit == nullptr || channelMaximum <= limit->value;
    return {kept ? juce::Colour (truePeakKeptColour) : topZone, overallMaximum <= channelMaximum};
}

void applyTruePeakNumberLook (BaseNumericView& view, const TruePeakNumberLook& look)
{
    view.setColour (BaseNumericView::numberColourId, look.colour);
    view.setNumberUnderlined (look.underlined);
}
} // namespace MeterArea
