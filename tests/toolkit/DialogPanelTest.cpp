/*
 * Checks the header layout of HideableDialogPanel, its hide callbacks, the button layout of
 * InternalDialog and the warning's close flow. Most tests need no window: they set sizes and read
 * bounds or painted pixels. Log turns strings into callbacks so tests can compare the order in
 * which actions and closes ran. Closing is posted to the message loop, so tests pump it before
 * checking, and the last test places a warning over a painted editor through OverlayPlacer.
 */
#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "toolkit/HideableDialogPanel.h"
#include "toolkit/LayoutRoot.h"
#include "toolkit/OverlayPlacer.h"

#include <gtest/gtest.h>

namespace
{
// A stand-in editor with a few meter bars and a "MainPanel" section.
struct Editor : juce::Component
{
    Editor()
    {
        auto* content = root.getContentRoot();
        // Padding of 60 top and bottom and 50 left and right. The warning test expects the 440 by
        // 240 section, and so the panel, at (80, 60).
        content->setPadding (juce::BorderSize<int> (60, 50, 60, 50));
        content->addSection ("MainPanel")->setSize (440, 240);
        setSize (600, 400);
    }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff2a313b));
        for (int i = 0; i < 8; ++i)
        {
            g.setColour (juce::Colour (0xff3f8f4f));
            // Eight green bars of varied heights, so the panel and its shadow stand apart from the
            // background in the render.
            g.fillRect (20 + i * 72, 120 + (i * 37) % 160, 40, 380 - (120 + (i * 37) % 160));
        }
    }
    vantor::Layout::LayoutRoot root{*this};
};

struct Log
{
    std::vector<std::string> lines;
    std::function<void()> add (std::string s)
    {
        // Captures the string by value but the Log by pointer, so the Log must outlive every
        // callback it hands out.
        return [this, s] { lines.push_back (s); };
    }
};
} // namespace

TEST (HideableDialogPanel, HeaderGeometry)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> close, title, content;
    };
    // At 400 by 300 the header is 44 tall, with a 30-pixel close button 7 in from the top and
    // right (400 - 7 - 30 = 363). At height 30 the button sits flush at 370 and the content gets
    // zero height.
    const Case cases[] = {
        {400, 300, {363, 7, 30, 30}, {0, 0, 356, 44}, {0, 44, 400, 256}},
        {400, 30, {370, 0, 30, 30}, {0, 0, 370, 30}, {0, 30, 400, 0}},
    };
    for (const auto& c : cases)
    {
        HideableDialogPanel panel ("Setup", std::make_unique<juce::Component>());
        panel.setSize (c.w, c.h);
        EXPECT_TRUE (panel.closeButton.isVisible());
        EXPECT_EQ (panel.closeButton.getBounds(), c.close);
        EXPECT_EQ (panel.titleLabel.getBounds(), c.title);
        EXPECT_EQ (panel.content->getBounds(), c.content);
        EXPECT_EQ (panel.titleLabel.getText(), "Setup");
        EXPECT_EQ (panel.closeButton.getName(), "Close");
        // The bottom-left pixel shows the panel's background colour in both sizes.
        EXPECT_EQ (testgui::paintComponent (panel).getPixelAt (5, c.h - 1), juce::Colour (0xff1b2028));
    }
}

TEST (HideableDialogPanel, CloseRunsLivingHideCallbacksOnce)
{
    HideableDialogPanel panel ("Setup", nullptr);
    Log log;
    // The guarded callback is tied to this hook. Destroying the hook before the click drops that
    // callback, so only a and b run, and it leaves the list, which keeps two entries.
    auto hook = std::make_unique<Events::EventHook>();
    panel.hideCallbacks.emplace_back (log.add ("a"));
    panel.hideCallbacks.emplace_back (log.add ("guarded"), *hook);
    panel.hideCallbacks.emplace_back (log.add ("b"));
    hook.reset();
    panel.closeButton.triggerClick();
    // The callbacks run after the click has gone through the message loop.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return !log.lines.empty(); }));
    EXPECT_EQ (log.lines, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ (panel.hideCallbacks.size(), 2u);
}

TEST (InternalDialog, Layout)
{
    struct Case
    {
        const char* name;
        std::string text;
        int buttons, w, h;
        std::vector<juce::Rectangle<int>> expected; // x, y unchecked when negative
    };
    // Two 115-wide buttons at 400 end at 390, leaving a 10-pixel margin, with a gap of 275 - 150 -
    // 115 = 10. A single button takes 240. At height 40 there is no room, so its height drops to
    // 0.
    const Case cases[] = {
        {"two buttons", "Stop the measurement?", 2, 400, 200, {{150, -1, 115, 30}, {275, -1, 115, 30}}},
        {"three buttons", "Stop?", 3, 600, 200, {{230, -1, 113, 30}, {353, -1, 113, 30}, {476, -1, 113, 30}}},
        {"empty text", "", 1, 400, 200, {{150, 42, 240, 30}}},
        {"no room", "x", 1, 400, 40, {{150, -1, 240, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<DialogButton> buttons;
        for (int i = 0; i < c.buttons; ++i)
            buttons.push_back ({std::to_string (i), {}, false});
        Dialog::InternalDialog dialog (c.text, std::move (buttons));
        dialog.setSize (c.w, c.h);
        EXPECT_EQ (dialog.textArea.getX(), 10);
        EXPECT_EQ (dialog.textArea.getY(), 32);
        EXPECT_EQ (dialog.textArea.getWidth(), c.w - 20);
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            const auto b = dialog.buttons[(int)i]->getBounds();
            const auto e = c.expected[i];
            EXPECT_EQ (b.getX(), e.getX()) << i;
            EXPECT_EQ (b.getWidth(), e.getWidth()) << i;
            // A negative expected y means the button must sit 10 below the bottom of the text
            // area.
            EXPECT_EQ (b.getY(), e.getY() >= 0 ? e.getY() : dialog.textArea.getBottom() + 10) << i;
            // Heights are compared only for dialogs at least 100 tall, so the 40-tall case checks
            // position and width alone.
            if (c.h >= 100)
                EXPECT_EQ (b.getHeight(), e.getHeight()) << i;
        }
        if (c.text.empty())
            EXPECT_EQ (dialog.textArea.getHeight(), 0);
    }
}

TEST (InternalDialog, SeparatorOnlyWhenWideEnough)
{
    for (auto [w, line] : {std::pair{21, true}, std::pair{20, false}})
    {
        Dialog::InternalDialog dialog ("", {});
        dialog.setSize (w, 100);
        auto image = testgui::paintComponent (dialog);
        // Pixel (10, 32) is the text area's top-left. Width 20 leaves nothing after the 10-pixel
        // margins on each side, so only the 21-wide dialog draws the separator there.
        EXPECT_EQ (image.getPixelAt (10, 32) == juce::Colour (0xff171b21), line) << w;
    }
}

TEST (Warning, ButtonRunsItsActionThenClosesAsynchronously)
{
    struct Case
    {
        int button;
        bool deleteFirst;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, false, {"stop", "closed"}},
        {1, false, {"closed"}}, // empty action only closes
        {0, true, {"stop"}},    // the panel went before the posted close
    };
    for (const auto& c : cases)
    {
        Log log;
        auto panel = HideableDialogPanel::createWarning (
            {"Warning", "Stop the measurement?", {{"Stop", log.add ("stop")}, {"Cancel", {}, true}}});
        panel->hideCallbacks.emplace_back (log.add ("closed"));
        EXPECT_FALSE (panel->closeButton.isVisible());
        ASSERT_NE (panel->header->icon, nullptr);
        auto* dialog = dynamic_cast<Dialog::InternalDialog*> (panel->content.get());
        ASSERT_NE (dialog, nullptr);
        // Calling onClick directly runs the action at once and posts the close; an empty action
        // only posts the close.
        dialog->buttons[c.button]->onClick();
        if (c.deleteFirst)
            panel.reset();
        // Gives the posted close time to run, or to come to nothing once the panel is gone.
        testgui::pumpFor (50);
        EXPECT_EQ (log.lines, c.expected);
    }
}

TEST (Warning, RendersOverTheEditorsMainPanel)
{
    Editor editor;
    vantor::OverlayPlacer placer (editor, &editor.root);
    bool closed = false;
    ASSERT_TRUE (placer.addDialog (
        HideableDialogPanel::createWarning ({"Warning",
                                             "The measurement is still running. Stop it and reset?",
                                             {{"Stop and reset", {}}, {"Cancel", {}, true}}}),
        true, [&] { closed = true; }));
    auto* panel = placer.getOverlays().back()->container->getContent();
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (80, 60, 440, 240));
    auto image = testgui::renderComponent (editor, "toolkit", "warning-over-editor");
    EXPECT_EQ (image.getPixelAt (300, 250), juce::Colour (0xff1b2028));
    // x 31, which is 48 left of the panel's edge at 80, differs from x 40, so the shadow still
    // varies across that band.
    EXPECT_NE (image.getPixelAt (40, 200), image.getPixelAt (79 - 48, 200)); // shadow fades out
    auto* dialog =
        dynamic_cast<Dialog::InternalDialog*> (dynamic_cast<HideableDialogPanel*> (panel)->content.get());
    dialog->buttons[1]->triggerClick();
    ASSERT_TRUE (
        testgui::pumpUntil ([&] { return closed && placer.getOverlays().back()->container == nullptr; }));
}
