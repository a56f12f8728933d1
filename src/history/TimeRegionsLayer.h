#pragma once

#include "history/LayerTimeLineViewLayerUpdaterBase.h"
#include "history/LayeredTimeLineView.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

// Shades spans of time over the whole height: one full-height rectangle per region. It repaints
// only the strip whose shading changed where it can, because it lies under every curve.
class TimeRegionsLayer : public LayeredTimeLineView::LayerBaseView
{
public:
    class DataProvider
    {
    public:
        virtual ~DataProvider() = default;
        virtual float getUpdateInterval() = 0;
        virtual bool hasNewData (const Audio::TimeRange& range, const std::atomic<bool>& cancel) = 0;
        virtual void fill (const Audio::TimeRange& range, std::vector<Audio::TimeRange>& out,
                           const std::atomic<bool>& cancel) = 0;
    };

    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual juce::FillType getRegionFill (const TimeRegionsLayer&, int highlightState) = 0;
        virtual juce::FillType getOutlineFill (const TimeRegionsLayer&, int highlightState) = 0;
    };

    using ThreadedUpdater = BufferedLayerUpdater<TimeRegionsLayer, Audio::TimeRange>;

    TimeRegionsLayer (const juce::Identifier& name, std::unique_ptr<DataProvider> provider);
    ~TimeRegionsLayer() override;

    void setDataProvider (std::unique_ptr<DataProvider> provider);
    std::shared_ptr<DataProvider> getProvider() const { return parts.getProvider(); }
    std::vector<Audio::TimeRange> getDrawData() const;
    void requestUpdate();

    // The regions as rectangles for a range and size; regions whose ends round together vanish.
    juce::RectangleList<float> placeRegions (const Audio::TimeRange& range, int width, int height) const;

    void valueChanged (ViewableId id) override;
    void draw (juce::Graphics& g) override;
    void viewResized() override;
    void viewLookAndFeelChanged() override;
    // The area whose shading changed since the last paint.
    juce::Rectangle<int> getLayerBounds() override;
    void highlightStateChanged() override;
    void signalStop() override;

private:
    using Parts = DataLayerParts<TimeRegionsLayer, DataProvider, Audio::TimeRange>;
    friend ThreadedUpdater;
    void fillDrawData (DataProvider& provider, const Audio::TimeRange& range, unsigned width,
                       std::vector<Audio::TimeRange>& out, const std::atomic<bool>& cancel);
    void drawDataSwapped() {}
    void refreshFills();

    Parts parts;
    Parts::Fills& regionFills = parts.fills[0];
    juce::RectangleList<float> drawnRectangles;
};
