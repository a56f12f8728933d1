#pragma once

#include "toolkit/CallbackEntry.h"
#include "toolkit/LayoutRoot.h"
#include "toolkit/Section.h"
#include "views/AbstractView.h"
#include "views/BarMeterGridView.h"

#include <memory>
#include <vector>

class BarMeterCollection;

// A thin area beside the meter slots that reports clicks and drags to the collection's owner;
// without any callback it lets clicks through to the grid below. It lies over the grid's label
// columns, so it shows the grid's tooltip.
struct ClickEventComponent : public juce::Component, public juce::TooltipClient
{
    explicit ClickEventComponent (BarMeterCollection& owner);

    void paint (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    juce::String getTooltip() override;

    BarMeterCollection& collection;
};

// A scale grid behind a row of meter slots: each slot is a column of two small numbers, a bar
// and a label, with its bar level with the grid's line area.
class BarMeterCollection : public juce::Component
{
public:
    static constexpr int numericHeight = 36;
    static constexpr int numericGap = 8;
    static constexpr int labelHeight = 30;

    class MeterSlotView : public AbstractView, public vantor::Layout::Section
    {
    public:
        explicit MeterSlotView (const juce::String& name);

        // 0 and 1 the numeric views, any other value the bar.
        ComponentView* getView (int which);
        void setLabel (const juce::String& text);
        juce::String getLabelText() const { return labelText; }

        void valueChanged (ViewableId) override {}

    private:
        juce::String labelText;
    };

    class AbstractFactory
    {
    public:
        virtual ~AbstractFactory() = default;
        virtual std::unique_ptr<ComponentView> createView (const juce::String& name, int width) = 0;
    };

    explicit BarMeterCollection (const juce::String& name);
    ~BarMeterCollection() override;

    MeterSlotView* addMeterSlot (std::unique_ptr<ComponentView> bar, const juce::String& name, int barWidth,
                                 juce::BorderSize<int> barInsets);
    MeterSlotView* addMeter (const juce::String& name, int barWidth, juce::BorderSize<int> barInsets,
                             std::unique_ptr<AbstractFactory> factory);
    MeterSlotView* addMeter (const juce::String& name, int barWidth, juce::BorderSize<int> barInsets);
    MeterSlotView* getMeterSlot (const juce::String& name);
    void setMeterSlotVisible (const juce::String& name, bool visible);
    int getNumMeterSlots();
    juce::Rectangle<int> getMinimumBounds();

    BarMeterGridView& getGrid() noexcept { return grid; }
    vantor::Layout::Section& getContentRoot() { return *layout.getContentRoot(); }

    std::vector<CallbackEntry<void (bool secondaryClick)>> clickCallbacks;
    std::vector<CallbackEntry<void (const juce::MouseEvent&)>> dragCallbacks;

private:
    // The click areas and the grid's place follow the grid's insets, which change with the look's
    // margins and the labels' widths.
    void applyGridInsets();

    BarMeterGridView grid;
    vantor::Layout::LayoutRoot layout{*this};
    vantor::Layout::Section* clickLeft = nullptr;
    vantor::Layout::Section* meterSlots = nullptr;
    vantor::Layout::Section* clickRight = nullptr;

    JUCE_DECLARE_NON_COPYABLE (BarMeterCollection)
};
