#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace vantor
{

// Edits one or more numbers on a horizontal scale at once. Every number is a juce::Value, so a
// setting can be bound to it through a value source. The slider draws nothing itself: a
// look-and-feel implementing LookAndFeelMethods draws it. The user drags the value nearest to the
// mouse, clicks to move it, or double-clicks a value's banner to type a number. Message thread only.
class Slider : public juce::Component, public juce::Value::Listener
{
public:
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        // Paints the whole slider: track, values, banners and suffix.
        virtual void drawSlider (juce::Graphics& g, Slider& slider) = 0;
        // A new editor laid over the given value's banner, or null.
        virtual std::unique_ptr<juce::TextEditor> createValueEditor (Slider&, int /*valueIndex*/)
        {
            return nullptr;
        }
    };

    // The banner of each value beside the track (bounds, track area, the values' relative positions
    // in value order): one rectangle per position.
    using TickRectanglesFunction = std::function<juce::Array<juce::Rectangle<int>> (
        juce::Rectangle<int> bounds, juce::Rectangle<int> track, const juce::Array<float>& positions)>;
    // Installs another geometry (an empty function restores the window's own value boxes) and
    // answers the one replaced.
    static TickRectanglesFunction setTickRectanglesFunction (TickRectanglesFunction function);
    static juce::Array<juce::Rectangle<int>> computeTickRectangles (juce::Rectangle<int> bounds,
                                                                    juce::Rectangle<int> track,
                                                                    const juce::Array<float>& positions);

    Slider();
    ~Slider() override;

    void setRange (juce::Range<float> newRange);
    juce::Range<float> getRange() const { return range; }

    // Replaces the values by n new ones, value i (1..n) at i/n of the range.
    void setNumberOfValues (int n);
    // Appends a value in the middle of the range.
    juce::Value& addValue();
    int getNumberOfValues() const { return values.size(); }
    juce::Value& getValueObject (int index) { return values.getReference (index); }

    // Below 0 the range's start, at or beyond the number of values the range's end.
    float getValueAt (int index) const;
    // Constrains, limits (see clampToNeighbours) and stores a value the user entered.
    void setValueAt (float value, int index);

    void setSuffix (const juce::String& newSuffix) { suffix = newSuffix; }
    juce::String getSuffix() const { return suffix; }

    // The value the mouse points at, if any.
    virtual std::optional<int> getValueIndexAt (const juce::MouseEvent& e);
    // The part of the component that stands for the scale.
    virtual juce::Rectangle<int> getTrackArea();

    // The value nearest to a horizontal position: of two at equal distance the one at or left of it.
    std::optional<int> getNearestValueIndex (float x);
    // Relative positions of the values along the range, in value order.
    juce::Array<float> getRelativePositions() const;

    // Rewrites typed text to [minus] up to three digits [point and one digit].
    static juce::String rewriteValueText (const juce::String& text);

    juce::TextEditor* getValueEditor() const { return valueEditor.getComponent(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void enablementChanged() override { repaint(); }
    void paint (juce::Graphics& g) override;
    void valueChanged (juce::Value&) override;

    std::function<void()> onValueChange;
    std::function<float (float)> valueConstrainer;
    bool clampToNeighbours = true;

private:
    LookAndFeelMethods* findLookAndFeelMethods();
    void moveTo (const juce::MouseEvent& e);
    void closeValueEditor();

    juce::Range<float> range{0.0f, 1.0f};
    juce::Array<juce::Value> values;
    std::optional<int> pressIndex;
    bool movedSincePress = false;
    juce::String suffix;
    juce::Component::SafePointer<juce::TextEditor> valueEditor;

    JUCE_DECLARE_NON_COPYABLE (Slider)
};

// The slider the panels build: a narrower track in the middle and a banner per value around it,
// which can be grabbed and double-clicked.
class BanneretSlider : public Slider
{
public:
    std::optional<int> getValueIndexAt (const juce::MouseEvent& e) override;
    juce::Rectangle<int> getTrackArea() override;
};

} // namespace vantor
