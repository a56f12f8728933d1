/*
 * Tests that PeerInterface::find walks up from a component through its parents to the first one
 * that implements PeerInterface. FakePeer is such a component: it keeps a tree and records the
 * number passed to showMessage, and its other accessors return null or throw. The test calls only
 * showMessage.
 */
#include "views/PeerInterface.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
struct FakePeer : juce::Component, PeerInterface
{
    Audio::PluginProcessor& getProcessor() override { throw std::logic_error ("no processor here"); }
    juce::ValueTree getUiTree() override { return tree; }
    ComponentViewControllerBase* getViewController (const juce::String&) override { return nullptr; }
    NumericViewComplianceController* getComplianceController() override { return nullptr; }
    ViewPlacementManager* getPlacementManager() override { return nullptr; }
    vantor::OverlayPlacer& getOverlayPlacer() override { throw std::logic_error ("no overlays here"); }
    vantor::Layout::LayoutRoot& getLayoutRoot() override { throw std::logic_error ("no layout here"); }
    void showMessage (int number) override { shown = number; }
    juce::ValueTree tree{"UI"};
    int shown = 0;
};
} // namespace

TEST (PeerInterface, IsFoundAmongAComponentsParents)
{
    FakePeer peer;
    juce::Component middle, leaf, stray;
    peer.addChildComponent (middle);
    middle.addChildComponent (leaf);
    struct Row
    {
        juce::Component* from;
        PeerInterface* expected;
    };
    // The peer is found from itself and from any descendant. A component with no peer above it,
    // and a null pointer, both give nullptr.
    const Row rows[] = {
        {&leaf, &peer}, {&middle, &peer}, {&peer, &peer}, {&stray, nullptr}, {nullptr, nullptr}};
    for (const auto& r : rows)
        EXPECT_EQ (PeerInterface::find (r.from), r.expected);
    // The found pointer is the peer itself, so the message reaches its recorder.
    PeerInterface::find (&leaf)->showMessage (7);
    EXPECT_EQ (peer.shown, 7);
}
