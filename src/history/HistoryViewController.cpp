/*
 * Keeps the history view in step with an animation context stored in the UI tree. Mouse handlers
 * read the context, apply a gesture or a computed zoom, and write it back; update() pushes the
 * stored context and settings into the view and its named layers. Three realtime parameters polled
 * at 30 Hz and two tree properties only schedule an asynchronous update, so bursts of changes
 * collapse into one update() on the message thread. The engine's time-base setting is handled
 * apart, rewriting the relative-time and follow settings. Cached values are force-updated before
 * each read so they reflect writes made elsewhere.
 */
#include "history/HistoryViewController.h"

#include "engine/StateKeys.h"
#include "history/GridLayer.h"
#include "history/InspectionLayer.h"
#include "history/TimePositionLayer.h"

#include <cmath>

using Audio::Time;
using Audio::TimeRange;

namespace
{
namespace Window = StateKeys::Window;

constexpr unsigned pollRateHz = 30;
const juce::Identifier inspectionLayer ("inspection");
const juce::Identifier gridHidingTimeLabels ("gridHidingTimeLabels");
const juce::Identifier gridTimeLabelsOnly ("gridTimeLabelsOnly");
const juce::Identifier playHeadPosition ("playHeadPosition");
constexpr float doubleClickZoomStep = 0.2f;
constexpr float doubleClickMinimumPixels = 18.0f;
} // namespace

HistoryViewController::HistoryViewController (LayeredTimeLineView& viewToControl, juce::ValueTree uiTree,
                                              juce::ValueTree engineTree, Audio::RealtimeParameters& values)
    : view (viewToControl), viewComponent (&viewToControl), parameters (values)
{
    // Missing properties read as a default context and false; the time-base string has no default.
    animationContext.referTo (uiTree, Window::animationContext(), nullptr, AnimationContextRel());
    historyAutoScroll.referTo (uiTree, Window::historyAutoScroll(), nullptr, false);
    showHistoryLegend.referTo (uiTree, Window::showHistoryLegend(), nullptr, false);
    showRelativeTime.referTo (uiTree, Window::showRelativeTime(), nullptr, false);
    timelineGenerationType.referTo (engineTree, StateKeys::Engine::timelineGenerationType(), nullptr);

    // Every listener only schedules an asynchronous update, so many changes in one message-loop
    // pass lead to a single update().
    const auto trigger = [this] { updater.triggerAsyncUpdate(); };
    stateListener.addParameter (
        values.measurementState, [trigger] (const auto&) { trigger(); }, true, pollRateHz);
    timeListener.addParameter (
        values.hostTime, [trigger] (const auto&) { trigger(); }, true, pollRateHz);
    rangeListener.addParameter (
        values.measuredTimeRange, [trigger] (const auto&) { trigger(); }, true, pollRateHz);
    propertyListener.addProperty ({uiTree, Window::animationContext()}, trigger, false);
    propertyListener.addProperty ({uiTree, Window::showRelativeTime()}, trigger, false);
    propertyListener.addProperty (
        {engineTree, StateKeys::Engine::timelineGenerationType()}, [this] { timeBaseChanged(); }, false);
    // Applied once here so the settings match the stored time base; later changes arrive through
    // the property listener.
    timeBaseChanged();

    // Nested children report too, so drags on any layer steer the context; each handler but the
    // wheel filters with isEventFromViewOrLayers.
    view.addMouseListener (this, true);
}

HistoryViewController::~HistoryViewController()
{
    // The view may be gone already; the safe pointer skips the removal then.
    if (viewComponent != nullptr)
        viewComponent->removeMouseListener (this);
    // Listeners stop before the pending update is cancelled, so none can schedule a new one
    // afterwards.
    stateListener.stop();
    timeListener.stop();
    rangeListener.stop();
    propertyListener.removeAllProperties();
    updater.cancelPendingUpdate();
}

// The processed-sample-counter time base turns on relative time and following; host time turns
// relative time off and leaves following as it is; any other value changes nothing.
void HistoryViewController::timeBaseChanged()
{
    timelineGenerationType.forceUpdateOfCachedValue();
    const auto source = timelineGenerationType.get();
    if (source == StateKeys::TimeBases::processedSampleCounter().toString())
    {
        showRelativeTime = true;
        historyAutoScroll = true;
    }
    else if (source == StateKeys::TimeBases::hostTime().toString())
    {
        showRelativeTime = false;
    }
}

// Visible samples per view pixel, rounded; e.g. 480000 visible samples over 600 pixels give 800. A
// view without width yields 0.
juce::int64 HistoryViewController::samplesPerPixel()
{
    const auto visible = animationContext.get().getVisibleRange();
    const int width = view.getWidth();
    if (width <= 0)
        return 0;
    return std::llround ((double)visible.getLength().samples * (1.0 / (double)width));
}

GestureParameters HistoryViewController::gesture (bool snap)
{
    showRelativeTime.forceUpdateOfCachedValue();
    return {drag, samplesPerPixel(), true, true, zoomLimitedToFullRange, snap, showRelativeTime.get()};
}

void HistoryViewController::mouseDown (const juce::MouseEvent& e)
{
    if (!view.isEventFromViewOrLayers (e))
        return;
    drag.press (e);
}

void HistoryViewController::mouseDrag (const juce::MouseEvent& e)
{
    if (!view.isEventFromViewOrLayers (e) || e.mods.isRightButtonDown())
        return;
    // When dragTo reports true, the inspection layer's visibility is remembered so mouseUp can
    // restore it after the drag hides it.
    if (drag.dragTo (e))
        inspectionWasVisible = view.isLayerVisible (inspectionLayer.toString());

    if (drag.mode == MouseDragState::dragging)
    {
        // The gesture is applied to a fresh copy of the context, which is then written back whole.
        animationContext.forceUpdateOfCachedValue();
        auto context = animationContext.get();
        context.applyGesture (gesture (false));
        // Panning sideways stops following the cursor; vertical drags leave it as it was.
        if (drag.axis == MouseDragState::horizontal)
            historyAutoScroll = false;
        animationContext = context;
        view.setLayerVisible (inspectionLayer.toString(), false);
    }
    drag.showCursor (e);
}

void HistoryViewController::mouseUp (const juce::MouseEvent& e)
{
    if (!view.isEventFromViewOrLayers (e))
        return;
    drag.update (e);
    // A right click opens the menu only while menus are enabled; otherwise it falls through to the
    // drag branch.
    if (e.mods.isRightButtonDown() && contextMenuEnabled)
    {
        showContextMenu (createContextMenu());
    }
    else if (drag.mode == MouseDragState::dragging)
    {
        // The movement since the last drag event is normally none: in effect a zoom's length
        // snaps to the time grid.
        animationContext.forceUpdateOfCachedValue();
        auto context = animationContext.get();
        context.applyGesture (gesture (true));
        animationContext = context;
    }
    drag.reset();
    // The remembered visibility is restored after every release, right clicks included.
    view.setLayerVisible (inspectionLayer.toString(), inspectionWasVisible);
    drag.showCursor (e);
}

void HistoryViewController::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!view.isEventFromViewOrLayers (e) || e.eventComponent == nullptr)
        return;
    drag.update (e);
    const int width = e.eventComponent->getWidth();
    if (width <= 0 || view.getWidth() <= 0)
        return;
    // Fraction of the event component's width at the pointer, which keeps the pointer's time in
    // place while zooming.
    const float f = (float)e.x / (float)width;

    animationContext.forceUpdateOfCachedValue();
    auto context = animationContext.get();
    const auto& base = context.baseRange;
    if (!base.isValid() || base.isEmpty())
        return;
    const auto visible = context.getVisibleRange();
    const auto length = visible.getLength().samples;
    // Ctrl widens the visible range by a fifth of its length, otherwise it narrows it; the change
    // splits between the ends by the pointer fraction.
    const float sign = e.mods.isCtrlDown() ? 1.0f : -1.0f;
    const float step = sign * doubleClickZoomStep * (float)length;
    // E.g. visible 0..1000, f 0.25, no Ctrl: step −200, end 850, start 50; the pointer's time
    // stays at 250.
    auto end = visible.getEnd().samples + (juce::int64)((1.0f - f) * step);
    auto start = visible.getStart().samples - (juce::int64)(step * f);
    if (end < start)
        std::swap (start, end);

    TimeRange zoomed (visible.getStart().withSamples (start), visible.getEnd().withSamples (end));
    // Zooming out never shows more than the full range.
    if (zoomed.getLength().samples > base.getLength().samples)
        zoomed = base;

    // The narrowest allowed range is 18 pixels' worth of the full range and at least one sample;
    // e.g. 480000 samples over 600 pixels allow down to 14400. Narrower results are dropped.
    const float smallest =
        juce::jmax (1.0f, doubleClickMinimumPixels * ((float)base.getLength().samples / (float)view.getWidth()));
    if (!((float)zoomed.getLength().samples > smallest))
        return;
    context.setVisibleRange (zoomed);
    animationContext = context;
}

void HistoryViewController::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Unlike the other handlers, wheel events are not filtered by origin.
    drag.mode = MouseDragState::wheel;
    drag.update (e);
    drag.setWheelDeltas (wheel.deltaX, wheel.deltaY);
    drag.axis = wheel.deltaX != 0.0f ? MouseDragState::horizontal : MouseDragState::vertical;
    // The delayed replay passes default details with zero deltas, which marks it as the snapping
    // step.
    const bool zeroEvent = wheel.deltaX == 0.0f && wheel.deltaY == 0.0f;

    animationContext.forceUpdateOfCachedValue();
    auto context = animationContext.get();
    const auto before = context.getVisibleRange();
    context.applyGesture (gesture (zeroEvent));
    // Following stops only when a horizontal wheel step actually moved the visible range.
    if (drag.axis == MouseDragState::horizontal && context.getVisibleRange() != before)
        historyAutoScroll = false;

    if (!wheel.isSmooth && !zeroEvent)
    {
        // A discrete wheel step snaps the zoomed length to the grid a moment later. The replay
        // does nothing once this controller or the event's component is gone.
        juce::WeakReference<HistoryViewController> controller (this);
        juce::Component::SafePointer<juce::Component> component (e.eventComponent);
        const auto event = e;
        juce::Timer::callAfterDelay (wheelReplayDelayMs,
                                     [controller, component, event]
                                     {
                                         if (controller == nullptr || component == nullptr ||
                                             controller->viewComponent == nullptr)
                                             return;
                                         // The replay has zero deltas, so it snaps and schedules
                                         // no further replay.
                                         controller->mouseWheelMove (event, juce::MouseWheelDetails{});
                                     });
    }
    animationContext = context;
}

juce::PopupMenu HistoryViewController::createContextMenu()
{
    showHistoryLegend.forceUpdateOfCachedValue();
    historyAutoScroll.forceUpdateOfCachedValue();
    showRelativeTime.forceUpdateOfCachedValue();

    // The menu shows asynchronously, so each action holds a weak reference and does nothing if the
    // controller is gone when it is chosen.
    juce::WeakReference<HistoryViewController> controller (this);
    juce::PopupMenu menu;
    juce::PopupMenu::Item legend (juce::String (showHistoryLegend.get() ? "Hide" : "Show") + " Legend");
    legend.itemID = 1;
    legend.action = [controller]
    {
        if (controller != nullptr)
            controller->showHistoryLegend = !controller->showHistoryLegend.get();
    };
    menu.addItem (legend);
    juce::PopupMenu::Item follow (juce::String (historyAutoScroll.get() ? "Disable" : "Enable") + " follow cursor");
    follow.itemID = 2;
    follow.action = [controller]
    {
        if (controller != nullptr)
            controller->historyAutoScroll = !controller->historyAutoScroll.get();
    };
    menu.addItem (follow);
    return menu;
}

void HistoryViewController::showContextMenu (juce::PopupMenu menu)
{
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition());
}

void HistoryViewController::update()
{
    if (viewComponent == nullptr)
        return;
    showRelativeTime.forceUpdateOfCachedValue();
    historyAutoScroll.forceUpdateOfCachedValue();
    animationContext.forceUpdateOfCachedValue();
    const auto context = animationContext.get();
    const bool relative = showRelativeTime.get();
    const auto reference = juce::VariantConverter<Time>::toVar (context.referenceTime);

    // Each found layer and finally the view are held before their values are set, and all are
    // released only after every value is set.
    std::vector<AbstractView*> held;
    const auto hold = [&held] (AbstractView& v)
    {
        v.holdUpdates();
        held.push_back (&v);
    };

    if (auto* grid = view.findLayer (gridHidingTimeLabels))
    {
        hold (*grid);
        grid->setValue (&GridLayer::ViewableIDs::referenceTime, reference);
    }
    if (auto* labels = view.findLayer (gridTimeLabelsOnly))
    {
        hold (*labels);
        labels->setValue (&GridLayer::ViewableIDs::invertGridTimeLabels, relative);
        labels->setValue (&GridLayer::ViewableIDs::placeGridLabelLeftOffLine, relative);
        labels->setValue (&GridLayer::ViewableIDs::referenceTime, reference);
    }
    if (auto* inspection = view.findLayer (inspectionLayer))
    {
        hold (*inspection);
        inspection->setValue (&InspectionLayer::ViewableIDs::referenceTime, reference);
        // The cursor sits on the inspection time only while measuring with following on.
        const bool measuring = parameters.measurementState.get() == Audio::RealtimeParameters::measuring;
        inspection->setValue (&InspectionLayer::ViewableIDs::showCursorOnInspectionTime,
                              measuring && historyAutoScroll.get());
    }
    if (auto* head = view.findLayer (playHeadPosition))
    {
        hold (*head);
        head->setValue (&TimePositionLayer::ViewableIDs::verticalTimePosition,
                        juce::VariantConverter<Time>::toVar (context.position));
    }
    hold (view);
    view.setValue (&LayeredTimeLineView::ViewableIDs::timeRange, TimeRange::toVar (context.getVisibleRange()));

    for (auto* v : held)
        v->releaseUpdates();
}
