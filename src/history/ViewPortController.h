#pragma once

#include "engine/RealtimeParameters.h"
#include "engine/ValueTreePropertyListener.h"
#include "history/AnimationContextRel.h"
#include "history/LayeredTimeLineView.h"
#include "toolkit/NestedTimer.h"
#include "views/RealtimeParameterChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class PeerInterface;

// Drives the overview strip: it always shows the whole base range of the animation context and,
// as a box, the part the main view shows. Dragging the box moves through the history (or zooms,
// vertically), a click centres it, Alt+double-click resumes following, Ctrl+double-click fits,
// and the time-window combo box picks a fixed length. Everything goes into the shared context.
class ViewPortController : public juce::MouseListener, private juce::ComboBox::Listener
{
public:
    static constexpr std::array<double, 8> historyTimeScales{1.0, 5.0, 10.0, 20.0, 30.0, 60.0, 300.0, 3600.0};
    static constexpr int fullItemId = 9;
    static constexpr int timerPeriodMs = 30;
    static constexpr int minimumBoxPixels = 18;

    ViewPortController (LayeredTimeLineView& overview, PeerInterface& editor);
    ViewPortController (LayeredTimeLineView& overview, juce::ValueTree uiTree, Audio::RealtimeParameters& values);
    ~ViewPortController() override;

    // The editor's "TimeWindowCombo"; anything but a combo box is only remembered.
    void setTimeScaleComboBox (juce::Component* comboBox);

    void update();
    void fillTimeScaleComboBox();
    void setTimeWindow (double seconds, bool anchorAtEnd);
    void showFullRange();
    void fitViewport();

    // The arithmetic of the actions, on a context.
    static AnimationContextRel withTimeWindow (AnimationContextRel context, double seconds, bool anchorAtEnd);
    // The shown range centred on a proportion of the base range, cut at its edges.
    static AnimationContextRel centredOn (AnimationContextRel context, float proportion);
    static AnimationContextRel fitted (AnimationContextRel context);
    // "5s", "1m 12s": the combo box's text for a length.
    static juce::String lengthText (double seconds);
    // The poll rate of the host time and the measured range: the block rate, at most 100 Hz, and
    // 50 Hz before the processor was first prepared.
    static unsigned timePollRateHz (int blocksPerSecond);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    const MouseDragState& getDragState() const noexcept { return drag; }
    bool isDirty() const noexcept { return dirty; }

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void measurementStateChanged();
    juce::ComboBox* getComboBox() const;
    juce::int64 samplesPerPixel();
    void store (const AnimationContextRel& context);

    LayeredTimeLineView& overview;
    juce::Component::SafePointer<juce::Component> overviewComponent;
    juce::CachedValue<AnimationContextRel> animationContext;
    juce::CachedValue<bool> historyAutoScroll;
    juce::CachedValue<bool> showRelativeTime;
    juce::CachedValue<bool> fitViewportSignal;
    Audio::RealtimeParameters& parameters;
    MouseDragState drag;
    RealtimeParameterChangeListener<Audio::Time> timeListener;
    RealtimeParameterChangeListener<Audio::TimeRange> rangeListener;
    RealtimeParameterChangeListener<Audio::RealtimeParameters::MeasurementState> stateListener;
    ValueTreePropertyListener propertyListener;
    NestedTimer animationTimer;
    juce::WeakReference<juce::Component> comboBox;
    // The items' actions by id, for the user's choices.
    std::vector<std::function<void()>> itemActions;
    bool dirty = false;

    JUCE_DECLARE_NON_COPYABLE (ViewPortController)
};
