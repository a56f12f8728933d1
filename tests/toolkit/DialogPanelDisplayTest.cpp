#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"
#include "toolkit/HideableDialogPanel.h"
#include "toolkit/LayoutRoot.h"
#include "toolkit/OverlayPlacer.h"

#include <gtest/gtest.h>

namespace
{
struct Editor : juce::Component
{
    Editor()
    {
        root.getContentRoot()->setPadding (juce::BorderSize<int> (100));
        root.getContentRoot()->addSection ("MainPanel")->setSize (300, 200);
        setBounds (100, 100, 600, 400);
        addToDesktop (0);
        setVisible (true);
    }
    ~Editor() override { removeFromDesktop(); }
    void mouseUp (const juce::MouseEvent&) override { ++clicks; }
    bool keyPressed (const juce::KeyPress&) override
    {
        ++keys;
        return true;
    }
    int clicks = 0, keys = 0;
    vantor::Layout::LayoutRoot root{*this};
};
} // namespace

TEST (OverlayPlacer, ModalOverlaySwallowsClicksButLetsKeysThrough)
{
    Editor editor;
    vantor::OverlayPlacer placer (editor, &editor.root);
    ASSERT_TRUE (placer.addDialog (std::make_unique<HideableDialogPanel> ("Setup", nullptr), true));
    auto* container = placer.getOverlays().back()->container.get();
    EXPECT_EQ (editor.getComponentAt (5, 5), container); // the container takes the click, not the editor
    EXPECT_FALSE (container->keyPressed (juce::KeyPress ('r')));
    testgui::click (*container, {5.0f, 5.0f});
    EXPECT_EQ (editor.clicks, 0);
    EXPECT_FALSE (container->isDismissing());
}
