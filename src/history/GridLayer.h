#pragma once

#include "history/LayeredTimeLineView.h"
#include "views/DigitGlyphCache.h"
#include "views/GridMarkConverterOwner.h"
#include "views/ScaleToScaleMarksWithReferenceAndHotZone.h"

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// How a time in seconds is written: hoursStyle 0 = units ("1h 2m 5s"), 1 = always HH:MM:SS,
// 2 = compact colon form; fractionStyle 0 = milliseconds, 1 = tenths, 2 = none. Frames follow
// only without a fraction and with a positive frame rate.
struct TimeTextFormat
{
    int hoursStyle = 1;
    int fractionStyle = 2;
    float framesPerSecond = -1.0f;
};

juce::String formatTimeText (double seconds, const TimeTextFormat& format);

// The time grid (vertical lines with time labels along the bottom) and the value grid (rows from
// the scale's grid marks, labelled at the left edge). Labels are rendered once per text into
// images at the display's pixel scale, so a frame only fills lines and draws images.
class GridLayer : public LayeredTimeLineView::LayerBaseView, public GridMarkConverterOwner
{
public:
    struct ViewableIDs
    {
        static const juce::Identifier referenceTime;
        static const juce::Identifier invertGridTimeLabels;
        static const juce::Identifier placeGridLabelLeftOffLine;
        static const juce::Identifier hideScaleLabels;
        static const juce::Identifier hideGrid;
        static const juce::Identifier hideTimeLabels;
    };

    enum ColourIds
    {
        lineColourId = 0xfffe001,
        labelTextColourId = 0xfffe002,
        labelBackgroundColourId = 0xfffe003
    };

    struct GridLine
    {
        int kind = 0; // 0 labelled, 1 labelled and two pixels thick, 2 plain
        float position = 0.0f;
        std::string label;
    };

    // Images keyed by text, the least recently used dropped beyond a bound, so that a history
    // following the measurement for hours does not collect a label per second.
    class LabelImageCache
    {
    public:
        explicit LabelImageCache (std::size_t maximum) : capacity (maximum) {}
        const juce::Image* find (const std::string& text);
        void insert (const std::string& text, const juce::Image& image);
        void clear();
        std::size_t size() const noexcept { return entries.size(); }
        std::size_t getCapacity() const noexcept { return capacity; }

    private:
        using Entry = std::pair<std::string, juce::Image>;
        std::size_t capacity;
        std::list<Entry> entries;
        std::unordered_map<std::string, std::list<Entry>::iterator> index;
    };

    static constexpr std::size_t labelCacheCapacity = 400;
    static constexpr int labelGap = 4;

    explicit GridLayer (const juce::Identifier& name);
    ~GridLayer() override;

    void setGridMarkConverter (std::unique_ptr<ScaleDescriptionToGridMarkConverterBase> converter) override;
    ScaleDescriptionToGridMarkConverterBase* getGridMarkConverter() const noexcept { return converter.get(); }
    AbstractView::ViewableId getReferenceTimeId() const override { return &ViewableIDs::referenceTime; }

    // The time-grid lines for a range (already made relative to a reference) across a width.
    static std::vector<GridLine> computeTimeLines (const Audio::TimeRange& range, int width,
                                                   int timeLabelWidth, bool invertLabels);

    const std::vector<GridLine>& getTimeLines() const noexcept { return timeLines; }
    const std::vector<GridLine>& getValueLines() const noexcept { return valueLines; }
    int getTimeLabelWidth() const noexcept { return timeLabelWidth; }
    const LabelImageCache& getTimeLabelImages() const noexcept { return timeLabelImages; }
    const LabelImageCache& getValueLabelImages() const noexcept { return valueLabelImages; }

    void valueChanged (ViewableId id) override;
    void draw (juce::Graphics& g) override;
    void scaleDescriptionChanged() override;
    void viewResized() override;
    void visibilityChanged() override;
    void colourChanged() override;

private:
    void rebuildTimeGrid();
    void rebuildValueGrid();
    juce::Image renderLabel (const std::string& text, int labelWidth, int inset,
                             juce::Colour textColour) const;

    std::vector<GridLine> timeLines;
    std::vector<GridLine> valueLines;
    int timeLabelWidth = 100;
    int valueLabelWidth = 100;
    juce::Font font;
    DigitGlyphCache glyphs;
    LabelImageCache timeLabelImages{labelCacheCapacity};
    LabelImageCache valueLabelImages{labelCacheCapacity};
    std::unique_ptr<ScaleDescriptionToGridMarkConverterBase> converter;
};
