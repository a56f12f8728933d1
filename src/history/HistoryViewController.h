#pragma once

#include "engine/RealtimeParameters.h"
#include "engine/ValueTreePropertyListener.h"
#include "history/AnimationContextRel.h"
#include "history/LayeredTimeLineView.h"
#include "views/RealtimeParameterChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Turns mouse gestures on the main history view into changes of the shared animation context
// (drags and wheel steps zoom and pan, a double-click zooms by a fifth around the pointer, a
// right-click offers the legend and following), and pushes the context into the view and its
// layers. It never scrolls the view itself: the view shows what the context describes.
class HistoryViewController : public juce::MouseListener
{
public:
    // The editor passes its "UI" tree and the engine's tree; the file meter its own tree for both.
    HistoryViewController (LayeredTimeLineView& view, juce::ValueTree uiTree, juce::ValueTree engineTree,
                           Audio::RealtimeParameters& values);
    ~HistoryViewController() override;

    void disableContextMenu() { contextMenuEnabled = false; }
    void enableFullRangeZoomLimit() { zoomLimitedToFullRange = true; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // The context, the settings and the measurement state into the view and its layers.
    void update();

    // The right-click menu as it stands now: legend and following, each with its action.
    juce::PopupMenu createContextMenu();

    const MouseDragState& getDragState() const noexcept { return drag; }
    // The wheel step replayed after a discrete wheel step, to snap the zoomed length.
    static constexpr int wheelReplayDelayMs = 200;

protected:
    // Shows the menu without waiting for it (nothing in the plug-in runs a modal loop).
    virtual void showContextMenu (juce::PopupMenu menu);

private:
    struct Updater : juce::AsyncUpdater
    {
        explicit Updater (HistoryViewController& c) : controller (c) {}
        void handleAsyncUpdate() override { controller.update(); }
        HistoryViewController& controller;
    };

    juce::int64 samplesPerPixel();
    GestureParameters gesture (bool snap);
    void timeBaseChanged();

    LayeredTimeLineView& view;
    juce::Component::SafePointer<juce::Component> viewComponent;
    juce::CachedValue<AnimationContextRel> animationContext;
    juce::CachedValue<bool> historyAutoScroll;
    juce::CachedValue<bool> showHistoryLegend;
    juce::CachedValue<bool> showRelativeTime;
    juce::CachedValue<juce::String> timelineGenerationType;
    Audio::RealtimeParameters& parameters;
    Updater updater{*this};
    MouseDragState drag;
    bool contextMenuEnabled = true;
    bool zoomLimitedToFullRange = false;
    bool inspectionWasVisible = true;
    RealtimeParameterChangeListener<Audio::RealtimeParameters::MeasurementState> stateListener;
    RealtimeParameterChangeListener<Audio::Time> timeListener;
    RealtimeParameterChangeListener<Audio::TimeRange> rangeListener;
    ValueTreePropertyListener propertyListener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HistoryViewController)
    JUCE_DECLARE_NON_COPYABLE (HistoryViewController)
};
