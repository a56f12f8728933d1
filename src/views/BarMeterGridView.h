#pragma once

#include "views/ComponentView.h"
#include "views/DigitGlyphCache.h"
#include "views/ScaleToScaleMarksWithReferenceAndHotZone.h"

#include <functional>
#include <memory>
#include <vector>

// The scale's lines across a row of bar meters, with the scale's numbers left and right of them.
// The lines run between the grid's insets (outer margins from the look plus the room the labels
// need), so whoever places bars over the grid aligns them with getGridInsets.
class BarMeterGridView : public ComponentView, public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        scaleMarkColourId = 0xffff101,
        hotZoneMarkColourId = 0xffff102,
        kindOneMarkColourId = 0xffff103,
        referenceMarkColourId = 0xffff104,
        labelColourId = 0xffff105,
    };

    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual juce::Font getGridFont() = 0;
        // Top, left, bottom, right.
        virtual juce::BorderSize<float> getGridMargins() = 0;
    };

    BarMeterGridView();
    ~BarMeterGridView() override;

    void setGridMarkConverter (std::unique_ptr<ScaleDescriptionToGridMarkConverterBase> converter);
    void setMarks (const std::vector<GridMark>& newMarks);
    const std::vector<GridMark>& getMarks() const noexcept { return marks; }

    // Per side: outer margin plus label margin, to the nearest pixel.
    juce::BorderSize<int> getGridInsets() const;
    const juce::Array<float>& getLinePositions() const noexcept { return linePositions; }
    const juce::Array<juce::Rectangle<float>>& getFirstLabelBoxes() const noexcept { return firstLabels; }
    const juce::Array<juce::Rectangle<float>>& getSecondLabelBoxes() const noexcept { return secondLabels; }

    void setGridOrientation (int newOrientation);
    int getGridOrientation() const noexcept { return gridOrientation; }
    void setLabelsShown (bool left, bool right, bool top, bool bottom);

    // Called whenever getGridInsets changes, so that the bars placed over the grid follow it.
    std::function<void()> onGridInsetsChanged;

    // AbstractView / ComponentView
    void orientationChanged (int) override {}
    void valueChanged (ViewableId) override {}
    void draw (juce::Graphics& g) override;
    void scaleDescriptionChanged() override;
    void viewResized() override;
    void viewLookAndFeelChanged() override;
    void valueTransformsChanged() override {}

private:
    bool isVerticalGrid() const { return gridOrientation != 2 && gridOrientation != 3; }
    void update();
    void computeLabelMargins();
    void computeGeometry();

    int gridOrientation = 0;
    std::unique_ptr<ScaleDescriptionToGridMarkConverterBase> converter;
    std::vector<GridMark> marks;
    juce::Array<float> linePositions;
    juce::Array<juce::Rectangle<float>> firstLabels;
    juce::Array<juce::Rectangle<float>> secondLabels;
    juce::BorderSize<float> labelMargins;
    juce::BorderSize<float> outerMargins{10.0f};
    bool showLeft = true, showRight = true, showTop = true, showBottom = true;
    DigitGlyphCache glyphs;
    juce::BorderSize<int> lastInsets;

    JUCE_DECLARE_NON_COPYABLE (BarMeterGridView)
};
