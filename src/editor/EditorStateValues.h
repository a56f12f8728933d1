#pragma once

#include "history/AnimationContextRel.h"
#include "views/ColoredScaleDescription.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Processing
{
class Profile;
}

// The window's settings, each cached from the window's "UI" state tree. Unbound members hold
// their type's default.
struct EditorStateValues
{
    juce::CachedValue<bool> showSetup;
    juce::CachedValue<bool> showReportMenu;
    juce::CachedValue<bool> showTruePeakView;
    juce::CachedValue<bool> showHistoryView;
    juce::CachedValue<bool> loudnessScaleFullScale;
    juce::CachedValue<bool> loudnessScaleWideMode;
    juce::CachedValue<bool> showRelativeTime;
    juce::CachedValue<bool> showHistoryLayerIntegratedLoudness;
    juce::CachedValue<bool> showHistoryLayerMomentaryLoudness;
    juce::CachedValue<bool> showHistoryLayerShortTermLoudness;
    juce::CachedValue<bool> showHistoryLayerLoudnessVariance;
    juce::CachedValue<bool> showHistoryLayerTruePeak;
    juce::CachedValue<bool> historyAutoScroll;
    juce::CachedValue<bool> showHistoryLegend;
    juce::CachedValue<bool> showOverviewLayerMomentaryLoudness;
    juce::CachedValue<bool> showOverviewLayerShortTermLoudness;
    juce::CachedValue<AnimationContextRel> animationContext;
    juce::CachedValue<ColoredScaleDescription> barMeterTruePeakColorDescription;
    juce::CachedValue<ColoredScaleDescription> barMeterLoudnessColorDescription;
    juce::CachedValue<float> relativePositionOfReferenceValueInBargraph;
};

// What the window does when one of its settings changes; empty functions do nothing. Each runs
// on the message thread after the cached value has followed the tree.
struct EditorStateReactions
{
    std::function<void()> showSetupChanged;
    std::function<void()> showReportMenuChanged;
    std::function<void()> showTruePeakViewChanged;
    std::function<void()> showHistoryViewChanged;
};

// Refers every value to its key of the tree, writes the default of every missing key (the colour
// descriptions' defaults come from the profile) and ties the reactions' listeners to the editor.
// Throws the profile's lookup error when the profile lacks a value the colour zones need.
void bindEditorStateValues (EditorStateValues& values, juce::Component& editor, juce::ValueTree uiTree,
                            const Processing::Profile& profile, const EditorStateReactions& reactions);

// One setting: refer, write the default when the key is missing, and tie a listener running the
// callback (when there is one) to the editor.
template <typename T>
void bindSetting (juce::Component& editor, juce::CachedValue<T>& value, juce::ValueTree tree,
                  const juce::Identifier& key, const T& defaultValue, std::function<void()> callback);
