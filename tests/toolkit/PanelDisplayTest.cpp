/*
 * Drives the toolkit's Dialog and Panel through a real desktop window with synthetic clicks, key
 * presses and drags, and checks their results, placement and drawing. Each case builds a Window
 * whose opaque 600 x 400 parent sits on the desktop and serves as the target, while a Panel given
 * no parent goes onto the desktop itself. Dialogs and panels that delete themselves after a result
 * are watched through a SafePointer. The test pumps the message loop until that pointer is null
 * before checking the value handed to onResult.
 */
#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"
#include "toolkit/Dialog.h"
#include "toolkit/vntLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
struct Window
{
    Window()
    {
        parent.setBounds (100, 100, 600, 400);
        parent.setOpaque (true);
        parent.addToDesktop (0);
        parent.setVisible (true);
    }
    ~Window()
    {
        if (parent.isOnDesktop())
            parent.removeFromDesktop();
    }
    struct Background : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2a313b)); }
    } parent;
};

// Drags the panel so that, without limits, its press point would land at the parent position.
void dragTo (juce::Component& panel, juce::Point<int> pressInPanel, juce::Point<int> inParent)
{
    testgui::send (panel, testgui::Mouse::down, pressInPanel.toFloat());
    // The drag position is in panel coordinates: the target minus the panel's top-left. For a
    // panel at (0, 0) pressed at (10, 10), a target of (100, 50) gives (100, 50), a move of (90,
    // 40) from the press point, which puts the panel at (90, 40).
    const auto at = (inParent - panel.getPosition()).toFloat();
    // The cast picks the overload of send that takes a MouseListener, and the event also carries
    // the press point that the drag is measured from.
    testgui::send (static_cast<juce::MouseListener&> (panel), testgui::Mouse::drag,
                   testgui::mouseEvent (panel, at, {}, 1, pressInPanel.toFloat(), true));
}
} // namespace

TEST (Dialog, ResultsAreTheButtonIdsAndTheDialogGoesAfterwards)
{
    Window window;
    vantor::vntLookAndFeel look;
    window.parent.setLookAndFeel (&look);
    int result = -1;
    // The test never deletes the dialog; the SafePointer only turns null once the dialog has
    // deleted itself after a result.
    juce::Component::SafePointer<vantor::Dialog> dialog =
        new vantor::Dialog ("Reset", "Reset the measurement?", 2, &window.parent);
    dialog->addButton ("Reset", 7);
    dialog->addButton ("Cancel", 3);
    dialog->onResult = [&] (int r) { result = r; };
    dialog->show();
    EXPECT_EQ (dialog->getParentComponent(), &window.parent);
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_EQ (dialog->getButtons()[0]->getComponentID(), "7");
    EXPECT_TRUE (dialog->getButtons()[1]->hasKeyboardFocus (false)); // the lowest result
    // Bounds are relative to the parent, which is 600 wide, so a centred dialog has its centre
    // near x = 300.
    const auto b = dialog->getBounds();
    EXPECT_NEAR (b.getCentre().x, 300, 1); // centred in the target
    testgui::renderComponent (window.parent, "toolkit", "dialog-two-buttons");
    dialog->getButtons()[0]->triggerClick();
    // JUCE delivers triggerClick asynchronously, so the result 7 only arrives once the loop runs.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return dialog == nullptr; }));
    EXPECT_EQ (result, 7);
    // look is declared after window and so is destroyed first, and the parent must stop referring
    // to it before that happens.
    window.parent.setLookAndFeel (nullptr);
}

TEST (Dialog, ShowMessageButtonsByType)
{
    struct Case
    {
        int type;
        int buttons;
    };
    for (auto c : {Case{0, 1}, Case{1, 0}, Case{2, 1}, Case{4, 0}})
    {
        Window window;
        int result = -1;
        juce::Component::SafePointer<vantor::Dialog> dialog =
            vantor::Dialog::showMessage ("Note", "Text", c.type, &window.parent, [&] (int r) { result = r; });
        ASSERT_NE (dialog, nullptr);
        ASSERT_EQ (dialog->getButtons().size(), c.buttons) << c.type;
        if (c.buttons == 1)
            EXPECT_EQ (dialog->getButtons()[0]->getButtonText(), "OK");
        // Without buttons only Escape (or the parent going) ends it.
        EXPECT_TRUE (testgui::pressKey (*dialog, juce::KeyPress::escapeKey));
        ASSERT_TRUE (testgui::pumpUntil ([&] { return dialog == nullptr; }));
        EXPECT_EQ (result, 0);
    }
}

TEST (Panel, DragsStayInsideTheParent)
{
    struct Case
    {
        juce::Rectangle<int> panel;
        juce::Point<int> to;
        juce::Rectangle<int> expected;
    };
    // The parent is 600 x 400 and the press is at (10, 10), so a target T would put the panel at T
    // - (10, 10) without limits. (-60, -60) is held at (0, 0), and (890, 890) at (600 - 200, 400 -
    // 100) = (400, 300).
    const Case cases[] = {
        {{0, 0, 200, 100}, {100, 50}, {90, 40, 200, 100}},
        {{0, 0, 200, 100}, {-50, -50}, {0, 0, 200, 100}},
        {{0, 0, 200, 100}, {900, 900}, {400, 300, 200, 100}},
        {{0, 0, 700, 500}, {30, 30}, {0, 0, 600, 400}}, // larger than the parent: clipped
    };
    for (const auto& c : cases)
    {
        Window window;
        auto* panel = new vantor::Panel (c.panel, &window.parent);
        panel->modal = false;
        panel->show();
        dragTo (*panel, {10, 10}, c.to);
        EXPECT_EQ (panel->getBounds(), c.expected);
        delete panel;
    }
}

TEST (Panel, GoesWithItsParentAndShowsOnTheDesktop)
{
    juce::Component::SafePointer<vantor::Panel> child;
    {
        Window window;
        child = new vantor::Panel ({0, 0, 100, 80}, &window.parent);
        child->show();
    }
    EXPECT_EQ (child, nullptr);

    juce::Component::SafePointer<vantor::Panel> floating = new vantor::Panel ({0, 0, 220, 120}, nullptr);
    int result = -1;
    floating->onResult = [&] (int r) { result = r; };
    floating->show();
    EXPECT_TRUE (floating->isOnDesktop());
    floating->close (5);
    // close hands 5 to onResult, but the panel is gone only after the loop runs.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return floating == nullptr; }));
    EXPECT_EQ (result, 5);
}

TEST (Dialog, WithoutTheToolkitLookDrawsTitleAndTheMessageOnlyAboveButtons)
{
    // The plug-in's looks are no toolkit look: the dialog draws its title and message itself, as a
    // dialog without icon; the message only when there is a button row to end it above.
    for (const bool withButton : {false, true})
    {
        SCOPED_TRACE (withButton ? "with a button" : "without buttons");
        vantor::Dialog dialog ("Attention", "The measurement was reset.", 1, nullptr);
        if (withButton)
            dialog.addButton ("OK", 1);
        dialog.setSize (320, 130);
        const auto image = testgui::renderComponent (
            dialog, "toolkit", withButton ? "dialog-plain-look-button" : "dialog-plain-look", 1.0f);
        // Bright text pixels in the title band and in the band below it.
        const auto bright = [&] (int top, int bottom)
        {
            int n = 0;
            for (int y = top; y < juce::jmin (bottom, image.getHeight()); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    n += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
            return n;
        };
        const int titleBottom = 10 + juce::roundToInt (juce::Font ("Roboto", "Light", 18.0f).getHeight());
        // The message band ends at the button row's top, or without a button 10 pixels above the
        // bottom: 130 - 10 = 120.
        const int messageBottom = withButton ? dialog.getButtons()[0]->getY() : dialog.getHeight() - 10;
        EXPECT_GT (bright (10, titleBottom), 20);
        if (withButton)
            EXPECT_GT (bright (titleBottom + 2, messageBottom), 20);
        else
            EXPECT_EQ (bright (titleBottom + 2, messageBottom), 0);
    }
}
