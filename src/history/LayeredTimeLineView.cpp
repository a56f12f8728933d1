/*
 * Stacks layer components over one shared time range. The view owns its layers, copies its own
 * timeRange value into each layer's timeRange, sizes each layer from an optional bounds function
 * and merges the layers' pending repaint areas into one repaint of the view. A proposed range
 * counts as a change only when the pixel positions of its edges at the current width differ; while
 * the view has no width, the range waits in rangeWaitingForWidth until the next resize. Removing
 * layers first signals every layer to stop, then deletes them. Highlighting brings one layer to
 * the front, dims the others and restores the saved stacking order afterwards.
 */
#include "history/LayeredTimeLineView.h"

#include <cmath>

const juce::Identifier LayeredTimeLineView::LayerBaseView::ViewableIDs::timeRange (
    "LayeredTimeLineView::LayerBaseView::ViewableIDs::timeRange");
const juce::Identifier LayeredTimeLineView::LayerBaseView::ViewableIDs::generic ("generic");
const juce::Identifier
    LayeredTimeLineView::ViewableIDs::timeRange ("LayeredTimeLineView::ViewableIDs::timeRange");

namespace
{
const juce::Identifier viewRepaintAction ("LayeredTimeLineView");
// The repaint frequency of each visible layer's optimizer while not measuring; measuring sets it
// to 0.
constexpr float idleLayerRate = 30.0f;
} // namespace

//==============================================================================
LayeredTimeLineView::LayerBaseView::LayerBaseView (const juce::Identifier& layerName) : name (layerName)
{
    addViewableIds ({&ViewableIDs::timeRange});
    setOpaque (false);
}

LayeredTimeLineView::LayerBaseView::~LayerBaseView() = default;

void LayeredTimeLineView::LayerBaseView::setHighlightState (int state)
{
    if (state == highlightState)
        return;
    highlightState = state;
    highlightStateChanged();
}

Audio::TimeRange LayeredTimeLineView::LayerBaseView::getTimeRange() const
{
    return Audio::TimeRange::fromVar (getValueOr (&ViewableIDs::timeRange, juce::var()));
}

bool LayeredTimeLineView::LayerBaseView::repaintArea (const juce::Rectangle<int>& area)
{
    if (!isVisible())
        return false;
    // An empty area stands for the whole layer.
    const auto rect = area.getWidth() > 0 && area.getHeight() > 0 ? area : getLayerBounds();
    ComponentView::repaintArea (name, rect);
    return true;
}

double LayeredTimeLineView::LayerBaseView::transformValue (double value) const
{
    // Runs the value through whatever transforms are registered under the generic id.
    return (double)applyValueTransforms (&ViewableIDs::generic, juce::var (value));
}

juce::Rectangle<int> LayeredTimeLineView::LayerBaseView::getLayerBounds()
{
    return getLocalBounds();
}

void LayeredTimeLineView::LayerBaseView::highlightStateChanged() {}

void LayeredTimeLineView::LayerBaseView::valueChanged (ViewableId id)
{
    ComponentView::valueChanged (id);
}

void LayeredTimeLineView::LayerBaseView::resized()
{
    // Copied into members so that the updater thread can read the size without asking the
    // component.
    layerWidth = getWidth();
    layerHeight = getHeight();
    ComponentView::resized();
}

void LayeredTimeLineView::LayerBaseView::visibilityChanged()
{
    // Kept for the same reason: the updater thread checks it before asking the provider for new
    // data.
    layerShown = isVisible();
}

//==============================================================================
LayeredTimeLineView::LayeredTimeLineView()
{
    addViewableIds ({&ViewableIDs::timeRange});
    // Stored without the change test, so that the first valid range always counts as a change.
    storingInitialRange = true;
    setValue (&ViewableIDs::timeRange, Audio::TimeRange::toVar (Audio::TimeRange()));
    storingInitialRange = false;
    setColour (backgroundColourId, juce::Colour (0xff000000));
    setOpaque (true);
    setInterceptsMouseClicks (true, true);
}

LayeredTimeLineView::~LayeredTimeLineView()
{
    removeAllLayers();
}

void LayeredTimeLineView::addLayer (std::unique_ptr<LayerBaseView> layer)
{
    if (layer == nullptr)
        return;
    auto* added = layer.get();
    const auto layerName = added->getName();
    // A new layer takes the view's current tooltip; setTooltip keeps the two in step afterwards.
    added->setTooltip (getTooltip());
    layers.add (layer.release());
    addChildComponent (added);
    // Replays every viewable value, so the new layer receives the current range straight away.
    for (auto id : getViewableIds())
        valueChanged (id);
    // This also runs update, which lays out the new layer and sets its repaint rate.
    setLayerVisible (layerName.toString(), true);
}

void LayeredTimeLineView::signalStopAllLayers()
{
    for (auto* layer : layers)
        layer->signalStop();
}

void LayeredTimeLineView::removeAllLayers()
{
    // Every thread is asked first so that they wind down side by side; each layer's destructor
    // then joins its own.
    signalStopAllLayers();
    for (int i = layers.size(); --i >= 0;)
        layers.remove (i);
    // Both containers hold pointers to layers that no longer exist, so they are emptied as well.
    layerBoundsFunctions.clear();
    savedChildOrder.clear();
}

LayeredTimeLineView::LayerBaseView*
LayeredTimeLineView::findLayer (const juce::Identifier& layerName) const noexcept
{
    for (auto* layer : layers)
        if (layer->getName() == layerName)
            return layer;
    return nullptr;
}

bool LayeredTimeLineView::isLayerVisible (const juce::String& layerName) const
{
    const auto* layer = findLayer (layerName);
    return layer != nullptr && layer->isVisible();
}

void LayeredTimeLineView::setLayerVisible (const juce::String& layerName, bool visible)
{
    if (auto* layer = findLayer (layerName))
        layer->setVisible (visible);
    update();
}

void LayeredTimeLineView::setLayerBoundsFunction (const juce::Identifier& layerName,
                                                  LayerBoundsFunction function)
{
    auto* layer = findLayer (layerName);
    if (layer == nullptr || !function)
        return;
    // Replaces any earlier function for this layer; an unknown name or an empty function is
    // ignored.
    layerBoundsFunctions[layer] = std::move (function);
    update();
}

void LayeredTimeLineView::highlightLayer (const juce::Identifier& layerName, bool highlight)
{
    if (highlight)
    {
        // The order is saved before toFront changes it, so that unhighlighting can restore it.
        savedChildOrder.clearQuick();
        for (auto* child : getChildren())
            savedChildOrder.add (child);
        for (auto* layer : layers)
        {
            if (layer->getName() == layerName)
            {
                layer->setHighlightState (LayerBaseView::highlighted);
                layer->toFront (false);
            }
            else
            {
                layer->setHighlightState (LayerBaseView::dimmed);
            }
        }
        return;
    }

    for (auto* layer : layers)
        layer->setHighlightState (LayerBaseView::normal);
    // Bringing the children to the front in their saved order rebuilds the original stacking, with
    // the last one on top; children removed in the meantime are skipped.
    for (auto* child : savedChildOrder)
        if (getIndexOfChildComponent (child) >= 0)
            child->toFront (false);
}

AbstractInspectionDataSource*
LayeredTimeLineView::findInspectionDataSource (const juce::Identifier& layerName) const
{
    // Null when no layer has that name or when the layer is not an inspection source.
    return dynamic_cast<AbstractInspectionDataSource*> (findLayer (layerName));
}

bool LayeredTimeLineView::isEventFromViewOrLayers (const juce::MouseEvent& event) const
{
    if (event.eventComponent == this)
        return true;
    for (auto* layer : layers)
        if (event.eventComponent == layer)
            return true;
    return false;
}

void LayeredTimeLineView::setMeasuring (bool shouldBeMeasuring)
{
    if (shouldBeMeasuring == measuring)
        return;
    measuring = shouldBeMeasuring;
    update();
}

void LayeredTimeLineView::update()
{
    if (!isVisible())
        return;

    // Measuring stops every layer's repaint timer.
    const float desiredRate = measuring ? 0.0f : idleLayerRate;
    juce::RectangleList<int> pending;

    for (auto* layer : layers)
    {
        auto& optimizer = layer->getRepaintOptimizer();
        const float rate = layer->isVisible() ? desiredRate : 0.0f;
        // The current rate is worked out from the timer interval in ms, with a stopped timer
        // counting as 0, and the optimizer is reset when it differs from the wanted rate.
        const float current =
            optimizer.isTimerRunning() ? 1000.0f / (float)optimizer.getTimerInterval() : 0.0f;
        if (rate != current)
            optimizer.setRepaintFrequency (rate);

        if (!layer->isVisible())
            continue;

        const auto found = layerBoundsFunctions.find (layer);
        // A layer without a bounds function fills the whole view.
        const auto bounds = found != layerBoundsFunctions.end() ? found->second (*layer) : getLocalBounds();
        if (bounds != layer->getBounds())
            layer->setBounds (bounds);

        // Pending areas are in the layer's own coordinates: moved to where the layer sits.
        const auto area = optimizer.getCombinedArea();
        // For example, a layer at (0, 40) with a pending area of (10, 5, 20, 10) adds (10, 45, 20,
        // 10).
        if (area.getWidth() > 0 && area.getHeight() > 0)
            pending.add (area + layer->getPosition());
    }

    if (pending.isEmpty())
        return;
    // One repaint covers the bounding box of all the areas, including any gaps between them.
    const auto box = pending.getBounds();
    if (box.getWidth() > 0 && box.getHeight() > 0)
        ComponentView::repaintArea (viewRepaintAction, box);
}

void LayeredTimeLineView::setTooltip (const juce::String& newTooltip)
{
    juce::SettableTooltipClient::setTooltip (newTooltip);
    for (auto* layer : layers)
        layer->setTooltip (newTooltip);
}

bool LayeredTimeLineView::rangeChangesPixels (const Audio::TimeRange& oldRange,
                                              const Audio::TimeRange& newRange, int width)
{
    // From an invalid range, only a valid new range is a change.
    if (!oldRange.isValid())
        return newRange.isValid();
    // An empty old range gives no scale: any other range is a change, or the view would freeze.
    if (oldRange.getStart().samples == oldRange.getEnd().samples)
        return newRange != oldRange;

    // Width 800 over an old range of 0 to 48000 samples gives a scale of 1/60; a new range of 60
    // to 48060 maps to (1, 801) against (0, 800), so it counts as a change.
    const float scale = (float)width / (float)(oldRange.getEnd().samples - oldRange.getStart().samples);
    const auto pixels = [scale] (const Audio::TimeRange& r)
    {
        const float a = (float)r.getStart().samples * scale;
        const float b = (float)r.getEnd().samples * scale;
        // The end is held at or above the start, so a reversed range compares as an empty one at
        // its start.
        return std::make_pair (a, std::max (a, b));
    };
    const auto o = pixels (oldRange);
    const auto n = pixels (newRange);
    return !(o.first == n.first) || !(o.second == n.second);
}

bool LayeredTimeLineView::valuesDiffer (ViewableId id, const juce::var& current, const juce::var& proposed)
{
    if (id != &ViewableIDs::timeRange)
        return ComponentView::valuesDiffer (id, current, proposed);
    // Only true during the constructor's first store.
    if (storingInitialRange)
        return true;
    const int width = getViewWidth();
    if (width == 0)
    {
        // Not laid out (or in a collapsed panel): kept until the view has a width, since once the
        // time stands still nothing would hand it the range again.
        rangeWaitingForWidth = proposed;
        return false;
    }
    return rangeChangesPixels (Audio::TimeRange::fromVar (current), Audio::TimeRange::fromVar (proposed),
                               width);
}

void LayeredTimeLineView::valueChanged (ViewableId id)
{
    if (storingInitialRange)
        return;
    if (id == &ViewableIDs::timeRange)
    {
        // Each layer receives the view's range, rebuilt through TimeRange, in its own timeRange
        // value.
        const auto range = Audio::TimeRange::toVar (
            Audio::TimeRange::fromVar (getValueOr (&ViewableIDs::timeRange, juce::var())));
        for (auto* layer : layers)
            layer->setValue (&LayerBaseView::ViewableIDs::timeRange, range);
    }
    update();
}

void LayeredTimeLineView::draw (juce::Graphics& g)
{
    g.setColour (findColour (backgroundColourId));
    // Only the clip region is filled, and the view is opaque, so this covers everything a repaint
    // exposes.
    g.fillRect (g.getClipBounds());
}

void LayeredTimeLineView::scaleDescriptionChanged()
{
    update();
}

void LayeredTimeLineView::viewResized()
{
    juce::var waiting;
    {
        // Taking the value out under the view's lock empties the waiting range in the same step;
        // nothing is taken while the width is still 0.
        const juce::ScopedLock sl (getLock());
        if (getViewWidth() > 0)
            std::swap (waiting, rangeWaitingForWidth);
    }
    if (!waiting.isVoid())
        setValue (&ViewableIDs::timeRange, waiting);
    update();
}
