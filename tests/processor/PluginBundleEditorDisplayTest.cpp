#include "common/MessagePump.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

// The built VST 3 bundle's window, opened and closed the way a host does it.
namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadKestra (juce::VST3PluginFormat& format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, KESTRA_VST3_BUNDLE);
    if (found.size() != 1)
        return nullptr;
    juce::String error;
    return format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
}
} // namespace

TEST (PluginBundleEditor, OpensAndClosesRepeatedlyKeepingItsSize)
{
    juce::VST3PluginFormat format;
    auto plugin = loadKestra (format);
    ASSERT_NE (plugin, nullptr) << KESTRA_VST3_BUNDLE;
    ASSERT_TRUE (plugin->hasEditor());
    plugin->prepareToPlay (48000.0, 512);

    juce::Rectangle<int> firstSize;
    for (int round = 0; round < 10; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditor());
        ASSERT_NE (editor, nullptr) << round;
        juce::Component window;
        window.setTopLeftPosition (-3000, 80);
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addToDesktop (0);
        window.setVisible (true);
        window.addAndMakeVisible (*editor);
        testgui::pumpFor (40);
        const auto size = editor->getLocalBounds();
        EXPECT_GT (size.getWidth(), 400) << round;
        EXPECT_GT (size.getHeight(), 200) << round;
        if (round == 0)
            firstSize = size;
        else
            EXPECT_EQ (size, firstSize) << round;
        // The host makes the window taller once; the plug-in keeps that height from then on.
        if (round == 4)
        {
            firstSize = firstSize.withHeight (firstSize.getHeight() + 60);
            window.setSize (firstSize.getWidth(), firstSize.getHeight());
            editor->setSize (firstSize.getWidth(), firstSize.getHeight());
            testgui::pumpFor (40);
            EXPECT_EQ (editor->getLocalBounds(), firstSize);
        }
        window.removeChildComponent (editor.get());
        // The framework's X11 embedding posts callbacks that hold its raw pointer when the host window
        // is resized; a host deletes the editor only after they have run.
        testgui::pumpFor (20);
        ASSERT_TRUE (testgui::deliverPosted());
        editor.reset();
        window.removeFromDesktop();
        testgui::pumpFor (20);
    }
    plugin->releaseResources();
}
