/*
 * Builds the LOUDNESS page: a selector for the measurement profile, colour editors for the
 * loudness and true peak meters, one row per value of the profile being edited, and a button that
 * restores the built-in profile. Sliders and switches read and write the editable profile through
 * value sources, so the page keeps no copy of it. When a profile is picked, switched or reset, the
 * whole panel is filled again through fillLater. fillLater defers the work to the message loop
 * because the refill deletes the control whose callback asked for it. Values other than true peak
 * are listed first, followed by the true peak colour row and then the true peak values.
 */
#include "panels/SetupPanelFactory.h"

#include "editor/ComboBoxProfileManagerSyncronizer.h"
#include "editor/Peer.h"
#include "engine/StateKeys.h"
#include "history/HistoryScales.h"
#include "panels/ColoredScaleDescriptionModifierComponent.h"
#include "panels/ColoredScaleDescriptionProfileValueSyncroniser.h"
#include "panels/PanelSliderLookAndFeel.h"
#include "panels/ProcessingValueStateValueSource.h"
#include "panels/ProcessingValueValueSource.h"
#include "processor/PluginProcessor.h"
#include "profiles/ProfileManager.h"
#include "toolkit/ComponentOwnedObjectDeleteHelper.h"
#include "toolkit/OnePageSectionComponent.h"
#include "toolkit/OverlayPlacer.h"
#include "toolkit/Section.h"
#include "toolkit/Slider.h"
#include "toolkit/StyleFunctions.h"
#include "views/PeerInterface.h"

#include <map>
#include <memory>
#include <stdexcept>

using vantor::Layout::Section;

namespace
{
// The window as the profile selector needs it: the processor, the "UI" tree and the overlays.
class ContextEditor : public PeerInterface
{
public:
    // Serves the profile selector in place of the window: it returns the processor, the "UI" tree
    // and the overlay placer, returns null for views and controllers, and ignores messages.
    ContextEditor (Audio::PluginProcessor& p, juce::ValueTree tree, vantor::OverlayPlacer& placerToUse)
        : processor (p), uiTree (std::move (tree)), placer (placerToUse)
    {
    }

    Audio::PluginProcessor& getProcessor() override { return processor; }
    juce::ValueTree getUiTree() override { return uiTree; }
    ComponentViewControllerBase* getViewController (const juce::String&) override { return nullptr; }
    NumericViewComplianceController* getComplianceController() override { return nullptr; }
    ViewPlacementManager* getPlacementManager() override { return nullptr; }
    vantor::OverlayPlacer& getOverlayPlacer() override { return placer; }
    vantor::Layout::LayoutRoot& getLayoutRoot() override
    {
        // A setup page has no layout root, so asking for one throws std::logic_error instead of
        // handing out a reference to nothing.
        throw std::logic_error ("no layout on a setup page");
    }
    void showMessage (int) override {}

private:
    Audio::PluginProcessor& processor;
    juce::ValueTree uiTree;
    vantor::OverlayPlacer& placer;
};

bool isTruePeak (const RealtimeParameterIdentifier& identifier)
{
    // The profile keeps its true peak as a decorated maximum: it is known by its plain names.
    return identifier.withoutDecorations() == RealtimeParameterIdentifiers::truePeak();
}

// Rounds to the nearest tenth: -23.04 becomes -230.4, then -230, then -23.0.
float snapToTenth (float x)
{
    return (float)juce::roundToInt (x * 10.0f) / 10.0f;
}

int sliderHeight()
{
    // Slider rows are 2.5 text heights tall, e.g. 50 px for a 20 px text height.
    return juce::roundToInt (2.5 * SetupPanelFactory::getStandardTextHeight());
}

// Builds the whole panel again once the control that asked for it has returned: the re-fill
// deletes that control.
void fillLater (OnePageSectionComponent& panel, const SetupPanelContext& context)
{
    // The panel is held through a SafePointer and the context copied into a shared pointer, so the
    // posted call is skipped if the panel is gone and does not depend on the caller's context.
    juce::Component::SafePointer<OnePageSectionComponent> weakPanel (&panel);
    auto kept = std::make_shared<SetupPanelContext> (context);
    juce::MessageManager::callAsync (
        [weakPanel, kept]
        {
            if (auto* p = weakPanel.getComponent())
                SetupPanelFactory::fill (*p, *kept);
        });
}

bool differs (const Processing::Profile& a, const Processing::Profile& b)
{
    try
    {
        // Comparing can throw, and such profiles then count as different, which keeps the reset
        // button enabled and lets a click go ahead.
        return a != b;
    }
    catch (const std::exception&)
    {
        return true; // profiles that cannot be compared are not the shipped one
    }
}

bool isResetUseful (Processing::ProfileManager& manager,
                    Processing::ProfileManagerChangeListener::ChangeType kind)
{
    // Any edit of the profile enables the button without comparing. Other change kinds compare the
    // active profile with the built-in one of the same identifier, and a profile with no built-in
    // counterpart also counts as worth resetting.
    if (kind == Processing::ProfileManagerChangeListener::profileChanged)
        return true;
    const auto& active = manager.getActiveProfile();
    const auto builtIn = Processing::ProfileManager::findBuiltInProfile (active.getIdentifier());
    return !builtIn.has_value() || differs (*builtIn, active);
}

bool isEnabledIn (const Processing::Profile& profile, const RealtimeParameterIdentifier& identifier)
{
    // A value missing from the profile counts as off.
    return profile.hasValue (identifier) && profile.isValueEnabled (identifier);
}

Section* appendRow (Section& page, const juce::String& title, const juce::String& subtitle,
                    juce::Justification::Flags justification)
{
    // Returns the new row's content section, or null if it is not found; callers then leave the
    // row empty.
    auto* row = page.addSection (createSubSection (title, subtitle, justification));
    return row->findSection ("*/Content", false);
}

void addColourSelection (Section& page, const juce::String& title, const ValueTreeProperty& place)
{
    if (auto* content = appendRow (page, title, {}, juce::Justification::centred))
    {
        // A horizontal strip with an empty spacer one text height wide, then the colour editor for
        // the given property, which the section owns.
        auto* selection = content->addSection ("ColorSelection");
        selection->arrangeHorizontally (0);
        selection->setHeight (sliderHeight());
        selection->addSection ("")->setWidth (SetupPanelFactory::getStandardTextHeight());
        selection->addComponent (new ColoredScaleDescriptionModifierComponent (place), true);
    }
}

// One value of the profile: its switch (optional values only) and a slider for its target, and
// its limits when the tolerance is a band.
void addValueRow (Section& page, Processing::Profile& profile, const Processing::Value& value,
                  const std::map<RealtimeParameterIdentifier, RealtimeParameterIdentifier>* links,
                  const SetupPanelContext& context)
{
    const auto identifier = value.identifier;
    // A null link map marks a true peak row; its slider gets no component ID and takes part in no
    // link.
    const bool truePeak = links == nullptr;
    // Mandatory values get a trailing "*" in the title, and the subtitle shows the scale's unit in
    // brackets.
    const auto title = identifier.getShortestName() + (value.type == Processing::Value::mandatory ? "*" : "");
    auto* content = appendRow (page, title, "[" + juce::String (value.scale.getLabel()) + "]",
                               juce::Justification::centredBottom);
    if (content == nullptr)
        return;

    const int h = SetupPanelFactory::getStandardTextHeight();
    content->arrangeHorizontally (0);
    // The square switch slot is added for every value. A mandatory value leaves it empty, so its
    // slider starts at the same place as the others.
    auto* switchSection = content->addSection ("OptinionalStateButon");
    switchSection->setSize (h, h);

    auto slider = std::make_unique<vantor::BanneretSlider>();
    Styles::stylePanelSlider (*slider);
    // The component ID lets the switch of a linked value find this slider among its siblings.
    if (!truePeak)
        slider->setComponentID (identifier.toString());

    // Only optional and informational values get a switch, whose state reads and writes the
    // value's enabled flag in the profile.
    if (value.type == Processing::Value::optional || value.type == Processing::Value::informational)
    {
        auto toggle = std::make_unique<juce::ToggleButton>();
        toggle->getToggleStateValue().referTo (
            juce::Value (new ProcessingValueStateValueSource (identifier, &profile)));
        // Collects the values linked to this one. With the map built in
        // createMeasurementProfilesContent, dialog ratio's switch also drives the dialog loudness
        // slider.
        juce::StringArray governed;
        if (links != nullptr)
            for (const auto& [key, linked] : *links)
                if (linked == identifier)
                    governed.add (key.toString());
        juce::Component::SafePointer<vantor::BanneretSlider> weakSlider (slider.get());
        auto* button = toggle.get();
        // Each change of the switch enables or disables its own slider and every sibling whose ID
        // names a governed value; once the slider is deleted, the callback just returns.
        toggle->onStateChange = [button, weakSlider, governed]
        {
            auto* s = weakSlider.getComponent();
            if (s == nullptr)
                return;
            const bool on = button->getToggleState();
            s->setEnabled (on);
            if (auto* parent = s->getParentComponent())
                for (const auto& key : governed)
                    if (auto* other = parent->findChildWithID (key))
                        other->setEnabled (on);
        };
        switchSection->setComponent (toggle.release(), true);
    }

    const auto unit = juce::String (value.scale.getLabel()).toUpperCase();
    // True peak, LU and % values keep their own scale; any other unit is shown on the loudness
    // scale built from reference -23 and relative position 0.7.
    const auto scale = truePeak || unit == "LU" || unit == "%"
                           ? value.scale
                           : SetupPanelFactory::createLoudnessScaleDescription (-23.0f, 0.7f);
    // The slider spans the scale's first to last point. With no points the range is 0 to 0, and a
    // last point below the first collapses the range to the first.
    const float first = scale.getNumPoints() > 0 ? scale.getPoint (0).value : 0.0f;
    const float last = scale.getNumPoints() > 0 ? scale.getPoint (scale.getNumPoints() - 1).value : 0.0f;
    const juce::Range<float> range (first, juce::jmax (first, last));
    slider->setRange (range);
    slider->clampToNeighbours = false;
    // Every value the slider sets is passed through snapToTenth, so the profile receives one
    // decimal.
    slider->valueConstrainer = &snapToTenth;

    // A tolerance with two different ends is a band, and the slider then carries lower limit,
    // target and upper limit in that order; otherwise it carries only the target.
    const bool band = value.tolerance.getStart() != value.tolerance.getEnd();
    if (band)
        slider->addValue().referTo (ProcessingValueValueSource::createValue (
            identifier, &profile, ProcessingValueValueSource::lowerLimit, range));
    auto target = ProcessingValueValueSource::createValue (identifier, &profile,
                                                           ProcessingValueValueSource::target, range);
    // For true peak, the target is also tied to the meter's true peak colour description in the
    // "UI" tree, through a synchroniser the slider owns.
    if (truePeak)
    {
        auto uiTree = context.uiTree;
        auto colours =
            uiTree.getPropertyAsValue (StateKeys::Window::barMeterTruePeakColorDescription(), nullptr);
        vantor::ComponentOwnedObjectDeleteHelper<ColoredScaleDescriptionProfileValueSyncroniser>::create (
            *slider, std::make_unique<ColoredScaleDescriptionProfileValueSyncroniser> (target, colours),
            true);
    }
    slider->addValue().referTo (target);
    if (band)
        slider->addValue().referTo (ProcessingValueValueSource::createValue (
            identifier, &profile, ProcessingValueValueSource::upperLimit, range));

    // The slider starts enabled only when its value is on, but a linked value follows its link's
    // state instead: the dialog loudness slider follows dialog ratio.
    bool enabled = isEnabledIn (profile, identifier);
    if (links != nullptr)
        if (auto link = links->find (identifier); link != links->end())
            enabled = isEnabledIn (profile, link->second);
    slider->setEnabled (enabled);

    content->addComponent (slider.release(), true)->setHeight (sliderHeight());
}
} // namespace

vantor::ScaleDescription SetupPanelFactory::createLoudnessScaleDescription (float reference,
                                                                            float relativePosition)
{
    return createHistoryLoudnessScale (reference, relativePosition);
}

std::unique_ptr<Section>
SetupPanelFactory::createMeasurementProfilesContent (OnePageSectionComponent& panel,
                                                     const SetupPanelContext& context)
{
    auto page = createPageContentSection ("LOUDNESS");
    const int h = getStandardTextHeight();
    auto& manager = context.processor.getProfileManager();

    if (auto* content = appendRow (*page, "STANDARD", {}, juce::Justification::centredTop))
    {
        auto* standard = content->addSection ("Standard");
        standard->setHeight (h);
        std::unique_ptr<juce::ComboBox> box;
        // The selector is built from the window if there is one, from a ContextEditor if only an
        // overlay placer is known, and is otherwise a plain empty box.
        if (context.peer != nullptr)
        {
            box = ComboBoxProfileManagerSyncronizer::createComboBox (*context.peer);
        }
        else if (context.overlayPlacer != nullptr)
        {
            auto editor =
                std::make_unique<ContextEditor> (context.processor, context.uiTree, *context.overlayPlacer);
            box = ComboBoxProfileManagerSyncronizer::createComboBox (*editor);
            // The selector's synchroniser is deleted with the box; the stand-in goes after it.
            vantor::ComponentOwnedObjectDeleteHelper<ContextEditor>::create (*box, std::move (editor), true);
        }
        else
        {
            box = std::make_unique<juce::ComboBox>();
        }
        Styles::stylePanelComboBox (*box);
        // Picking a profile refills the whole panel, deferred because the refill deletes this box.
        box->onChange = [&panel, context] { fillLater (panel, context); };
        // A pick that waited for the warning, or one made in the window, switches later: the page
        // then shows the profile now active.
        juce::Component::SafePointer<OnePageSectionComponent> weakPanel (&panel);
        auto switchListener = std::make_unique<Processing::ProfileManagerChangeListener> (
            manager,
            [weakPanel, context] (Processing::ProfileManagerChangeListener::ChangeType kind)
            {
                // Only a switch refills the page; other change kinds are ignored here.
                if (kind == Processing::ProfileManagerChangeListener::profileSwitched)
                    if (auto* p = weakPanel.getComponent())
                        fillLater (*p, context);
            });
        switchListener->takeSnapshot();
        // The listener is deleted with the box.
        vantor::ComponentOwnedObjectDeleteHelper<Processing::ProfileManagerChangeListener>::create (
            *box, std::move (switchListener), false);
        standard->setComponent (box.release(), true);
    }

    addColourSelection (*page, "L COLORS",
                        {context.uiTree, StateKeys::Window::barMeterLoudnessColorDescription()});

    const std::map<RealtimeParameterIdentifier, RealtimeParameterIdentifier> links{
        {RealtimeParameterIdentifiers::dialogLoudness(), RealtimeParameterIdentifiers::dialogRatio()}};
    // Without an editable profile no value rows are built, but the colour rows and the reset row
    // still are.
    auto* profile = manager.getActiveProfileForEditing();
    if (profile != nullptr)
        for (const auto& value : profile->Values)
            if (!isTruePeak (value.identifier))
                addValueRow (*page, *profile, value, &links, context);

    addColourSelection (*page, "TP COLORS",
                        {context.uiTree, StateKeys::Window::barMeterTruePeakColorDescription()});

    // True peak rows follow their own colour row and get no link map.
    if (profile != nullptr)
        for (const auto& value : profile->Values)
            if (isTruePeak (value.identifier))
                addValueRow (*page, *profile, value, nullptr, context);

    if (auto* content = appendRow (*page, {}, {}, juce::Justification::centredTop))
    {
        auto* resetSection = content->addSection ("Reset To Default");
        resetSection->setHeight (h);
        auto button = std::make_unique<juce::TextButton> ("Reset To Default");
        juce::Component::SafePointer<juce::TextButton> weakButton (button.get());
        // Keeps the button's enabled state in step with each profile change; the button owns the
        // listener.
        auto update = [weakButton, &manager] (Processing::ProfileManagerChangeListener::ChangeType kind)
        {
            if (auto* b = weakButton.getComponent())
                b->setEnabled (isResetUseful (manager, kind));
        };
        vantor::ComponentOwnedObjectDeleteHelper<Processing::ProfileManagerChangeListener>::create (
            *button, std::make_unique<Processing::ProfileManagerChangeListener> (manager, update), false);
        // The first call passes profileSwitched, so the button starts from a comparison with the
        // built-in profile.
        update (Processing::ProfileManagerChangeListener::profileSwitched);
        // Does nothing without an editable profile, a built-in profile of the same identifier, or
        // a difference between them. Otherwise the built-in profile is stored into a ValueTree
        // typed by the identifier, and the active profile is restored from it in place before the
        // panel is refilled.
        button->onClick = [&panel, &manager, context]
        {
            auto* active = manager.getActiveProfileForEditing();
            if (active == nullptr)
                return;
            auto builtIn = Processing::ProfileManager::findBuiltInProfile (active->getIdentifier());
            if (!builtIn.has_value() || !differs (*builtIn, *active))
                return;
            juce::ValueTree stored (active->getIdentifier());
            builtIn->store (stored);
            active->restore (stored);
            fillLater (panel, context);
        };
        resetSection->addComponent (button.release(), true)->setHeight (h);
    }
    return page;
}

std::unique_ptr<Section> SetupPanelFactory::createMeasurementProfilesContent (OnePageSectionComponent& panel,
                                                                              Peer& editor)
{
    // Resolves the window's context and builds the same page from it.
    return createMeasurementProfilesContent (panel, getContext (editor));
}
