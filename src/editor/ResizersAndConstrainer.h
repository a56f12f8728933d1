#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace UI
{
// The window's right and bottom resize edges and its corner, kept on top while the window shows,
// and the limits they (and the host's frame) obey: the minimum size of the window's layout.
class ResizersAndConstrainer : public juce::ComponentListener
{
public:
    // The minimum size comes from the layout: width and height, either 0 when unknown.
    using MinimumSize = std::function<juce::Rectangle<int>()>;

    ResizersAndConstrainer (juce::Component& editor, MinimumSize minimumSize);
    ~ResizersAndConstrainer() override;

    void componentParentHierarchyChanged (juce::Component& component) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& component) override;

    void layoutResizers();
    void updateLimits();

    // The size the window takes when the resizers appear: the minimum where the window has none,
    // the current size where the minimum is unknown, else the larger of the two in each direction.
    static juce::Rectangle<int> computeInitialSize (juce::Rectangle<int> current, juce::Rectangle<int> minimum);
    // The three strips for a window of this size: right edge, bottom edge, corner.
    struct StripBounds
    {
        juce::Rectangle<int> right, bottom, corner;
    };
    static StripBounds computeStripBounds (int width, int height);

    juce::ResizableEdgeComponent* getRightEdge() const { return rightEdge.get(); }
    juce::ResizableEdgeComponent* getBottomEdge() const { return bottomEdge.get(); }
    juce::ResizableCornerComponent* getCorner() const { return corner.get(); }
    juce::ComponentBoundsConstrainer& getConstrainer() { return constrainer; }
    bool hasResizers() const { return rightEdge != nullptr && bottomEdge != nullptr && corner != nullptr; }

private:
    void deleteResizers();
    bool editorIsShowing() const;

    juce::Component* editor;
    std::unique_ptr<juce::ResizableEdgeComponent> rightEdge;
    std::unique_ptr<juce::ResizableEdgeComponent> bottomEdge;
    std::unique_ptr<juce::ResizableCornerComponent> corner;
    juce::ComponentBoundsConstrainer constrainer;
    MinimumSize minimumSize;

    JUCE_DECLARE_NON_COPYABLE (ResizersAndConstrainer)
};
} // namespace UI
