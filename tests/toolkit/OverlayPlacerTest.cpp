/*
 * Tests OverlayPlacer, which wraps overlays and dialog panels in Container components laid over a
 * target, plus the Container options, ProgressOverlay and BackgroundComponent. Editor supplies a
 * LayoutRoot with padding and optionally a 400 x 240 "MainPanel" section; dialogs cover that
 * section when it exists, otherwise the whole editor. Probe and the panel from makePanel set a
 * caller's flag when destroyed, which shows that refused, dismissed or removed components were
 * deleted. Dismissal is posted, and countContainers counts containers still parented to the
 * editor.
 */
#include "toolkit/OverlayPlacer.h"
#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"
#include "toolkit/HideableDialogPanel.h"
#include "toolkit/LayoutRoot.h"

#include <gtest/gtest.h>

namespace
{
struct Probe : juce::Component
{
    // A null flag means nobody tracks the deletion.
    explicit Probe (bool* deletedFlag = nullptr) : deleted (deletedFlag) {}
    ~Probe() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }
    bool* deleted;
};

// A stand-in editor: a layout whose content root holds a "MainPanel" section.
struct Editor : juce::Component
{
    explicit Editor (bool withMainPanel = true)
    {
        auto* content = root.getContentRoot();
        // BorderSize order is top, left, bottom, right: 40 above and below, 50 at each side.
        content->setPadding (juce::BorderSize<int> (40, 50, 40, 50));
        if (withMainPanel)
            content->addSection ("MainPanel")->setSize (400, 240);
        setSize (600, 400);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2a313b)); }
    vantor::Layout::LayoutRoot root{*this};
};

std::unique_ptr<HideableDialogPanel> makePanel (bool* deleted = nullptr)
{
    struct Panel : HideableDialogPanel
    {
        Panel (bool* d) : HideableDialogPanel ("Setup", nullptr), deleted (d) {}
        ~Panel() override
        {
            if (deleted != nullptr)
                *deleted = true;
        }
        bool* deleted;
    };
    return std::make_unique<Panel> (deleted);
}

int countContainers (juce::Component& parent)
{
    int n = 0;
    for (auto* c : parent.getChildren())
        n += dynamic_cast<vantor::OverlayPlacer::Container*> (c) != nullptr ? 1 : 0;
    return n;
}
} // namespace

TEST (OverlayPlacer, ModalTopmostRefusesUntilItsContainerIsDeleted)
{
    Editor editor;
    vantor::OverlayPlacer placer (editor, &editor.root);
    ASSERT_TRUE (placer.addOverlay (std::make_unique<Probe>()));
    ASSERT_TRUE (placer.addDialog (makePanel(), true));
    bool refusedDeleted = false;
    // A refused component is destroyed, not handed back, which the flag confirms.
    EXPECT_FALSE (placer.addOverlay (std::make_unique<Probe> (&refusedDeleted)));
    EXPECT_TRUE (refusedDeleted);

    // A posted dismissal still blocks; once carried out the next add succeeds.
    auto* modal = placer.getOverlays().back()->container.get();
    modal->dismiss (true);
    EXPECT_FALSE (placer.addOverlay (std::make_unique<Probe>()));
    // The entry stays in the list; its container pointer becomes null once the posted deletion has
    // run.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return placer.getOverlays().back()->container == nullptr; }));
    EXPECT_TRUE (placer.addOverlay (std::make_unique<Probe>()));
    // Worked: the overlay, the modal entry and the new probe would make 3 if the dead entry were
    // kept, so 2 shows it was dropped.
    EXPECT_EQ (placer.getOverlays().size(), 2u);
}

TEST (OverlayPlacer, AddWithoutParentOrComponentReturnsFalseAndDestroysIt)
{
    struct Case
    {
        const char* name;
        bool windowWithoutContent;
    };
    for (const auto& c : {Case{"window without content", true}, Case{"null component", false}})
    {
        SCOPED_TRACE (c.name);
        juce::ResizableWindow window ("w", false);
        juce::Component plain;
        // The window is built without a content component, which is what makes addDialog fail.
        juce::Component& target = c.windowWithoutContent ? static_cast<juce::Component&> (window) : plain;
        vantor::OverlayPlacer placer (target);
        bool deleted = false, closed = false;
        if (c.windowWithoutContent)
        {
            // A failed add destroys the panel and never runs the close callback.
            EXPECT_FALSE (placer.addDialog (makePanel (&deleted), false, [&] { closed = true; }));
            EXPECT_TRUE (deleted);
        }
        else
            EXPECT_FALSE (placer.addOverlay (nullptr));
        EXPECT_FALSE (closed);
        EXPECT_TRUE (placer.getOverlays().empty());
    }
}

TEST (OverlayPlacer, DialogsOverMainPanelOrWholeParentAndFollowResizes)
{
    struct Case
    {
        bool mainPanel;
        juce::Rectangle<int> first, afterResize;
    };
    // Worked: the padded width is 600 - 50 - 50 = 500, and a 400-wide panel centred in it sits at
    // 50 + 50 = 100; at 700 wide it moves to 50 + 100 = 150, while y stays at the top padding of
    // 40.
    for (const auto& c : {Case{true, {100, 40, 400, 240}, {150, 40, 400, 240}},
                          Case{false, {0, 0, 600, 400}, {0, 0, 700, 500}}})
    {
        Editor editor (c.mainPanel);
        vantor::OverlayPlacer placer (editor, &editor.root);
        ASSERT_TRUE (placer.addDialog (makePanel(), false));
        ASSERT_TRUE (placer.addOverlay (std::make_unique<Probe>()));
        auto* dialog = placer.getOverlays()[0]->container->getContent();
        auto* whole = placer.getOverlays()[1]->container->getContent();
        EXPECT_EQ (dialog->getBounds(), c.first);
        editor.setSize (700, 500);
        EXPECT_EQ (dialog->getBounds(), c.afterResize);
        EXPECT_EQ (whole->getBounds(), juce::Rectangle<int> (0, 0, 700, 500));
        // A plain overlay's container and its content both fill the editor after the resize.
        EXPECT_EQ (placer.getOverlays()[1]->container->getBounds(), juce::Rectangle<int> (0, 0, 700, 500));
    }
}

TEST (OverlayPlacer, ShadowFrameOnlyWithFewerThanTwoEntries)
{
    Editor editor;
    vantor::OverlayPlacer placer (editor, &editor.root);
    auto frames = [&]
    {
        int n = 0;
        for (auto* container : editor.getChildren())
            for (auto* c : container->getChildren())
                if (auto* f = dynamic_cast<ComponentFollowingShadowFrame*> (c))
                {
                    ++n;
                    auto* followed = f->followed.get();
                    // The frame is the followed component widened by 50 on each side, and its
                    // leftEdge strip is 50 wide at the frame's left.
                    EXPECT_EQ (f->getBounds(), followed->getBounds().expanded (50, 0));
                    EXPECT_EQ (f->leftEdge.getBounds(),
                               juce::Rectangle<int> (0, 0, 50, followed->getHeight()));
                    // The frame sits directly below the component it follows in z-order.
                    EXPECT_EQ (container->getIndexOfChildComponent (f) + 1,
                               container->getIndexOfChildComponent (followed));
                }
        return n;
    };
    // Worked: the first and second dialogs each get a frame, while the third gets none because two
    // entries already exist.
    const int expected[] = {1, 2, 2};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (placer.addDialog (makePanel(), false));
        EXPECT_EQ (frames(), expected[i]) << i;
    }
}

TEST (OverlayPlacer, CloseDismissesPostedThenRunsOnClose)
{
    Editor editor;
    vantor::OverlayPlacer placer (editor, &editor.root);
    bool deleted = false;
    int closed = 0;
    auto panel = makePanel (&deleted);
    auto* raw = panel.get();
    ASSERT_TRUE (placer.addDialog (std::move (panel), true,
                                   [&]
                                   {
                                       ++closed;
                                       // This assertion runs inside onClose, so it checks that
                                       // deletion is still pending at the moment of the call.
                                       EXPECT_FALSE (deleted); // the removal is posted, not done yet
                                   }));
    // notifyClose runs onClose synchronously, once.
    raw->notifyClose();
    EXPECT_EQ (closed, 1);
    EXPECT_FALSE (deleted);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return deleted; }));
    // The panel's container is gone even though its shadow frame may still be a child of the
    // editor.
    EXPECT_EQ (countContainers (editor), 0);
    // The shadow frame goes after its panel.
    EXPECT_TRUE (testgui::pumpUntil ([&] { return editor.getNumChildComponents() == 1; }));
}

TEST (OverlayPlacer, RemoveAllDeletesContainersEvenWithDeletionPending)
{
    Editor editor;
    bool deleted[3] = {};
    {
        // The inner scope makes the placer's destructor run after removeAllOverlays has already
        // emptied its entries.
        vantor::OverlayPlacer placer (editor, &editor.root);
        for (auto& d : deleted)
            ASSERT_TRUE (placer.addOverlay (std::make_unique<Probe> (&d)));
        placer.getOverlays()[0]->container->dismiss (true); // posted, pending
        placer.getOverlays()[1]->container->deleteNow();    // dead entry
        // The three entries are pending, dead and live, and all of them must be handled.
        placer.removeAllOverlays();
        EXPECT_TRUE (deleted[0] && deleted[1] && deleted[2]);
        EXPECT_TRUE (placer.getOverlays().empty());
        EXPECT_EQ (countContainers (editor), 0);
        testgui::pumpFor (20); // the pending deletion finds nothing
    }
}

TEST (OverlayContainer, OptionalSettings)
{
    // Escape without modifiers closes a modal container without dismiss test; a resize or a move
    // of the target without coordinates closes it; the close callback runs once; a fade deletes
    // at its end.
    enum class Target
    {
        stays,
        resized,
        moved
    };
    struct Case
    {
        const char* name;
        juce::KeyPress key;
        Target target;
        float finalAlpha;
        bool closes;
        bool consumed;
    };
    const Case cases[] = {
        {"escape", juce::KeyPress (juce::KeyPress::escapeKey), Target::stays, 1.0f, true, true},
        {"shift escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0),
         Target::stays, 1.0f, false, false},
        {"other key", juce::KeyPress ('a'), Target::stays, 1.0f, false, false},
        {"target resize", {}, Target::resized, 1.0f, true, false},
        {"fade on resize", {}, Target::resized, 0.0f, true, false},
        {"target move", {}, Target::moved, 1.0f, true, false},
        {"fade on move", {}, Target::moved, 0.0f, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component target;
        target.setSize (300, 200);
        vantor::OverlayPlacer::Options options;
        options.mode = 1;
        int closed = 0;
        bool deleted = false;
        options.onClose = [&] { ++closed; };
        options.backgroundPainter = [] (juce::Component&, juce::Graphics& g)
        { g.fillAll (juce::Colours::red); };
        // A final alpha of 1.0 means no fade; 0.0 fades over the 60 ms duration.
        options.hideAnimation.finalAlpha = c.finalAlpha;
        options.hideAnimation.durationMs = 60;
        auto probe = std::make_unique<Probe> (&deleted);
        probe->setBounds (10, 10, 50, 50);
        options.hideAnimation.finalWidth = 50;
        options.hideAnimation.finalHeight = 50;
        auto container = vantor::OverlayPlacer::Container::create (std::move (probe), target, options);
        ASSERT_NE (container, nullptr);
        container->setBounds (target.getLocalBounds());
        auto image = testgui::paintComponent (*container);
        // The red backgroundPainter shows at (1, 1), outside the probe placed at (10, 10).
        EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::red);
        if (c.target == Target::resized)
            target.setSize (310, 200);
        else if (c.target == Target::moved)
            target.setTopLeftPosition (15, 5);
        else
            EXPECT_EQ (container->keyPressed (c.key), c.consumed);
        if (c.finalAlpha < 1.0f)
        {
            EXPECT_EQ (closed, 1); // at the start of the fade
            // Twenty milliseconds into a 60 ms fade the probe must still exist.
            testgui::pumpFor (20);
            EXPECT_FALSE (deleted);
        }
        if (c.closes)
            container->dismiss (true); // a second request changes nothing
        // Closing cases wait up to 1 s for the deletion; the others wait only 60 ms to confirm
        // that none happens.
        EXPECT_EQ (testgui::pumpUntil ([&] { return deleted; }, c.closes ? 1000 : 60), c.closes);
        EXPECT_EQ (closed, c.closes ? 1 : 0);
        if (!c.closes)
            container->deleteNow();
    }
}

TEST (OverlayPlacer, ItsContainersLeaveTheOptionalSettingsOff)
{
    // No background, no animation (deleted on the next message), Escape and clicks beside the
    // content left alone, re-placed rather than closed on a resize or move; a modal dialog takes the
    // clicks beside it, the others let them through to the editor.
    struct Case
    {
        const char* name;
        bool dialog, modal;
    };
    for (const auto& c :
         {Case{"overlay", false, false}, Case{"dialog", true, false}, Case{"modal dialog", true, true}})
    {
        SCOPED_TRACE (c.name);
        Editor editor;
        editor.setVisible (true);
        vantor::OverlayPlacer placer (editor, &editor.root);
        bool deleted = false;
        int closed = 0;
        const bool added = c.dialog ? placer.addDialog (makePanel (&deleted), c.modal, [&] { ++closed; })
                                    : placer.addOverlay (std::make_unique<Probe> (&deleted));
        ASSERT_TRUE (added);
        const auto& entry = *placer.getOverlays().back();
        // addOverlay and addDialog leave every optional setting at its default.
        EXPECT_FALSE (entry.options.backgroundPainter || entry.options.onClose);
        EXPECT_EQ (entry.options.hideAnimation.finalAlpha, 1.0f);
        EXPECT_EQ (entry.options.hideAnimation.offset, juce::Point<int>());
        auto* container = entry.container.get();
        ASSERT_NE (container, nullptr);

        // With no background painter, the area beside the content stays fully transparent.
        EXPECT_EQ (testgui::paintComponent (*container).getPixelAt (5, 5).getAlpha(), 0);
        EXPECT_FALSE (container->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        // Only a modal dialog's container is what the editor finds at (5, 5); the others let the
        // editor receive those clicks.
        EXPECT_EQ (editor.getComponentAt (5, 5) == container, c.modal);
        testgui::click (*container, {5.0f, 5.0f});
        editor.setSize (640, 420);
        editor.setTopLeftPosition (10, 10);
        EXPECT_FALSE (container->isDismissing());
        // After the move and the resize the container is re-placed to fill the editor at 640 x
        // 420, not closed.
        EXPECT_EQ (container->getBounds(), juce::Rectangle<int> (0, 0, 640, 420));

        container->dismiss (true);
        EXPECT_FALSE (deleted);
        // With no animation the deletion happens on a following message, well within 50 ms.
        ASSERT_TRUE (testgui::pumpUntil ([&] { return deleted; }, 50));
        EXPECT_EQ (closed, 0); // onClose belongs to the panel's own close, not to the container
        EXPECT_EQ (countContainers (editor), 0);
    }
}

TEST (ProgressOverlay, PulseAlphaAndRestartOnShow)
{
    // Alpha rises to 255 at 400 ms and falls to 0 at 800 ms; 1200 matches 400, so the pulse
    // repeats every 800 ms.
    const std::pair<int, int> table[] = {{0, 0}, {200, 180}, {400, 255}, {600, 180}, {800, 0}, {1200, 255}};
    for (auto [ms, alpha] : table)
        EXPECT_EQ (ProgressOverlay::alphaAt (ms), alpha) << ms;

    juce::int64 now = 1000;
    ProgressOverlay overlay;
    // The injected clock makes each rendered frame land exactly 200 ms after the previous one.
    overlay.clock = [&] { return now; };
    overlay.setSize (300, 200);
    juce::Image frames[3];
    for (int i = 0; i < 3; ++i)
    {
        frames[i] = testgui::renderComponent (overlay, "toolkit",
                                              "progress-overlay-" + juce::String (i * 200) + "ms");
        now += 200;
    }
    const auto centre = frames[0].getPixelAt (150, 100);
    EXPECT_EQ (frames[0].getPixelAt (150 - 50, 100 + 50), juce::Colour (0xff171b21));
    // At 0 ms the alpha is 0, so the frame shows nothing but the background colour.
    EXPECT_EQ (testgui::countPixelsNotOf (frames[0], juce::Colour (0xff171b21)), 0);
    // At 400 ms the pulse is at full alpha, so many pixels differ from the background.
    EXPECT_GT (testgui::countPixelsNotOf (frames[2], juce::Colour (0xff171b21)), 2000);
    (void)centre;
    overlay.setVisible (false);
    overlay.setVisible (true); // starts from transparent again
    // Worked: the clock now reads 1600, which is 600 ms after the first frame, and the table gives
    // 180 there; an all-background image shows the pulse restarted on show.
    EXPECT_EQ (testgui::countPixelsNotOf (testgui::paintComponent (overlay), juce::Colour (0xff171b21)), 0);
}

TEST (BackgroundComponent, FillsRoundedAndIgnoresTheMouse)
{
    BackgroundComponent background (juce::FillType (juce::Colour (0xff222222)), 8);
    background.setSize (100, 50);
    bool self = true, children = true;
    // Both out-parameters start true, so the check only passes if the call sets each of them to
    // false.
    background.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    auto image = testgui::paintComponent (background);
    EXPECT_EQ (image.getPixelAt (50, 25), juce::Colour (0xff222222));
    // The corner pixel lies outside the rounding of radius 8, so it stays transparent.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}
