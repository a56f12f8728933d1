/*
 * Builds the configurations of the numeric view kinds and the functions that wire a view to the
 * realtime values. createConfiguration picks, per type, the display items (a viewable slot paired
 * with a realtime parameter) and a configure function. The configure functions bind each item's
 * changes into the view, add the parameter name transform, attach a view controller where there is
 * one, and register numeric views with the compliance controller. The editor is captured by
 * reference, so it must outlive every configure function made from it.
 */
#include "views/ComponentViewConfigurator.h"

#include "engine/RealtimeParameters.h"
#include "processor/PluginProcessor.h"
#include "profiles/ProfileManager.h"
#include "views/BaseNumericView.h"
#include "views/LoudnessViewScaleController.h"
#include "views/NumericViewComplianceController.h"
#include "views/NumericViewableIDs.h"
#include "views/ParameterNameTransform.h"
#include "views/PeerInterface.h"
#include "views/RealtimeParameterChangeListener.h"
#include "views/RealtimeWiring.h"
#include "views/TruePeakViewController.h"

#include <algorithm>

namespace
{
using Configuration = ComponentViewConfigurator::Configuration;
using DisplayItem = ComponentViewConfigurator::DisplayItem;
using FloatListener = RealtimeParameterChangeListener<float>;

const AbstractView::ViewableId number = &NumericViewableIDs::numberDisplay;
const AbstractView::ViewableId side = &NumericViewableIDs::sideNumberDisplay;

// The item keeps the parameter's address, so the parameter must outlive the item.
DisplayItem item (AbstractView::ViewableId id, const RealtimeParameter<float>& value)
{
    return {id, value.identifier, &value};
}

void bindDisplayItems (ComponentView& view, const Configuration& configuration)
{
    // Items without a value, and slots the view cannot show, are skipped; every other item pushes
    // each change of its parameter into its slot.
    for (const auto& displayed : configuration.displayItems)
        if (displayed.value != nullptr && view.isViewable (displayed.viewableId))
            FloatListener::createTiedTo (view, *displayed.value,
                                         FloatListener::pushInto (view, displayed.viewableId));
}

// The name row shows the quantity; a numeric view shows "-" below its scale.
void addName (ComponentView& view, std::vector<RealtimeParameterIdentifier> identifiers,
              const juce::String& fixedText)
{
    // The transform rewrites the name value, so the view needs one; set first, as through the
    // transform any value reads the same name.
    view.setValue (&NumericViewableIDs::parameterName, juce::String());
    view.addValueTransform (
        std::make_unique<ParameterNameTransform> (view, std::move (identifiers), fixedText));
    // Only numeric views get the below-scale text; other views keep just the transform.
    if (auto* numeric = dynamic_cast<BaseNumericView*> (&view))
        numeric->setBelowScaleText ("-");
}

void attachTo (PeerInterface& editor, const char* controllerName, ComponentView& view)
{
    // When no controller has that name, the view stays unattached.
    if (auto* controller = editor.getViewController (controllerName))
        controller->attach (view);
}

void registerCompliance (PeerInterface& editor, ComponentView& view, const Configuration& configuration)
{
    auto* numeric = dynamic_cast<BaseNumericView*> (&view);
    auto* compliance = editor.getComplianceController();
    if (numeric == nullptr || compliance == nullptr)
        return;
    // Each valued item is registered with the colour id of its slot, so a side item reports
    // through sideNumberColourId.
    for (const auto& displayed : configuration.displayItems)
        if (displayed.value != nullptr)
            compliance->addView (*numeric, ComponentViewConfigurator::getColourIdFor (displayed.viewableId),
                                 *displayed.value);
}

void setScale (ComponentView& view, float minimum, float maximum, const std::string& label)
{
    view.setScaleDescription (vantor::ScaleDescription (minimum, maximum).withLabel (label));
}

Configuration::ConfigureFunction standardConfigure (PeerInterface& editor, const char* controllerName)
{
    return [&editor, controllerName] (ComponentView& view, const Configuration& configuration)
    {
        // The order is bind, name, then controller and compliance; an unset name function gives
        // the transform an empty fixed text.
        bindDisplayItems (view, configuration);
        addName (view, configuration.collectDisplayItems(),
                 configuration.name ? configuration.name() : juce::String());
        attachTo (editor, controllerName, view);
        registerCompliance (editor, view, configuration);
    };
}

Configuration::ConfigureFunction fixedScaleConfigure (PeerInterface& editor, const std::string& label)
{
    // The label is copied into the function; the scale is fixed at 0 to 100 and no controller is
    // attached.
    return [&editor, label] (ComponentView& view, const Configuration& configuration)
    {
        bindDisplayItems (view, configuration);
        addName (view, configuration.collectDisplayItems(), {});
        setScale (view, 0.0f, 100.0f, label);
        registerCompliance (editor, view, configuration);
    };
}

void configureCorrelation (ComponentView& view, const Configuration& configuration)
{
    // A fixed -1 to 1 scale without a label; neither a controller nor the compliance controller is
    // involved.
    bindDisplayItems (view, configuration);
    addName (view, configuration.collectDisplayItems(), {});
    setScale (view, -1.0f, 1.0f, {});
}

Configuration::ConfigureFunction automaticIntegratedConfigure (PeerInterface& editor)
{
    // The configuration's items and name are not used. Compliance is registered for the number
    // slot with both loudness values at once, and the name transform watches both identifiers.
    return [&editor] (ComponentView& view, const Configuration&)
    {
        auto& processor = editor.getProcessor();
        auto& values = processor.getRealtimeParameters();
        // The integrated loudness, or the dialogue loudness while that is the one judged.
        subscribeLayerToRealtimeParameters (view, view, number, values.dialogRatio, values.integratedLoudness,
                                            values.dialogLoudness, processor.getProfileManager());

        addName (view, {values.integratedLoudness.identifier, values.dialogLoudness.identifier}, "IL Auto");
        attachTo (editor, LoudnessViewScaleController::controllerName, view);
        if (auto* numeric = dynamic_cast<BaseNumericView*> (&view))
            if (auto* compliance = editor.getComplianceController())
                compliance->addView (*numeric, ComponentViewConfigurator::getColourIdFor (number),
                                     {&values.integratedLoudness, &values.dialogLoudness});
    };
}
} // namespace

std::vector<RealtimeParameterIdentifier> ComponentViewConfigurator::Configuration::collectDisplayItems() const
{
    const AbstractView::ViewableId slotOrder[] = {number, side};
    std::vector<RealtimeParameterIdentifier> list;
    // A duplicated identifier keeps its first place. Each new identifier is inserted at its slot's
    // index in slotOrder, clamped to the list's end, so number items go in front and a slot
    // missing from slotOrder goes last. Type 0's items, dialogue then integrated, both in the
    // number slot, come out as integrated, dialogue.
    for (const auto& displayed : displayItems)
    {
        if (std::find (list.begin(), list.end(), displayed.identifier) != list.end())
            continue;
        const auto slot = std::find (std::begin (slotOrder), std::end (slotOrder), displayed.viewableId);
        const auto index = std::min ((std::size_t)std::distance (std::begin (slotOrder), slot), list.size());
        list.insert (list.begin() + (std::ptrdiff_t)index, displayed.identifier);
    }
    return list;
}

juce::String ComponentViewConfigurator::Configuration::evaluate() const
{
    if (name)
        return name();
    // Without a name function, the result is each collected identifier's shortest name, joined as
    // "A + B" in collected order.
    juce::StringArray texts;
    for (const auto& identifier : collectDisplayItems())
        texts.add (RealtimeParameterIdentifier::getSelectableNames (identifier).getShortestName());
    return texts.joinIntoString (" + ");
}

std::vector<RealtimeParameterIdentifier> ComponentViewConfigurator::Configuration::getIdentifiers() const
{
    // Keeps display order and duplicates, unlike collectDisplayItems.
    std::vector<RealtimeParameterIdentifier> identifiers;
    for (const auto& displayed : displayItems)
        identifiers.push_back (displayed.identifier);
    return identifiers;
}

std::vector<ComponentViewConfigurator::Configuration>
ComponentViewConfigurator::createConfigurations (PeerInterface& editor)
{
    std::vector<Configuration> configurations;
    // The returned vector follows this order, not the type numbers; type 13 is left out and is
    // built only by a direct createConfiguration call.
    for (const int type : {0, 1, 4, 8, 7, 12, 2, 5, 3, 6, 9, 10, 11})
        configurations.push_back (createConfiguration (type, editor));
    return configurations;
}

ComponentViewConfigurator::Configuration
ComponentViewConfigurator::createConfiguration (int type, PeerInterface& editor)
{
    // Out of range gives a Configuration with no items and no configure function.
    if (type < 0 || type > 13)
        return {};

    auto& v = editor.getProcessor().getRealtimeParameters();
    const auto* loudness = LoudnessViewScaleController::controllerName;
    Configuration c;
    // The first switch picks the items, and the second picks the configure function.
    switch (type)
    {
    case 0:
        c.displayItems = {item (number, v.dialogLoudness), item (number, v.integratedLoudness)};
        c.name = [] { return juce::String ("IL Auto"); };
        c.configure = automaticIntegratedConfigure (editor);
        break;
    case 1:
        c.displayItems = {item (number, v.momentaryLoudnessPpm)};
        break;
    case 2:
        c.displayItems = {item (number, v.maxMomentaryLoudness)};
        break;
    case 3:
        // Momentary loudness goes on the main number, with its maximum on the side number.
        c.displayItems = {item (number, v.momentaryLoudnessPpm), item (side, v.maxMomentaryLoudness)};
        break;
    case 4:
        c.displayItems = {item (number, v.shortTermLoudnessPpm)};
        break;
    case 5:
        c.displayItems = {item (number, v.maxShortTermLoudness)};
        break;
    case 6:
        c.displayItems = {item (number, v.shortTermLoudnessPpm), item (side, v.maxShortTermLoudness)};
        break;
    case 7:
        c.displayItems = {item (number, v.loudnessRange)};
        break;
    case 8:
        c.displayItems = {item (number, v.integratedLoudness)};
        break;
    case 9:
        c.displayItems = {item (number, v.dialogLoudness)};
        break;
    case 10:
        c.displayItems = {item (number, v.dialogRatio)};
        break;
    case 11:
        c.displayItems = {item (number, v.dialogLoudnessRange)};
        break;
    case 12:
        c.displayItems = {item (number, v.maxTruePeak)};
        break;
    case 13:
        c.displayItems = {item (number, v.lrCorrelation)};
        break;
    default:
        break;
    }

    switch (type)
    {
    case 7:
    case 11:
        c.configure = fixedScaleConfigure (editor, "LU");
        break;
    case 10:
        c.configure = fixedScaleConfigure (editor, "%");
        break;
    case 13:
        c.configure = configureCorrelation;
        break;
    // The maximum true peak follows the true-peak scale: on the loudness scale -1 dBTP read as 22.0 LU.
    case 12:
        c.configure = standardConfigure (editor, TruePeakViewController::controllerName);
        break;
    // Type 0 already set its own configure function above; without this case the default would
    // replace it with the standard one.
    case 0:
        break;
    default:
        // Every other loudness type attaches to the loudness scale controller.
        c.configure = standardConfigure (editor, loudness);
        break;
    }
    return c;
}

int ComponentViewConfigurator::getColourIdFor (AbstractView::ViewableId id)
{
    if (id == &NumericViewableIDs::numberDisplay)
        return BaseNumericView::numberColourId;
    if (id == &NumericViewableIDs::parameterName)
        return BaseNumericView::parameterNameColourId;
    if (id == &NumericViewableIDs::unitName)
        return BaseNumericView::unitColourId;
    if (id == &NumericViewableIDs::sideNumberDisplay)
        return BaseNumericView::sideNumberColourId;
    // Slots outside these four have colour id 0.
    return 0;
}
