/*
 * Integration tests over FakePeer, a window that owns a real processor, a "UI" value tree and
 * controllers built from itself. ComponentViewConfigurator makes numbered configurations that name
 * numeric views and set them up. The compliance controller colours registered views by the active
 * profile. ComponentViewInSectionPlacementManager builds views from registered factories into
 * sections, driven by its state subtree and by menu items. Views take values by polling, so checks
 * wait through the message pump with shows or pumpUntil.
 */
#include "common/ComponentRender.h"
#include "common/DebugOutputCapture.h"
#include "common/EmbeddedFontsEnvironment.h"
#include "common/MessagePump.h"
#include "engine/RealtimeParameters.h"
#include "processor/PluginProcessor.h"
#include "profiles/ProfileManager.h"
#include "toolkit/EventHook.h"
#include "toolkit/Section.h"
#include "views/ComponentViewConfigurator.h"
#include "views/ComponentViewFactory.h"
#include "views/ComponentViewInSectionPlacementManager.h"
#include "views/CorrelationGradeView.h"
#include "views/LargeNumericView.h"
#include "views/LoudnessViewScaleController.h"
#include "views/NumericViewComplianceController.h"
#include "views/PeerInterface.h"
#include "views/SmallNumericView.h"
#include "views/TruePeakViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace
{
using State = Audio::RealtimeParameters::MeasurementState;
// The viewable id under which numeric views hold their main number; shows reads it.
const auto* number = &NumericViewableIDs::numberDisplay;
// The upper colour of the window's scale description; the compliance test expects it as the
// highlight colour.
const juce::Colour red (0xffff0000);

// The window as the views see it: a real processor, its "UI" tree, the controllers made from the
// window, and a placement manager over a small section tree.
struct FakePeer : juce::Component, PeerInterface
{
    FakePeer()
    {
        const ColoredScaleDescription colours (vantor::ScaleDescription (-60.0f, 0.0f),
                                               {juce::Colours::green, red});
        tree.setProperty ("barMeterLoudnessColorDescription",
                          juce::VariantConverter<ColoredScaleDescription>::toVar (colours), nullptr);
        loudness = std::make_unique<LoudnessViewScaleController> (*this);
        truePeak = std::make_unique<TruePeakViewController> (*this);
        compliance = std::make_unique<NumericViewComplianceController> (*this, tree);
        root.addSection ("Main")->addSection ("LargeView_1");
        root.setBounds ({0, 0, 200, 120});
        placement = std::make_unique<ComponentViewInSectionPlacementManager> (
            root, tree.getOrCreateChildWithName ("ComponentViewInSectionPlacementManagerState", nullptr));
    }

    Audio::PluginProcessor& getProcessor() override { return processor; }
    juce::ValueTree getUiTree() override { return tree; }
    // Only the loudness and true-peak controllers exist; any other name gives null.
    ComponentViewControllerBase* getViewController (const juce::String& name) override
    {
        if (name == LoudnessViewScaleController::controllerName)
            return loudness.get();
        if (name == TruePeakViewController::controllerName)
            return truePeak.get();
        return nullptr;
    }
    NumericViewComplianceController* getComplianceController() override { return compliance.get(); }
    // Counts every lookup. Clearing offerPlacement makes the lookup return null, so a menu request
    // can be observed without a menu opening.
    ViewPlacementManager* getPlacementManager() override
    {
        ++placementLookups;
        return offerPlacement ? placement.get() : nullptr;
    }
    // This window has no overlays or layout root; any call throws, so a test that reaches them
    // fails at once.
    vantor::OverlayPlacer& getOverlayPlacer() override { throw std::logic_error ("no overlays here"); }
    vantor::Layout::LayoutRoot& getLayoutRoot() override { throw std::logic_error ("no layout here"); }
    void showMessage (int) override {}

    Audio::RealtimeParameters& values() { return processor.getRealtimeParameters(); }
    Processing::ProfileManager& profiles() { return processor.getProfileManager(); }

    // Declared before the controllers and the placement manager, so it is destroyed after them;
    // the manager is likewise destroyed before the section root it places views into.
    Audio::PluginProcessor processor;
    juce::ValueTree tree{"UI"};
    std::unique_ptr<LoudnessViewScaleController> loudness;
    std::unique_ptr<TruePeakViewController> truePeak;
    std::unique_ptr<NumericViewComplianceController> compliance;
    vantor::Layout::Section root{"Root"};
    std::unique_ptr<ComponentViewInSectionPlacementManager> placement;
    int placementLookups = 0;
    bool offerPlacement = true;
};

// Builds a 200 x 120 large numeric view and applies configuration `type`, which gets itself as its
// second argument.
std::unique_ptr<LargeNumericView> configured (FakePeer& peer, int type)
{
    auto view = std::make_unique<LargeNumericView>();
    view->setSize (200, 120);
    const auto configuration = ComponentViewConfigurator::createConfiguration (type, peer);
    configuration.configure (*view, configuration);
    return view;
}

// Waits until the number text and the unit both match. On timeout it records a non-fatal failure
// showing what the view shows, and returns false so the caller's ASSERT_TRUE stops the test.
bool shows (BaseNumericView& view, const juce::String& text, const juce::String& unit)
{
    if (testgui::pumpUntil (
            [&] {
                return view.hasNumber (number) && view.getNumberText (number) == text &&
                       view.getUnitText() == unit;
            }))
        return true;
    ADD_FAILURE() << "shows \"" << view.getNumberText (number) << "\" \"" << view.getUnitText() << "\"";
    return false;
}

// Counts the views it makes.
struct CountingFactory : ComponentViewFactory
{
    using ComponentViewFactory::ComponentViewFactory;
    // Counts every view built, rebuilds included.
    std::unique_ptr<ComponentView> createView() override
    {
        ++made;
        return ComponentViewFactory::createView();
    }
    int made = 0;
};
} // namespace

TEST (ComponentViewConfigurator, ConfigurationsComeInMenuOrderWithTheirNames)
{
    FakePeer peer;
    const auto configurations = ComponentViewConfigurator::createConfigurations (peer);
    // Thirteen menu entries at positions 0 to 12. Type 13 (" LR Corr") exists outside this list,
    // and types 14 and -1 give empty configurations.
    const juce::StringArray names{"IL Auto", "M",      "S",      "IL",         "LRA",
                                  "max. TP", "max. M", "max. S", "M + max. M", "S + max. S",
                                  "Dia IL",  "Dia %",  "Dia LRA"};
    ASSERT_EQ (configurations.size(), (std::size_t)names.size());
    for (int i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (configurations[(std::size_t)i].evaluate(), names[i]) << i;
        EXPECT_TRUE (configurations[(std::size_t)i].configure) << i;
    }
    EXPECT_EQ (ComponentViewConfigurator::createConfiguration (13, peer).evaluate(), " LR Corr");

    // The automatic loudness lists the integrated loudness first although its item comes second.
    const auto& v = peer.values();
    // Configuration 0 lists integrated and then dialogue loudness.
    EXPECT_EQ (configurations[0].collectDisplayItems(),
               (std::vector<RealtimeParameterIdentifier>{v.integratedLoudness.identifier,
                                                         v.dialogLoudness.identifier}));
    EXPECT_EQ (ComponentViewConfigurator::createConfiguration (3, peer).collectDisplayItems(),
               (std::vector<RealtimeParameterIdentifier>{v.momentaryLoudnessPpm.identifier,
                                                         v.maxMomentaryLoudness.identifier}));

    // Types are not menu positions. Type 8 equals menu entry 3 ("IL"), and type 3 yields momentary
    // and max momentary, which is entry 8, "M + max. M".
    EXPECT_EQ (ComponentViewConfigurator::createConfiguration (8, peer), configurations[3]);
    EXPECT_NE (ComponentViewConfigurator::createConfiguration (8, peer), configurations[0]);
    for (const int type : {14, -1})
    {
        const auto empty = ComponentViewConfigurator::createConfiguration (type, peer);
        EXPECT_FALSE (empty.configure);
        EXPECT_TRUE (empty.displayItems.empty());
        EXPECT_EQ (empty.evaluate(), "");
    }
}

TEST (ComponentViewConfigurator, ViewsShowTheirValuesOnTheControllersScales)
{
    FakePeer peer;
    peer.profiles().setActiveProfile ("EBU R128 ('20)");
    auto& v = peer.values();
    v.integratedLoudness.set (-23.0f);
    v.maxTruePeak.set (-1.04f);
    v.loudnessRange.set (7.26f);

    // Integrated loudness relative to the profile's reference.
    auto integrated = configured (peer, 8);
    // An integrated loudness of -23 shows as 0.0 LU, so this profile's reference is -23.
    ASSERT_TRUE (shows (*integrated, "0.0", "LU"));
    EXPECT_EQ (integrated->getBelowScaleText(), "-");
    const auto image =
        testgui::renderComponent (*integrated, "views", "large-numeric-view-loudness-controller", 2.0f);
    // Rendered at scale 2 into a 400 x 240 image; over 500 pixels in the middle band must differ
    // from the background, so the digits were drawn.
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff171b21), {40, 60, 320, 100}), 500);

    // The maximum true peak is absolute, on the true-peak scale.
    auto truePeak = configured (peer, 12);
    // -1.04 rounds to -1.0 and stays absolute in dBTP.
    ASSERT_TRUE (shows (*truePeak, "-1.0", "dBTP"));

    // A loudness range stays on 0 ... 100 LU whatever the loudness settings say.
    peer.tree.setProperty ("loudnessScaleFullScale", true, nullptr);
    auto range = configured (peer, 7);
    // 7.26 shows as 7.3 on a 0 ... 100 scale, although full scale is set.
    ASSERT_TRUE (shows (*range, "7.3", "LU"));
    EXPECT_EQ (range->getScaleDescription().getStartValue(), 0.0f);
    EXPECT_EQ (range->getScaleDescription().getEndValue(), 100.0f);
    // The same full-scale setting turns the integrated view from relative LU to absolute LUFS.
    ASSERT_TRUE (shows (*integrated, "-23.0", "LUFS"));

    // Each view is watched for compliance.
    EXPECT_EQ (peer.compliance->getNumRegisteredViews(), 3);
}

TEST (ComponentViewConfigurator, AutomaticLoudnessShowsDialogueWhereTheProfileChecksTheRatio)
{
    FakePeer peer;
    peer.profiles().setActiveProfile ("EBU R128 ('20)");
    auto& v = peer.values();
    v.integratedLoudness.set (-20.0f);
    v.dialogLoudness.set (-30.0f);
    // A ratio of 40, below this profile's 50 % target once it is switched on.
    v.dialogRatio.set (40.0f);
    peer.tree.setProperty ("loudnessScaleFullScale", true, nullptr);

    auto view = configured (peer, 0);
    // The ratio is not switched on in this profile yet, so the integrated value is shown.
    ASSERT_TRUE (shows (*view, "-20.0", "LUFS"));
    peer.profiles().setActiveProfile ("Netflix"); // checks the dialogue ratio, target 0 %
    // The unit follows the profile, too: LKFS here.
    ASSERT_TRUE (shows (*view, "-30.0", "LKFS"));
    // Nothing measured yet: the ratio lies below any target.
    v.dialogRatio.set (-1.0f);
    ASSERT_TRUE (shows (*view, "-20.0", "LKFS"));
    // A ratio at the target is judged by the dialogue loudness, as the compliance check does.
    v.dialogRatio.set (0.0f);
    ASSERT_TRUE (shows (*view, "-30.0", "LKFS"));
    peer.profiles().setActiveProfile ("EBU R128 ('20)");
    ASSERT_TRUE (shows (*view, "-20.0", "LUFS"));
    // Switched on in the profile, a ratio at its target of 50 % is judged by the dialogue loudness.
    // Each edit is awaited until the manager has reported it, so no edit hides another.
    int contentChanges = 0;
    Events::EventHook hook;
    // The hook ties the callback's lifetime to this test's scope.
    peer.profiles().profileChangedCallbacks.emplace_back ([&contentChanges] { ++contentChanges; }, hook);
    const auto switchRatio = [&] (bool on)
    {
        const int before = contentChanges;
        peer.profiles().getActiveProfileForEditing()->setValueEnabled (
            RealtimeParameterIdentifiers::dialogRatio(), on);
        return testgui::pumpUntil ([&] { return contentChanges > before; });
    };
    v.dialogRatio.set (50.0f);
    // With the ratio at 50 and the check switched on, the dialogue loudness is shown; switched
    // off, the integrated loudness returns.
    ASSERT_TRUE (switchRatio (true));
    ASSERT_TRUE (shows (*view, "-30.0", "LUFS"));
    ASSERT_TRUE (switchRatio (false));
    ASSERT_TRUE (shows (*view, "-20.0", "LUFS"));

    // A profile without a dialogue-ratio value judges the integrated loudness.
    for (auto profile : Processing::ProfileManager::createBuiltInProfiles())
        if (profile.getIdentifier() == juce::Identifier ("Netflix"))
        {
            // Works on a copy of the built-in Netflix profile. Removing its ratio value and adding
            // it under a new name with `true` makes it the active profile, as the following assert
            // confirms.
            auto& values = profile.Values;
            values.erase (
                std::remove_if (values.begin(), values.end(),
                                [] (const Processing::Value& value)
                                { return value.identifier == RealtimeParameterIdentifiers::dialogRatio(); }),
                values.end());
            profile.identifier = "Netflix without dialogue check";
            peer.profiles().add (profile, true);
        }
    ASSERT_EQ (peer.profiles().getActiveProfile().getIdentifier().toString(),
               "Netflix without dialogue check");
    ASSERT_TRUE (shows (*view, "-20.0", "LKFS"));
}

TEST (NumericViewComplianceController, MadeFromTheWindowJudgesItsProcessorsValues)
{
    FakePeer peer;
    peer.profiles().setActiveProfile ("EBU R128 ('20)");
    auto& v = peer.values();
    LargeNumericView view;
    // Colours the view's number by the integrated loudness against the active profile.
    peer.compliance->addView (view, BaseNumericView::numberColourId, v.integratedLoudness);
    EXPECT_EQ (peer.compliance->getHighlightColour(), red);
    v.measurementState.set (State::measurementStopped);
    v.integratedLoudness.set (-23.5f);
    // With measurement stopped, -23.5 is judged in range, so the number turns white.
    ASSERT_TRUE (testgui::pumpUntil (
        [&] { return view.findColour (BaseNumericView::numberColourId) == juce::Colours::white; }));
    v.integratedLoudness.set (-21.0f);
    // -21.0 is out of range: the frame and the number take the highlight colour.
    ASSERT_TRUE (
        testgui::pumpUntil ([&] { return view.findColour (BaseNumericView::frameColourId) == red; }));
    EXPECT_EQ (view.findColour (BaseNumericView::numberColourId), red);
    // The window's colour setting is the one it follows.
    const ColoredScaleDescription blue (vantor::ScaleDescription (-60.0f, 0.0f), {juce::Colours::blue});
    // Replacing the window's colour description re-colours the view blue without a new
    // registration.
    peer.tree.setProperty ("barMeterLoudnessColorDescription",
                           juce::VariantConverter<ColoredScaleDescription>::toVar (blue), nullptr);
    ASSERT_TRUE (testgui::pumpUntil (
        [&] { return view.findColour (BaseNumericView::frameColourId) == juce::Colours::blue; }));
}

TEST (ComponentViewInSectionPlacementManager, MenuItemsChooseAndPlaceTheSectionsView)
{
    FakePeer peer;
    auto& manager = *peer.placement;
    const juce::String path ("*/LargeView_1");
    auto* section = peer.root.findSection (path);
    ASSERT_NE (section, nullptr);

    auto il = std::make_unique<CountingFactory> (peer, "il",
                                                 ComponentViewConfigurator::createConfiguration (8, peer),
                                                 ComponentViewFactory::largeNumericView, path);
    auto lra = std::make_unique<CountingFactory> (peer, "lra",
                                                  ComponentViewConfigurator::createConfiguration (7, peer),
                                                  ComponentViewFactory::largeNumericView, path);
    auto* ilFactory = il.get();
    auto* lraFactory = lra.get();
    // addFactory returns the factory's name, which menus and the state use to choose it.
    EXPECT_EQ (manager.addFactory (path, std::move (il)), "il");
    EXPECT_EQ (manager.addFactory (path, std::move (lra)), "lra");
    manager.addFactory ("*/Elsewhere",
                        std::make_unique<ComponentViewFactory> (
                            peer, "corr", ComponentViewConfigurator::createConfiguration (13, peer),
                            ComponentViewFactory::correlationGradeView, "*/Elsewhere"));

    EXPECT_FALSE (manager.hasViewForSection (path));
    // Choosing a view builds it once and places it in the section, with its tooltip and one click
    // callback on the name row.
    manager.setViewForSection (path, "il");
    EXPECT_TRUE (manager.hasViewForSection (path));
    EXPECT_EQ (ilFactory->made, 1);
    auto* first = dynamic_cast<LargeNumericView*> (section->getComponent());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->SettableTooltipClient::getTooltip(),
               "Select Measurement Value (e.g. Integrated Loudness, LRA, etc.)");
    EXPECT_EQ (first->parameterNameClickCallbacks.size(), 1u);

    // Only factories registered for this path appear. Item ids count from 1 in the order added,
    // and each text is its configuration's name.
    const auto menu = manager.createViewMenu (path);
    struct Item
    {
        int id;
        juce::String text;
    };
    std::vector<Item> items;
    std::vector<std::function<void()>> actions;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        items.push_back ({it.getItem().itemID, it.getItem().text});
        EXPECT_TRUE (it.getItem().isEnabled);
        EXPECT_FALSE (it.getItem().isTicked);
        actions.push_back (it.getItem().action);
    }
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].id, 1);
    EXPECT_EQ (items[0].text, "IL");
    EXPECT_EQ (items[1].id, 2);
    EXPECT_EQ (items[1].text, "LRA");
    // An unknown path gives an empty menu.
    EXPECT_EQ (manager.createViewMenu ("*/Nothing").getNumItems(), 0);

    // Another view: chosen through the state and placed again by the item (built twice).
    actions[1]();
    EXPECT_EQ (manager.getViewForSection (path), "lra");
    // Two builds: the state change places the view once, and the item action builds it again.
    EXPECT_EQ (lraFactory->made, 2);
    auto* second = section->getComponent();
    EXPECT_NE (dynamic_cast<LargeNumericView*> (second), nullptr);
    // The current view again: the state stays, the item rebuilds it once.
    actions[1]();
    // Choosing the current view again leaves the state as it is, so only the item action builds.
    EXPECT_EQ (lraFactory->made, 3);

    // A choice no factory of the section offers, and a factory making nothing, keep the view.
    auto* current = section->getComponent();
    // An unknown name changes nothing in the section.
    manager.setViewForSection (path, "an older layout's view");
    EXPECT_EQ (section->getComponent(), current);
    // Kind 4 makes no view, so choosing "none" also keeps the current component.
    manager.addFactory (path,
                        std::make_unique<ComponentViewFactory> (
                            peer, "none", ComponentViewConfigurator::createConfiguration (8, peer), 4, path));
    manager.setViewForSection (path, "none");
    EXPECT_EQ (section->getComponent(), current);

    // A missing section is reported and the new view dropped.
    {
        testgui::DebugOutputCapture capture;
        manager.setViewForSection ("*/Elsewhere", "corr");
        EXPECT_GT (capture.getMessages().size(), 0);
    }

    // A click on the name row asks the window's placement manager for the menu. (Not shown here:
    // a menu at the shared display's mouse would cover other display tests' windows.)
    auto* view = dynamic_cast<BaseNumericView*> (section->getComponent());
    ASSERT_NE (view, nullptr);
    peer.offerPlacement = false;
    peer.placementLookups = 0;
    // Firing the name-row click asks the window once for its placement manager; with none offered,
    // no menu opens.
    CallbackEntry<>::notifyAll (view->parameterNameClickCallbacks);
    EXPECT_EQ (peer.placementLookups, 1);
}

TEST (ComponentViewInSectionPlacementManager, ACorrelationViewOpensTheMenuToo)
{
    FakePeer peer;
    ComponentViewFactory factory (peer, "corr", ComponentViewConfigurator::createConfiguration (13, peer),
                                  ComponentViewFactory::correlationGradeView, "*/LargeView_1");
    auto view = factory.createView();
    ASSERT_NE (dynamic_cast<CorrelationGradeView*> (view.get()), nullptr);
    factory.configureView (*view);
    auto& numeric = dynamic_cast<BaseNumericView&> (*view);
    EXPECT_EQ (numeric.SettableTooltipClient::getTooltip(), ComponentViewFactory::tooltip);
    EXPECT_EQ (numeric.parameterNameClickCallbacks.size(), 1u);
    // A correlation view's scale starts at -1.
    EXPECT_EQ (numeric.getScaleDescription().getStartValue(), -1.0f);
    EXPECT_EQ (factory.getDisplayName(), " LR Corr");
    // Kinds 0 to 3 each build a view; kind 4 builds none.
    for (const int kind : {0, 1, 2, 3})
        EXPECT_NE (ComponentViewFactory (peer, "x", {}, kind, "p").createView(), nullptr) << kind;
    EXPECT_EQ (ComponentViewFactory (peer, "x", {}, 4, "p").createView(), nullptr);
}

TEST (ComponentViewInSectionPlacementManager, StateChangesFromElsewherePlaceTheView)
{
    FakePeer peer;
    const juce::String path ("*/LargeView_1");
    peer.placement->addFactory (path, std::make_unique<ComponentViewFactory> (
                                          peer, "m", ComponentViewConfigurator::createConfiguration (1, peer),
                                          ComponentViewFactory::smallNumericView, path));
    auto other = peer.tree.getChildWithName ("ComponentViewInSectionPlacementManagerState");
    // Writing the state child directly places the chosen view synchronously, with no menu or call
    // to the manager.
    other.setProperty (path, "m", nullptr);
    EXPECT_NE (dynamic_cast<SmallNumericView*> (peer.root.findSection (path)->getComponent()), nullptr);
}
