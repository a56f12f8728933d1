/*
 * Builds the meter window's value slots. These are the numeric view sections handed to the
 * placement manager, the integrated, short-term and momentary loudness bars, and one true-peak bar
 * per channel. Each view is fed from a RealtimeParameter through MeterArea::watchValue at a
 * polling rate, and joined to the scale, compliance or true-peak controller when the editor has
 * one. Colour zones come from the UI tree, or from the active profile's defaults when none are
 * stored. In dialogue state the integrated slot shows dialogue values and label instead of the
 * integrated ones.
 */
#include "editor/ValueSlots.h"

#include "editor/DefaultColorDescriptions.h"
#include "editor/MeterArea.h"
#include "editor/MeterAreaWatchers.h"
#include "engine/IOManager.h"
#include "engine/RealtimeParameters.h"
#include "engine/StateKeys.h"
#include "processor/PluginProcessor.h"
#include "profiles/ProfileManager.h"
#include "toolkit/EventHook.h"
#include "views/BarMeterViewLooks.h"
#include "views/BaseNumericView.h"
#include "views/ComponentViewFactory.h"
#include "views/LoudnessViewScaleController.h"
#include "views/NumericViewComplianceController.h"
#include "views/NumericViewableIDs.h"
#include "views/PeerInterface.h"
#include "views/RealtimeWiring.h"
#include "views/SimpleStandardBarMeterCollectionView.h"
#include "views/StandardBarMeterView.h"
#include "views/TruePeakViewController.h"

#include <algorithm>

namespace ValueSlots
{
namespace
{
using Bar = StandardBarMeterView::ViewableIDs;
// Address of the numeric views' number identifier, passed where setValue expects an identifier
// pointer.
const auto* number = &NumericViewableIDs::numberDisplay;

// Polling rate for every watcher here except the short-term level, whose rate may be higher.
constexpr unsigned defaultRateHz = 30;
constexpr int integratedBarWidth = 30;
constexpr int levelBarWidth = 26;
constexpr int truePeakBarWidth = 12;

void attachTo (PeerInterface& editor, const char* controllerName, ComponentView* view)
{
    // A null view or a missing controller is skipped silently.
    if (view == nullptr)
        return;
    if (auto* controller = editor.getViewController (controllerName))
        controller->attach (*view);
}

// The stored colour zones, or the active profile's defaults while none are stored (nothing when
// the profile lacks the value they derive from).
Styles::BarMeterView::ZoneSettings
zoneSettings (PeerInterface& editor, const juce::Identifier& key,
              ColoredScaleDescription (*createDefault) (const Processing::Profile&))
{
    ColoredScaleDescription defaults;
    // Any std::exception from the profile lookup or the default builder leaves the
    // default-constructed description.
    try
    {
        defaults = createDefault (editor.getProcessor().getProfileManager().getActiveProfile());
    }
    catch (const std::exception&)
    {
    }
    // The first member is built from the UI tree and the key, the second holds the defaults;
    // currentZones reads only defaultZones from it.
    return {{editor.getUiTree(), key}, defaults};
}

ColoredScaleDescription currentZones (PeerInterface& editor, const juce::Identifier& key,
                                      ColoredScaleDescription (*createDefault) (const Processing::Profile&))
{
    // A void property means no zones are stored; anything stored is converted through the
    // VariantConverter.
    const auto stored = editor.getUiTree().getProperty (key);
    if (!stored.isVoid())
        return juce::VariantConverter<ColoredScaleDescription>::fromVar (stored);
    return zoneSettings (editor, key, createDefault).defaultZones;
}

void setNumber (ComponentView* view, juce::Identifier const& id, float value)
{
    // The float is widened to double because var holds floating values as double.
    if (view != nullptr)
        view->setValue (&id, juce::var ((double)value));
}

// Runs the update now and whenever one of the values, the dialogue ratio or the active profile
// (switched or edited) changes, for as long as the component lives.
void followDialogueState (PeerInterface& editor, juce::Component& component,
                          const std::vector<const RealtimeParameter<float>*>& watched,
                          std::function<void()> update)
{
    auto& processor = editor.getProcessor();
    // The callbacks hang on the component, and update runs once now so the view is correct before
    // any change.
    followDialogueChoice (component, processor.getRealtimeParameters().dialogRatio, watched,
                          processor.getProfileManager(), update);
    update();
}

// A slot's numbers show "-" below their scale and are read at the given rate.
void bindNumber (PeerInterface& editor, ComponentView* view, const RealtimeParameter<float>& value,
                 unsigned rateHz)
{
    // Views that are not numeric are ignored, so a slot of another kind binds nothing.
    auto* numeric = dynamic_cast<BaseNumericView*> (view);
    if (numeric == nullptr)
        return;
    numeric->setBelowScaleText ("-");
    MeterArea::watchValue<float> (
        *numeric, value, [numeric] (const float& v) { numeric->setValue (number, juce::var ((double)v)); },
        rateHz);
    attachTo (editor, LoudnessViewScaleController::controllerName, numeric);
}

void bindBar (ComponentView* bar, const juce::Identifier& id, const RealtimeParameter<float>& value)
{
    if (bar == nullptr)
        return;
    MeterArea::watchValue<float> (
        *bar, value, [bar, &id] (const float& v) { setNumber (bar, id, v); }, defaultRateHz);
}

void registerCompliance (PeerInterface& editor, ComponentView* view, const RealtimeParameter<float>& value)
{
    auto* numeric = dynamic_cast<BaseNumericView*> (view);
    auto* compliance = editor.getComplianceController();
    // Only numeric views join compliance, which colours their number by the value.
    if (numeric != nullptr && compliance != nullptr)
        compliance->addView (*numeric, BaseNumericView::numberColourId, value);
}

void addLevelSlot (PeerInterface& editor, BarMeterCollection& collection, const juce::String& name,
                   juce::BorderSize<int> margins, const RealtimeParameter<float>& level,
                   const RealtimeParameter<float>& maximum, unsigned levelRateHz)
{
    // Each level slot gets its own zone settings with the loudness colours; if the collection
    // returns no slot, nothing is bound.
    auto* slot = collection.addMeter (name, levelBarWidth, margins,
                                      Styles::BarMeterView::StandardMutable::getFactory (zoneSettings (
                                          editor, StateKeys::Window::barMeterLoudnessColorDescription(),
                                          createDefaultLoudnessColorDescription)));
    if (slot == nullptr)
        return;
    slot->setLabel (name);
    // In these slots view 0 shows the maximum, view 1 the current level and view 2 the bar, as
    // bound here.
    bindNumber (editor, slot->getView (1), level, levelRateHz);
    bindNumber (editor, slot->getView (0), maximum, defaultRateHz);
    // Only the maximum is checked for compliance; the level is not.
    registerCompliance (editor, slot->getView (0), maximum);
    auto* bar = slot->getView (2);
    bindBar (bar, Bar::barMax, level);
    attachTo (editor, LoudnessViewScaleController::controllerName, bar);
}
} // namespace

const std::vector<NumericSlot>& getNumericSlots()
{
    // Each entry pairs a section name with its default configuration type; a name containing
    // "Large" gets the large view.
    static const std::vector<NumericSlot> slots{
        {"LargeView_1", 0}, {"LargeView_2", 7}, {"SmallView_1", 1}, {"SmallView_2", 4}};
    return slots;
}

int getViewKind (const juce::String& slotName)
{
    // Example: "LargeView_2" gives the large numeric view and "SmallView_1" the small one.
    return slotName.contains ("Large") ? ComponentViewFactory::largeNumericView
                                       : ComponentViewFactory::smallNumericView;
}

void createNumericViewSlots (PeerInterface& editor,
                             const std::vector<ComponentViewConfigurator::Configuration>& configurations,
                             ComponentViewInSectionPlacementManager& placement)
{
    for (const auto& slot : getNumericSlots())
    {
        const juce::String name (slot.name);
        const auto path = "*/" + name;
        const auto defaultConfiguration =
            ComponentViewConfigurator::createConfiguration (slot.defaultType, editor);
        const int kind = getViewKind (name);
        for (const auto& configuration : configurations)
        {
            // A small view has room for one number only.
            if (kind == ComponentViewFactory::smallNumericView && configuration.displayItems.size() >= 2)
                continue;
            const auto id = placement.addFactory (
                path, std::make_unique<ComponentViewFactory> (editor, name + ":" + configuration.evaluate(),
                                                              configuration, kind, path));
            // The first factory matching the slot's default configuration becomes the section's
            // view, unless the section already has one, for example from restored state.
            if (configuration == defaultConfiguration && !placement.hasViewForSection (path))
                placement.setViewForSection (path, id);
        }
    }

    // The state's property names are the section paths; each is collected and then placed.
    const auto state = placement.getState();
    juce::StringArray paths;
    for (int i = 0; i < state.getNumProperties(); ++i)
        paths.add (state.getPropertyName (i).toString());
    for (const auto& path : paths)
        placement.placeViewForSection (path);
}

bool isDialogueState (PeerInterface& editor)
{
    auto& processor = editor.getProcessor();
    return showsDialogueValues (processor.getProfileManager(), processor.getRealtimeParameters().dialogRatio);
}

juce::String getIntegratedSlotLabel (PeerInterface& editor)
{
    const auto& values = editor.getProcessor().getRealtimeParameters();
    // The label is the shortest name of the dialogue identifier in dialogue state and of the
    // integrated one otherwise.
    return (isDialogueState (editor) ? values.dialogLoudness : values.integratedLoudness)
        .identifier.getShortestName();
}

void createLoudnessMeterSlots (PeerInterface& editor, BarMeterCollection& collection)
{
    auto& values = editor.getProcessor().getRealtimeParameters();
    const auto loudnessZones = zoneSettings (editor, StateKeys::Window::barMeterLoudnessColorDescription(),
                                             createDefaultLoudnessColorDescription);

    // Slot 1: the integrated needle with the loudness-range band beside it.
    std::unique_ptr<StandardBarMeterView> integrated =
        Styles::BarMeterView::Integrated::createView (loudnessZones);
    integrated->setNeedleThickness (3.0f);
    std::unique_ptr<StandardBarMeterView> range = Styles::BarMeterView::Range::createView();
    auto* integratedBar = integrated.get();
    auto* rangeBar = range.get();
    auto pair = std::make_unique<SimpleStandardBarMeterCollectionView>();
    // The two weights add up to one, and the needle view takes the larger share.
    pair->addView (std::move (integrated), 0.8666667f);
    pair->addView (std::move (range), 0.13333334f);

    const auto integratedName = values.integratedLoudness.identifier.getShortestName();
    // JUCE BorderSize takes top, left, bottom, right, so this slot has 9 on its right.
    auto* slot = collection.addMeterSlot (std::move (pair), integratedName, integratedBarWidth, {0, 0, 0, 9});
    if (slot != nullptr)
    {
        slot->setLabel (integratedName);
        attachTo (editor, LoudnessViewScaleController::controllerName, integratedBar);
        attachTo (editor, LoudnessViewScaleController::controllerName, rangeBar);

        // The update returns once the integrated bar is gone; the other captures are used only
        // while it lives.
        juce::Component::SafePointer<juce::Component> safeSlotBar (integratedBar);
        // Both the integrated and the dialogue values are watched, so a change to either set
        // refreshes the slot whichever state is shown.
        followDialogueState (
            editor, *integratedBar,
            {&values.integratedLoudness, &values.dialogLoudness, &values.loudnessRangeUpper,
             &values.loudnessRangeLower, &values.dialogLoudnessRangeUpper, &values.dialogLoudnessRangeLower},
            [&editor, &values, integratedBar, rangeBar, slot, safeSlotBar]
            {
                if (safeSlotBar == nullptr)
                    return;
                // The state is re-evaluated on each call, so a profile or ratio change switches
                // the source values at once.
                const bool dialogue = isDialogueState (editor);
                setNumber (integratedBar, Bar::barNeedleMax,
                           (dialogue ? values.dialogLoudness : values.integratedLoudness).get());
                // The engine's "upper" names hold the range's start, its lower edge.
                const float lower =
                    (dialogue ? values.dialogLoudnessRangeUpper : values.loudnessRangeUpper).get();
                const float upper =
                    (dialogue ? values.dialogLoudnessRangeLower : values.loudnessRangeLower).get();
                // The band spans lower to upper; its fill limits and needles are set to the same
                // two values.
                setNumber (rangeBar, Bar::barMin, lower);
                setNumber (rangeBar, Bar::barNeedleMin, lower);
                setNumber (rangeBar, Bar::barMax, upper);
                setNumber (rangeBar, Bar::barNeedleMax, upper);
                // The label follows the state as well, for example switching to the dialogue name.
                slot->setLabel (getIntegratedSlotLabel (editor));
            });
    }

    // Slots 2 and 3: short-term and momentary levels with their maxima.
    const auto shortTermName =
        RealtimeParameterIdentifier::getSelectableNames (values.shortTermLoudnessPpm.identifier)
            .getShortestName();
    const auto momentaryName =
        RealtimeParameterIdentifier::getSelectableNames (values.momentaryLoudnessPpm.identifier)
            .getShortestName();
    // Short-term polls at least the default rate and faster when the engine reports more blocks
    // per second; momentary gets a left margin of 15.
    addLevelSlot (editor, collection, shortTermName, {0, 0, 0, 9}, values.shortTermLoudnessPpm,
                  values.maxShortTermLoudness, getShortTermPollRate (values.blocksPerSecond.get()));
    addLevelSlot (editor, collection, momentaryName, {0, 15, 0, 0}, values.momentaryLoudnessPpm,
                  values.maxMomentaryLoudness, defaultRateHz);
}

juce::BorderSize<int> getTruePeakSlotMargins (int channel, int numChannels)
{
    // Example with two channels: channel 0 gets {0,10,0,13}, channel 1 gets {0,13,0,10}; a single
    // channel gets 10 on both sides.
    return {0, channel == 0 ? 10 : 13, 0, channel == numChannels - 1 ? 10 : 13};
}

unsigned getShortTermPollRate (int blocksPerSecond)
{
    // Example: 10 blocks per second gives 30 Hz, 48 gives 48 Hz; zero or negative gives 30.
    return (unsigned)juce::jmax ((int)defaultRateHz, blocksPerSecond);
}

void createTruePeakMeterSlots (PeerInterface& editor, BarMeterCollection& collection)
{
    auto& processor = editor.getProcessor();
    auto& values = processor.getRealtimeParameters();
    auto* controller = editor.getViewController (TruePeakViewController::controllerName);
    if (controller != nullptr)
    {
        // Views from an earlier build are detached so the controller holds only this collection.
        controller->detachAll();
        controller->attach (collection.getGrid());
    }

    // The lists are replaced when the channels change; the watchers keep theirs alive.
    const auto levels = values.truePeaksPpm.get();
    const auto holds = values.truePeaksHoldPpm.get();
    const auto maxima = values.maxTruePeaks.get();
    const auto names = processor.getIOManager().getInternalLabels();
    // n is the smallest of the layout's channel count and the three list sizes, so every index
    // below stays in range; a negative count counts as 0.
    const int n =
        (int)std::min ({(std::size_t)juce::jmax (0, processor.getIOManager().getInternalLayout().size()),
                        levels->size(), holds->size(), maxima->size()});

    const auto zones = zoneSettings (editor, StateKeys::Window::barMeterTruePeakColorDescription(),
                                     createDefaultTruePeakColorDescription);
    for (int i = 0; i < n; ++i)
    {
        const auto index = (std::size_t)i;
        auto* slot =
            collection.addMeter ("CH" + juce::String (i), truePeakBarWidth, getTruePeakSlotMargins (i, n),
                                 Styles::BarMeterView::StandardMutable::getFactory (zones));
        if (slot == nullptr)
            continue;
        slot->setLabel (names[i]);

        // The channel's maximum: coloured by the profile's limit, underlined on the overall maximum.
        if (auto* maximum = dynamic_cast<BaseNumericView*> (slot->getView (0)))
        {
            maximum->setBelowScaleText ("-");
            if (controller != nullptr)
                controller->attach (*maximum);
            juce::Component::SafePointer<BaseNumericView> safe (maximum);
            const auto& channelMaximum = (*maxima)[index];
            // handValue is true only when the channel's own maximum changed; changes to the
            // overall maximum or the profile pass false.
            auto refresh = [&editor, safe, maxima, index] (bool handValue)
            {
                if (safe != nullptr)
                    MeterArea::updateTruePeakNumberColour (
                        editor, *safe, (*maxima)[index],
                        currentZones (editor, StateKeys::Window::barMeterTruePeakColorDescription(),
                                      createDefaultTruePeakColorDescription),
                        handValue);
            };
            MeterArea::watchValue<float> (
                *maximum, channelMaximum, [refresh, maxima] (const float&) { refresh (true); },
                defaultRateHz);
            // The overall maximum is watched too, because the underline depends on whether this
            // channel holds it.
            MeterArea::watchValue<float> (
                *maximum, values.maxTruePeak, [refresh] (const float&) { refresh (false); }, defaultRateHz);
            auto& profiles = processor.getProfileManager();
            // Profile callbacks are registered with a hook created for the maximum view, so
            // switching or editing the profile recolours it.
            auto* hook = Events::createHookFor (*maximum);
            profiles.profileSwitchedCallbacks.emplace_back ([refresh] { refresh (false); }, *hook);
            profiles.profileChangedCallbacks.emplace_back ([refresh] { refresh (false); }, *hook);
        }

        if (auto* hold = dynamic_cast<BaseNumericView*> (slot->getView (1)))
        {
            hold->setBelowScaleText ("-");
            if (controller != nullptr)
                controller->attach (*hold);
            // The hold number shows the channel's held peak.
            MeterArea::watchValue<float> (
                *hold, (*holds)[index],
                [hold, holds] (const float& v) { hold->setValue (number, juce::var ((double)v)); },
                defaultRateHz);
        }

        if (auto* bar = slot->getView (2))
        {
            // The bar draws the current level as its fill and the held peak as its needle, both at
            // the default rate.
            MeterArea::watchValue<float> (
                *bar, (*levels)[index], [bar, levels] (const float& v) { setNumber (bar, Bar::barMax, v); },
                defaultRateHz);
            MeterArea::watchValue<float> (
                *bar, (*holds)[index],
                [bar, holds] (const float& v) { setNumber (bar, Bar::barNeedleMax, v); }, defaultRateHz);
            if (controller != nullptr)
                controller->attach (*bar);
        }
    }
}
} // namespace ValueSlots
