#pragma once

#include "history/AbstractInspectionDataSource.h"
#include "history/LayerTimeLineViewLayerUpdaterBase.h"
#include "history/LayeredTimeLineView.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

// A measured quantity over time as a curve, one value per pixel bucket, optionally with a dot at
// every value. Its updater thread asks the provider for the values of the shown range.
class TimeBasedValueLayer : public LayeredTimeLineView::LayerBaseView, public AbstractInspectionDataSource
{
public:
    struct ValueItem
    {
        double value = 0.0;
        // The time of the bucket's first history entry.
        Audio::Time time;
        // The curve breaks after this item.
        bool gapAfter = false;
    };

    class DataProvider
    {
    public:
        virtual ~DataProvider() = default;
        virtual float getUpdateInterval() = 0;
        virtual bool hasNewData (const Audio::TimeRange& range, const std::atomic<bool>& cancel) = 0;
        // Appends records in time order; may stop early once cancel is set.
        virtual void fill (const Audio::TimeRange& range, const Audio::Time& samplesPerPixel,
                           std::vector<ValueItem>& out, const std::atomic<bool>& cancel) = 0;
    };

    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual juce::FillType getLineFill (const TimeBasedValueLayer&, int highlightState) = 0;
        virtual juce::FillType getMarkerFill (const TimeBasedValueLayer&, int highlightState) = 0;
    };

    enum PointMarkerMode
    {
        alwaysDots = 0,
        neverDots = 1,
        dotsWhenSparse = 2
    };

    static constexpr float lineThickness = 2.0f;
    static constexpr float dotDiameter = 5.0f;
    static constexpr int sparsePixelsPerUpdate = 10;

    using ThreadedUpdater = BufferedLayerUpdater<TimeBasedValueLayer, ValueItem>;

    TimeBasedValueLayer (const juce::Identifier& name, std::unique_ptr<DataProvider> provider);
    ~TimeBasedValueLayer() override;

    void setDataProvider (std::unique_ptr<DataProvider> provider);
    std::shared_ptr<DataProvider> getProvider() const { return parts.getProvider(); }

    void setPointMarkerMode (int mode);
    int getPointMarkerMode() const noexcept { return pointMarkerMode; }
    int getPixelsPerUpdate() const;
    std::vector<ValueItem> getDrawData() const;
    ThreadedUpdater& getUpdater() noexcept { return *parts.updater; }

    // Wakes the updater when there is something to compute for.
    void requestUpdate();

    // Where an item sits for a range and size (x by time, y by the scale, unclamped).
    juce::Point<float> placeItem (const ValueItem& item, const Audio::TimeRange& range, int width,
                                  int height) const;

    // LayerBaseView
    void valueChanged (ViewableId id) override;
    void draw (juce::Graphics& g) override;
    void scaleDescriptionChanged() override;
    void valueTransformsChanged() override;
    void viewResized() override;
    void viewLookAndFeelChanged() override;
    void visibilityChanged() override;
    juce::Rectangle<int> getLayerBounds() override;
    void highlightStateChanged() override;
    void signalStop() override;

    // AbstractInspectionDataSource
    bool isInspectable() override { return true; }
    void getInspectionValue (InspectionValue& out, Audio::Time time, int searchMode) override;

protected:
    // Whether the front buffer can be drawn for the range: called under the lock.
    bool canDraw (const Audio::TimeRange& range) const;
    void refreshFills();
    // The curve and its dots, drawn into the layer's cached image.
    void render (juce::Graphics& g);

    using Parts = DataLayerParts<TimeBasedValueLayer, DataProvider, ValueItem>;
    Parts parts;
    Parts::Fills& lineFills = parts.fills[0];
    Parts::Fills& markerFills = parts.fills[1];
    int pointMarkerMode = neverDots;
    // Written with each swap, under the lock.
    int pixelsPerUpdate = 0;

private:
    friend ThreadedUpdater;
    void fillDrawData (DataProvider& provider, const Audio::TimeRange& range, unsigned width,
                       std::vector<ValueItem>& out, const std::atomic<bool>& cancel);
    void drawDataSwapped() { pixelsPerUpdate = nextPixelsPerUpdate; }
    // Computed with the draw data, on the updater thread.
    int nextPixelsPerUpdate = 0;
};
