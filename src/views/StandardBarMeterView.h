#pragma once

#include "views/ComponentView.h"

#include <atomic>
#include <map>
#include <vector>

// The level bar: a bar between two levels, split into colour zones, with up to two needles.
// The colours come from the look-and-feel as three fills (bar, background, needles), each
// rendered once into an image of the view's size; painting only copies rectangles out of them.
// A change repaints the strip between the old and the new position; a change smaller than a
// pixel is not taken at all, unless the view has no size yet.
//
// Orientation: 0 grows bottom to top, 1 top to bottom, 2 left to right, 3 right to left.
class StandardBarMeterView : public ComponentView
{
public:
    struct ViewableIDs
    {
        static const juce::Identifier barMax;       // where the bar ends: the measured level
        static const juce::Identifier barMin;       // where it starts; unset, at the scale's start
        static const juce::Identifier barNeedleMax; // the first needle
        static const juce::Identifier barNeedleMin; // the second needle
        // The repaint action of mouse enter and exit.
        static const juce::Identifier all;
    };

    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        // Fills are laid out over the whole view, in its own coordinates.
        virtual juce::FillType getBarFill (const StandardBarMeterView& view) = 0;
        virtual juce::FillType getBackgroundFill (const StandardBarMeterView& view) = 0;
        virtual juce::FillType getNeedleFill (const StandardBarMeterView& view) = 0;
    };

    // The look of a bare view: a green bar on black with grey needles. One per process.
    class DefaultLookAndFeel : public juce::LookAndFeel_V1, public LookAndFeelMethods
    {
    public:
        juce::FillType getBarFill (const StandardBarMeterView&) override;
        juce::FillType getBackgroundFill (const StandardBarMeterView&) override;
        juce::FillType getNeedleFill (const StandardBarMeterView&) override;

        static DefaultLookAndFeel& getInstance();
    };

    struct BarAreas
    {
        juce::Rectangle<float> bar;
        juce::Rectangle<float> belowBar;
        juce::Rectangle<float> beyondBar;
    };

    StandardBarMeterView();
    ~StandardBarMeterView() override;

    // One zone over the whole bar.
    void clearZoneBoundaries();
    // Inserted behind every boundary at or below it.
    void addZoneBoundary (float position);
    const std::vector<float>& getZoneBoundaries() const noexcept { return zoneBoundaries; }
    int getNumZones() const noexcept;
    juce::Rectangle<float> getZoneBounds (int zone) const;

    juce::Rectangle<float> getNeedleBounds (bool maxNeedle) const;
    virtual BarAreas getBarAreas() const;

    void setNeedleThickness (float pixels);
    float getNeedleThickness() const noexcept { return needleThickness.load(); }

    const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }
    const juce::Image& getBarImage() const noexcept { return barImage; }
    const juce::Image& getNeedleImage() const noexcept { return needleImage; }

    // ComponentView
    bool valuesDiffer (ViewableId id, const juce::var& stored, const juce::var& proposed) override;
    void orientationChanged (int newOrientation) override;
    void valueChanged (ViewableId id) override;
    juce::Rectangle<float> getRepaintArea (ViewableId id, const juce::var& oldValue,
                                           const juce::var& newValue) override;
    void draw (juce::Graphics& g) override;
    void scaleDescriptionChanged() override;
    void viewResized() override;
    void viewLookAndFeelChanged() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    static constexpr float minimumBarLength = 2.0f;

    float positionOfValue (ViewableId id, const juce::var& value) const;
    float positionOfId (ViewableId id) const;
    void rebuildFills();

    std::vector<float> zoneBoundaries;
    std::atomic<float> needleThickness{2.0f};
    std::map<ViewableId, juce::var> lastValues;
    juce::FillType backgroundFill{juce::Colours::black};
    juce::Image backgroundImage;
    juce::FillType barFill{juce::Colours::black};
    juce::Image barImage;
    juce::FillType needleFill{juce::Colours::black};
    juce::Image needleImage;

    JUCE_DECLARE_NON_COPYABLE (StandardBarMeterView)
};
