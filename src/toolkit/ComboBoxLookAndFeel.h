#pragma once

#include "toolkit/EditableComboBoxLookAndFeelMethods.h"
#include "toolkit/vntLookAndFeel.h"

namespace vantor
{

// Draws a combo box and its popup menu as one connected shape: the menu opens inside the plug-in
// window, above or below the box by where the box sits, and box and menu lose their rounded corners
// and outline where they touch. Also draws the editable combo box's menu buttons.
class ComboBoxLookAndFeel : public vntLookAndFeel, public EditableComboBoxLookAndFeelMethods
{
public:
    enum ColourIds
    {
        selectedAddButtonColourId = 0x0FEDCBA1,
        selectedDeleteButtonColourId = 0x0FEDCBA2
    };

    struct MenuPlacement
    {
        bool attached = false;
        bool above = false;
    };

    // An invisible layer inside the window that hosts the popup menu and deletes itself (after the
    // current message) once the last of its children is gone.
    class HiddenLayer : public juce::Component, private juce::ComponentListener
    {
    public:
        explicit HiddenLayer (juce::Component& parent);
        ~HiddenLayer() override;

        void childrenChanged() override;

    private:
        void componentBeingDeleted (juce::Component& component) override;

        juce::Array<juce::Component*> watched;
        JUCE_DECLARE_WEAK_REFERENCEABLE (HiddenLayer)
    };

    // The box's text: lets every mouse event through to the box.
    class MouseTransparentLabel : public juce::Label
    {
    public:
        using juce::Label::Label;
        bool hitTest (int, int) override { return false; }
    };

    ComboBoxLookAndFeel();

    void setAnchor (juce::Component* c) { anchor = c; }
    juce::Component* getAnchor() const { return anchor; }
    void setConnectedEdges (int edges) { connectedEdges = edges; }
    void setLabelBorder (juce::BorderSize<int> border) { labelBorder = border; }
    void setFont (juce::Font* f) { font = f; }

    MenuPlacement getMenuPlacement() const;

    // Puts a menu into the window: inside a hidden layer on the parent when asked, opening towards the
    // larger room.
    static juce::PopupMenu::Options addMenuLayer (juce::PopupMenu::Options options, juce::Component& target,
                                                  juce::Component* parent, bool useLayer);
    static juce::Rectangle<int> getLayerBounds (juce::Component& target, juce::Component& parent);

    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                             juce::Label& label) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawAddButton (juce::Graphics& g, juce::Button& button) override;
    void drawDeleteButton (juce::Graphics& g, juce::Button& button) override;
    void drawRowDeleteButton (juce::Graphics& g, juce::Button& button) override;

private:
    juce::Colour anchorColour (int colourId) const;
    void drawMenuButton (juce::Graphics& g, juce::Button& button, int type);

    juce::Component::SafePointer<juce::Component> anchor; // not owned; a deleted anchor reads as none
    int connectedEdges = 0;
    juce::BorderSize<int> labelBorder;
    juce::Font* font = nullptr;
};

} // namespace vantor
