/*
 * Lays out a row of meter slots between two click strips over a grid. The content root shows the
 * grid as its component and holds three sections: CLICKLEFT, METERSLOTS and CLICKRIGHT. Each slot
 * stacks two numeric readouts, a spacer, the bar view and a name label, sized from the bar width
 * and insets. The strips pass drags and clicks to the collection's callback lists, and they catch
 * the mouse only while a callback is registered. A change to the grid's insets re-runs
 * applyGridInsets through onGridInsetsChanged, which the destructor clears.
 */
#include "views/BarMeterCollection.h"

#include "views/SimpleNumericView.h"
#include "views/StandardBarMeterView.h"

namespace
{
// Rounds with the same rule the views use for pixels.
int nearest (float x)
{
    return ComponentView::roundToPixel (x);
}
} // namespace

ClickEventComponent::ClickEventComponent (BarMeterCollection& owner) : collection (owner)
{
    setRepaintsOnMouseActivity (true);
}

void ClickEventComponent::paint (juce::Graphics& g)
{
    // A faint wash while hovered; setRepaintsOnMouseActivity makes entering and leaving repaint
    // it.
    if (isMouseOver (false))
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8)0x12));
}

void ClickEventComponent::mouseDrag (const juce::MouseEvent& e)
{
    CallbackEntry<void (const juce::MouseEvent&)>::notifyAll (collection.dragCallbacks, e);
}

void ClickEventComponent::mouseUp (const juce::MouseEvent& e)
{
    // Every drag step and the release that ends a drag go to the drag callbacks. Only a release
    // without a drag counts as a click.
    if (e.mouseWasDraggedSinceMouseDown())
    {
        CallbackEntry<void (const juce::MouseEvent&)>::notifyAll (collection.dragCallbacks, e);
        return;
    }
    // A right click or a ctrl-left click is reported as the secondary click.
    const auto secondary = (e.mods.isLeftButtonDown() && e.mods.isCtrlDown()) || e.mods.isRightButtonDown();
    CallbackEntry<void (bool)>::notifyAll (collection.clickCallbacks, secondary);
}

bool ClickEventComponent::hitTest (int, int)
{
    // With no callbacks registered, the strip refuses hits, so the mouse reaches whatever lies
    // beneath it.
    return !collection.clickCallbacks.empty() || !collection.dragCallbacks.empty();
}

juce::String ClickEventComponent::getTooltip()
{
    return collection.getGrid().getTooltip();
}

// A slot is 30 px wide and stacked vertically until addMeterSlot sets its real width.
BarMeterCollection::MeterSlotView::MeterSlotView (const juce::String& name) : Section (name), labelText (name)
{
    setMinWidth (30);
    setMaxWidth (30);
    arrangeVertically (0);
}

ComponentView* BarMeterCollection::MeterSlotView::getView (int which)
{
    // 0 and 1 select the two numeric readouts; any other value selects the bar. The result is null
    // when the section is missing or its component is not a ComponentView.
    const auto path = which == 0 ? "*/NUMERIC_1" : which == 1 ? "*/NUMERIC_2" : "*/BAR";
    if (auto* section = findSection (path, false))
        return dynamic_cast<ComponentView*> (section->getComponent());
    return nullptr;
}

void BarMeterCollection::MeterSlotView::setLabel (const juce::String& text)
{
    if (auto* section = findSection ("*/LABEL", false))
        if (auto* label = dynamic_cast<juce::Label*> (section->getComponent()))
        {
            // The text is remembered only when the label section exists.
            labelText = text;
            label->setText (text, juce::dontSendNotification);
        }
}

BarMeterCollection::BarMeterCollection (const juce::String&)
{
    auto& content = getContentRoot();
    content.arrangeHorizontally (0);
    content.setComponent (&grid, false);
    clickLeft = content.addSection ("CLICKLEFT");
    clickLeft->setComponent (new ClickEventComponent (*this), true);
    meterSlots = content.addSection ("METERSLOTS");
    meterSlots->arrangeHorizontally (0);
    clickRight = content.addSection ("CLICKRIGHT");
    clickRight->setComponent (new ClickEventComponent (*this), true);
    applyGridInsets();
    grid.onGridInsetsChanged = [this] { applyGridInsets(); };
}

BarMeterCollection::~BarMeterCollection()
{
    grid.onGridInsetsChanged = nullptr;
}

void BarMeterCollection::applyGridInsets()
{
    const auto insets = grid.getGridInsets();
    const auto T = insets.getTop(), L = insets.getLeft(), B = insets.getBottom(), R = insets.getRight();
    clickLeft->setWidth (L);
    // For insets T=10, L=40, B=8, the left strip is 40 wide, with a component inset of top 26,
    // left -8, bottom 8 and right 16.
    clickLeft->setComponentInset ({T + 16, nearest (-0.2f * (float)L), B, nearest (0.4f * (float)L)});
    clickRight->setWidth (R);
    clickRight->setComponentInset ({T + 16, nearest (0.4f * (float)R), B, nearest (-0.2f * (float)R)});
    // The top inset leaves the readout height plus the gap above the grid, less the grid's own top
    // inset; the bottom inset leaves the label height, less the grid's bottom inset.
    getContentRoot().setComponentInset ({numericHeight - T + numericGap, 0, labelHeight - B, 0});
    getContentRoot().updateLayout();
}

BarMeterCollection::MeterSlotView* BarMeterCollection::addMeterSlot (std::unique_ptr<ComponentView> bar,
                                                                     const juce::String& name, int barWidth,
                                                                     juce::BorderSize<int> barInsets)
{
    auto slot = std::make_unique<MeterSlotView> (name);
    const int c = barWidth + barInsets.getLeft() + barInsets.getRight();
    slot->setMinWidth (c);
    slot->setMaxWidth (c);
    // Apart from float rounding, this equals (barWidth >> 1) + left inset. For barWidth 12 with
    // insets 4 and 4, c = 20 and centre = 10, so q has left and right insets of -6 each. The
    // readouts and the label are then 32 px wide and centred on the bar, reaching 6 px past each
    // side of the slot.
    const int centre = nearest ((float)c * ((float)((barWidth >> 1) + barInsets.getLeft()) / (float)c));
    const juce::BorderSize<int> q (0, centre - 16, 0, c - centre - 16);

    auto* numeric = slot->addSection ("NUMERIC");
    numeric->setHeight (numericHeight);
    numeric->arrangeVertically (0);
    for (const auto* sectionName : {"NUMERIC_1", "NUMERIC_2"})
    {
        auto view = std::make_unique<SimpleNumericView>();
        // The second readout uses the label's grey.
        if (juce::String (sectionName) == "NUMERIC_2")
            view->setColour (BaseNumericView::numberColourId, juce::Colour (0xff8f95a3));
        auto* section =
            numeric->addSection (std::make_unique<vantor::Layout::Section> (sectionName, std::move (view)));
        section->arrangeHorizontally (0);
        section->setComponentInset (q);
    }
    slot->addSection ("Spacer")->setHeight (numericGap);

    auto* barSection = slot->addSection (std::make_unique<vantor::Layout::Section> ("BAR", std::move (bar)));
    barSection->setComponentInset (barInsets);

    auto label = std::make_unique<juce::Label> (name, name);
    label->setFont (juce::Font ("lato", "regular", 12.0f));
    label->setColour (juce::Label::textColourId, juce::Colour (0xff8f95a3));
    label->setJustificationType (juce::Justification::centred);
    auto* labelSection =
        slot->addSection (std::make_unique<vantor::Layout::Section> ("LABEL", std::move (label)));
    labelSection->setHeight (labelHeight);
    labelSection->setComponentInset (q);

    // The cast holds because the section just added is the MeterSlotView made above.
    auto* added = static_cast<MeterSlotView*> (meterSlots->addSection (std::move (slot)));
    getContentRoot().updateLayout();
    return added;
}

BarMeterCollection::MeterSlotView* BarMeterCollection::addMeter (const juce::String& name, int barWidth,
                                                                 juce::BorderSize<int> barInsets,
                                                                 std::unique_ptr<AbstractFactory> factory)
{
    std::unique_ptr<ComponentView> bar;
    // A factory builds the bar from the slot name and bar width; without one, the slot gets a
    // StandardBarMeterView.
    if (factory != nullptr)
        bar = factory->createView (name, barWidth);
    else
        bar = std::make_unique<StandardBarMeterView>();
    return addMeterSlot (std::move (bar), name, barWidth, barInsets);
}

BarMeterCollection::MeterSlotView* BarMeterCollection::addMeter (const juce::String& name, int barWidth,
                                                                 juce::BorderSize<int> barInsets)
{
    return addMeter (name, barWidth, barInsets, nullptr);
}

BarMeterCollection::MeterSlotView* BarMeterCollection::getMeterSlot (const juce::String& name)
{
    // Null when no section matches the name or the match is not a slot.
    return dynamic_cast<MeterSlotView*> (getContentRoot().findSection ("*/" + name, false));
}

void BarMeterCollection::setMeterSlotVisible (const juce::String& name, bool visible)
{
    auto* slot = getMeterSlot (name);
    if (slot == nullptr)
        return;
    const int wanted = visible ? vantor::Layout::visible : vantor::Layout::collapsed;
    if (slot->getVisibility() != wanted)
        slot->setVisibility (wanted);
    getContentRoot().updateLayout();
    // Moving the bounds by a pixel and back makes the component resize, so its children are laid
    // out again even though its final bounds equal the old ones.
    const auto old = getBounds();
    setBounds (old.getX() - 1, old.getY() - 1, old.getWidth() + 2, old.getHeight() + 2);
    setBounds (old.getX(), old.getY(), juce::jmax (0, old.getWidth()), juce::jmax (0, old.getHeight()));
}

int BarMeterCollection::getNumMeterSlots()
{
    return meterSlots->getNumChildren();
}

juce::Rectangle<int> BarMeterCollection::getMinimumBounds()
{
    // The smallest size is the content root's horizontal and vertical limits, placed at the
    // origin.
    const auto limits = getContentRoot().getLimits();
    return {0, 0, limits.getLimit (vantor::Layout::Axis::horizontal, false),
            limits.getLimit (vantor::Layout::Axis::vertical, false)};
}
