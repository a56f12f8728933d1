/*
 * Styles combo boxes whose popup menu can sit against the box. getOptionsForComboBoxPopupMenu
 * places the menu in a HiddenLayer inside the enclosing plugin editor. While painting,
 * getMenuPlacement finds whether the open menu is clear of the anchor and on which side.
 * drawComboBox, drawPopupMenuBackground and drawMenuButton use that placement to leave the facing
 * edges open or square. The layer deletes itself once its last child is gone. The add, delete and
 * row delete buttons share one painter chosen by a type number.
 */
#include "toolkit/ComboBoxLookAndFeel.h"

#include "toolkit/ComponentStyleKeys.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vantor
{

ComboBoxLookAndFeel::HiddenLayer::HiddenLayer (juce::Component& parent)
{
    setAlwaysOnTop (true);
    // The layer itself lets clicks through, while its children, such as the menu, still receive
    // them.
    setInterceptsMouseClicks (false, true);
    parent.addAndMakeVisible (this);
    // Brings the layer in front of its siblings without taking keyboard focus.
    toFront (false);
}

ComboBoxLookAndFeel::HiddenLayer::~HiddenLayer()
{
    // Every child still watched is unregistered, so none reports back to a destroyed layer.
    for (auto* c : watched)
        c->removeComponentListener (this);
}

void ComboBoxLookAndFeel::HiddenLayer::childrenChanged()
{
    // Each new child is registered once; the watched list prevents a second listener when children
    // change again.
    for (auto* child : getChildren())
        if (!watched.contains (child))
        {
            watched.add (child);
            child->addComponentListener (this);
        }
}

void ComboBoxLookAndFeel::HiddenLayer::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    watched.removeFirstMatchingValue (&component);
    if (watched.isEmpty())
    {
        // Later, and only if nobody deleted the layer in between.
        juce::WeakReference<HiddenLayer> self (this);
        // Deleting a null pointer does nothing, so a cleared weak reference makes the deferred
        // delete harmless.
        juce::MessageManager::callAsync ([self]() mutable { delete self.get(); });
    }
}

ComboBoxLookAndFeel::ComboBoxLookAndFeel()
{
    // Default fills for selected add and delete buttons; anchorColour lets the anchor component
    // override them.
    setColour (selectedAddButtonColourId, juce::Colour (0xff2f7fd6));
    setColour (selectedDeleteButtonColourId, juce::Colour (0xffd63b2f));
}

// With a non-null anchor, the colour is looked up from the anchor with this look-and-feel's colour
// as the fallback; without one, only the look-and-feel's colour is used.
juce::Colour ComboBoxLookAndFeel::anchorColour (int colourId) const
{
    if (anchor != nullptr)
        return findColourFromChain (anchor.getComponent(), {colourId}, findColour (colourId));
    return findColour (colourId);
}

// Only the modal component at index 0 counts, and only if it is named "menu". If it overlaps the
// anchor, the placement stays detached. Otherwise above is true when the anchor's centre is at or
// below the menu's centre, e.g. menu centre y 100 and anchor centre y 160.
ComboBoxLookAndFeel::MenuPlacement ComboBoxLookAndFeel::getMenuPlacement() const
{
    auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    if (menu == nullptr || menu->getName() != "menu" || anchor == nullptr)
        return {};
    const auto menuBounds = menu->getScreenBounds();
    const auto anchorBounds = anchor->getScreenBounds();
    if (menuBounds.intersects (anchorBounds))
        return {};
    return {true, anchorBounds.getCentreY() >= menuBounds.getCentreY()};
}

juce::Rectangle<int> ComboBoxLookAndFeel::getLayerBounds (juce::Component& target, juce::Component& parent)
{
    // The box's screen bounds converted into the parent's coordinates.
    auto t = parent.getLocalArea (nullptr, target.getScreenBounds());
    juce::Rectangle<int> r;
    // Picks the larger side. If there is more room above, the band runs from the parent's top to
    // the box's bottom; otherwise it runs from the box's bottom to the parent's bottom. E.g.
    // parent height 400 with the box at y 300–320 gives {0, 0, W, 320}.
    if (parent.getHeight() - t.getBottom() < t.getY())
        r = {0, 0, parent.getWidth(), t.getBottom()};
    else
        r = {0, t.getBottom(), parent.getWidth(), std::max (0, parent.getHeight() - t.getBottom())};
    const int border = target.getLookAndFeel().getPopupMenuBorderSize();
    // The band grows by the menu border on every side, e.g. border 2 turns {0, 0, W, 320} into
    // {-2, -2, W + 4, 324}; the max keeps sizes from going negative.
    return {r.getX() - border, r.getY() - border, std::max (0, r.getWidth() + 2 * border),
            std::max (0, r.getHeight() + 2 * border)};
}

juce::PopupMenu::Options ComboBoxLookAndFeel::addMenuLayer (juce::PopupMenu::Options options,
                                                            juce::Component& target, juce::Component* parent,
                                                            bool useLayer)
{
    // A layer is used only when one is asked for and a parent exists. Otherwise the given parent,
    // possibly null, becomes the menu's parent.
    if (useLayer && parent != nullptr)
    {
        auto* layer = new HiddenLayer (*parent);
        layer->setBounds (getLayerBounds (target, *parent));
        options = options.withParentComponent (layer);
    }
    else
    {
        options = options.withParentComponent (parent);
    }

    auto* top = target.getTopLevelComponent();
    // The menu opens downwards when the box's centre is at or above the top-level component's
    // centre, e.g. window centre 300 and box centre 120; otherwise it opens upwards.
    const bool targetInUpperHalf =
        top->getScreenBounds().getCentreY() >= target.getScreenBounds().getCentreY();
    options = options.withPreferredPopupDirection (targetInUpperHalf
                                                       ? juce::PopupMenu::Options::PopupDirection::downwards
                                                       : juce::PopupMenu::Options::PopupDirection::upwards);
    // With neither a layer nor a parent, the menu falls back to the top-level component.
    if (options.getParentComponent() == nullptr)
        options = options.withParentComponent (top);
    return options;
}

juce::PopupMenu::Options ComboBoxLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                                              juce::Label& label)
{
    auto options = vntLookAndFeel::getOptionsForComboBoxPopupMenu (box, label);
    // Outside an AudioProcessorEditor the parent is null, so no layer is made and the top-level
    // component is used.
    auto* editor = box.findParentComponentOfClass<juce::AudioProcessorEditor>();
    return addMenuLayer (options, box, editor, true);
}

void ComboBoxLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool, int standardMenuItemHeight,
                                                     int& idealWidth, int& idealHeight)
{
    // Every item gets the standard height and twice that width whatever its text, e.g. 24 gives
    // 48×24.
    idealHeight = standardMenuItemHeight;
    idealWidth = 2 * standardMenuItemHeight;
}

void ComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int, int, bool, int buttonX, int buttonY,
                                        int buttonW, int buttonH, juce::ComboBox& box)
{
    const auto placement = getMenuPlacement();
    const bool open = box.isPopupActive() && placement.attached;
    int edges = connectedEdges;
    // While the popup is open and not overlapping the box, the box also connects the edge that
    // faces the menu.
    if (open)
        edges |= placement.above ? juce::Button::ConnectedOnTop : juce::Button::ConnectedOnBottom;
    const bool highlighted = box.isMouseOver (true) || box.isPopupActive();
    styles.drawBox (g, {0.0f, 0.0f, (float)box.getWidth(), (float)box.getHeight()}, false, highlighted, true,
                    edges);

    const auto a = styles.getAppearance (box.isEnabled());
    const auto colour = highlighted ? a.highlightedOutlineColour : a.outlineColour;
    // The half-pixel offsets and one-pixel-smaller size place the arrow inside the button area.
    // Its last flag is false only while the menu is open below the box without overlapping it.
    DrawHelpers::drawArrow (g,
                            {(float)buttonX + 0.5f, (float)buttonY + 0.5f, (float)std::max (0, buttonW - 1),
                             (float)std::max (0, buttonH - 1)},
                            colour, 0.4f, 0.707f, !(open && !placement.above));
    g.setColour (colour);
    // A separator line at the button's left edge, from the top down to one pixel short of the
    // button's height.
    g.drawLine ((float)buttonX + 0.5f, 0.0f, (float)buttonX + 0.5f, (float)std::max (0, buttonH - 1),
                a.outlineThickness);
}

void ComboBoxLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    vntLookAndFeel::positionComboBoxText (box, label);
    // The border is reset only when it differs, so a layout pass triggers no needless repaint.
    if (label.getBorderSize() != labelBorder)
    {
        label.setBorderSize (labelBorder);
        label.repaint();
    }
}

juce::Font ComboBoxLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Without a set font, the text is 0.8 of the box height.
    return font != nullptr ? *font : juce::Font (0.8f * (float)box.getHeight());
}

juce::Label* ComboBoxLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    return new MouseTransparentLabel ({}, {});
}

void ComboBoxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto placement = getMenuPlacement();
    const float w = (float)width, h = (float)height;
    juce::Path p;
    // Attached above, the outline is left open at the bottom and runs one pixel past it. Attached
    // below, it is open at the top and starts one pixel above it. Either way the side facing the
    // box gets no stroke and no rounded corners.
    if (placement.attached && placement.above)
    {
        p.startNewSubPath (0.0f, h + 1.0f);
        p.lineTo (0.0f, 0.0f);
        p.lineTo (w, 0.0f);
        p.lineTo (w, h + 1.0f);
    }
    else if (placement.attached)
    {
        p.startNewSubPath (0.0f, -1.0f);
        p.lineTo (0.0f, h);
        p.lineTo (w, h);
        p.lineTo (w, -1.0f);
    }
    else
    {
        p.addRectangle (0.0f, 0.0f, w, h);
    }
    // Rounding uses the enabled appearance's radius and affects only the corners the path turns,
    // so open ends stay square.
    p = p.createPathWithRoundedCorners ((float)styles.getAppearance (true).cornerRadius);
    g.setColour (anchorColour (juce::PopupMenu::backgroundColourId));
    g.fillPath (p);
    styles.strokeOutline (g, p, false, true, true);
}

void ComboBoxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool,
                                             bool isHighlighted, bool isTicked, bool,
                                             const juce::String& text, const juce::String&,
                                             const juce::Drawable*, const juce::Colour*)
{
    if (isHighlighted)
    {
        // The highlight is inset by the outline thickness, truncated to int, on both sides, so it
        // leaves the menu's side outlines uncovered.
        const int inset = (int)styles.getAppearance (true).outlineThickness;
        g.setColour (anchorColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (area.getX() + inset, area.getY(), std::max (0, area.getWidth() - 2 * inset),
                    area.getHeight());
    }
    g.setColour (anchorColour (isHighlighted ? juce::PopupMenu::highlightedTextColourId
                                             : juce::PopupMenu::textColourId));
    auto itemFont = getPopupMenuFont();
    // Ticked items use the bold version of the popup menu font.
    g.setFont (isTicked ? itemFont.boldened() : itemFont);
    g.drawText (text, area, juce::Justification::centred, true);
}

void ComboBoxLookAndFeel::drawAddButton (juce::Graphics& g, juce::Button& button)
{
    drawMenuButton (g, button, 0);
}

void ComboBoxLookAndFeel::drawDeleteButton (juce::Graphics& g, juce::Button& button)
{
    drawMenuButton (g, button, 1);
}

void ComboBoxLookAndFeel::drawRowDeleteButton (juce::Graphics& g, juce::Button& button)
{
    drawMenuButton (g, button, 2);
}

void ComboBoxLookAndFeel::drawMenuButton (juce::Graphics& g, juce::Button& button, int type)
{
    DrawHelpers::ScopedConfiguration scoped (styles);
    // Corner radii shrink by 2 inside the scoped configuration, enabled and disabled alike.
    styles.current().enabled.cornerRadius -= 2;
    styles.current().disabled.cornerRadius -= 2;

    const bool enabled = button.isEnabled();
    auto* row = button.getParentComponent();
    // Type 2 (row delete) counts as selected while the mouse is over its parent row or any of the
    // row's children; types 0 and 1 follow their toggle state.
    const bool selected = type == 2 ? (row != nullptr && row->isMouseOver (true)) : button.getToggleState();

    auto fill = styles.getAppearance (enabled).fillColour;
    // A hovered enabled button gets a lightened fill. Selection then replaces the fill with the
    // add or delete colour, and a hovered row delete multiplies its saturation by 1.5 with a cap
    // of 1, e.g. 0.6 becomes 0.9.
    if (button.isMouseOver() && enabled)
        fill = lighten (fill);
    if (selected)
    {
        fill = anchorColour (type == 0 ? selectedAddButtonColourId : selectedDeleteButtonColourId);
        if (type == 2 && button.isMouseOver())
            fill = fill.withSaturation (std::min (1.0f, fill.getSaturation() * 1.5f));
    }

    const int W = button.getWidth(), H = button.getHeight();
    const auto placement = getMenuPlacement();
    const bool attachedBelow = placement.attached && !placement.above;
    juce::Rectangle<float> shape;
    juce::Path p;
    if (type == 2)
    {
        // The row delete shape is a plain rectangle inset by 2 px, or 3 px along an odd dimension,
        // e.g. W 15 gives dx 3 and width 9, and W 14 gives dx 2 and width 10.
        const int dx = 2 + W % 2, dy = 2 + H % 2;
        shape = {(float)dx, (float)dy, (float)std::max (0, W - 2 * dx), (float)std::max (0, H - 2 * dy)};
        p.addRectangle (shape);
    }
    else
    {
        // The add shape starts at x 3 and the delete shape at x 1, both W − 4 wide. The height is
        // H − 2, or one less while the menu is attached below. Only then is a corner rounded: the
        // add button's bottom-left and the delete button's bottom-right.
        const int h = std::max (0, H - 2 - (attachedBelow ? 1 : 0));
        shape = {type == 0 ? 3.0f : 1.0f, 0.0f, (float)std::max (0, W - 4), (float)h};
        const float r = (float)std::max (0, styles.getAppearance (enabled).cornerRadius);
        p.addRoundedRectangle (shape.getX(), shape.getY(), shape.getWidth(), shape.getHeight(), r, r, false,
                               false, attachedBelow && type == 0, attachedBelow && type == 1);
    }
    // An empty shape is not filled, but the symbol is still drawn.
    if (!shape.isEmpty())
    {
        g.setColour (fill);
        g.fillPath (p);
    }

    // The symbol is white on a selected delete or row delete button and black otherwise.
    g.setColour (selected && type != 0 ? juce::Colours::white : juce::Colours::black);
    // k is 0.35 of the shape's smaller side, rounded; the bar is 2k long and 2 px thick. E.g. a
    // 20×16 shape gives k 6 and a 12×2 bar, and the add button crosses it with a vertical bar to
    // form a plus.
    const float k = (float)juce::roundToInt (0.35f * std::min (shape.getWidth(), shape.getHeight()));
    const auto c = shape.getCentre();
    g.fillRect (juce::Rectangle<float> (2.0f * k, 2.0f).withCentre (c));
    if (type == 0)
        g.fillRect (juce::Rectangle<float> (2.0f, 2.0f * k).withCentre (c));
}

} // namespace vantor
