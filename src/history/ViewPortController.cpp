/*
 * Keeps the overview time line, its play-head and sub-region layers and an optional time-scale
 * combo box in step with an animation context stored in the UI tree. Realtime parameter changes
 * and edits of that property only set dirty; a timer then runs update at most once per tick,
 * pushing base range, visible range and play position into the view. Mouse gestures, combo box
 * choices and the fit signal compute a new context with the static helpers withTimeWindow,
 * centredOn and fitted and write it back with store, which marks the view dirty again through the
 * property listener.
 */
#include "history/ViewPortController.h"

#include "engine/StateKeys.h"
#include "history/GridLayer.h"
#include "history/TimePositionLayer.h"
#include "history/ViewPortLayer.h"
#include "processor/PluginProcessor.h"
#include "views/PeerInterface.h"

#include <cmath>

using Audio::Time;
using Audio::TimeRange;

namespace
{
namespace Window = StateKeys::Window;

constexpr unsigned statePollRateHz = 30;
constexpr unsigned pollRateBeforePrepareHz = 50;
const juce::Identifier playHeadPosition ("playHeadPosition");
const juce::Identifier subRegion ("subRegion");

// Division by two rounding towards minus infinity, as an arithmetic shift does.
juce::int64 halfFloor (juce::int64 x)
{
    // Plain division truncates towards zero: for -3 this gives -2 where -3 / 2 gives -1; for 3
    // both give 1.
    return x >= 0 ? x / 2 : -((-x + 1) / 2);
}

// Moves a range into another one: first back from the end, then forward from the start.
TimeRange movedInto (TimeRange range, const TimeRange& bounds)
{
    // Example with bounds 0 to 100: a range from 90 to 130 becomes 60 to 100. A range longer than
    // the bounds ends up aligned to their start, since that move comes last.
    if (range.getEnd() > bounds.getEnd())
        range.moveEndTo (bounds.getEnd());
    if (range.getStart() < bounds.getStart())
        range.moveStartTo (bounds.getStart());
    return range;
}
} // namespace

ViewPortController::ViewPortController (LayeredTimeLineView& view, PeerInterface& editor)
    : ViewPortController (view, editor.getUiTree(), editor.getProcessor().getRealtimeParameters())
{
}

ViewPortController::ViewPortController (LayeredTimeLineView& view, juce::ValueTree uiTree,
                                        Audio::RealtimeParameters& values)
    : overview (view), overviewComponent (&view), parameters (values), animationTimer (
                                                                           [this]
                                                                           {
                                                                               // Any number of notifications within one tick lead
                                                                               // to a single update.
                                                                               if (!dirty)
                                                                                   return;
                                                                               dirty = false;
                                                                               update();
                                                                           })
{
    animationContext.referTo (uiTree, Window::animationContext(), nullptr, AnimationContextRel());
    historyAutoScroll.referTo (uiTree, Window::historyAutoScroll(), nullptr, false);
    showRelativeTime.referTo (uiTree, Window::showRelativeTime(), nullptr, false);
    fitViewportSignal.referTo (uiTree, Window::fitViewportSignal(), nullptr, false);

    animationTimer.startTimer (timerPeriodMs);
    const auto timeRate = timePollRateHz (values.blocksPerSecond.get());
    timeListener.addParameter (
        values.hostTime, [this] (const auto&) { dirty = true; }, true, timeRate);
    rangeListener.addParameter (
        values.measuredTimeRange, [this] (const auto&) { dirty = true; }, true, timeRate);
    stateListener.addParameter (
        values.measurementState, [this] (const auto&) { measurementStateChanged(); }, true, statePollRateHz);
    // Every store writes this property, so each new context reaches the view on the next tick; any
    // change of the fit signal, in either direction, refits.
    propertyListener.addProperty ({uiTree, Window::animationContext()}, [this] { dirty = true; }, false);
    propertyListener.addProperty ({uiTree, Window::fitViewportSignal()}, [this] { fitViewport(); }, false);

    // Listening to nested children lets clicks on layers arrive too; the handlers filter them with
    // isEventFromViewOrLayers.
    overview.addMouseListener (this, true);
}

ViewPortController::~ViewPortController()
{
    if (overviewComponent != nullptr)
        overviewComponent->removeMouseListener (this);
    // Timer and listeners stop before the members go, so none of their callbacks runs into a
    // half-destroyed controller.
    animationTimer.stopTimer();
    timeListener.stop();
    rangeListener.stop();
    stateListener.stop();
    propertyListener.removeAllProperties();
    if (auto* box = getComboBox())
        box->removeListener (this);
    comboBox = nullptr;
}

unsigned ViewPortController::timePollRateHz (int blocksPerSecond)
{
    // Example: 0 blocks per second, before the processor is prepared, gives 50 Hz; otherwise the
    // block rate, capped at the listener's maximum rate.
    if (blocksPerSecond <= 0)
        return pollRateBeforePrepareHz;
    return (unsigned)juce::jmin (blocksPerSecond, (int)RealtimeParameterChangeListener<Audio::Time>::maximumRateHz);
}

juce::ComboBox* ViewPortController::getComboBox() const
{
    return dynamic_cast<juce::ComboBox*> (comboBox.get());
}

void ViewPortController::setTimeScaleComboBox (juce::Component* component)
{
    if (auto* old = getComboBox())
        old->removeListener (this);
    // A component that is not a ComboBox is kept but gets no listener and no items.
    comboBox = component;
    if (auto* box = getComboBox())
    {
        box->setEditableText (false);
        box->addListener (this);
        fillTimeScaleComboBox();
        update();
    }
}

void ViewPortController::measurementStateChanged()
{
    // Refilled so that the Full item is enabled only while not measuring.
    fillTimeScaleComboBox();
    if (overviewComponent == nullptr)
        return;
    // setMeasuring runs the view's update when the flag changes.
    overview.setMeasuring (parameters.measurementState.get() == Audio::RealtimeParameters::measuring);
}

juce::String ViewPortController::lengthText (double seconds)
{
    return formatTimeText (seconds, {0, 2, -1.0f});
}

void ViewPortController::fillTimeScaleComboBox()
{
    auto* box = getComboBox();
    if (box == nullptr)
        return;
    // Filled and labelled without notifications: only the user's choices run an item's action.
    box->clear (juce::dontSendNotification);
    // Slot 0 stays empty so that item ids, which start at 1, index itemActions directly; Full gets
    // the id after the last time scale.
    itemActions.assign (1, {});
    int id = 1;
    for (const double seconds : historyTimeScales)
    {
        box->addItem (lengthText (seconds), id++);
        itemActions.push_back ([this, seconds] { setTimeWindow (seconds, showRelativeTime.get()); });
    }
    box->addItem ("Full", id);
    box->setItemEnabled (id, parameters.measurementState.get() != Audio::RealtimeParameters::measuring);
    itemActions.push_back ([this] { showFullRange(); });
    // The text of the shown length stays.
    dirty = true;
}

void ViewPortController::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr || box != getComboBox())
        return;
    const int id = box->getSelectedId();
    // getSelectedId is 0 when the shown text matches no item, as for a length set by update that
    // is not in the list.
    if (id < 1 || id >= (int)itemActions.size() || !itemActions[(std::size_t)id])
        return;
    // Re-read because the time-scale actions pass it as anchorAtEnd: with relative time on, the
    // new window is anchored at the end of the full range.
    showRelativeTime.forceUpdateOfCachedValue();
    itemActions[(std::size_t)id]();
}

void ViewPortController::update()
{
    if (overviewComponent == nullptr)
        return;
    // Re-read from the tree so the latest stored context is used.
    animationContext.forceUpdateOfCachedValue();
    const auto context = animationContext.get();
    const auto& base = context.baseRange;
    // A base range with a sample rate below 1 leaves the view as it is; the length text below
    // divides by that rate.
    if (base.getStart().sampleRate < 1.0 || base.getEnd().sampleRate < 1.0)
        return;
    const auto visible = context.getVisibleRange();

    if (auto* head = overview.findLayer (playHeadPosition))
        head->setValue (&TimePositionLayer::ViewableIDs::verticalTimePosition,
                        juce::VariantConverter<Time>::toVar (context.position));
    if (auto* box = overview.findLayer (subRegion))
    {
        box->setValue (&ViewPortLayer::ViewableIDs::subRegionTimeRange, TimeRange::toVar (visible));
        box->setValue (&ViewPortLayer::ViewableIDs::minViewportExtendInPixel, minimumBoxPixels);
    }
    // The overview spans the base range; the sub-region box marks the visible part of it.
    overview.setValue (&LayeredTimeLineView::ViewableIDs::timeRange, TimeRange::toVar (base));

    if (auto* combo = getComboBox())
    {
        // Example: 480000 samples at 48000 Hz give the text for 10 s.
        const auto text = lengthText ((double)visible.getLength().samples / visible.getEnd().sampleRate);
        if (text != combo->getText())
            combo->setText (text, juce::dontSendNotification);
    }
}

void ViewPortController::store (const AnimationContextRel& context)
{
    // Writing the cached value updates the tree, whose listener sets dirty; the view changes only
    // on the next timer tick.
    animationContext = context;
}

AnimationContextRel ViewPortController::withTimeWindow (AnimationContextRel context, double seconds,
                                                        bool anchorAtEnd)
{
    if (!context.baseRange.isValid() || !context.fullRange.isValid())
        return context;
    const auto visible = context.getVisibleRange();
    const auto s = visible.getStart().samples;
    const auto e = visible.getEnd().samples;
    const double rate = visible.getStart().sampleRate;
    // Half the change in length, rounded down; the odd part of the old length goes to the end so
    // the new length is exact. Example at 10 Hz, visible 0 to 101, 15 s: h is 24, the new range
    // -24 to 126, 150 samples.
    const auto h = halfFloor ((juce::int64)(rate * seconds) - (e - s));
    auto newEnd = e + (e - s) % 2 + h;
    auto newStart = s - h;
    if (newEnd < newStart)
        std::swap (newStart, newEnd);
    const auto n = newEnd - newStart;

    const auto& full = context.fullRange;
    const auto& fs = full.getStart();
    const auto& fe = full.getEnd();
    const TimeRange candidate = anchorAtEnd ? TimeRange (fe.withSamples (fe.samples - n), fe)
                                            : TimeRange (fs, fs.withSamples (fs.samples + n));
    // A window shorter than the full range makes the full range the base; a longer one becomes the
    // base itself. With full 0 to 1000 and n of 150 the base is 0 to 1000, and -24 to 126 is moved
    // to 0 to 150.
    const auto base = candidate.isShorterThan (full) ? full : candidate;
    if (base.isEmpty())
        return context;
    const auto shown = movedInto (TimeRange (Time (newStart, rate), Time (newEnd, rate)), base);
    context.baseRange = base;
    context.setVisibleRange (shown);
    return context;
}

AnimationContextRel ViewPortController::centredOn (AnimationContextRel context, float proportion)
{
    const auto& base = context.baseRange;
    if (!base.isValid() || base.isEmpty())
        return context;
    const auto visible = context.getVisibleRange();
    const auto c =
        base.getStart().samples + (juce::int64)((float)base.getLength().samples * proportion);
    const auto h = halfFloor (visible.getLength().samples);
    auto end = juce::jmin (c + h, base.getEnd().samples);
    auto start = juce::jmax (c - h, base.getStart().samples);
    if (end < start)
        std::swap (start, end);
    context.setVisibleRange (TimeRange (base.getStart().withSamples (start), base.getEnd().withSamples (end)));
    return context;
}

AnimationContextRel ViewPortController::fitted (AnimationContextRel context)
{
    // Only a valid full range shorter than the base replaces it; the visible part always becomes
    // the whole base.
    if (context.fullRange.isValid() && !context.fullRange.isEmpty() &&
        context.fullRange.isShorterThan (context.baseRange))
        context.baseRange = context.fullRange;
    context.relativeStart = 0.0;
    context.relativeEnd = 1.0;
    return context;
}

void ViewPortController::setTimeWindow (double seconds, bool anchorAtEnd)
{
    animationContext.forceUpdateOfCachedValue();
    store (withTimeWindow (animationContext.get(), seconds, anchorAtEnd));
}

void ViewPortController::showFullRange()
{
    animationContext.forceUpdateOfCachedValue();
    auto context = animationContext.get();
    // Unlike fitted, the full range replaces the base whatever its length, but an invalid or empty
    // one changes nothing.
    if (!context.fullRange.isValid() || context.fullRange.isEmpty())
        return;
    context.baseRange = context.fullRange;
    context.relativeStart = 0.0;
    context.relativeEnd = 1.0;
    store (context);
}

void ViewPortController::fitViewport()
{
    animationContext.forceUpdateOfCachedValue();
    store (fitted (animationContext.get()));
}

juce::int64 ViewPortController::samplesPerPixel()
{
    const int width = overview.getWidth();
    // Example: 480000 samples over 960 pixels give 500. The cached context is read as it is; both
    // callers force an update first.
    if (width <= 0)
        return 0;
    return std::llround ((double)animationContext.get().baseRange.getLength().samples * (1.0 / (double)width));
}

void ViewPortController::mouseMove (const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
        drag.update (e);
}

void ViewPortController::mouseDown (const juce::MouseEvent& e)
{
    if (!overview.isEventFromViewOrLayers (e))
        return;
    drag.press (e);
}

void ViewPortController::mouseDrag (const juce::MouseEvent& e)
{
    if (!overview.isEventFromViewOrLayers (e) || e.mods.isRightButtonDown())
        return;
    drag.dragTo (e);
    if (drag.mode == MouseDragState::dragging)
    {
        animationContext.forceUpdateOfCachedValue();
        showRelativeTime.forceUpdateOfCachedValue();
        auto context = animationContext.get();
        // The box follows the pointer.
        context.applyGesture ({drag, samplesPerPixel(), false, true, false, false, showRelativeTime.get()});
        // A horizontal drag turns automatic scrolling off, so the view stays where the drag left
        // it.
        if (drag.axis == MouseDragState::horizontal)
            historyAutoScroll = false;
        store (context);
    }
    drag.showCursor (e);
}

void ViewPortController::mouseUp (const juce::MouseEvent& e)
{
    if (!overview.isEventFromViewOrLayers (e) || e.eventComponent == nullptr)
        return;
    drag.update (e);
    // A click without drag, Ctrl or right button centres the view on it: e.x over the clicked
    // component's width is the proportion given to centredOn.
    if (drag.mode == MouseDragState::idle && !e.mods.isCtrlDown() && !e.mods.isRightButtonDown())
    {
        const int width = e.eventComponent->getWidth();
        if (width > 0)
        {
            animationContext.forceUpdateOfCachedValue();
            store (centredOn (animationContext.get(), (float)e.x / (float)width));
        }
    }
    else if (drag.mode == MouseDragState::dragging)
    {
        animationContext.forceUpdateOfCachedValue();
        showRelativeTime.forceUpdateOfCachedValue();
        auto context = animationContext.get();
        context.applyGesture ({drag, samplesPerPixel(), true, true, false, true, showRelativeTime.get()});
        store (context);
    }
    drag.reset();
    drag.showCursor (e);
}

void ViewPortController::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!overview.isEventFromViewOrLayers (e))
        return;
    // Alt turns automatic scrolling back on, Ctrl fits the viewport; either way the drag state
    // ends idle.
    if (e.mods.isAltDown())
        historyAutoScroll = true;
    else if (e.mods.isCtrlDown())
        fitViewport();
    drag.mode = MouseDragState::idle;
}

void ViewPortController::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    // The overview's wheel leaves the shown range as it is.
}
