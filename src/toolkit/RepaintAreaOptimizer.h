#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vantor
{

// What a repaint optimiser repaints. The optimiser itself uses only repaint and getLocalBounds.
struct RepaintTarget
{
    virtual ~RepaintTarget() = default;
    virtual void repaint (juce::Rectangle<int> area) = 0;
    virtual juce::Rectangle<int> getLocalBounds() const = 0;
    virtual bool isVisibleAtACorner() const = 0;
    virtual juce::Rectangle<int> localAreaToGlobal (juce::Rectangle<int> area) const = 0;
    virtual juce::Rectangle<int> globalAreaToLocal (juce::Rectangle<int> area) const = 0;
};

// A repaint target for one component, held by raw pointer: the component owns the optimiser.
class ComponentTarget : public RepaintTarget
{
public:
    explicit ComponentTarget (juce::Component& componentToRepaint) : component (&componentToRepaint) {}

    void repaint (juce::Rectangle<int> area) override { component->repaint (area); }
    juce::Rectangle<int> getLocalBounds() const override { return component->getLocalBounds(); }
    // Whether one of the four corners of the component is not covered by another component.
    bool isVisibleAtACorner() const override;
    juce::Rectangle<int> localAreaToGlobal (juce::Rectangle<int> area) const override;
    juce::Rectangle<int> globalAreaToLocal (juce::Rectangle<int> area) const override;

private:
    juce::Component* component;
};

// Collects the repaint requests of one component under repaint-action ids and repaints their union
// at most at a fixed frequency. For each id it keeps the area still to be painted and the area the
// last paint covered, so that moving content repaints where it was as well as where it is.
// Message thread only.
class RepaintAreaOptimizer
{
public:
    class Impl;

    // Starts the flush timer at the frequency (hertz); a frequency rounding to 0 flushes every update
    // at its end instead.
    RepaintAreaOptimizer (juce::Component& component, float frequency);
    // For tests and special targets: the optimiser owns the target.
    RepaintAreaOptimizer (std::unique_ptr<RepaintTarget> target, float frequency);
    virtual ~RepaintAreaOptimizer();

    void beginUpdate (const juce::Identifier& actionId);
    void addArea (juce::Rectangle<int> area);
    void endUpdate();

    // Called first in the target's paint: records what this paint covers.
    void collectPaintedAreas (const juce::Graphics& g);
    // What a flush would repaint now.
    juce::Rectangle<int> getCombinedArea() const;
    void clear();
    void setRepaintFrequency (float frequency);

    bool isTimerRunning() const;
    int getTimerInterval() const;

    // Begins an update in its constructor and ends it in its destructor.
    class UpdateGuard
    {
    public:
        UpdateGuard (RepaintAreaOptimizer& optimizerToUse, const juce::Identifier& actionId)
            : optimizer (optimizerToUse)
        {
            optimizer.beginUpdate (actionId);
        }
        ~UpdateGuard() { optimizer.endUpdate(); }

    private:
        RepaintAreaOptimizer& optimizer;
        JUCE_DECLARE_NON_COPYABLE (UpdateGuard)
    };

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (RepaintAreaOptimizer)
};

} // namespace vantor
