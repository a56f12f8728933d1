/*
 * Binds each field of EditorStateValues to a property of the window state tree through
 * juce::CachedValue. When a property is missing, its default is written into the tree. Settings
 * with a reaction also get a ValueTreePropertyListener owned by the editor component, so the
 * reaction runs only while the editor lives. The bar meters' colour defaults come from the profile
 * passed in.
 */
#include "editor/EditorStateValues.h"

#include "editor/DefaultColorDescriptions.h"
#include "engine/StateKeys.h"
#include "engine/ValueTreePropertyListener.h"
#include "toolkit/ComponentOwnedObjectDeleteHelper.h"

template <typename T>
void bindSetting (juce::Component& editor, juce::CachedValue<T>& value, juce::ValueTree tree,
                  const juce::Identifier& key, const T& defaultValue, std::function<void()> callback)
{
    // referTo on its own only returns the default on reads while the property is absent; it stores
    // nothing.
    value.referTo (tree, key, nullptr, defaultValue);
    // Writing the default makes the property exist, so every reader of the tree sees the same
    // value. The write happens before the listener is attached, so it does not trigger the
    // reaction.
    if (!tree.hasProperty (key))
        value = defaultValue;

    // Without a callback, no listener is created.
    if (callback)
        vantor::ComponentOwnedObjectDeleteHelper<ValueTreePropertyListener>::create (
            editor,
            std::make_unique<ValueTreePropertyListener> (ValueTreeProperty{tree, key}, std::move (callback)),
            false);
}

// The template is defined in this file, so each value type bound with it needs an explicit
// instantiation here.
template void bindSetting<bool> (juce::Component&, juce::CachedValue<bool>&, juce::ValueTree,
                                 const juce::Identifier&, const bool&, std::function<void()>);
template void bindSetting<float> (juce::Component&, juce::CachedValue<float>&, juce::ValueTree,
                                  const juce::Identifier&, const float&, std::function<void()>);
template void bindSetting<ColoredScaleDescription> (juce::Component&,
                                                    juce::CachedValue<ColoredScaleDescription>&,
                                                    juce::ValueTree, const juce::Identifier&,
                                                    const ColoredScaleDescription&, std::function<void()>);
template void bindSetting<AnimationContextRel> (juce::Component&, juce::CachedValue<AnimationContextRel>&,
                                                juce::ValueTree, const juce::Identifier&,
                                                const AnimationContextRel&, std::function<void()>);

void bindEditorStateValues (EditorStateValues& v, juce::Component& editor, juce::ValueTree ui,
                            const Processing::Profile& profile, const EditorStateReactions& reactions)
{
    namespace W = StateKeys::Window;
    namespace D = StateKeys::Window::Defaults;

    // A reaction first re-reads its flag, so it never acts on a value the tree no longer holds.
    const auto refreshing = [] (juce::CachedValue<bool>& flag, const std::function<void()>& reaction)
    {
        // The flag is captured by reference, so v must outlive the editor-owned listener. An empty
        // reaction gives an empty callback, and then no listener is made.
        return reaction ? std::function<void()> (
                              [&flag, reaction]
                              {
                                  flag.forceUpdateOfCachedValue();
                                  reaction();
                              })
                        : std::function<void()>();
    };
    const auto boolSetting = [&] (juce::CachedValue<bool>& value, const juce::Identifier& key,
                                  bool defaultValue, std::function<void()> callback = {})
    { bindSetting (editor, value, ui, key, defaultValue, std::move (callback)); };

    // A description already stored in the tree overrides the profile's default, which is written
    // only when the property is missing.
    bindSetting (editor, v.barMeterTruePeakColorDescription, ui, W::barMeterTruePeakColorDescription(),
                 createDefaultTruePeakColorDescription (profile), {});
    bindSetting (editor, v.barMeterLoudnessColorDescription, ui, W::barMeterLoudnessColorDescription(),
                 createDefaultLoudnessColorDescription (profile), {});

    boolSetting (v.showSetup, W::showSetup(), D::showSetup,
                 refreshing (v.showSetup, reactions.showSetupChanged));
    boolSetting (v.showReportMenu, W::showReportMenu(), D::showReportMenu,
                 refreshing (v.showReportMenu, reactions.showReportMenuChanged));
    // Settings without a callback are only cached; any listener that acts on them attaches
    // elsewhere.
    boolSetting (v.loudnessScaleFullScale, W::loudnessScaleFullScale(), D::loudnessScaleFullScale);
    boolSetting (v.loudnessScaleWideMode, W::loudnessScaleWideMode(), D::loudnessScaleWideMode);
    // These reactions run without refreshing the cached flag first, unlike the setup and
    // report-menu ones.
    boolSetting (v.showTruePeakView, W::showTruePeakView(), D::showTruePeakView,
                 reactions.showTruePeakViewChanged);
    boolSetting (v.showHistoryView, W::showHistoryView(), D::showHistoryView,
                 reactions.showHistoryViewChanged);
    boolSetting (v.showHistoryLayerIntegratedLoudness, W::showHistoryLayerIntegratedLoudness(),
                 D::showHistoryLayerIntegratedLoudness);
    boolSetting (v.showHistoryLayerMomentaryLoudness, W::showHistoryLayerMomentaryLoudness(),
                 D::showHistoryLayerMomentaryLoudness);
    boolSetting (v.showHistoryLayerShortTermLoudness, W::showHistoryLayerShortTermLoudness(),
                 D::showHistoryLayerShortTermLoudness);
    boolSetting (v.showHistoryLayerLoudnessVariance, W::showHistoryLayerLoudnessVariance(),
                 D::showHistoryLayerLoudnessVariance);
    boolSetting (v.showHistoryLayerTruePeak, W::showHistoryLayerTruePeak(), D::showHistoryLayerTruePeak);
    boolSetting (v.historyAutoScroll, W::historyAutoScroll(), D::historyAutoScroll);
    // A float setting: the reference value's relative position in the bar graph.
    bindSetting (editor, v.relativePositionOfReferenceValueInBargraph, ui,
                 W::relativePositionOfReferenceValueInBargraph(),
                 D::relativePositionOfReferenceValueInBargraph, {});
    boolSetting (v.showHistoryLegend, W::showHistoryLegend(), D::showHistoryLegend);
    boolSetting (v.showOverviewLayerMomentaryLoudness, W::showOverviewLayerMomentaryLoudness(),
                 D::showOverviewLayerMomentaryLoudness);
    boolSetting (v.showOverviewLayerShortTermLoudness, W::showOverviewLayerShortTermLoudness(),
                 D::showOverviewLayerShortTermLoudness);
    boolSetting (v.showRelativeTime, W::showRelativeTime(), D::showRelativeTime);
    // The default is a default-made AnimationContextRel rather than a value from the window
    // defaults.
    bindSetting (editor, v.animationContext, ui, W::animationContext(), AnimationContextRel(), {});
}
