#pragma once

#include "engine/Time.h"
#include "history/AbstractInspectionDataSource.h"
#include "views/ComponentView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

// The history view: a stack of named, transparent layers over an opaque background, all showing
// one time range. Controllers set the range as a viewable value; the view hands it to every layer.
// While idle each visible layer repaints on its own 30 Hz tick; while measuring the layers' ticks
// stand still and the refresher's 33 ms pass merges what they have pending into one repaint.
class LayeredTimeLineView : public ComponentView, public juce::SettableTooltipClient
{
public:
    // The base of every layer.
    class LayerBaseView : public ComponentView, public juce::SettableTooltipClient
    {
    public:
        struct ViewableIDs
        {
            static const juce::Identifier timeRange;
            // The id under which layers pass their data values through the transform chain.
            static const juce::Identifier generic;
        };

        enum HighlightState
        {
            normal = 0,
            highlighted = 1,
            dimmed = 2
        };

        explicit LayerBaseView (const juce::Identifier& name);
        ~LayerBaseView() override;

        const juce::Identifier& getName() const noexcept { return name; }
        int getHighlightState() const noexcept { return highlightState; }
        void setHighlightState (int state);

        // The zero range when no valid range was handed in yet. Any thread.
        Audio::TimeRange getTimeRange() const;

        // Asks for a repaint of part of the layer; an empty area means the layer's content area.
        // False when the layer is hidden.
        bool repaintArea (const juce::Rectangle<int>& area);

        // A data value through the layer's transform chain under the generic id.
        double transformValue (double value) const;

        virtual juce::Rectangle<int> getLayerBounds();
        virtual void highlightStateChanged();

        // The first step of stopping: a layer with a background thread asks it to end, without
        // waiting, so that a view can stop all its layers' threads side by side.
        virtual void signalStop() {}

        // The size and visibility as the message thread last set them; any thread.
        int getLayerWidth() const noexcept { return layerWidth.load(); }
        int getLayerHeight() const noexcept { return layerHeight.load(); }
        bool isLayerShown() const noexcept { return layerShown.load(); }

        void valueChanged (ViewableId id) override;
        void draw (juce::Graphics& g) override = 0;
        void resized() override;
        void visibilityChanged() override;

    private:
        const juce::Identifier name;
        int highlightState = normal;
        std::atomic<int> layerWidth{0};
        std::atomic<int> layerHeight{0};
        std::atomic<bool> layerShown{false};
    };

    using LayerBoundsFunction = std::function<juce::Rectangle<int> (const LayerBaseView&)>;

    struct ViewableIDs
    {
        static const juce::Identifier timeRange;
    };

    enum ColourIds
    {
        backgroundColourId = 0xfffb001
    };

    LayeredTimeLineView();
    ~LayeredTimeLineView() override;

    void addLayer (std::unique_ptr<LayerBaseView> layer);
    // Stops every layer's thread (all asked first, then each joined) and deletes the layers, the
    // last added first. Does not run update.
    void removeAllLayers();
    // Asks every layer's thread to end without waiting for any: an owner of several views asks
    // all of them first and then lets each view join its own.
    void signalStopAllLayers();
    int getNumLayers() const noexcept { return layers.size(); }
    LayerBaseView* getLayer (int index) const noexcept { return layers[index]; }
    LayerBaseView* findLayer (const juce::Identifier& name) const noexcept;

    bool isLayerVisible (const juce::String& name) const;
    void setLayerVisible (const juce::String& name, bool visible);
    void setLayerBoundsFunction (const juce::Identifier& name, LayerBoundsFunction function);
    void highlightLayer (const juce::Identifier& name, bool highlight);
    AbstractInspectionDataSource* findInspectionDataSource (const juce::Identifier& name) const;
    bool isEventFromViewOrLayers (const juce::MouseEvent& event) const;

    void setMeasuring (bool shouldBeMeasuring);
    bool isMeasuring() const noexcept { return measuring; }

    // The layout and repaint pass.
    virtual void update();

    void setTooltip (const juce::String& newTooltip) override;

    bool valuesDiffer (ViewableId id, const juce::var& current, const juce::var& proposed) override;
    void valueChanged (ViewableId id) override;
    void draw (juce::Graphics& g) override;
    void scaleDescriptionChanged() override;
    void viewResized() override;

    // Whether a new range is a change at the old range's pixel scale (single precision).
    static bool rangeChangesPixels (const Audio::TimeRange& oldRange, const Audio::TimeRange& newRange,
                                    int width);

private:
    juce::OwnedArray<LayerBaseView> layers;
    juce::Array<juce::Component*> savedChildOrder;
    std::map<LayerBaseView*, LayerBoundsFunction> layerBoundsFunctions;
    bool measuring = false;
    bool storingInitialRange = false;
    // The last range offered while the view had no width; taken when it gets one.
    juce::var rangeWaitingForWidth;
};
