#pragma once

#include "history/LayerTimeLineViewLayerUpdaterBase.h"
#include "history/LayeredTimeLineView.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

// A band over time: a low and a high value per pixel bucket, filled between them and outlined.
// Its corners lie on whole pixels and it never leaves the scale's range.
class TimeBasedRangeLayer : public LayeredTimeLineView::LayerBaseView
{
public:
    struct RangeItem
    {
        Audio::Time time;
        double low = 0.0;
        double high = 0.0;
        bool gapAfter = false;
    };

    class DataProvider
    {
    public:
        virtual ~DataProvider() = default;
        virtual float getUpdateInterval() = 0;
        virtual bool hasNewData (const Audio::TimeRange& range, const std::atomic<bool>& cancel) = 0;
        virtual void fill (const Audio::TimeRange& range, const Audio::Time& samplesPerPixel,
                           std::vector<RangeItem>& out, const std::atomic<bool>& cancel) = 0;
    };

    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual juce::FillType getBandFill (const TimeBasedRangeLayer&, int highlightState) = 0;
        virtual juce::FillType getOutlineFill (const TimeBasedRangeLayer&, int highlightState) = 0;
    };

    static constexpr float outlineThickness = 2.0f;

    using ThreadedUpdater = BufferedLayerUpdater<TimeBasedRangeLayer, RangeItem>;

    TimeBasedRangeLayer (const juce::Identifier& name, std::unique_ptr<DataProvider> provider);
    ~TimeBasedRangeLayer() override;

    void setDataProvider (std::unique_ptr<DataProvider> provider);
    std::shared_ptr<DataProvider> getProvider() const { return parts.getProvider(); }
    std::vector<RangeItem> getDrawData() const;
    void requestUpdate();

    // One band edge: x by time, y by the clamped scale position, both on whole pixels.
    juce::Point<float> placeEdge (const RangeItem& item, bool high, const Audio::TimeRange& range, int width,
                                  int height) const;

    void valueChanged (ViewableId id) override;
    void draw (juce::Graphics& g) override;
    void scaleDescriptionChanged() override;
    void valueTransformsChanged() override;
    void viewResized() override;
    void viewLookAndFeelChanged() override;
    juce::Rectangle<int> getLayerBounds() override;
    void highlightStateChanged() override;
    void signalStop() override;

private:
    friend ThreadedUpdater;
    void fillDrawData (DataProvider& provider, const Audio::TimeRange& range, unsigned width,
                       std::vector<RangeItem>& out, const std::atomic<bool>& cancel);
    void drawDataSwapped() {}
    bool canPlace (const Audio::TimeRange& range) const;
    // The band, drawn into the layer's cached image.
    void render (juce::Graphics& g);
    void refreshFills();

    DataLayerParts<TimeBasedRangeLayer, DataProvider, RangeItem> parts;
    DataLayerParts<TimeBasedRangeLayer, DataProvider, RangeItem>::Fills& bandFills = parts.fills[0];
    DataLayerParts<TimeBasedRangeLayer, DataProvider, RangeItem>::Fills& outlineFills = parts.fills[1];
};
