#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>

// The floating read-out table of the inspection cursor: one row per inspected layer with its
// label, value and unit. Dragged by a handle strip at its left edge, resized by a corner that
// shows while the mouse is over it (the text scales, the aspect ratio stays), and made more
// transparent in steps by Ctrl-clicks.
class LegendComponent : public juce::Component
{
public:
    struct Row
    {
        juce::String label;
        juce::String valueText;
        juce::String unitText;
        int colour = -1; // ARGB; -1 is white

        bool operator== (const Row& other) const
        {
            return label == other.label && valueText == other.valueText && unitText == other.unitText &&
                   colour == other.colour;
        }
    };

    // Shows the corner resizer while the mouse is over the legend or its children.
    struct DrawHandleUpdater : public juce::MouseListener
    {
        explicit DrawHandleUpdater (LegendComponent& owner) : legend (owner) {}
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        LegendComponent& legend;
    };

    // Resizing keeps the aspect ratio within the room to the parent's right edge; moving keeps
    // the legend inside its parent.
    struct CustomConstrainer : public juce::ComponentBoundsConstrainer
    {
        explicit CustomConstrainer (LegendComponent& owner) : legend (owner) {}
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;
        LegendComponent& legend;
    };

    enum ColourIds
    {
        backgroundColourId = 0xff1b2028,
        borderColourId = 0xff555b64
    };

    LegendComponent();
    ~LegendComponent() override;

    // Stores a row; false (and nothing repainted) when it equals the stored one.
    bool setRow (const juce::Identifier& id, const std::string& label, const juce::String& valueText,
                 const juce::String& unitText, int colour);
    const std::map<juce::String, Row>& getRows() const noexcept { return rows; }

    // The size the rows want at a height: the width grows with the height.
    juce::Rectangle<int> getPreferredBounds (int height) const;
    juce::Rectangle<int> getDragHandleArea() const noexcept { return dragHandleArea; }
    bool isResizerShown() const { return resizer.isVisible(); }
    void setResizerShown (bool shown);
    const CustomConstrainer& getConstrainer() const noexcept { return constrainer; }
    DrawHandleUpdater& getHandleUpdater() noexcept { return handleUpdater; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void broughtToFront() override;

private:
    float textWidth (const juce::String& text);
    struct Widths
    {
        float label = 0.0f, value = 0.0f, unit = 0.0f;
    };
    // The largest stored widths (relative to the font height) of the rows' labels, values and
    // units, scaled to the row height of the given legend height.
    Widths columnWidthsFor (int height) const;
    void updateColumnWidths();
    void repaintUnderneath (juce::Rectangle<int> area);

    DrawHandleUpdater handleUpdater{*this};
    CustomConstrainer constrainer{*this};
    juce::ResizableCornerComponent resizer{this, &constrainer};
    juce::ComponentDragger dragger;
    juce::Rectangle<int> dragHandleArea;
    juce::Font font;
    std::map<juce::String, Row> rows;
    std::map<juce::String, float> textWidths;
    const std::string separator = ":";
    float labelColumnWidth = 0.0f, valueColumnWidth = 0.0f, unitColumnWidth = 0.0f;
    const float unitSizeFactor = 0.7f;
    float margin = 10.0f;
    bool dragging = false;
};
