/*
 * Checks the LOUDNESS page of the setup panel: which rows it shows, the sliders' ranges and
 * thumbs, the switches of optional values, snapping to tenths, the two-way link between the
 * maximum true-peak target and the true-peak colour zones, reset to the built-in profile, and
 * rebuilding after a profile pick. The fixture owns a processor, a UI tree and a window with an
 * overlay placer, and bundles them into the context the factory builds from. It seeds the tree's
 * two colour descriptions from the active profile before any page exists. Each test may change the
 * profile, then calls build(), then finds controls by row name through the page's section tree.
 * Many effects arrive through posted messages or timers, so the checks pump the message loop until
 * they hold.
 */
#include "common/MessagePump.h"
#include "editor/DefaultColorDescriptions.h"
#include "engine/StateKeys.h"
#include "panels/ColoredScaleDescriptionModifierComponent.h"
#include "panels/PanelTestSupport.h"
#include "panels/SetupPanelFactory.h"
#include "processor/PluginProcessor.h"
#include "profiles/ProfileManager.h"
#include "toolkit/OnePageSectionComponent.h"
#include "toolkit/OverlayPlacer.h"
#include "toolkit/Section.h"
#include "toolkit/Slider.h"

#include <gtest/gtest.h>

using vantor::Layout::Section;
namespace Ids = RealtimeParameterIdentifiers;

namespace
{
using Point = vantor::ScaleDescription::Point;
using Converter = juce::VariantConverter<ColoredScaleDescription>;

// A processor with the built-in profiles, "EBU R128 ('20)" active, the window's colour zones
// derived from it, and the LOUDNESS/TRUE PEAK page built on a panel.
struct LoudnessPageTest : ::testing::Test
{
    // Declared first, so it is constructed before every other member and destroyed after all of
    // them.
    paneltest::ScratchHome home;
    // The processor owns the profile manager that `manager` refers to, so it must be declared
    // before that reference.
    Audio::PluginProcessor processor;
    juce::ValueTree uiTree{"UI"};
    juce::Component window;
    // The placer keeps the window it was given, so `window` must be declared above it; members are
    // built in declaration order.
    vantor::OverlayPlacer placer{window};
    // The context is built from the processor, the tree and the placer, so all three must already
    // exist at this point.
    SetupPanelContext context{processor, uiTree, &placer};
    Processing::ProfileManager& manager = processor.getProfileManager();
    // Stays null until build(). It is reset first in the destructor so that the page goes away
    // while the placer and the window still exist.
    std::unique_ptr<OnePageSectionComponent> panel;

    // Sets a fixed window size, picks the profile, then writes both colour descriptions derived
    // from it, all before any test calls build().
    LoudnessPageTest()
    {
        window.setSize (600, 800);
        // Must come before the two descriptions below, because each one is derived from the
        // profile that is active at this moment.
        manager.setActiveProfile ("EBU R128 ('20)");
        const auto& profile = manager.getActiveProfile();
        // The page reads its zone editors, and the true-peak link reads its boundary, from these
        // tree properties, so they must hold a description before the page is built.
        uiTree.setProperty (StateKeys::Window::barMeterLoudnessColorDescription(),
                            Converter::toVar (createDefaultLoudnessColorDescription (profile)), nullptr);
        uiTree.setProperty (StateKeys::Window::barMeterTruePeakColorDescription(),
                            Converter::toVar (createDefaultTruePeakColorDescription (profile)), nullptr);
    }

    ~LoudnessPageTest() override
    {
        // The order matters: first the page and its controls go, then any overlays they left on
        // the placer, and only then are the queued messages run, while the rest of the fixture is
        // still alive.
        panel.reset();
        placer.removeAllOverlays();
        testgui::deliverPosted(); // what goes after its control goes now
    }

    // A test may call this twice; the second call destroys the previous page when the unique_ptr
    // is reassigned.
    void build()
    {
        panel = SetupPanelFactory::create (context);
        panel->setSize (520, 900);
        EXPECT_TRUE (testgui::deliverPosted()); // bound controls read their sources asynchronously
    }

    // Gives an editable reference to the active profile; tests change it before a build to set the
    // page's starting state, and read it afterwards to see what the controls wrote.
    Processing::Profile& profile() { return *manager.getActiveProfileForEditing(); }

    // Searches the whole page tree for a section named LOUDNESS at any depth. build() must have
    // run first, because `panel` is dereferenced.
    Section* page() { return panel->getPageRoot()->findSection ("*/LOUDNESS", false); }

    // Collects the names of the page's direct children in display order; the row-order checks
    // compare against this list.
    juce::StringArray rowNames()
    {
        juce::StringArray names;
        for (auto* row : page()->getChildren())
            names.add (row->getName());
        return names;
    }

    // Returns the first direct child with that name, or null. The helpers below dereference the
    // result at once, so they are only called with rows that exist.
    Section* row (const juce::String& name)
    {
        for (auto* r : page()->getChildren())
            if (r->getName() == name)
                return r;
        return nullptr;
    }

    // Returns the first BanneretSlider among the children of the row's Content section, or null if
    // there is none.
    vantor::BanneretSlider* slider (const juce::String& rowName)
    {
        auto* content = row (rowName)->findSection ("*/Content", false);
        for (auto* child : content->getChildren())
            if (auto* s = dynamic_cast<vantor::BanneretSlider*> (child->getComponent()))
                return s;
        return nullptr;
    }

    // Returns null both when the row has no switch section and when that section holds no toggle.
    // A mandatory value has the section but no component, so it also yields null here.
    juce::ToggleButton* toggle (const juce::String& rowName)
    {
        auto* section = row (rowName)->findSection ("*/OptinionalStateButon", false);
        return section == nullptr ? nullptr : dynamic_cast<juce::ToggleButton*> (section->getComponent());
    }

    // Returns the colour-zone editor inside the row's ColorSelection section, or null if there is
    // none.
    ColoredScaleDescriptionModifierComponent* zoneEditor (const juce::String& rowName)
    {
        auto* selection = row (rowName)->findSection ("*/ColorSelection", false);
        for (auto* child : selection->getChildren())
            if (auto* e = dynamic_cast<ColoredScaleDescriptionModifierComponent*> (child->getComponent()))
                return e;
        return nullptr;
    }

    // A rebuild replaces the button, so callers look it up again on every check instead of keeping
    // the pointer.
    juce::TextButton* resetButton()
    {
        auto* section = page()->findSection ("*/Reset To Default", false);
        return section == nullptr || section->getNumChildren() == 0
                   ? nullptr
                   : dynamic_cast<juce::TextButton*> (section->getChildren()[0]->getComponent());
    }

    // Reads the description straight from the UI tree, which is where the page writes the
    // true-peak colours.
    ColoredScaleDescription truePeakColours()
    {
        return Converter::fromVar (uiTree[StateKeys::Window::barMeterTruePeakColorDescription()]);
    }
};
} // namespace

TEST (LoudnessScale, SpansFiftyFourUnitsWithTheReferenceSnappedToNinths)
{
    // Asking for -23 at 0.7 gives endpoints -59 and -5, a span of 54. -23 then sits 36/54 = 6/9 of
    // the way up, which is the ninth nearest to 0.7 (6.3 ninths).
    const auto scale = SetupPanelFactory::createLoudnessScaleDescription (-23.0f, 0.7f);
    ASSERT_EQ (scale.getNumPoints(), 2);
    EXPECT_NEAR (scale.getPoint (0).value, -59.0f, 1.0e-4f);
    EXPECT_EQ (scale.getPoint (0).relativePosition, 0.0f);
    EXPECT_NEAR (scale.getPoint (1).value, -5.0f, 1.0e-4f);
    EXPECT_EQ (scale.getPoint (1).relativePosition, 1.0f);
    EXPECT_EQ (scale.getLabel(), "LUFS");
}

// The fixed rows come first, the profile's values follow, the true-peak rows close the list, and
// the last row has an empty name.
TEST_F (LoudnessPageTest, RowsFollowTheProfileWithTheTruePeakLast)
{
    build();
    ASSERT_NE (page(), nullptr);
    EXPECT_EQ (rowNames(), juce::StringArray ({"STANDARD", "L COLORS", "IL_", "Dia IL_", "Dia %", "max. M",
                                               "max. S", "LRA", "TP COLORS", "max. TP_", ""}));
}

TEST_F (LoudnessPageTest, ThumbsAndScalesFollowTheValues)
{
    build();
    struct Row
    {
        const char* name;
        int thumbs;
        float first, last;
        bool hasSwitch;
    };
    // One entry per value row. The three-thumb rows carry a lower limit, a target and an upper
    // limit. The loudness rows share the -59..-5 scale checked above, and hasSwitch marks the rows
    // whose value is optional.
    const Row table[] = {{"IL_", 3, -59.0f, -5.0f, false},     {"Dia IL_", 3, -59.0f, -5.0f, false},
                         {"Dia %", 1, 0.0f, 100.0f, true},     {"max. M", 1, -59.0f, -5.0f, true},
                         {"max. S", 1, -59.0f, -5.0f, true},   {"LRA", 1, 0.0f, 30.0f, true},
                         {"max. TP_", 1, -120.0f, 6.0f, false}};
    for (const auto& r : table)
    {
        auto* s = slider (r.name);
        ASSERT_NE (s, nullptr) << r.name;
        EXPECT_EQ (s->getNumberOfValues(), r.thumbs) << r.name;
        EXPECT_NEAR (s->getRange().getStart(), r.first, 1.0e-4) << r.name;
        EXPECT_NEAR (s->getRange().getEnd(), r.last, 1.0e-4) << r.name;
        EXPECT_FALSE (s->clampToNeighbours) << r.name;
        // Works because toggle() returns null for a row without a switch, so the presence of a
        // switch can be compared directly with hasSwitch.
        EXPECT_EQ (toggle (r.name) != nullptr, r.hasSwitch) << r.name;
    }
    // Lower limit, target, upper limit.
    auto* il = slider ("IL_");
    // The active profile's integrated loudness has a target of -23, with limits one unit on each
    // side.
    EXPECT_FLOAT_EQ (il->getValueAt (0), -24.0f);
    EXPECT_FLOAT_EQ (il->getValueAt (1), -23.0f);
    EXPECT_FLOAT_EQ (il->getValueAt (2), -22.0f);
    // A mandatory value's switch place stays empty.
    auto* place = row ("IL_")->findSection ("*/OptinionalStateButon", false);
    ASSERT_NE (place, nullptr);
    EXPECT_EQ (place->getComponent(), nullptr);
    EXPECT_EQ (place->getNumChildren(), 0);
}

TEST_F (LoudnessPageTest, DialogueRatioSwitchGovernsBothDialogueSliders)
{
    // Switched off before the build, so the page must start in the off state rather than react to
    // a change.
    profile().setValueEnabled (Ids::dialogRatio(), false);
    build();
    EXPECT_FALSE (toggle ("Dia %")->getToggleState());
    EXPECT_FALSE (slider ("Dia %")->isEnabled());
    EXPECT_FALSE (slider ("Dia IL_")->isEnabled());
    // The plain integrated-loudness row does not follow the dialogue switch.
    EXPECT_TRUE (slider ("IL_")->isEnabled());

    // A synchronous notification writes the profile and re-enables the sliders before the next
    // line runs, so no pumping is needed here.
    toggle ("Dia %")->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (profile().isValueEnabled (Ids::dialogRatio()));
    EXPECT_TRUE (slider ("Dia %")->isEnabled());
    EXPECT_TRUE (slider ("Dia IL_")->isEnabled());

    toggle ("Dia %")->setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (slider ("Dia %")->isEnabled());
    EXPECT_FALSE (slider ("Dia IL_")->isEnabled());

    // Switched on before building: both start enabled.
    profile().setValueEnabled (Ids::dialogRatio(), true);
    // The rebuild replaces the previous page, so the toggle and sliders found below are new ones
    // that read the switched-on state.
    build();
    EXPECT_TRUE (toggle ("Dia %")->getToggleState());
    EXPECT_TRUE (slider ("Dia IL_")->isEnabled());
}

TEST_F (LoudnessPageTest, AnOptionalValueSwitchedOffShowsAnUntickedSwitchAndADisabledSlider)
{
    // One optional value is off and another is on, to show that each row reads its own flag.
    profile().setValueEnabled (Ids::maxMomentaryLoudness(), false);
    profile().setValueEnabled (Ids::loudnessRange(), true);
    build();
    EXPECT_FALSE (toggle ("max. M")->getToggleState());
    EXPECT_FALSE (slider ("max. M")->isEnabled());
    EXPECT_TRUE (toggle ("LRA")->getToggleState());
    EXPECT_TRUE (slider ("LRA")->isEnabled());
}

TEST_F (LoudnessPageTest, ThumbsMoveInTenths)
{
    build();
    auto* il = slider ("IL_");
    // Each requested target is stored rounded to the nearest tenth; for example, -25.35 becomes
    // -25.4.
    const std::pair<float, float> table[] = {{-22.96f, -23.0f}, {-20.04f, -20.0f}, {-25.35f, -25.4f}};
    for (const auto& [wanted, stored] : table)
    {
        // Thumb index 1 is the target, between the lower and the upper limit.
        il->setValueAt (wanted, 1);
        EXPECT_FLOAT_EQ (profile().getValue (Ids::integratedLoudness()).value, stored) << wanted;
    }
}

TEST_F (LoudnessPageTest, TheTruePeakTargetAndTheHighestInnerBoundaryFollowEachOther)
{
    build();
    ASSERT_FLOAT_EQ (profile().getValue (Ids::maxTruePeak()).value, -1.0f);
    auto* tp = slider ("max. TP_");
    ASSERT_NE (tp, nullptr);

    // Moving the target makes the true-peak colour description's inner point nearest the top
    // follow it. That change is asynchronous, hence the pump below.
    tp->setValueAt (-2.0f, 0);
    ASSERT_TRUE (testgui::pumpUntil (
        [&] { return truePeakColours().getScale().getNearestInnerPoint (1.0f).value == -2.0f; }));
    {
        const auto scale = truePeakColours().getScale();
        const int k = scale.getNearestInnerPointIndex (1.0f);
        const auto a = scale.getPoint (k - 1), b = scale.getPoint (k), c = scale.getPoint (k + 1);
        // The moved point's position is interpolated linearly between its neighbours: b's position
        // = (B - A)/(C - A) × (c's position - a's position) + a's position.
        EXPECT_FLOAT_EQ (b.relativePosition, (b.value - a.value) / (c.value - a.value) *
                                                     (c.relativePosition - a.relativePosition) +
                                                 a.relativePosition);
        EXPECT_EQ (scale.getNumPoints(), 4);
    }

    // The boundary dragged in the zone editor becomes the target.
    auto* editor = zoneEditor ("TP COLORS");
    ASSERT_NE (editor, nullptr);
    auto& thumbs = editor->getSlider();
    // The editor has one thumb per inner boundary; index 1 is the one tied to the target.
    ASSERT_EQ (thumbs.getNumberOfValues(), 2);
    thumbs.setValueAt (-3.0f, 1);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return profile().getValue (Ids::maxTruePeak()).value == -3.0f; }));
    // The change is also pushed back into the target slider.
    EXPECT_FLOAT_EQ (tp->getValueAt (0), -3.0f);
}

TEST_F (LoudnessPageTest, AClosedPageNoLongerTiesTheTargetToTheColours)
{
    build();
    ASSERT_FLOAT_EQ (profile().getValue (Ids::maxTruePeak()).value, -1.0f);
    // The colours change in the very turn the page closes; their notice comes after it has gone.
    auto scale = truePeakColours().getScale();
    const int k = scale.getNearestInnerPointIndex (1.0f);
    ASSERT_GT (k, 0);
    const auto boundary = scale.getPoint (k);
    // Keeps the boundary's position and replaces only its value, with -4.
    scale.removePoint (k);
    scale.addPoint ({-4.0f, boundary.relativePosition});
    uiTree.setProperty (StateKeys::Window::barMeterTruePeakColorDescription(),
                        Converter::toVar (ColoredScaleDescription (scale, truePeakColours().getColours())),
                        nullptr);
    panel.reset();
    // Delivers the queued notice. The target must stay at -1 because nothing on the page is
    // listening any more.
    testgui::pumpFor (100);
    EXPECT_FLOAT_EQ (profile().getValue (Ids::maxTruePeak()).value, -1.0f);
}

TEST_F (LoudnessPageTest, WithoutAnInnerBoundaryAColourChangeLeavesTheTargetAlone)
{
    // A scale with only two endpoints has no inner boundary, so there is no point whose value
    // could become the target.
    uiTree.setProperty (StateKeys::Window::barMeterTruePeakColorDescription(),
                        Converter::toVar (ColoredScaleDescription (vantor::ScaleDescription (-59.0f, 6.0f),
                                                                   {juce::Colours::green})),
                        nullptr);
    build();
    uiTree.setProperty (StateKeys::Window::barMeterTruePeakColorDescription(),
                        Converter::toVar (ColoredScaleDescription (vantor::ScaleDescription (-60.0f, 6.0f),
                                                                   {juce::Colours::green})),
                        nullptr);
    // The change travels from the tree through the synchroniser into the profile's value.
    ASSERT_TRUE (testgui::deliverPosted (3));
    EXPECT_FLOAT_EQ (profile().getValue (Ids::maxTruePeak()).value, -1.0f);
}

TEST_F (LoudnessPageTest, ResetToDefaultRestoresTheBuiltInProfile)
{
    build();
    // The button is disabled while the profile matches its built-in counterpart; that state is
    // found asynchronously, hence the wait.
    ASSERT_NE (resetButton(), nullptr);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return !resetButton()->isEnabled(); }));

    // Moving the target away from the built-in -23 makes the profile differ, which enables reset.
    slider ("IL_")->setValueAt (-20.0f, 1);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return resetButton()->isEnabled(); }));
    EXPECT_FLOAT_EQ (profile().getValue (Ids::integratedLoudness()).value, -20.0f);

    resetButton()->triggerClick();
    ASSERT_TRUE (
        testgui::pumpUntil ([&] { return profile().getValue (Ids::integratedLoudness()).value == -23.0f; }));
    // The edited profile compares equal to the built-in one again.
    EXPECT_FALSE (*Processing::ProfileManager::findBuiltInProfile ("EBU R128 ('20)") != profile());
    // The panel was built again: its new button starts, and stays, disabled.
    ASSERT_TRUE (
        testgui::pumpUntil ([&] { return resetButton() != nullptr && !resetButton()->isEnabled(); }));
    ASSERT_TRUE (testgui::waitForTimersOfPeriod (120)); // the profile watches have looked again
    ASSERT_TRUE (testgui::deliverPosted());
    // The button must still be disabled after the timers and posted messages have run.
    EXPECT_FALSE (resetButton()->isEnabled());
    EXPECT_FLOAT_EQ (slider ("IL_")->getValueAt (1), -23.0f);
}

TEST_F (LoudnessPageTest, AProfileWithoutValuesShowsOnlyTheFixedRows)
{
    // The bare profile has no values; the rows built below follow it, which shows that it is the
    // active one.
    manager.add (Processing::Profile (juce::Identifier ("Bare"), {}, {}), true);
    build();
    // Only the fixed rows remain: the standard selector, both colour rows and the unnamed last
    // row.
    EXPECT_EQ (rowNames(), juce::StringArray ({"STANDARD", "L COLORS", "TP COLORS", ""}));
    // No built-in counterpart: a reset is offered but changes nothing.
    EXPECT_TRUE (resetButton()->isEnabled());
    resetButton()->triggerClick();
    ASSERT_TRUE (testgui::deliverPosted (2));
    EXPECT_EQ (rowNames(), juce::StringArray ({"STANDARD", "L COLORS", "TP COLORS", ""}));
}

TEST_F (LoudnessPageTest, APickRebuildsThePageForTheNewProfile)
{
    build();
    // The Standard row's combo box lists the manager's profiles by text.
    auto* box = dynamic_cast<juce::ComboBox*> (page()->findSection ("*/Standard", false)->getComponent());
    ASSERT_NE (box, nullptr);
    const auto ids = manager.getProfileIdentifiers();
    // Pick a profile without a dialogue band: nothing measured, so it becomes active at once.
    int target = 0;
    // Matches on a text prefix. `target` stays 0 when no item matches, which the assertion below
    // catches.
    for (int i = 0; i < box->getNumItems(); ++i)
        if (box->getItemText (i).startsWith ("EBU R128 ('16) Short-Content"))
            target = box->getItemId (i);
    ASSERT_NE (target, 0);
    // The synchronous notification starts the switch, but the profile becomes active later, so the
    // check pumps until it is.
    box->setSelectedId (target, juce::sendNotificationSync);
    ASSERT_TRUE (testgui::pumpUntil (
        [&] { return manager.getActiveProfileIdentifier().toString() == "EBU R128 ('16) Short-Content"; }));
    // The page now shows the new profile's numbers from a new slider.
    ASSERT_TRUE (testgui::pumpUntil (
        [&] { return slider ("IL_") != nullptr && slider ("IL_")->getValueAt (0) == -23.5f; }));
    // The old page's controls are gone; nothing may reach them.
    EXPECT_TRUE (testgui::waitForTimersOfPeriod (120));
    EXPECT_TRUE (testgui::deliverPosted());
}
