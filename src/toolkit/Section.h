#pragma once

#include "toolkit/ArrangerBase.h"
#include "toolkit/SectionLimits.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vantor::Layout
{
// A node of the layout tree: a named rectangle with size limits, margin and padding, an optional
// component that it positions, and an arranger that places its child sections. All components of a
// tree are children of the root section's component, so the component hierarchy stays flat while the
// section tree carries the structure. Message thread only.
class Section : public juce::ComponentListener
{
public:
    static inline const juce::String pathSeparator{"/"};
    static inline const juce::String wildcard{"*"};

    explicit Section (const juce::String& name);
    Section (const juce::String& name, std::unique_ptr<juce::Component> component);
    ~Section() override;

    // The tree.
    Section* addSection (const juce::String& name);
    Section* addSection (std::unique_ptr<Section> section);
    Section* addSection (Section* section);
    Section* addComponent (juce::Component* component);
    Section* addComponent (juce::Component* component, bool takeOwnership);
    void removeSection (Section* child);
    void removeAllSections();
    juce::Array<Section*> getChildren() const;
    int getNumChildren() const { return children.size(); }
    Section* getParent() const { return parent; }
    const juce::String& getName() const { return name; }
    juce::String getPath() const;
    juce::Rectangle<int> getBounds() const { return bounds; }
    Section* findSection (const juce::String& path, bool reportIfMissing = true);

    // The component.
    juce::Component* setComponent (juce::Component* component, bool takeOwnership);
    juce::Component* setComponent (juce::Component* component) { return setComponent (component, false); }
    juce::Component* releaseComponent();
    juce::Component* getComponent() const { return component.get(); }
    void setComponentInset (const juce::BorderSize<int>& inset) { componentInset = inset; }

    // Limits; none of these lays anything out.
    void setWidth (int w);
    void setMinWidth (int w);
    void setMaxWidth (int w);
    void setRelativeWidth (float f);
    void setMinRelativeWidth (float f);
    void setMaxRelativeWidth (float f);
    void setHeight (int h);
    void setMinHeight (int h);
    void setMaxHeight (int h);
    void setRelativeHeight (float f);
    void setMinRelativeHeight (float f);
    void setMaxRelativeHeight (float f);
    void setSize (int w, int h);
    void setMinSize (int w, int h);
    void setMaxSize (int w, int h);
    void setRelativeSize (float fw, float fh);
    void setMinRelativeSize (float fw, float fh);
    void setMaxRelativeSize (float fw, float fh);
    void setSizeLimits (bool isMax, int w, int h);
    void setRelativeSizeLimits (bool isMax, float fw, float fh);
    void setLimit (Axis axis, bool isMax, int value);
    void setRelativeLimit (Axis axis, bool isMax, float f);
    void setAdaptsToContent (bool on, Axis axis);
    void setAdaptsToContent (bool on);
    bool adaptsToContent (Axis axis) const { return limitsIncludeChildren[(size_t)axis]; }
    bool hasRelativeLimit (Axis axis) const { return limits.hasRelativeLimit (axis); }
    // The section's own limits, as the setters left them.
    const SectionLimits& getOwnLimits() const { return limits; }
    SectionLimits getLimits();

    // Other settings; none of these lays anything out.
    void setMargin (const juce::BorderSize<int>& m) { margin = m; }
    const juce::BorderSize<int>& getMargin() const { return margin; }
    void setPadding (const juce::BorderSize<int>& p) { padding = p; }
    const juce::BorderSize<int>& getPadding() const { return padding; }
    void setJustification (juce::Justification j) { justification = j; }
    juce::Justification getJustification() const { return justification; }
    void setVisibility (int value);
    int getVisibility() const { return visibility; }
    int getEffectiveVisibility() const;
    bool isEffectivelyVisible() const { return getEffectiveVisibility() == visible; }
    void setArranger (std::unique_ptr<ArrangerBase> newArranger);
    ArrangerBase* getArranger() const { return arranger.get(); }
    void arrangeVertically (int spacing);
    void arrangeHorizontally (int spacing);

    // Layout.
    void setBounds (juce::Rectangle<int> r);
    void updateLayout();
    juce::Rectangle<int> getRequiredSize();
    juce::Rectangle<int> getRequiredBounds() { return getRequiredSize().withPosition (bounds.getPosition()); }
    int addLayoutCallback (std::function<void (Section&)> callback);

    // Relative limits are applied by the parent's arranger for one pass and undone at its end.
    void applyRelativeLimits (juce::Rectangle<int> area) { limits.applyRelativeLimits (area); }
    void restoreConfiguredLimits() { limits.restoreConfiguredLimits(); }

    // Builds child sections from layout markup; see LayoutMarkup.h.
    void applyMarkup (const std::string& text, const std::map<std::string, std::string>& constants = {});
    void applyMarkup (const juce::String& text, const std::map<std::string, std::string>& constants = {});

    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;
    void componentParentHierarchyChanged (juce::Component& c) override;
    void componentBeingDeleted (juce::Component& c) override;

private:
    Section* append (Section* child);
    void layOutAgain();
    void setParentLink (Section* newParent);
    void updateComponentVisibility();
    void showComponentIfVisible();
    juce::Array<juce::Component*> updateComponentOrder();
    Section* findRoot();
    Section* find (const juce::StringArray& names, int first);
    void setWidthFlags (bool on) { limitsIncludeChildren = {on, on}; }

    juce::String name;
    SectionLimits limits;
    juce::BorderSize<int> padding;
    juce::BorderSize<int> margin;
    juce::Rectangle<int> bounds;
    std::unique_ptr<ArrangerBase> arranger;
    juce::Justification justification{juce::Justification::centred};
    std::array<bool, 2> limitsIncludeChildren{true, true};
    int visibility = visible;
    Section* parent = nullptr;
    juce::OwnedArray<Section> children;
    juce::WeakReference<juce::Component> component;
    juce::BorderSize<int> componentInset;
    bool ownsComponent = false;
    int nextCallbackId = 0;
    std::map<int, std::function<void (Section&)>> layoutCallbacks;
    // Set while the section moves its own component, whose resize it need not answer.
    bool placingComponent = false;

    JUCE_DECLARE_NON_COPYABLE (Section)
};
} // namespace vantor::Layout
