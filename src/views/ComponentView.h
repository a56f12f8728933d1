#pragma once

#include "toolkit/RepaintAreaOptimizer.h"
#include "toolkit/ScaleDescription.h"
#include "views/AbstractView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A view that is a component: it maps its values through a scale and a chain of value
// transforms, and turns each reported change into a dirty area that its repaint coalescer
// repaints at most about 30 times a second.
//
// What the setting thread reads while comparing values (the size, the scale, the transforms) is
// kept under the view's lock, so values may be set from any thread while the message thread
// lays the view out.
class ComponentView : public AbstractView, public juce::Component
{
public:
    struct ViewableIDs
    {
        // The repaint action of a whole-view repaint.
        static const juce::Identifier updateAll;
    };

    // One link of a chain of rewrites applied to values before they are compared and drawn; it
    // owns the rest of the chain.
    class ValueTransform
    {
    public:
        virtual ~ValueTransform();
        virtual bool appliesTo (ViewableId id) const = 0;
        virtual juce::var transform (ViewableId id, const juce::var& value) const = 0;

        // This link and every later one, each on the previous one's result, skipping the links
        // that leave the id alone.
        juce::var apply (ViewableId id, const juce::var& value) const;

        std::unique_ptr<ValueTransform> next;
    };

    ComponentView();
    ~ComponentView() override;

    void setScaleDescription (const vantor::ScaleDescription& description);
    // Message thread; other threads read the scale under the view's lock.
    const vantor::ScaleDescription& getScaleDescription() const noexcept { return scale; }

    void addValueTransform (std::unique_ptr<ValueTransform> transform);
    const ValueTransform* getValueTransforms() const noexcept { return valueTransforms.get(); }
    class ApplyReferenceAndRoundTransformation* findApplyReferenceAndRoundTransformation() const;
    // The value passed through the whole chain (a copy when there is none).
    juce::var applyValueTransforms (ViewableId id, const juce::var& value) const;

    juce::String getStringValue (ViewableId id, const juce::String& textWhenUnset = {}) const;
    float getFloatValue (ViewableId id) const;
    bool setStringValue (ViewableId id, const juce::String& text);

    void repaintAll();

    // The size as of the last layout, readable from any thread.
    int getViewWidth() const;
    int getViewHeight() const;

    vantor::RepaintAreaOptimizer& getRepaintOptimizer() noexcept { return repaintOptimizer; }

    // AbstractView
    bool valuesDiffer (ViewableId id, const juce::var& current, const juce::var& proposed) override;
    void valueChanged (ViewableId id) override;
    void repaintValue (ViewableId id) override;

    virtual juce::Rectangle<float> getRepaintArea (ViewableId id, const juce::var& oldValue,
                                                   const juce::var& newValue);
    virtual void draw (juce::Graphics& g) = 0;
    virtual void scaleDescriptionChanged();
    virtual void viewResized();
    virtual void viewLookAndFeelChanged();
    virtual void valueTransformsChanged();

    // juce::Component
    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    // The nearest pixel, halves to even.
    static int roundToPixel (float x);
    // Each edge to the nearest pixel, halves to even.
    static juce::Rectangle<int> roundEdges (juce::Rectangle<float> area);

protected:
    // Adds the area under the action named by the id and ends the action.
    void repaintArea (const juce::Identifier& actionId, juce::Rectangle<int> area);

private:
    vantor::RepaintAreaOptimizer repaintOptimizer;
    vantor::ScaleDescription scale;
    std::unique_ptr<ValueTransform> valueTransforms;
    int viewWidth = 0;
    int viewHeight = 0;

    JUCE_DECLARE_NON_COPYABLE (ComponentView)
};

// Applies a view's transform chain on behalf of another object (a look, a label, a layer).
class ValueTransformProxy
{
public:
    explicit ValueTransformProxy (const ComponentView& viewToUse) : view (&viewToUse) {}
    virtual ~ValueTransformProxy() = default;

    virtual juce::var transform (AbstractView::ViewableId id, const juce::var& value) const;

private:
    const ComponentView* view;
};
