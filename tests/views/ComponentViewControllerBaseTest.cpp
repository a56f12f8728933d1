/*
 * Tests the base for controllers that push updates to attached component views. Attaching a view
 * calls update with just that view, updateAll passes every live view, and removeDeletedViews
 * prunes views deleted elsewhere. A watched property of a value tree triggers an update named
 * after that property. The update is delivered on the message thread even when the property was
 * set from another thread. FakeController records the view list, the name and the thread of each
 * update call.
 */
#include "views/ComponentViewControllerBase.h"
#include "common/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct PlainView : ComponentView
{
    void draw (juce::Graphics&) override {}
};

// Records each update: which views it was given and the property name that caused it.
struct FakeController : ComponentViewControllerBase
{
    void update (const ViewList& views) override
    {
        std::vector<juce::Component*> list;
        for (const auto& v : views)
            list.push_back (v.get());
        updates.push_back (list);
        names.push_back (getName().toString());
        onMessageThread.push_back (juce::MessageManager::existsAndIsCurrentThread());
    }

    std::vector<std::vector<juce::Component*>> updates;
    std::vector<juce::String> names;
    std::vector<bool> onMessageThread;
};
} // namespace

TEST (ComponentViewControllerBase, AttachUpdatesAtOnceAndDeletedViewsAreDropped)
{
    FakeController controller;
    EXPECT_EQ (controller.getName().toString(), "undefined");

    auto a = std::make_unique<PlainView>();
    PlainView b;
    controller.attach (*a);
    controller.attach (b);
    ASSERT_EQ (controller.updates.size(), 2u);
    EXPECT_EQ (controller.updates[0], (std::vector<juce::Component*>{a.get()}));
    EXPECT_EQ (controller.updates[1], (std::vector<juce::Component*>{&b}));

    // Destroying the view elsewhere leaves a dead entry. removeDeletedViews returns the one
    // dropped entry, and the next updateAll sees only b.
    a.reset();
    EXPECT_EQ (controller.removeDeletedViews().size(), 1u);
    controller.updateAll();
    EXPECT_EQ (controller.updates.back(), (std::vector<juce::Component*>{&b}));

    // After detachAll, updateAll still calls update, but with an empty list.
    controller.detachAll();
    controller.updateAll();
    EXPECT_TRUE (controller.updates.back().empty());
}

TEST (ComponentViewControllerBase, PropertyChangesFromAnyThreadUpdateOnTheMessageThread)
{
    juce::ValueTree ui ("UI");
    ui.setProperty ("loudnessScaleWideMode", false, nullptr);
    juce::CachedValue<bool> wide (ui, "loudnessScaleWideMode", nullptr);

    FakeController controller;
    PlainView view;
    controller.attach (view);
    controller.watchProperty (wide);
    controller.watchProperty (ui, "relativePositionOfReferenceValueInBargraph");
    // getPropertyValue returns the given default for a property not yet in the tree, and the
    // tree's value otherwise.
    EXPECT_EQ (controller.getPropertyValue ("relativePositionOfReferenceValueInBargraph", 0.7),
               juce::var (0.7));
    EXPECT_EQ (controller.getPropertyValue ("loudnessScaleWideMode", true), juce::var (false));
    testgui::pumpFor (20);
    EXPECT_EQ (controller.updates.size(), 1u); // watching alone delivers nothing

    // The change is delivered asynchronously, so the message loop is pumped until the second
    // update arrives.
    ui.setProperty ("loudnessScaleWideMode", true, nullptr);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return controller.updates.size() == 2; }));
    EXPECT_EQ (controller.names.back(), "loudnessScaleWideMode");
    EXPECT_EQ (controller.updates.back(), (std::vector<juce::Component*>{&view}));

    // A write from a plain thread must still reach update on the message thread, which the loop
    // below checks for every recorded call.
    std::thread writer ([&] { ui.setProperty ("relativePositionOfReferenceValueInBargraph", 0.5, nullptr); });
    writer.join();
    ASSERT_TRUE (testgui::pumpUntil ([&] { return controller.updates.size() == 3; }));
    EXPECT_EQ (controller.names.back(), "relativePositionOfReferenceValueInBargraph");
    for (bool onMessageThread : controller.onMessageThread)
        EXPECT_TRUE (onMessageThread);
}
