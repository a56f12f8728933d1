#include "editor/EditorHelpers.h"
#include "common/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// The smallest concrete layer; only its name matters, because the tests look visibility up by
// name.
struct PlainLayer : LayeredTimeLineView::LayerBaseView
{
    explicit PlainLayer (const char* name) : LayerBaseView (juce::Identifier (name)) {}
    void draw (juce::Graphics&) override {}
};

// Registers command 3001 with the manager so buttons can be made for it; returning null from
// getNextCommandTarget ends the target chain here.
struct NoCommands : juce::ApplicationCommandTarget
{
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override { ids.add (3001); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo ("Layer", "", "", 0);
        info.commandID = id;
    }
    bool perform (const InvocationInfo&) override { return true; }
};
} // namespace

TEST (EditorHelpers, EventHookIsNamedAfterItsComponentAndGoesWithIt)
{
    auto box = std::make_unique<juce::ComboBox>();
    box->setComponentID ("timeScale");
    // The weak reference is the test's only handle on the hook. It clears when the hook is
    // deleted, which ties the hook's lifetime to the box.
    juce::WeakReference<Events::EventHook> hook (createComponentEventHook (*box));
    ASSERT_NE (hook.get(), nullptr);
    EXPECT_TRUE (hook->name.endsWith (":timeScale"));
    EXPECT_TRUE (hook->name.contains ("ComboBox"));
    box.reset();
    EXPECT_EQ (hook.get(), nullptr);
}

TEST (EditorHelpers, CommandToggleButtonsSitInTheirSection)
{
    juce::ApplicationCommandManager commands;
    NoCommands target;
    commands.registerAllCommandsForTarget (&target);
    vantor::Layout::Section root ("root");
    root.addSection ("panel")->addSection ("buttons");

    struct Case
    {
        const char* path;
        const char* layer;
        bool made;
        int registrations;
    };
    // The layer name "NONE" still makes a button but never calls the registration callback.
    const Case cases[] = {
        {"*/buttons", "integrated", true, 1},
        {"*/buttons", "NONE", true, 0},
        {"*/missing", "integrated", false, 0},
    };
    for (const auto& c : cases)
    {
        int registrations = 0;
        auto* button = createCommandToggleButton (commands, root, c.path, "I", "tip", c.layer, 3001,
                                                  [&] (juce::Button&, const juce::String& name)
                                                  {
                                                      EXPECT_EQ (name, c.layer);
                                                      ++registrations;
                                                  });
        EXPECT_EQ (button != nullptr, c.made) << c.layer;
        EXPECT_EQ (registrations, c.registrations) << c.layer;
        if (button == nullptr)
            continue;
        EXPECT_EQ (button->getButtonText(), "I");
        EXPECT_EQ (button->getTooltip(), "tip");
        EXPECT_EQ (button->getCommandID(), 3001);
        // Each made button is appended, so the newest one is the last child even after an earlier
        // case added its own.
        auto* section = root.findSection (c.path)->getChildren().getLast();
        EXPECT_EQ (section->getComponent(), button);
        // Both limits are 20, so the button is held to a fixed 20 px width.
        EXPECT_EQ (section->getOwnLimits().getLimit (vantor::Layout::Axis::horizontal, false), 20);
        EXPECT_EQ (section->getOwnLimits().getLimit (vantor::Layout::Axis::horizontal, true), 20);
    }
}

TEST (EditorHelpers, LayerVisibilityFollowsOnlyLaterChanges)
{
    LayeredTimeLineView view;
    auto layer = std::make_unique<PlainLayer> ("integrated");
    auto* layerPointer = layer.get();
    view.addLayer (std::move (layer));
    juce::ValueTree ui ("UI");
    const juce::Identifier key ("showHistoryLayerIntegratedLoudness");
    ui.setProperty (key, false, nullptr);

    bindLayerVisibility (view, *layerPointer, {ui, key});
    ASSERT_TRUE (testgui::deliverPosted());
    // The tree held false before binding, yet the layer is still visible: the binding does not
    // apply the current value, only later changes.
    EXPECT_TRUE (view.isLayerVisible ("integrated"));

    ui.setProperty (key, true, nullptr);
    ui.setProperty (key, false, nullptr);
    // Two quick changes settle on the last one, so the layer ends up hidden.
    EXPECT_TRUE (testgui::pumpUntil ([&] { return !view.isLayerVisible ("integrated"); }));
    ui.setProperty (key, true, nullptr);
    EXPECT_TRUE (testgui::pumpUntil ([&] { return view.isLayerVisible ("integrated"); }));

    // Gone with the layer: a later change finds no listener, and a new layer of that name keeps
    // the remembered visibility.
    view.removeAllLayers();
    ui.setProperty (key, false, nullptr);
    ASSERT_TRUE (testgui::deliverPosted());
    view.addLayer (std::make_unique<PlainLayer> ("integrated"));
    EXPECT_TRUE (view.isLayerVisible ("integrated"));
}
